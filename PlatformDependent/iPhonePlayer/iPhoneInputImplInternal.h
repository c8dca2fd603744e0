#pragma once
// The touch record and tables behind iPhoneInputImpl, for its tests.

#include "Runtime/Input/NativeTouch.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <cstddef>

class UITouch;

struct TouchRecord
{
    NativeTouch value;
    UITouch* touch;           // retained; null when the slot is free
    uint32_t lastUpdateFrame; // the input frame counter at the last write
    double lastTimestamp;     // the touch's last time stamp (seconds), never negative
    int32_t deferredPhase;    // ended or cancelled within the frame the touch began in, else 0
};
static_assert(sizeof(TouchRecord) == 104, "a touch record is 104 bytes");
static_assert(offsetof(TouchRecord, touch) == 72, "the touch follows the 68-byte value, aligned");
static_assert(offsetof(TouchRecord, lastUpdateFrame) == 80 && offsetof(TouchRecord, lastTimestamp) == 88 &&
                  offsetof(TouchRecord, deferredPhase) == 96,
              "the record's own fields");

struct IPhoneTouchTables
{
    TouchRecord slots[kMaxTouchCount];
    int slotCount;  // one past the highest slot in use
    TouchRecord published[kMaxTouchCount]; // each holds a reference to its touch
    int publishedCount;
    uint32_t frameCounter;
};
IPhoneTouchTables& GetIPhoneTouchTables();
