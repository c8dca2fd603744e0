#pragma once
// Messaging with a development tool connected to the running player: byte arrays tagged with a
// message-type GUID and the sender's player ID. PlayerConnection, a singleton script data asset,
// keeps the subscriptions per message type and the players connected; the native connection
// delivers messages and connection changes through its three engine-called methods.
// PlayerConnectionInternal turns GUIDs into text for the internal calls, which this player leaves
// inert (nothing ever connects). A subscription counts registrations, not distinct listeners.
// Main thread.
#include "Platform/Tarnix/Guid.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
// The native side, in slot order: Initialize, DisconnectAll, SendMessage(id, data, player),
// Poll, RegisterInternal(id), UnregisterInternal(id), IsConnected.
struct IPlayerConnectionNative
{
    TARNIX_INTERFACE(IPlayerConnectionNative)
};

class PlayerConnectionInternal : public Tarnix::Object
{
    TARNIX_CLASS(PlayerConnectionInternal, Tarnix::Object)
public:
    void Ctor() {}
    void Initialize();
    void DisconnectAll();
    // The empty GUID raises ArgumentException.
    void SendMessage(Tarnix::Guid messageId, Tarnix::ArrayOf<uint8_t>* data, int32_t playerId);
    void Poll();
    void RegisterInternal(Tarnix::Guid messageId);
    void UnregisterInternal(Tarnix::Guid messageId);
    bool IsConnected();
};

namespace Networking::PlayerConnection
{
class ConnectionMessage : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionMessage, Tarnix::Object)
public:
    int32_t m_PlayerId;
    Tarnix::ArrayOf<uint8_t>* m_Data; // null for an empty message
};

// The instances over ConnectionMessage and player IDs of the core event and action classes.
using ConnectionMessageEvent = Events::TrelmEvent<Tarnix::Canon<0>*>;
using ConnectionMessageAction = Events::TrelmAction<Tarnix::Canon<0>*>;
using ConnectionStateEvent = Events::TrelmEvent<int32_t>;
using ConnectionStateAction = Events::TrelmAction<int32_t>;
Tarnix::Class* ConnectionMessageEventClass();
Tarnix::Class* ConnectionMessageActionClass();

class MessageSubscription : public Tarnix::Object
{
    TARNIX_CLASS(MessageSubscription, Tarnix::Object)
public:
    static MessageSubscription* New(Tarnix::Guid messageTypeId);
    void Ctor();
    // Parsed from the stored text on every read.
    Tarnix::Guid GetMessageTypeId();
    void SetMessageTypeId(Tarnix::Guid messageTypeId);

    Tarnix::String* m_MessageTypeId;
    int32_t m_ListenerCount;
    ConnectionMessageEvent* m_MessageEvent;
};

class PlayerConnectionEvents : public Tarnix::Object
{
    TARNIX_CLASS(PlayerConnectionEvents, Tarnix::Object)
public:
    void Ctor();
    // The event of the one subscription of the ID (made when missing), its count raised; two
    // subscriptions of one ID raise InvalidOperationException.
    ConnectionMessageEvent* AddSubscription(Tarnix::Guid messageTypeId);
    void RemoveSubscriptionListener(Tarnix::Guid messageTypeId, ConnectionMessageAction* callback);
    // One message to every listener of the ID; none logs an error naming the ID.
    void InvokeSubscribers(Tarnix::Guid messageTypeId, Tarnix::ArrayOf<uint8_t>* data, int32_t playerId);
    // Null when no subscription has the ID; more than one raises.
    MessageSubscription* FindSubscription(Tarnix::Guid messageTypeId);

    Tarnix::List<MessageSubscription*>* m_Subscriptions;
    ConnectionStateEvent* m_ConnectionEvent;
    ConnectionStateEvent* m_DisconnectionEvent;
};

class PlayerConnection : public ScriptableObject
{
    TARNIX_CLASS(PlayerConnection, ScriptableObject)
public:
    void Ctor();
    static PlayerConnection* GetInstance();
    static PlayerConnection* CreateSingleton();
    // s_NativeApi, else a new PlayerConnectionInternal.
    static Tarnix::Object* GetNativeApi();

    bool GetIsConnected();
    void OnEnable();
    // The empty GUID raises ArgumentException naming "messageId".
    void Register(Tarnix::Guid messageId, ConnectionMessageAction* callback);
    void Unregister(Tarnix::Guid messageId, ConnectionMessageAction* callback);
    // Hears every player already connected, in order, then each later one.
    void RegisterConnection(ConnectionStateAction* callback);
    void RegisterDisconnection(ConnectionStateAction* callback);
    void Send(Tarnix::Guid messageId, Tarnix::ArrayOf<uint8_t>* data);
    // Polls until a message of the ID arrives or the time-out (milliseconds) passes.
    bool WaitForMessage(Tarnix::Guid messageId, int32_t timeout);
    void DisconnectAll();

    // The native connection's calls by name.
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);
    // A size above 2^31 - 1 raises OverflowException, a malformed ID FormatException.
    static void MessageCallbackInternal(void* data, uint64_t size, int32_t playerId, Tarnix::String* messageId);

    PlayerConnectionEvents* m_Events;
    Tarnix::List<int32_t>* m_ConnectedPlayers;
    bool m_IsInitialized;

    static Tarnix::Object* s_NativeApi;
    static PlayerConnection* s_Instance;
};
} // namespace Networking::PlayerConnection

void RegisterPlayerConnection(Tarnix::Image* coreModule);
} // namespace TrelmEngine
