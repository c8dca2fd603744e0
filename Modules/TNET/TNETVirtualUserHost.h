#pragma once
// TNETVirtualUserHost: a transport host: its socket (TNETHost), its connection slots with the
// records the script thread and the network thread share, its event queue and event pools.
// Slot 0 stands for the host; slots 1 .. S use the special configurations, the rest the
// default one. The script thread connects, sends, disconnects and pops events; the network
// thread dispatches datagrams, runs the commands the script posted and the connections'
// timers (connect attempts, ping checks, resends, sends, ack flushes).
//
//   Script thread .... Connect, Disconnect, Send, PopEvent, GetCurrentRTT, GetConnectionInfo
//   Network thread ... Dispatch, HandleCommand, HandleTimer, ReleaseAll

#include "Modules/TNET/TNETChannels.h"
#include "Modules/TNET/TNETConnection.h"
#include "Modules/TNET/TNETHostRelay.h"
#include "Modules/TNET/TNETMessageQueue.h"
#include "Modules/TNET/TNETPacketBuilder.h"
#include "Runtime/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>

namespace TNET
{
    class EventBus;
    class PacketBus;
    class TNETHost;
    class TNETWorkerGroup;
    struct GlobalConfig;
    struct NetEvent;
    struct PacketBuffer;
    struct ReceiveStatistics;

    // What a host uses of its library.
    struct LibraryServices
    {
        const GlobalConfig* config;
        PacketBus* receivedMessages;   // "ReceivedMessagesBus"
        PacketBus* sentMessages;       // "SentMessagesBus"
        PacketBus* sentPackets;        // "SentPacketBus"
        EventBus* commands;            // the worker events' records
        TNETWorkerGroup* workers;
        ReceiveStatistics* statistics;
    };

    // Event types PopEvent answers.
    enum EventType : int
    {
        kEventData = 0,
        kEventConnect = 1,
        kEventDisconnect = 2,
        kEventNothing = 3,
        kEventBroadcast = 4,
    };

    class TNETVirtualUserHost : public ChannelSink
    {
    public:
        // Null when the topology's socket cannot be opened (logged). The topology's packet sizes
        // above the library's largest are lowered to it.
        static TNETVirtualUserHost* Create(const HostTopology& topology, LibraryServices& services, const char* address, uint16_t port);
        TNETVirtualUserHost(const HostTopology& topology, LibraryServices& services, TNETHost* socket);
        ~TNETVirtualUserHost() override;
        TNETVirtualUserHost(const TNETVirtualUserHost&) = delete;
        TNETVirtualUserHost& operator=(const TNETVirtualUserHost&) = delete;

        // Before the host is published.
        void SetIdentity(int hostId, uint8_t generation);
        int GetHostId() const { return m_HostId; }
        uint8_t GetGeneration() const { return m_Generation; }
        TNETHost& GetSocket() { return *m_Socket; }
        uint32_t GetSlotCount() const { return m_SlotCount; }
        const UserRecord& GetUser(uint16_t id) const { return m_Users[id]; }

        // ---- Script thread ------------------------------------------------------------------
        // The new connection's id, or 0 with *error set (2 .. 8) and its line logged.
        uint16_t Connect(const char* address, uint16_t port, uint16_t exceptionId, uint8_t* error);
        // The same through a relay server to the peer in its slot relaySlotId; a non-zero
        // bandwidth with a non-zero factor sets the connection's rate.
        uint16_t ConnectToNetworkPeer(const char* relayAddress, uint16_t relayPort, uint16_t exceptionId, uint16_t relaySlotId, uint64_t networkId,
                                      uint64_t sourceId, uint16_t nodeId, uint32_t bytesPerSecond, float bucketSizeFactor, uint8_t* error);
        // The same to an address given as a sockaddr of the socket's kind.
        uint16_t ConnectAddress(const sockaddr_storage& address, socklen_t length, uint16_t exceptionId, uint8_t* error);
        // The peer's numeric host (its port in *port) of a connected connection; empty with
        // *error 2 for another.
        core::string GetConnectionInfo(uint16_t id, int* port, uint64_t* networkId, uint16_t* nodeId, uint8_t* error) const;
        // Registers the host with a relay server (0, or error 4 or 8).
        uint8_t ConnectAsNetworkHost(const char* address, uint16_t port, uint64_t networkId, uint64_t sourceId, uint16_t nodeId);
        // 1 once the relay registered the host, 2 once it is over, else 3.
        int PopRelayHostData() { return m_Relay.PopData(); }
        // What discovery packets this host reports must carry (all zero until set).
        void SetBroadcastCredentials(uint32_t key, uint32_t version, uint32_t subversion);
        // The sender of the broadcast event popped last (its listening port in *port), or empty
        // with "No diecovery message received" and *error 8.
        core::string GetBroadcastConnectionInfo(int* port, uint8_t* error) const;
        // That event's data into buffer; *error 7 with *receivedSize when it does not fit.
        void GetBroadcastConnectionMessage(uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error) const;
        // A connected connection: asks the worker to disconnect it.
        bool Disconnect(uint16_t id, uint8_t* error);
        // Queues a message and asks the worker to send.
        bool Send(uint16_t id, uint8_t channel, const void* data, uint32_t size, uint8_t* error);
        // The next event for the script (EventType); data into buffer.
        int PopEvent(uint16_t* connectionId, uint8_t* channelId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error);
        uint32_t GetCurrentRTT(uint16_t id, uint8_t* error) const;

        // ---- Network thread -----------------------------------------------------------------
        // A datagram of this host's socket, longer than 5 bytes.
        void Dispatch(PacketBuffer* packet, uint32_t now);
        void HandleCommand(NetEvent* command, uint32_t now);
        // A timer entry of one of this host's connections (or stored reliable items).
        void HandleTimer(TimerListKind list, TNETTimerLink* item, uint32_t now);
        // Whether a timer entry belongs to this host.
        bool OwnsTimerEntry(TimerListKind list, const TNETTimerLink* item) const;
        // Every connection of the host given up (the host's removal).
        void ReleaseAll();
        // The relay registration's requests and keep-alives that are due.
        void RelayCycle(uint32_t now);

        // ---- ChannelSink (network thread) ---------------------------------------------------
        void Queue(NetEvent* event) override;
        void Drop(NetEvent* event) override;
        void* AllocateBlock(size_t size) override;
        void ReleasePacket(NetEvent* event) override;
        void QueueNewestMarker(const NetEvent& message) override;

    private:
        uint16_t AllocateConnection(uint16_t exceptionId, uint8_t* error);
        // A free connection with the peer's address resolved, or 0 with the error set and logged.
        uint16_t ReserveConnectionTo(const char* address, uint16_t port, uint16_t exceptionId, uint8_t* error);
        // The allocated slot id bound to a worker and asked to connect; 0 when no command could go.
        uint16_t StartConnect(uint16_t id, uint8_t* error);
        void ResetConnection(Connection& connection, uint32_t now);
        void FreeSlot(uint16_t id);
        bool PostCommand(uint16_t id);
        void QueueConnectionEvent(Connection& connection);
        void PushEvent(NetEvent* event);

        static bool FromPeer(const Connection& connection, const PacketBuffer& packet);
        void HandleUserPacket(Connection& connection, PacketBuffer* packet, uint32_t now);
        void HandleSystemPacket(PacketBuffer* packet, uint32_t now);
        void HandleDiscovery(PacketBuffer* packet);
        void Accept(Connection& connection, const ConnectPacket& request, PacketBuffer* packet, uint32_t now);
        void HandlePing(Connection& connection, PacketBuffer* packet, uint32_t now);
        void HandlePeerDisconnect(Connection& connection, const SystemHeader& header, uint8_t reason);
        // A disconnect answering a request; through the relay (with the ids in front) for one
        // that came that way.
        void SendRefusal(const sockaddr_storage& to, socklen_t length, uint16_t peerConnection, uint8_t reason, bool relayed, uint16_t relayIdA,
                         uint16_t relayIdB);

        void StartConnecting(Connection& connection, uint32_t now);
        void ConnectAttempt(Connection& connection, uint32_t now);
        void RelayConnectAttempt(Connection& connection, uint32_t now);
        void HandleRelayResponse(PacketBuffer* packet, uint32_t now);
        void Connected(Connection& connection, uint16_t sequence);
        void PingCheck(Connection& connection, uint32_t now);
        void SendPing(Connection& connection, uint32_t now);
        void CloseConnection(Connection& connection, uint8_t error);
        void ReleaseConnection(Connection& connection);
        // A slot accepted for a request whose sender never answered: freed with no event.
        void AbandonHalfOpen(Connection& connection);
        // Everything the connection holds returned, its record reset (state and events aside).
        void ReleaseResources(Connection& connection);

        void SendRoutine(Connection& connection, uint32_t now, bool ackFlush);
        bool EnsurePacket(Connection& connection);
        void SendPacket(Connection& connection, size_t length, uint32_t now);
        // A kept reliable item (an event record over the packet it went in) whose timer fired.
        void Resend(NetEvent* record, uint32_t now);
        uint32_t ResendTimeout(const Connection& connection) const;
        void ScheduleSend(Connection& connection, uint32_t delay, uint32_t now);
        void ScheduleAckFlush(Connection& connection, uint32_t now);
        static void* KeepReliable(void* context, size_t offset, size_t length, uint16_t sequence, bool allCost);
        static void ReleaseAcknowledged(void* context, void* item);
        void SendDatagram(const Connection& connection, const uint8_t* bytes, size_t length);
        TNETTimer& TimerOf(const Connection& connection);

        LibraryServices& m_Services;
        TNETHost* m_Socket;
        int m_HostId = -1;
        uint8_t m_Generation = 0;
        uint32_t m_SlotCount;
        ConnectionSettings* m_Settings;    // 0: the default, i: special configuration i
        size_t m_SettingsCount;
        uint32_t m_LargestPacketSize;
        UserRecord* m_Users;
        Connection* m_Connections;
        TNETMessageQueue m_Events;
        EventBus* m_ReceivedEvents;
        EventBus* m_SentEvents;
        // The event PopEvent looks at first: a combined message not yet read through, or the
        // broadcast event popped last.
        NetEvent* m_Current = nullptr;
        HostRelay m_Relay;
        Mutex m_CredentialsMutex;
        DiscoveryCredentials m_Credentials;
        const uint8_t* m_CurrentCursor = nullptr;
        // Network thread: the connection a send routine is keeping reliable items for.
        Connection* m_Keeping = nullptr;
        uint32_t m_KeepingNow = 0;
    };
}
