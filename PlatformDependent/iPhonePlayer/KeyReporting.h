#pragma once
// The one way hardware keys and controllers reach the engine: a key's state to the input
// manager, a GUI key event (type 4 down, 5 up) to the GUI event queue, the typed character to
// the input string; a controller axis to the input manager's joystick-axis store. Main thread.

#include <cstdint>

constexpr int64_t kEventKeyDown = 4;
constexpr int64_t kEventKeyUp = 5;

void ReportKeyEvent(int32_t code, bool down);
void ReportJoystickAxis(int32_t row, int32_t column, float value);
