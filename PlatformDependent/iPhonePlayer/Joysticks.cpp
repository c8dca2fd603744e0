#include "PlatformDependent/iPhonePlayer/Joysticks.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/GameController/GameController.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/ControllerMotion.h"
#include "PlatformDependent/iPhonePlayer/KeyReporting.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Logging/Console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
    struct AggregatedButton
    {
        int32_t key;
        bool pressed;
    };

    struct JoystickState
    {
        bool initialised = false;
        bool frameworkLoaded = false;
        std::set<int32_t> pressedKeys;
        AggregatedButton aggregated[kJoystickAggregatedButtonCount];
        bool pauseFlags[4] = {};
        bool warnedButtonNumber = false;
        ControllerMotionDeriver motion;
    };
    JoystickState s_State;

    int32_t KeyForName(const char* format, int a, int b = 0)
    {
        char name[64];
        std::snprintf(name, sizeof(name), format, a, b);
        return StringToKey(name);
    }

    void Initialise()
    {
        if (s_State.initialised)
            return;
        s_State.initialised = true;
        s_State.frameworkLoaded = GCLoadControllerFramework(kGameControllerFrameworkPath, nullptr);
        for (int m = 0; m < kJoystickAggregatedButtonCount; ++m)
            s_State.aggregated[m] = AggregatedButton{ KeyForName("joystick button %d", m), false };
    }

    void ReportElement(int joystick, int button, const GCControllerButtonInput& element)
    {
        ReportJoystickButton(joystick, button, element.isPressed);
        ReportJoystickAxis(joystick, button, element.value);
    }

    void ReportGamepadButtons(int joystick, const GCGamepad& pad)
    {
        ReportElement(joystick, 4, pad.dpad.up);
        ReportElement(joystick, 5, pad.dpad.right);
        ReportElement(joystick, 6, pad.dpad.down);
        ReportElement(joystick, 7, pad.dpad.left);
        ReportElement(joystick, 8, pad.leftShoulder);
        ReportElement(joystick, 9, pad.rightShoulder);
        ReportElement(joystick, 12, pad.buttonY);
        ReportElement(joystick, 13, pad.buttonB);
        ReportElement(joystick, 14, pad.buttonA);
        ReportElement(joystick, 15, pad.buttonX);
    }

    // Motion profiles without attitude and rate get them derived from gravity from system 11 on.
    bool DerivesMissingAttitude()
    {
        return std::atoi(UIDevice::currentDevice().systemVersion().c_str()) >= 11;
    }

    void ReportMotion(int joystick, const GCMotion& motion)
    {
        ReportJoystickAxis(joystick, 15, float(motion.gravity.x));
        ReportJoystickAxis(joystick, 16, float(motion.gravity.y));
        ReportJoystickAxis(joystick, 17, float(motion.gravity.z));
        ReportJoystickAxis(joystick, 18, float(motion.userAcceleration.x));
        ReportJoystickAxis(joystick, 19, float(motion.userAcceleration.y));
        ReportJoystickAxis(joystick, 20, float(motion.userAcceleration.z));
        float rate[3] = { float(motion.rotationRate.x), float(motion.rotationRate.y), float(motion.rotationRate.z) };
        float attitude[4] = { float(motion.attitude.x), float(motion.attitude.y), float(motion.attitude.z), float(motion.attitude.w) };
        if (!motion.hasAttitudeAndRotationRate && DerivesMissingAttitude())
            s_State.motion.Derive(motion.gravity, NSDate::timeIntervalSinceReferenceDate(), attitude, rate);
        for (int i = 0; i < 3; ++i)
            ReportJoystickAxis(joystick, 21 + i, rate[i]);
        for (int i = 0; i < 4; ++i)
            ReportJoystickAxis(joystick, 24 + i, attitude[i]);
    }

    void TogglePauseFlag(GCController* controller)
    {
        const std::vector<GCController*>& list = GCController::controllers();
        const auto found = std::find(list.begin(), list.end(), controller);
        const long index = found - list.begin();
        if (found != list.end() && index < 4)
            s_State.pauseFlags[index] = !s_State.pauseFlags[index];
    }

    void PollController(GCController* controller, int index)
    {
        const int joystick = index + 1;
        if (!controller->controllerPausedHandler())
            controller->setControllerPausedHandler(&TogglePauseFlag);
        if (GCExtendedGamepad* pad = controller->extendedGamepad())
        {
            ReportJoystickAxis(joystick, 0, pad->leftThumbstick.xAxis.value);
            ReportJoystickAxis(joystick, 1, -pad->leftThumbstick.yAxis.value);
            ReportJoystickAxis(joystick, 2, pad->rightThumbstick.xAxis.value);
            ReportJoystickAxis(joystick, 3, -pad->rightThumbstick.yAxis.value);
            ReportGamepadButtons(joystick, *pad);
            ReportElement(joystick, 10, pad->leftTrigger);
            ReportElement(joystick, 11, pad->rightTrigger);
        }
        else if (GCGamepad* basic = controller->gamepad())
        {
            ReportJoystickAxis(joystick, 0, basic->dpad.xAxis.value);
            ReportJoystickAxis(joystick, 1, -basic->dpad.yAxis.value);
            ReportGamepadButtons(joystick, *basic);
        }
        if (const GCMotion* motion = controller->motion())
            ReportMotion(joystick, *motion);
        const bool paused = index < 4 && s_State.pauseFlags[index];
        ReportJoystickButton(joystick, 0, paused);
        if (index < 4)
            s_State.pauseFlags[index] = false;
    }
}

const std::vector<GCController*>* TrelmControllers()
{
    Initialise();
    return s_State.frameworkLoaded ? &GCController::controllers() : nullptr;
}

int TrelmGetJoystickCount()
{
    const std::vector<GCController*>* list = TrelmControllers();
    return list != nullptr ? int(list->size()) : 0;
}

void TrelmGetJoystickName(int index, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    const std::vector<GCController*>* list = TrelmControllers();
    if (list == nullptr || index < 0 || size_t(index) >= list->size())
    {
        std::snprintf(buffer, size, "unknown");
        return;
    }
    GCController* controller = (*list)[index];
    const char* connection = controller->vendorName().find("Forwarded") != std::string::npos ? "unknown"
        : controller->isAttachedToDevice()                                                  ? "wired"
                                                                                           : "wireless";
    const char* profile = controller->extendedGamepad() != nullptr ? "extended" : "basic";
    std::snprintf(buffer, size, "[%s,%s] joystick %d by %s", profile, connection, index + 1, controller->vendorName().c_str());
}

void IPhoneGetJoystickNames(dynamic_array<core::string>& names)
{
    names.clear();
    const int count = TrelmGetJoystickCount();
    for (int i = 0; i < count; ++i)
    {
        char name[128];
        TrelmGetJoystickName(i, name, sizeof(name));
        names.push_back(core::string(name));
    }
}

void ReportJoystickButton(int joystick, int button, bool pressed)
{
    Initialise();
    if (button < 0 || button >= kJoystickAggregatedButtonCount)
    {
        if (!s_State.warnedButtonNumber)
            printf_console("buttonNum < BTN_COUNT\n");
        s_State.warnedButtonNumber = true;
        return;
    }
    if (pressed)
    {
        const int32_t key = KeyForName("joystick %d button %d", joystick, button);
        s_State.pressedKeys.insert(key);
        ReportKeyEvent(key, true);
        s_State.aggregated[button].pressed = true;
    }
}

void TrelmUpdateJoysticks()
{
    Initialise();
    const std::set<int32_t> released = std::move(s_State.pressedKeys);
    s_State.pressedKeys.clear();
    for (AggregatedButton& record : s_State.aggregated)
        if (released.count(record.key) != 0)
            record.pressed = false;
    for (int32_t key : released)
        ReportKeyEvent(key, false);
    if (const std::vector<GCController*>* list = TrelmControllers())
        for (size_t i = 0; i < list->size(); ++i)
            PollController((*list)[i], int(i));
    for (const AggregatedButton& record : s_State.aggregated)
        if (record.pressed)
        {
            ReportKeyEvent(record.key, true);
            s_State.pressedKeys.insert(record.key);
        }
}

void TrelmResetJoysticks()
{
    s_State.pressedKeys.clear();
    for (AggregatedButton& record : s_State.aggregated)
        record.pressed = false;
    std::fill(std::begin(s_State.pauseFlags), std::end(s_State.pauseFlags), false);
    s_State.warnedButtonNumber = false;
    s_State.motion = ControllerMotionDeriver();
    s_State.initialised = false;
}
