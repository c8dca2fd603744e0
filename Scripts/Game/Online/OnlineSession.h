#pragma once
// OnlineSession: the game's side of online play, on the object that carries OnlineClient (both
// survive scene loads). It keeps the process-wide connected state, sends game records as event
// data while connected, subscribes each (event, index) reply once, and registers the handlers
// that turn the server's events into game actions: the chat, the match start, the two notices,
// the opponent's results, count and quick messages.
//
// Threads: the open and close handlers run on the socket's receive thread (isConnected is an
// atomic); everything else on the main thread, the server's events and replies through the
// client's queues.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/Singletons.h"

#include <atomic>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class OnlineClient;
class SocketEvent;

// What a reply callback gets: the reply's data printed compactly.
class OnlineReply : public Tarnix::Object
{
    TARNIX_CLASS(OnlineReply, Tarnix::Object)
public:
    Tarnix::String* json;
};

class OnlineSession : public Singleton<OnlineSession>
{
    TARNIX_CLASS(OnlineSession, Singleton<OnlineSession>)
public:
    using ReplyCallback = TrelmEngine::Events::TrelmAction<OnlineReply*>;

    // The first instance sets up and persists; a later one stays but is never set up.
    void Awake() override;
    // Called by OnlineClient::Connect on every new handler map: the open and close handlers and
    // the eleven server events, once per map (a map that holds them already is left alone).
    // The reply subscriptions of an earlier map are forgotten with it.
    void RegisterHandlers();
    // The connection id of the session's client; empty without one.
    static Tarnix::String* get_ConnectionId();
    static void Emit(Tarnix::String* eventName, Tarnix::Object* data, ReplyCallback* callback);
    // While connected: sends the event (the record's JSON as its data, or none), then subscribes
    // its reply once per (name, index) when a callback is given; the first callback stays.
    static void EmitWithAck(Tarnix::String* eventName, Tarnix::Object* data, int32_t index, ReplyCallback* callback);
    // A chat record as the chat event's data, while connected.
    static void SendRecord(Tarnix::Object* record);
    // The chat-history request, while connected.
    static void RequestList();

    static bool Connected() { return std::atomic_ref<bool>(isConnected).load(); }
    static void SetConnected(bool value) { std::atomic_ref<bool>(isConnected).store(value); }

    // The server's events (registered handlers).
    void OnOpen(SocketEvent* event);
    void OnClose(SocketEvent* event);
    void OnChatHistory(SocketEvent* event);
    void OnChatMessage(SocketEvent* event);
    void OnMatchStart(SocketEvent* event);
    void OnMatchStartKeyed(SocketEvent* event);
    void OnRoomFull(SocketEvent* event);
    void OnRoomGone(SocketEvent* event);
    void OnOpponentWon(SocketEvent* event);
    void OnPlayerUpdate(SocketEvent* event);
    void OnOpponentLost(SocketEvent* event);
    void OnOpponentLeft(SocketEvent* event);
    void OnQuickMessage(SocketEvent* event);

    OnlineClient* client;
    Tarnix::List<Tarnix::String*>* registeredReplies;

    static inline bool isConnected = false;
    static inline bool isSetUp = false;

private:
    bool HoldsHandlers();
    void StartMatch(Tarnix::String* key, Tarnix::List<class PlayerInfo*>* players, bool keyed);
};

// One subscribed reply: the callback it was made with.
class OnlineReplyHandler : public Tarnix::Object
{
    TARNIX_CLASS(OnlineReplyHandler, Tarnix::Object)
public:
    void OnReply(SocketEvent* event);

    OnlineSession::ReplyCallback* callback;
};

void RegisterOnlineSession(Tarnix::Image* game);
} // namespace Game
