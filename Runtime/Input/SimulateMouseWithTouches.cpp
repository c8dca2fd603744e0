// The touch-to-mouse bridge of the input manager (declared in InputManager.h).

#include "Runtime/Input/InputManager.h"

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/NativeTouch.h"

#include <algorithm>

namespace
{
    constexpr int kSimulatedButtons = 3;
    // Button 2 changes its key state but produces no events.
    constexpr int kEventButtons = 2;
    // Where a released or cancelled pointer goes, so nothing stays under it.
    constexpr float kOffScreen = 3.4028235e38f;

    // What the previous call saw.
    struct SimulatedMouseState
    {
        int activeTouches = 0;
        bool pressed[kEventButtons] = {};
        float position[2] = {};
    };
    // One state for the process, shared by all display indices. It outlives the input manager, so
    // a new manager does not reset it.
    SimulatedMouseState s_Previous;

    void QueueMouseEvent(const InputManager& input, const PublishedTouches& published, InputEventType type, int button, int displayIndex)
    {
        InputEvent event;
        event.Init(displayIndex);
        event.m_Type = type;
        event.m_Button = button;
        event.m_MousePosition[0] = input.GetMousePosition()[0];
        // Input positions count y from the bottom and events from the top: with a height of 600, y
        // 200 becomes 400.
        event.m_MousePosition[1] = float(published.screenHeight) - input.GetMousePosition()[1];
        event.m_Delta[0] = input.GetMouseDelta()[0];
        event.m_Delta[1] = input.GetMouseDelta()[1];
        event.m_Pressure = 1.0f;
        event.m_ClickCount = 1;
        // Reads at most the first activeCount entries and never past the array. With no active
        // touch the click count stays 1.
        const int read = published.touches != nullptr ? std::min(published.activeCount, published.count) : 0;
        for (int i = 0; i < read; ++i)
            event.m_ClickCount = std::max(event.m_ClickCount, published.touches[i].tapCount);
        GetGUIEventManager().QueueEvent(event);
    }
}

// Works in a fixed order: key states, then pointer position, then one movement event, then press
// and release events. The events read position and delta back from the input manager, so those
// must be set first. Without an input manager it returns early and the remembered state stays as
// it was.
void SimulateMouseWithTouches(int displayIndex, const PublishedTouches& published)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;

    const int active = published.activeCount;
    bool pressed[kSimulatedButtons];
    for (int button = 0; button < kSimulatedButtons; ++button)
    {
        // Two active touches hold buttons 0 and 1. A key is released only if the previous call
        // held it, so calls without touches leave the mouse keys alone.
        pressed[button] = button < active;
        if (pressed[button])
            input->SetKeyState(kFirstMouseButtonKey + button, true);
        else if (button < s_Previous.activeTouches)
            input->SetKeyState(kFirstMouseButtonKey + button, false);
    }
    s_Previous.activeTouches = active;

    // The mean position of the direct and stylus touches; a cancelled touch sends the pointer
    // off screen.
    float sum[2] = { 0.0f, 0.0f };
    int summed = 0;
    bool cancelled = false;
    // This count includes ended touches, so a lifting finger still contributes its last position
    // even though it no longer holds a button.
    const int count = published.touches != nullptr ? published.count : 0;
    for (int i = 0; i < count; ++i)
    {
        const NativeTouch& touch = published.touches[i];
        if (touch.phase == kTouchCanceled)
        {
            cancelled = true;
            break;
        }
        if (touch.type == NativeTouchType::kIndirect)
            continue;
        sum[0] += touch.position[0];
        sum[1] += touch.position[1];
        ++summed;
    }
    // With neither condition met the pointer stays put; this also avoids dividing by zero.
    if (cancelled || summed > 0)
    {
        const float x = cancelled ? kOffScreen : sum[0] / float(summed);
        const float y = cancelled ? kOffScreen : sum[1] / float(summed);
        input->SetMousePosition(x, y);
        // Measured from the position this function last set, not from the input manager's current
        // one.
        input->SetMouseDelta(x - s_Previous.position[0], y - s_Previous.position[1]);
        input->SetMouseScrollDelta(0.0f, 0.0f);
        s_Previous.position[0] = x;
        s_Previous.position[1] = y;
    }

    const float* delta = input->GetMouseDelta();
    const float* scroll = input->GetMouseScrollDelta();
    // Compares squared lengths, so movement or scrolling must exceed about 0.001.
    if (delta[0] * delta[0] + delta[1] * delta[1] + scroll[0] * scroll[0] + scroll[1] * scroll[1] > 1e-6f)
    {
        InputEventType type = kEventMouseMove;
        int button = 0;
        for (int b = 0; b < kEventButtons; ++b)
        {
            // Needs the button held in both calls, so the call that presses it reports a move, not
            // a drag. With both buttons held, button 1 wins.
            if (s_Previous.pressed[b] && pressed[b])
            {
                type = kEventMouseDrag;
                button = b;
            }
        }
        QueueMouseEvent(*input, published, type, button, displayIndex);
    }

    for (int button = 0; button < kEventButtons; ++button)
    {
        if (pressed[button] == s_Previous.pressed[button])
            continue;
        QueueMouseEvent(*input, published, pressed[button] ? kEventMouseDown : kEventMouseUp, button, displayIndex);
        if (!pressed[button])
        {
            InputEvent away;
            away.Init(displayIndex);
            away.m_Type = kEventMouseUp;
            away.m_Button = 0;
            away.m_MousePosition[0] = kOffScreen;
            away.m_MousePosition[1] = kOffScreen;
            GetGUIEventManager().QueueEvent(away);
        }
        // Updated only now because the drag check above needs the earlier value.
        s_Previous.pressed[button] = pressed[button];
    }
}
