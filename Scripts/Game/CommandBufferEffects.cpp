/*
 * Records two command buffers when the behaviour is enabled, attaches them to the camera on the
 * same object, and takes them off and releases them when it is disabled. The three m_ fields carry
 * the state between the two methods: a non-null m_Opaque means the buffers are in place, and
 * m_Camera is the camera they were added to. The commands are recorded once, so later changes to
 * the quad's fields count only after disabling and enabling again.
 */
#include "Scripts/Game/CommandBufferEffects.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/CommandBuffer.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"

#include <cmath>

namespace Game
{
namespace TE = TrelmEngine;
using TE::Rendering::BuiltinRenderTextureType;
using TE::Rendering::CameraEvent;
using TE::Rendering::CommandBuffer;
using TE::Rendering::RenderTargetIdentifier;

namespace
{
    // The quad (the plane geometry's +y face, side 1) turned to face the camera at the point of
    // its view, side size: the camera's transform looks along its +z.
    TE::Matrix4x4 QuadMatrix(TE::Camera& camera, float x, float y, float distance, float size)
    {
        // Without a transform the quad is placed as if the camera stood at the world origin,
        // unturned.
        TE::Matrix4x4 cameraToWorld = TE::Matrix4x4::s_Identity;
        if (TE::Transform* transform = camera.GetTransform())
            cameraToWorld = transform->GetLocalToWorldMatrix();
        const float half = std::sqrt(0.5f);
        // The quaternion (-0.7071, 0, 0, 0.7071) is a turn of -90 degrees about x, which takes the
        // face's normal from +y to -z, back towards a camera looking along +z. The distance goes
        // in as a positive z, in front of the camera.
        const TE::Matrix4x4 local = TE::Matrix4x4::TRS({x, y, distance}, {-half, 0.0f, 0.0f, half}, {size, size, size});
        // The right-hand matrix applies first: the quad is placed in the camera's space and then
        // carried into the world.
        return cameraToWorld * local;
    }
}

void CommandBufferEffects::OnEnable()
{
    TE::Camera* camera = GetComponent<TE::Camera>();
    // All of the inputs are needed, so nothing is set up when one is missing. The last test keeps
    // a second call from adding another pair of buffers over the first.
    if (!TE::Object::op_Implicit(camera) || !TE::Object::op_Implicit(quad) || !TE::Object::op_Implicit(quadMaterial) ||
        !TE::Object::op_Implicit(invertMaterial) || m_Opaque != nullptr)
        return;
    Tarnix::Collector::StoreReference(&m_Camera, camera);

    CommandBuffer* opaque = CommandBuffer::New(Tarnix::String::New("Yellow quad"));
    Tarnix::Collector::StoreReference(&m_Opaque, opaque);
    // The matrix is worked out here, from the camera's pose at enabling; the quad does not follow
    // the camera if it moves afterwards.
    opaque->DrawMesh(quad, QuadMatrix(*camera, quadX, quadY, quadDistance, quadSize), quadMaterial);
    camera->AddCommandBuffer(CameraEvent::AfterForwardOpaque, opaque);

    // The id names the temporary texture in the commands below: the same number is used to get it,
    // to address it as a blit target and to release it.
    const int32_t grab = TE::Shader::PropertyToID(Tarnix::String::New("_CommandBufferGrab"));
    const RenderTargetIdentifier target = RenderTargetIdentifier::Of(BuiltinRenderTextureType::CameraTarget);
    const RenderTargetIdentifier copy = RenderTargetIdentifier::Of(grab);
    CommandBuffer* final = CommandBuffer::New(Tarnix::String::New("Invert"));
    Tarnix::Collector::StoreReference(&m_Final, final);
    final->GetTemporaryRT(grab, camera->GetPixelWidth(), camera->GetPixelHeight(), 0);
    // The picture is copied first because the inverting blit writes to the camera's target and so
    // cannot also read from it.
    final->Blit(target, copy);
    final->Blit(copy, target, invertMaterial);
    // Comes after the last blit that reads the copy.
    final->ReleaseTemporaryRT(grab);
    camera->AddCommandBuffer(CameraEvent::AfterEverything, final);
}

void CommandBufferEffects::OnDisable()
{
    // The camera may be gone already (destroyed with its object): the buffers are released all
    // the same.
    const bool cameraAlive = TE::Object::op_Implicit(m_Camera);
    // Goes by pointers to the fields, so that each field can be cleared as well as read.
    for (CommandBuffer** slot : {&m_Opaque, &m_Final})
    {
        CommandBuffer* buffer = *slot;
        // Cleared before the buffer is dealt with: OnEnable sets up again only when m_Opaque is
        // null, and a repeated OnDisable finds nothing left to release.
        Tarnix::Collector::StoreReference(slot, static_cast<CommandBuffer*>(nullptr));
        // The fields are null when OnEnable returned early.
        if (buffer == nullptr)
            continue;
        if (cameraAlive)
        {
            // Each buffer was added at just one of these events; the loop asks for removal at both
            // instead of keeping track of which.
            m_Camera->RemoveCommandBuffer(CameraEvent::AfterForwardOpaque, buffer);
            m_Camera->RemoveCommandBuffer(CameraEvent::AfterEverything, buffer);
        }
        // Released only after the removal, so that a living camera does not keep a released
        // buffer.
        buffer->Release();
    }
    Tarnix::Collector::StoreReference(&m_Camera, static_cast<TE::Camera*>(nullptr));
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
        .Field("m_Camera", &CommandBufferEffects::m_Camera, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Method("OnEnable", &CommandBufferEffects::OnEnable)
        .Method("OnDisable", &CommandBufferEffects::OnDisable);
}
} // namespace Game
