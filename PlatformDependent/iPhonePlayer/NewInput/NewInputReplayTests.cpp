// A hand-written input file replayed headless with the new input system's native back ends on:
// the player's start-up registers the devices and the taps reach the engine as touch events.

#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"

#include "Player/Input/NativeInputSystemTestSupport.h"
#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Host/HostFakeControllers.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "PlatformDependent/iPhonePlayer/TestSupport/TouchProbeTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <map>

// Runs the player from start-up to its end on two taps, then checks the devices registered, the
// order of the touch events and the conversion of positions.
TEST_F(NativeInputSystemFixture, HeadlessTapsWithTheNewInputSystemOn)
{
    // Both managers are in their slots, with the native back ends switched on, before the replay
    // starts the player.
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    settings->enableNativePlatformBackendsForNewInputSystem = true;
    SetManagerBySlot(ManagerContext::kPlayerSettings, settings);
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
    NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = true;
    std::vector<std::vector<RecordedEvent>> frames;
    // After each tick the hook runs one dynamic update and keeps what it delivered. The list is
    // cleared first, or a tick without events would count the last tick's again.
    TouchProbe::SetTickHook([&](int) {
        script.delivered.clear();
        NativeInputSystem::Update(kNativeInputUpdateDynamic);
        frames.push_back(script.delivered);
    });

    // A tap within one tick, a second tap over two ticks; 2 pixels a point.
    const std::string text = "trelm-input 1\n"
                             "screen 375 667 2 0 0 0 0\n"
                             "1 touch 0 0 100 200\n"
                             "1 touch 0 3 100 200\n"
                             "2 touch 4 0 10 20\n"
                             "3 touch 4 3 10 20\n";
    ConsoleCapture console;
    EXPECT_EQ(0, TouchProbe::ReplayHeadless(text));
    // The hook refers to this test's locals, so it is taken off before they go.
    TouchProbe::SetTickHook(nullptr);
    EXPECT_NE(std::string::npos, console.Text().find("New input system (experimental) initialized\n"));
    EXPECT_EQ(nullptr, GetNewInputState()) << "the application's end shuts input down";

    // The devices are expected in the order of registration: keyboard, touchscreen, on-screen
    // keyboard.
    ASSERT_EQ(3u, script.discovered.size());
    EXPECT_NE(std::string::npos, script.discovered[0].second.find("\"type\":\"Keyboard\""));
    EXPECT_NE(std::string::npos, script.discovered[1].second.find("\"type\":\"Touchscreen\""));
    EXPECT_NE(std::string::npos, script.discovered[2].second.find("\"product\":\"On-Screen Keyboard\""));

    std::vector<RecordedEvent> touches;
    for (const std::vector<RecordedEvent>& frame : frames)
        touches.insert(touches.end(), frame.begin(), frame.end());
    // Two events a tap. The first tap goes down and up within one tick and still gives both, so a
    // short tap is not lost.
    ASSERT_EQ(4u, touches.size());
    // Ids count touches from 1 and do not follow the finger numbers in the file, which are 0 and
    // 4.
    const int32_t ids[] = { 1, 1, 2, 2 };
    // The first line of a tap has phase 0 in the file and arrives as 1; the last has 3 in both.
    const uint8_t phases[] = { 1, 3, 1, 3 };
    for (size_t i = 0; i < touches.size(); ++i)
    {
        int32_t id;
        // The touch data starts at byte 24, after the header and the format code, with the id
        // first.
        std::memcpy(&id, touches[i].bytes.data() + 24, sizeof(id));
        EXPECT_EQ(ids[i], id) << i;
        EXPECT_EQ(phases[i], touches[i].bytes[56]) << i;
    }
    float position[2];
    std::memcpy(position, touches[0].bytes.data() + 28, sizeof(position));
    // 100 points at 2 pixels a point.
    EXPECT_FLOAT_EQ(200.0f, position[0]);
    // The event measures y from the bottom edge: the screen is 667 * 2 = 1334 pixels high and the
    // tap lies 200 * 2 = 400 below its top, which leaves 934.
    EXPECT_FLOAT_EQ(1334.0f - 400.0f, position[1]);

    GetGUIEventManager().Clear();
    // Each slot is emptied before its object is destroyed, so that no slot points at a dead
    // manager.
    SetManagerBySlot(ManagerContext::kInputManager, nullptr);
    Object::DestroyObject(input);
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    Object::DestroyObject(settings);
}

// An input file's stylus touches (type 2) on a model with a pen reach the engine as pen events.
TEST_F(NativeInputSystemFixture, HeadlessStylusTapOnAStylusModel)
{
    // Set before the replay, since the model decides whether stylus touches become pen events. A
    // name that is not accepted ends the test before anything is created.
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPad6,7"));
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    settings->enableNativePlatformBackendsForNewInputSystem = true;
    SetManagerBySlot(ManagerContext::kPlayerSettings, settings);
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
    // One flat list for all ticks: only the kind of the events matters here, not their frame.
    std::vector<RecordedEvent> delivered;
    TouchProbe::SetTickHook([&](int) {
        script.delivered.clear();
        NativeInputSystem::Update(kNativeInputUpdateDynamic);
        delivered.insert(delivered.end(), script.delivered.begin(), script.delivered.end());
    });
    // Only the first line names type 2. The line that ends the touch has no type and must still
    // give a pen event.
    const std::string text = "trelm-input 1\n"
                             "screen 768 1024 2 0 0 0 0\n"
                             "1 touch 0 0 100 200 type 2\n"
                             "2 touch 0 3 100 200\n";
    EXPECT_EQ(0, TouchProbe::ReplayHeadless(text));
    TouchProbe::SetTickHook(nullptr);
    // Put back before the first assertion that can leave the test, so that later tests do not run
    // on this model.
    DeviceInfoHost::ResetMachineName();
    ASSERT_EQ(2u, delivered.size());
    for (const RecordedEvent& event : delivered)
    {
        uint32_t format = 0;
        std::memcpy(&format, event.bytes.data() + 20, sizeof(format));
        // The code has four characters, the last of them a space.
        EXPECT_EQ(InputFourCC('P', 'E', 'N', ' '), format) << "pen events only";
    }

    GetGUIEventManager().Clear();
    SetManagerBySlot(ManagerContext::kInputManager, nullptr);
    Object::DestroyObject(input);
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    Object::DestroyObject(settings);
}

// One input file of taps, a controller and accelerometer readings replayed twice: the events each
// frame hands to script code are the same both times, byte for byte but the event ids.
TEST_F(NativeInputSystemFixture, AReplayGivesTheSameEventsFrameForFrame)
{
    // Compares two full runs of the player within one process, so anything that carries over from
    // the first run into the second shows up as a difference.
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    settings->enableNativePlatformBackendsForNewInputSystem = true;
    SetManagerBySlot(ManagerContext::kPlayerSettings, settings);
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
    const std::string text = "trelm-input 1\n"
                             "screen 375 667 2 0 0 0 0\n"
                             "0 pad 0 connect\n"
                             "1 touch 0 0 100 200\n"
                             "1 accel 0.5 -1 0\n"
                             "2 pad 0 stick left 0 1\n"
                             "2 pad 0 button a 1\n"
                             "3 touch 0 3 100 200\n"
                             "3 accel 0 -1 0.25\n"
                             "4 pad 0 button pause 1\n"
                             "5 pad 1 connect\n"
                             "6 pad 0 disconnect\n";
    // The engine's clock is the platform's, as in the player: events stamped "now" follow the
    // replayed clock.
    const PlatformHooks previousCalls = GetPlatformHooks();
    // Only the clock is exchanged; the other hooks stay as they were.
    PlatformHooks calls = previousCalls;
    calls.clock.secondsSinceStartup = &GetTimeSinceStartup;
    SetPlatformHooks(calls);
    // Frames, then the events of a frame, then the bytes of an event.
    typedef std::vector<std::vector<std::vector<uint8_t>>> Frames;
    const auto run = [&](Frames& frames) {
        // Each run begins with a new native input state; the callback flag belongs to that state
        // and so has to be set again after this.
        NativeInputSystem::DestroyState();
        NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = true;
        InstallHostFakeControllers();
        TouchProbe::SetTickHook([&](int tick) {
            // The accelerometer sends nothing until it is enabled, which script code would
            // normally do. Tick 0 is early enough for the first reading, at tick 1.
            if (tick == 0 && GetNewInputState() != nullptr && GetNewInputState()->accelerometer != nullptr)
                GetNewInputState()->accelerometer->IOCTL(InputFourCC('E', 'N', 'B', 'L'), nullptr, 0);
            script.delivered.clear();
            NativeInputSystem::Update(kNativeInputUpdateDynamic);
            std::vector<std::vector<uint8_t>> frame;
            for (RecordedEvent& event : script.delivered)
            {
                // Cleared in the recorded copy, so that the comparison covers the remaining bytes,
                // the time included.
                std::memset(event.bytes.data() + 8, 0, 4); // the event id counts on between runs
                frame.push_back(event.bytes);
            }
            frames.push_back(frame);
        });
        EXPECT_EQ(0, TouchProbe::ReplayHeadless(text));
        TouchProbe::SetTickHook(nullptr);
        RemoveHostFakeControllers();
    };
    Frames first, second;
    run(first);
    run(second);
    // Restored before the first ASSERT, which would leave the test at once if it failed.
    SetPlatformHooks(previousCalls);
    // Ticks 0 to 6 make seven frames. Without this check, two runs that recorded nothing would
    // pass as equal.
    ASSERT_GE(first.size(), 7u);
    EXPECT_TRUE(first == second);
    // Counts state events by their format code and others by their type.
    std::map<uint32_t, int> kinds;
    for (const auto& frame : first)
        for (const std::vector<uint8_t>& event : frame)
        {
            uint32_t type, format = 0;
            std::memcpy(&type, event.data(), sizeof(type));
            // Only state events have a format code at byte 20; the other types may hold something
            // else there.
            if (type == kInputEventState)
                std::memcpy(&format, event.data() + 20, sizeof(format));
            ++kinds[type == kInputEventState ? format : type];
        }
    // The touch's start and its end.
    EXPECT_EQ(2, kinds[InputFourCC('T', 'O', 'U', 'C')]);
    // One for each accel line, so enabling at tick 0 was in time for both.
    EXPECT_EQ(2, kinds[InputFourCC('A', 'C', 'C', 'L')]);
    // The file has three input lines for the pad, but the pause line alone gives two events, a
    // press and a release.
    EXPECT_EQ(4, kinds[InputFourCC('I', 'G', 'C', ' ')]) << "stick, A, pause pressed and released";
    // Only pad 0 is disconnected in the file; pad 1 stays connected and adds no removal.
    EXPECT_EQ(1, kinds[kInputEventDeviceRemoved]);

    GetGUIEventManager().Clear();
    SetManagerBySlot(ManagerContext::kInputManager, nullptr);
    Object::DestroyObject(input);
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    Object::DestroyObject(settings);
}
