#pragma once
// pnroTouchRecord: one touch or the mouse pointer as the UI manager hands it to items, copied by
// value. Mouse records carry the drag offset and the UI frame time; touch records leave both zero.
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;

// The mouse pointer's id in every record made from the mouse.
inline constexpr int32_t kMousePointerId = 9999;

struct pnroTouchRecord
{
    TARNIX_VALUE_TYPE(pnroTouchRecord)
    TE::TouchPhase stage;
    int32_t pointerId;
    TE::Vector2 screenPos;
    TE::Vector2 pointerOffset;
    float frameSeconds;

    static pnroTouchRecord FromTouch(TE::Touch touch);
    TE::Vector2 GetScreenPos() { return screenPos; }
    // Diagnostic: "<phase> | <id> | (x, y) | (x, y) | <seconds>".
    Tarnix::String* ToString();
};

void RegisterTouchRecord(Tarnix::Image* game);
} // namespace Pennaro
