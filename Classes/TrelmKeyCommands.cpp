/*
 * Turns key names from the host into key commands, and key commands into engine key codes. The
 * list offered by the view and the name lookup draw on the same character tables, so a name that
 * finds a command finds one of the list. The code lookup goes the other way, from a command's
 * input and flags to a single key. Host key lines arrive through the installed receiver, which
 * finds the key window's root view, gives it the command for a pressed name and passes a release
 * on without one.
 */
#include "Classes/TrelmKeyCommands.h"

#include "Classes/TrelmView.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Input/KeyNames.h"

#include <cstring>
#include <string>

namespace
{
    // The plain characters, in the list's order (the backslash twice, as the list has it).
    const char kPlainCharacters[] = "1234567890-=qwertyuiop[]asdfghjkl;'\\`zxcvbnm,./!@#$%^&*()_+{}:\"|<>?~ \t\r\b\\";
    // NumericPadKey has an answer for each of these characters; a new one needs a case there, or
    // it would report its plain key.
    const char kNumericPadCharacters[] = "1234567890-=*+/.\r";
    const char kShiftedLetters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
    const char kHandleCommand[] = "handleCommand:";

    const char* const* SpecialInputs()
    {
        static const char* const inputs[] = { UIKeyInputUpArrow, UIKeyInputDownArrow, UIKeyInputLeftArrow, UIKeyInputRightArrow, UIKeyInputEscape };
        return inputs;
    }
    // Paired by index with SpecialInputs(); both lookups rely on the two orders matching.
    const char* const kSpecialNames[] = { "up", "down", "left", "right", "escape" };
    constexpr int kSpecialCount = 5;

    const UIKeyModifierFlags kModifiersAlone[] = { UIKeyModifierAlphaShift, UIKeyModifierShift, UIKeyModifierControl,
        UIKeyModifierAlternate, UIKeyModifierCommand };
    // Paired by index with kModifiersAlone, so a reordering has to touch both arrays.
    const char* const kModifierNames[] = { "caps lock", "left shift", "left ctrl", "left alt", "left cmd" };

    // Gives the pad's own key for a character, so '5' becomes "[5]" and not the key of the top
    // row. A character the pad lacks keeps the code passed in as otherwise.
    int32_t NumericPadKey(char ch, int32_t otherwise)
    {
        switch (ch)
        {
        case '\r': return StringToKey("enter");
        case '*': return StringToKey("[*]");
        case '+': return StringToKey("[+]");
        case '-': return StringToKey("[-]");
        case '.': return StringToKey("[.]");
        case '/': return StringToKey("[/]");
        case '=': return StringToKey("equals");
        default: break;
        }
        if (ch >= '0' && ch <= '9')
            return StringToKey(std::string("[") + ch + "]");
        return otherwise;
    }

    void ReceiveHostKey(const char* name, bool down)
    {
        // The responder the platform asks: the key window's root view.
        UIWindow* window = UIWindow::keyWindow();
        UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
        TrelmView* view = controller != nullptr && controller->isViewLoaded() ? dynamic_cast<TrelmView*>(controller->view()) : nullptr;
        if (view == nullptr)
            return;
        // Keeps the view alive until the call returns, even if handling the key drops the window's
        // reference to it.
        NSStrong<TrelmView> hold(view);
        if (!down)
        {
            // The name plays no part in a release: the view lets go of whichever key it holds.
            view->releaseButton();
            return;
        }
        UIKeyCommand command;
        if (TrelmKeyCommandForName(name, command))
            view->handleCommand(command);
    }
}

std::vector<UIKeyCommand> TrelmBuildKeyCommands()
{
    std::vector<UIKeyCommand> list;
    list.reserve(73 + 17 + 26 + 11);
    // sizeof counts the terminating zero, so the bound i + 1 stops one short of it and no command
    // gets a zero byte as input.
    for (size_t i = 0; i + 1 < sizeof(kPlainCharacters); ++i)
        list.push_back(UIKeyCommand::keyCommandWithInput(std::string(1, kPlainCharacters[i]), 0, kHandleCommand));
    for (size_t i = 0; i + 1 < sizeof(kNumericPadCharacters); ++i)
        list.push_back(UIKeyCommand::keyCommandWithInput(std::string(1, kNumericPadCharacters[i]), UIKeyModifierNumericPad, kHandleCommand));
    for (size_t i = 0; i + 1 < sizeof(kShiftedLetters); ++i)
        list.push_back(UIKeyCommand::keyCommandWithInput(std::string(1, kShiftedLetters[i]), UIKeyModifierShift, kHandleCommand));
    for (int i = 0; i < kSpecialCount; ++i)
        list.push_back(UIKeyCommand::keyCommandWithInput(SpecialInputs()[i], 0, kHandleCommand));
    for (UIKeyModifierFlags flag : kModifiersAlone)
        list.push_back(UIKeyCommand::keyCommandWithInput(std::string(), flag, kHandleCommand));
    return list;
}

int32_t TrelmKeyCodeForCommand(const UIKeyCommand& command)
{
    // The steps below overwrite one another, so the last match wins: "A" with shift starts as 65
    // and ends as "left shift", and shift with control ends as "left ctrl".
    const UIKeyModifierFlags flags = command.modifierFlags;
    // The first byte of UTF-8 text: a character above 127 starts with a byte above 127.
    const int ch = command.input.empty() ? 0 : (unsigned char)command.input[0];
    int32_t code = (flags & UIKeyModifierAlphaShift) ? StringToKey("caps lock") : (ch >= 1 && ch <= 127 ? ch : 0);
    if (flags & UIKeyModifierShift)
        code = StringToKey("left shift");
    if (flags & UIKeyModifierControl)
        code = StringToKey("left ctrl");
    if (flags & UIKeyModifierAlternate)
        code = StringToKey("left alt");
    if (flags & UIKeyModifierCommand)
        code = StringToKey("left cmd");
    if (flags & UIKeyModifierNumericPad)
        code = NumericPadKey(char(ch), code);
    // Compared last and as whole strings, so an arrow's first byte, taken as a plain character
    // above, doesn't survive as its code.
    for (int i = 0; i < kSpecialCount; ++i)
        if (command.input == SpecialInputs()[i])
            code = StringToKey(kSpecialNames[i]);
    return code;
}

// The name must not be null. Use the command only on true: it is reset at the start, and an
// unknown single character is left in its input on false.
bool TrelmKeyCommandForName(const char* name, UIKeyCommand& command)
{
    const std::string key(name);
    command = UIKeyCommand::keyCommandWithInput(std::string(), 0, kHandleCommand);
    for (int i = 0; i < kSpecialCount; ++i)
        if (key == kSpecialNames[i])
        {
            command.input = SpecialInputs()[i];
            return true;
        }
    for (int i = 0; i < 5; ++i)
        if (key == kModifierNames[i])
        {
            command.modifierFlags = kModifiersAlone[i];
            return true;
        }
    static const char* const kNamedPlain[][2] = { { "space", " " }, { "tab", "\t" }, { "return", "\r" }, { "backspace", "\b" } };
    for (const auto& named : kNamedPlain)
        if (key == named[0])
        {
            command.input = named[1];
            return true;
        }
    // These share their characters with "return" and "=", and only the pad flag keeps them apart
    // when the command is turned back into a key.
    if (key == "enter" || key == "equals")
    {
        command.input.assign(1, key == "enter" ? '\r' : '=');
        command.modifierFlags = UIKeyModifierNumericPad;
        return true;
    }
    if (key.size() == 3 && key[0] == '[' && key[2] == ']' && std::strchr(kNumericPadCharacters, key[1]) != nullptr)
    {
        command.input = key.substr(1, 1);
        command.modifierFlags = UIKeyModifierNumericPad;
        return true;
    }
    // strchr also finds the terminating zero, so a zero byte has to be turned down before the
    // searches below.
    if (key.size() != 1 || key[0] == '\0')
        return false;
    command.input = key;
    // A capital carries the shift flag, so TrelmKeyCodeForCommand gives "left shift" for it and
    // not the letter.
    if (std::strchr(kShiftedLetters, key[0]) != nullptr)
    {
        command.modifierFlags = UIKeyModifierShift;
        return true;
    }
    return std::strchr(kPlainCharacters, key[0]) != nullptr;
}

void TrelmInstallHostKeyReceiver()
{
    SetHostKeyReceiver(&ReceiveHostKey);
}
