/*
 * Wraps a kit client in a script object. New builds the client with four callbacks that carry only
 * a handle number, so each callback looks the socket up again and does nothing once Dispose has
 * freed that handle. The callbacks read the handler table that Subscribe fills and pass on the
 * stored target. Sending is serialised by a lock, so that SendLast can shut out the frames of
 * other threads. The strong handle pins the object, so an owner has to call Dispose to release it.
 */
#include "Scripts/Game/Online/WebSocket.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/String.h"
#include "Platform/WebSocketKit/WebSocketKit.h"
#include "Scripts/Game/GameNames.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Game
{
// Allocated in New and deleted in Dispose. A null m_Native means disposed, which is why the public
// methods test it before they go through NativeOf.
struct WebSocketNative
{
    WebSocket::Events events{};
    uint32_t self = Tarnix::GCHandle::kNone;
    WebSocketKit::Client* client = nullptr;
    std::mutex sendLock; // sentLast, and the order of the frames sent
    // Guarded by sendLock and never reset: once set, this socket sends nothing more.
    bool sentLast = false;
    // Atomic because Close and Dispose may run on different threads.
    std::atomic<bool> closing{false};
};

namespace
{
WebSocketNative* NativeOf(WebSocket* socket)
{
    return static_cast<WebSocketNative*>(socket->m_Native);
}

// The socket behind a handle, on a thread attached first; null once disposed.
WebSocket* Resolve(uint32_t handle)
{
    // Attaching comes before the handle lookup, since the lookup and the strings made for the
    // handlers touch runtime objects.
    if (!Tarnix::IsCurrentThreadAttached())
        Tarnix::AttachCurrentThread(Tarnix::GetDomain());
    return static_cast<WebSocket*>(Tarnix::GCHandle::GetTarget(handle));
}

Tarnix::String* ToText(std::string_view text)
{
    // The length goes along because a string_view need not end in a null character.
    return Tarnix::String::NewWithLength(text.data(), text.size());
}
} // namespace

WebSocket* WebSocket::New(Tarnix::String* address, Tarnix::ArrayOf<Tarnix::String*>* protocols)
{
    auto* socket = static_cast<WebSocket*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&socket->address, address);
    Tarnix::Collector::StoreReference(&socket->protocols, protocols);
    auto* native = new WebSocketNative();
    socket->m_Native = native;
    native->self = Tarnix::GCHandle::NewStrong(socket);
    // The callbacks capture this copy of the number, not the native block, which Dispose deletes.
    const uint32_t self = native->self;
    WebSocketKit::Listener listener;
    listener.onOpen = [self] {
        // The table starts out all null, so an event without a handler is dropped.
        if (WebSocket* s = Resolve(self); s && NativeOf(s)->events.onOpen)
            NativeOf(s)->events.onOpen(s->target);
    };
    listener.onMessage = [self](std::string_view text) {
        if (WebSocket* s = Resolve(self); s && NativeOf(s)->events.onMessage)
            NativeOf(s)->events.onMessage(s->target, ToText(text));
    };
    listener.onError = [self](const std::string& message) {
        if (WebSocket* s = Resolve(self); s && NativeOf(s)->events.onError)
            NativeOf(s)->events.onError(s->target, ToText(message));
    };
    listener.onClose = [self](uint16_t code) {
        if (WebSocket* s = Resolve(self); s && NativeOf(s)->events.onClose)
            NativeOf(s)->events.onClose(s->target, code);
    };
    // Built last, when the handle and all four callbacks are in place. A null address becomes an
    // empty one.
    native->client = new WebSocketKit::Client(address ? Tarnix::Utf8Of(address) : std::string(), std::move(listener));
    return socket;
}

void WebSocket::Subscribe(Tarnix::Object* eventTarget, const Events& events)
{
    // The target sits in a field of the collected object, where the collector can see it, and not
    // in the native block. No lock covers the two stores.
    Tarnix::Collector::StoreReference(&target, eventTarget);
    if (m_Native)
        NativeOf(this)->events = events;
}

bool WebSocket::Connect()
{
    return m_Native && NativeOf(this)->client->Connect();
}

void WebSocket::Close()
{
    if (!m_Native)
        return;
    // Makes a later Dispose wait for the closing handshake.
    NativeOf(this)->closing = true;
    NativeOf(this)->client->Close();
}

bool WebSocket::Send(Tarnix::String* text)
{
    if (!m_Native || !text)
        return false;
    WebSocketNative* native = NativeOf(this);
    // Covers the test and the send together: otherwise a Send that had just read sentLast as false
    // could put its frame behind the last ones.
    std::lock_guard guard(native->sendLock);
    return !native->sentLast && native->client->Send(Tarnix::Utf8Of(text));
}

bool WebSocket::SendLast(std::initializer_list<Tarnix::String*> frames)
{
    if (!m_Native)
        return false;
    WebSocketNative* native = NativeOf(this);
    std::lock_guard guard(native->sendLock);
    if (native->sentLast)
        return false;
    // Set before the first frame goes out, so a failed attempt also uses up the only one. With
    // frames a, null, c, the first is sent, the null turns the result false and c is skipped. An
    // empty list returns true and still ends sending.
    native->sentLast = true;
    bool sent = true;
    for (Tarnix::String* frame : frames)
        sent = sent && frame && native->client->Send(Tarnix::Utf8Of(frame));
    return sent;
}

bool WebSocket::IsConnected()
{
    return m_Native && NativeOf(this)->client->IsConnected();
}

void WebSocket::Dispose()
{
    WebSocketNative* native = NativeOf(this);
    if (!native)
        return;
    // A closed socket ends its handshake first: deleting the client abandons the connection at
    // once, and closing with the peer's last frames unread resets it, which can drop ours.
    if (native->closing)
        native->client->CloseAndWait();
    // The handle goes first: a callback starting from here on resolves null. Deleting the
    // client joins the receive thread (a callback running now ends first); the events stay
    // until then.
    Tarnix::GCHandle::Free(native->self);
    delete native->client;
    m_Native = nullptr;
    delete native;
}

void RegisterWebSocket(Tarnix::Image* game)
{
    // The native pointer is declared as an IntPtr, a plain value and not an object reference.
    Tarnix::ClassBuilder<WebSocket>(game, GameNames::kNamespace, "WebSocket")
        .Field("address", &WebSocket::address, Tarnix::FieldAttributes::Private)
        .Field("protocols", &WebSocket::protocols, Tarnix::FieldAttributes::Private)
        .Field("target", &WebSocket::target, Tarnix::FieldAttributes::Private)
        .FieldAs("native", &WebSocket::m_Native, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), Tarnix::FieldAttributes::Private)
        .Method("Connect", &WebSocket::Connect)
        .Method("Close", &WebSocket::Close)
        .Method("Send", &WebSocket::Send)
        .Method("IsConnected", &WebSocket::IsConnected)
        .Method("Dispose", &WebSocket::Dispose);
}
} // namespace Game
