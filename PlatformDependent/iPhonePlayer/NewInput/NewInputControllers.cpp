/*
 * Keeps one record per registered controller and sends its whole state whenever an element
 * changes. Start-up registers the controllers present and then observes connects and disconnects,
 * both of which end in RefreshControllers, where the framework's list is matched against the
 * records. The handlers installed by SetUpRecord write the changed fields into the record's event
 * buffer and queue it, so untouched fields keep their last values. Handlers and observers look the
 * state up on each call and do nothing without one. Stopping ends only the observing; the records
 * last until a refresh drops them or NewInputFreeControllerRecords runs.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputControllers.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputSystem.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/GameController/GameController.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>
#include <vector>

namespace
{
    // Byte offsets in the event: a 32-bit button mask, then 16 floats of button values (28 + 16 *
    // 4 = 92), then four axis floats that end at 108, the event size.
    constexpr size_t kButtonsOffset = 24;
    constexpr size_t kButtonValuesOffset = 28;
    constexpr size_t kAxesOffset = 92;

    // A linear search, because the map is keyed by device id and not by controller. Null when the
    // controller has no record.
    NewInputControllerRecord* FindRecordOf(NewInputState& state, const GCController* controller)
    {
        for (auto& entry : state.controllers)
            if (entry.second->controller == controller)
                return entry.second;
        return nullptr;
    }

    // Updates the button's mask bit and its value together. For kControllerB (13) pressed at 0.5,
    // bit 13 is set and 0.5 goes to byte 28 + 4 * 13 = 80. The value is stored as given, so a
    // half-pulled trigger keeps its analogue reading.
    void SetButton(NewInputControllerRecord& record, int button, bool pressed, float value)
    {
        uint32_t buttons;
        std::memcpy(&buttons, record.event + kButtonsOffset, sizeof(buttons));
        if (pressed)
            buttons |= 1u << button;
        else
            buttons &= ~(1u << button);
        PutInputEventField(record.event, kButtonsOffset, buttons);
        PutInputEventField(record.event, kButtonValuesOffset + 4 * size_t(button), value);
    }

    void SetButton(NewInputControllerRecord& record, int button, const GCControllerButtonInput& input)
    {
        SetButton(record, button, input.isPressed, input.value);
    }

    void QueueState(NewInputControllerRecord& record)
    {
        // Stamped at each send; size, device id and format stay as AddController wrote them.
        PutInputEventField(record.event, 12, NativeInputSystem::GetHighPrecisionTime());
        NativeInputSystem::QueueEvent(record.event);
    }

    // The controller is only compared with the records', never reached through: a record may be
    // gone while the controller still holds this handler.
    void OnElementChanged(const GCController* controller, const GCControllerElement* element)
    {
        NewInputState* state = GetNewInputState();
        NewInputControllerRecord* record = state != nullptr ? FindRecordOf(*state, controller) : nullptr;
        if (record == nullptr)
            return;
        const auto found = record->elements.find(element);
        if (found == record->elements.end())
            return;
        const NewInputControllerRecord::Element entry = found->second;
        switch (entry.kind)
        {
        // The casts in this switch are unchecked: they rely on the kind stored for this address
        // when the record was mapped, so a mapping must name the element's real type.
        case NewInputControllerRecord::kButton: SetButton(*record, entry.index, *static_cast<const GCControllerButtonInput*>(element)); break;
        case NewInputControllerRecord::kDirectionPad:
        {
            const GCControllerDirectionPad& pad = *static_cast<const GCControllerDirectionPad*>(element);
            // All four directions are rewritten at once, so a roll from left to right goes out as
            // one event and leaves no stale bit.
            SetButton(*record, kControllerDpadUp, pad.up);
            SetButton(*record, kControllerDpadDown, pad.down);
            SetButton(*record, kControllerDpadLeft, pad.left);
            SetButton(*record, kControllerDpadRight, pad.right);
            break;
        }
        case NewInputControllerRecord::kThumbstick:
        {
            // The values as given: up is positive.
            const GCControllerDirectionPad& stick = *static_cast<const GCControllerDirectionPad*>(element);
            // The left stick (4) fills axes 0 and 1 at bytes 92 and 96, the right one (5) axes 2
            // and 3 at bytes 100 and 104.
            const size_t axis = entry.index == 4 ? 0 : 2;
            PutInputEventField(record->event, kAxesOffset + 4 * axis, stick.xAxis.value);
            PutInputEventField(record->event, kAxesOffset + 4 * (axis + 1), stick.yAxis.value);
            break;
        }
        }
        QueueState(*record);
    }

    void OnPause(const GCController* controller)
    {
        NewInputState* state = GetNewInputState();
        NewInputControllerRecord* record = state != nullptr ? FindRecordOf(*state, controller) : nullptr;
        if (record == nullptr)
            return;
        SetButton(*record, kControllerPause, true, 1.0f);
        QueueState(*record);
        // The pause handler reports no release, so one is made here. Without it the bit would stay
        // in the buffer and go out with every later state.
        SetButton(*record, kControllerPause, false, 0.0f);
        QueueState(*record);
    }

    // Elements are keyed by their address inside the profile, the same address the change handler
    // is given. The d-pad's index is not used.
    void MapGamepad(NewInputControllerRecord& record, GCGamepad& pad)
    {
        record.elements[&pad.buttonA] = { NewInputControllerRecord::kButton, kControllerA };
        record.elements[&pad.buttonX] = { NewInputControllerRecord::kButton, kControllerX };
        record.elements[&pad.buttonB] = { NewInputControllerRecord::kButton, kControllerB };
        record.elements[&pad.buttonY] = { NewInputControllerRecord::kButton, kControllerY };
        record.elements[&pad.leftShoulder] = { NewInputControllerRecord::kButton, kControllerLeftShoulder };
        record.elements[&pad.rightShoulder] = { NewInputControllerRecord::kButton, kControllerRightShoulder };
        record.elements[&pad.dpad] = { NewInputControllerRecord::kDirectionPad, 0 };
    }

    void SetUpRecord(NewInputControllerRecord& record)
    {
        GCController* controller = record.controller;
        const GCController* key = controller;
        controller->setControllerPausedHandler([key](GCController*) { OnPause(key); });
        const auto changed = [key](GCGamepad*, GCControllerElement* element) { OnElementChanged(key, element); };
        // The extended profile is preferred, and the basic one is mapped only without it. A
        // controller with neither still has its pause button.
        if (GCExtendedGamepad* extended = controller->extendedGamepad())
        {
            MapGamepad(record, *extended);
            record.elements[&extended->leftTrigger] = { NewInputControllerRecord::kButton, kControllerLeftTrigger };
            record.elements[&extended->rightTrigger] = { NewInputControllerRecord::kButton, kControllerRightTrigger };
            record.elements[&extended->leftThumbstick] = { NewInputControllerRecord::kThumbstick, 4 };
            record.elements[&extended->rightThumbstick] = { NewInputControllerRecord::kThumbstick, 5 };
            extended->setValueChangedHandler(changed);
        }
        else if (GCGamepad* pad = controller->gamepad())
        {
            MapGamepad(record, *pad);
            pad->setValueChangedHandler(changed);
        }
    }

    void AddController(NewInputState& state, GCController* controller)
    {
        NewInputControllerDescription description = {};
        description.interfaceName = "iOS";
        description.type = "iOSGameController";
        description.product = controller->vendorName().empty() ? "Unknown" : controller->vendorName().c_str();
        description.manufacturer = "";
        description.serial = "";
        description.version = "";
        description.controllerType = controller->extendedGamepad() != nullptr ? 1 : 0;
        const int32_t deviceId = RegisterControllerDevice(description);
        if (deviceId == 0) // the engine's limit: it said so itself
            return;
        // Made only once there is a device id, so a refused controller leaves nothing to free.
        // Having no record, it is tried again at the next refresh.
        NewInputControllerRecord* record = TRELM_NEW(NewInputControllerRecord, kMemInput)();
        // Balanced in FreeRecord. While the record holds it, the address cannot pass to another
        // controller and match by mistake.
        controller->retain();
        record->controller = controller;
        record->deviceId = deviceId;
        // Without this the sweep at the end of the same RefreshControllers call would remove the
        // new device.
        record->seen = true;
        InputEventHeader header = { kInputEventState, uint16_t(kNewInputControllerEventSize), uint16_t(deviceId), 0, 0.0 };
        std::memcpy(record->event, &header, sizeof(header));
        PutInputEventField(record->event, 20, InputFourCC('I', 'G', 'C', ' '));
        // Stored before the handlers are installed, since they find the record through this map.
        state.controllers[deviceId] = record;
        SetUpRecord(*record);
    }

    // Does not touch the map: the caller takes the entry out.
    void FreeRecord(NewInputControllerRecord* record)
    {
        NSReleaseAndClear(record->controller);
        TRELM_DELETE(record, kMemInput);
    }

    // The notification's content is not needed, as a refresh compares the full lists. One function
    // therefore serves both notifications, and a repeated one changes nothing.
    void ObserveRefresh(const NSNotification&)
    {
        if (NewInputState* state = GetNewInputState())
            RefreshControllers(*state);
    }
}

void NewInputStartControllers(NewInputState& state)
{
    state.hasControllerClass = GCLoadControllerFramework(kGameControllerFrameworkPath, nullptr);
    if (!state.hasControllerClass)
        return;
    RefreshControllers(state);
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    state.controllerConnectedObserver = center.addObserverForName(GCControllerDidConnectNotification, nullptr, &ObserveRefresh);
    state.controllerDisconnectedObserver = center.addObserverForName(GCControllerDidDisconnectNotification, nullptr, &ObserveRefresh);
}

void RefreshControllers(NewInputState& state)
{
    // Mark and sweep: with records A and B and a present list of B and C, B is marked, C is added
    // already marked, and A stays unmarked and is removed below.
    for (auto& entry : state.controllers)
        entry.second->seen = false;
    // Held: a registration must not see the list change under it.
    std::vector<NSStrong<GCController>> present;
    for (GCController* controller : GCController::controllers())
        present.emplace_back(controller);
    for (const NSStrong<GCController>& controller : present)
    {
        if (NewInputControllerRecord* record = FindRecordOf(state, controller.get()))
            record->seen = true;
        else
            AddController(state, controller.get());
    }
    for (auto it = state.controllers.begin(); it != state.controllers.end();)
    {
        if (it->second->seen)
        {
            ++it;
            continue;
        }
        // Read before the erase, which destroys the entry. The record leaves the map first, so a
        // lookup during the removal no longer finds it, and it is freed last because its device id
        // is still needed.
        NewInputControllerRecord* record = it->second;
        it = state.controllers.erase(it);
        NativeInputSystem::RemoveDevice(record->deviceId, -1.0);
        FreeRecord(record);
    }
}

void NewInputStopControllers(NewInputState& state)
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // Zero means no observer, as after a start without the framework. Zeroing both ids below lets
    // a second call pass without effect.
    if (state.controllerConnectedObserver != 0)
        center.removeObserver(state.controllerConnectedObserver);
    if (state.controllerDisconnectedObserver != 0)
        center.removeObserver(state.controllerDisconnectedObserver);
    state.controllerConnectedObserver = 0;
    state.controllerDisconnectedObserver = 0;
}

void NewInputFreeControllerRecords(NewInputState& state)
{
    // Unlike a refresh, this sends no device removal. The loop leaves dangling pointers in the
    // map, so the clear has to follow at once.
    for (auto& entry : state.controllers)
        FreeRecord(entry.second);
    state.controllers.clear();
}
