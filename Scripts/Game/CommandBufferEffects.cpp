#include "Scripts/Game/CommandBufferEffects.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Game/GameNames.h"

#include <cmath>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
    template<class Native, class Script>
    Native* NativeOf(Script* object)
    {
        return object != nullptr ? static_cast<Native*>(object->GetNativePointer()) : nullptr;
    }

    // The quad (the plane geometry's +y face, side 1) turned to face the camera at the point of
    // its view, side size: the camera's transform looks along its +z.
    Matrix4x4f QuadMatrix(::Camera& camera, float x, float y, float distance, float size)
    {
        Matrix4x4f cameraToWorld = Matrix4x4f::identity;
        if (Transform* transform = camera.GetGameObject().GetTransformPtr())
            transform->GetLocalToWorldMatrix(cameraToWorld);
        const float half = std::sqrt(0.5f);
        Matrix4x4f local;
        local.SetTRS(Vector3f(x, y, distance), Quaternionf(-half, 0.0f, 0.0f, half), Vector3f(size, size, size));
        Matrix4x4f world;
        MultiplyMatrices4x4(cameraToWorld, local, world);
        return world;
    }
}

void CommandBufferEffects::OnEnable()
{
    TE::Camera* scriptCamera = GetComponent<TE::Camera>();
    ::Camera* camera = NativeOf<::Camera>(scriptCamera);
    ::Mesh* mesh = NativeOf<::Mesh>(quad);
    ::Material* yellow = NativeOf<::Material>(quadMaterial);
    ::Material* invert = NativeOf<::Material>(invertMaterial);
    if (camera == nullptr || mesh == nullptr || yellow == nullptr || invert == nullptr || m_Opaque != nullptr)
        return;
    m_CameraID = camera->GetInstanceID();

    RenderingCommandBuffer* opaque = RenderingCommandBuffer::Create(kMemRenderer, "Yellow quad");
    opaque->DrawMesh(mesh, QuadMatrix(*camera, quadX, quadY, quadDistance, quadSize), yellow);
    camera->AddCommandBuffer(kCameraEventAfterForwardOpaque, opaque);
    m_Opaque = opaque;

    FastPropertyName grab;
    grab.Init("_CommandBufferGrab");
    const RectInt pixels = camera->GetPixelRectRounded();
    RenderTextureDesc desc;
    desc.width = pixels.width;
    desc.height = pixels.height;
    desc.depthFormat = kRTDepthNone;
    RenderingCommandBuffer* final = RenderingCommandBuffer::Create(kMemRenderer, "Invert");
    final->GetTemporaryRT(grab.index, desc, 0);
    final->Blit(kBuiltinRTCameraTarget, RenderTargetIdentifier::Temporary(grab.index));
    final->Blit(RenderTargetIdentifier::Temporary(grab.index), kBuiltinRTCameraTarget, invert);
    final->ReleaseTemporaryRT(grab.index);
    camera->AddCommandBuffer(kCameraEventAfterEverything, final);
    m_Final = final;
}

void CommandBufferEffects::OnDisable()
{
    ::Camera* camera = PPtr<::Camera>(m_CameraID).Get();
    for (void** slot : { &m_Opaque, &m_Final })
    {
        RenderingCommandBuffer* buffer = static_cast<RenderingCommandBuffer*>(*slot);
        *slot = nullptr;
        if (buffer == nullptr)
            continue;
        if (camera != nullptr)
        {
            camera->RemoveCommandBuffer(kCameraEventAfterForwardOpaque, buffer);
            camera->RemoveCommandBuffer(kCameraEventAfterEverything, buffer);
        }
        buffer->Release();
    }
}

void RegisterCommandBufferEffects(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<CommandBufferEffects>(game, GameNames::kNamespace, GameNames::kCommandBufferEffectsClass)
        .Field("quad", &CommandBufferEffects::quad)
        .Field("quadMaterial", &CommandBufferEffects::quadMaterial)
        .Field("invertMaterial", &CommandBufferEffects::invertMaterial)
        .Field("quadX", &CommandBufferEffects::quadX)
        .Field("quadY", &CommandBufferEffects::quadY)
        .Field("quadDistance", &CommandBufferEffects::quadDistance)
        .Field("quadSize", &CommandBufferEffects::quadSize)
        .Field("m_Opaque", &CommandBufferEffects::m_Opaque, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("m_Final", &CommandBufferEffects::m_Final, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("m_CameraID", &CommandBufferEffects::m_CameraID, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Method("OnEnable", &CommandBufferEffects::OnEnable)
        .Method("OnDisable", &CommandBufferEffects::OnDisable);
}
} // namespace Game
