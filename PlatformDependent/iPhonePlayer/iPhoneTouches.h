#pragma once
// The touch records of the current frame as the engine reads them. Until the platform's touch
// processing exists here, whoever plays the device (the desktop host, the headless player,
// tests) publishes the frame's touches with IPhoneSetTouches. Main thread.

#include <cstddef>

struct NativeTouch;

// The platform holds up to 128 touch records.
constexpr int kMaxTouchCount = 128;

// Replaces the frame's records by a copy of touches[0, count); count is cut to kMaxTouchCount.
// Null or 0 clears them.
void IPhoneSetTouches(const NativeTouch* touches, int count);

// Records whose phase is neither ended (3) nor cancelled (4) and whose type is not indirect (1).
int IPhoneCountActiveTouches();
// The frame's records, ended ones included.
int IPhoneGetTouchCount();
// Copies the 68 bytes of record n into destination; false, nothing copied, when n is not a record.
bool IPhoneGetTouch(int n, NativeTouch* destination);
