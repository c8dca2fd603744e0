/*
 * Runs real display subsystems against an in-process plug-in, with no headset and no library to
 * load. SetUp writes a manifest with two displays and publishes the interfaces, Create makes a
 * subsystem and registers the callbacks below through one of three interface generations, and
 * Frame raises the hooks of one engine frame. The callbacks reach their TestPlugin through the
 * user data pointer, log their names in it and return the codes a test has put there. That one
 * record is thus both the script and the log of a test, and it must outlive the display using it.
 */
#include "Modules/XR/Subsystems/Display/XRDisplayTestFixture.h"

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRLibrary.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestTypes.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace XRDisplayTest
{
namespace
{
    // Accepts every library name without loading anything, so the manifest may name a library that
    // does not exist.
    bool AcceptingLoader(const char*, void**) { return true; }

    // The user data is the first field of each provider record, which Create sets to the fixture's
    // plug-in.
    TestPlugin& Of(void* userData) { return *static_cast<TestPlugin*>(userData); }

    // Hands a result code out once and puts it back to 0: with populateCode at 1, the next
    // populate fails and the one after it succeeds.
    int32_t Take(int32_t& code)
    {
        const int32_t result = code;
        code = 0;
        return result;
    }

    int32_t UpdateDisplayState(XRSubsystemHandle, void* userData, uint8_t* focusLost)
    {
        Of(userData).calls.push_back("update");
        *focusLost = Of(userData).focusLost;
        // The focus has been written by now even if this returns a failure, so a test can tell
        // whether the caller ignores it.
        return Take(Of(userData).updateCode);
    }
    int32_t FrameTimeout(XRSubsystemHandle, void* userData, XRNextFrame*)
    {
        Of(userData).calls.push_back("timeout");
        return 0;
    }
    int32_t Start(XRSubsystemHandle handle, void* userData, XRRenderingCaps* caps)
    {
        Of(userData).calls.push_back("start");
        *caps = Of(userData).caps;
        // Runs inside the start call, before the code is taken, so the test's function can still
        // decide the result by setting startCode.
        if (Of(userData).onStart)
            Of(userData).onStart(handle);
        return Take(Of(userData).startCode);
    }
    int32_t SubmitFrame(XRSubsystemHandle, void* userData)
    {
        Of(userData).calls.push_back("submit");
        return Take(Of(userData).submitCode);
    }
    int32_t PopulateNextFrame(XRSubsystemHandle, void* userData, const XRFrameHints* hints, XRNextFrame* frame)
    {
        Of(userData).calls.push_back("populate");
        // Copied by value, so a test can look at the hints after the call has returned.
        Of(userData).lastHints = *hints;
        *frame = Of(userData).frame;
        return Take(Of(userData).populateCode);
    }
    // The counterpart for the legacy hints record. It logs the same name as the current populate,
    // so tests count both alike.
    int32_t PopulateLegacy(XRSubsystemHandle, void* userData, const XRFrameHintsLegacy* hints, XRNextFrame* frame)
    {
        Of(userData).calls.push_back("populate");
        Of(userData).lastLegacyHints = *hints;
        *frame = Of(userData).frame;
        return Take(Of(userData).populateCode);
    }
    int32_t Stop(XRSubsystemHandle, void* userData)
    {
        Of(userData).calls.push_back("stop");
        return Take(Of(userData).stopCode);
    }

    // Dereferences the registry's answer directly, so the interface must already have been
    // published by SetUp.
    template<class Interface>
    const Interface& Find(const XRInterfaceGUID& guid)
    {
        return *static_cast<const Interface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(guid.high, guid.low));
    }
}

int TestPlugin::Count(const std::string& call) const
{
    return int(std::count(calls.begin(), calls.end(), call));
}

const XRDisplaySubsystemInterface& Interface() { return Find<XRDisplaySubsystemInterface>(kXRDisplayInterfaceGUID); }
const XRDisplayMiddleInterface& MiddleInterface() { return Find<XRDisplayMiddleInterface>(kXRDisplayMiddleInterfaceGUID); }
const XRDisplayOldestInterface& OldestInterface() { return Find<XRDisplayOldestInterface>(kXRDisplayOldestInterfaceGUID); }

// The order matters: the display kind and the manifest must be in place before the reload that
// reads them, and the interfaces must be published before Interface() can be used to register the
// lifecycle providers.
void DisplayFixture::SetUp()
{
    FileSystemTest::SetUp();
    XRTest::Script() = XRTest::ProviderScript();
    XRLibrary::SetLoader(&AcceptingLoader);
    RegisterXRDisplayKind();
    m_Scratch.MakeFolder("TrelmSubsystems");
    m_Scratch.MakeFolder("TrelmSubsystems/display");
    m_Scratch.Write("TrelmSubsystems/display/TrelmSubsystemsManifest.json",
                    R"({"name": "Display", "libraryName": "Display", "displays": [{"id": "disp0"}, {"id": "disp1"}]})");
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    manager.SetDataFolder(m_Scratch.Path().c_str());
    manager.PublishInterfacesAndReload();
    // The name and ids repeat those of the manifest above, which is what ties a provider to its
    // display.
    for (const char* id : {"disp0", "disp1"})
    {
        const XRLifecycleProvider lifecycle = XRTest::MakeProvider();
        ASSERT_EQ(0, Interface().RegisterLifecycleProvider("Display", id, &lifecycle));
    }
}

void DisplayFixture::TearDown()
{
    // The manager goes first, so that a display the test left running can still stop and leave its
    // frame steps while the hooks exist.
    XRSubsystemManager::Destroy();
    IVRDeviceShim::Destroy();
    XRFrameHooks::Destroy();
    // Both scales are process-wide and would otherwise reach the next test.
    XRDisplaySubsystem::SetRenderViewportScale(1.0f);
    XRDisplaySubsystem::SetRenderScale(1.0f);
    XRLibrary::SetLoader(nullptr);
    FileSystemTest::TearDown();
}

// Returns null if the subsystem was not created or is not a display. The index picks a descriptor
// and is not checked against their number.
XRDisplaySubsystem* DisplayFixture::Create(Providers providers, size_t index)
{
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    XRDisplaySubsystem* display = dynamic_cast<XRDisplaySubsystem*>(manager.CreateSubsystem(manager.GetDescriptors()[index]));
    if (display == nullptr)
        return nullptr;
    const XRSubsystemHandle handle = display->GetHandle();
    switch (providers)
    {
        case Providers::kCurrent:
        case Providers::kDisplayOnly:
        {
            // This record and the ones below are locals that end with their block; the display
            // keeps a copy of its own.
            const XRDisplayProvider provider = {&m_Plugin, &UpdateDisplayState, &FrameTimeout};
            EXPECT_EQ(0, Interface().RegisterDisplayProvider(handle, &provider));
            if (providers == Providers::kCurrent)
            {
                const XRDisplayGraphicsProvider graphics = {&m_Plugin, &Start, &SubmitFrame, &PopulateNextFrame, &Stop};
                EXPECT_EQ(0, Interface().RegisterGraphicsProvider(handle, &graphics));
            }
            break;
        }
        case Providers::kMiddle:
        {
            const XRDisplayProvider provider = {&m_Plugin, &UpdateDisplayState, &FrameTimeout};
            EXPECT_EQ(0, MiddleInterface().RegisterDisplayProvider(handle, &provider));
            // The legacy graphics record has no submit function, so these plug-ins never log
            // "submit".
            const XRDisplayGraphicsProviderLegacy graphics = {&m_Plugin, &Start, &PopulateLegacy, &Stop};
            EXPECT_EQ(0, MiddleInterface().RegisterGraphicsProvider(handle, &graphics));
            break;
        }
        case Providers::kOldest:
        {
            // The oldest display record lacks the frame time-out too; only the state update is
            // left.
            const XRDisplayProviderOldest provider = {&m_Plugin, &UpdateDisplayState};
            EXPECT_EQ(0, OldestInterface().RegisterDisplayProvider(handle, &provider));
            const XRDisplayGraphicsProviderLegacy graphics = {&m_Plugin, &Start, &PopulateLegacy, &Stop};
            EXPECT_EQ(0, OldestInterface().RegisterGraphicsProvider(handle, &graphics));
            break;
        }
    }
    return display;
}

void DisplayFixture::Destroy(XRDisplaySubsystem* display)
{
    XRSubsystemManager::Get().DestroySubsystem(display);
}

// One engine frame, in the order the display relies on. A running display with the current
// providers logs update, timeout, submit and populate for it.
void DisplayFixture::Frame()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.RaiseEarlyUpdate();
    hooks.RaiseFrameStarted();
    hooks.RaiseFrameComplete();
    hooks.RaisePostPresent();
}

XRNextFrame MakeFrame(int32_t passCount, uint32_t firstTextureId)
{
    XRNextFrame frame;
    // Clears the padding as well and leaves every field not set below at 0, which puts all passes
    // in culling pass 0.
    memset(&frame, 0, sizeof(frame));
    frame.renderPassCount = passCount;
    // A count above the limit is kept in the record, but only the passes that exist are filled.
    for (int32_t p = 0; p < passCount && p < kXRMaxRenderPasses; ++p)
    {
        XRRenderPass& pass = frame.renderPasses[p];
        // MakeFrame(2, 5) gives ids 5 and 6; a first id of 0 leaves every pass without a texture.
        pass.textureId = firstTextureId != 0 ? firstTextureId + uint32_t(p) : 0;
        pass.renderParamsCount = 1;
        // With the other three components at 0 this is the identity rotation; the viewport below
        // covers the whole texture from 0, 0 with width and height 1.
        pass.renderParams[0].pose.rotation[3] = 1.0f;
        pass.renderParams[0].viewport[2] = pass.renderParams[0].viewport[3] = 1.0f;
    }
    return frame;
}
}
