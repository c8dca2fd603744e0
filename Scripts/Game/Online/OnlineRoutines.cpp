/*
 * Runs the timed steps of the online screens through one enumerator class. New binds an owner and
 * a kind; the first MoveNext starts that kind's wait, and each later call does the work due after
 * it, then waits again or finishes. The kind also decides which type the owner is cast to, so the
 * two must be paired as the enum's comments pair them.
 */
#include "Scripts/Game/Online/OnlineRoutines.h"
#include "Scripts/Game/Online/OnlineScreenTools.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
namespace OT = OnlineTools;

Tarnix::IEnumerator* OnlineRoutine::New(TE::MonoBehaviour* owner, int32_t kind)
{
    auto* routine = static_cast<OnlineRoutine*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&routine->owner, owner);
    routine->kind = kind;
    return routine->AsEnumerator();
}

bool OnlineRoutine::MoveNext()
{
    const bool first = state == 0;
    state = 1;
    // An owner destroyed during the wait ends the routine before any cast or field access. The
    // first call skips the test because it touches nothing of the owner.
    if (!first && !TE::Object::op_Implicit(owner))
        return Finish();
    switch (kind)
    {
    case kHideBubble:
        if (first)
            return WaitSeconds(MatchPlayerPanel::kBubbleSeconds);
        OT::SetActive(static_cast<MatchPlayerPanel*>(owner)->bubble, false);
        return Finish();
    // The first call adds nothing, so the count starts one second after the routine does. This
    // kind has no finish of its own and ends with its owner.
    case kMatchSeconds:
        if (!first)
        {
            auto* hud = static_cast<MatchHud*>(owner);
            // Wraps around at the largest value instead of overflowing a signed integer, which C++
            // leaves undefined.
            hud->seconds = WrappingAdd(hud->seconds, 1);
            hud->ShowSeconds();
        }
        return WaitSeconds(1.0f);
    case kQuickCountdown:
    {
        if (first)
            return WaitSeconds(1.0f);
        auto* quick = static_cast<QuickChatPanel*>(owner);
        quick->cooldown -= 1;
        // From 3 the label reads 2, then 1, and is emptied at the third second; whoever starts the
        // routine shows the first number.
        if (quick->cooldown <= 0)
        {
            quick->cooldown = 0;
            ScreenTexts::SetLabel(quick->countdownLabel, std::string());
            return Finish();
        }
        ScreenTexts::SetLabel(quick->countdownLabel, std::to_string(quick->cooldown));
        return WaitSeconds(1.0f);
    }
    case kJoinListed:
        if (first)
            return WaitSeconds(RoomSearchPopup::kJoinDelay);
        // The payload is built after the wait, so it carries the room key stored by then, not the
        // one at the click.
        OnlineSession::Emit(Tarnix::String::New(GameNames::kEventJoinRoom), CreateRoomPayload::Current(), nullptr);
        return Finish();
    case kJoinByCode:
        if (first)
            return WaitSeconds(RoomSearchPopup::kJoinDelay);
        OnlineSession::Emit(Tarnix::String::New(GameNames::kEventJoinByCode), JoinCodePayload::Current(), nullptr);
        return Finish();
    case kShowIfConnected:
        if (first)
            return WaitSeconds(ChatPanel::kConnectionCheckDelay);
        // One look, no retry: without a connection at this moment the content keeps its state.
        if (OnlineSession::Connected())
            OT::SetActive(static_cast<ChatPanel*>(owner)->onlineContent, true);
        return Finish();
    case kDeactivateAfterClose:
    {
        if (first)
            return WaitSeconds(ChatPanel::kCloseDelay);
        auto* chat = static_cast<ChatPanel*>(owner);
        // The tween may have been destroyed on its own while the panel lives, so it gets its own
        // test.
        if (TE::Object::op_Implicit(chat->slideTween))
            chat->slideTween->GetGameObject()->SetActive(false);
        return Finish();
    }
    case kSendCooldown:
    {
        if (first)
            return WaitSeconds(ChatPanel::kSendCooldownSeconds);
        auto* chat = static_cast<ChatPanel*>(owner);
        OT::SetActive(chat->sendButton, true);
        OT::SetActive(chat->sendIcon, true);
        return Finish();
    }
    default:
        return Finish();
    }
}

void RegisterOnlineRoutines(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<OnlineRoutine>(game, GameNames::kNamespace, "OnlineRoutine", TypeAttributes::NotPublic)
        .Field("owner", &OnlineRoutine::owner, FieldAttributes::Private)
        .Field("kind", &OnlineRoutine::kind, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &OnlineRoutine::MoveNext);
}
} // namespace Game
