/*
 * Advances one axis by one frame, taking its source from the input manager according to the axis
 * type. Joystick and mouse axes are computed afresh from the current input, while a key axis moves
 * on from its previous value and so depends on dt.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"
#include "Platform/Fnv1a/Fnv1a.h"

#include <algorithm>
#include <cmath>

uint32_t InputAxis::HashName(std::string_view name)
{
    return Fnv1a::Hash32(name.data(), name.size());
}

void InputAxis::SetName(std::string_view name)
{
    m_Name.assign(name.data(), name.size());
    nameHash = HashName(name);
}

void InputAxis::Update(float dt, const InputManager& input)
{
    // value is stored inverted; work on the plain value.
    if (invert)
        value = -value;

    if (type == kJoystickAxis)
    {
        const float raw = input.GetJoystickAxisValue(joyNum, axis);
        const float v = raw * sensitivity;
        rawValue = raw;
        // The dead zone and the clamp apply to the value after sensitivity, while rawValue keeps
        // the reading before it.
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else
        {
            // Rescales what lies beyond the dead zone so the value starts from 0 at its edge
            // instead of jumping. With dead 0.19, v = 0.595 gives 0.405 / 0.81 = 0.5.
            const float t = (std::fabs(v) - dead) / (1.0f - dead);
            value = v > 0.0f ? t : -t;
        }
    }
    else if (type == kMouseMovement)
    {
        float source;
        switch (axis)
        {
            case 0: source = input.GetMouseDelta()[0]; break;
            case 1: source = input.GetMouseDelta()[1]; break;
            case 3: source = input.GetMouseScrollDelta()[0]; break;
            default: source = input.GetMouseScrollDelta()[1]; break;
        }
        rawValue = source;
        // Mouse movement is neither clamped nor scaled by dt, so it can exceed 1.
        value = source * sensitivity;
    }
    else if (type == kKeyOrMouseButton)
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        if (positive && negative)
        {
            // Both directions: the value holds.
        }
        else if (positive)
        {
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // While the value is still on the opposite side, gravity helps it back. With
                // sensitivity and gravity 3 and dt 0.1, -0.8 becomes -0.5 and then -0.2.
                value += dt * sensitivity;
                if (value < 0.0f)
                    value += dt * gravity;
            }
            value = std::min(value, 1.0f);
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= dt * sensitivity;
                if (value > 0.0f)
                    value -= dt * gravity;
            }
            value = std::max(value, -1.0f);
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
        {
            // The limits at 0 stop a long frame from overshooting: 0.2 with gravity 3 and dt 0.1
            // ends at 0, not -0.1. With gravity 0 the value stays where it was.
            if (value > 0.0f)
                value = std::max(value - gravity * dt, 0.0f);
            else if (value < 0.0f)
                value = std::min(value + gravity * dt, 0.0f);
        }
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}
