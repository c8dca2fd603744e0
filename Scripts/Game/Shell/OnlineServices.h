#pragma once
// The two online services as far as the saved progress reaches them. GameCenterManager reports
// an achievement and calls back only on a confirmed report; on this host the sign-in to the
// service fails, so it never calls back. OnlineSession sends only while connected, and nothing
// connects it here yet: every send stops before anything is sent or subscribed. Main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Game
{
class GameCenterManager : public Singleton<GameCenterManager>
{
    TARNIX_CLASS(GameCenterManager, Singleton<GameCenterManager>)
public:
    // Reports the achievement 100 % complete; onReported (may be null) runs after a confirmed
    // report only.
    virtual void ReportAchievement(Tarnix::String* achievementId, TrelmEngine::Events::TrelmAction<>* onReported);
};

class OnlineSession : public Singleton<OnlineSession>
{
    TARNIX_CLASS(OnlineSession, Singleton<OnlineSession>)
public:
    // The event with the record's JSON text as its body (data may be null); the reply callback
    // (may be null) subscribes the event's reply once per name and index.
    static void Emit(Tarnix::String* eventName, Tarnix::Object* data, Tarnix::MulticastDelegate* reply);
    static void EmitWithAck(Tarnix::String* eventName, Tarnix::Object* data, int32_t index,
                            Tarnix::MulticastDelegate* reply);
    // The id the server gave this connection; empty while unconnected.
    static Tarnix::String* get_ConnectionId();

    static inline bool isConnected = false;
};

void RegisterOnlineServices(Tarnix::Image* game);
} // namespace Game
