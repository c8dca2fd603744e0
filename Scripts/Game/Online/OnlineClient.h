#pragma once
// OnlineClient: the game's connection to the online-play server, a scene component (a
// Singleton). It owns a WebSocket, keeps it connected (the socket thread) and alive (the
// keep-alive thread), sends events with optional acknowledgement callbacks, and hands incoming
// events and acknowledgements to the main thread, which dispatches them in Update.
//
// Threads: Connect, Close, StopThreads, On, Off, Emit and Update on the main thread; the
// WebSocket's receive thread decodes, answers pings, marks pongs, queues, and dispatches the
// open, close and error events itself. The packet codec (EncodePacket, DecodePacket) is
// stateless and safe on any attached thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/Singletons.h"

#include <atomic>

namespace Tarnix
{
class Image;
class String;
template<class K, class V>
class Dictionary;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class JsonObject;
class PendingAck;
class SocketEvent;
class SocketPacket;
class WebSocket;
struct OnlineWorkers;

class OnlineClient : public Singleton<OnlineClient>
{
    TARNIX_CLASS(OnlineClient, Singleton<OnlineClient>)
public:
    using Handler = TrelmEngine::Events::TrelmAction<SocketEvent*>;
    using AckCallback = TrelmEngine::Events::TrelmAction<JsonObject*>;

    // The frame text; raises SocketError (the failure inside) when the packet cannot be printed.
    static Tarnix::String* EncodePacket(SocketPacket* packet);
    // The packet of a frame's text. A body that fails to parse goes to the exception log and
    // the packet comes without one; any other failure (an empty text, a type that is no digit,
    // a namespace running to the end, an id beyond the integer range) raises SocketError.
    static SocketPacket* DecodePacket(Tarnix::String* frameText);

    // Settings first (Awake sets the defaults).
    void Awake() override;
    // Builds the structures for "<scheme>://<server>/events?v=1" ("ws" for a loopback host,
    // "wss" otherwise) and, with autoConnect, starts the threads. A client already running is
    // closed and its threads joined first; handlers and pending acknowledgements are dropped,
    // and the OnlineSession on the same object registers its handlers on the new map.
    void Connect(Tarnix::String* server);
    // Starts the socket and keep-alive threads.
    void Open();
    // Sends '41' and '1', then stops and joins both threads.
    void Close();
    // Clears running, wakes the sleeping threads, joins them and ends the WebSocket.
    void StopThreads();
    void On(Tarnix::String* eventName, Handler* handler);
    void Off(Tarnix::String* eventName, Handler* handler);
    void Emit(Tarnix::String* eventName);
    void Emit(Tarnix::String* eventName, JsonObject* data);
    void Emit(Tarnix::String* eventName, AckCallback* callback);
    void Emit(Tarnix::String* eventName, JsonObject* data, AckCallback* callback);
    Tarnix::String* get_ConnectionId() { return connectionId; }
    bool get_IsRunning() { return Flag(running); }
    WebSocket* get_Socket() { return socket; }
    // The per-frame pump: queued events, queued acknowledgements, the connection state, one
    // expiry.
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // The receive side, on the WebSocket's receive thread.
    void OnSocketMessage(Tarnix::String* frameText);
    void OnSocketOpen();
    void OnSocketError(Tarnix::String* message);
    void OnSocketClose(int32_t code);

    // Calls the event's handlers in order, over a copy of their list; a handler that raises is
    // skipped and the next runs.
    void DispatchEvent(SocketEvent* event);
    void DispatchEvent(const char* name);
    // False when nothing was sent (no socket, not open, closed, or the packet cannot be encoded).
    bool SendPacket(SocketPacket* packet);
    // The packet's frame; null when it cannot be encoded.
    static Tarnix::String* EncodeFrame(SocketPacket* packet);
    bool SendMessagePacket(int32_t ackId, JsonObject* body);

    // The worker threads' bodies.
    void SocketLoop();
    void KeepAliveLoop();

    bool autoConnect;
    int32_t reconnectDelay; // milliseconds
    float ackExpiry;        // seconds
    float pingInterval;     // seconds
    float pingTimeout;      // seconds
    Tarnix::String* connectionId;
    // The four flags are read and written as sequentially consistent atomics (Flag, SetFlag).
    bool running;
    bool pinging;
    bool pongReceived;
    bool socketOpen;
    WebSocket* socket;
    Tarnix::Dictionary<Tarnix::String*, Tarnix::List<Handler*>*>* handlers;
    Tarnix::List<PendingAck*>* pendingAcks;
    int32_t lastAckId;
    Tarnix::Object* eventQueueLock;
    Tarnix::List<SocketEvent*>* eventQueue;
    Tarnix::Object* ackQueueLock;
    Tarnix::List<SocketPacket*>* ackQueue;
    // Guards handlers and pendingAcks between the main thread and the receive thread.
    Tarnix::Object* handlersLock;
    // Native (OnlineWorkers): the two threads and their wake-up, from Open to StopThreads.
    void* m_Workers;

    static bool Flag(bool& flag) { return std::atomic_ref<bool>(flag).load(); }
    static void SetFlag(bool& flag, bool value) { std::atomic_ref<bool>(flag).store(value); }
};

void RegisterOnlineClient(Tarnix::Image* game);
} // namespace Game
