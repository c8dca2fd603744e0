#pragma once
// The platform's devices of the new input system: the state they share, start-up and shut-down,
// the clock conversion and the controller description. Exists from input start-up to input
// shut-down when the player settings enable the native back ends. Main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <unordered_map>

class UITouch;

// The 60-byte pen state event kept between stylus touches (layout in NewInputStylus).
constexpr size_t kNewInputPenEventSize = 60;
constexpr size_t kNewInputKeyboardEventSize = 40;
constexpr int kNewInputKeyTableSize = 311;

struct NewInputControllerRecord;

struct NewInputState
{
    explicit NewInputState(MemLabelId label);

    int32_t lastTouchId = 0;
    int32_t touchscreenDeviceId = 0;
    std::unordered_map<const UITouch*, int32_t> touchIds; // the touch's address, never dereferenced
    int32_t penDeviceId = 0;
    int32_t onScreenKeyboardDeviceId = 0;
    core::string onScreenKeyboardText;
    // The hardware keyboard, the controllers and the motion sensors fill the rest.
    int32_t keyTable[kNewInputKeyTableSize] = {};
    std::unordered_map<int32_t, NewInputControllerRecord*> controllers;
    alignas(8) uint8_t keyboardEvent[kNewInputKeyboardEventSize] = {};
    int32_t keyboardDeviceId = 0;
    alignas(8) uint8_t penEvent[kNewInputPenEventSize] = {};
    void* controllerClass = nullptr;
    void* controllerConnectedObserver = nullptr;
    void* controllerDisconnectedObserver = nullptr;
    void* motionManager = nullptr;
    void* accelerometer = nullptr;
    void* gyroscope = nullptr;
    void* motion = nullptr;
};

// The current state, null when the new input system's devices do not run.
NewInputState* GetNewInputState();
void SetNewInputState(NewInputState* state);

// Starts the engine's input system and registers the touch screen, the pen (on a stylus-capable
// device) and the on-screen keyboard. Always true.
bool NewInputInit(NewInputState& state);
// Stops the engine's input system (which keeps the registrations).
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
