#pragma once
// Game controllers as the input manager's joysticks: joystick N (the controller's index + 1)
// reports its buttons as the keys "joystick N button M" and "joystick button M" and its sticks,
// pads and triggers as axes of row N. Polled once per frame after the touch publish; keys a
// controller pressed stay down for one poll and are pressed again while held. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <vector>

class GCController;

// The buttons of the aggregated keys "joystick button 0" to "joystick button 16".
constexpr int kJoystickAggregatedButtonCount = 17;

// The connected controllers, or null when the framework is missing.
const std::vector<GCController*>* TrelmControllers();
int TrelmGetJoystickCount();
// "[profile,connection] joystick N by vendor", cut to size; "unknown" for an index without one.
void TrelmGetJoystickName(int index, char* buffer, size_t size);
// Empties names, then one name per controller.
void IPhoneGetJoystickNames(dynamic_array<core::string>& names);
// The per-frame poll.
void TrelmUpdateJoysticks();
// Button M of joystick N: the key pressed for this poll; M of 17 or more is refused (with a
// message once), as there is no record for it.
void ReportJoystickButton(int joystick, int button, bool pressed);
// Forgets the pressed keys, the records' state and the pause flags (tests).
void TrelmResetJoysticks();
