/*
 * Drives the touch half of the new input system with hand-made UIKit touches and checks the raw
 * events that come out. The fixture builds a window, settings and an input manager, and most tests
 * then call IPhoneInitInput themselves, so that a test can change the device model first. Begin
 * makes a touch, Send moves it to a phase and passes it to ProcessTouches, and Events runs one
 * input update and returns what it delivered. The checks read event fields by byte offset, so they
 * pin the memory layout as well as the values.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputTouch.h"

#include "Player/Input/NativeInputSystemTestSupport.h"
#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Host/HostClock.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

namespace
{
    // Copies the bytes out instead of casting the pointer, since a field in a byte buffer need not
    // be aligned for T. The offset counts from the start of the event, header included, and is not
    // checked against the size.
    template<class T>
    T FieldAt(const RecordedEvent& event, size_t offset)
    {
        T value;
        std::memcpy(&value, event.bytes.data() + offset, sizeof(value));
        return value;
    }

    // The format code sits at byte 20 and the state's own fields follow from byte 24, which is
    // where a touch keeps its id and a pen its x position.
    uint32_t Format(const RecordedEvent& event) { return FieldAt<uint32_t>(event, 20); }

    // The new input system's devices over a 375 x 667 point root view on a 750 x 1334 screen.
    class NewInputTouchTests : public NativeInputSystemFixture
    {
    protected:
        // Settings with the native back end enabled go into their slot before the input manager is
        // created. IPhoneInitInput is left to the tests: the stylus test must name its device
        // model before it, and the last two tests run without it.
        void SetUp() override
        {
            NativeInputSystemFixture::SetUp();
            SetHostScreenSize(750, 1334);
            m_Settings = CreateObjectFromCode<PlayerSettings>();
            m_Settings->enableNativePlatformBackendsForNewInputSystem = true;
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
            m_Input = CreateObjectFromCode<InputManager>();
            SetManagerBySlot(ManagerContext::kInputManager, m_Input);
            m_Window = new UIWindow();
            m_Window->initWithFrame(CGRectMake(0, 0, 375, 667));
            m_Root = new UIView();
            m_Root->initWithFrame(CGRectMake(0, 0, 375, 667));
            // A window holds its root view controller strongly, so the local reference can go at
            // once. The references to the window and root view stay with the fixture until
            // TearDown.
            UIViewController* controller = new UIViewController();
            controller->setView(m_Root);
            m_Window->setRootViewController(controller);
            controller->release();
            m_Window->makeKeyAndVisible();
        }

        // Input shuts down first, while the touches, views and managers still exist. This also
        // runs after a test that has already shut input down or never started it, so
        // IPhoneShutdownInput must accept both. Each manager slot is emptied before its object is
        // destroyed, so no slot points at a dead object.
        void TearDown() override
        {
            IPhoneShutdownInput();
            for (UITouch* touch : m_Touches)
                touch->release();
            GetGUIEventManager().Clear();
            m_Root->release();
            m_Window->release();
            SetManagerBySlot(ManagerContext::kInputManager, nullptr);
            Object::DestroyObject(m_Input);
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            Object::DestroyObject(m_Settings);
            DeviceInfoHost::ResetMachineName();
            NativeInputSystemFixture::TearDown();
        }

        // Takes view points with the origin at the top left. Nothing is sent yet, and the fixture
        // keeps the reference and releases it in TearDown.
        UITouch* Begin(double x, double y, UITouchType type = UITouchTypeDirect)
        {
            UITouch* touch = UITouch::hostMake(m_Root, CGPoint{ x, y }, HostClock::SecondsSinceStartup(), 1, type);
            m_Touches.push_back(touch);
            return touch;
        }

        // For a Began phase x and y are ignored: the touch goes out as Begin made it. Other phases
        // update the touch first. The second set passed on holds every touch the test has made,
        // ended ones too.
        void Send(UITouch* touch, UITouchPhase phase, double x, double y)
        {
            if (phase != UITouchPhaseBegan)
                touch->hostUpdate(phase, CGPoint{ x, y }, HostClock::SecondsSinceStartup(), touch->tapCount());
            ProcessTouches(UITouchSet{ touch }, m_Touches);
        }

        // The events queued since the last call.
        std::vector<RecordedEvent> Events()
        {
            // Emptied before the update, so the returned copy holds only what this update
            // delivers.
            script.delivered.clear();
            NativeInputSystem::Update(kNativeInputUpdateDynamic);
            return script.delivered;
        }

        PlayerSettings* m_Settings = nullptr;
        InputManager* m_Input = nullptr;
        UIWindow* m_Window = nullptr;
        UIView* m_Root = nullptr;
        UITouchSet m_Touches;
    };
}

// Without controllers and sensors: the hardware keyboard, then the touch screen and the on-screen
// keyboard.
TEST_F(NewInputTouchTests, StartUpRegistersTheKeyboardsAndTheTouchScreen)
{
    ConsoleCapture console;
    IPhoneInitInput();
    EXPECT_EQ("New input system (experimental) initialized\n", console.Text());
    ASSERT_NE(nullptr, GetNewInputState());
    // Set before the update in Events, during which the registered devices reach the script as
    // pairs of device id and JSON description.
    NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = true;
    Events();
    ASSERT_EQ(3u, script.discovered.size()) << "no pen on the reference phone";
    EXPECT_EQ(GetNewInputState()->keyboardDeviceId, script.discovered[0].first);
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Keyboard\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}",
              script.discovered[0].second);
    EXPECT_EQ(GetNewInputState()->touchscreenDeviceId, script.discovered[1].first);
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}",
              script.discovered[1].second);
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Keyboard\",\"product\":\"On-Screen Keyboard\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}",
              script.discovered[2].second);
    IPhoneShutdownInput();
    EXPECT_EQ(nullptr, GetNewInputState());
}

// The phase byte at 56 reads 1 for began, 3 for ended and 4 for cancelled. The second tap gets id
// 2 although id 1 is already free again.
TEST_F(NewInputTouchTests, TapsGiveBeganAndEndedWithOneIdAndTheNextTapTheNextId)
{
    IPhoneInitInput();
    UITouch* tap = Begin(100, 200);
    Send(tap, UITouchPhaseBegan, 100, 200);
    Send(tap, UITouchPhaseEnded, 100, 200);
    UITouch* next = Begin(10, 20);
    Send(next, UITouchPhaseBegan, 10, 20);
    Send(next, UITouchPhaseCancelled, 10, 20);
    std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(4u, events.size());
    const uint8_t phases[] = { 1, 3, 1, 4 };
    const int32_t ids[] = { 1, 1, 2, 2 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(kInputEventState, events[i].header.type);
        EXPECT_EQ(60, events[i].header.sizeInBytes);
        EXPECT_EQ(GetNewInputState()->touchscreenDeviceId, events[i].header.deviceId);
        EXPECT_EQ(InputFourCC('T', 'O', 'U', 'C'), Format(events[i]));
        EXPECT_EQ(ids[i], FieldAt<int32_t>(events[i], 24)) << i;
        EXPECT_EQ(phases[i], events[i].bytes[56]) << i;
        EXPECT_EQ(1.0f, FieldAt<float>(events[i], 44)) << "no pressure on a direct touch";
    }
    // The view is 375 points wide and the screen 750 pixels, so x = 100 becomes 200. The y axis is
    // flipped: 200 points from the top is 400 pixels down, which leaves 1334 - 400 = 934 from the
    // bottom.
    EXPECT_FLOAT_EQ(200.0f, FieldAt<float>(events[0], 28));
    EXPECT_FLOAT_EQ((1.0f - 200.0f / 667.0f) * 1334.0f, FieldAt<float>(events[0], 32));
    EXPECT_NEAR(GetTimeSinceStartup(), +events[0].header.time, 1.0);
    // Ended and cancelled touches must both give up their entry, or a later touch could meet a
    // stale id.
    EXPECT_TRUE(GetNewInputState()->touchIds.empty());
}

// The first phase seen is Moved, yet it goes out as began with a fresh id. Moved, Stationary,
// Stationary, Ended therefore gives 1, 2, 2, 3, all under id 1.
TEST_F(NewInputTouchTests, AMissedBeganStartsAtMoveAndAStationaryFingerIsMoved)
{
    IPhoneInitInput();
    UITouch* finger = Begin(50, 50);
    finger->hostUpdate(UITouchPhaseMoved, CGPoint{ 60, 60 }, 0.0, 1);
    ProcessTouches(UITouchSet{ finger }, m_Touches);
    Send(finger, UITouchPhaseStationary, 60, 60);
    Send(finger, UITouchPhaseStationary, 60, 60);
    Send(finger, UITouchPhaseEnded, 60, 60);
    std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(4u, events.size());
    const uint8_t phases[] = { 1, 2, 2, 3 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(phases[i], events[i].bytes[56]) << i;
        EXPECT_EQ(1, FieldAt<int32_t>(events[i], 24));
    }
}

// Of four sends only the first Began and the first Ended give events. The log's file and line
// numbers are checked too, so the two messages must go on reporting 25 and 62 even when the code
// around them moves.
TEST_F(NewInputTouchTests, DoubleBeganAndUnknownEndsAreLoggedAndSkipped)
{
    IPhoneInitInput();
    UITouch* finger = Begin(50, 50);
    TestLogCapture log;
    Send(finger, UITouchPhaseBegan, 50, 50);
    Send(finger, UITouchPhaseBegan, 50, 50);
    Send(finger, UITouchPhaseEnded, 50, 50);
    Send(finger, UITouchPhaseEnded, 50, 50);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Touch was already allocated", log.Messages()[0]);
    EXPECT_EQ("PlatformDependent/iPhonePlayer/NewInput/NewInputTouch", log.Files()[0]);
    EXPECT_EQ(25, log.Lines()[0]);
    EXPECT_EQ("Touch was already deallocated", log.Messages()[1]);
    EXPECT_EQ(62, log.Lines()[1]);
    EXPECT_EQ(2u, Events().size());
}

// After -1 the next id would be 0, which is skipped, giving 1. After INT32_MAX the count wraps to
// INT32_MIN, so negative ids are valid and the step must not rely on signed overflow, which C++
// leaves undefined.
TEST_F(NewInputTouchTests, TouchIdsSkipZeroAfterMinusOne)
{
    IPhoneInitInput();
    GetNewInputState()->lastTouchId = -1;
    UITouch* finger = Begin(5, 5);
    Send(finger, UITouchPhaseBegan, 5, 5);
    GetNewInputState()->lastTouchId = INT32_MAX;
    UITouch* other = Begin(6, 6);
    Send(other, UITouchPhaseBegan, 6, 6);
    std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(1, FieldAt<int32_t>(events[0], 24));
    EXPECT_EQ(INT32_MIN, FieldAt<int32_t>(events[1], 24));
}

TEST_F(NewInputTouchTests, AStylusTapOnAStylusModelGivesPenEventsOnly)
{
    // Must come before IPhoneInitInput, which registers the pen only for a model that has one.
    // TearDown resets the name.
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPad6,7"));
    IPhoneInitInput();
    ASSERT_NE(0, GetNewInputState()->penDeviceId);
    UITouch* pen = Begin(100, 200, UITouchTypeStylus);
    pen->hostSetForce(2.0, 4.0);
    Send(pen, UITouchPhaseBegan, 100, 200);
    Send(pen, UITouchPhaseMoved, 110, 210);
    Send(pen, UITouchPhaseEnded, 110, 210);
    std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(3u, events.size());
    // The tip field is a 16-bit value at byte 56, down for began and moved and up once the pen
    // ends. Pressure is force over maximum force, 2.0 / 4.0 = 0.5, and here stays so in the ending
    // event.
    const uint16_t tips[] = { 1, 1, 0 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(GetNewInputState()->penDeviceId, events[i].header.deviceId);
        EXPECT_EQ(60, events[i].header.sizeInBytes);
        EXPECT_EQ(InputFourCC('P', 'E', 'N', ' '), Format(events[i]));
        EXPECT_EQ(tips[i], FieldAt<uint16_t>(events[i], 56)) << i;
        EXPECT_FLOAT_EQ(0.5f, FieldAt<float>(events[i], 48));
    }
    EXPECT_FLOAT_EQ(220.0f, FieldAt<float>(events[1], 24));
    // Altitude and azimuth 0: the pen lies along x.
    EXPECT_FLOAT_EQ(1.0f, FieldAt<float>(events[0], 40));
    EXPECT_FLOAT_EQ(0.0f, FieldAt<float>(events[0], 44));
    EXPECT_TRUE(GetNewInputState()->touchIds.empty());
}

// The default model has no pen, so the same stylus becomes a touch. Its pressure is then the raw
// force 2.0, not the 0.5 a pen event would carry.
TEST_F(NewInputTouchTests, StylusTouchesPlayFingersWithoutAPen)
{
    IPhoneInitInput();
    UITouch* pen = Begin(100, 200, UITouchTypeStylus);
    pen->hostSetForce(2.0, 4.0);
    Send(pen, UITouchPhaseBegan, 100, 200);
    std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(InputFourCC('T', 'O', 'U', 'C'), Format(events[0]));
    EXPECT_FLOAT_EQ(2.0f, FieldAt<float>(events[0], 44)) << "a stylus reports its force";
}

// A moment 0.25 seconds ago on the host clock must land 0.25 seconds ago on the engine clock,
// whatever the two clocks' zero points. The millisecond of slack covers the time between the two
// clock reads.
TEST_F(NewInputTouchTests, SystemTimeStampsMapOntoTheEngineClock)
{
    const double now = HostClock::SecondsSinceStartup();
    EXPECT_NEAR(GetTimeSinceStartup() - 0.25, NewInputTimeFromSystem(now - 0.25), 1e-3);
}

// With no input start-up the pad is the first device and gets id 1. The capabilities are JSON
// inside a JSON string, hence the escaped quotes, and the last member of the description, 2,
// becomes controllerType.
TEST_F(NewInputTouchTests, ControllerDescriptionsCarryTheirTypeAsCapabilities)
{
    const NewInputControllerDescription pad = { "iOS", "Gamepad", "Pad", "Maker", "", "", 2 };
    EXPECT_EQ(1, RegisterControllerDevice(pad));
    NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = true;
    Events();
    ASSERT_EQ(1u, script.discovered.size());
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Gamepad\",\"product\":\"Pad\",\"manufacturer\":\"Maker\",\"serial\":\"\",\"version\":\"\","
              "\"capabilities\":\"{\\\"controllerType\\\":2}\"}",
              script.discovered[0].second);
}
