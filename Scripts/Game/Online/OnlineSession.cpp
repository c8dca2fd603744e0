/*
 * Carries traffic between the socket client and the game. Incoming events reach the session
 * through handlers subscribed on the client, are read into typed records and go on to the chat
 * panel, the match controller or the start of a match. Outgoing calls find the loaded session,
 * turn their record into JSON and emit it, or return without sending when Connected() is false.
 * RegisterHandlers has to run again once the client has a new handler map, since both the event
 * handlers and the reply subscriptions live on that map. OnlineRoomState holds the room's players
 * and key between the events and the board scene.
 */
#include "Scripts/Game/Online/OnlineSession.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineScreenTools.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Online/SocketPacket.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Shell/JsonHelper.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
namespace OT = OnlineTools;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
// The warning reads as the prefix, the event's name, a colon and the exception's message, so a bad
// payload can be traced to its event.
void WarnUnreadable(const char* prefix, SocketEvent* event, const Tarnix::ManagedException& failure)
{
    TE::Debug::LogWarning(OT::Text(prefix + OT::Utf8(event->name) + ": " + OT::Utf8(failure.GetException()->GetMessage())));
}

// The event's data read as a T; null for an event without data, and null with one warning for
// data that is no T (the handler then changes nothing).
template<class T>
T* Read(SocketEvent* event)
{
    if (event == nullptr || event->data == nullptr)
        return nullptr;
    try
    {
        // FromJson takes text, so the data is printed back to JSON first. Only managed exceptions
        // become the null result; anything else thrown passes through.
        return JsonHelper::FromJson<T>(event->data->Print(false));
    }
    catch (const Tarnix::ManagedException& failure)
    {
        WarnUnreadable(GameNames::kLogOnlineEventUnreadable, event, failure);
        return nullptr;
    }
}

// Guards StartMatch. Socket ids "a" and "b" pass; "a" and "a", an empty id or a null entry do not.
bool TwoDistinctPlayers(Tarnix::List<PlayerInfo*>* players)
{
    // The count is tested before the list is indexed, so a short list is refused here instead of
    // being read past its end.
    if (players == nullptr || players->Count() != GameNames::kRoomPlayers)
        return false;
    PlayerInfo* first = (*players)[0];
    PlayerInfo* second = (*players)[1];
    return first && second && !Tarnix::IsNullOrEmpty(first->socketId) && !Tarnix::IsNullOrEmpty(second->socketId) && !first->socketId->Equals(second->socketId);
}

// Closes the room search popup first if one is loaded, so that the notice does not share the
// screen with it. Either popup may be missing; its step is then skipped.
void ShowNotice(const char* message)
{
    if (RoomSearchPopup* search = RoomSearchPopup::FindLoaded())
        search->ClosePopup();
    if (MessagePopup* popup = MessagePopup::FindLoaded())
        popup->Show(OT::Text(GameNames::kNoticeTitle), OT::Text(message), nullptr, nullptr);
}

// Builds a delegate bound to this session. The method is found by its registered name, so the text
// must match a name given in RegisterOnlineSession. The bound target is what HoldsHandlers later
// compares with this.
OnlineClient::Handler* HandlerOf(OnlineSession* session, const char* method)
{
    return static_cast<OnlineClient::Handler*>(
        Tarnix::Delegate::Create(OnlineClient::Handler::StaticClass(), session, OnlineSession::StaticClass()->FindOwnMethod(method, 1)));
}

// Pairs a client event with the registered name of the session method that handles it.
struct HandlerEntry
{
    const char* event;
    const char* method;
};
// A new event needs a row here and a Method entry of the same name in RegisterOnlineSession. Keep
// the open event in the table: HoldsHandlers takes its presence as the sign that the whole table
// is subscribed.
constexpr HandlerEntry kHandlers[] = {
    {GameNames::kOnlineEventOpen, "OnOpen"},
    {GameNames::kOnlineEventClose, "OnClose"},
    {GameNames::kEventChatHistory, "OnChatHistory"},
    {GameNames::kEventChatMessage, "OnChatMessage"},
    {GameNames::kEventMatchStart, "OnMatchStart"},
    {GameNames::kEventMatchStartKeyed, "OnMatchStartKeyed"},
    {GameNames::kEventRoomFull, "OnRoomFull"},
    {GameNames::kEventRoomGone, "OnRoomGone"},
    {GameNames::kEventOpponentWon, "OnOpponentWon"},
    {GameNames::kEventPlayerUpdate, "OnPlayerUpdate"},
    {GameNames::kEventOpponentLost, "OnOpponentLost"},
    {GameNames::kEventOpponentLeft, "OnOpponentLeft"},
    {GameNames::kEventQuickMessageRelay, "OnQuickMessage"},
};
} // namespace

void OnlineSession::Awake()
{
    SingletonBase::Awake();
    // The flag is static, so the setup below belongs to the class and not to one object. A session
    // that returns here has no reply list of its own until RegisterHandlers makes one.
    if (isSetUp)
        return;
    isSetUp = true;
    Collector::StoreReference(&registeredReplies, Tarnix::List<String*>::New());
    // The client and the handlers bound to this session are still needed after StartMatch loads
    // the board scene.
    TE::Object::DontDestroyOnLoad(GetGameObject());
}

// Tells whether this session is already subscribed on the client's current map. One event is
// enough to look at, because RegisterHandlers adds the rows together. Without a client or a map
// the answer is false.
bool OnlineSession::HoldsHandlers()
{
    if (!client || !client->handlers)
        return false;
    // The guard is held until the method returns, covering both the lookup and the walk over the
    // list it finds.
    Tarnix::Monitor::Scope guard(client->handlersLock);
    Tarnix::List<OnlineClient::Handler*>* list = nullptr;
    if (!client->handlers->TryGetValue(OT::Text(GameNames::kOnlineEventOpen), list))
        return false;
    // Other objects can subscribe to the open event too, so finding a list is not enough: one of
    // its delegates must have this session as target.
    for (OnlineClient::Handler* handler : *list)
        if (handler && handler->GetTarget() == this)
            return true;
    return false;
}

// Can be called repeatedly. On a map that already holds this session it changes nothing, so no
// event is handled twice; on a new map it subscribes the table again and forgets the old reply
// keys.
void OnlineSession::RegisterHandlers()
{
    Collector::StoreReference(&client, GetComponent<OnlineClient>());
    // Connect makes a new handler map each time: test the map, not the connected state, or a
    // reconnect while connected would leave online play without its handlers.
    if (!TE::Object::op_Implicit(client) || HoldsHandlers())
        return;
    // The replies subscribed on an earlier map went with it.
    if (registeredReplies)
        registeredReplies->Clear();
    else
        Collector::StoreReference(&registeredReplies, Tarnix::List<String*>::New());
    for (const HandlerEntry& entry : kHandlers)
        client->On(OT::Text(entry.event), HandlerOf(this, entry.method));
}

// Gives an empty string when there is no loaded session, client or id, so callers can compare the
// result without a null test.
String* OnlineSession::get_ConnectionId()
{
    OnlineSession* session = FindLoaded();
    if (session == nullptr || !TE::Object::op_Implicit(session->client) || session->client->get_ConnectionId() == nullptr)
        return String::Empty();
    return session->client->get_ConnectionId();
}

// Index 0 selects the plain reply name in EmitWithAck.
void OnlineSession::Emit(String* eventName, Tarnix::Object* data, ReplyCallback* callback)
{
    EmitWithAck(eventName, data, 0, callback);
}

// Sends on each call that passes the checks, but subscribes a callback only once per event name
// and index on the current map. Later calls with the same pair still send, while their own
// callback is dropped and the first one receives the replies. The index is not sent; it only
// shapes the key and the reply name.
void OnlineSession::EmitWithAck(String* eventName, Tarnix::Object* data, int32_t index, ReplyCallback* callback)
{
    auto* handler = static_cast<OnlineReplyHandler*>(OnlineReplyHandler::StaticClass()->NewObject());
    Collector::StoreReference(&handler->callback, callback);
    // Nothing is queued while disconnected: the event is dropped and the callback is not called.
    if (!Connected() || eventName == nullptr)
        return;
    OnlineSession* session = FindLoaded();
    if (session == nullptr || !TE::Object::op_Implicit(session->client) || session->registeredReplies == nullptr)
        return;
    if (data != nullptr)
        session->client->Emit(eventName, JsonObject::FromText(JsonHelper::ToJson(data)));
    else
        session->client->Emit(eventName);
    const std::string name = OT::Utf8(eventName);
    String* key = OT::Text(name + GameNames::kReplySeparator + std::to_string(index));
    // The event has already gone out by now, so returning here skips only the subscription.
    if (callback == nullptr || session->registeredReplies->Contains(key))
        return;
    session->registeredReplies->Add(key);
    // For an event "x", index 0 listens for "x" plus the plain suffix, and index 2 for "x" plus
    // the index suffix and "2".
    const std::string replyName = index < 1 ? name + GameNames::kReplySuffix : name + GameNames::kReplyIndexSuffix + std::to_string(index);
    session->client->On(OT::Text(replyName), static_cast<OnlineClient::Handler*>(Tarnix::Delegate::Create(
                                             OnlineClient::Handler::StaticClass(), handler, OnlineReplyHandler::StaticClass()->FindOwnMethod("OnReply", 1))));
}

// The event name is fixed to the chat send event, and no reply is subscribed.
void OnlineSession::SendRecord(Tarnix::Object* record)
{
    OnlineSession* session = FindLoaded();
    if (!Connected() || session == nullptr || !TE::Object::op_Implicit(session->client))
        return;
    session->client->Emit(OT::Text(GameNames::kEventChatSend), JsonObject::FromText(JsonHelper::ToJson(record)));
}

// Sends the bare event name. A history that comes back arrives through OnChatHistory, not through
// a callback.
void OnlineSession::RequestList()
{
    OnlineSession* session = FindLoaded();
    if (!Connected() || session == nullptr || !TE::Object::op_Implicit(session->client))
        return;
    session->client->Emit(OT::Text(GameNames::kEventChatHistoryRequest));
}

// Runs on the small object EmitWithAck made to carry one callback. The reply is handed over as
// JSON text in a new OnlineReply, leaving the callback to choose the record type it reads.
void OnlineReplyHandler::OnReply(SocketEvent* event)
{
    // A reply without data has nothing to print: the callback is not called.
    if (callback == nullptr || event == nullptr || event->data == nullptr)
        return;
    auto* reply = static_cast<OnlineReply*>(OnlineReply::StaticClass()->NewObject());
    Collector::StoreReference(&reply->json, event->data->Print(false));
    // The callbacks read the reply as their record first: one that cannot be read raises there,
    // before anything changed.
    try
    {
        callback->Invoke(reply);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        WarnUnreadable(GameNames::kLogOnlineReplyUnreadable, event, failure);
    }
}

// --- the server's events ------------------------------------------------------------------------

void OnlineSession::OnOpen(SocketEvent*)
{
    // On the receive thread: the id straight from this session's client, no engine lookup.
    SetConnected(true);
    TE::Debug::Log(OT::Text(GameNames::kLogOnlineConnected + OT::Utf8(client ? client->get_ConnectionId() : nullptr)));
}

// Changes only the connection flag and logs. The handlers stay subscribed and the room state is
// kept.
void OnlineSession::OnClose(SocketEvent*)
{
    SetConnected(false);
    TE::Debug::Log(OT::Text(GameNames::kLogOnlineDisconnected));
}

// Missing or empty history leaves the panel as it is. A history that arrives with no panel loaded,
// or before the panel has set its handler, is dropped.
void OnlineSession::OnChatHistory(SocketEvent* event)
{
    ChatHistory* history = Read<ChatHistory>(event);
    if (history == nullptr || history->messages == nullptr || history->messages->Count() == 0)
        return;
    if (ChatPanel* panel = ChatPanel::FindLoaded(); panel && panel->historyHandler)
        panel->historyHandler->Invoke(history);
}

void OnlineSession::OnChatMessage(SocketEvent* event)
{
    // Chat messages count only while one of the two online menu scenes is active. One that arrives
    // during a match is dropped unread and not kept for later.
    const std::string scene = OT::Utf8(TE::SceneManagement::SceneManager::GetActiveScene().GetName());
    if (scene != GameNames::kSceneOnlineMenu && scene != GameNames::kSceneOnlineMenuNotch)
        return;
    ChatMessage* message = Read<ChatMessage>(event);
    if (message == nullptr)
        return;
    if (ChatPanel* panel = ChatPanel::FindLoaded(); panel && panel->messageHandler)
        panel->messageHandler->Invoke(message);
}

// Common end of both match start events. The checks come before any change, so a refused start
// leaves room state, mode and scene alone. After them the order matters: players, key and mode are
// set before the board scene is requested, so the board finds them ready.
void OnlineSession::StartMatch(String* key, Tarnix::List<PlayerInfo*>* players, bool keyed)
{
    // The key sets the monster count of both boards: one that fails the readers, or a room that
    // is not two distinct players, starts nothing.
    if (!IsWellFormedRoomKey(key) || !TwoDistinctPlayers(players))
    {
        TE::Debug::LogWarning(OT::Text(GameNames::kLogMatchStartRefused + OT::Utf8(key)));
        return;
    }
    Collector::StoreReference(&OnlineRoomState::players, players);
    // An unkeyed start was given the key already held in OnlineRoomState, so only a keyed one has
    // something new to store.
    if (keyed)
        Collector::StoreReference(&OnlineRoomState::roomKey, key);
    GameMode::SetMode3();
    if (RoomWaitingBar::pending)
    {
        // With no bar loaded there is nothing to hide, so the pending flag is cleared directly;
        // otherwise it would stay set after the wait is over.
        if (RoomWaitingBar* bar = RoomWaitingBar::FindLoaded())
            bar->Hide();
        else
            RoomWaitingBar::pending = false;
    }
    OnlineRoomState::roomStatus = 2;
    TE::SceneManagement::SceneManager::LoadSceneAsync(OT::Text(GameNames::kSceneBoard));
}

// This event brings players but no key, so the match uses the key already in OnlineRoomState. If
// that key is not well formed, StartMatch refuses.
void OnlineSession::OnMatchStart(SocketEvent* event)
{
    RoomPlayers* room = Read<RoomPlayers>(event);
    if (room != nullptr)
        StartMatch(OnlineRoomState::roomKey, room->players, false);
}

// Here the key comes with the event and replaces the stored one, but only once StartMatch has
// accepted both key and players.
void OnlineSession::OnMatchStartKeyed(SocketEvent* event)
{
    KeyedRoomPlayers* room = Read<KeyedRoomPlayers>(event);
    if (room != nullptr)
        StartMatch(room->roomKey, room->players, true);
}

void OnlineSession::OnRoomFull(SocketEvent*)
{
    ShowNotice(GameNames::kNoticeRoomFull);
}

void OnlineSession::OnRoomGone(SocketEvent*)
{
    ShowNotice(GameNames::kNoticeRoomGone);
}

// Needs both a readable result and a loaded match; a result that arrives outside a match is
// ignored. The same holds for the other match events below.
void OnlineSession::OnOpponentWon(SocketEvent* event)
{
    PlayerResult* result = Read<PlayerResult>(event);
    if (MatchController* match = MatchController::FindLoaded(); match && result)
        match->OnOpponentWon(result->socketId);
}

// Id and count are handed on as received; the match controller decides what they mean for the
// boards.
void OnlineSession::OnPlayerUpdate(SocketEvent* event)
{
    PlayerUpdate* update = Read<PlayerUpdate>(event);
    if (MatchController* match = MatchController::FindLoaded(); match && update)
        match->OnCountUpdate(update->socketId, update->count);
}

void OnlineSession::OnOpponentLost(SocketEvent* event)
{
    PlayerResult* result = Read<PlayerResult>(event);
    if (MatchController* match = MatchController::FindLoaded(); match && result)
        match->OnOpponentLost(result->socketId);
}

// Leaving is treated as losing: the record type differs, but the controller gets the same call as
// in OnOpponentLost.
void OnlineSession::OnOpponentLeft(SocketEvent* event)
{
    PlayerLeft* left = Read<PlayerLeft>(event);
    if (MatchController* match = MatchController::FindLoaded(); match && left)
        match->OnOpponentLost(left->socketId);
}

void OnlineSession::OnQuickMessage(SocketEvent* event)
{
    QuickMessage* message = Read<QuickMessage>(event);
    MatchController* match = MatchController::FindLoaded();
    if (match == nullptr || message == nullptr)
        return;
    // The message is shown on the opponent's row, found through the match and not through an id in
    // the message. Without such a row it is dropped.
    if (MatchPlayerPanel* row = match->FindOpponentRow())
        row->ShowQuickMessage(message->index);
}

// The names given here are looked up again at run time when delegates are made, so renaming a
// method means changing both places.
void RegisterOnlineSession(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    using Self = OnlineSession;
    namespace MethodAttributes = Tarnix::MethodAttributes;
    Tarnix::ClassBuilder<OnlineReply>(game, GameNames::kNamespace, "OnlineReply", RH::kSerializableRecord).Field("json", &OnlineReply::json);
    Tarnix::ClassBuilder<Self> session(game, GameNames::kNamespace, "OnlineSession");
    RegisterSingletonStatics<Self>(session);
    session.Field("client", &Self::client, Tarnix::FieldAttributes::Private)
        .Field("registeredReplies", &Self::registeredReplies, Tarnix::FieldAttributes::Private)
        .StaticField("isConnected", &Self::isConnected, RH::kPrivateStatic)
        .StaticField("isSetUp", &Self::isSetUp, RH::kPrivateStatic)
        .Method("Awake", &Self::Awake, RH::kOverride)
        .Method("RegisterHandlers", &Self::RegisterHandlers)
        .Method("get_ConnectionId", &Self::get_ConnectionId, RH::kAccessor)
        .Method("Emit", &Self::Emit)
        .Method("EmitWithAck", &Self::EmitWithAck)
        .Method("SendRecord", &Self::SendRecord)
        .Method("RequestList", &Self::RequestList);
    // These names must equal the method texts in kHandlers, or HandlerOf will not find its method.
    session.Method("OnOpen", &Self::OnOpen, MethodAttributes::Private)
        .Method("OnClose", &Self::OnClose, MethodAttributes::Private)
        .Method("OnChatHistory", &Self::OnChatHistory, MethodAttributes::Private)
        .Method("OnChatMessage", &Self::OnChatMessage, MethodAttributes::Private)
        .Method("OnMatchStart", &Self::OnMatchStart, MethodAttributes::Private)
        .Method("OnMatchStartKeyed", &Self::OnMatchStartKeyed, MethodAttributes::Private)
        .Method("OnRoomFull", &Self::OnRoomFull, MethodAttributes::Private)
        .Method("OnRoomGone", &Self::OnRoomGone, MethodAttributes::Private)
        .Method("OnOpponentWon", &Self::OnOpponentWon, MethodAttributes::Private)
        .Method("OnPlayerUpdate", &Self::OnPlayerUpdate, MethodAttributes::Private)
        .Method("OnOpponentLost", &Self::OnOpponentLost, MethodAttributes::Private)
        .Method("OnOpponentLeft", &Self::OnOpponentLeft, MethodAttributes::Private)
        .Method("OnQuickMessage", &Self::OnQuickMessage, MethodAttributes::Private);
    // EmitWithAck looks up "OnReply" by this name to bind a reply.
    Tarnix::ClassBuilder<OnlineReplyHandler>(game, GameNames::kNamespace, "OnlineReplyHandler", Tarnix::TypeAttributes::NotPublic)
        .Field("callback", &OnlineReplyHandler::callback, Tarnix::FieldAttributes::Private)
        .Method("OnReply", &OnlineReplyHandler::OnReply);
}
} // namespace Game
