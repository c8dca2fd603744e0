#pragma once
// What the display tests share: display subsystems made through the subsystem manager from a
// scratch manifest (ids "disp0", "disp1"), driven by an in-process plug-in whose answers a test
// sets (its frame, caps and result codes, each code used once) and which records its calls, and
// the frame steps of the player loop raised in their order.

#include "Modules/XR/Subsystems/Display/XRDisplayInterface.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <functional>
#include <string>
#include <vector>

class XRDisplaySubsystem;

namespace XRDisplayTest
{
struct TestPlugin
{
    XRRenderingCaps caps{};
    XRNextFrame frame{}; // what each populate writes
    uint8_t focusLost = 0;
    // The next result of each call (back to 0 after it).
    int32_t updateCode = 0, startCode = 0, submitCode = 0, populateCode = 0, stopCode = 0;
    std::function<void(XRSubsystemHandle)> onStart;
    // "update", "timeout", "start", "submit", "populate", "stop"
    std::vector<std::string> calls;
    XRFrameHints lastHints{};
    XRFrameHintsLegacy lastLegacyHints{};
    int Count(const std::string& call) const;
};

// The interfaces as plug-ins find them.
const XRDisplaySubsystemInterface& Interface();
const XRDisplayMiddleInterface& MiddleInterface();
const XRDisplayOldestInterface& OldestInterface();

class DisplayFixture : public FileSystemTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    enum class Providers
    {
        kCurrent,
        kDisplayOnly,
        kMiddle,
        kOldest,
    };
    // Descriptor index's subsystem, made, with the plug-in's providers registered.
    XRDisplaySubsystem* Create(Providers providers = Providers::kCurrent, size_t index = 0);
    void Destroy(XRDisplaySubsystem* display);
    // One player-loop frame: early update, frame started, frame complete, post present.
    void Frame();

    TestPlugin m_Plugin;
};

// A frame of count passes, each with one parameter set whose viewport is (0, 0, 1, 1).
XRNextFrame MakeFrame(int32_t passCount, uint32_t firstTextureId = 0);
}
