/*
 * Turns SDL controller events into changes on GCController objects and tells each controller which
 * element changed. HandleEvent is the way in: added and removed events go to Add and Remove, while
 * button and axis events look up their pad by instance id, write the new values and then notify.
 * Values are written before the notification, so whoever it reaches reads the new state. The map
 * m_Pads owns both halves of a pad, the SDL handle and the controller reference, and Remove gives
 * both back.
 */
#include "Platform/Host/HostSDLControllers.h"

#include "Platform/GameController/GameController.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace
{
    // Returns a pointer into the pad itself, so the caller writes the live state. Null means that
    // the button has no element here, and its event changes nothing.
    GCControllerButtonInput* ButtonFor(GCExtendedGamepad& pad, int button)
    {
        switch (button)
        {
        case SDL_CONTROLLER_BUTTON_A: return &pad.buttonA;
        case SDL_CONTROLLER_BUTTON_B: return &pad.buttonB;
        case SDL_CONTROLLER_BUTTON_X: return &pad.buttonX;
        case SDL_CONTROLLER_BUTTON_Y: return &pad.buttonY;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return &pad.dpad.up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return &pad.dpad.down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return &pad.dpad.left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return &pad.dpad.right;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return &pad.leftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return &pad.rightShoulder;
        default: return nullptr;
        }
    }

    // Compares addresses, not values, so the button must come from this same pad.
    bool IsDirection(const GCExtendedGamepad& pad, const GCControllerButtonInput* button)
    {
        return button == &pad.dpad.up || button == &pad.dpad.down || button == &pad.dpad.left || button == &pad.dpad.right;
    }

    // The negative side of a 16-bit axis is one step longer: -32768 / 32767 is just below -1, and
    // the clamp brings it back to -1.
    float Normalised(int16_t value)
    {
        return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
    }
}

bool HostSDLControllers::Open()
{
    // A second Open succeeds without another SDL_InitSubSystem. SDL counts those calls, and Close
    // quits the subsystem once.
    if (m_Open)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    m_Open = true;
    GCSetControllerBackEnd(true);
    // Controllers present at start arrive as added events.
    return true;
}

void HostSDLControllers::Close()
{
    if (!m_Open)
        return;
    // Remove erases the entry, so the loop starts from begin() each time instead of advancing an
    // iterator that is gone. The handles are closed here while the SDL subsystem is still up.
    while (!m_Pads.empty())
        Remove(m_Pads.begin()->first);
    GCSetControllerBackEnd(false);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_Open = false;
}

void HostSDLControllers::Add(int deviceIndex)
{
    // The device index is just a position in SDL's current list. The instance id read below stays
    // with the device while it is connected, and later events carry it, so it is the map key.
    SDL_GameController* sdl = SDL_GameControllerOpen(deviceIndex);
    if (sdl == nullptr)
        return;
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl));
    // SDL counts opens of the same device. Closing here undoes the extra open and leaves the pad
    // already in the map working.
    if (m_Pads.count(id) != 0)
    {
        SDL_GameControllerClose(sdl);
        return;
    }
    const char* name = SDL_GameControllerName(sdl);
    // SDL may have no name for the device. The reference made by new belongs to the map entry
    // until Remove releases it.
    GCController* controller = new GCController(name != nullptr ? name : "", true, GCController::Profile::kExtended);
    GCController::hostConnect(controller);
    m_Pads[id] = Pad{ sdl, controller };
}

void HostSDLControllers::Remove(int instanceId)
{
    auto found = m_Pads.find(instanceId);
    if (found == m_Pads.end())
        return;
    // The pad is copied and its entry erased first, so any code that runs during the disconnect no
    // longer finds it in the map. The controller is released after the disconnect, which still
    // uses it.
    const Pad pad = found->second;
    m_Pads.erase(found);
    GCController::hostDisconnect(pad.controller);
    pad.controller->release();
    SDL_GameControllerClose(pad.sdl);
}

bool HostSDLControllers::HandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    // "which" changes meaning between these two events: a device index when added, an instance id
    // when removed.
    case SDL_CONTROLLERDEVICEADDED: Add(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Remove(event.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        auto found = m_Pads.find(event.cbutton.which);
        // The event is still a controller's, so it counts as handled even though its pad is not in
        // the map.
        if (found == m_Pads.end())
            return true;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        GCController* controller = found->second.controller;
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START)
        {
            if (down) // the handler may disconnect the controller: hostPressPause holds it
                controller->hostPressPause();
            return true;
        }
        // The dereference relies on Add, which makes its controllers with the extended profile.
        GCExtendedGamepad& pad = *controller->extendedGamepad();
        if (GCControllerButtonInput* button = ButtonFor(pad, event.cbutton.button))
        {
            button->isPressed = down;
            button->value = down ? 1.0f : 0.0f;
            // The axes follow from the opposing directions: right alone gives 1, left alone -1,
            // both together 0.
            pad.dpad.xAxis.value = pad.dpad.right.value - pad.dpad.left.value;
            pad.dpad.yAxis.value = pad.dpad.up.value - pad.dpad.down.value;
            // A direction is reported as the whole D-pad, other buttons as themselves.
            controller->hostElementChanged(IsDirection(pad, button) ? static_cast<GCControllerElement*>(&pad.dpad) : button);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
    {
        auto found = m_Pads.find(event.caxis.which);
        if (found == m_Pads.end())
            return true;
        GCController* controller = found->second.controller;
        GCExtendedGamepad& pad = *controller->extendedGamepad();
        const float value = Normalised(event.caxis.value);
        GCControllerElement* changed = nullptr;
        switch (event.caxis.axis)
        {
        case SDL_CONTROLLER_AXIS_LEFTX: pad.leftThumbstick.xAxis.value = value; changed = &pad.leftThumbstick; break;
        case SDL_CONTROLLER_AXIS_LEFTY: pad.leftThumbstick.yAxis.value = -value; changed = &pad.leftThumbstick; break; // SDL's y is down
        case SDL_CONTROLLER_AXIS_RIGHTX: pad.rightThumbstick.xAxis.value = value; changed = &pad.rightThumbstick; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: pad.rightThumbstick.yAxis.value = -value; changed = &pad.rightThumbstick; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        {
            GCControllerButtonInput& trigger = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? pad.leftTrigger : pad.rightTrigger;
            // Triggers have no negative side. Any value above 0 counts as pressed: a reading of
            // 16384 gives about 0.5 and pressed.
            trigger.value = std::max(0.0f, value);
            trigger.isPressed = trigger.value > 0.0f;
            changed = &trigger;
            break;
        }
        default: break;
        }
        // An axis without an element here leaves this null, and nobody is notified.
        if (changed != nullptr)
            controller->hostElementChanged(changed);
        return true;
    }
    default: return false;
    }
}
