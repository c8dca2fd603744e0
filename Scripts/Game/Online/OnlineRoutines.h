#pragma once
// The online screens' coroutines: one script enumerator whose kind names the owner's wait and
// what follows it. Every step after a wait checks that the owner still lives. Main thread.
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"

namespace Game
{
class OnlineRoutine : public TaskRoutine
{
    TARNIX_CLASS(OnlineRoutine, TaskRoutine)
public:
    enum Kind : int32_t
    {
        kHideBubble,           // MatchPlayerPanel: 2.5 s, then the bubble hides
        kMatchSeconds,         // MatchHud: every 1 s one more second, forever
        kQuickCountdown,       // QuickChatPanel: every 1 s one less, until 0
        kJoinListed,           // RoomSearchPopup: 2 s, then the listed room's join
        kJoinByCode,           // RoomSearchPopup: 2 s, then the code's join
        kShowIfConnected,      // ChatPanel: 0.5 s, then the online content while connected
        kDeactivateAfterClose, // ChatPanel: 0.6 s, then the panel's root goes
        kSendCooldown,         // ChatPanel: 3 s, then the send controls again
    };

    static Tarnix::IEnumerator* New(TrelmEngine::MonoBehaviour* owner, int32_t kind);
    bool MoveNext();

    TrelmEngine::MonoBehaviour* owner;
    int32_t kind;
};

void RegisterOnlineRoutines(Tarnix::Image* game);
} // namespace Game
