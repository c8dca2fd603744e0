/*
 * Turns each stylus touch into a full pen state event, built in place in a buffer that lives in
 * the shared state. The header and format are written once, after the pen is registered; each
 * touch then overwrites the changing fields and queues the buffer. Because the buffer persists,
 * the button bits carry over from one touch to the next.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputStylus.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputSystem.h"
#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputTouch.h"
#include "Runtime/Logging/LogTiers.h"

#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "PlatformDependent/iPhonePlayer/NewInput/NewInputStylus"

namespace
{
    constexpr uint16_t kTipButton = 1;

    // Copies through memcpy, so the offset need not be aligned for T.
    template<class T>
    T GetPenField(const uint8_t* event, size_t offset)
    {
        T value;
        std::memcpy(&value, event + offset, sizeof(value));
        return value;
    }
}

void NewInputPreparePenEvent(NewInputState& state)
{
    std::memset(state.penEvent, 0, sizeof(state.penEvent));
    InputEventHeader header = { kInputEventState, uint16_t(kNewInputPenEventSize), uint16_t(state.penDeviceId), 0, 0.0 };
    std::memcpy(state.penEvent, &header, sizeof(header));
    PutInputEventField(state.penEvent, 20, InputFourCC('P', 'E', 'N', ' '));
}

void NewInputProcessStylus(NewInputState& state, UITouch* touch, const UIView* root)
{
    uint8_t* event = state.penEvent;
    // Read back from the previous event, so that only the tip bit changes below and other bits
    // survive.
    uint16_t buttons = GetPenField<uint16_t>(event, 56);
    switch (touch->phase())
    {
    case UITouchPhaseBegan:
    case UITouchPhaseMoved:
    case UITouchPhaseStationary: buttons |= kTipButton; break;
    case UITouchPhaseEnded:
    case UITouchPhaseCancelled: buttons &= uint16_t(~kTipButton); break;
    // An unknown phase is logged but not dropped: the event still goes out, with the buttons as
    // they were.
    default: TRELM_ERROR_AT_LINE(29, 0, "Unknown stylus event: %d", int(touch->phase())); break;
    }
    float position[2];
    NewInputTouchScreenPosition(touch, root, position);
    const double altitude = touch->altitudeAngle();
    const double azimuth = touch->azimuthAngleInView(touch->view());
    const double maximum = touch->maximumPossibleForce();
    PutInputEventField(event, 24, position[0]);
    PutInputEventField(event, 28, position[1]);
    PutInputEventField(event, 32, 0.0f);
    PutInputEventField(event, 36, 0.0f);
    // Tilt as the pen's direction projected on the screen: upright (altitude pi/2) gives about (0,
    // 0), lying flat (altitude 0) at azimuth 0 gives (1, 0).
    PutInputEventField(event, 40, float(std::cos(altitude) * std::cos(azimuth)));
    PutInputEventField(event, 44, float(std::cos(altitude) * std::sin(azimuth)));
    // A pen that reports no maximum has no pressure to scale.
    PutInputEventField(event, 48, maximum > 0.0 ? float(touch->force() / maximum) : 0.0f);
    PutInputEventField(event, 56, buttons);
    PutInputEventField(event, 12, NewInputTimeFromSystem(touch->timestamp()));
    NativeInputSystem::QueueEvent(event);
}
