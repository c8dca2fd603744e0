#pragma once
// OnlineClient: the game's event-socket client. Here its packet codec: a packet to the text of
// one frame and back. Both are stateless and safe on any attached thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Game
{
class SocketPacket;

class OnlineClient : public Tarnix::Object
{
    TARNIX_CLASS(OnlineClient, Tarnix::Object)
public:
    // The frame text; raises SocketError (the failure inside) when the packet cannot be printed.
    static Tarnix::String* EncodePacket(SocketPacket* packet);
    // The packet of a frame's text. A body that fails to parse goes to the exception log and
    // the packet comes without one; any other failure (an empty text, a type that is no digit,
    // a namespace running to the end, an id beyond the integer range) raises SocketError.
    static SocketPacket* DecodePacket(Tarnix::String* frameText);
};

void RegisterOnlineClient(Tarnix::Image* game);
} // namespace Game
