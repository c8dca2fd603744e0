#pragma once
// The debug alert: a modal alert titled "Debug" with one "Ok" action, presented on the key
// window's root view controller (on a controller of its own before the window exists), that
// blocks the caller until the player taps "Ok" while the main run loop goes on serving input,
// blocks and timers (no frame starts: the caller's frame still runs). The host taps it (its alert
// delay headless, an input file's "alert ok" line, a message box in a window). Main thread.

// Waits in 0.1 s run-loop steps, calling poll (may be null) before each.
void IPhoneShowAlert(const char* message, void (*poll)());

// The platform's alert call: the same wait with the given title and button text.
void IPhoneShowAlertWithButton(const char* title, const char* message, const char* button);
