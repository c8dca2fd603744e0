#pragma once
// TNETHost: a transport host's datagram socket: bound to an address (or all) and a port,
// dual-stack when IPv6 is there, non-blocking, never raising SIGPIPE, with the receive buffer
// the configuration asks for. Sends go to a peer address; a send error other than would-block
// is counted and otherwise let be (the peer's silence ends the connection).

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

class UdpSocket;

namespace TNET
{
    class TNETHost
    {
    public:
        // Null when the socket cannot be opened (logged: "Cannot open socket on ip ... port ...").
        // receiveBufferSize: 0 keeps the system's; a refused size is logged and the host stays.
        static TNETHost* Open(const char* address, uint16_t port, uint32_t receiveBufferSize);
        // Takes the socket (use Open).
        TNETHost(UdpSocket* socket, int family);
        ~TNETHost();
        TNETHost(const TNETHost&) = delete;
        TNETHost& operator=(const TNETHost&) = delete;

        UdpSocket& GetSocket() { return *m_Socket; }
        int GetFamily() const { return m_Family; }
        uint16_t GetPort() const { return m_Port; }
        // The per-packet header bytes of IP and UDP: 28 for IPv4 sockets, 48 for IPv6 ones.
        uint32_t GetHeaderOverhead() const { return m_Family == AF_INET6 ? 48 : 28; }
        void SendTo(const uint8_t* bytes, size_t length, const sockaddr* address, socklen_t addressLength);
        uint32_t GetSendErrors() const { return m_SendErrors; }

    private:
        UdpSocket* m_Socket;
        int m_Family;
        uint16_t m_Port;
        uint32_t m_SendErrors = 0;
    };
}
