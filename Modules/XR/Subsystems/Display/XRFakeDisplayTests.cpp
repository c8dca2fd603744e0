// The fake plug-in's display provider loaded from a scratch bundle as the player loads it: its
// two engine-allocated eye textures, the two passes it fills each frame with the eyes 0.064
// apart, the frames it counts as submitted, and an error it is told to answer stopping the
// display.
#include "Modules/XR/XRFakePluginTestSupport.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace
{
    // Runs the fake plug-in as a real shared library behind the subsystem manager, so a test sees
    // the display only through its public calls and the library's exported control functions. The
    // manager, shim and hooks are singletons that TearDown destroys, which lets the next test
    // start from nothing.
    class XRFakeDisplayTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            SetGfxDevice(&m_Gfx);
            // The caps are global, so they are saved before format 8 is marked as supported. That
            // is the format XRTextureManager picks for a linear request with colour format 0.
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().formatCaps[8] = 0xffffu;
            XRTest::MakeFakePluginBundle(m_Scratch,
                R"({"name": "FakeXR", "version": "1.0", "libraryName": "FakeXR", "displays": [{"id": "FakeHMD Display", "overrideLegacyVR": true}]})");
            // The trace interface and the display kind are registered before the reload that reads
            // the manifest, whose single display entry then becomes descriptor 0.
            XRTrace::RegisterInterface();
            RegisterXRDisplayKind();
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            manager.PublishInterfacesAndReload();
            ASSERT_EQ(1u, manager.GetDescriptors().size());
            // The capture starts before CreateSubsystem because both expected lines, the
            // registration and the Initialize, are printed during that call.
            ConsoleCapture console;
            m_Display = dynamic_cast<XRDisplaySubsystem*>(manager.CreateSubsystem(manager.GetDescriptors()[0]));
            ASSERT_NE(nullptr, m_Display);
            EXPECT_NE(std::string::npos, console.Text().find("[XR] FakeXR registered FakeHMD Display: 0\n[XR] FakeXR Initialize FakeHMD Display\n"));
            // RTLD_NOLOAD gives a handle only if the library is already loaded, so this also shows
            // that the manager loaded it. The handle shares the plug-in's statics and adds a
            // reference that TearDown gives back.
            m_Library = dlopen((m_Scratch / "Frameworks/libFakeXR.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
            ASSERT_NE(nullptr, m_Library);
        }
        void TearDown() override
        {
            // The manager goes first, while the graphics device is still set and m_Library still
            // keeps the plug-in's code mapped for any calls made during the shut-down.
            XRSubsystemManager::Destroy();
            IVRDeviceShim::Destroy();
            SetIVRDevice(nullptr);
            XRFrameHooks::Destroy();
            // Still null when an assertion in SetUp failed early, since TearDown runs after that
            // too.
            if (m_Library != nullptr)
                dlclose(m_Library);
            unsetenv("TRELM_BUNDLE_PATH");
            FoundationPathsOverride::Reset();
            GetGraphicsCaps() = m_SavedCaps;
            SetGfxDevice(nullptr);
            FileSystemTest::TearDown();
        }
        template<class Function>
        Function Symbol(const char* name)
        {
            // The cast is unchecked: Function has to match the exported signature exactly. dlsym
            // gives null for a name the library does not export.
            return reinterpret_cast<Function>(dlsym(m_Library, name));
        }
        void Frame()
        {
            XRFrameHooks& hooks = XRFrameHooks::Get();
            hooks.RaiseEarlyUpdate();
            hooks.RaiseFrameStarted();
            hooks.RaiseFrameComplete();
            hooks.RaisePostPresent();
        }

        RecordingGfxDevice m_Gfx;
        GraphicsCaps m_SavedCaps;
        // Borrowed from the manager, so it dangles once TearDown has destroyed the manager.
        XRDisplaySubsystem* m_Display = nullptr;
        void* m_Library = nullptr;
    };
}

TEST_F(XRFakeDisplayTests, ItRendersTwoPassesIntoItsTwoEyeTexturesWithTheEyesApart)
{
    auto submits = Symbol<uint32_t (*)()>("FakeXRDisplay_SubmitCount");
    ASSERT_NE(nullptr, submits);
    // The count belongs to the library and not to the fixture, so the test compares differences:
    // two frames add two submits whatever came before.
    const uint32_t before = submits();
    TestLogCapture log;
    ASSERT_EQ(0, m_Display->Start());
    Frame();
    Frame();
    EXPECT_EQ(before + 2, submits());

    const XRNextFrame& frame = m_Display->GetMainFrame().frame;
    ASSERT_EQ(2, frame.renderPassCount);
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(nullptr, device);
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_EQ(1, frame.renderPasses[eye].renderParamsCount) << eye;
        const RenderTexture* texture = device->GetEyeTexture(eye);
        ASSERT_NE(nullptr, texture) << eye;
        EXPECT_EQ(640, texture->GetDataWidth());
        EXPECT_EQ(720, texture->GetDataHeight());
        XRTextureDesc desc = {};
        // True only for an id with a record in the texture manager, so both passes name textures
        // the engine made and not numbers of the plug-in's own.
        EXPECT_TRUE(m_Display->GetTextures().QueryTextureDesc(frame.renderPasses[eye].textureId, &desc));
    }
    EXPECT_NE(device->GetEyeTexture(0), device->GetEyeTexture(1));
    // Compared as a difference, so an offset common to both nodes does not matter.
    EXPECT_FLOAT_EQ(0.064f, device->GetNodePosition(1).x - device->GetNodePosition(0).x);
    EXPECT_EQ(0, device->GetStereoRenderingSetting());
    EXPECT_TRUE(device->IsSinglePassLayout()) << "both passes cull with culling pass 0";
    EXPECT_EQ(0u, log.Count()) << "nothing logged on the way";
}

// The armed error is met in the second frame and its effect checked in the third: the display is
// no longer running and the submit count stands still. The count is read after the failing frame,
// so the test leaves open whether that frame itself was counted.
TEST_F(XRFakeDisplayTests, AnErrorItIsToldToAnswerStopsTheDisplay)
{
    auto failNext = Symbol<bool (*)(const char*)>("FakeXRDisplay_FailNext");
    auto submits = Symbol<uint32_t (*)()>("FakeXRDisplay_SubmitCount");
    ASSERT_NE(nullptr, failNext);
    EXPECT_FALSE(failNext("unknown"));
    ASSERT_EQ(0, m_Display->Start());
    Frame();
    ASSERT_TRUE(failNext("submit"));
    Frame();
    const uint32_t after = submits();
    // Capturing only from here shows that GraphicsStop is called in the frame after the failing
    // one.
    ConsoleCapture console;
    Frame();
    EXPECT_FALSE(m_Display->IsRunning());
    EXPECT_EQ(after, submits());
    EXPECT_NE(std::string::npos, console.Text().find("[XR] FakeXR GraphicsStop FakeHMD Display\n"));
}
