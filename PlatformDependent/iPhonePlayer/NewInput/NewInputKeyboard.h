#pragma once
// The new input system's keyboards: the hardware keyboard device, whose 40-byte "KEYS" state
// follows every key the platform reports (one bit per key number 0 to 127, through a 311-entry
// table of the input manager's key codes), with typed characters as "TEXT" events; and the
// on-screen keyboard, whose text goes as "IMES" composition events while it is edited and as
// "TEXT" events when it is done. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/PlatformHooks.h"

#include <cstdint>

struct NewInputState;
struct UIKeyCommand;

constexpr uint32_t kNewInputCompositionEventSize = 152;
// The composition event's room in UTF-16 units.
constexpr int32_t kNewInputCompositionUnits = 64;

// Start-up: fills the key table and registers the hardware keyboard.
void NewInputStartKeyboard(NewInputState& state);
// Every key change of the platform (codes 0 to 310; others are ignored).
void NewInputKeyboardKey(NewInputState& state, int32_t keyCode, bool down);
// A hardware key command: one text event per UTF-16 unit of its input.
void NewInputKeyCommandText(NewInputState& state, const UIKeyCommand& command);
// The on-screen keyboard's whole text after each edit: one composition event holding it, or its
// last 64 units when longer.
void NewInputKeyboardText(NewInputState& state, const core::string& utf8);
// The on-screen keyboard's status: done sends the text kept as text events; editing, cancelled
// and lost focus forget it.
void NewInputKeyboardStatus(NewInputState& state, KeyboardStatus status);
