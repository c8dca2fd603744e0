#pragma once
// The event that starts a play-animation or play-tween component, as stored. The dual ones (1
// hover, 2 press) play forward on the first half of their event and back on the second.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>

namespace Oxbel
{
namespace TE = TrelmEngine;

enum class PlayTrigger : int32_t
{
    OnClickTrigger = 0,
    OnHoverTrigger = 1,
    OnPressTrigger = 2,
    OnHoverInTrigger = 3,
    OnHoverOutTrigger = 4,
    OnPressDownTrigger = 5,
    OnReleaseTrigger = 6,
    OnToggleTrigger = 7,
    OnToggleOnTrigger = 8,
    OnToggleOffTrigger = 9,
    OnDoubleClickTrigger = 10,
    OnSelectTrigger = 11,
    OnSelectInTrigger = 12,
    OnSelectOutTrigger = 13,
};
TARNIX_ENUM(PlayTrigger)

inline bool IsTrigger(int32_t stored, PlayTrigger trigger)
{
    return stored == int32_t(trigger);
}

inline bool IsDualTrigger(int32_t trigger)
{
    return trigger == int32_t(PlayTrigger::OnHoverTrigger) || trigger == int32_t(PlayTrigger::OnPressTrigger);
}

// The activated state a play component enabled now starts with: under a press trigger, whether
// the current pointer holds its object; under a hover trigger, whether the pointer is over it;
// otherwise (or without a current pointer) activated as it was.
bool ActivatedUnderCurrentPointer(int32_t playOn, TE::GameObject* object, bool activated);
} // namespace Oxbel
