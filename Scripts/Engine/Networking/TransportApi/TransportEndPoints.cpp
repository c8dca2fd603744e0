#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/TransportApi/TransportRaises.h"

#include <arpa/inet.h>

#include <cstring>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
using namespace TransportRaises;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

} // namespace

void IPv4EndPoint::Ctor(Tarnix::String* address, int32_t port)
{
    in_addr parsed{};
    const std::string text = address != nullptr ? Tarnix::Utf8Of(address) : std::string();
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), "An IPv4 end point needs a dotted-quad address");
    if (port < 0 || port > 65535)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentOutOfRangeException::StaticClass(), "The port must be 0 .. 65535", "port");
    m_Address = parsed.s_addr;
    m_Port = port;
}

IPv4EndPoint* IPv4EndPoint::New(Tarnix::String* address, int32_t port)
{
    IPv4EndPoint* endPoint = NewOf<IPv4EndPoint>();
    endPoint->Ctor(address, port);
    return endPoint;
}

Tarnix::ArrayOf<uint8_t>* IPv4EndPoint::Serialize()
{
    Bytes* bytes = Bytes::New(16);
    uint8_t* data = bytes->Data();
    data[0] = 16;
    data[1] = 2;
    data[2] = uint8_t(m_Port >> 8);
    data[3] = uint8_t(m_Port);
    std::memcpy(data + 4, &m_Address, 4);
    return bytes;
}

void PlatformEndPoint::Ctor(Tarnix::ArrayOf<uint8_t>* socketAddress)
{
    if (socketAddress == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("socketAddress"));
    Bytes* copy = Bytes::New(socketAddress->GetLength());
    std::memcpy(copy->Data(), socketAddress->Data(), size_t(socketAddress->GetLength()));
    Tarnix::Collector::StoreReference(&m_SocketAddress, copy);
}

PlatformEndPoint* PlatformEndPoint::New(Tarnix::ArrayOf<uint8_t>* socketAddress)
{
    PlatformEndPoint* endPoint = NewOf<PlatformEndPoint>();
    endPoint->Ctor(socketAddress);
    return endPoint;
}

int32_t PlatformEndPoint::GetAddressFamily()
{
    return m_SocketAddress != nullptr && m_SocketAddress->GetLength() > 1 ? m_SocketAddress->Data()[1] : 0;
}

Tarnix::ArrayOf<uint8_t>* PlatformEndPoint::Serialize()
{
    if (m_SocketAddress == nullptr)
        return nullptr;
    Bytes* copy = Bytes::New(m_SocketAddress->GetLength());
    std::memcpy(copy->Data(), m_SocketAddress->Data(), size_t(m_SocketAddress->GetLength()));
    return copy;
}

void RegisterTransportEndPoints(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const kNamespace = "TrelmEngine.Networking";
    ClassBuilder<TransportEndPoint>(image, kNamespace, "TransportEndPoint", TypeAttributes::Public | TypeAttributes::Abstract)
        .Method("get_AddressFamily", &TransportEndPoint::GetAddressFamily, kAccessor | MethodAttributes::Virtual)
        .Method("Serialize", &TransportEndPoint::Serialize, kOverride);
    ClassBuilder<IPv4EndPoint>(image, kNamespace, "IPv4EndPoint", TypeAttributes::Public)
        .Field("m_Address", &IPv4EndPoint::m_Address, FieldAttributes::Private)
        .Field("m_Port", &IPv4EndPoint::m_Port, FieldAttributes::Private)
        .Method(".ctor", &IPv4EndPoint::Ctor, kConstructor);
    ClassBuilder<PlatformEndPoint>(image, kNamespace, "PlatformEndPoint", TypeAttributes::Public)
        .Field("m_SocketAddress", &PlatformEndPoint::m_SocketAddress, FieldAttributes::Private)
        .Method(".ctor", &PlatformEndPoint::Ctor, kConstructor);
}
} // namespace Networking
} // namespace TrelmEngine
