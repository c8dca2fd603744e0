#include "Scripts/Game/Online/OnlineClient.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/JsonText.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/OnlineWorkers.h"
#include "Scripts/Game/Online/SocketPacket.h"
#include "Scripts/Game/Online/WebSocket.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace Game
{
namespace
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;
using HandlerList = Tarnix::List<OnlineClient::Handler*>;

constexpr int32_t kPongCheckMilliseconds = 200;
constexpr int32_t kLongestReconnectWait = 5000;
constexpr int32_t kLoggedFrameCharacters = 64;

String* Text(const char* text)
{
    return String::New(text);
}

bool IsLoopbackHost(const std::string& server)
{
    std::string host = server;
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

OnlineClient* ClientOf(uint32_t handle)
{
    return static_cast<OnlineClient*>(Tarnix::GCHandle::GetTarget(handle));
}

// A worker thread's life: attached while it runs, the client reached through its handle.
template<class Body>
std::thread StartWorker(uint32_t handle, Body body)
{
    ++OnlineWorkers::s_Live;
    return std::thread([handle, body] {
        Tarnix::AttachCurrentThread(Tarnix::GetDomain());
        if (OnlineClient* client = ClientOf(handle))
            body(client);
        Tarnix::DetachCurrentThread();
        --OnlineWorkers::s_Live;
    });
}

void OnOpen(Tarnix::Object* target)
{
    static_cast<OnlineClient*>(target)->OnSocketOpen();
}
void OnMessage(Tarnix::Object* target, String* text)
{
    static_cast<OnlineClient*>(target)->OnSocketMessage(text);
}
void OnError(Tarnix::Object* target, String* message)
{
    static_cast<OnlineClient*>(target)->OnSocketError(message);
}
void OnClose(Tarnix::Object* target, int32_t code)
{
    static_cast<OnlineClient*>(target)->OnSocketClose(code);
}

template<class T>
T* TakeAll(Tarnix::Object* lock, T* queue)
{
    Tarnix::Monitor::Scope guard(lock);
    T* taken = T::New();
    for (auto* item : *queue)
        taken->Add(item);
    queue->Clear();
    return taken;
}
} // namespace

void OnlineClient::Awake()
{
    SingletonBase::Awake();
    autoConnect = true;
    reconnectDelay = 5;
    ackExpiry = 1800.0f;
    pingInterval = 25.0f;
    pingTimeout = 60.0f;
}

void OnlineClient::Connect(String* server)
{
    StopThreads();
    const std::string serverText = server ? Tarnix::Utf8Of(server) : std::string();
    const std::string address = (IsLoopbackHost(serverText) ? "ws://" : "wss://") + serverText + GameNames::kOnlineAddressSuffix;
    Collector::StoreReference(&handlers, Tarnix::Dictionary<String*, HandlerList*>::New());
    Collector::StoreReference(&pendingAcks, Tarnix::List<PendingAck*>::New());
    Collector::StoreReference(&connectionId, nullptr);
    lastAckId = 0;
    Collector::StoreReference(&handlersLock, Tarnix::Object::StaticClass()->NewObject());
    WebSocket* created = WebSocket::New(String::New(address.c_str()), Tarnix::ArrayOf<String*>::New(0));
    WebSocket::Events events;
    events.onOpen = &OnOpen;
    events.onMessage = &OnMessage;
    events.onError = &OnError;
    events.onClose = &OnClose;
    created->Subscribe(this, events);
    SetFlag(socketOpen, false);
    Collector::StoreReference(&eventQueueLock, Tarnix::Object::StaticClass()->NewObject());
    Collector::StoreReference(&eventQueue, Tarnix::List<SocketEvent*>::New());
    Collector::StoreReference(&ackQueueLock, Tarnix::Object::StaticClass()->NewObject());
    Collector::StoreReference(&ackQueue, Tarnix::List<SocketPacket*>::New());
    SetFlag(running, false);
    Collector::StoreReference(&socket, created);
    // The session's handlers go into the new map before the threads can raise its events.
    if (OnlineSession* session = GetComponent<OnlineSession>(); TE::Object::op_Implicit(session))
        session->RegisterHandlers();
    if (autoConnect)
        Open();
}

void OnlineClient::Open()
{
    if (!socket || m_Workers)
        return;
    SetFlag(running, true);
    auto* workers = new OnlineWorkers();
    m_Workers = workers;
    workers->client = Tarnix::GCHandle::NewStrong(this);
    workers->socketThread = StartWorker(workers->client, [](OnlineClient* client) { client->SocketLoop(); });
    workers->keepAliveThread = StartWorker(workers->client, [](OnlineClient* client) { client->KeepAliveLoop(); });
}

void OnlineClient::Close()
{
    // The closing frames are the last the socket sends: a pong the receive thread answers or a
    // keep-alive ping meanwhile goes before them or not at all.
    String* disconnect = EncodeFrame(SocketPacket::New(static_cast<int32_t>(EngineType::Message), static_cast<int32_t>(MessageType::Disconnect), 0,
                                                       Text(GameNames::kOnlineRootNamespace), -1, JsonObject::FromText(String::Empty())));
    String* close = EncodeFrame(SocketPacket::New(static_cast<int32_t>(EngineType::Close)));
    if (socket && disconnect && close)
        socket->SendLast({disconnect, close});
    SetFlag(running, false);
    StopThreads();
}

void OnlineClient::StopThreads()
{
    SetFlag(running, false);
    if (auto* workers = static_cast<OnlineWorkers*>(m_Workers))
    {
        workers->WakeAll();
        // A connect in progress gives up at once.
        if (socket)
            socket->Close();
        workers->socketThread.join();
        workers->keepAliveThread.join();
        Tarnix::GCHandle::Free(workers->client);
        m_Workers = nullptr;
        delete workers;
    }
    if (socket)
        socket->Dispose();
}

void OnlineClient::On(String* eventName, Handler* handler)
{
    if (!handlers || !eventName)
        return;
    Tarnix::Monitor::Scope guard(handlersLock);
    HandlerList* list = nullptr;
    if (!handlers->TryGetValue(eventName, list))
    {
        list = HandlerList::New();
        handlers->Add(eventName, list);
    }
    list->Add(handler);
}

void OnlineClient::Off(String* eventName, Handler* handler)
{
    if (!handlers || !eventName)
        return;
    Tarnix::Monitor::Scope guard(handlersLock);
    HandlerList* list = nullptr;
    if (!handlers->TryGetValue(eventName, list))
        return;
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i] == handler || ((*list)[i] && handler && (*list)[i]->Equals(handler)))
        {
            list->RemoveAt(i);
            break;
        }
    if (list->Count() == 0)
        handlers->Remove(eventName);
}

void OnlineClient::Emit(String* eventName)
{
    Emit(eventName, nullptr, nullptr);
}

void OnlineClient::Emit(String* eventName, JsonObject* data)
{
    Emit(eventName, data, nullptr);
}

void OnlineClient::Emit(String* eventName, AckCallback* callback)
{
    Emit(eventName, nullptr, callback);
}

void OnlineClient::Emit(String* eventName, JsonObject* data, AckCallback* callback)
{
    JsonObject* body = SocketEvent::MakeBody(eventName, data ? data->Print(false) : nullptr);
    if (!callback)
    {
        SendMessagePacket(-1, body);
        return;
    }
    if (!pendingAcks)
        return;
    lastAckId += 1;
    // Pending before the send: the server may answer before the send returns.
    PendingAck* pending = PendingAck::New(lastAckId, callback);
    {
        Tarnix::Monitor::Scope guard(handlersLock);
        pendingAcks->Add(pending);
    }
    if (!SendMessagePacket(lastAckId, body))
    {
        Tarnix::Monitor::Scope guard(handlersLock);
        pendingAcks->Remove(pending);
    }
}

String* OnlineClient::EncodeFrame(SocketPacket* packet)
{
    try
    {
        return EncodePacket(packet);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        if (!failure.As<SocketError>())
            throw;
        return nullptr;
    }
}

bool OnlineClient::SendPacket(SocketPacket* packet)
{
    if (!socket)
        return false;
    String* frame = EncodeFrame(packet);
    return frame && socket->Send(frame);
}

bool OnlineClient::SendMessagePacket(int32_t ackId, JsonObject* body)
{
    return SendPacket(SocketPacket::New(static_cast<int32_t>(EngineType::Message), static_cast<int32_t>(MessageType::Event), 0,
                                        Text(GameNames::kOnlineRootNamespace), ackId, body));
}

void OnlineClient::OnSocketMessage(String* frameText)
{
    if (!socket)
        return;
    try
    {
        SocketPacket* packet = DecodePacket(frameText);
        switch (static_cast<EngineType>(packet->engineType))
        {
        case EngineType::Open:
        {
            JsonObject* id = packet->body ? packet->body->FindMember(Text(GameNames::kOnlineConnectionIdMember)) : nullptr;
            if (!id)
            {
                TE::Debug::LogWarning(Text(GameNames::kLogOnlineNoConnectionId));
                socket->Close();
                return;
            }
            Collector::StoreReference(&connectionId, id->text ? id->text : String::Empty());
            DispatchEvent(GameNames::kOnlineEventOpen);
            return;
        }
        case EngineType::Close:
            DispatchEvent(GameNames::kOnlineEventClose);
            return;
        case EngineType::Ping:
            SendPacket(SocketPacket::New(static_cast<int32_t>(EngineType::Pong)));
            return;
        case EngineType::Pong:
            SetFlag(pongReceived, true);
            SetFlag(pinging, false);
            return;
        case EngineType::Message:
            break;
        default:
            return;
        }
        if (!packet->body)
            return;
        if (packet->messageType == static_cast<int32_t>(MessageType::Ack))
        {
            bool pending = false;
            {
                Tarnix::Monitor::Scope guard(handlersLock);
                for (PendingAck* entry : *pendingAcks)
                    pending = pending || entry->ackId == packet->ackId;
            }
            if (pending)
            {
                Tarnix::Monitor::Scope guard(ackQueueLock);
                ackQueue->Add(packet);
            }
        }
        else if (packet->messageType == static_cast<int32_t>(MessageType::Event))
        {
            SocketEvent* event = EventParser::Parse(packet->body);
            Tarnix::Monitor::Scope guard(eventQueueLock);
            eventQueue->Add(event);
        }
    }
    catch (const Tarnix::ManagedException&)
    {
        // One bad frame from the network is dropped; the receive thread goes on.
        std::u16string message;
        JsonText::AppendAscii(message, GameNames::kLogOnlineDroppedFrame);
        if (frameText)
            message.append(frameText->GetChars(), static_cast<size_t>(std::min(frameText->GetLength(), kLoggedFrameCharacters)));
        TE::Debug::LogWarning(String::NewUtf16(message.data(), static_cast<int32_t>(message.size())));
    }
}

void OnlineClient::OnSocketOpen()
{
    DispatchEvent(GameNames::kOnlineEventOpen);
}

void OnlineClient::OnSocketError(String*)
{
    DispatchEvent(GameNames::kOnlineEventError);
}

void OnlineClient::OnSocketClose(int32_t)
{
    DispatchEvent(GameNames::kOnlineEventClose);
}

void OnlineClient::DispatchEvent(SocketEvent* event)
{
    if (!handlers || !event || !event->name)
        return;
    HandlerList* copy = nullptr;
    {
        Tarnix::Monitor::Scope guard(handlersLock);
        HandlerList* list = nullptr;
        if (!handlers->TryGetValue(event->name, list))
            return;
        copy = HandlerList::New();
        for (Handler* handler : *list)
            copy->Add(handler);
    }
    for (Handler* handler : *copy)
    {
        try
        {
            if (handler)
                handler->Invoke(event);
        }
        catch (const Tarnix::ManagedException& failure)
        {
            // A failing handler is skipped with a warning; the next one runs.
            TE::Debug::LogWarning(
                String::New((GameNames::kLogOnlineHandlerFailed + Tarnix::Utf8Of(event->name) + ": " + Tarnix::Utf8Of(failure.GetException()->GetMessage())).c_str()));
        }
    }
}

void OnlineClient::DispatchEvent(const char* name)
{
    DispatchEvent(SocketEvent::New(Text(name), nullptr));
}

void OnlineClient::Update()
{
    if (!eventQueueLock || !socket)
        return;
    for (SocketEvent* event : *TakeAll(eventQueueLock, eventQueue))
        DispatchEvent(event);
    for (SocketPacket* packet : *TakeAll(ackQueueLock, ackQueue))
    {
        PendingAck* match = nullptr;
        {
            Tarnix::Monitor::Scope guard(handlersLock);
            for (int32_t i = 0; i < pendingAcks->Count() && !match; ++i)
                if ((*pendingAcks)[i]->ackId == packet->ackId)
                {
                    match = (*pendingAcks)[i];
                    pendingAcks->RemoveAt(i);
                }
        }
        if (!match)
            continue;
        try
        {
            match->Invoke(packet->body);
        }
        catch (const Tarnix::ManagedException& failure)
        {
            TE::Debug::LogException(failure.GetException());
        }
    }
    const bool connected = socket->IsConnected();
    if (Flag(socketOpen) != connected)
    {
        SetFlag(socketOpen, connected);
        DispatchEvent(connected ? GameNames::kOnlineEventConnected : GameNames::kOnlineEventDisconnected);
    }
    Tarnix::Monitor::Scope guard(handlersLock);
    if (pendingAcks->Count() > 0 && PendingAck::MonotonicNow() - (*pendingAcks)[0]->m_CreatedMonotonic >= ackExpiry)
        pendingAcks->RemoveAt(0);
}

void OnlineClient::OnApplicationQuit()
{
    if (socket)
        Close();
}

void OnlineClient::OnDestroy()
{
    StopThreads();
}

void OnlineClient::SocketLoop()
{
    auto* workers = static_cast<OnlineWorkers*>(m_Workers);
    int32_t wait = std::max(reconnectDelay, 1);
    auto isRunning = [this] { return Flag(running); };
    while (Flag(running))
    {
        if (socket->IsConnected())
        {
            workers->Sleep(reconnectDelay, isRunning);
            continue;
        }
        workers->connectAttempts.fetch_add(1);
        if (socket->Connect())
        {
            wait = std::max(reconnectDelay, 1);
            continue;
        }
        // The server is down or refusing: back off, doubling to 5 s.
        workers->Sleep(wait, isRunning);
        wait = std::min(wait * 2, kLongestReconnectWait);
    }
    socket->Close();
}

void OnlineClient::KeepAliveLoop()
{
    auto* workers = static_cast<OnlineWorkers*>(m_Workers);
    const auto timeout = std::chrono::milliseconds(static_cast<int64_t>(std::floor(pingTimeout * 1000.0f)));
    const auto interval = static_cast<int64_t>(std::floor(pingInterval * 1000.0f));
    auto isRunning = [this] { return Flag(running); };
    while (Flag(running))
    {
        if (!Flag(socketOpen))
        {
            workers->Sleep(reconnectDelay, isRunning);
            continue;
        }
        SetFlag(pinging, true);
        SetFlag(pongReceived, false);
        // A ping whose connection ended waits no longer, and its lost pong closes nothing: the
        // socket thread may already have the next connection open.
        const uint64_t connection = workers->connectAttempts.load();
        // The main thread may not have seen the connection end yet: a ping the closed socket
        // refused waits for no pong, or the time-out would close the next connection.
        if (!SendPacket(SocketPacket::New(static_cast<int32_t>(EngineType::Ping))))
        {
            SetFlag(pinging, false);
            workers->Sleep(reconnectDelay, isRunning);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        auto sameConnection = [&] { return socket->IsConnected() && workers->connectAttempts.load() == connection; };
        while (workers->Sleep(kPongCheckMilliseconds, isRunning))
            if (!sameConnection() || !Flag(pinging) || std::chrono::steady_clock::now() - start >= timeout)
                break;
        if (!Flag(running))
            break;
        if (!Flag(pongReceived) && sameConnection())
            socket->Close();
        workers->Sleep(interval, isRunning);
    }
}

void RegisterOnlineClient(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    using Self = OnlineClient;
    Tarnix::ClassBuilder<Self> builder(game, GameNames::kNamespace, "OnlineClient");
    RegisterSingletonStatics<Self>(builder);
    builder.Field("autoConnect", &Self::autoConnect)
        .Field("reconnectDelay", &Self::reconnectDelay)
        .Field("ackExpiry", &Self::ackExpiry)
        .Field("pingInterval", &Self::pingInterval)
        .Field("pingTimeout", &Self::pingTimeout)
        .Field("connectionId", &Self::connectionId, Tarnix::FieldAttributes::Private)
        .Field("running", &Self::running, Tarnix::FieldAttributes::Private)
        .Field("pinging", &Self::pinging, Tarnix::FieldAttributes::Private)
        .Field("pongReceived", &Self::pongReceived, Tarnix::FieldAttributes::Private)
        .Field("socketOpen", &Self::socketOpen, Tarnix::FieldAttributes::Private)
        .Field("socket", &Self::socket, Tarnix::FieldAttributes::Private)
        .Field("handlers", &Self::handlers, Tarnix::FieldAttributes::Private)
        .Field("pendingAcks", &Self::pendingAcks, Tarnix::FieldAttributes::Private)
        .Field("lastAckId", &Self::lastAckId, Tarnix::FieldAttributes::Private)
        .Field("eventQueueLock", &Self::eventQueueLock, Tarnix::FieldAttributes::Private)
        .Field("eventQueue", &Self::eventQueue, Tarnix::FieldAttributes::Private)
        .Field("ackQueueLock", &Self::ackQueueLock, Tarnix::FieldAttributes::Private)
        .Field("ackQueue", &Self::ackQueue, Tarnix::FieldAttributes::Private)
        .Field("handlersLock", &Self::handlersLock, Tarnix::FieldAttributes::Private)
        .FieldAs("workers", &Self::m_Workers, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), Tarnix::FieldAttributes::Private)
        .Method("EncodePacket", &Self::EncodePacket)
        .Method("DecodePacket", &Self::DecodePacket)
        .Method("Awake", &Self::Awake, RH::kOverride)
        .Method("Update", &Self::Update, RH::kOverride)
        .Method("OnApplicationQuit", &Self::OnApplicationQuit, RH::kOverride)
        .Method("OnDestroy", &Self::OnDestroy, RH::kOverride)
        .Method("Connect", &Self::Connect)
        .Method("Open", &Self::Open)
        .Method("Close", &Self::Close)
        .Method("StopThreads", &Self::StopThreads)
        .Method("On", &Self::On)
        .Method("Off", &Self::Off)
        .Method("get_ConnectionId", &Self::get_ConnectionId, RH::kAccessor)
        .Method("get_IsRunning", &Self::get_IsRunning, RH::kAccessor)
        .Method("get_Socket", &Self::get_Socket, RH::kAccessor);
}
} // namespace Game
