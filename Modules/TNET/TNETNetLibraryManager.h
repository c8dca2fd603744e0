#pragma once
// TNET::NetLibraryManager: the transport library: the checked configuration, the buses, the
// hosts table, the workers and the "TNET" network thread. Every operation of the transport's
// script API checks its host first (CheckHost) and reports failures through the error byte
// and a neutral result. Script thread for the operations; the network thread reaches the hosts
// through the NetworkThreadClient and WorkerHandler sides.

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETNetworkThread.h"
#include "Modules/TNET/TNETWorker.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

namespace TNET
{
    class TNETVirtualUserHost;
    struct LibraryServices;

    class NetLibraryManager : public NetworkThreadClient, public WorkerHandler
    {
    public:
        // Host slot states.
        enum HostState : uint32_t
        {
            kHostFree = 0,
            kHostActive = 1,
            kHostRemoving = 2,
            kHostFailed = 3,
        };
        static constexpr int kWebSocketHostId = 0xFFFE;

        // Starts the network thread unless the reactor model is 2.
        explicit NetLibraryManager(const GlobalConfig& config);
        // Joins the network thread before it frees what that thread uses.
        ~NetLibraryManager() override;
        NetLibraryManager(const NetLibraryManager&) = delete;
        NetLibraryManager& operator=(const NetLibraryManager&) = delete;

        bool IsInitialised() const { return m_Initialised; }
        // Whether the caller runs on the network thread (a callback of the library).
        // Joins the network thread; idempotent. A derived owner calls it first in its destructor,
        // since the thread calls this object's virtual handlers until it is joined.
        void StopNetworkThread();
        bool IsOnNetworkThread() const { return m_Thread != nullptr && m_Thread->IsCurrentThread(); }
        const GlobalConfig& GetConfig() const { return m_Config; }

        // ---- The operations (script thread) -------------------------------------------------
        bool CheckHost(int hostId, bool rejectWebSocket);
        int AddHost(const HostTopology* topology, const char* address, int port);
        bool RemoveHost(int hostId);
        // Web-socket hosts do not exist here: -1 (a null topology is the caller's to refuse).
        int AddWsHost(const HostTopology* topology, const char* address, int port);
        int Connect(int hostId, const char* address, int port, int exceptionConnectionId, uint8_t* error);
        // The address as scripts hold it (BSD layout, family 2 or 30).
        int ConnectSockAddr(int hostId, const uint8_t* address, int length, int exceptionConnectionId, uint8_t* error);
        // Refused on this platform: nothing connects and error is left as it is.
        int ConnectWithSimulator(int hostId, const char* address, int port, int exceptionConnectionId, uint8_t* error,
                                 const ConnectionSimulatorConfig* simulator);
        // The peer's numeric address, port, relay network id and node id (0 without a relay).
        core::string GetConnectionInfo(int hostId, int connectionId, int* port, uint64_t* networkId, uint16_t* nodeId, uint8_t* error);
        bool Disconnect(int hostId, int connectionId, uint8_t* error);
        bool Send(int hostId, int connectionId, int channelId, const void* buffer, int size, uint8_t* error);
        int PopData(int* hostId, int* connectionId, int* channelId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error);
        int PopDataFromHost(int hostId, int* connectionId, int* channelId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error);
        int GetCurrentRTT(int hostId, int connectionId, uint8_t* error);
        // ---- Relay (script thread) -----------------------------------------------------------
        bool ConnectAsNetworkHost(int hostId, const char* relayAddress, int relayPort, uint64_t networkId, uint64_t sourceId, uint16_t nodeId,
                                  uint8_t* error);
        // A connection through the relay to the peer in relaySlotId; its id, or 0 with error.
        int ConnectToNetworkPeer(int hostId, const char* relayAddress, int relayPort, int exceptionConnectionId, int relaySlotId, uint64_t networkId,
                                 uint64_t sourceId, uint16_t nodeId, int bytesPerSecond, float bucketSizeFactor, uint8_t* error);
        // 1 connected, 2 disconnected (reported once each), 3 nothing new.
        int PopRelayHostData(int hostId, uint8_t* error);

        // ---- Broadcast discovery (script thread) ---------------------------------------------
        // Sends the host's discovery packet (with data, which may be empty) to every broadcast
        // address on broadcastPort each timeout milliseconds, until stopped.
        bool StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion, const void* data, int size, int timeout,
                                     uint8_t* error);
        void StopBroadcastDiscovery();
        bool SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t* error);
        core::string GetBroadcastConnectionInfo(int hostId, int* port, uint8_t* error);
        void GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error);

        // The port a host's socket is bound to (0 for no such host); its tests and tools read it.
        uint16_t GetHostPort(int hostId);

        // ---- NetworkThreadClient (network thread) -------------------------------------------
        bool HasUsedHostSlots() override;
        bool HasActiveHosts() override;
        size_t CollectSockets(UdpSocket** sockets, int* hostIds, size_t capacity) override;
        void Dispatch(int hostId, PacketBuffer* packet) override;
        void MarkHostFailed(int hostId) override;
        void RunWorkerPass(uint32_t now) override;
        void AfterReactor(uint32_t now) override;

        // ---- WorkerHandler (network thread) -------------------------------------------------
        void HandleCommand(uint32_t worker, NetEvent* command, uint32_t now) override;
        void HandleTimer(uint32_t worker, TimerListKind list, TNETTimerLink* item, uint32_t now) override;

    private:
        struct HostSlot
        {
            TNETVirtualUserHost* host = nullptr;
            std::atomic<uint32_t> state{kHostFree};
            uint8_t generation = 0;
        };

        // The discovery sender: made by the first start, with its own IPv4 socket.
        struct BroadcastSender
        {
            UdpSocket* socket = nullptr;
            std::atomic<uint32_t> state{0};    // 0 stopped, 1 running, 2 stopping
            uint32_t lastSent = 0;
            uint32_t interval = 0;
            uint16_t port = 0;                 // destination, host order
            uint16_t length = 0;
            uint8_t* packet = nullptr;
        };
        static constexpr int kMaxBroadcastAddresses = 16;

        // The slot freed: host destroyed, generation moved on. Under the hosts mutex.
        void FreeSlot(int hostId);
        void ServeBroadcast(uint32_t now);

        bool m_Initialised = false;
        GlobalConfig m_Config;
        PacketBus m_ReceivedMessages;
        PacketBus m_SentMessages;
        PacketBus m_SentPackets;
        EventBus m_WorkerEvents;
        Mutex m_HostsMutex;
        uint32_t m_Capacity;
        std::atomic<uint32_t> m_Used{0};
        std::atomic<uint32_t> m_ActiveCount{0};
        HostSlot* m_Slots;
        TNETWorkerGroup m_Workers;
        ReceiveStatistics m_Statistics;
        LibraryServices* m_Services;
        TNETNetworkThread* m_Thread = nullptr;
        uint32_t m_ReceiveCursor = 0;
        uint32_t m_BroadcastAddresses[kMaxBroadcastAddresses] = {};
        int m_BroadcastCount = 0;
        // Guards the sender's packet and addresses between a start and the thread's sending.
        Mutex m_BroadcastMutex;
        BroadcastSender* m_Broadcast = nullptr;
    };
}
