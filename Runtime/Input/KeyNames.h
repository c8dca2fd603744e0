#pragma once
// Key codes and their names. A key is a code from 0 to 669 (0: no key); the names, built by
// rule, are those the stored axes use. Mouse buttons 0-6 are 323-329; 330-349 are the buttons of
// any joystick, 350-669 those of joysticks 1-16 (350 + 20 x (N - 1) + button). Codes without a
// key have the empty name. Any thread once built (InputManager::InitializeClass builds them).

#include <cstdint>
#include <string_view>

constexpr int kKeyCodeCount = 670;
constexpr int kFirstMouseButtonKey = 323;
constexpr int kFirstJoystickButtonKey = 330;
constexpr int kJoystickButtonCount = 20;
constexpr int kJoystickRowCount = 17;

// Builds the name table and the name index once; later calls do nothing.
void BuildKeyNameTables();

// 0 for the empty name and for names not in the table.
int32_t StringToKey(std::string_view name);
// The code's name; "" outside 0-669.
const char* KeyToString(int32_t code);
// 330 + 20 x row + button; 0 when the button is outside 0-19 or the row outside 0-16.
int32_t JoystickButtonToKey(int32_t row, int32_t button);
