#pragma once
// HostRelay: a host's registration with a relay server as a network host. The script thread
// starts it (ConnectAsNetworkHost) and reads its outcome once (PopData); the network thread
// sends the requests, m_RelayConnectTimeout apart, up to m_MaxConnectionAttempt of them (and
// as many again to the IPv4-mapped form of the address when there is one), then keep-alives
// every m_RelayKeepAliveTimeout, and takes the relay's answers. Answers are taken only from the
// relay address in use: another sender cannot assign the node id or end the registration.

#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <sys/socket.h>

namespace TNET
{
    class TNETHost;
    struct PacketBuffer;

    class HostRelay
    {
    public:
        enum State : uint32_t
        {
            kIdle = 1,
            kDisconnected = 3,          // not yet reported
            kConnecting = 4,
            kConnectedUnreported = 8,
            kConnected = 12,
        };

        // Script thread. 0, or the error code: 4 when a registration exists already (logged),
        // 8 when the relay address does not resolve for the socket's family.
        uint8_t Connect(const char* address, uint16_t port, uint64_t networkId, uint64_t sourceId, uint16_t nodeId, int socketFamily,
                        uint8_t maxAttempts, uint32_t connectTimeout, uint32_t now);
        // Script thread: 1 once connected (then connected), 2 once disconnected (then idle), else 3.
        int PopData();

        // Network thread: requests and keep-alives that are due.
        void Cycle(TNETHost& socket, uint32_t now, uint32_t connectTimeout, uint32_t keepAliveTimeout);
        // Network thread: a type 5 (connection id 0) or 6 datagram; true when it was the relay's.
        bool HandlePacket(const PacketBuffer& packet);

        uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
        uint16_t GetAssignedNodeId() const { return m_AssignedNodeId; }

    private:
        bool FromRelay(const PacketBuffer& packet) const;

        // The script thread's Connect writes what the network thread's Cycle and HandlePacket
        // read; the state alone moves without it.
        Mutex m_Lock;
        std::atomic<uint32_t> m_State{kIdle};
        uint64_t m_NetworkId = 0;
        uint64_t m_SourceId = 0;
        uint16_t m_NodeId = 0;
        uint16_t m_AssignedNodeId = 0;
        uint8_t m_MaxAttempts = 0;
        uint8_t m_AttemptsLeft = 0;
        bool m_AlternativeInUse = false;
        uint32_t m_LastTime = 0;
        sockaddr_storage m_Address{};
        socklen_t m_AddressLength = 0;
        sockaddr_storage m_Alternative{};
        int m_AlternativeLength = -1;
    };
}
