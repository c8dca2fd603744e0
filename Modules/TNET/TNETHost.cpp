/*
 * Opens the datagram socket of a host and sends through it. Open builds the UdpSocket first and
 * creates a TNETHost only around a usable one; from then on the host owns the socket and deletes
 * it in its destructor.
 */
#include "Modules/TNET/TNETHost.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Network/Sockets.h"

#define TRELM_LOG_SOURCE "Modules/TNET/TNETHost"

namespace TNET
{
    TNETHost* TNETHost::Open(const char* address, uint16_t port, uint32_t receiveBufferSize)
    {
        // A null and an empty address both mean all interfaces, and the error below prints them as
        // *.
        const char* host = address != nullptr && address[0] != '\0' ? address : nullptr;
        int family = 0;
        const int descriptor = CreateBoundSocket(host, port, &family);
        UdpSocket* socket = descriptor >= 0 ? TRELM_NEW(UdpSocket, kMemTNET)(descriptor) : nullptr;
        if (socket == nullptr || !socket->OwnsDescriptor())
        {
            TRELM_DELETE(socket, kMemTNET);
            TRELM_ERROR("Cannot open socket on ip {%s} and port {%d}; check please your network, most probably port has been already occupied",
                        host != nullptr ? host : "*", int(port));
            return nullptr;
        }
        // The setter takes an int, so larger requests are capped: 0x80000000 is passed as
        // 0x7FFFFFFF.
        if (receiveBufferSize != 0 && !socket->SetReceiveBufferSize(int(receiveBufferSize > 0x7FFFFFFF ? 0x7FFFFFFF : receiveBufferSize)))
            TRELM_ERROR("Cannot increase udp recv buffer");
        return TRELM_NEW(TNETHost, kMemTNET)(socket, family);
    }

    TNETHost::TNETHost(UdpSocket* socket, int family)
        : m_Socket(socket)
        , m_Family(family)
        , m_Port(GetSocketPort(socket->GetDescriptor()))
    {
    }

    TNETHost::~TNETHost() { TRELM_DELETE(m_Socket, kMemTNET); }

    void TNETHost::SendTo(const uint8_t* bytes, size_t length, const sockaddr* address, socklen_t addressLength)
    {
        // A datagram that would block is dropped here without being counted or tried again.
        if (m_Socket->SendTo(bytes, length, address, addressLength) < 0 && !SocketWouldBlock())
            ++m_SendErrors;
    }
}
