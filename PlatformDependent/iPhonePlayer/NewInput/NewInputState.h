#pragma once
// The platform's devices of the new input system: the state they share, start-up and shut-down,
// the clock conversion and the controller description. Exists from input start-up to input
// shut-down when the player settings enable the native back ends. Main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <unordered_map>

class CMMotionManager;
class GCController;
class UITouch;
namespace iphone
{
namespace NewInput
{
    class AccelerometerDevice;
    class GyroscopeDevice;
    class MotionDevice;
}
}

// The 60-byte pen state event kept between stylus touches (layout in NewInputStylus).
constexpr size_t kNewInputPenEventSize = 60;
constexpr size_t kNewInputKeyboardEventSize = 40;
constexpr int kNewInputKeyTableSize = 311;

struct NewInputControllerRecord;

struct NewInputState
{
    explicit NewInputState(MemLabelId label);
    // Frees the controller records.
    ~NewInputState();
    NewInputState(const NewInputState&) = delete;
    NewInputState& operator=(const NewInputState&) = delete;

    int32_t lastTouchId = 0;
    int32_t touchscreenDeviceId = 0;
    std::unordered_map<const UITouch*, int32_t> touchIds; // the touch's address, never dereferenced
    int32_t penDeviceId = 0;
    int32_t onScreenKeyboardDeviceId = 0;
    core::string onScreenKeyboardText;
    // Input manager key code -> key number of the keyboard state (NewInputKeyboard).
    int32_t keyTable[kNewInputKeyTableSize] = {};
    // Device id -> record (NewInputControllers), owned.
    std::unordered_map<int32_t, NewInputControllerRecord*> controllers;
    alignas(8) uint8_t keyboardEvent[kNewInputKeyboardEventSize] = {};
    int32_t keyboardDeviceId = 0;
    alignas(8) uint8_t penEvent[kNewInputPenEventSize] = {};
    // True once the controller framework loaded ("GCController" found).
    bool hasControllerClass = false;
    uint64_t controllerConnectedObserver = 0; // notification tokens, 0 when not observing
    uint64_t controllerDisconnectedObserver = 0;
    CMMotionManager* motionManager = nullptr; // retained
    iphone::NewInput::AccelerometerDevice* accelerometer = nullptr;
    iphone::NewInput::GyroscopeDevice* gyroscope = nullptr;
    iphone::NewInput::MotionDevice* motion = nullptr;
};

// The current state, null when the new input system's devices do not run.
NewInputState* GetNewInputState();
void SetNewInputState(NewInputState* state);

// Starts the engine's input system and registers the game controllers present, the motion
// sensors, the hardware keyboard, the touch screen, the pen (on a stylus-capable device) and the
// on-screen keyboard, in that order. Always true.
bool NewInputInit(NewInputState& state);
// Removes the sensor devices, stops observing controllers and stops the engine's input system
// (which keeps the other registrations).
void NewInputShutdown(NewInputState& state);
// A UIKit time stamp (seconds of the system's uptime) on the engine clock.
double NewInputTimeFromSystem(double timestamp);

struct NewInputControllerDescription
{
    const char* interfaceName;
    const char* type;
    const char* product;
    const char* manufacturer;
    const char* serial;
    const char* version;
    int32_t controllerType;
};
// Registers with "capabilities" holding {"controllerType":n} as text; the device id, 0 on failure.
int32_t RegisterControllerDevice(const NewInputControllerDescription& description);
