#pragma once
// InputAxis: one named virtual axis of the input manager ("Horizontal", "Fire1" ...), driven
// by keys, mouse movement or a joystick axis. Several axes may share a name; lookups compare the
// 32-bit FNV-1a hash of the name first. Stored as "InputAxis" version 3, keys by name.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <string_view>

class InputManager;

enum InputAxisType : int32_t
{
    kKeyOrMouseButton = 0,
    kMouseMovement = 1,
    kJoystickAxis = 2
};

struct InputAxis
{
    InputAxis() : nameHash(HashName("")) {}

    // Sets the name and its hash.
    void SetName(std::string_view name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return nameHash; }
    static uint32_t HashName(std::string_view name);

    // Moves value and rawValue by the keys, the mouse or the joystick; dt in seconds (scaled).
    void Update(float dt, const InputManager& input);

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_Name;
    uint32_t nameHash;
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;        // joystick axes: 0 any joystick, 1-16 one joystick
    int32_t type = kKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;          // mouse source (type 1) or joystick column 0-27 (type 2)
    float gravity = 0.0f;      // units per second back to 0 (key axes)
    float dead = 0.001f;       // joystick dead zone
    float sensitivity = 0.1f;  // units per second (keys), multiplier (mouse, joystick)
    bool snap = false;         // a key axis jumps to 0 when the opposite direction is pressed
    bool invert = false;
};
