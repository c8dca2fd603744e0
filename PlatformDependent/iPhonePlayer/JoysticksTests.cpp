#include "PlatformDependent/iPhonePlayer/Joysticks.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/GameController/GameController.h"
#include "Platform/Host/HostFakeControllers.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Logging/Console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_JoystickConsoleLines;
int CollectJoystickConsole(int, const char* format, va_list args)
{
    char line[256];
    vsnprintf(line, sizeof(line), format, args);
    s_JoystickConsoleLines.push_back(line);
    return 0;
}

// Fake controllers through the stand-in's back-end side; one input frame per poll.
class JoysticksTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        GCSetControllerBackEnd(true);
        TrelmResetJoysticks();
    }
    void TearDown() override
    {
        GCSetControllerBackEnd(false);
        TrelmResetJoysticks();
        GetGUIEventManager().Clear();
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
    }

    GCController* Connect(const char* vendor, GCController::Profile profile, bool attached = true)
    {
        GCController* controller = new GCController(vendor, attached, profile);
        GCController::hostConnect(controller);
        controller->release();
        return controller;
    }

    void Poll()
    {
        m_Input->InputEndFrame();
        TrelmUpdateJoysticks();
    }

    bool Key(const char* name) const { return m_Input->GetKey(StringToKey(name)); }

    InputManager* m_Input = nullptr;
};

TEST_F(JoysticksTests, HoldingAOnTheSecondControllerPressesItsKeysEveryPoll)
{
    Connect("First", GCController::Profile::kExtended);
    GCController* second = Connect("Second", GCController::Profile::kExtended);
    second->extendedGamepad()->buttonA = GCControllerButtonInput{ true, 1.0f };
    for (int frame = 0; frame < 3; ++frame)
    {
        Poll();
        EXPECT_TRUE(Key("joystick 2 button 14")) << frame;
        EXPECT_TRUE(Key("joystick button 14")) << frame;
        EXPECT_FALSE(Key("joystick 1 button 14")) << frame;
        EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 14), 1.0f);
    }
    second->extendedGamepad()->buttonA = GCControllerButtonInput{};
    Poll();
    EXPECT_TRUE(m_Input->GetKeyUp(StringToKey("joystick 2 button 14")));
    EXPECT_TRUE(m_Input->GetKeyUp(StringToKey("joystick button 14")));
    Poll();
    EXPECT_FALSE(Key("joystick 2 button 14"));
    EXPECT_FALSE(Key("joystick button 14"));
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 14), 0.0f);
}

TEST_F(JoysticksTests, ProfilesGiveTheirAxesAndButtons)
{
    GCController* extended = Connect("Ext", GCController::Profile::kExtended);
    GCController* basic = Connect("Basic", GCController::Profile::kBasic);
    for (GCController* controller : { extended, basic })
    {
        GCGamepad* pad = controller->gamepad();
        pad->dpad.xAxis.value = 0.5f;
        pad->dpad.yAxis.value = 0.25f;
        pad->leftShoulder = GCControllerButtonInput{ true, 1.0f };
    }
    GCExtendedGamepad* ext = extended->extendedGamepad();
    ext->leftThumbstick.xAxis.value = -1.0f;
    ext->leftThumbstick.yAxis.value = 1.0f;
    ext->rightThumbstick.yAxis.value = 0.5f;
    ext->leftTrigger = GCControllerButtonInput{ true, 0.75f };
    Poll();
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 0), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 1), -1.0f); // y down, as the engine has it
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 3), -0.5f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 10), 0.75f);
    EXPECT_TRUE(Key("joystick 1 button 10"));
    EXPECT_TRUE(Key("joystick 1 button 8"));
    // The basic pad: the d-pad as axes 0 and 1, nothing on 2-3, no triggers.
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 0), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 1), -0.25f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 2), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 3), 0.0f);
    EXPECT_TRUE(Key("joystick 2 button 8"));
    EXPECT_FALSE(Key("joystick 2 button 10"));
    EXPECT_FALSE(Key("joystick 2 button 11"));
}

TEST_F(JoysticksTests, PauseOnTheFirstControllerPressesButtonZeroForOnePoll)
{
    GCController* first = Connect("First", GCController::Profile::kExtended);
    Poll(); // gives the controller its pause handler
    first->hostPressPause();
    Poll();
    EXPECT_TRUE(m_Input->GetKeyDown(StringToKey("joystick 1 button 0")));
    EXPECT_TRUE(Key("joystick button 0"));
    Poll();
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(JoysticksTests, NamesTellProfileConnectionAndVendor)
{
    Connect("Acme Forwarded Pad", GCController::Profile::kExtended);
    Connect("Wireless Co", GCController::Profile::kBasic, false);
    char name[128];
    TrelmGetJoystickName(0, name, sizeof(name));
    EXPECT_STREQ(name, "[extended,unknown] joystick 1 by Acme Forwarded Pad");
    TrelmGetJoystickName(1, name, sizeof(name));
    EXPECT_STREQ(name, "[basic,wireless] joystick 2 by Wireless Co");
    TrelmGetJoystickName(2, name, sizeof(name));
    EXPECT_STREQ(name, "unknown");
    char small[10];
    TrelmGetJoystickName(0, small, sizeof(small));
    EXPECT_STREQ(small, "[extended");

    dynamic_array<core::string> names(kMemInput);
    IPhoneGetJoystickNames(names);
    ASSERT_EQ(names.size(), 2u);
    Connect("Third", GCController::Profile::kExtended);
    IPhoneGetJoystickNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[2].c_str(), "[extended,wired] joystick 3 by Third");
}

TEST_F(JoysticksTests, WithoutABackEndThereAreNoControllersButAggregatedKeysWork)
{
    GCSetControllerBackEnd(false);
    TrelmResetJoysticks();
    EXPECT_EQ(TrelmControllers(), nullptr);
    EXPECT_EQ(TrelmGetJoystickCount(), 0);
    dynamic_array<core::string> names(kMemInput);
    names.push_back(core::string("stale"));
    IPhoneGetJoystickNames(names);
    EXPECT_EQ(names.size(), 0u);
    ReportJoystickButton(1, 14, true);
    Poll();
    EXPECT_TRUE(Key("joystick button 14"));
}

TEST_F(JoysticksTests, AButtonNumberBeyondTheRecordsIsRefusedOnce)
{
    s_JoystickConsoleLines.clear();
    ConsoleHooks previous = GetConsoleHooks();
    SetConsoleHooks({&CollectJoystickConsole});
    ReportJoystickButton(1, 17, true);
    ReportJoystickButton(1, 40, true);
    SetConsoleHooks(previous);
    Poll();
    EXPECT_FALSE(m_Input->GetAnyKeyThisFrame());
    EXPECT_EQ(s_JoystickConsoleLines, std::vector<std::string>{ "buttonNum < BTN_COUNT\n" });
}

double s_MotionClock = 0.0;
double ReadMotionClock() { return s_MotionClock; }

// Motion axes of joystick 1: 21-23 the rates, 24-27 the attitude.
class ControllerMotionTests : public JoysticksTests
{
protected:
    void SetUp() override
    {
        JoysticksTests::SetUp();
        NSDate::hostSetClock(&ReadMotionClock);
        m_Controller = Connect("Motion", GCController::Profile::kExtended);
        m_Controller->hostSetMotionProfile(true);
    }
    void TearDown() override
    {
        NSDate::hostSetClock(nullptr);
        UIDevice::currentDevice().hostSetSystemVersion("13.0");
        JoysticksTests::TearDown();
    }
    void Sample(double gx, double gy, double gz, double time)
    {
        m_Controller->motion()->gravity = GCAcceleration{ gx, gy, gz };
        s_MotionClock = time;
        Poll();
    }
    std::vector<float> Axes(int first, int count) const
    {
        std::vector<float> values;
        for (int column = first; column < first + count; ++column)
            values.push_back(m_Input->GetJoystickAxisValue(1, column));
        return values;
    }

    GCController* m_Controller = nullptr;
};

TEST_F(ControllerMotionTests, TheDerivedAttitudeTurnsGravityOntoMinusZ)
{
    const float half = std::sqrt(0.5f);
    struct Row
    {
        double x, y, z;
        std::vector<float> attitude;
    };
    // Hand-worked: down already (identity), up (a half turn about y), along +x (a quarter turn
    // about +y takes +x to -z), along -y (a quarter turn about +x), too short to tell.
    const Row rows[] = {
        { 0, 0, -2, { 0, 0, 0, 1 } },
        { 0, 0, 1, { 0, 1, 0, 0 } },
        { 1, 0, 0, { 0, half, 0, half } },
        { 0, -1, 0, { half, 0, 0, half } },
        { 1e-8, 0, 0, { 0, 0, 0, 1 } },
    };
    double time = 1.0;
    for (const Row& row : rows)
    {
        Sample(row.x, row.y, row.z, time += 1.0);
        const std::vector<float> attitude = Axes(24, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(row.attitude[i], attitude[i], 1e-6f) << row.x << " " << row.y << " " << row.z << " component " << i;
        EXPECT_EQ(float(row.x), m_Input->GetJoystickAxisValue(1, 15));
        EXPECT_EQ(float(row.z), m_Input->GetJoystickAxisValue(1, 17));
    }
}

TEST_F(ControllerMotionTests, RatesAreTheTurnOverTheTimeBetweenWithTheSignKept)
{
    Sample(0, 0, -1, 1.0);
    EXPECT_EQ((std::vector<float>{ 0, 0, 0 }), Axes(21, 3)) << "no rate for the first sample";
    Sample(1, 0, 0, 1.5); // a quarter turn about y in half a second, over (previous - now)
    const std::vector<float> rate = Axes(21, 3);
    EXPECT_NEAR(-float(M_PI), rate[0], 1e-5f);
    EXPECT_NEAR(0.0f, rate[1], 1e-6f);
    EXPECT_NEAR(0.0f, rate[2], 1e-6f);
}

TEST_F(ControllerMotionTests, TwoSamplesAtOneTimeGiveRatesOfZero)
{
    Sample(0, 0, -1, 3.0);
    Sample(0, -1, 0, 3.0);
    EXPECT_EQ((std::vector<float>{ 0, 0, 0 }), Axes(21, 3));
    Sample(0, 0, -1, 2.0); // the clock stepped back
    EXPECT_EQ((std::vector<float>{ 0, 0, 0 }), Axes(21, 3));
    for (float value : Axes(15, 13))
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(ControllerMotionTests, ReportedAttitudeAndRateAreReadAsTheyAre)
{
    GCMotion& motion = *m_Controller->motion();
    motion.rotationRate = GCRotationRate{ 0.25, -0.5, 2 };
    motion.attitude = GCQuaternion{ 0.5, 0.5, 0.5, 0.5 };
    motion.userAcceleration = GCAcceleration{ 0.125, 0, -1 };
    motion.hasAttitudeAndRotationRate = true;
    Sample(1, 0, 0, 1.0);
    EXPECT_EQ((std::vector<float>{ 0.125f, 0, -1, 0.25f, -0.5f, 2, 0.5f, 0.5f, 0.5f, 0.5f }), Axes(18, 10));

    // Before system 11 nothing is derived either.
    motion.hasAttitudeAndRotationRate = false;
    UIDevice::currentDevice().hostSetSystemVersion("10.3");
    Sample(1, 0, 0, 2.0);
    EXPECT_EQ((std::vector<float>{ 0.25f, -0.5f, 2, 0.5f, 0.5f, 0.5f, 0.5f }), Axes(21, 7));
}

TEST_F(ControllerMotionTests, WithoutAMotionProfileTheMotionAxesStayZero)
{
    m_Controller->motion()->gravity = GCAcceleration{ 1, 0, 0 };
    m_Controller->hostSetMotionProfile(false);
    Poll();
    EXPECT_EQ(std::vector<float>(13, 0.0f), Axes(15, 13));
}
}

namespace
{
// An input file's pad lines through the headless host's fake controllers, a poll per tick.
TEST_F(JoysticksTests, PadLinesDriveFakeControllers)
{
    GCSetControllerBackEnd(false);
    InstallHostFakeControllers();
    TrelmResetJoysticks();
    const std::string text = "trelm-input 1\n"
                             "screen 375 667 2 0 0 0 0\n"
                             "0 pad 0 connect\n"
                             "1 pad 1 connect\n"
                             "1 pad 1 button a 1\n"
                             "1 pad 1 stick left 0.5 1\n"
                             "2 pad 1 button a 0\n"
                             "3 pad 0 button pause 1\n"
                             "4 pad 1 disconnect\n";
    HostInputFile file;
    std::string error;
    ASSERT_TRUE(ParseHostInputFile(text, file, error)) << error;
    std::vector<std::string> frames;
    size_t next = 0;
    for (long tick = 0; tick <= 4; ++tick)
    {
        for (; next < file.events.size() && file.events[next].tick == tick; ++next)
            ASSERT_TRUE(DeliverHostInputEvent(file.events[next]));
        Poll();
        dynamic_array<core::string> names(kMemInput);
        IPhoneGetJoystickNames(names);
        std::string frame = std::to_string(names.size());
        if (Key("joystick 2 button 14"))
            frame += " A2";
        if (m_Input->GetKeyDown(StringToKey("joystick 1 button 0")))
            frame += " pause1";
        if (names.size() == 2 && m_Input->GetJoystickAxisValue(2, 1) == -1.0f)
            frame += " up2";
        frames.push_back(frame);
    }
    EXPECT_EQ((std::vector<std::string>{ "1", "2 A2 up2", "2 up2", "2 pause1 up2", "1" }), frames);
    char name[128];
    TrelmGetJoystickName(0, name, sizeof(name));
    EXPECT_STREQ(name, "[extended,wired] joystick 1 by Fake Pad 0");
    RemoveHostFakeControllers();
    EXPECT_EQ(TrelmGetJoystickCount(), 0);
}
}
