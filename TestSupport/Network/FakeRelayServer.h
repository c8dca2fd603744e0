#pragma once
// Test helper: a relay server on 127.0.0.1 for the transport's relay registration and relayed
// connections. It answers a host's registration request (type 5, connection id 0) with success
// and the node id it was given, which becomes that host's slot; a connection's request gets a
// slot of its own (100, 101, ...) as id Y. A datagram with relay ids in front goes, without
// them, to the slot its second id names. It records keep-alives (type 7) with their node ids,
// sends a disconnect (type 6) on request, and can be told to stay silent. Runs its own thread
// from construction until destruction.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace TestNetwork
{
    class FakeRelayServer
    {
    public:
        explicit FakeRelayServer(uint16_t nodeIdToAssign);
        ~FakeRelayServer();
        FakeRelayServer(const FakeRelayServer&) = delete;
        FakeRelayServer& operator=(const FakeRelayServer&) = delete;

        uint16_t GetPort() const { return m_Port; }
        // While silent, requests are counted and left unanswered.
        void SetSilent(bool silent) { m_Silent.store(silent); }
        size_t GetRequestCount() const;
        // Datagrams passed from one slot to another.
        size_t GetForwardedCount() const;
        std::vector<uint16_t> GetKeepAlives() const;
        // Sends a disconnect for networkId to the host that registered last; false before one did.
        bool SendDisconnect(uint64_t networkId);

    private:
        void Run();

        int m_Socket = -1;
        uint16_t m_Port = 0;
        uint16_t m_NodeId;
        std::atomic<bool> m_Silent{false};
        std::atomic<bool> m_Stop{false};
        mutable std::mutex m_Mutex;
        size_t m_Requests = 0;
        std::vector<uint16_t> m_KeepAlives;
        std::vector<char> m_HostAddress;
        std::vector<std::vector<char>> m_Slots;   // by slot id, the addresses
        uint16_t m_NextSlot = 100;
        size_t m_Forwarded = 0;
        std::thread m_Thread;            // last: starts once the members it uses exist
    };
}
