#pragma once
// Hands one input-file event to the application: touches through HostTouches, life events to
// UIApplication's host side, a resize to the main screen, the key window and its root view, keys
// to the key receiver (none until a keyboard layer sets one: they are dropped), pads to the fake
// controllers, texts and keyboard keys to the text input being edited (refused when none is),
// accelerations to the motion test feed (read only while it is installed), a rotation to the
// device (the interface follows when its root controller allows), an alert tap to the alert up
// (held for the next one when none is). Clock events belong to the
// replay and deliver nothing. Main thread.

struct HostInputEvent;

// False when HostTouches refuses the touch, the fake controllers the pad event, or no text input
// takes a text or keyboard event.
bool DeliverHostInputEvent(const HostInputEvent& event);

typedef void (*HostKeyReceiver)(const char* name, bool down);
void SetHostKeyReceiver(HostKeyReceiver receiver);
