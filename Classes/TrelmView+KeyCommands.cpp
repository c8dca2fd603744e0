#include "Classes/TrelmView.h"

#include "Classes/TrelmKeyCommands.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/KeyReporting.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputKeyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "Runtime/Input/InputManager.h"

namespace
{
    std::vector<UIKeyCommand>* s_KeyCommands = nullptr; // for the life of the process
}

const std::vector<UIKeyCommand>* TrelmView::keyCommands()
{
    releaseButton();
    // Typing belongs to the on-screen keyboard's text field while it is open.
    if (IPhoneKeyboardGetStatus() == KeyboardStatus::Visible)
        return nullptr;
    if (s_KeyCommands == nullptr)
        createKeyboard();
    return s_KeyCommands;
}

void TrelmView::createKeyboard()
{
    if (s_KeyCommands == nullptr)
        s_KeyCommands = new std::vector<UIKeyCommand>(TrelmBuildKeyCommands());
}

void TrelmView::handleCommand(const UIKeyCommand& command)
{
    releaseButton();
    if (NewInputState* state = GetNewInputState())
        NewInputKeyCommandText(*state, command);
    const int32_t code = TrelmKeyCodeForCommand(command);
    ReportKeyEvent(code, true);
    m_HeldKey = code;
    // The key of a shifted letter is "left shift"; the letter itself still belongs to the text.
    const char ch = command.input.size() == 1 ? command.input[0] : '\0';
    if ((command.modifierFlags & UIKeyModifierShift) && ch >= 'A' && ch <= 'Z')
        if (InputManager* input = GetInputManagerPtr())
            input->AppendInputString(std::string_view(&ch, 1));
}

void TrelmView::releaseButton()
{
    if (m_HeldKey == 0)
        return;
    const int32_t code = m_HeldKey;
    m_HeldKey = 0;
    ReportKeyEvent(code, false);
}
