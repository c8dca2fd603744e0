/*
 * Plays the relay's side of a UDP protocol on loopback for tests. The constructor binds a socket
 * and starts a thread in Run, which reads one datagram at a time and either forwards it between
 * slots, notes a keep-alive or answers a registration. Registrations fill m_Slots and
 * m_HostAddress, which later forwarding and SendDisconnect look up. The test thread and Run share
 * the counters and addresses under m_Mutex, while the stop and silent switches are atomics.
 */
#include "TestSupport/Network/FakeRelayServer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestNetwork
{
    FakeRelayServer::FakeRelayServer(uint16_t nodeIdToAssign)
        : m_NodeId(nodeIdToAssign)
    {
        m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose, and getsockname then reads the choice back. If the socket
        // or bind fails, m_Port stays 0.
        if (m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        {
            socklen_t length = sizeof(address);
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
            m_Port = ntohs(address.sin_port);
        }
        m_Thread = std::thread([this] { Run(); });
    }

    FakeRelayServer::~FakeRelayServer()
    {
        // Run rechecks m_Stop at least every 20 ms when idle, so the join is short. The socket is
        // closed after it, because Run still polls the descriptor until then.
        m_Stop.store(true);
        m_Thread.join();
        if (m_Socket >= 0)
            close(m_Socket);
    }

    size_t FakeRelayServer::GetRequestCount() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

    size_t FakeRelayServer::GetForwardedCount() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Forwarded;
    }

    std::vector<uint16_t> FakeRelayServer::GetKeepAlives() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_KeepAlives;
    }

    bool FakeRelayServer::SendDisconnect(uint64_t networkId)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_HostAddress.empty())
            return false;
        uint8_t bytes[11] = {0, 0, 6};
        std::memcpy(bytes + 3, &networkId, 8);   // the network id travels in host order
        sendto(m_Socket, bytes, sizeof(bytes), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(m_HostAddress.data()), socklen_t(m_HostAddress.size()));
        return true;
    }

    void FakeRelayServer::Run()
    {
        while (!m_Stop.load())
        {
            pollfd readable{m_Socket, POLLIN, 0};
            if (poll(&readable, 1, 20) != 1)
                continue;
            uint8_t bytes[2048];
            sockaddr_storage from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t received = recvfrom(m_Socket, bytes, sizeof(bytes), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
            // Five bytes cover the ids, type and id fields read below, and leave at least one
            // payload byte behind a four-byte relay header. A failed receive gives -1 and ends
            // here too.
            if (received < 5)
                continue;
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A zero first id marks a message for the relay itself, with its type in the third
            // byte.
            if (bytes[0] != 0 || bytes[1] != 0)
            {
                // Relay ids in front: to the second id's slot, without them.
                const uint16_t to = uint16_t((bytes[2] << 8) | bytes[3]);
                if (to < m_Slots.size() && !m_Slots[to].empty())
                {
                    sendto(m_Socket, bytes + 4, size_t(received - 4), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(m_Slots[to].data()),
                           socklen_t(m_Slots[to].size()));
                    ++m_Forwarded;
                }
                continue;
            }
            if (bytes[2] == 7 && received == 5)
            {
                m_KeepAlives.push_back(uint16_t((bytes[3] << 8) | bytes[4]));
                continue;
            }
            if (bytes[2] != 5 || received != 27)
                continue;
            ++m_Requests;
            // Leaving here, before a slot is taken, means a silent request neither registers a
            // host nor uses up a slot number.
            if (m_Silent.load())
                continue;
            const std::vector<char> address(reinterpret_cast<const char*>(&from), reinterpret_cast<const char*>(&from) + fromLength);
            const bool forHost = bytes[25] == 0 && bytes[26] == 0;
            // The host's slot is its node id; a connection's a new one.
            const uint16_t slot = forHost ? m_NodeId : m_NextSlot++;
            if (m_Slots.size() <= slot)
                m_Slots.resize(size_t(slot) + 1);
            m_Slots[slot] = address;
            if (forHost)
                m_HostAddress = address;
            const uint16_t x = forHost ? m_NodeId : 0;
            // Ids go high byte first, so slot 100 ends the response as 0, 100. Bytes 25 and 26
            // echo the connection id that was asked about.
            const uint8_t response[10] = {0, 0, 5, 0, bytes[25], bytes[26], uint8_t(x >> 8), uint8_t(x), uint8_t(slot >> 8), uint8_t(slot)};
            sendto(m_Socket, response, sizeof(response), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }
}
