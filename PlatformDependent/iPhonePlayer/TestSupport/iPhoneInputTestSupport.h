#pragma once
// Tests of the touch readers: sets the published table directly, each record holding a touch
// of its own.

struct NativeTouch;

// Replaces the published records by touches[0, count) (count cut to the table). Null or 0 clears.
void SetPublishedTouchesForTests(const NativeTouch* touches, int count);
