#pragma once
// NativeTouch: the engine's 68-byte touch value, the leading part of the platform's touch record
// and the script API's Touch value. Phases: 0 began, 1 moved, 2 stationary, 3 ended,
// 4 cancelled.

#include <cstdint>

// The platform's touch types as they stand (the script API's TouchType has the same values).
enum class NativeTouchType : int32_t
{
    kDirect = 0,
    kIndirect = 1,
    kStylus = 2
};

struct NativeTouch
{
    int32_t fingerId;
    float position[2];      // screen pixels, origin bottom left
    float rawPosition[2];
    float positionDelta[2];
    float timeDelta;        // seconds
    int32_t tapCount;
    int32_t phase;
    NativeTouchType type;
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(NativeTouch) == 68, "the script API's Touch value is 68 bytes");

enum NativeTouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4
};
