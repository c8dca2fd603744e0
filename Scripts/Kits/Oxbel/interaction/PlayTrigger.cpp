/*
 * Decides whether a stored trigger answers to one half of a hover, press, select or toggle event,
 * and holds the enable, receiver and finish steps that the two play components share. The PlaysOn
 * functions differ only in the three triggers they hand to one helper. The templates are defined
 * here and not in the header, so they exist just for the types instantiated at the end. Callbacks
 * can run inside them, so a component is tested for life again before its fields are used.
 */
#include "Scripts/Kits/Oxbel/interaction/PlayTrigger.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlayAnimation.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlayTween.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// With OnHoverInTrigger (3) stored, a hover in (first true) plays and a hover out does not; with
// OnHoverTrigger (1) stored, both play.
bool PlaysOn(int32_t playOn, PlayTrigger both, PlayTrigger firstHalf, PlayTrigger secondHalf, bool first)
{
    return IsTrigger(playOn, both) || (IsTrigger(playOn, firstHalf) && first) || (IsTrigger(playOn, secondHalf) && !first);
}

// Under a press trigger, whether the current pointer holds the object; under a hover trigger,
// whether the pointer is over it; otherwise (or without a current pointer) as it was.
bool ActivatedUnderCurrentPointer(int32_t playOn, TE::GameObject* object, bool activated)
{
    if (PointerState* touch = UICamera::currentPointer)
    {
        // OnReleaseTrigger is not among these, so under it the flag passes through unchanged.
        if (IsTrigger(playOn, PlayTrigger::OnPressTrigger) || IsTrigger(playOn, PlayTrigger::OnPressDownTrigger))
            activated = touch->pressedObject == object;
        if (IsTrigger(playOn, PlayTrigger::OnHoverTrigger) || IsTrigger(playOn, PlayTrigger::OnHoverInTrigger))
            activated = touch->currentObject == object;
    }
    return activated;
}
} // namespace

bool PlaysOnHover(int32_t playOn, bool first)
{
    return PlaysOn(playOn, PlayTrigger::OnHoverTrigger, PlayTrigger::OnHoverInTrigger, PlayTrigger::OnHoverOutTrigger, first);
}

bool PlaysOnPress(int32_t playOn, bool first)
{
    return PlaysOn(playOn, PlayTrigger::OnPressTrigger, PlayTrigger::OnPressDownTrigger, PlayTrigger::OnReleaseTrigger, first);
}

bool PlaysOnSelect(int32_t playOn, bool first)
{
    return PlaysOn(playOn, PlayTrigger::OnSelectTrigger, PlayTrigger::OnSelectInTrigger, PlayTrigger::OnSelectOutTrigger, first);
}

bool PlaysOnToggle(int32_t playOn, bool first)
{
    return PlaysOn(playOn, PlayTrigger::OnToggleTrigger, PlayTrigger::OnToggleOnTrigger, PlayTrigger::OnToggleOffTrigger, first);
}

template<class Player>
void EnablePlayer(Player* player)
{
    if (player->started)
    {
        player->OnHover(UICamera::IsHovered(player->GetGameObject()));
        // The hover handler may have destroyed the player, and the lines below read its fields.
        if (!IsLive(player))
            return;
    }
    player->activated = ActivatedUnderCurrentPointer(player->playOn, player->GetGameObject(), player->activated);
    ListenToToggle(*player, "OnToggle", true);
}

template<class Player>
void DropLegacyReceiver(Player* player)
{
    // With no valid finish callback the receiver stays, so RunFinished can still message it.
    if (IsLive(player->legacyReceiver) && EventDelegate::IsValid(player->onFinished))
    {
        Collector::StoreReference(&player->legacyReceiver, static_cast<TE::GameObject*>(nullptr));
        Collector::StoreReference(&player->legacyCallback, static_cast<Tarnix::String*>(nullptr));
    }
}

template<class Player>
void RunFinished(Player* player)
{
    Collector::StoreReference(&Player::current, player);
    EventDelegate::Execute(player->onFinished);
    // The callbacks may have destroyed the player, so its life is tested before its receiver is
    // read.
    if (IsLive(player) && IsLive(player->legacyReceiver) && !Tarnix::IsNullOrEmpty(player->legacyCallback))
        player->legacyReceiver->SendMessage(player->legacyCallback, TE::SendMessageOptions::DontRequireReceiver);
    // Clearing the receiver is what limits the message to one run.
    if (IsLive(player))
        Collector::StoreReference(&player->legacyReceiver, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&Player::current, static_cast<Player*>(nullptr));
}

// A further player type needs its own instantiations here, or its calls fail to link.
template void EnablePlayer(UIPlayAnimation*);
template void EnablePlayer(UIPlayTween*);
template void DropLegacyReceiver(UIPlayAnimation*);
template void DropLegacyReceiver(UIPlayTween*);
template void RunFinished(UIPlayAnimation*);
template void RunFinished(UIPlayTween*);
} // namespace Oxbel
