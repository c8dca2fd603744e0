/*
 * Computes the boxes of particle renderers and stores them where culling reads them. The renderer
 * update manager calls the update function with a list of transforms; for each it finds the
 * renderer and its system, computes a world and a local box, and writes them with the matrices
 * into the renderer's transform info. The world box is also copied into the scene's box array when
 * there is one. Registration ties this to the shared callbacks that create and finish the update
 * data.
 */
#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformValues.h"

#include <algorithm>
#include <cmath>

namespace
{
    Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

    // An axis scaled to length scale (left as it is when it has no length to scale).
    Vector3f Rescaled(const Vector3f& axis, float scale)
    {
        // The length is set to scale, not multiplied by it; the threshold avoids dividing by zero
        // for a collapsed axis.
        const float length = Magnitude(axis);
        return length > 1e-9f ? axis * (scale / length) : axis;
    }
}

void ComputeParticleRendererBounds(const ParticleSystem* system, int32_t renderAlignment, const Matrix4x4f& world, AABB& worldBounds, AABB& localBounds)
{
    if (system == nullptr)
    {
        worldBounds = AABB(world.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
        localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    const ParticleSystemState& state = system->GetState();
    const Vector3f centre = (state.boundsMin + state.boundsMax) * 0.5f;
    const Vector3f extent = (state.boundsMax - state.boundsMin) * 0.5f;
    if (system->GetReadOnlyState().moveWithTransform == kSimulationSpaceWorld)
    {
        worldBounds = AABB(centre, extent);
        // The particles are already in world space, so the local box is derived backwards through
        // the inverse. A matrix without an inverse, such as one with a zero scale, falls back to
        // identity, and the local box then equals the world box.
        Matrix4x4f worldToLocal;
        if (!Matrix4x4f::Invert_Full(world, worldToLocal))
            worldToLocal = Matrix4x4f::identity;
        TransformBoxAbs(worldBounds, worldToLocal, localBounds);
        return;
    }
    // The frame is used here instead of the world argument, because local particles are placed by
    // the simulation frame. Its axes carry the scale.
    const Matrix4x4f& frame = state.frame.simulationToWorld;
    Vector3f axes[3] = {frame.GetAxisX(), frame.GetAxisY(), frame.GetAxisZ()};
    if (renderAlignment == kParticleAlignView)
    {
        // Camera-facing quads may turn any way: every axis takes the largest scale.
        const Vector3f& scale = state.frame.emitterScale;
        // With a scale of (2, 1, 1) all three axes get length 2. An axis whose own emitter scale
        // is zero is skipped and stays as it is.
        const float largest = std::max(std::max(std::fabs(scale.x), std::fabs(scale.y)), std::fabs(scale.z));
        const float components[3] = {scale.x, scale.y, scale.z};
        for (int i = 0; i < 3; ++i)
            if (std::fabs(components[i]) > 1e-9f)
                axes[i] = Rescaled(axes[i], largest);
    }
    // Summing the absolute axes gives the axis-aligned box around a rotated one: a square of
    // extent 1 turned by 45 degrees gets 0.707 + 0.707 = 1.41.
    const Vector3f worldExtent = Abs(axes[0]) * extent.x + Abs(axes[1]) * extent.y + Abs(axes[2]) * extent.z;
    // The centre goes through the unchanged frame; only the extent uses the enlarged axes.
    worldBounds = AABB(frame.MultiplyPoint3x4(centre), worldExtent);
    localBounds = AABB(centre, extent);
}

void UpdateParticleRendererWorldBounds(RendererUpdateData& update, int, const TransformAccess* accesses, const uint64_t*, int count)
{
    // The update data may be null. The frame counter then comes from the manager, and no scene box
    // is written.
    const SceneBoundsUpdateData* data = static_cast<const SceneBoundsUpdateData*>(update.userData);
    const int32_t updateCounter = data != nullptr ? data->updateCounter : RendererUpdateManager::Get().GetUpdateCounter();
    for (int i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->m_Owner[accesses[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        Component* component = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()) : nullptr;
        if (component == nullptr)
            continue;
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(component);
        const ParticleSystem* system = static_cast<const ParticleSystem*>(gameObject->FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
        Matrix4x4f world;
        GetLocalToWorldMatrix(accesses[i], world);
        TransformInfo& info = renderer.GetWritableTransformInfo();
        ComputeParticleRendererBounds(system, renderer.GetSettings().renderAlignment, world, info.worldAABB, info.localAABB);
        info.transformType = CombinedTransformType(accesses[i]);
        // The previous matrix moves on once per update counter, so a second update in the same
        // frame keeps it. A counter of -1 marks a renderer never updated, which takes its current
        // matrix and shows no motion. This must come before worldMatrix is overwritten below.
        if (info.updateFrame != updateCounter)
        {
            info.prevWorldMatrix = info.updateFrame == -1 ? world : info.worldMatrix;
            info.updateFrame = updateCounter;
        }
        info.worldMatrix = world;
        // The scene handle indexes the box array, and -1 means the renderer has no slot there.
        if (data != nullptr && data->boxes != nullptr && renderer.GetSceneHandle() != -1)
            data->boxes[renderer.GetSceneHandle()] = info.worldAABB;
    }
}

void RegisterParticleRendererBounds()
{
    RendererUpdateManager::Get().RegisterRendererType(kRendererParticleSystem, ParticleSystem::GetTransformChangeMask(), &UpdateParticleRendererWorldBounds,
                                                      &CreateSceneBoundsUpdateData, &CreateSingleSceneBoundsUpdateData, &FinishSceneBoundsUpdate);
}
