/*
 * Sends byte messages tagged with a Guid over the player connection and hands incoming ones to the
 * listeners registered for that Guid. Outgoing calls run from PlayerConnection through CallNative
 * to the object GetNativeApi answers, where PlayerConnectionInternal turns them into engine calls
 * with the Guid as text. Incoming calls enter at the callbacks, which fetch the singleton and
 * raise the events held by its PlayerConnectionEvents. Register tells the native side about an id
 * before its first subscription exists, and Unregister withdraws the id once no subscription for
 * it is left.
 */
#include "Scripts/Engine/Core/PlayerConnection.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <chrono>
#include <string>
#include <cstring>
#include <new>

namespace TrelmEngine
{
namespace PlayerConnectionCalls
{
using Tarnix::InternalCallSite;
// These texts name the engine's functions with their parameter types and have to agree with the
// engine's own names. Message ids cross as strings, so the methods that take a Guid convert it
// first.
InternalCallSite<void(Tarnix::String*, Tarnix::ArrayOf<uint8_t>*, int32_t)> s_SendMessage(
    "TrelmEngine.PlayerConnectionInternal::SendMessage(System.String,System.Byte[],System.Int32)");
InternalCallSite<void()> s_Poll("TrelmEngine.PlayerConnectionInternal::PollInternal()");
InternalCallSite<void(Tarnix::String*)> s_Register("TrelmEngine.PlayerConnectionInternal::RegisterInternal(System.String)");
InternalCallSite<void(Tarnix::String*)> s_Unregister("TrelmEngine.PlayerConnectionInternal::UnregisterInternal(System.String)");
InternalCallSite<void()> s_Initialize("TrelmEngine.PlayerConnectionInternal::Initialize()");
InternalCallSite<bool()> s_IsConnected("TrelmEngine.PlayerConnectionInternal::IsConnected()");
InternalCallSite<void()> s_DisconnectAll("TrelmEngine.PlayerConnectionInternal::DisconnectAll()");

// The empty Guid is not accepted as a message id; Register, Send and SendMessage all test for it.
bool IsEmpty(const Tarnix::Guid& id) { return id.Equals(Tarnix::Guid::GetEmpty()); }

// Turns an allocation that gave null into an out-of-memory exception. It passes the object
// through, so it can be wrapped around the allocation itself and the result used without a further
// check.
template<class T>
T* Made(T* object)
{
    if (object == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    return object;
}

// The interface's operation of that name on whatever class the native side is.
Tarnix::Object* CallNative(const char* name, int32_t parameters, void* const* arguments)
{
    // Calls go through the interface's method and not straight to PlayerConnectionInternal, so
    // another implementation can stand in s_NativeApi.
    Tarnix::Object* api = Networking::PlayerConnection::PlayerConnection::GetNativeApi();
    // Name and parameter count together pick the method, so both must match what
    // RegisterPlayerConnection declares on the interface, for example SendMessage with 3.
    const Tarnix::Method* method = IPlayerConnectionNative::StaticClass()->FindOwnMethod(name, parameters);
    return Tarnix::Invoke(method, api, arguments, nullptr);
}
} // namespace PlayerConnectionCalls

// --- PlayerConnectionInternal ------------------------------------------------------------------

void PlayerConnectionInternal::Initialize() { PlayerConnectionCalls::s_Initialize(); }
void PlayerConnectionInternal::DisconnectAll() { PlayerConnectionCalls::s_DisconnectAll(); }
void PlayerConnectionInternal::Poll() { PlayerConnectionCalls::s_Poll(); }
bool PlayerConnectionInternal::IsConnected() { return PlayerConnectionCalls::s_IsConnected(); }
// The id leaves as text here and comes back as text in MessageCallbackInternal, which parses it
// into a Guid again.
void PlayerConnectionInternal::RegisterInternal(Tarnix::Guid messageId) { PlayerConnectionCalls::s_Register(messageId.ToString()); }
void PlayerConnectionInternal::UnregisterInternal(Tarnix::Guid messageId) { PlayerConnectionCalls::s_Unregister(messageId.ToString()); }

void PlayerConnectionInternal::SendMessage(Tarnix::Guid messageId, Tarnix::ArrayOf<uint8_t>* data, int32_t playerId)
{
    // Send makes the same check, but this method can also be reached through the interface without
    // passing Send.
    if (PlayerConnectionCalls::IsEmpty(messageId))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), CoreTexts::kPlayerConnectionEmptyMessageId);
    PlayerConnectionCalls::s_SendMessage(messageId.ToString(), data, playerId);
}

namespace Networking::PlayerConnection
{
// The event class closed over ConnectionMessage. It is made on the first call and kept, so the
// events created in MessageSubscription::Ctor and the field type given at registration are the
// same class.
Tarnix::Class* ConnectionMessageEventClass()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Class* argument = ConnectionMessage::StaticClass();
        return Tarnix::MakeGenericInstance(Events::GetEventDefinition(1), &argument, 1);
    }();
    return s_Class;
}

// The matching delegate class for one ConnectionMessage argument. WaitForMessage needs it to build
// its listener at run time.
Tarnix::Class* ConnectionMessageActionClass()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Class* argument = ConnectionMessage::StaticClass();
        return Tarnix::MakeGenericInstance(Events::GetActionDefinition(1), &argument, 1);
    }();
    return s_Class;
}

// --- MessageSubscription ------------------------------------------------------------------------

MessageSubscription* MessageSubscription::New(Tarnix::Guid messageTypeId)
{
    // NewObject only allocates, so Ctor has to run before the subscription is used: it creates the
    // event that listeners attach to.
    auto* subscription = PlayerConnectionCalls::Made(static_cast<MessageSubscription*>(StaticClass()->NewObject()));
    subscription->Ctor();
    subscription->SetMessageTypeId(messageTypeId);
    return subscription;
}

void MessageSubscription::Ctor()
{
    // A new subscription counts no listeners; AddSubscription raises the count to 1 right after
    // creating it.
    m_ListenerCount = 0;
    Tarnix::Collector::StoreReference(&m_MessageEvent, ConnectionMessageEvent::New(ConnectionMessageEventClass()));
}

// The id is stored as text and parsed on every read, so a search through the subscriptions parses
// the text of each one it visits.
Tarnix::Guid MessageSubscription::GetMessageTypeId() { return Tarnix::Guid::Parse(m_MessageTypeId); }
void MessageSubscription::SetMessageTypeId(Tarnix::Guid messageTypeId) { Tarnix::Collector::Store(&m_MessageTypeId, messageTypeId.ToString()); }

// --- PlayerConnectionEvents ---------------------------------------------------------------------

void PlayerConnectionEvents::Ctor()
{
    // The list and both events are made here once, so the other methods use them without null
    // checks.
    Tarnix::Collector::Store(&m_Subscriptions, PlayerConnectionCalls::Made(Tarnix::List<MessageSubscription*>::New()));
    Tarnix::Collector::StoreReference(&m_ConnectionEvent, ConnectionStateEvent::New());
    Tarnix::Collector::StoreReference(&m_DisconnectionEvent, ConnectionStateEvent::New());
}

// Answers the one subscription for the id, or null when there is none. The loop does not stop at
// the first match, because it also has to establish that there is no second one.
MessageSubscription* PlayerConnectionEvents::FindSubscription(Tarnix::Guid messageTypeId)
{
    MessageSubscription* found = nullptr;
    for (int32_t i = 0; i < m_Subscriptions->Count(); ++i)
    {
        MessageSubscription* subscription = (*m_Subscriptions)[i];
        if (!subscription->GetMessageTypeId().Equals(messageTypeId))
            continue;
        // AddSubscription creates an entry only when none is found, which keeps ids unique. A
        // second match means that rule was broken, and it raises instead of picking one.
        if (found != nullptr)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), CoreTexts::kMoreThanOneMatch);
        found = subscription;
    }
    return found;
}

// Finds or creates the subscription, counts one more listener and answers its event. The caller
// does the subscribing. Two registrations for one id give one subscription with a count of 2 and
// both callbacks on the same event.
ConnectionMessageEvent* PlayerConnectionEvents::AddSubscription(Tarnix::Guid messageTypeId)
{
    MessageSubscription* subscription = FindSubscription(messageTypeId);
    if (subscription == nullptr)
    {
        subscription = MessageSubscription::New(messageTypeId);
        m_Subscriptions->Add(subscription);
    }
    ++subscription->m_ListenerCount;
    return subscription->m_MessageEvent;
}

// The reverse of AddSubscription, except that it also takes the callback off the event itself. An
// id without a subscription is ignored.
void PlayerConnectionEvents::RemoveSubscriptionListener(Tarnix::Guid messageTypeId, ConnectionMessageAction* callback)
{
    MessageSubscription* subscription = FindSubscription(messageTypeId);
    if (subscription == nullptr)
        return;
    --subscription->m_ListenerCount;
    subscription->m_MessageEvent->Unsubscribe(callback);
    // With two listeners the first removal leaves a count of 1 and the entry stays; the second
    // brings it to 0 and the entry is dropped from the list. Unregister relies on that to see that
    // nobody listens any more.
    if (subscription->m_ListenerCount > 0)
        return;
    // Compares the objects themselves, which spares parsing the ids again. The loop ends after the
    // removal, since RemoveAt moves the later entries down.
    for (int32_t i = 0; i < m_Subscriptions->Count(); ++i)
        if ((*m_Subscriptions)[i] == subscription)
        {
            m_Subscriptions->RemoveAt(i);
            break;
        }
}

// Delivers one message to the listeners of its id. The data may be null, which is how
// MessageCallbackInternal passes an empty message.
void PlayerConnectionEvents::InvokeSubscribers(Tarnix::Guid messageTypeId, Tarnix::ArrayOf<uint8_t>* data, int32_t playerId)
{
    // Selected first: a listener may subscribe or unsubscribe while the message goes round.
    auto* selected = PlayerConnectionCalls::Made(Tarnix::List<MessageSubscription*>::New());
    for (int32_t i = 0; i < m_Subscriptions->Count(); ++i)
        if ((*m_Subscriptions)[i]->GetMessageTypeId().Equals(messageTypeId))
            selected->Add((*m_Subscriptions)[i]);
    // A message nobody subscribed to is logged as an error with its id and dropped; it raises
    // nothing.
    if (selected->Count() == 0)
    {
        const std::string text = std::string(CoreTexts::kPlayerConnectionNoSubscribers) + messageTypeId.ToText();
        Debug::LogError(PlayerConnectionCalls::Made(Tarnix::String::New(text.c_str())));
        return;
    }
    // One message object serves all listeners, so a change that one makes to it is seen by those
    // called later. The byte array is referenced, not copied.
    auto* message = PlayerConnectionCalls::Made(static_cast<ConnectionMessage*>(ConnectionMessage::StaticClass()->NewObject()));
    message->m_PlayerId = playerId;
    Tarnix::Collector::Store(&message->m_Data, data);
    // Walks the selected list, so a subscription dropped from m_Subscriptions by an earlier
    // listener is still invoked, with whatever listeners its event has left. The cast fits the
    // event's shared generic code, which takes its reference argument as Canon.
    for (int32_t i = 0; i < selected->Count(); ++i)
        (*selected)[i]->m_MessageEvent->Invoke(reinterpret_cast<Tarnix::Canon<0>*>(message));
}

// --- PlayerConnection ---------------------------------------------------------------------------

Tarnix::Object* PlayerConnection::s_NativeApi;
// Written by CreateSingleton and read through GetInstance, which makes a new one when the engine's
// comparison finds this equal to null.
PlayerConnection* PlayerConnection::s_Instance;

void PlayerConnection::Ctor()
{
    // As with MessageSubscription, allocation and construction are separate steps; without the
    // Ctor call the events object would have neither its list nor its events.
    auto* events = PlayerConnectionCalls::Made(static_cast<PlayerConnectionEvents*>(PlayerConnectionEvents::StaticClass()->NewObject()));
    events->Ctor();
    Tarnix::Collector::Store(&m_Events, events);
    Tarnix::Collector::Store(&m_ConnectedPlayers, PlayerConnectionCalls::Made(Tarnix::List<int32_t>::New()));
}

PlayerConnection* PlayerConnection::GetInstance()
{
    // Uses the engine's object comparison and not a plain pointer test, so the engine decides what
    // counts as null.
    if (Object::CompareEngineObjects(s_Instance, nullptr))
        return CreateSingleton();
    return s_Instance;
}

PlayerConnection* PlayerConnection::CreateSingleton()
{
    Tarnix::Collector::Store(&s_Instance, ScriptableObject::CreateInstance<PlayerConnection>());
    if (s_Instance == nullptr)
        Tarnix::Raise(nullptr);
    s_Instance->SetHideFlags(HideFlags(61));
    return s_Instance;
}

Tarnix::Object* PlayerConnection::GetNativeApi()
{
    // An object set in s_NativeApi takes precedence; otherwise a PlayerConnectionInternal answers.
    // Callers use the result only through the interface, so they need not know which one they got.
    if (s_NativeApi != nullptr)
        return s_NativeApi;
    auto* api = PlayerConnectionCalls::Made(static_cast<PlayerConnectionInternal*>(PlayerConnectionInternal::StaticClass()->NewObject()));
    api->Ctor();
    return api;
}

bool PlayerConnection::GetIsConnected()
{
    // The result comes back boxed. A null result counts as not connected.
    Tarnix::Object* connected = PlayerConnectionCalls::CallNative("IsConnected", 0, nullptr);
    return connected != nullptr && Tarnix::UnboxAs<bool>(connected);
}

void PlayerConnection::OnEnable()
{
    if (m_IsInitialized)
        return;
    // Set before the native call, so an OnEnable that arrives while Initialize is still running
    // returns at once. Later enables of the same instance do not initialise again.
    m_IsInitialized = true;
    PlayerConnectionCalls::CallNative("Initialize", 0, nullptr);
}

// Adds a listener for a message id. The native side hears of an id only when no subscription for
// it exists yet, so a second listener for the same id just joins the event.
void PlayerConnection::Register(Tarnix::Guid messageId, ConnectionMessageAction* callback)
{
    if (PlayerConnectionCalls::IsEmpty(messageId))
        Tarnix::RaiseWithParameter(Tarnix::ArgumentException::StaticClass(), CoreTexts::kPlayerConnectionEmptyMessageId,
                                   CoreTexts::kPlayerConnectionMessageIdParameter);
    // This test has to come before AddSubscription, which creates the entry and would make every
    // id look registered already.
    if (m_Events->FindSubscription(messageId) == nullptr)
    {
        // Arguments for CallNative are given as addresses for value types such as the Guid.
        void* arguments[] = {&messageId};
        PlayerConnectionCalls::CallNative("RegisterInternal", 1, arguments);
    }
    m_Events->AddSubscription(messageId)->Subscribe(callback);
}

void PlayerConnection::Unregister(Tarnix::Guid messageId, ConnectionMessageAction* callback)
{
    // The listener goes first, because the test below asks whether a subscription is left
    // afterwards. With two listeners on an id, the first Unregister stops at that test and the
    // second one reaches the native call.
    m_Events->RemoveSubscriptionListener(messageId, callback);
    if (m_Events->FindSubscription(messageId) != nullptr)
        return;
    void* arguments[] = {&messageId};
    PlayerConnectionCalls::CallNative("UnregisterInternal", 1, arguments);
}

// Brings a late listener up to date. With players 3 and 5 already connected, the callback is
// called with 3 and then 5 before it is subscribed for connections to come.
void PlayerConnection::RegisterConnection(ConnectionStateAction* callback)
{
    // The count is read on every turn: a listener may connect or disconnect players.
    for (int32_t i = 0; i < m_ConnectedPlayers->Count(); ++i)
        callback->Invoke((*m_ConnectedPlayers)[i]);
    // Subscribed only after the replay. A player who connects during the loop is appended to the
    // list and reported by it; were the callback already on the event, it would hear of that
    // player twice.
    m_Events->m_ConnectionEvent->Subscribe(callback);
}

// Nothing is replayed here: the callback hears only of disconnections that happen after this call.
void PlayerConnection::RegisterDisconnection(ConnectionStateAction* callback) { m_Events->m_DisconnectionEvent->Subscribe(callback); }

void PlayerConnection::Send(Tarnix::Guid messageId, Tarnix::ArrayOf<uint8_t>* data)
{
    if (PlayerConnectionCalls::IsEmpty(messageId))
        Tarnix::RaiseWithParameter(Tarnix::ArgumentException::StaticClass(), CoreTexts::kPlayerConnectionEmptyMessageId,
                                   CoreTexts::kPlayerConnectionMessageIdParameter);
    // Send takes no player from its caller and always passes 0 as the player id.
    int32_t playerId = 0;
    // The Guid and the integer go by address, while the array, being a reference, goes as itself.
    // The order has to follow SendMessage's parameters.
    void* arguments[] = {&messageId, data, &playerId};
    PlayerConnectionCalls::CallNative("SendMessage", 3, arguments);
}

namespace
{
// The listener WaitForMessage registers: it only notes that a message came.
class MessageWaiter : public Tarnix::Object
{
    TARNIX_CLASS(MessageWaiter, Tarnix::Object)
public:
    // Takes the message as a plain Object and ignores its content; WaitForMessage only needs to
    // know that it arrived.
    void Received(Tarnix::Object*) { m_Received = true; }
    // No constructor sets this, so the wait relies on a new object starting with it false.
    bool m_Received;
};
} // namespace

// Blocks the caller, polling the connection until a message with this id arrives or the timeout in
// milliseconds has passed, and answers whether one came. Other listeners are served as usual by
// messages that arrive during the polling.
bool PlayerConnection::WaitForMessage(Tarnix::Guid messageId, int32_t timeout)
{
    auto* waiter = PlayerConnectionCalls::Made(static_cast<MessageWaiter*>(MessageWaiter::StaticClass()->NewObject()));
    // Looked up by name and parameter count, so it depends on Received being registered for this
    // class in RegisterPlayerConnection.
    const Tarnix::Method* received = MessageWaiter::StaticClass()->FindOwnMethod("Received", 1);
    auto* listener = static_cast<ConnectionMessageAction*>(Tarnix::Delegate::Create(ConnectionMessageActionClass(), waiter, received));
    // A steady clock is unaffected by changes to the system time. It starts before Register, so
    // the time spent registering counts towards the timeout.
    const auto start = std::chrono::steady_clock::now();
    Register(messageId, PlayerConnectionCalls::Made(listener));
    // Elapsed time is cut to whole milliseconds, so a timeout of 100 keeps polling while the count
    // is 99 or less. With 0 or a negative timeout Poll is never called. The clock is read only
    // between polls, so one long Poll can overrun the limit.
    while (!waiter->m_Received && std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() < timeout)
        PlayerConnectionCalls::CallNative("Poll", 0, nullptr);
    // Runs after an arrival and after a timeout alike. If the waiter was the only listener, this
    // also unregisters the id on the native side.
    Unregister(messageId, listener);
    return waiter->m_Received;
}

void PlayerConnection::DisconnectAll() { PlayerConnectionCalls::CallNative("DisconnectAll", 0, nullptr); }

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    PlayerConnection* instance = GetInstance();
    // The player joins the list before the event is raised, so listeners already find it among the
    // connected players. GetInstance creates the singleton if there is none yet.
    instance->m_ConnectedPlayers->Add(playerId);
    instance->m_Events->m_ConnectionEvent->Invoke(playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    PlayerConnection* instance = GetInstance();
    Tarnix::List<int32_t>* players = instance->m_ConnectedPlayers;
    // Drops the first entry with this id and stops. If the id is not in the list nothing is
    // removed, but the disconnection event is raised all the same. The removal comes first, so
    // listeners see the list without that entry.
    for (int32_t i = 0; i < players->Count(); ++i)
        if ((*players)[i] == playerId)
        {
            players->RemoveAt(i);
            break;
        }
    instance->m_Events->m_DisconnectionEvent->Invoke(playerId);
}

// Entry point for an incoming message: copies the native bytes into an array, parses the id and
// passes both to the subscribers. A size of zero leaves the array null, and data is then not read.
void PlayerConnection::MessageCallbackInternal(void* data, uint64_t size, int32_t playerId, Tarnix::String* messageId)
{
    Tarnix::ArrayOf<uint8_t>* bytes = nullptr;
    if (size != 0)
    {
        // Array lengths are signed 32-bit. A size of 2147483648 would turn negative in the cast
        // below, so the check has to come before it.
        if (size > 2147483647u)
            Tarnix::RaiseNew(Tarnix::OverflowException::StaticClass(), CoreTexts::kArithmeticOverflow);
        bytes = PlayerConnectionCalls::Made(Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(size)));
        // The listeners get their own copy, so a message they keep does not depend on the native
        // buffer.
        std::memcpy(bytes->Data(), data, static_cast<size_t>(size));
    }
    const Tarnix::Guid id = Tarnix::Guid::Parse(messageId);
    GetInstance()->m_Events->InvokeSubscribers(id, bytes, playerId);
}
} // namespace Networking::PlayerConnection

// Describes the classes to the script runtime. The names are more than labels: CallNative and
// WaitForMessage look methods up by them, so renaming one here means changing the lookup as well.
void RegisterPlayerConnection(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using namespace Networking::PlayerConnection;
    using Tarnix::ClassBuilder;
    using Tarnix::Guid;
    namespace FieldAttributes = Tarnix::FieldAttributes;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    constexpr const char* kNamespace = "TrelmEngine.Networking.PlayerConnection";
    // CallNative searches this list of methods. Each name and parameter count it passes must
    // appear here, and PlayerConnectionInternal below supplies a body for each.
    ClassBuilder<IPlayerConnectionNative>(coreModule, "TrelmEngine", "IPlayerConnectionNative")
        .AbstractMethod<void()>("Initialize")
        .AbstractMethod<void()>("DisconnectAll")
        .AbstractMethod<void(Guid, Tarnix::ArrayOf<uint8_t>*, int32_t)>("SendMessage")
        .AbstractMethod<void()>("Poll")
        .AbstractMethod<void(Guid)>("RegisterInternal")
        .AbstractMethod<void(Guid)>("UnregisterInternal")
        .AbstractMethod<bool()>("IsConnected");
    ClassBuilder<PlayerConnectionInternal>(coreModule, "TrelmEngine", "PlayerConnectionInternal", Tarnix::TypeAttributes::NotPublic | Tarnix::TypeAttributes::Sealed)
        .Constructor<&PlayerConnectionInternal::Ctor>()
        .Method("Initialize", &PlayerConnectionInternal::Initialize, kOverride)
        .Method("DisconnectAll", &PlayerConnectionInternal::DisconnectAll, kOverride)
        .Method("SendMessage", &PlayerConnectionInternal::SendMessage, kOverride)
        .Method("Poll", &PlayerConnectionInternal::Poll, kOverride)
        .Method("RegisterInternal", &PlayerConnectionInternal::RegisterInternal, kOverride)
        .Method("UnregisterInternal", &PlayerConnectionInternal::UnregisterInternal, kOverride)
        .Method("IsConnected", &PlayerConnectionInternal::IsConnected, kOverride)
        .Interface<IPlayerConnectionNative>();
    ClassBuilder<ConnectionMessage>(coreModule, kNamespace, "ConnectionMessage")
        .Field("playerId", &ConnectionMessage::m_PlayerId)
        .Field("data", &ConnectionMessage::m_Data);
    // The event field is given its type explicitly, as the event class closed over
    // ConnectionMessage, which ConnectionMessageEventClass makes at run time.
    ClassBuilder<MessageSubscription>(coreModule, kNamespace, "MessageSubscription", Tarnix::TypeAttributes::NotPublic)
        .Field("m_MessageTypeId", &MessageSubscription::m_MessageTypeId, kPrivate)
        .Field("m_ListenerCount", &MessageSubscription::m_ListenerCount)
        .FieldAs("m_MessageEvent", &MessageSubscription::m_MessageEvent, ConnectionMessageEventClass()->GetType())
        .Constructor<&MessageSubscription::Ctor>()
        .Method("get_MessageTypeId", &MessageSubscription::GetMessageTypeId, kAccessor)
        .Method("set_MessageTypeId", &MessageSubscription::SetMessageTypeId, kAccessor);
    // FindSubscription is not registered, so scripts cannot look it up; it serves only the C++
    // code here.
    ClassBuilder<PlayerConnectionEvents>(coreModule, kNamespace, "PlayerConnectionEvents", Tarnix::TypeAttributes::NotPublic)
        .Field("m_Subscriptions", &PlayerConnectionEvents::m_Subscriptions)
        .Field("m_ConnectionEvent", &PlayerConnectionEvents::m_ConnectionEvent)
        .Field("m_DisconnectionEvent", &PlayerConnectionEvents::m_DisconnectionEvent)
        .Constructor<&PlayerConnectionEvents::Ctor>()
        .Method("AddSubscription", &PlayerConnectionEvents::AddSubscription)
        .Method("RemoveSubscriptionListener", &PlayerConnectionEvents::RemoveSubscriptionListener)
        .Method("InvokeSubscribers", &PlayerConnectionEvents::InvokeSubscribers);
    // Kept in a variable because the nested listener class needs this class as its parent before
    // the members are added further down.
    ClassBuilder<PlayerConnection> connection(coreModule, kNamespace, "PlayerConnection");
    // Registering Received is what lets WaitForMessage find the method and bind a delegate to it.
    ClassBuilder<MessageWaiter>(connection.Get(), "WaitForMessageListener", Tarnix::TypeAttributes::NestedPrivate | Tarnix::TypeAttributes::Sealed)
        .Field("m_Received", &MessageWaiter::m_Received, kPrivate)
        .Method("Received", &MessageWaiter::Received);
    connection
        .Field("m_Events", &PlayerConnection::m_Events, kPrivate)
        .Field("m_ConnectedPlayers", &PlayerConnection::m_ConnectedPlayers, kPrivate)
        .Field("m_IsInitialized", &PlayerConnection::m_IsInitialized, kPrivate)
        .StaticField("s_NativeApi", &PlayerConnection::s_NativeApi, kPrivateStatic)
        .StaticField("s_Instance", &PlayerConnection::s_Instance, kPrivateStatic)
        .Constructor<&PlayerConnection::Ctor>()
        .Method("get_instance", &PlayerConnection::GetInstance, kAccessor)
        .Method("CreateSingleton", &PlayerConnection::CreateSingleton, kInternal)
        .Method("GetNativeApi", &PlayerConnection::GetNativeApi, kInternal)
        .Method("get_isConnected", &PlayerConnection::GetIsConnected, kAccessor)
        .Method("OnEnable", &PlayerConnection::OnEnable)
        .Method("Register", &PlayerConnection::Register)
        .Method("Unregister", &PlayerConnection::Unregister)
        .Method("RegisterConnection", &PlayerConnection::RegisterConnection)
        .Method("RegisterDisconnection", &PlayerConnection::RegisterDisconnection)
        .Method("Send", &PlayerConnection::Send)
        .Method("WaitForMessage", &PlayerConnection::WaitForMessage)
        .Method("DisconnectAll", &PlayerConnection::DisconnectAll)
        .Method("ConnectedCallbackInternal", &PlayerConnection::ConnectedCallbackInternal, kInternal)
        .Method("DisconnectedCallback", &PlayerConnection::DisconnectedCallback, kInternal)
        .Method("MessageCallbackInternal", &PlayerConnection::MessageCallbackInternal, kInternal);
}
} // namespace TrelmEngine
