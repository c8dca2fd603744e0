#pragma once
// Key commands: a responder offers a list of them; when a hardware key matches one, its
// action runs with the command. The special inputs are strings of their own, never typed text.

#include <string>
#include <utility>

typedef long UIKeyModifierFlags;
constexpr UIKeyModifierFlags UIKeyModifierAlphaShift = 0x10000;
constexpr UIKeyModifierFlags UIKeyModifierShift = 0x20000;
constexpr UIKeyModifierFlags UIKeyModifierControl = 0x40000;
constexpr UIKeyModifierFlags UIKeyModifierAlternate = 0x80000;
constexpr UIKeyModifierFlags UIKeyModifierCommand = 0x100000;
constexpr UIKeyModifierFlags UIKeyModifierNumericPad = 0x200000;

extern const char* const UIKeyInputUpArrow;
extern const char* const UIKeyInputDownArrow;
extern const char* const UIKeyInputLeftArrow;
extern const char* const UIKeyInputRightArrow;
extern const char* const UIKeyInputEscape;

struct UIKeyCommand
{
    std::string input; // UTF-8; one character, a special input or empty (modifiers alone)
    UIKeyModifierFlags modifierFlags = 0;
    const char* action = nullptr; // the selector's name

    static UIKeyCommand keyCommandWithInput(std::string input, UIKeyModifierFlags flags, const char* action)
    {
        return UIKeyCommand{ std::move(input), flags, action };
    }
};
