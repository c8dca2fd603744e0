#pragma once
// WebSocket: the script-facing WebSocket client, over the WebSocket kit. Its open, message (the
// frame's text), error and close events are raised on the kit's receive thread, which attaches
// to the script runtime on its first callback (a failed Connect raises error on the calling
// thread). Subscribe once, before Connect. Connect blocks until connected or failed; Send,
// Close and IsConnected are callable from any attached thread.
#include "Platform/Tarnix/Array.h"

#include <cstdint>
#include <initializer_list>

namespace Tarnix
{
class Image;
}

namespace Game
{
class WebSocket : public Tarnix::Object
{
    TARNIX_CLASS(WebSocket, Tarnix::Object)
public:
    // The handlers of the four events; each receives the subscribed target.
    struct Events
    {
        void (*onOpen)(Tarnix::Object* target);
        void (*onMessage)(Tarnix::Object* target, Tarnix::String* text);
        void (*onError)(Tarnix::Object* target, Tarnix::String* message);
        void (*onClose)(Tarnix::Object* target, int32_t code);
    };

    // The address ("ws://..." or "wss://...") and the sub-protocols (only an empty list).
    static WebSocket* New(Tarnix::String* address, Tarnix::ArrayOf<Tarnix::String*>* protocols);
    void Subscribe(Tarnix::Object* eventTarget, const Events& events);

    // True once open; false when the attempt failed (the error event says why).
    bool Connect();
    void Close();
    // False when not open (nothing is sent), or after SendLast.
    bool Send(Tarnix::String* text);
    // Sends the frames in order as the last this socket sends: a Send from another thread goes
    // before them or not at all. False when not open or when they were sent already.
    bool SendLast(std::initializer_list<Tarnix::String*> frames);
    bool IsConnected();
    // Ends the connection and its receive thread (joined unless called on it); afterwards
    // Connect fails and Send sends nothing. Until then the socket stays alive for its thread.
    void Dispose();

    Tarnix::String* address;
    Tarnix::ArrayOf<Tarnix::String*>* protocols;
    Tarnix::Object* target;

    // Native, until Dispose: the kit's client, the events, and the strong handle that keeps
    // this object alive for its receive thread (WebSocketNative in WebSocket.cpp).
    void* m_Native;
};

void RegisterWebSocket(Tarnix::Image* game);
} // namespace Game
