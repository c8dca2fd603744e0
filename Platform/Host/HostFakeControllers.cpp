/*
 * Plays pad events from an input file on fake extended controllers. A connect event fills a slot
 * of s_Pads; later button and stick events find the controller there, change its element values
 * and then report the change to it; a disconnect empties the slot. InstallHostFakeControllers
 * switches the controller back end on, and RemoveHostFakeControllers empties the slots before
 * switching it off.
 */
#include "Platform/Host/HostFakeControllers.h"

#include "Platform/GameController/GameController.h"
#include "Platform/Host/HostInputFile.h"

#include <string>

namespace
{
    // Indexed by the event's pad number. Null means not connected; a filled slot owns the
    // reference that new gave it.
    GCController* s_Pads[kHostPadCount] = {};

    GCControllerButtonInput* ButtonOf(GCExtendedGamepad& pad, int index)
    {
        // Same order as kHostPadButtonNames: index 4 is "up" and gives dpad.up. The last name,
        // "pause" at index 12, lies past these 12 entries and gives null.
        GCControllerButtonInput* const buttons[] = { &pad.buttonA, &pad.buttonB, &pad.buttonX, &pad.buttonY, &pad.dpad.up,
            &pad.dpad.right, &pad.dpad.down, &pad.dpad.left, &pad.leftShoulder, &pad.rightShoulder, &pad.leftTrigger,
            &pad.rightTrigger };
        return index < int(sizeof(buttons) / sizeof(buttons[0])) ? buttons[index] : nullptr;
    }

    void SetButton(GCController* controller, const std::string& name, double value)
    {
        GCExtendedGamepad& pad = *controller->extendedGamepad();
        for (int i = 0; i < kHostPadButtonCount; ++i)
        {
            if (name != kHostPadButtonNames[i])
                continue;
            GCControllerButtonInput* button = ButtonOf(pad, i);
            if (button == nullptr) // pause: a press runs the handler
            {
                if (value > 0)
                    controller->hostPressPause();
                return;
            }
            button->value = float(value);
            // Any value above 0 counts as pressed, so a trigger at 0.1 does.
            button->isPressed = value > 0;
            // The d-pad's axes follow its directions.
            pad.dpad.xAxis.value = pad.dpad.right.value - pad.dpad.left.value;
            // Up 1 with down 0 gives 1; both held at 1 cancel to 0.
            pad.dpad.yAxis.value = pad.dpad.up.value - pad.dpad.down.value;
            const bool direction = button == &pad.dpad.up || button == &pad.dpad.down || button == &pad.dpad.left || button == &pad.dpad.right;
            // A direction is reported as a change of the d-pad, another button as itself. The
            // values are set first so that a handler reads the new ones.
            controller->hostElementChanged(direction ? static_cast<GCControllerElement*>(&pad.dpad) : button);
            return;
        }
    }
}

void InstallHostFakeControllers()
{
    GCSetControllerBackEnd(true);
}

void RemoveHostFakeControllers()
{
    for (GCController*& pad : s_Pads)
        if (pad != nullptr)
        {
            // Disconnect while the slot's reference still keeps the controller alive, then give
            // that reference up.
            GCController::hostDisconnect(pad);
            pad->release();
            pad = nullptr;
        }
    GCSetControllerBackEnd(false);
}

bool DeliverHostPadEvent(const HostInputEvent& event)
{
    if (event.pad < 0 || event.pad >= kHostPadCount)
        return false;
    // A reference to the slot, so the assignments below fill or empty the table itself.
    GCController*& pad = s_Pads[event.pad];
    switch (event.padAction)
    {
    case HostInputEvent::PadAction::kConnect:
        if (pad != nullptr)
            return false;
        pad = new GCController("Fake Pad " + std::to_string(event.pad), true, GCController::Profile::kExtended);
        GCController::hostConnect(pad);
        return true;
    case HostInputEvent::PadAction::kDisconnect:
        if (pad == nullptr)
            return false;
        GCController::hostDisconnect(pad);
        pad->release();
        pad = nullptr;
        return true;
    case HostInputEvent::PadAction::kButton:
    {
        if (pad == nullptr)
            return false;
        // A pause handler may disconnect the pad.
        NSStrong<GCController> hold(pad);
        SetButton(hold.get(), event.key, event.x);
        return true;
    }
    case HostInputEvent::PadAction::kStick:
    {
        if (pad == nullptr)
            return false;
        NSStrong<GCController> hold(pad);
        GCExtendedGamepad& gamepad = *pad->extendedGamepad();
        GCControllerDirectionPad& stick = event.key == "left" ? gamepad.leftThumbstick : gamepad.rightThumbstick;
        stick.xAxis.value = float(event.x);
        stick.yAxis.value = float(event.y);
        hold->hostElementChanged(&stick);
        return true;
    }
    }
    return false;
}
