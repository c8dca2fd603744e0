/*
 * Connects controllers through the host's fake pads, hand-made GCController objects or an SDL
 * virtual device, and checks the device descriptions and the events that result. Events() hands
 * over what was recorded since its last call, so a call whose result is dropped empties the record
 * and the counts after it cover just the step under test. Fields are read at fixed byte offsets of
 * the 108-byte state.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputControllers.h"

#include "Platform/GameController/GameController.h"
#include "Platform/Host/HostFakeControllers.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostSDLControllers.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputDeviceFixture.h"

#include <SDL2/SDL.h>

namespace
{
    class NewInputControllersTests : public NewInputDeviceFixture
    {
    protected:
        void SetUp() override
        {
            NewInputDeviceFixture::SetUp();
            InstallHostFakeControllers();
        }

        void TearDown() override
        {
            // The base goes first, so the input is torn down while the fake controllers still
            // exist.
            NewInputDeviceFixture::TearDown();
            RemoveHostFakeControllers();
        }

        // For a button, x is its value; for a stick, x and y are its two axes. The result is
        // asserted by the callers, so an event that finds no pad fails the test at the spot.
        static bool Pad(int pad, HostInputEvent::PadAction action, const char* key = "", double x = 0.0, double y = 0.0)
        {
            HostInputEvent event;
            event.kind = HostInputEvent::Kind::kPad;
            event.pad = pad;
            event.padAction = action;
            event.key = key;
            event.x = x;
            event.y = y;
            return DeliverHostPadEvent(event);
        }

        // The offsets are written out again here instead of shared with the sender, so a shift in
        // its layout makes these tests fail. Axes 0 and 1 are the left stick, 2 and 3 the right.
        static uint32_t Buttons(const RecordedEvent& event) { return NewInputFieldAt<uint32_t>(event, 24); }
        static float ButtonValue(const RecordedEvent& event, int button) { return NewInputFieldAt<float>(event, 28 + 4 * size_t(button)); }
        static float Axis(const RecordedEvent& event, int axis) { return NewInputFieldAt<float>(event, 92 + 4 * size_t(axis)); }
    };
}

// A controller present at start-up registers then; a second one connected later adds exactly one
// device, and disconnecting it removes exactly that one.
TEST_F(NewInputControllersTests, ControllersComeAndGoWithTheirNotifications)
{
    // Connected before the start, so the start-up refresh has to find it without a notification.
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kConnect));
    Start();
    Events();
    std::vector<int32_t> pads = DevicesWith("\"type\":\"iOSGameController\"");
    ASSERT_EQ(1u, pads.size());
    const int32_t first = pads[0];
    EXPECT_EQ(first, script.discovered[0].first) << "controllers register before the other devices";
    EXPECT_NE(std::string::npos, script.discovered[0].second.find("\"product\":\"Fake Pad 0\""));
    // The capabilities are JSON text inside a JSON string, which is why the inner quotes carry a
    // backslash of their own.
    EXPECT_NE(std::string::npos, script.discovered[0].second.find("\"capabilities\":\"{\\\"controllerType\\\":1}\""))
        << script.discovered[0].second;

    // Emptied so that the next entry can only come from the second pad.
    script.discovered.clear();
    ASSERT_TRUE(Pad(1, HostInputEvent::PadAction::kConnect));
    Events();
    ASSERT_EQ(1u, script.discovered.size());
    const int32_t second = script.discovered[0].first;
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, m_State->controllers.size());

    ASSERT_TRUE(Pad(1, HostInputEvent::PadAction::kDisconnect));
    const std::vector<RecordedEvent> events = Events();
    // One event in all: the refresh after the disconnect must neither register the first pad again
    // nor remove it.
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventDeviceRemoved, events[0].header.type);
    EXPECT_EQ(second, events[0].header.deviceId);
    ASSERT_EQ(1u, m_State->controllers.size());
    EXPECT_EQ(first, m_State->controllers.begin()->first);
}

// A basic profile is controller type 0; a vendor without a name is "Unknown".
TEST_F(NewInputControllersTests, ABasicControllerWithoutAVendorName)
{
    Start();
    // Made by hand to get a basic profile and an empty vendor name. The test owns this reference
    // and gives it up at the end; the record holds its own.
    GCController* controller = new GCController("", false, GCController::Profile::kBasic);
    GCController::hostConnect(controller);
    Events();
    ASSERT_EQ(1u, DevicesWith("iOSGameController").size());
    // The newest entry, because the start has already registered other devices.
    const std::string& description = script.discovered.back().second;
    EXPECT_NE(std::string::npos, description.find("\"product\":\"Unknown\""));
    EXPECT_NE(std::string::npos, description.find("{\\\"controllerType\\\":0}")) << description;
    controller->gamepad()->buttonB = GCControllerButtonInput{ true, 0.5f };
    // The address must be that of the profile's own member: the record looks elements up by
    // address, and a copy would be ignored.
    controller->hostElementChanged(&controller->gamepad()->buttonB);
    const std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(1u << kControllerB, Buttons(events[0]));
    EXPECT_FLOAT_EQ(0.5f, ButtonValue(events[0], kControllerB));
    GCController::hostDisconnect(controller);
    controller->release();
}

// Each change sends the whole 108-byte state: buttons with their values, d-pad directions and
// the sticks' values as given (up is positive).
TEST_F(NewInputControllersTests, ElementChangesSendTheWholeState)
{
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kConnect));
    Start();
    Events();
    const int32_t id = DevicesWith("iOSGameController").at(0);

    // Left stick fully up: x goes to axis 0 and y to axis 1.
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kStick, "left", 0.0, 1.0));
    std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventState, events[0].header.type);
    EXPECT_EQ(108u, events[0].header.sizeInBytes);
    EXPECT_EQ(id, events[0].header.deviceId);
    EXPECT_EQ(InputFourCC('I', 'G', 'C', ' '), Format(events[0]));
    EXPECT_FLOAT_EQ(1.0f, Axis(events[0], 1)) << "no sign change on this path";
    EXPECT_FLOAT_EQ(0.0f, Axis(events[0], 0));

    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "a", 1.0));
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "up", 1.0));
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "r2", 0.75));
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kStick, "right", -0.5, 0.25));
    events = Events();
    // One event per change, each with everything before it. The last mask is 4096 (A) + 1 (up) +
    // 512 (right trigger) = 4609.
    ASSERT_EQ(4u, events.size());
    const RecordedEvent& last = events.back();
    EXPECT_EQ((1u << kControllerA) | (1u << kControllerDpadUp) | (1u << kControllerRightTrigger), Buttons(last));
    EXPECT_FLOAT_EQ(1.0f, ButtonValue(last, kControllerA));
    EXPECT_FLOAT_EQ(1.0f, ButtonValue(last, kControllerDpadUp));
    EXPECT_FLOAT_EQ(0.75f, ButtonValue(last, kControllerRightTrigger));
    // Set by an event of the previous batch, so it shows that the buffer carries over from one
    // send to the next.
    EXPECT_FLOAT_EQ(1.0f, Axis(last, 1)) << "the left stick stays";
    EXPECT_FLOAT_EQ(-0.5f, Axis(last, 2));
    EXPECT_FLOAT_EQ(0.25f, Axis(last, 3));

    // Releasing A takes 4096 out of the mask and leaves 513; the up direction and the trigger are
    // still held.
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "a", 0.0));
    events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ((1u << kControllerDpadUp) | (1u << kControllerRightTrigger), Buttons(events[0]));
    EXPECT_FLOAT_EQ(0.0f, ButtonValue(events[0], kControllerA));
}

TEST_F(NewInputControllersTests, PauseSendsAPressAndARelease)
{
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kConnect));
    Start();
    Events();
    // A single press yields both events. The first mask is 1 << 14 = 16384, the second 0.
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "pause", 1.0));
    const std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(1u << kControllerPause, Buttons(events[0]));
    EXPECT_FLOAT_EQ(1.0f, ButtonValue(events[0], kControllerPause));
    EXPECT_EQ(0u, Buttons(events[1]));
    EXPECT_FLOAT_EQ(0.0f, ButtonValue(events[1], kControllerPause));
}

// After shut-down the controllers' handlers find no state: presses and disconnects send nothing.
TEST_F(NewInputControllersTests, AfterShutDownControllersSendNothing)
{
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kConnect));
    Start();
    Events();
    Stop();
    // Drops whatever the shut-down itself sent, so the final check sees only what the pads cause
    // afterwards.
    Events();
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "a", 1.0));
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kButton, "pause", 1.0));
    ASSERT_TRUE(Pad(0, HostInputEvent::PadAction::kDisconnect));
    // A new pad is tried as well: with the observers removed, its connect must not register a
    // device.
    ASSERT_TRUE(Pad(1, HostInputEvent::PadAction::kConnect));
    EXPECT_TRUE(Events().empty());
}

TEST_F(NewInputControllersTests, WithoutTheFrameworkNoControllerRegisters)
{
    RemoveHostFakeControllers();
    Start();
    // With this false the start returns before it looks for controllers or observes anything, so
    // the connect below reaches no observer of the input.
    EXPECT_FALSE(m_State->hasControllerClass);
    GCController* controller = new GCController("Late", true, GCController::Profile::kExtended);
    GCController::hostConnect(controller);
    Events();
    EXPECT_TRUE(DevicesWith("iOSGameController").empty());
    GCController::hostDisconnect(controller);
    controller->release();
}

// An SDL virtual game controller through the window host's back end, when this SDL offers one.
TEST_F(NewInputControllersTests, AnSDLVirtualController)
{
    // The fake pads from SetUp make way for the SDL back end.
    RemoveHostFakeControllers();
    HostSDLControllers controllers;
    if (!controllers.Open())
        GTEST_SKIP() << "no SDL game controller support";
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0)
    {
        controllers.Close();
        GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    }
    // SDL gathers controller changes in the update and hands them out as events, so both steps are
    // needed before the back end sees a change.
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            controllers.HandleEvent(event);
    };
    Start();
    // The device was attached after the back end opened, so its arrival is passed on by this pump.
    pump();
    Events();
    const std::vector<int32_t> pads = DevicesWith("iOSGameController");
    ASSERT_EQ(1u, pads.size());
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL axes run from -32768 to 32767 with up negative, so this is the stick fully up and has to
    // arrive as +1.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pump();
    std::vector<RecordedEvent> events = Events();
    // The button and the axis may come as separate events, so only the final state is compared.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(1u << kControllerA, Buttons(events.back()));
    EXPECT_FLOAT_EQ(1.0f, Axis(events.back(), 1)) << "SDL's up is the state's positive axis 1";
    // The test's own handle is closed before the device is detached.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    pump();
    events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(kInputEventDeviceRemoved, events.back().header.type);
    EXPECT_EQ(pads[0], events.back().header.deviceId);
    // The last event, the removal, is left out. Writing i + 1 < size avoids size - 1, which would
    // wrap round for an empty list.
    for (size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_EQ(kInputEventState, events[i].header.type) << "SDL's last changes before the removal";
    controllers.Close();
}
