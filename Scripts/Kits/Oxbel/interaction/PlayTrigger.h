#pragma once
// The event that starts a play-animation or play-tween component, as stored. The dual ones (1
// hover, 2 press) play forward on the first half of their event and back on the second. Also
// what the two components do alike: which half of an event plays, enabling, the older receiver
// and the finish run. Main thread.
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

// Whether an event of two halves plays under the stored trigger: its trigger of both halves, or
// that of the half it is (`first`: over, pressed, selected, on).
bool PlaysOnHover(int32_t playOn, bool first);
bool PlaysOnPress(int32_t playOn, bool first);
bool PlaysOnSelect(int32_t playOn, bool first);
bool PlaysOnToggle(int32_t playOn, bool first);

// What both play components (UIPlayAnimation, UIPlayTween) do the same way over their fields of
// the same names. On enable, a started one hears a hover in or out as it stands, then starts
// activated as the current pointer has it, and listens to its toggle.
template<class Player>
void EnablePlayer(Player* player);
// The older receiver and message dropped when finish callbacks are set (Awake).
template<class Player>
void DropLegacyReceiver(Player* player);
// The finish callbacks with this component standing in `current`, then the older message once.
template<class Player>
void RunFinished(Player* player);
} // namespace Oxbel
