/*
 * Starts and stops the platform's input devices around one shared state object, whose address is
 * kept here for code that is not handed it. Start-up brings up the engine's input system before
 * registering any device, and shut-down takes the sensors and controllers down before stopping it.
 * The clock conversion and the controller registration serve the device code.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"

#include "Player/Input/NativeInputSystem.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Host/HostClock.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputControllers.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputKeyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputStylus.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

namespace
{
    NewInputState* s_NewInputState = nullptr;
}

NewInputState::NewInputState(MemLabelId label) : onScreenKeyboardText(label)
{
}

// NewInputShutdown destroys the sensors as well, so after a shut-down this is a second call and
// must accept a state with no sensors left.
NewInputState::~NewInputState()
{
    NewInputFreeControllerRecords(*this);
    NewInputDestroySensors(*this);
}

NewInputState* GetNewInputState()
{
    return s_NewInputState;
}

// Stores the pointer without taking ownership: replacing or clearing it frees nothing.
void SetNewInputState(NewInputState* state)
{
    s_NewInputState = state;
}

bool NewInputInit(NewInputState& state)
{
    NativeInputSystem::Initialize();
    NewInputStartControllers(state);
    NewInputCreateSensors(state);
    NewInputStartKeyboard(state);
    state.touchscreenDeviceId = NativeInputSystem::RegisterDeviceFromFields("iOS", "Touchscreen", "", "", "", "");
    state.lastTouchId = 0;
    // Without a stylus penDeviceId stays 0, which makes the touch code treat stylus touches as
    // fingers.
    if (TrelmDeviceSupportsStylus())
    {
        state.penDeviceId = NativeInputSystem::RegisterDeviceFromFields("iOS", "Pen", "", "", "", "");
        // Must follow the registration, because it copies the pen's device id into the event
        // header.
        NewInputPreparePenEvent(state);
    }
    state.onScreenKeyboardDeviceId = NativeInputSystem::RegisterDeviceFromFields("iOS", "Keyboard", "On-Screen Keyboard", "", "", "");
    return true;
}

void NewInputShutdown(NewInputState& state)
{
    NewInputDestroySensors(state);
    NewInputStopControllers(state);
    NativeInputSystem::Shutdown();
}

// Subtracts the stamp's age from the engine's present time: with the engine at 5.0, the host clock
// at 105.0 and a stamp of 104.75, the result is 5.0 - 0.25 = 4.75.
double NewInputTimeFromSystem(double timestamp)
{
    // The system's uptime is the host clock's reading, the clock UIKit stamps touches with.
    return GetTimeSinceStartup() - (HostClock::SecondsSinceStartup() - timestamp);
}

int32_t RegisterControllerDevice(const NewInputControllerDescription& description)
{
    JSONWrite capabilitiesWriter(0);
    int32_t controllerType = description.controllerType;
    capabilitiesWriter.Transfer(controllerType, "controllerType");
    core::string capabilities(kMemTempAlloc);
    capabilitiesWriter.OutputToString(capabilities, false);
    return NativeInputSystem::RegisterDeviceFromFields(description.interfaceName, description.type, description.product, description.manufacturer,
                                                       description.serial, description.version, capabilities.c_str());
}
