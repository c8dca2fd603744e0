#pragma once
// The new input system's game controllers: each connected controller is a device
// ("iOSGameController", controller type 1 with an extended profile, else 0) whose whole 108-byte
// "IGC " state is sent on every element change; the pause button sends a press and a release.
// Controllers come and go with the framework's connect and disconnect notifications. Main thread.

#include <cstdint>
#include <unordered_map>

class GCController;
struct GCControllerElement;
struct NewInputState;

constexpr uint32_t kNewInputControllerEventSize = 108;

enum NewInputControllerButton
{
    kControllerDpadUp = 0, kControllerDpadDown = 1, kControllerDpadLeft = 2, kControllerDpadRight = 3,
    kControllerLeftShoulder = 6, kControllerRightShoulder = 7, kControllerLeftTrigger = 8, kControllerRightTrigger = 9,
    kControllerX = 10, kControllerY = 11, kControllerA = 12, kControllerB = 13, kControllerPause = 14
};

struct NewInputControllerRecord
{
    // What an element of the controller is in the state: a button (index its number), the d-pad
    // (its four buttons) or a thumbstick (index 4 the left, 5 the right).
    enum Kind { kButton = 0, kDirectionPad = 1, kThumbstick = 3 };
    struct Element
    {
        Kind kind;
        int index;
    };

    GCController* controller = nullptr; // retained
    int32_t deviceId = 0;
    alignas(8) uint8_t event[kNewInputControllerEventSize] = {};
    std::unordered_map<const GCControllerElement*, Element> elements;
    bool seen = false;
};

// Start-up: loads the framework and, when it is there, registers the controllers present and
// observes the connect and disconnect notifications.
void NewInputStartControllers(NewInputState& state);
// Registers new controllers and removes gone ones.
void RefreshControllers(NewInputState& state);
// Shut-down: stops observing (the devices stay registered until the state goes).
void NewInputStopControllers(NewInputState& state);
// Releases every record's controller and frees the records.
void NewInputFreeControllerRecords(NewInputState& state);
