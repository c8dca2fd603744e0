#pragma once
// The new input system's pen: each stylus touch updates the pen's 60-byte state event kept in
// the new-input state ("PEN " format) and queues it. Main thread.

struct NewInputState;
class UITouch;
class UIView;

// Header and format of the pen event; the rest zero.
void NewInputPreparePenEvent(NewInputState& state);
// root: the view whose bounds scale positions (null: the touch's own view).
void NewInputProcessStylus(NewInputState& state, UITouch* touch, const UIView* root);
