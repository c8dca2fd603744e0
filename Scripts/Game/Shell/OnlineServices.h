#pragma once
// The online session as far as the saved progress reaches it. OnlineSession sends only while
// connected, and nothing connects it here yet: every send stops before anything is sent or
// subscribed. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class MulticastDelegate;
class String;
} // namespace Tarnix

namespace Game
{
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
