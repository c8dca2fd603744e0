#pragma once
// NativeTouch: the engine's 68-byte touch value, the leading part of the platform's touch record
// and the script API's Touch value. Phases: 0 began, 1 moved, 2 stationary, 3 ended,
// 4 cancelled. Types: 0 direct, 1 indirect, 2 stylus.

#include <cstdint>

struct NativeTouch
{
    int32_t fingerId;
    float position[2];      // screen pixels, origin bottom left
    float rawPosition[2];
    float positionDelta[2];
    float timeDelta;        // seconds
    int32_t tapCount;
    int32_t phase;
    int32_t type;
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

enum NativeTouchType : int32_t
{
    kTouchDirect = 0,
    kTouchIndirect = 1,
    kTouchStylus = 2
};
