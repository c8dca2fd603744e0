// TrelmEngine.Rendering.CommandBuffer and the camera's command-buffer calls through their
// internal calls: a buffer recorded from script code holds the same commands as one recorded
// natively, a camera keeps the buffer it runs when the script releases its own, and null or
// released arguments are refused.
#include "Player/Export/ExportTestSupport.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/CommandBuffer.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"

#include <gtest/gtest.h>

#include <cstring>

using ExportTest::RaisedBy;
namespace TE = TrelmEngine;
namespace TR = TrelmEngine::Rendering;
using ScriptBuffer = TR::CommandBuffer;

namespace
{
    // Looked for at position 0, so it tests the exception's type and leaves the message open.
    constexpr const char* kNullReference = "System.NullReferenceException: ";

    class CommandBufferExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // An empty mesh and material are enough, because the tests compare or attach
            // recordings and never execute them.
            m_Mesh = CreateObjectFromCode<Mesh>();
            Track(m_Mesh);
            m_Material = CreateObjectFromCode<Material>();
            Track(m_Material);
        }

        // Reads the script object's pointer directly, so it must be called before the script
        // releases the buffer, which sets the pointer to null.
        static RenderingCommandBuffer& Native(ScriptBuffer* buffer) { return *static_cast<RenderingCommandBuffer*>(buffer->m_Ptr); }

        TE::Camera* MakeCamera()
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            Track(&gameObject);
            return static_cast<TE::Camera*>(WrapperOf(gameObject.FindComponentByExactType(Camera::GetTypeStatic())));
        }

        TE::Mesh* ScriptMesh() { return static_cast<TE::Mesh*>(WrapperOf(m_Mesh)); }
        TE::Material* ScriptMaterial() { return static_cast<TE::Material*>(WrapperOf(m_Material)); }

        Mesh* m_Mesh = nullptr;
        Material* m_Material = nullptr;
    };

    template<class T>
    bool SameItems(const dynamic_array<T>& a, const dynamic_array<T>& b)
    {
        // Sizes are compared first so that memcmp stays within both arrays. Two empty arrays are
        // equal without it, as their data pointers may be null.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
}

TEST_F(CommandBufferExportTests, AScriptRecordingHoldsTheNativeRecordingsCommands)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    TE::Matrix4x4 scriptMatrix;
    // Copying the bytes gives both recordings exactly the same floats; it relies on the two matrix
    // types having the same layout.
    std::memcpy(&scriptMatrix, &matrix, sizeof(matrix));
    FastPropertyName grab;
    // The name's index serves as the ID of the temporary target in both recordings.
    grab.Init("_CommandBufferTestGrab");

    ScriptBuffer* script = ScriptBuffer::New(Tarnix::String::New("Recorded"));
    // Submesh and pass are left to their defaults here and in the native draw below, so the test
    // also requires those defaults to agree.
    script->DrawMesh(ScriptMesh(), scriptMatrix, ScriptMaterial());
    script->GetTemporaryRT(grab.index, 320, 160, 0);
    const TR::RenderTargetIdentifier camera = TR::RenderTargetIdentifier::Of(TR::BuiltinRenderTextureType::CameraTarget);
    const TR::RenderTargetIdentifier copy = TR::RenderTargetIdentifier::Of(grab.index);
    script->Blit(camera, copy);
    script->Blit(copy, camera, ScriptMaterial());
    script->ReleaseTemporaryRT(grab.index);

    RenderingCommandBuffer* native = RenderingCommandBuffer::Create(kMemRenderer, "Recorded");
    // The commands follow in the same order as in the script recording, because the streams are
    // compared byte by byte.
    native->DrawMesh(m_Mesh, matrix, m_Material);
    RenderTextureDesc desc;
    desc.width = 320;
    desc.height = 160;
    // The native counterpart of the depth argument 0 in the script call.
    desc.depthFormat = kRTDepthNone;
    native->GetTemporaryRT(grab.index, desc);
    native->Blit(kBuiltinRTCameraTarget, RenderTargetIdentifier::Temporary(grab.index));
    native->Blit(RenderTargetIdentifier::Temporary(grab.index), kBuiltinRTCameraTarget, m_Material);
    native->ReleaseTemporaryRT(grab.index);

    const RenderingCommandBuffer& recorded = Native(script);
    EXPECT_EQ("Recorded", recorded.GetName());
    // Two empty streams would also compare equal, so this makes sure that something was recorded
    // at all.
    EXPECT_FALSE(recorded.GetStream().empty());
    EXPECT_TRUE(SameItems(native->GetStream(), recorded.GetStream()));
    EXPECT_EQ(native->GetDrawEntries().size(), recorded.GetDrawEntries().size());
    EXPECT_TRUE(SameItems(native->GetMaterialIDs(), recorded.GetMaterialIDs()));
    // The fixture does not track these buffers; each recording gives up its own single reference
    // here.
    native->Release();
    script->Release();
}

TEST_F(CommandBufferExportTests, ACameraKeepsTheBufferItRunsUntilItIsRemoved)
{
    TE::Camera* camera = MakeCamera();
    RenderingEvents& events = static_cast<Camera*>(camera->GetNativePointer())->GetRenderingEvents();
    ScriptBuffer* buffer = ScriptBuffer::New(nullptr);
    // Kept as a native reference because the script object's pointer is null after its release,
    // while the checks on the count go on.
    RenderingCommandBuffer& native = Native(buffer);
    camera->AddCommandBuffer(TR::CameraEvent::AfterEverything, buffer);
    // Must hold before the first element is read on the next line.
    ASSERT_EQ(1u, events.GetCommandBuffers(kCameraEventAfterEverything).size());
    EXPECT_EQ(&native, events.GetCommandBuffers(kCameraEventAfterEverything)[0]);
    // One reference belongs to the script object and one to the camera. Removing the buffer from
    // its event takes the count back to 1.
    EXPECT_EQ(2, native.GetRefCount());
    // Removing it where it is not attached changes nothing.
    camera->RemoveCommandBuffer(TR::CameraEvent::AfterForwardOpaque, buffer);
    EXPECT_EQ(1u, events.GetCommandBuffers(kCameraEventAfterEverything).size());
    camera->RemoveCommandBuffer(TR::CameraEvent::AfterEverything, buffer);
    EXPECT_TRUE(events.GetCommandBuffers(kCameraEventAfterEverything).empty());
    EXPECT_EQ(1, native.GetRefCount());

    // Released by the script while attached: the camera's reference keeps it, and clears it.
    camera->AddCommandBuffer(TR::CameraEvent::AfterForwardOpaque, buffer);
    // The count goes from 2 to 1. Only the camera's reference now keeps the buffer alive for the
    // checks below.
    buffer->Release();
    EXPECT_EQ(nullptr, buffer->m_Ptr);
    EXPECT_EQ(1, native.GetRefCount());
    EXPECT_EQ(&native, events.GetCommandBuffers(kCameraEventAfterForwardOpaque)[0]);
    // Gives up the last reference, so the native buffer must not be touched after this line.
    events.RemoveAllCommandBuffers();
}

TEST_F(CommandBufferExportTests, NullAndReleasedArgumentsAreRefused)
{
    TE::Camera* camera = MakeCamera();
    ScriptBuffer* buffer = ScriptBuffer::New(nullptr);
    TE::Matrix4x4 matrix = TE::Matrix4x4::s_Identity;
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: mesh",
              RaisedBy([&] { buffer->DrawMesh(nullptr, matrix, ScriptMaterial()); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: material",
              RaisedBy([&] { buffer->DrawMesh(ScriptMesh(), matrix, nullptr); }));
    // Both refused draws must leave the stream as it was, without a half-written command.
    EXPECT_TRUE(Native(buffer).GetStream().empty());
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: buffer",
              RaisedBy([&] { camera->AddCommandBuffer(TR::CameraEvent::AfterEverything, nullptr); }));

    // Only the native buffer goes; the script object itself stays usable as an argument for the
    // calls below.
    buffer->Release();
    // A second release finds nothing to release.
    EXPECT_EQ("", RaisedBy([&] { buffer->Release(); }));
    // The ID does not matter, since the receiver is checked before it is used.
    EXPECT_EQ(0u, RaisedBy([&] { buffer->ReleaseTemporaryRT(1); }).find(kNullReference));
    // Mesh and material are valid here, so the error can only come from the released buffer.
    EXPECT_EQ(0u, RaisedBy([&] { buffer->DrawMesh(ScriptMesh(), matrix, ScriptMaterial()); }).find(kNullReference));
    // The script object is not null but holds no buffer, so the error is a null reference and not
    // the ArgumentNullException of a null argument above.
    EXPECT_EQ(0u, RaisedBy([&] { camera->AddCommandBuffer(TR::CameraEvent::AfterEverything, buffer); }).find(kNullReference));
}
