/*
 * Fans one hardware key change out to as many as three receivers, in order: the new input state,
 * the input manager and the GUI event queue. The first two are skipped when their pointer is null,
 * but the GUI event is queued regardless.
 */
#include "PlatformDependent/iPhonePlayer/KeyReporting.h"

#include "PlatformDependent/iPhonePlayer/NewInput/NewInputKeyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

#include <cstring>

void ReportKeyEvent(int32_t code, bool down)
{
    if (NewInputState* state = GetNewInputState())
        NewInputKeyboardKey(*state, code, down);
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetKeyState(code, down);

    InputEvent event;
    event.m_Type = down ? kEventKeyDown : kEventKeyUp;
    event.m_KeyCode = uint16_t(code);
    if (code >= 1 && code <= 127)
    {
        const char* name = KeyToString(code);
        // A one-character key name supplies the event's character, otherwise the code itself does.
        // The unsigned cast keeps a byte above 127 from turning negative in int16_t.
        event.m_Character = int16_t(std::strlen(name) == 1 ? (unsigned char)name[0] : code);
        if (down && input != nullptr)
        {
            const char typed = char(code);
            input->AppendInputString(std::string_view(&typed, 1));
        }
    }
    else
        event.m_Character = 0;
    GetGUIEventManager().QueueEvent(event);
}

void ReportJoystickAxis(int32_t row, int32_t column, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxisValue(row, column, value);
}
