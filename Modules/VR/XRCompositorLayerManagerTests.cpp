// Compositor layers through the device's layer slots, on the recording graphics device: the
// registration window, the limits, textures kept for the same sizes, the buffer rotation, the
// records the plug-in receives at the end of the frame, and plug-in callbacks that unload the
// device.
#include "Modules/VR/XRCompositorLayerManager.h"

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Owns the device and drives it as a frame would. Start creates it, BeginFrame and EndFrame
    // raise the frame hooks, and the fake plug-in records the calls and submissions it receives.
    class XRCompositorLayerManagerTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            // The capabilities are global, so they are saved before being changed and put back in
            // TearDown for the tests that follow.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = 4096;
            caps.maxRenderTextureSize = 4096;
            for (uint32_t& formatCaps : caps.formatCaps)
                formatCaps = 0xffffu;
            VRTestPlugin::State& plugin = VRTestPlugin::Get();
            // Two layers with three buffers apiece. The device takes these numbers when it is
            // initialised, so a test that wants others sets them before Start.
            plugin.compositorLayerCount = 2;
            plugin.compositorBuffersPerLayer = 3;
            plugin.layerEntries = true;
        }

        void TearDown() override
        {
            // The device goes first, while the capabilities its textures were created under are
            // still in place.
            VRTest::EndDevice(m_Device);
            GetGraphicsCaps() = m_SavedCaps;
            VRTest::Fixture::TearDown();
        }

        VRDevice& Start()
        {
            m_Definition = VRTestPlugin::Definition("Test");
            // The device is given the address of m_Definition, so the definition is a fixture
            // member and not a local of Start.
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            EXPECT_TRUE(m_Device->Initialize(true));
            EXPECT_TRUE(m_Device->IsActive());
            // Forgets the calls made while initialising, so that a test sees only its own.
            VRTestPlugin::Take();
            return *m_Device;
        }

        // EarlyUpdate: the registration window opens.
        static void BeginFrame()
        {
            XRFrameHooks& hooks = XRFrameHooks::Get();
            // The flag is set before the update is raised, and the window opens from that update.
            hooks.frameFlag = true;
            hooks.RaiseUpdate();
            VRTestPlugin::Take();
        }

        // PreRender, then the end of the frame with its submission.
        static void EndFrame()
        {
            XRFrameHooks& hooks = XRFrameHooks::Get();
            // The order is that of a real frame: the start of rendering closes the registration
            // window, and the layers are submitted in the steps after it.
            hooks.RaiseFrameStarted();
            hooks.RaiseFrameComplete();
            hooks.RaisePostPresent();
        }

        // The device unloaded from inside a plug-in callback, as the module would.
        void UnloadFromCallback()
        {
            // The global pointer is cleared before the device is destroyed, so nobody can reach a
            // dead device through it. The action runs while a method of that same device is still
            // on the stack, so the method must not touch its members once the callback returns.
            VRTestPlugin::Get().layerAction = [this] {
                SetIVRDevice(nullptr);
                m_Device.reset();
            };
        }

        // Position, scale and rotation of a record, in order.
        static std::vector<float> Pose(const VRCompositorLayerSubmission& record)
        {
            // Ten floats in all: three for the position, three for the scale and four for the
            // rotation.
            std::vector<float> pose(record.position, record.position + 3);
            pose.insert(pose.end(), record.scale, record.scale + 3);
            pose.insert(pose.end(), record.rotation, record.rotation + 4);
            return pose;
        }

        static bool Logged(const TestLogCapture& log, const std::string& message)
        {
            // The whole message has to match; other messages in the log do not matter.
            return std::find(log.Messages().begin(), log.Messages().end(), message) != log.Messages().end();
        }

        GraphicsCaps m_SavedCaps;
        // Declared before m_Device and so destroyed after it, as the device holds its address.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
    };

    // Width 64, height 32, 24 depth bits and colour format index 0.
    const VRLayerRegistration kLayer{64, 32, 24, 0};
}

TEST_F(XRCompositorLayerManagerTests, LayersRegisterOnlyBetweenEarlyUpdateAndPreRender)
{
    VRDevice& device = Start();
    int32_t settings[2] = {};
    // The first number is the layer limit and the second the colour format.
    device.GetLayerSettings(settings);
    EXPECT_EQ(2, settings[0]);
    EXPECT_EQ(8, settings[1]) << "the one colour format";
    {
        TestLogCapture log;
        EXPECT_FALSE(device.RegisterLayers(&kLayer, 1, 1)) << "before the frame's EarlyUpdate";
        EXPECT_EQ(std::vector<std::string>{"XRCompositorLayerManager: Not valid time for layer registration."}, log.Errors());
    }
    BeginFrame();
    EXPECT_TRUE(device.HasFrameBegun());
    EXPECT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    // The plug-in is told the count that was prepared, and the device commits it after the answer.
    EXPECT_EQ(std::vector<std::string>{"layers registered 1"}, VRTestPlugin::Take());
    EXPECT_EQ(1, device.GetLayers().GetRegisteredCount());
    // Only the frame start is raised, which is enough to close the window.
    XRFrameHooks::Get().RaiseFrameStarted();
    EXPECT_FALSE(device.HasFrameBegun());
    TestLogCapture log;
    EXPECT_FALSE(device.RegisterLayers(&kLayer, 1, 1)) << "after PreRender";
    EXPECT_EQ(std::vector<std::string>{"XRCompositorLayerManager: Not valid time for layer registration."}, log.Errors());
    EXPECT_EQ(1, device.GetLayers().GetRegisteredCount()) << "a refused registration changes nothing";
}

TEST_F(XRCompositorLayerManagerTests, RequestsBeyondTheArrayOrTheDeviceAreCutWithAWarning)
{
    VRDevice& device = Start();
    BeginFrame();
    const VRLayerRegistration five[5] = {kLayer, kLayer, kLayer, kLayer, kLayer};
    {
        TestLogCapture log;
        // The array has entries for all five, so only the device's limit of 2 cuts the request.
        EXPECT_TRUE(device.RegisterLayers(five, 5, 5));
        EXPECT_TRUE(Logged(log, "XRCompositorLayerManager: More layers requested (5) to be registered than manager supports (2)."));
        EXPECT_TRUE(log.Errors().empty());
    }
    EXPECT_EQ(2, device.GetLayers().GetRegisteredCount());
    EXPECT_EQ(std::vector<std::string>{"layers registered 2"}, VRTestPlugin::Take());
    TestLogCapture log;
    // The entry count of 1 decides, although the array behind the pointer holds five; the request
    // for 3 becomes 1.
    EXPECT_TRUE(device.RegisterLayers(five, 1, 3));
    EXPECT_TRUE(Logged(log, "XRCompositorLayerManager: More layers requested (3) to be registered than in the registration array (1)."));
    EXPECT_EQ(1, device.GetLayers().GetRegisteredCount());
    // The entry count of 4 is ignored for a null array. The registration still succeeds, with no
    // layers.
    EXPECT_TRUE(device.RegisterLayers(nullptr, 4, 2)) << "no array holds no entries";
    EXPECT_EQ(0, device.GetLayers().GetRegisteredCount());
}

TEST_F(XRCompositorLayerManagerTests, TheSameSizesKeepTexturesBufferAndPoseNewSizesStartAgain)
{
    VRDevice& device = Start();
    BeginFrame();
    ASSERT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    // The first request moves from buffer 0 to buffer 1, which is why slot 1 is compared below.
    RenderTexture* drawn = device.GetLayerTexture(0);
    ASSERT_NE(nullptr, drawn);
    // The ID is kept because the pointer may not be used once the texture is destroyed; looking
    // the ID up tells whether the object still exists.
    const int32_t drawnID = drawn->GetInstanceID();
    EXPECT_EQ(64, drawn->GetDesc().width);
    EXPECT_EQ(32, drawn->GetDesc().height);
    EXPECT_EQ(kRTDepth24Stencil, drawn->GetDesc().depthFormat) << "24 bits";
    VRLayerUpdateRequest request;
    request.target = drawn;
    request.position = Vector3f(1.0f, 2.0f, 3.0f);
    request.layerValue = 7;
    request.layerFlag = 1;
    EXPECT_TRUE(device.UpdateLayer(0, request));

    // The same entry again, as script code would send it in the next frame: the set-up returns
    // early and nothing starts over.
    ASSERT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    const XRCompositorLayerManager::Layer& kept = device.GetLayers().GetLayer(0);
    EXPECT_EQ(1, kept.currentBuffer);
    EXPECT_EQ(drawn, kept.textures[1].Get());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), kept.position);
    EXPECT_EQ(7, kept.layerValue);

    // The new width alone forces a rebuild. The depth of 0 also shows that the new textures take
    // their format from the new entry.
    const VRLayerRegistration wider{128, 32, 0, 0};
    ASSERT_TRUE(device.RegisterLayers(&wider, 1, 1));
    const XRCompositorLayerManager::Layer& fresh = device.GetLayers().GetLayer(0);
    EXPECT_EQ(nullptr, Object::IDToPointer(drawnID)) << "the old textures destroyed";
    // The rebuild brings back the defaults, so the pose and value set by the update above are
    // gone.
    EXPECT_EQ(0, fresh.currentBuffer);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.5f), fresh.position);
    EXPECT_EQ(1, fresh.layerValue);
    EXPECT_EQ(0, fresh.layerFlag);
    ASSERT_NE(nullptr, fresh.textures[0].Get());
    EXPECT_EQ(kRTDepthNone, fresh.textures[0]->GetDesc().depthFormat);
}

TEST_F(XRCompositorLayerManagerTests, TheBufferCountIsCheckedWhenTheDeviceConfiguresItsLayers)
{
    struct Case
    {
        int32_t requested;
        int32_t buffers;
        bool warned;
    };
    // Counts from 1 to 3 are taken as they are. 0, 4 and -2 all become 1 with a warning.
    for (const Case& c : {Case{0, 1, true}, Case{1, 1, false}, Case{3, 3, false}, Case{4, 1, true}, Case{-2, 1, true}})
    {
        // Set before Start, because the count is read when the device configures its layers.
        VRTestPlugin::Get().compositorBuffersPerLayer = c.requested;
        TestLogCapture log;
        VRDevice& device = Start();
        EXPECT_EQ(c.buffers, device.GetLayers().GetBuffersPerLayer()) << c.requested;
        const std::string warning = "XRCompositorLayerManager: Requested layer RenderTexture count (" + std::to_string(c.requested) + ") is invalid, reset to 1.";
        EXPECT_EQ(c.warned, Logged(log, warning)) << c.requested;
        // The loop builds a new device in the next pass, so this one is withdrawn from the global
        // pointer, shut down and destroyed here and not in TearDown.
        SetIVRDevice(nullptr);
        m_Device->Shutdown();
        m_Device.reset();
    }
}

TEST_F(XRCompositorLayerManagerTests, EachTextureRequestMovesToTheNextBuffer)
{
    VRDevice& device = Start();
    BeginFrame();
    ASSERT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    std::vector<std::string> names;
    // Three calls on three buffers show the wrap from the last buffer back to buffer 0.
    for (int call = 0; call < 3; ++call)
    {
        RenderTexture* texture = device.GetLayerTexture(0);
        ASSERT_NE(nullptr, texture);
        names.push_back(texture->GetName());
    }
    EXPECT_EQ((std::vector<std::string>{"XRLayer_idx0_buf1", "XRLayer_idx0_buf2", "XRLayer_idx0_buf0"}), names);

    TestLogCapture log;
    // The device supports two layers, but only one is registered, so index 1 is refused even
    // though its record exists.
    EXPECT_EQ(nullptr, device.GetLayerTexture(1)) << "registered layers only";
    EXPECT_EQ(nullptr, device.GetLayerTexture(-1));
    EXPECT_EQ((std::vector<std::string>{"XRCompositorLayerManager: Invalid layer index (1) for texture request.",
                                        "XRCompositorLayerManager: Invalid layer index (-1) for texture request."}),
              log.Errors());
}

TEST_F(XRCompositorLayerManagerTests, AColourFormatIndexOutsideTheListFailsTheRegistration)
{
    VRDevice& device = Start();
    BeginFrame();
    ASSERT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    // The format list has one entry, so index 1 in the second request is just past its end. The
    // first request is valid and passes.
    const VRLayerRegistration layers[2] = {kLayer, VRLayerRegistration{64, 32, 24, 1}};
    TestLogCapture log;
    EXPECT_FALSE(device.RegisterLayers(layers, 2, 2));
    EXPECT_EQ(std::vector<std::string>{"XRCompositorLayerManager: Invalid color format index (1) in registration request index #1."}, log.Errors());
    // One bad entry fails the whole registration, including the layer registered before it.
    EXPECT_EQ(0, device.GetLayers().GetRegisteredCount());
    // Drops the calls so far; the submissions are recorded in a list of their own.
    VRTestPlugin::Take();
    EndFrame();
    EXPECT_TRUE(VRTestPlugin::Get().submissions.empty()) << "nothing registered, nothing submitted";
}

TEST_F(XRCompositorLayerManagerTests, APluginThatRefusesTheLayersLeavesNoneRegistered)
{
    // The layers pass the manager's checks here, and the refusal comes from the plug-in's answer.
    VRTestPlugin::Get().layersAnswer = 0;
    VRDevice& device = Start();
    BeginFrame();
    EXPECT_FALSE(device.RegisterLayers(&kLayer, 1, 1));
    // The prepared count of 1 must not be committed once the plug-in has refused.
    EXPECT_EQ(0, device.GetLayers().GetRegisteredCount());
}

TEST_F(XRCompositorLayerManagerTests, UpdatesCopyThePoseEvenForAnotherTextureAndRefuseUnknownLayers)
{
    VRDevice& device = Start();
    BeginFrame();
    ASSERT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    // Makes buffer 1 current, so there is a real texture that the null target fails to match.
    device.GetLayerTexture(0);
    VRLayerUpdateRequest request;
    request.target = nullptr;
    request.scale = Vector3f(2.0f, 2.0f, 2.0f);
    {
        TestLogCapture log;
        // The mismatch draws a warning, but the update still counts as done.
        EXPECT_TRUE(device.UpdateLayer(0, request));
        EXPECT_TRUE(Logged(log, "XRCompositorLayer: Incorrect target texture for layer index (0) in update layer request."));
    }
    EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), device.GetLayers().GetLayer(0).scale) << "copied all the same";
    TestLogCapture log;
    EXPECT_FALSE(device.UpdateLayer(1, request));
    // A very large index must be refused by the bounds check before it is used on the layer array.
    EXPECT_FALSE(device.UpdateLayer(1 << 30, request));
    EXPECT_TRUE(Logged(log, "XRCompositorLayerManager: Invalid layer index (1073741824) in update layer request."));
}

TEST_F(XRCompositorLayerManagerTests, TheEndOfTheFrameHandsThePluginOneRecordPerLayer)
{
    VRDevice& device = Start();
    BeginFrame();
    // The layers differ in size and only the second is drawn and updated, so a mixed-up record
    // would show.
    const VRLayerRegistration layers[2] = {kLayer, VRLayerRegistration{16, 16, 0, 0}};
    ASSERT_TRUE(device.RegisterLayers(layers, 2, 2));
    // Moves layer 1 to buffer 1 and leaves layer 0 at buffer 0.
    RenderTexture* current = device.GetLayerTexture(1);
    ASSERT_NE(nullptr, current);
    VRLayerUpdateRequest request;
    request.target = current;
    request.position = Vector3f(0.5f, -0.25f, -2.0f);
    request.scale = Vector3f(1.0f, 0.5f, 1.0f);
    // A quarter turn about the y axis.
    request.rotation = Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    request.layerValue = 3;
    request.layerFlag = 0xff;
    ASSERT_TRUE(device.UpdateLayer(1, request));
    EndFrame();

    const std::vector<std::vector<VRCompositorLayerSubmission>>& submitted = VRTestPlugin::Get().submissions;
    // One frame gives one submission, which holds both layers.
    ASSERT_EQ(1u, submitted.size());
    ASSERT_EQ(2u, submitted[0].size());
    const VRCompositorLayerSubmission& first = submitted[0][0];
    EXPECT_EQ(device.GetLayers().GetLayer(0).textures[0]->GetNativeTexturePtr(), first.nativeTexture) << "buffer 0 still current";
    // The first layer was never updated, so it goes out with the default pose: z at -1.5, scale 1
    // and no rotation.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, -1.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}),
              Pose(first));
    EXPECT_EQ(1, first.layerValue);
    const VRCompositorLayerSubmission& second = submitted[0][1];
    EXPECT_EQ(current->GetNativeTexturePtr(), second.nativeTexture);
    // The second record carries the pose from the update, in the order position, scale, rotation.
    EXPECT_EQ((std::vector<float>{0.5f, -0.25f, -2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.70710677f, 0.0f, 0.70710677f}),
              Pose(second));
    EXPECT_EQ(3, second.layerValue);
    EXPECT_EQ(0xff, second.layerFlag);
    // The three values are joined with OR, so a single comparison shows they are all zero.
    EXPECT_EQ(0, second.reserved[0] | second.reserved[1] | second.reserved[2]);
}

TEST_F(XRCompositorLayerManagerTests, ATextureDestroyedByItsUserIsNeverHandedOutAgain)
{
    VRDevice& device = Start();
    BeginFrame();
    ASSERT_TRUE(device.RegisterLayers(&kLayer, 1, 1));
    // Buffer 1 is destroyed because it is the one the first texture request moves to.
    Object::DestroyObject(device.GetLayers().GetLayer(0).textures[1].Get());
    TestLogCapture log;
    // The rotation does not skip a missing buffer: the request steps onto it, logs the error and
    // answers null.
    EXPECT_EQ(nullptr, device.GetLayerTexture(0));
    EXPECT_EQ(std::vector<std::string>{"XRCompositorLayer: Layer has null RenderTexture in list."}, log.Errors());
    EndFrame();
    ASSERT_EQ(1u, VRTestPlugin::Get().submissions.size());
    // The missing buffer is still the current one, so the layer is submitted all the same, with a
    // null texture in its record.
    EXPECT_EQ(nullptr, VRTestPlugin::Get().submissions[0][0].nativeTexture);
}

TEST_F(XRCompositorLayerManagerTests, APluginCallbackMayUnloadTheDevice)
{
    Start();
    BeginFrame();
    UnloadFromCallback();
    // The callback destroys the device in the middle of this call, which must then answer false
    // without committing to the dead object.
    EXPECT_FALSE(m_Device->RegisterLayers(&kLayer, 1, 1));
    EXPECT_EQ(nullptr, m_Device);

    // The second round needs a new device, since the first one is gone.
    Start();
    BeginFrame();
    ASSERT_TRUE(m_Device->RegisterLayers(&kLayer, 1, 1));
    // Armed only after the registration has succeeded, so that this time the action fires during
    // the submission at the end of the frame.
    UnloadFromCallback();
    // The remaining hooks are still raised after the device is destroyed, so none of them may
    // reach it any more.
    EndFrame();
    EXPECT_EQ(nullptr, m_Device);
    // The plug-in received the records before its callback unloaded the device.
    EXPECT_EQ(1u, VRTestPlugin::Get().submissions.size());
}
