/*
 * Turns a transform into a renderer's stored placement: world matrix, previous matrix, transform
 * type and world box. Both public update functions end in StoreRendererPlacement, one with a
 * matrix read from the hierarchy and one with the identity. The remaining functions create and
 * release the small data block that carries the scene's box array and the update counter through
 * one bounds update.
 */
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformValues.h"

uint32_t CombinedTransformType(const TransformAccess& access)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    uint32_t type = 0;
    // Bounded by the hierarchy's size, so a damaged parent chain cannot loop.
    uint32_t steps = 0;
    for (int32_t slot = int32_t(access.index); slot >= 0 && steps <= hierarchy.m_Capacity; slot = hierarchy.m_Parent[slot], ++steps)
    {
        const uint32_t own = hierarchy.m_ScaleKind[slot];
        // Bit 2 is a parity: two slots that both have it cancel (4 ^ 4 = 0), as two mirrorings do.
        // The other bits accumulate.
        type = ((type | own) & ~4u) | ((type ^ own) & 4u);
    }
    // Applied after the walk, so a bit 1 from any slot wins: a combined 3 becomes 2.
    if ((type & 2) != 0)
        type &= ~1u;
    return type;
}

namespace MeshRendererBoundsDetail
{
    void StoreRendererPlacement(Renderer& renderer, const Matrix4x4f& world, uint32_t transformType, int32_t updateCounter, AABB* boxes)
    {
        TransformInfo& info = renderer.GetWritableTransformInfo();
        info.transformType = transformType;
        // The previous matrix moves on once per counter value, so repeated updates within one
        // value keep it.
        if (info.updateFrame != updateCounter)
        {
            // An updateFrame of -1 means there is no earlier placement, so previous starts equal
            // to current. This must run before worldMatrix is overwritten below.
            info.prevWorldMatrix = info.updateFrame == -1 ? world : info.worldMatrix;
            info.updateFrame = updateCounter;
        }
        info.worldMatrix = world;
        TransformBoxAbs(info.localAABB, world, info.worldAABB);
        // The handle indexes the scene's array, and -1 means the renderer has no entry there.
        if (boxes != nullptr && renderer.GetSceneHandle() != -1)
            boxes[renderer.GetSceneHandle()] = info.worldAABB;
    }
}

void UpdateRendererBoundsFromTransform(Renderer& renderer, const TransformAccess& access, int32_t updateCounter, AABB* boxes)
{
    Matrix4x4f world;
    GetLocalToWorldMatrix(access, world);
    MeshRendererBoundsDetail::StoreRendererPlacement(renderer, world, CombinedTransformType(access), updateCounter, boxes);
}

void UpdateRendererBoundsInWorldSpace(Renderer& renderer, int32_t updateCounter, AABB* boxes)
{
    // Type 0 goes with the identity: no scaling and no mirroring, whatever the renderer's own
    // transform holds.
    MeshRendererBoundsDetail::StoreRendererPlacement(renderer, Matrix4x4f::identity, 0, updateCounter, boxes);
}

RendererUpdateData CreateSceneBoundsUpdateData(void*, MemLabelId label)
{
    SceneBoundsUpdateData* data = TRELM_NEW(SceneBoundsUpdateData, label)();
    RendererScene& scene = GetRendererScene();
    data->boxes = scene.GetNodeCount() != 0 ? scene.GetBoundingBoxes() : nullptr;
    data->updateCounter = RendererUpdateManager::Get().GetUpdateCounter();
    RendererUpdateData update;
    update.userData = data;
    return update;
}

RendererUpdateData CreateSingleSceneBoundsUpdateData(void* context, Renderer&, MemLabelId label)
{
    return CreateSceneBoundsUpdateData(context, label);
}

void FinishSceneBoundsUpdate(RendererUpdateData& update, MemLabelId label)
{
    // A null pointer is accepted, and the field is cleared so that a second finish does nothing.
    if (SceneBoundsUpdateData* data = static_cast<SceneBoundsUpdateData*>(update.userData))
        TRELM_DELETE(data, label);
    update.userData = nullptr;
}
