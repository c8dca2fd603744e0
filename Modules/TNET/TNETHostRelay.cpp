/*
 * Registers a host with a relay server and keeps that registration alive. Connect resolves the
 * address and sets the connecting state; Cycle, called repeatedly, then sends the requests and
 * later the keep-alives, and HandlePacket takes the relay's answers. PopData reports each outcome
 * to the caller and returns an ended registration to idle, which Connect requires. The state is
 * atomic and is read outside the lock, while m_Lock guards the address, ids and counters in the
 * three methods that change them.
 */
#include "Modules/TNET/TNETHostRelay.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETHost.h"
#include "Modules/TNET/TNETTimer.h"
#include "Modules/TNET/TNETUtility.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Network/Sockets.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

// Its records go out under the library manager's tag, whose part of the host this was.
#define TRELM_LOG_SOURCE "Modules/TNET/TNETNetLibraryManager"

namespace TNET
{
    // Returns 0 once the attempt is set up, 4 when the state is not idle and 8 when the address
    // does not resolve. Nothing is sent from here.
    uint8_t HostRelay::Connect(const char* address, uint16_t port, uint64_t networkId, uint64_t sourceId, uint16_t nodeId, int socketFamily,
                               uint8_t maxAttempts, uint32_t connectTimeout, uint32_t now)
    {
        Mutex::AutoLock lock(m_Lock);
        const uint32_t state = m_State.load(std::memory_order_acquire);
        if (state != kIdle)
        {
            TRELM_WARNING("Network host has been already existed state={%d}", int(state));
            return 4;
        }
        m_MaxAttempts = maxAttempts;
        m_AttemptsLeft = maxAttempts;
        m_AlternativeInUse = false;
        m_AssignedNodeId = 0;
        const int length = ResolveAddress(address, port, reinterpret_cast<sockaddr*>(&m_Address), sizeof(m_Address), socketFamily);
        if (length < 0)
        {
            // A length of 0 makes FromRelay refuse every packet. The state is still idle, so
            // Connect can be called again at once.
            m_AddressLength = 0;
            return 8;
        }
        m_AddressLength = socklen_t(length);
        // Only a dotted IPv4 address gets an IPv6-mapped alternative; with a host name or a null
        // address the length stays -1 and Cycle never switches.
        m_AlternativeLength = address != nullptr && inet_addr(address) != INADDR_NONE
                                  ? IPv4ToMappedAddress(address, port, reinterpret_cast<sockaddr*>(&m_Alternative), sizeof(m_Alternative))
                                  : -1;
        m_NetworkId = networkId;
        m_SourceId = sourceId;
        m_NodeId = nodeId;
        // The first request goes on the next pass.
        m_LastTime = now - connectTimeout - 1;
        // Stored last, because Cycle starts to act on the fields above as soon as it reads this
        // state.
        m_State.store(kConnecting, std::memory_order_release);
        return 0;
    }

    // Returns 1 for a new connection, 2 for an ended one and 3 when there is nothing to report.
    // The exchanges make sure that each outcome is handed out once. A registration that ends
    // before it was reported gives only 2.
    int HostRelay::PopData()
    {
        uint32_t expected = kConnectedUnreported;
        if (m_State.compare_exchange_strong(expected, kConnected, std::memory_order_acq_rel))
            return 1;
        // A failed exchange overwrites expected with the current state, so it is set again.
        expected = kDisconnected;
        if (m_State.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel))
            return 2;
        return 3;
    }

    void HostRelay::Cycle(TNETHost& socket, uint32_t now, uint32_t connectTimeout, uint32_t keepAliveTimeout)
    {
        // Checked before the lock, so a host without a relay pays only for one atomic load on each
        // pass.
        const uint32_t state = m_State.load(std::memory_order_acquire);
        if (state != kConnecting && state != kConnectedUnreported && state != kConnected)
            return;
        Mutex::AutoLock lock(m_Lock);
        if (state == kConnecting)
        {
            // The times are unsigned and may wrap. With now 10 and a timeout of 2000, Connect
            // leaves m_LastTime 1991 below zero, modulo 2^32; the sum here is 9 and the first
            // request goes out at 10.
            if (!IsLater(now, m_LastTime + connectTimeout))
                return;
            // A count of 0 stays 0 and does not wrap to a large number.
            if (m_AttemptsLeft != 0)
                --m_AttemptsLeft;
            // When the first address is used up, the alternative gets a full set of attempts,
            // once. The count is no longer 0 after this, so the same pass goes on to send to the
            // new address.
            if (m_AttemptsLeft == 0 && m_AlternativeLength > 0 && !m_AlternativeInUse)
            {
                m_AttemptsLeft = m_MaxAttempts;
                m_AlternativeInUse = true;
                m_Address = m_Alternative;
                m_AddressLength = socklen_t(m_AlternativeLength);
            }
            if (m_AttemptsLeft == 0)
            {
                m_State.store(kDisconnected, std::memory_order_release);
                printf_console("Warning: Cannot connect to relay server after {%d} attempt\n", int(m_MaxAttempts));
                return;
            }
            m_LastTime = now;
            RelayRequest request{m_NetworkId, m_SourceId, m_NodeId, 0};
            uint8_t bytes[kRelayRequestSize];
            WriteRelayRequest(bytes, request);
            socket.SendTo(bytes, sizeof(bytes), reinterpret_cast<const sockaddr*>(&m_Address), m_AddressLength);
            return;
        }
        // The interval runs from the last packet sent, as the relay's answer does not touch
        // m_LastTime: after a request at 1000 and with a timeout of 4000, the first keep-alive is
        // due once 5000 has passed.
        if ((state == kConnectedUnreported || state == kConnected) && IsLater(now, m_LastTime + keepAliveTimeout))
        {
            m_LastTime = now;
            uint8_t bytes[kRelayKeepAliveSize];
            WriteRelayKeepAlive(bytes, m_AssignedNodeId);
            socket.SendTo(bytes, sizeof(bytes), reinterpret_cast<const sockaddr*>(&m_Address), m_AddressLength);
        }
    }

    // After Cycle has switched to the alternative, a late answer from the first address no longer
    // matches.
    bool HostRelay::FromRelay(const PacketBuffer& packet) const
    {
        return m_AddressLength != 0 && IsSameEndpoint(packet.address, m_Address);
    }

    // False means the packet is not the relay's and is left to the caller. True means it was
    // consumed, even if it was malformed or changed nothing.
    bool HostRelay::HandlePacket(const PacketBuffer& packet)
    {
        if (m_State.load(std::memory_order_acquire) == kIdle)
            return false;
        Mutex::AutoLock lock(m_Lock);
        // Only the relay in use speaks for the relay: anyone else who can reach the port could
        // otherwise take the node id or end the registration.
        if (!FromRelay(packet))
            return false;
        const uint8_t* bytes = packet.Bytes();
        const size_t length = packet.length;
        if (bytes[2] == kPacketRelayConnect)
        {
            RelayResponse response;
            if (!ReadRelayResponse(bytes, length, &response))
            {
                printf_console("Log: malformed connection packet from relay come in\n");
                return true;
            }
            // A repeated answer is consumed without effect, so it cannot replace the node id
            // already assigned.
            if (m_State.load(std::memory_order_acquire) != kConnecting)
                return true;
            if (response.result != 0)
            {
                printf_console("Error: host connection request failed with error code {%d}\n", int(response.result));
                m_State.store(kDisconnected, std::memory_order_release);
                return true;
            }
            // The relay has to return the same id in both fields; 5 and 5 registers the host as
            // node 5, while 5 and 6 ends the attempt.
            if (response.idX != response.idY)
            {
                printf_console("Error: host connection request failed host nodeid assignment\n");
                m_State.store(kDisconnected, std::memory_order_release);
                return true;
            }
            // Set before the state, since Cycle writes this id into the keep-alives once it sees
            // the connected state.
            m_AssignedNodeId = response.idX;
            m_State.store(kConnectedUnreported, std::memory_order_release);
            return true;
        }
        uint64_t networkId = 0;
        if (!ReadRelayDisconnect(bytes, length, &networkId))
        {
            printf_console("Log: malformed disconnection packet from relay come in\n");
            return true;
        }
        const uint32_t state = m_State.load(std::memory_order_acquire);
        if ((state & 8) == 0)
        {
            printf_console("Log: host has been already disconnected\n");
            return true;
        }
        // A disconnect for another network, such as one from an earlier registration, leaves the
        // current one in place.
        if (networkId != m_NetworkId)
        {
            printf_console("Log: disconnection packet for network {%llX} doesn't match host network {%llX}\n", (unsigned long long)networkId,
                           (unsigned long long)m_NetworkId);
            return true;
        }
        uint32_t expected = state;
        m_State.compare_exchange_strong(expected, kDisconnected, std::memory_order_acq_rel);
        return true;
    }
}
