#pragma once
// The end points NetworkTransport.ConnectEndPoint takes, by their class's full name (three names
// the module holds): TransportEndPoint, the base, gives its address family and its serialised
// socket address (BSD layout: length byte, family byte, port in network order, address).
// IPv4EndPoint is a numeric IPv4 address and port; PlatformEndPoint carries the bytes a platform
// service produced. The first name, a native socket-address storage named by a pointer inside the
// bytes, is refused on this platform.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
class TransportEndPoint : public Tarnix::Object
{
    TARNIX_CLASS(TransportEndPoint, Tarnix::Object)
public:
    virtual int32_t GetAddressFamily() { return 0; }
    // A new array each call; null when there is nothing to serialise.
    virtual Tarnix::ArrayOf<uint8_t>* Serialize() { return nullptr; }
};

class IPv4EndPoint : public TransportEndPoint
{
    TARNIX_CLASS(IPv4EndPoint, TransportEndPoint)
public:
    // A dotted-quad address; anything else raises FormatException.
    void Ctor(Tarnix::String* address, int32_t port);
    static IPv4EndPoint* New(Tarnix::String* address, int32_t port);
    int32_t GetAddressFamily() override { return 2; }
    // 16 bytes: 16, 2, the port (network order), the address, eight zeros.
    Tarnix::ArrayOf<uint8_t>* Serialize() override;

    uint32_t m_Address; // network order
    int32_t m_Port;
};

class PlatformEndPoint : public TransportEndPoint
{
    TARNIX_CLASS(PlatformEndPoint, TransportEndPoint)
public:
    // The bytes are copied; their second byte is the family.
    void Ctor(Tarnix::ArrayOf<uint8_t>* socketAddress);
    static PlatformEndPoint* New(Tarnix::ArrayOf<uint8_t>* socketAddress);
    int32_t GetAddressFamily() override;
    Tarnix::ArrayOf<uint8_t>* Serialize() override;

    Tarnix::ArrayOf<uint8_t>* m_SocketAddress;
};

// The three names ConnectEndPoint accepts, first to third.
inline constexpr const char* kNativeEndPointTypeName = "TrelmEngine.Networking.NativeSocketEndPoint";
inline constexpr const char* kPlatformEndPointTypeName = "TrelmEngine.Networking.PlatformEndPoint";
inline constexpr const char* kIPv4EndPointTypeName = "TrelmEngine.Networking.IPv4EndPoint";

void RegisterTransportEndPoints(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
