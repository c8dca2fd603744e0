/*
 * Feeds XR device features into the engine's joystick axes and keys. On connection, a device's
 * usages are matched against generic names and, for hand roles, a fixed table, and each match
 * becomes a mapping. Each update of kind 0 walks those mappings, reads the values from the
 * device's state and writes them to the joystick row of the device's name. Buttons are also merged
 * over all devices into row 0, using two alternating snapshots to find changes. Records hold bare
 * definition pointers, so a definition must stay alive until its disconnection is reported.
 */
#include "Modules/XR/Subsystems/Input/XRInputManager.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    XRInputManager* s_Manager = nullptr;

    // Differs from both 0 and 1, so a button that no device reported can be told from a released
    // one.
    constexpr uint8_t kNotReported = 255;

    // One usage and where it goes for each hand. The type uses the feature type values: 1 is
    // binary, 3 one axis, 4 two axes. Indices are button numbers for type 1 and zero-based axes
    // otherwise; a second index of -1 means there is no second value.
    struct HandRow
    {
        const char* usage;
        int32_t type;
        int32_t leftIndex, leftSecond;
        bool invertY;
        float leftWeight;
        int32_t rightIndex, rightSecond;
        float rightWeight;
    };
    // Buttons and axes are numbered apart: 12 is an axis for IndexTouch but a button for
    // PrimaryTouch. Some usages share a target on purpose of the table's layout, such as
    // Primary2DAxisClick and 2DAxisClick, both 8 on the left and 9 on the right.
    const HandRow kHandRows[] = {
        {"Primary2DAxis", 4, 0, 1, true, 0, 3, 4, 0},
        {"DPad", 4, 5, 6, false, 0, 5, 6, 0},
        {"Trigger", 3, 8, -1, false, -1.0f, 9, -1, 1.0f},
        {"Grip", 3, 10, -1, false, 0, 11, -1, 0},
        {"IndexTouch", 3, 12, -1, false, 0, 13, -1, 0},
        {"ThumbTouch", 3, 14, -1, false, 0, 15, -1, 0},
        {"Secondary2DAxis", 4, 16, 17, true, 0, 18, 19, 0},
        {"IndexFinger", 3, 20, -1, false, 0, 21, -1, 0},
        {"MiddleFinger", 3, 22, -1, false, 0, 23, -1, 0},
        {"RingFinger", 3, 24, -1, false, 0, 25, -1, 0},
        {"PinkyFinger", 3, 26, -1, false, 0, 27, -1, 0},
        {"PrimaryButton", 1, 2, -1, false, 0, 0, -1, 0},
        {"PrimaryTouch", 1, 12, -1, false, 0, 10, -1, 0},
        {"SecondaryButton", 1, 3, -1, false, 0, 1, -1, 0},
        {"SecondaryTouch", 1, 13, -1, false, 0, 11, -1, 0},
        {"GripButton", 1, 4, -1, false, 0, 5, -1, 0},
        {"TriggerButton", 1, 14, -1, false, 0, 15, -1, 0},
        {"MenuButton", 1, 6, -1, false, 0, 7, -1, 0},
        {"Primary2DAxisClick", 1, 8, -1, false, 0, 9, -1, 0},
        {"Primary2DAxisTouch", 1, 16, -1, false, 0, 17, -1, 0},
        {"Thumbrest", 1, 18, -1, false, 0, 19, -1, 0},
        {"2DAxisClick", 1, 8, -1, false, 0, 9, -1, 0},
        {"2DAxisTouch", 1, 16, -1, false, 0, 17, -1, 0},
    };
    static_assert(sizeof(kHandRows) / sizeof(kHandRows[0]) == 23, "23 hand usages");

    constexpr int32_t kCombinedTriggerAxis = 2;

    // The joystick row of a device name (1 + its place in the list, added when missing).
    int32_t JoystickRow(InputManager& input, const char* name)
    {
        // The added 1 keeps row 0 free for the merged state of all joysticks.
        return input.FindDeviceName(name, true) + 1;
    }
}

XRInputManager& XRInputManager::Get()
{
    if (s_Manager == nullptr)
        s_Manager = TRELM_NEW(XRInputManager, kMemVR)();
    return *s_Manager;
}

XRInputManager* XRInputManager::GetIfCreated()
{
    // Never creates the manager; null before the first Get and after Destroy.
    return s_Manager;
}

void XRInputManager::Destroy()
{
    XRInputManager* manager = s_Manager;
    // Cleared before the delete, so GetIfCreated cannot hand out a manager that is being
    // destroyed.
    s_Manager = nullptr;
    TRELM_DELETE(manager, kMemVR);
}

XRInputManager::XRInputManager()
    : devices(kMemVR)
{
    memset(buttonStates, kNotReported, sizeof(buttonStates));
    // Runs after the button states are set. s_Manager is still null during construction, so code
    // reached from here must not call Get, which would construct a second manager.
    ReplayConnectedDevices();
}

void XRInputManager::OnReset()
{
    // With both snapshots unreported, the next update has no earlier press to compare with.
    memset(buttonStates, kNotReported, sizeof(buttonStates));
    currentFrame = 0;
}

void XRInputManager::OnDeviceConnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    Device* record = nullptr;
    // The record is made with the first mapping, so a device with no usable usage gets neither a
    // record nor a joystick name. The pointer into devices stays valid because nothing else is
    // added to the list during this call.
    auto add = [&](const XRInputMapping& mapping) {
        if (record == nullptr)
        {
            Device& created = devices.emplace_back();
            created.deviceId = definition->deviceId;
            created.definition = definition;
            record = &created;
            if (InputManager* input = GetInputManagerPtr())
            {
                input->FindDeviceName(definition->deviceName.c_str(), true);
                input->SetDeviceNameValue(definition->deviceName.c_str(), 1);
            }
        }
        record->mappings.push_back(mapping);
    };
    char usage[32];
    for (int32_t n = 0; n < kButtonCount; ++n)
    {
        snprintf(usage, sizeof(usage), "ButtonId%d", n);
        const uint32_t feature = definition->FindFeatureByUsage(usage);
        // A usage on a feature of another type is passed over.
        if (definition->GetFeatureType(feature) == 1)
            add({int32_t(feature), 1, n, -1, false, 0.0f});
    }
    for (int32_t n = 1; n <= InputManager::kJoystickAxisCount; ++n)
    {
        // Axis usages count from 1 and joystick axes from 0: a two-axis feature with AxisId3 fills
        // axes 2 and 3.
        snprintf(usage, sizeof(usage), "AxisId%d", n);
        const uint32_t feature = definition->FindFeatureByUsage(usage);
        const int32_t type = definition->GetFeatureType(feature);
        // A two-axis feature of a generic usage sends its second value as it is.
        if (type == 3 || type == 4)
            add({int32_t(feature), type, n - 1, type == 4 && n < InputManager::kJoystickAxisCount ? n : -1, false, 0.0f});
    }
    // Only roles 2 (left) and 3 (right) use the hand table, in addition to any generic mappings
    // made above.
    const bool left = definition->deviceRole == 2;
    if (left || definition->deviceRole == 3)
        for (const HandRow& row : kHandRows)
        {
            const uint32_t feature = definition->FindFeatureByUsage(row.usage);
            if (definition->GetFeatureType(feature) != row.type)
                continue;
            add({int32_t(feature), row.type, left ? row.leftIndex : row.rightIndex, left ? row.leftSecond : row.rightSecond, row.invertY,
                 left ? row.leftWeight : row.rightWeight});
        }
}

void XRInputManager::OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].deviceId == definition->deviceId)
        {
            if (InputManager* input = GetInputManagerPtr())
                input->SetDeviceNameValue(definition->deviceName.c_str(), 0);
            // Drops the definition pointer along with the record. The erase shifts the later
            // elements, so the loop ends here.
            devices.erase(devices.begin() + i);
            return;
        }
}

void XRInputManager::OnUpdate(uint32_t updateKind)
{
    // Returns before the snapshots are swapped, so skipped updates leave the button history as it
    // was.
    if (updateKind != 0 || devices.empty())
        return;
    InputManager* input = GetInputManagerPtr();
    const int current = currentFrame;
    // Wipes only this update's snapshot; the other one still holds the previous update for the
    // comparison below.
    for (auto& pair : buttonStates)
        pair[current] = kNotReported;
    float sum = 0.0f;
    bool weighted = false;
    for (const Device& device : devices)
    {
        const TrelmXRInputDeviceDefinition& definition = *device.definition;
        const int32_t row = input != nullptr ? JoystickRow(*input, definition.deviceName.c_str()) : 0;
        if (input != nullptr)
            input->SetDeviceNameValue(definition.deviceName.c_str(), 1);
        for (const XRInputMapping& mapping : device.mappings)
        {
            const uint32_t feature = uint32_t(mapping.featureIndex);
            if (mapping.featureType == 4)
            {
                Vector2f value(0, 0);
                // A failed read skips the mapping, so the axis is not overwritten with the zero
                // default.
                if (!definition.state.TryGetAxis2D(definition, feature, value))
                    continue;
                if (input != nullptr)
                {
                    input->SetJoystickAxisValue(row, mapping.index, value.x);
                    input->SetJoystickAxisValue(row, mapping.secondIndex, mapping.invertY ? -value.y : value.y);
                }
            }
            else if (mapping.featureType == 3)
            {
                float value = 0;
                if (!definition.state.TryGetAxis1D(definition, feature, value))
                    continue;
                if (mapping.triggerWeight != 0.0f)
                    weighted = true;
                // The left trigger counts negative and the right positive: left 0.75 and right
                // 0.25 give -0.5.
                sum += mapping.triggerWeight * value;
                if (input != nullptr)
                    input->SetJoystickAxisValue(row, mapping.index, value);
            }
            else if (mapping.featureType == 1)
            {
                bool pressed = false;
                if (!definition.state.TryGetBinary(definition, feature, pressed))
                    continue;
                if (input != nullptr)
                    input->SetKeyState(JoystickButtonToKey(row, mapping.index), pressed);
                if (mapping.index >= 0 && mapping.index < kButtonCount)
                {
                    uint8_t& byte = buttonStates[mapping.index][current];
                    // The first report must replace the marker, since 255 | 1 stays 255 and would
                    // not count as pressed. Later reports are OR-ed in, so one device holding the
                    // button is enough.
                    byte = byte == kNotReported ? uint8_t(pressed) : uint8_t(byte | uint8_t(pressed));
                }
            }
        }
    }
    if (input != nullptr)
    {
        if (weighted)
        {
            // Several devices of the same hand can push the sum past the axis range; two right
            // triggers at 1 give 2, cut to 1.
            const float combined = std::clamp(sum, -1.0f, 1.0f);
            // Written after all mappings, so the combined value replaces whatever a mapping put on
            // axis 2 in this update.
            for (const Device& device : devices)
                input->SetJoystickAxisValue(JoystickRow(*input, device.definition->deviceName.c_str()), kCombinedTriggerAxis, combined);
        }
        // Only changes are sent to row 0. A button that was 1 and is now unreported differs from
        // its last state and is sent as released.
        for (int32_t n = 0; n < kButtonCount; ++n)
            if (buttonStates[n][current] != buttonStates[n][1 - current])
                input->SetKeyState(JoystickButtonToKey(0, n), buttonStates[n][current] == 1);
        // Comes last so that it works on the axis values of this update, the combined trigger
        // included.
        input->CombineJoystickAxes();
    }
    // Swaps the snapshots even without an input manager, making this update the previous one for
    // the next.
    currentFrame = 1 - current;
}
