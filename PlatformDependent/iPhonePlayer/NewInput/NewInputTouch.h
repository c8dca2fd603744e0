#pragma once
// The new input system's touch screen: every UIKit touch of the root view becomes one 60-byte
// "TOUC" state event with an id of its own (never 0) for its life; stylus touches go to the pen
// instead when the device has one. Main thread.

#include "Platform/UIKit/UITouch.h"

struct NewInputState;

// Called first with the touch set of every UIKit touch call.
void NewInputProcessTouches(NewInputState& state, const UITouchSet& touches);
// Screen pixels, origin bottom-left: the touch's location in its own view scaled by root's bounds
// (the touch's view when root is null).
void NewInputTouchScreenPosition(const UITouch* touch, const UIView* root, float out[2]);
