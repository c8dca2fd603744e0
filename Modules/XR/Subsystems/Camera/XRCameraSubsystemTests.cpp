/*
 * Feeds the camera subsystem from a fake plug-in and checks what it does with each frame. Started
 * creates a subsystem, registers FakeGetFrame through the published C interface and starts it;
 * RunFrame then makes the subsystem call the fake. A test sets m_Camera.fill and m_Camera.code to
 * choose what the next frame holds and answers, and reads m_Camera.params to count the calls and
 * see what was passed in. Script events and reactions to them go through XRTest::GetRecord().
 */
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // The graphics format of 8-bit RGBA (texture format 4).
    constexpr int32_t kRGBA8 = 8;

    // The fake plug-in's state, handed over as the provider's userData, so it has to outlive the
    // frames run with it.
    struct FakeCamera
    {
        std::function<void(XRCameraFrame&)> fill;
        int32_t code = 0;
        std::vector<XRCameraParams> params;
    };

    int32_t FakeGetFrame(XRSubsystemHandle, void* userData, const XRCameraParams* params, XRCameraFrame* frame)
    {
        FakeCamera& camera = *static_cast<FakeCamera*>(userData);
        // Copied, since the engine's parameters are a local of UpdateFrame. The size of the list
        // doubles as the number of calls.
        camera.params.push_back(*params);
        // Without a fill function the frame stays as the engine zeroed it: no properties, no
        // textures.
        if (camera.fill)
            camera.fill(*frame);
        // Given back after the fill, so a test can deliver a filled frame together with a failure.
        return camera.code;
    }
    // Does nothing, but a record without a third function is refused.
    void FakeThird(XRSubsystemHandle, void*) {}

    void AddCameraTexture(XRCameraFrame& frame, uint64_t native, uint32_t width, uint32_t height, const char* property)
    {
        // The count serves as the next free position, which relies on the frame arriving zeroed.
        // There is no bound here: callers add at most kMaxTextures.
        XRCameraTextureDesc& desc = frame.textures[frame.textureCount++];
        desc.nativeTexture = native;
        desc.width = width;
        desc.height = height;
        desc.format = kRGBA8;
        // Copies at most 127 characters; the last byte is still zero from the engine's clearing
        // and ends the name.
        strncpy(desc.propertyName, property, sizeof(desc.propertyName) - 1);
    }

    const XRCameraInterface& CameraInterface()
    {
        // Dereferenced directly, so the camera kind must already be registered.
        return *static_cast<const XRCameraInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRCameraInterfaceGUID.high, kXRCameraInterfaceGUID.low));
    }

    class XRCameraSubsystemTests : public XRKindTest::KindFixture
    {
    protected:
        XRCameraSubsystem* Started()
        {
            XRCameraSubsystem* camera = Create<XRCameraSubsystem>("camera");
            if (camera == nullptr)
                return nullptr;
            // A local is enough because the subsystem copies the record. The null second function
            // is allowed, as it is optional.
            const XRCameraProvider provider = {&m_Camera, &FakeGetFrame, nullptr, &FakeThird};
            EXPECT_EQ(0, CameraInterface().RegisterCameraProvider(camera->GetHandle(), &provider));
            EXPECT_EQ(0, camera->Start());
            return camera;
        }

        std::vector<int32_t> TextureIDs(const XRCameraSubsystem& camera) const
        {
            std::vector<int32_t> ids;
            // A missing texture gives 0 instead of being skipped, so positions in the list match
            // the subsystem's.
            for (size_t i = 0; i < camera.GetTextureCount(); ++i)
                ids.push_back(camera.GetTexture(i) != nullptr ? camera.GetTexture(i)->GetInstanceID() : 0);
            return ids;
        }

        FakeCamera m_Camera;
    };
}

TEST_F(XRCameraSubsystemTests, TexturesAreKeptWhileTheirShapeStaysAndRecreatedOneByOneOtherwise)
{
    TestLogCapture log;
    XRCameraSubsystem* camera = Started();
    ASSERT_NE(nullptr, camera);
    m_Camera.fill = [](XRCameraFrame& frame) {
        for (uint64_t i = 0; i < XRCameraFrame::kMaxTextures; ++i)
            AddCameraTexture(frame, 0x100 + i, 64, 32, "_Tex");
        // Claims more than the 8 the helper counted; the subsystem has to cut it back to 8 before
        // reading the array.
        frame.textureCount = 10;
    };
    RunFrame();
    ASSERT_EQ(8u, camera->GetTextureCount()) << "at most 8 textures";
    Texture2D* first = camera->GetTexture(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64, first->GetDataWidth());
    EXPECT_EQ(61u, first->GetHideFlags());
    EXPECT_EQ(reinterpret_cast<void*>(0x100), GfxResourceIDMap::GetResource(first->GetTextureID()));

    // IDs, not pointers: some of these textures are destroyed next, and looking an ID up
    // afterwards is valid while following an old pointer is not.
    const std::vector<int32_t> before = TextureIDs(*camera);
    // From 8 textures to 2 of the same size and format: entries 0 and 1 keep their objects,
    // entries 2 to 7 go.
    m_Camera.fill = [](XRCameraFrame& frame) {
        AddCameraTexture(frame, 0x200, 64, 32, "_TexY");
        AddCameraTexture(frame, 0x201, 64, 32, "_TexCbCr");
    };
    RunFrame();
    ASSERT_EQ(2u, camera->GetTextureCount());
    EXPECT_EQ(before[0], TextureIDs(*camera)[0]) << "same shape: the same object, a new native texture";
    EXPECT_EQ(before[1], TextureIDs(*camera)[1]);
    // The object stayed, but its native texture moved from 0x101 to 0x201.
    EXPECT_EQ(reinterpret_cast<void*>(0x201), GfxResourceIDMap::GetResource(camera->GetTexture(1)->GetTextureID()));
    for (size_t i = 2; i < before.size(); ++i)
        EXPECT_EQ(nullptr, Object::IDToPointer(before[i])) << "textures past the new count are destroyed";

    m_Camera.fill = [](XRCameraFrame& frame) {
        AddCameraTexture(frame, 0x200, 64, 32, "_TexY");
        // Only the width differs, 32 instead of 64, and that is enough to make this entry a new
        // shape.
        AddCameraTexture(frame, 0x201, 32, 32, "_TexCbCr");
    };
    RunFrame();
    ASSERT_EQ(2u, camera->GetTextureCount());
    EXPECT_EQ(before[0], TextureIDs(*camera)[0]);
    EXPECT_NE(before[1], TextureIDs(*camera)[1]) << "the second texture alone is recreated at its new width";
    EXPECT_EQ(nullptr, Object::IDToPointer(before[1]));
    EXPECT_EQ(32, camera->GetTexture(1)->GetDataWidth());
    EXPECT_EQ(0u, log.Count());

    // Shut down, the subsystem leaves no texture behind.
    const std::vector<int32_t> last = TextureIDs(*camera);
    Destroy(camera);
    for (int32_t id : last)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(XRCameraSubsystemTests, AFrameKeepsWhatItMarksAndAlwaysRaisesTheEvent)
{
    XRCameraSubsystem* camera = Started();
    ASSERT_NE(nullptr, camera);
    m_Camera.fill = [](XRCameraFrame& frame) {
        frame.timestamp = 12345;
        frame.averageBrightness = 0.25f;
        frame.averageColorTemperature = 6500;
        frame.projectionMatrix[0] = 3;
        frame.displayMatrix[5] = 4;
        frame.properties = kXRCameraFrameTimestamp | kXRCameraFrameAverageBrightness | kXRCameraFrameAverageColorTemperature |
                           kXRCameraFrameProjectionMatrix | kXRCameraFrameDisplayMatrix;
    };
    RunFrame();
    // All five properties are marked, which gives the five valid bits 0 to 4, together 0x1F.
    EXPECT_EQ(0x1Fu, camera->GetValidFields());
    EXPECT_EQ(12345, camera->GetTimestamp());
    EXPECT_EQ(0.25f, camera->GetAverageBrightness());
    EXPECT_EQ(6500.0f, camera->GetAverageColorTemperature());
    EXPECT_EQ(3.0f, camera->GetProjectionMatrix().m_Data[0]);
    // The matrix starts as identity, with 1 at this position. Reading 0 shows that the frame's
    // whole matrix replaced it, not just the element that was set.
    EXPECT_EQ(0.0f, camera->GetProjectionMatrix().m_Data[5]);
    EXPECT_EQ(4.0f, camera->GetDisplayMatrix().m_Data[5]);
    EXPECT_EQ((std::vector<std::string>{"frame"}), XRTest::GetRecord().events);

    // The fake now succeeds with an empty frame: the valid bits drop to 0, the old values stay and
    // the event is still raised.
    m_Camera.fill = nullptr;
    RunFrame();
    EXPECT_EQ(0u, camera->GetValidFields()) << "properties 0";
    EXPECT_EQ(12345, camera->GetTimestamp()) << "values not marked are kept";
    EXPECT_EQ((std::vector<std::string>{"frame", "frame"}), XRTest::GetRecord().events);

    // The frame below is filled with a marked property and a texture, so the checks show that the
    // code alone decides whether it is used.
    m_Camera.code = 1;
    m_Camera.fill = [](XRCameraFrame& frame) {
        frame.properties = kXRCameraFrameAverageBrightness;
        AddCameraTexture(frame, 0x300, 8, 8, "_Tex");
    };
    RunFrame();
    EXPECT_EQ(0u, camera->GetValidFields()) << "a failed frame changes nothing";
    EXPECT_EQ(0u, camera->GetTextureCount());
    EXPECT_EQ(2u, XRTest::GetRecord().events.size()) << "and raises no event";
    // The failed frame was asked for as well, which makes three calls but only two events.
    EXPECT_EQ(3u, m_Camera.params.size());

    camera->Stop();
    RunFrame();
    EXPECT_EQ(3u, m_Camera.params.size()) << "no frames while stopped";
}

TEST_F(XRCameraSubsystemTests, ARegistrationWithoutTheRequiredFunctionsRestoresTheDefaults)
{
    XRCameraSubsystem* camera = Started();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(2, CameraInterface().RegisterCameraProvider(camera->GetHandle(), nullptr));
    EXPECT_EQ(2, CameraInterface().RegisterCameraProvider(nullptr, nullptr));
    // GetFrame is valid here and only the third function is missing. The record is refused as a
    // whole, so the fake is not called in the frame that follows.
    const XRCameraProvider noThird = {&m_Camera, &FakeGetFrame, nullptr, nullptr};
    EXPECT_EQ(2, CameraInterface().RegisterCameraProvider(camera->GetHandle(), &noThird));
    RunFrame();
    EXPECT_TRUE(m_Camera.params.empty()) << "the default FakeGetFrame answers 1 without calling anyone";
    EXPECT_TRUE(XRTest::GetRecord().events.empty());
}

TEST_F(XRCameraSubsystemTests, TheFrameEventMayDestroyTheSubsystemOrReloadThePlugins)
{
    // The reload last: it drops the descriptors' providers.
    for (bool reload : {false, true})
    {
        XRCameraSubsystem* camera = Started();
        ASSERT_NE(nullptr, camera);
        // A texture is delivered so that the destruction happens with one alive.
        m_Camera.fill = [](XRCameraFrame& frame) { AddCameraTexture(frame, 0x100, 16, 16, "_Tex"); };
        // Runs from inside the frame event, while the subsystem's UpdateFrame is still on the
        // stack.
        XRTest::GetRecord().action = [this, camera, reload] {
            if (reload)
                XRSubsystemManager::Get().ReloadPlugins();
            else
                Destroy(camera);
        };
        RunFrame();
        EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
        RunFrame();
        // The first frame made the one call. A second entry would mean that the hook still reached
        // the destroyed subsystem.
        EXPECT_EQ(1u, m_Camera.params.size()) << "the destroyed subsystem is out of the frame's lists";
        // Both records are emptied so that the second pass also counts from zero.
        m_Camera.params.clear();
        XRTest::GetRecord().events.clear();
    }
}

TEST_F(XRCameraSubsystemTests, TheMaterialGetsTheTexturesAndTheCameraTheProjection)
{
    TestLogCapture log;
    XRCameraSubsystem* camera = Started();
    ASSERT_NE(nullptr, camera);
    GameObject& object = GameObjectUtility::CreateGameObject("AR camera", true, "Transform", "Camera", nullptr);
    Camera& target = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
    // A material whose saved properties hold both textures (the second bound to something).
    Material* material = CreateObjectFromCode<Material>();
    FastPropertyName luma;
    luma.Init("_TextureY");
    FastPropertyName chroma;
    chroma.Init("_TextureCbCr");
    material->GetSavedProperties().m_TexEnvs[luma.index] = TrelmTexEnv();
    // Points at the material's own ID merely to have something other than 0 there; the later 0
    // then proves that the binding was cleared.
    material->GetSavedProperties().m_TexEnvs[chroma.index].m_Texture = PPtr<Texture>(material->GetInstanceID());
    // Both are set before the first frame, because a texture is bound to the material at the
    // moment it is created.
    camera->SetCamera(&target);
    camera->SetMaterial(material);
    m_Camera.fill = [](XRCameraFrame& frame) {
        AddCameraTexture(frame, 0x100, 8, 8, "_TextureY");
        AddCameraTexture(frame, 0, 8, 8, "_TextureCbCr"); // no native texture: none made, none bound
        frame.projectionMatrix[0] = 2;
        frame.projectionMatrix[5] = 3;
        frame.properties = kXRCameraFrameProjectionMatrix;
    };
    RunFrame();
    ASSERT_EQ(2u, camera->GetTextureCount());
    EXPECT_EQ(camera->GetTexture(0)->GetInstanceID(), material->GetTexture(luma.index).GetInstanceID());
    // The entry exists, since the count is 2, but it holds no texture because the native one was
    // 0.
    EXPECT_EQ(nullptr, camera->GetTexture(1));
    EXPECT_EQ(0, material->GetTexture(chroma.index).GetInstanceID());
    // Elements 0 and 5 carry different values, so a matrix copied to the wrong positions would
    // show.
    EXPECT_EQ(2.0f, target.GetProjectionMatrix().m_Data[0]);
    EXPECT_EQ(3.0f, target.GetProjectionMatrix().m_Data[5]);
    EXPECT_EQ(target.GetNear(), m_Camera.params.back().nearClip) << "the camera's clip planes go to the plug-in";
    EXPECT_EQ(target.GetFar(), m_Camera.params.back().farClip);
    EXPECT_EQ(0u, log.Count());
    // The subsystem goes first, while the material and the camera it refers to still exist.
    Destroy(camera);
    Object::DestroyObject(material);
    GameObjectUtility::DestroyObjectFully(&object);
}
