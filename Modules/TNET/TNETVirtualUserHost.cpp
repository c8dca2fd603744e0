/*
 * Runs one UDP socket with a fixed array of connection slots that a script thread and the network
 * side share. The script side changes a slot's atomic state and posts a command, which
 * HandleCommand carries out. Datagrams enter through Dispatch, which parts system packets from
 * user packets; what the script has to hear is queued as an event and taken out by PopEvent. A
 * session id tells a slot's present use from earlier ones. A connected slot that closes passes
 * from the network side to the script and back before it is free again.
 */
#include "Modules/TNET/TNETVirtualUserHost.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETClock.h"
#include "Modules/TNET/TNETHost.h"
#include "Modules/TNET/TNETNetworkThread.h"
#include "Modules/TNET/TNETOutgoingQueue.h"
#include "Modules/TNET/TNETWorker.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Network/Sockets.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <random>

#define TRELM_LOG_SOURCE "Modules/TNET/TNETVirtualUserHost"

namespace TNET
{
    namespace
    {
        // Steps back from a link to the NetEvent that contains it, so it holds only for a link
        // that is a timerLink member. HandleTimer and OwnsTimerEntry use it for the resend list
        // alone; the links of the other lists lie inside Connection objects.
        NetEvent* RecordOf(TNETTimerLink* link)
        {
            return reinterpret_cast<NetEvent*>(reinterpret_cast<char*>(link) - offsetof(NetEvent, timerLink));
        }

        // A fresh session id: random, bit 0 set, its two low bytes swapped.
        uint16_t NewSessionId()
        {
            // Ids are drawn on the script thread and on the network side, so each thread has its
            // own generator and no lock is needed.
            static thread_local std::mt19937 random{std::random_device{}()};
            // The bit that is set keeps the id from being 0, which peerSessionId uses for a
            // session not known yet. If the low 16 bits are 0x1234, they become 0x1235 and the
            // result is 0x3512.
            const uint32_t value = uint32_t(random()) | 1u;
            return uint16_t(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
        }

        uint16_t RandomSequence()
        {
            static thread_local std::mt19937 random{std::random_device{}()};
            return uint16_t(random());
        }

        void DeriveSettings(ConnectionSettings& settings, const ConnectionConfig& config, uint16_t maxPacketSize)
        {
            settings.config = config;
            if (settings.config.PacketSize > maxPacketSize)
                settings.config.PacketSize = maxPacketSize;
            // The checksum is taken after the packet size is cut and before the acks type may be
            // cleared below. The two sides of a connection compare this value, so moving the line
            // can make peers with equal configurations refuse one another.
            const uint32_t checksum = ComputeConfigurationChecksum(settings.config);
            WriteBigEndian32(settings.checksum, checksum);
            ProtocolOptional& optional = settings.config.m_ProtocolOptional;
            // Without a configured bandwidth, one full packet per update interval is assumed: 1500
            // bytes every 10 ms give 1500 * 1000 / 10 = 150,000 bytes per second. An interval of 0
            // leaves the bandwidth at 0 instead of dividing by it.
            uint32_t bandwidth = optional.m_InitialBandwidth;
            if (bandwidth == 0)
                bandwidth = optional.m_MinUpdateTimeout == 0 ? 0 : uint32_t(settings.config.PacketSize) * 1000u / optional.m_MinUpdateTimeout;
            settings.initialBandwidth = bandwidth;
            // With no reliable channel there is nothing to acknowledge. The type 0 stored here
            // makes ResetConnection leave both ack windows alone.
            if (settings.config.m_HasReliableChannel == 0)
                settings.config.m_ProtocolRequired.m_AcksType = 0;
            settings.acksType = settings.config.m_ProtocolRequired.m_AcksType;
        }

        bool ChecksumMatches(const uint8_t* received, const uint8_t* own)
        {
            if (std::memcmp(received, own, 4) == 0)
                return true;
            // A peer may have written its checksum in the other byte order, so 1, 2, 3, 4 is
            // matched by 4, 3, 2, 1 as well.
            const uint8_t swapped[4] = {own[3], own[2], own[1], own[0]};
            return std::memcmp(received, swapped, 4) == 0;
        }
    }

    // ---- Creation ------------------------------------------------------------------------------

    TNETVirtualUserHost* TNETVirtualUserHost::Create(const HostTopology& topology, LibraryServices& services, const char* address, uint16_t port)
    {
        // The socket is opened first, so a failure returns null before a host exists. Once
        // constructed, the host owns the socket and deletes it in its destructor.
        TNETHost* socket = TNETHost::Open(address, port, topology.GetDefaultConfig().m_ProtocolOptional.m_UdpSocketReceiveBufferMaxSize);
        if (socket == nullptr)
            return nullptr;
        return TRELM_NEW(TNETVirtualUserHost, kMemTNET)(topology, services, socket);
    }

    TNETVirtualUserHost::TNETVirtualUserHost(const HostTopology& topology, LibraryServices& services, TNETHost* socket)
        : m_Services(services)
        , m_Socket(socket)
        , m_SlotCount(uint32_t(topology.GetDefaultConnectionCount()) + uint32_t(topology.GetSpecialConfigCount()) + 1)
        , m_SettingsCount(topology.GetSpecialConfigCount() + 1)
        , m_Events(topology.m_ReceivedMessagePoolSize, kMemTNET)
    {
        const uint16_t maxPacketSize = services.config->m_MaxPacketSize;
        // The three arrays are raw memory filled by placement new, so the destructor has to
        // destroy their elements by hand before it frees them. Settings 0 belong to the default
        // configuration, the rest to the special ones.
        m_Settings = static_cast<ConnectionSettings*>(TRELM_MALLOC(kMemTNET, sizeof(ConnectionSettings) * m_SettingsCount));
        m_LargestPacketSize = 0;
        for (size_t i = 0; i < m_SettingsCount; ++i)
        {
            new (&m_Settings[i]) ConnectionSettings();
            DeriveSettings(m_Settings[i], i == 0 ? topology.GetDefaultConfig() : topology.GetSpecialConfig(i), maxPacketSize);
            // The largest size over all configurations is kept because ReceiveUserPacket is given
            // one limit for the whole host, not one per slot.
            if (m_Settings[i].config.PacketSize > m_LargestPacketSize)
                m_LargestPacketSize = m_Settings[i].config.PacketSize;
        }
        m_ReceivedEvents = TRELM_NEW(EventBus, kMemTNET)("ReceivedEventBus", topology.m_ReceivedMessagePoolSize);
        m_SentEvents = TRELM_NEW(EventBus, kMemTNET)("SentEventBus", topology.m_SentMessagePoolSize);
        m_Users = static_cast<UserRecord*>(TRELM_MALLOC(kMemTNET, sizeof(UserRecord) * m_SlotCount));
        m_Connections = static_cast<Connection*>(TRELM_MALLOC(kMemTNET, sizeof(Connection) * m_SlotCount));
        const size_t specials = topology.GetSpecialConfigCount();
        for (uint32_t id = 0; id < m_SlotCount; ++id)
        {
            UserRecord* user = new (&m_Users[id]) UserRecord();
            // Slot 0 stands for the host itself, since a packet or event with id 0 belongs to no
            // connection. With 2 special configurations and 10 default connections there are 13
            // slots: 1 and 2 are special, 3 to 12 use the default settings.
            user->settings = &m_Settings[id >= 1 && id <= specials ? id : 0];
            user->sessionId.store(NewSessionId(), std::memory_order_relaxed);
            Connection* connection = new (&m_Connections[id]) Connection();
            // The id and the user record have to be in place before ResetConnection, which reads
            // both to rebuild the receiving side.
            connection->id = uint16_t(id);
            connection->user = user;
            connection->outgoing = TRELM_NEW(OutgoingQueue, kMemTNET)(user->settings->config.GetChannelCount());
            ResetConnection(*connection, 0);
        }
    }

    TNETVirtualUserHost::~TNETVirtualUserHost()
    {
        // The order matters: connections and queued events still hold packets, blocks and records,
        // so these go back first, while the buses exist. The arrays follow, then the two buses and
        // the socket.
        ReleaseAll();
        if (m_Current != nullptr)
            Drop(m_Current);
        while (NetEvent* event = static_cast<NetEvent*>(m_Events.Pop()))
            Drop(event);
        for (uint32_t id = 0; id < m_SlotCount; ++id)
        {
            Connection& connection = m_Connections[id];
            TRELM_DELETE(connection.outgoing, kMemTNET);
            // Clear is handed the host and gives up what the channels hold through it, so it has
            // to run while the host's event buses are still there.
            connection.receiveChannels.Clear(*this);
            connection.~Connection();
            m_Users[id].~UserRecord();
        }
        TRELM_FREE(kMemTNET, m_Connections);
        TRELM_FREE(kMemTNET, m_Users);
        for (size_t i = 0; i < m_SettingsCount; ++i)
            m_Settings[i].~ConnectionSettings();
        TRELM_FREE(kMemTNET, m_Settings);
        TRELM_DELETE(m_ReceivedEvents, kMemTNET);
        TRELM_DELETE(m_SentEvents, kMemTNET);
        TRELM_DELETE(m_Socket, kMemTNET);
    }

    void TNETVirtualUserHost::SetIdentity(int hostId, uint8_t generation)
    {
        // The generation tells this host from another that had the same id. It is stamped on
        // commands, events and packets, and PopEvent drops an event whose generation differs.
        m_HostId = hostId;
        m_Generation = generation;
    }

    void TNETVirtualUserHost::ResetConnection(Connection& connection, uint32_t now)
    {
        // Puts a slot back to its state before any peer, keeping its id, user record and outgoing
        // queue. It does not release connection.packet or connection.pending, so ReleaseResources
        // deals with those first. It leaves the limiter alone too; AllocateConnection sets that up
        // for the next use.
        const ConnectionSettings& settings = *connection.user->settings;
        // The three links may still be in a worker's timer lists. Unlinking keeps an old entry
        // from firing for the next connection in this slot.
        connection.liveness.Unlink();
        connection.sendLink.Unlink();
        connection.ackFlushLink.Unlink();
        connection.onConnectList = false;
        // With length 0 FromPeer turns every packet for this slot away until an address is set
        // again.
        connection.peerAddressLength = 0;
        connection.peerConnectionId = 0;
        connection.peerSessionId = 0;
        // The sequence starts at a random value; ConnectAttempt and SendPing count on from it.
        connection.packetSequence = RandomSequence();
        // The whole receiving state is replaced here, so the id, acks type and pointers below have
        // to be set anew afterwards.
        connection.receiving = ReceivingConnection();
        connection.receiving.connectionId = connection.id;
        connection.receiving.acksType = settings.acksType;
        // The highest channel is the count less one; a configuration without channels gives 0
        // rather than wrapping to 255.
        connection.receiving.highestChannel = uint8_t(settings.config.GetChannelCount() == 0 ? 0 : settings.config.GetChannelCount() - 1);
        connection.receiving.versioned = false;
        connection.receiving.lastReceiveTime = now - 1500;
        if (settings.acksType != 0)
        {
            connection.receiving.received.Reset(settings.acksType);
            connection.sent.Reset(settings.acksType);
        }
        connection.receiving.sent = &connection.sent;
        connection.receiving.channels = &connection.receiveChannels;
        // The channel states are made once per slot and only emptied after: the script thread
        // may still look at a state-update channel's newest message while the worker resets.
        if (connection.receiveChannels.GetChannelCount() != settings.config.GetChannelCount())
            connection.receiveChannels.Reset(settings.config, settings.acksType, *this);
        else
            connection.receiveChannels.Clear(*this);
        // The send channels follow the same rule: built when the channel count differs, otherwise
        // only restarted.
        if (connection.sendChannels.GetChannelCount() != settings.config.GetChannelCount())
            connection.sendChannels.Reset(settings.config);
        else
            connection.sendChannels.Restart();
        connection.ackFlushCount = 0;
        connection.rtt.store(0, std::memory_order_relaxed);
        connection.smallestRtt = 0xFFFFFFFFu;
        connection.peerPingTime = 0;
        connection.peerPingArrival = 0;
        connection.clockOffset = 0;
        connection.peerOverflowPercent = 0;
        connection.peerLossPercent = 0;
        connection.receivedAtLastPing = 0;
        connection.lostAtLastPing = 0;
        connection.attemptsLeft = settings.config.m_ProtocolOptional.m_MaxConnectionAttempt;
        // HandleCommand sends without delay only in mode 2, which connecting or accepting sets. A
        // slot in mode 3 therefore sends nothing that way.
        connection.mode = 3;
        // relayState 4 makes connecting ask the relay first, and 12 means the connect request
        // itself goes through the relay. With 1, as here, ConnectAttempt sends a plain connect.
        connection.relayState = 1;
        connection.relayAttemptsLeft = 0;
        connection.relayIdA = 0;
        connection.relayIdB = 0;
        connection.relayNetworkId = 0;
        connection.relaySourceId = 0;
        connection.relayNodeId = 0;
        // Room that refused sends of the old connection asked for must not trigger a
        // ready-for-send callback for the next one.
        connection.sendBlocked.store(0, std::memory_order_relaxed);
    }

    // ---- Script thread -------------------------------------------------------------------------

    uint16_t TNETVirtualUserHost::AllocateConnection(uint16_t exceptionId, uint8_t* error)
    {
        // Reserves a slot for an outgoing or an incoming connection. A nonzero exceptionId asks
        // for exactly that special slot; 0 takes the first free default slot. With 2 special
        // configurations, 2 is a valid request, 3 is refused, and the search for 0 starts at slot
        // 3. The return value 0 means none was found.
        const size_t specials = m_SettingsCount - 1;
        uint16_t taken = 0;
        if (exceptionId != 0)
        {
            if (exceptionId > specials)
            {
                DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kError, 0,
                                        "connection Id {%d} greater then registered amount of connection exceptions", int(exceptionId));
            }
            else
            {
                uint32_t expected = kStateFree;
                // The script thread and the network side can both be looking for a slot, so it is
                // claimed by compare-and-exchange: of two callers that see it free, one gets it.
                if (m_Users[exceptionId].state.compare_exchange_strong(expected, kStateReserved, std::memory_order_acq_rel))
                    taken = exceptionId;
                else
                    DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kError, 0,
                                            " Connection {%d} has been already in use", int(exceptionId));
            }
        }
        else
        {
            for (uint32_t id = uint32_t(specials) + 1; id < m_SlotCount && taken == 0; ++id)
            {
                uint32_t expected = kStateFree;
                if (m_Users[id].state.compare_exchange_strong(expected, kStateReserved, std::memory_order_acq_rel))
                    taken = uint16_t(id);
            }
        }
        if (taken == 0)
        {
            *error = 4;
            return 0;
        }
        const ConnectionSettings& settings = *m_Users[taken].settings;
        // The limiter starts each use with a full bucket. It happens here because ResetConnection
        // does not touch the limiter.
        m_Connections[taken].limiter.Reset(settings.initialBandwidth, settings.config.m_ProtocolOptional.m_BandwidthPeakFactor, 0, true);
        return taken;
    }

    bool TNETVirtualUserHost::PostCommand(uint16_t id)
    {
        // Hands the work on a slot to its worker. The command carries no instruction of its own:
        // HandleCommand reads the slot's state when it runs, so the state has to be stored before
        // this is called. Returns false when no record is free or the worker refuses it.
        NetEvent* command = m_Services.commands->Take();
        if (command == nullptr)
            return false;
        command->hostId = m_HostId;
        command->hostGeneration = m_Generation;
        command->connectionId = id;
        // The session id lets HandleCommand ignore a command that is carried out only after the
        // slot has gone to another connection.
        command->sessionId = m_Users[id].sessionId.load(std::memory_order_acquire);
        command->channelId = 255;
        const uint8_t assigned = m_Users[id].workerIndex.load(std::memory_order_relaxed);
        // 255 means no worker is assigned, and worker 0 stands in. TimerOf makes the same choice,
        // so commands and timers of a slot meet at the same worker.
        const uint8_t worker = assigned == 255 ? 0 : assigned;
        if (!m_Services.workers->Get(worker).Post(command))
        {
            // A command that was not accepted still belongs to this method and has to go back to
            // its bus, or the pool would shrink.
            EventBus::Return(command);
            return false;
        }
        return true;
    }

    uint16_t TNETVirtualUserHost::ReserveConnectionTo(const char* address, uint16_t port, uint16_t exceptionId, uint8_t* error)
    {
        if (address == nullptr || address[0] == '\0')
        {
            DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kError, 0, "Wrong ip address {} or port {%d}", int(port));
            *error = 8;
            return 0;
        }
        const uint16_t id = AllocateConnection(exceptionId, error);
        if (id == 0)
        {
            DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kWarning, 0, "No free connection");
            *error = 4;
            return 0;
        }
        Connection& connection = m_Connections[id];
        // The address is resolved straight into the slot, which is why a slot is reserved first.
        // If resolving fails, the slot has to be set free again, or it would stay reserved with
        // nobody using it.
        const int length = ResolveAddress(address, port, reinterpret_cast<sockaddr*>(&connection.peerAddress), sizeof(connection.peerAddress),
                                          m_Socket->GetFamily());
        if (length < 0)
        {
            DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kError, 0, "Wrong ip address {%s} or port {%d}", address, int(port));
            m_Users[id].state.store(kStateFree, std::memory_order_release);
            *error = 8;
            return 0;
        }
        connection.peerAddressLength = socklen_t(length);
        return id;
    }

    uint16_t TNETVirtualUserHost::Connect(const char* address, uint16_t port, uint16_t exceptionId, uint8_t* error)
    {
        const uint16_t id = ReserveConnectionTo(address, port, exceptionId, error);
        return id == 0 ? 0 : StartConnect(id, error);
    }

    uint16_t TNETVirtualUserHost::ConnectToNetworkPeer(const char* relayAddress, uint16_t relayPort, uint16_t exceptionId, uint16_t relaySlotId,
                                                       uint64_t networkId, uint64_t sourceId, uint16_t nodeId, uint32_t bytesPerSecond,
                                                       float bucketSizeFactor, uint8_t* error)
    {
        const uint16_t id = ReserveConnectionTo(relayAddress, relayPort, exceptionId, error);
        if (id == 0)
            return 0;
        Connection& connection = m_Connections[id];
        // The relay fields have to be complete before StartConnect, whose store of the state makes
        // them visible to the worker. ResetConnection would wipe them, so it must not be called
        // between here and the first attempt.
        connection.relayNetworkId = networkId;
        connection.relaySourceId = sourceId;
        connection.relayNodeId = nodeId;
        connection.relayIdA = 0;
        // A relay id of 0 is filled in later from the relay's answer; any other value given here
        // is kept.
        connection.relayIdB = relaySlotId;
        connection.relayAttemptsLeft = m_Settings[0].config.m_ProtocolOptional.m_MaxConnectionAttempt;
        connection.relayState = 4;
        // Only when both values are given do they replace the limits that AllocateConnection took
        // from the configuration. The false carries the tokens over, up to the new rate, instead
        // of filling the bucket.
        if (bytesPerSecond != 0 && bucketSizeFactor != 0.0f)
            connection.limiter.Reset(bytesPerSecond, bucketSizeFactor, GetNetworkTime(), false);
        return StartConnect(id, error);
    }

    uint16_t TNETVirtualUserHost::ConnectAddress(const sockaddr_storage& address, socklen_t length, uint16_t exceptionId, uint8_t* error)
    {
        if (length == 0)
        {
            DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kWarning, 0, "Invalid sockaddr object");
            *error = 8;
            return 0;
        }
        const uint16_t id = AllocateConnection(exceptionId, error);
        if (id == 0)
        {
            DebugStringToFileFormat("Modules/TNET/TNETNetLibraryManager", __LINE__, LogMode::kWarning, 0, "No free connection");
            *error = 4;
            return 0;
        }
        Connection& connection = m_Connections[id];
        // The slot takes its own copy of the address, so the caller's may go away after this call.
        std::memcpy(&connection.peerAddress, &address, sizeof(address));
        connection.peerAddressLength = length;
        return StartConnect(id, error);
    }

    uint16_t TNETVirtualUserHost::StartConnect(uint16_t id, uint8_t* error)
    {
        // Worker, state and command go in this order: the state is stored with release so that a
        // worker that sees it also sees the index and the address, and the command tells it to
        // look. If the command cannot be posted, all three steps are undone in reverse, including
        // the worker's connection count.
        TNETWorker& worker = m_Services.workers->LeastLoaded();
        worker.AddConnection();
        m_Users[id].workerIndex = uint8_t(worker.GetIndex());
        m_Users[id].state.store(kStateConnecting, std::memory_order_release);
        if (!PostCommand(id))
        {
            worker.RemoveConnection();
            m_Users[id].workerIndex = 255;
            m_Users[id].state.store(kStateFree, std::memory_order_release);
            *error = 4;
            return 0;
        }
        return id;
    }

    core::string TNETVirtualUserHost::GetConnectionInfo(uint16_t id, int* port, uint64_t* networkId, uint16_t* nodeId, uint8_t* error) const
    {
        *port = 0;
        // The slot has to be connected, otherwise the address could be that of an unfinished
        // attempt. On failure networkId and nodeId are left unwritten.
        if (id == 0 || id >= m_SlotCount || m_Users[id].state.load(std::memory_order_acquire) != kStateConnected)
        {
            *error = 2;
            return core::string();
        }
        const Connection& connection = m_Connections[id];
        char host[255];
        // For a connection through a relay this is the relay's host and port, as that is the
        // address the slot sends to.
        AddressToHostAndPort(reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength, host, sizeof(host), port);
        *networkId = connection.relayNetworkId;
        *nodeId = connection.relayIdB;
        return core::string(host);
    }

    bool TNETVirtualUserHost::Disconnect(uint16_t id, uint8_t* error)
    {
        *error = 0;
        if (id == 0 || id >= m_SlotCount)
        {
            *error = 2;
            return false;
        }
        uint32_t expected = kStateConnected;
        // Only a connection that PopEvent has reported can be disconnected this way. The exchange
        // settles a race with CloseConnection on the network side: one of the two wins, and if it
        // is the other, this call answers with error 2. The slot is not free yet; that happens
        // when PopEvent returns the disconnect event.
        if (!m_Users[id].state.compare_exchange_strong(expected, kStateDisconnectRequested, std::memory_order_acq_rel))
        {
            *error = 2;
            return false;
        }
        PostCommand(id);
        return true;
    }

    bool TNETVirtualUserHost::Send(uint16_t id, uint8_t channel, const void* data, uint32_t size, uint8_t* error)
    {
        if (id == 0 || id >= m_SlotCount)
        {
            *error = 2;
            return false;
        }
        UserRecord& user = m_Users[id];
        const ConnectionConfig& config = user.settings->config;
        // The channel has to be checked before the queue and GetChannel below use it as an index.
        if (channel >= config.GetChannelCount())
        {
            TRELM_ERROR("Wrong channelId {%d} for connectionId {%d}", int(channel), int(id));
            *error = 3;
            return false;
        }
        Connection& connection = m_Connections[id];
        // The context copies the session id and the connected state at this moment; the connection
        // may still change on the network side while the message is being queued.
        QueueContext context{&config, &connection.sendChannels, m_Services.sentMessages, m_SentEvents, id,
                             user.sessionId.load(std::memory_order_acquire), m_HostId, m_Generation,
                             user.state.load(std::memory_order_acquire) == kStateConnected};
        const uint8_t result = connection.outgoing->Queue(context, channel, data, size);
        if (result != 0)
        {
            // The queue slots a refused send needed: the ready-for-send callback comes once that
            // much room is back.
            if (result == 4)
            {
                uint32_t needed = 1;
                if ((LookUpQos(config.GetChannel(channel).qos).flags & kQosFragmented) != 0)
                {
                    // A fragmented message needs one slot per fragment, rounded up: with fragments
                    // of 500 bytes, 1000 bytes need 2 and 1001 need 3. A fragment size of 0 counts
                    // as 1 so that the division is defined.
                    const uint32_t fragment = config.m_ProtocolRequired.m_FragmentSize == 0 ? 1 : config.m_ProtocolRequired.m_FragmentSize;
                    needed = (size + fragment - 1) / fragment;
                }
                // Refusals add up here until PingCheck finds enough room, calls back once and sets
                // the sum to 0. The counter is atomic because sends and pings run on different
                // threads.
                connection.sendBlocked.fetch_add(needed, std::memory_order_acq_rel);
            }
            *error = result;
            return false;
        }
        // The state is read again because the connection may have closed while the message was
        // being queued. The caller then gets error 2 and no command is posted.
        if (user.state.load(std::memory_order_acquire) != kStateConnected)
        {
            *error = 2;
            return false;
        }
        PostCommand(id);
        return true;
    }

    uint32_t TNETVirtualUserHost::GetCurrentRTT(uint16_t id, uint8_t* error) const
    {
        if (id == 0 || id >= m_SlotCount || m_Users[id].state.load(std::memory_order_acquire) != kStateConnected)
        {
            *error = 2;
            return 0;
        }
        // The worker stores this value when a ping arrives, so it can be read here without a lock.
        // It is 0 until a ping has brought back an echoed time.
        return m_Connections[id].rtt.load(std::memory_order_relaxed);
    }

    void TNETVirtualUserHost::FreeSlot(uint16_t id)
    {
        // The state comes last: once it says free, another thread can take the slot at once, so
        // reason and session id have to be renewed by then. The new id makes commands and events
        // still queued for the old connection fail their session check.
        m_Users[id].reason.store(0, std::memory_order_relaxed);
        m_Users[id].sessionId.store(NewSessionId(), std::memory_order_release);
        m_Users[id].state.store(kStateFree, std::memory_order_release);
    }

    int TNETVirtualUserHost::PopEvent(uint16_t* connectionId, uint8_t* channelId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error)
    {
        if (*error != 0)
        {
            TRELM_WARNING("Before call Receive function, error should be set to OK");
            *error = 0;
        }
        *receivedSize = 0;
        // Gives the script at most one event per call and passes over outdated ones within the
        // same call. Three kinds stay in m_Current for the next call: a broadcast, a message the
        // buffer was too small for, and a combined message with parts left. A held event goes
        // through the generation, session and state checks again.
        for (;;)
        {
            NetEvent* event = m_Current;
            if (event != nullptr && event->connectionId == 0)
            {
                // The broadcast event popped last was the one to ask about until now.
                Drop(event);
                m_Current = nullptr;
                event = nullptr;
            }
            if (event == nullptr)
            {
                event = static_cast<NetEvent*>(m_Events.Pop());
                if (event == nullptr)
                    return kEventNothing;
                // The cursor belongs to the event before. It has to be cleared, or a combined
                // message would be read from a place in another one.
                m_CurrentCursor = nullptr;
            }
            m_Current = nullptr;
            // The id is checked against the slot count here because it serves as an index into
            // m_Users just below.
            if (event->hostGeneration != m_Generation || event->connectionId >= m_SlotCount)
            {
                Drop(event);
                continue;
            }
            if (event->connectionId == 0)
            {
                m_Current = event;
                *connectionId = 0;
                *channelId = 0;
                return kEventBroadcast;
            }
            UserRecord& user = m_Users[event->connectionId];
            // The slot has been freed since the event was queued, and its data must not reach the
            // script as a message of the connection now using it.
            if (event->sessionId != user.sessionId.load(std::memory_order_acquire))
            {
                TRELM_LOG("Log: Dropping evnt belonging wrong session\n");
                Drop(event);
                continue;
            }
            const uint16_t id = event->connectionId;
            if (event->channelId == 255)
            {
                // An event on channel 255 says only that something changed; what changed is read
                // from the slot's state now. It has no packet or block, so it goes straight back
                // to its bus.
                const uint32_t state = user.state.load(std::memory_order_acquire);
                EventBus::Return(event);
                if (state == kStateClosing)
                {
                    // The second leg of closing: the script thread confirms that it has seen the
                    // close, and the worker may then release the connection. PostCommand has to
                    // follow the store, since HandleCommand acts on kStateReleasing. The script
                    // gets no event yet.
                    user.state.store(kStateReleasing, std::memory_order_release);
                    PostCommand(id);
                    continue;
                }
                if (state == kStateDisconnected)
                {
                    *connectionId = id;
                    *channelId = 0;
                    *error = user.reason.load(std::memory_order_acquire);
                    FreeSlot(id);
                    return kEventDisconnect;
                }
                if (state == kStateConnectedUnreported)
                {
                    // From here on the slot counts as connected for Send, Disconnect and
                    // GetCurrentRTT, so they work as soon as the script has the connect event.
                    user.state.store(kStateConnected, std::memory_order_release);
                    *connectionId = id;
                    *channelId = 0;
                    return kEventConnect;
                }
                continue;
            }
            const uint32_t state = user.state.load(std::memory_order_acquire);
            // Messages may still be queued when a connection closes. In the closing and
            // disconnected states they are thrown away, with their packet or block.
            if (state != kStateConnectedUnreported && state != kStateConnected && state != kStateAccepted)
            {
                Drop(event);
                continue;
            }
            const uint8_t flags = LookUpQos(user.settings->config.GetChannel(event->channelId).qos).flags;
            if ((flags & kQosStateUpdate) != 0 && event->packet == nullptr && event->block == nullptr && event->data == nullptr)
            {
                // The marker of a newer state: the newest message stands in for it.
                NetEvent* newest = m_Connections[id].receiveChannels.TakeNewest(event->channelId);
                EventBus::Return(event);
                if (newest == nullptr)
                    continue;
                event = newest;
            }
            const uint8_t* data = event->data;
            int length = event->length;
            if (event->combined != 0)
            {
                // Each call returns one part. For the bytes 2, x, y, 1, z the first call copies x
                // and y and leaves the cursor on the 1; the second call copies z and drops the
                // event.
                const uint8_t* cursor = m_CurrentCursor != nullptr ? m_CurrentCursor : event->data;
                const uint8_t* end = event->data + event->length;
                uint16_t part = 0;
                // ReadLength moves the cursor past the part's length, so what remains up to the
                // end is what the part must fit into. This has to hold before anything is copied.
                if (!ReadLength(cursor, end, &part) || part > end - cursor)
                {
                    Drop(event);
                    return kEventNothing;
                }
                data = cursor;
                length = part;
                *connectionId = id;
                *channelId = event->channelId;
                *receivedSize = length;
                if (length > bufferSize)
                {
                    *error = 7;
                    // m_CurrentCursor is left as it was, so the same part comes again on the next
                    // call. receivedSize already tells the script how large a buffer it needs.
                    m_Current = event;
                    return kEventData;
                }
                if (length != 0)
                    std::memcpy(buffer, data, size_t(length));
                if (cursor + part < end)
                {
                    m_Current = event;
                    m_CurrentCursor = cursor + part;
                }
                else
                {
                    Drop(event);
                }
                return kEventData;
            }
            *connectionId = id;
            *channelId = event->channelId;
            *receivedSize = length;
            // A message that does not fit is kept whole rather than cut, and a later call with a
            // larger buffer gets it.
            if (length > bufferSize)
            {
                *error = 7;
                m_Current = event;
                return kEventData;
            }
            // The copy has to come before Drop, because the data may lie in the packet or block
            // that Drop gives up.
            if (length != 0)
                std::memcpy(buffer, data, size_t(length));
            Drop(event);
            return kEventData;
        }
    }

    // ---- Events (network thread) ---------------------------------------------------------------

    void TNETVirtualUserHost::PushEvent(NetEvent* event)
    {
        // Takes over the event whatever happens: it is either queued or dropped, so a caller must
        // not touch it afterwards. The callback comes only after the event is in the queue, and
        // not at all for one that was dropped.
        if (!m_Events.Push(event))
        {
            Drop(event);
            return;
        }
        m_Services.config->m_NetworkEventCallback(m_HostId);
    }

    void TNETVirtualUserHost::Queue(NetEvent* event) { PushEvent(event); }

    void TNETVirtualUserHost::Drop(NetEvent* event)
    {
        // An event can hold a reference to a packet, own a block, both or neither. Both pointers
        // are cleared before the record goes back, so its next user cannot release them a second
        // time.
        if (event->packet != nullptr)
            PacketBus::Release(event->packet);
        if (event->block != nullptr)
            TRELM_FREE(kMemTNET, event->block);
        event->packet = nullptr;
        event->block = nullptr;
        EventBus::Return(event);
    }

    // A request for 0 bytes becomes 1, so the result does not depend on how the allocator treats a
    // size of 0.
    void* TNETVirtualUserHost::AllocateBlock(size_t size) { return TRELM_MALLOC(kMemTNET, size == 0 ? 1 : size); }

    void TNETVirtualUserHost::ReleasePacket(NetEvent* event)
    {
        if (event->packet != nullptr)
            PacketBus::Release(event->packet);
        event->packet = nullptr;
    }

    void TNETVirtualUserHost::QueueNewestMarker(const NetEvent& message)
    {
        // The marker gets no packet, block or data, and by that PopEvent knows it on a
        // state-update channel. It carries the message's session id, so it becomes outdated
        // together with the message.
        NetEvent* marker = m_ReceivedEvents->Take();
        if (marker == nullptr)
            return;
        marker->hostId = m_HostId;
        marker->hostGeneration = m_Generation;
        marker->connectionId = message.connectionId;
        marker->sessionId = message.sessionId;
        marker->channelId = message.channelId;
        PushEvent(marker);
    }

    void TNETVirtualUserHost::QueueConnectionEvent(Connection& connection)
    {
        // Tells the script to look at the slot. The event does not say what happened, so the new
        // state has to be stored before this call; PopEvent acts on whatever state it finds.
        NetEvent* event = m_ReceivedEvents->Take();
        if (event == nullptr)
            return;
        event->hostId = m_HostId;
        event->hostGeneration = m_Generation;
        event->connectionId = connection.id;
        event->sessionId = connection.user->sessionId.load(std::memory_order_acquire);
        event->channelId = 255;
        PushEvent(event);
    }

    // ---- Dispatch (network thread) -------------------------------------------------------------

    void TNETVirtualUserHost::Dispatch(PacketBuffer* packet, uint32_t now)
    {
        packet->hostGeneration = m_Generation;
        // The first two bytes are the id of the receiving connection, high byte first, and 0 marks
        // a system packet. The range check below has to come before the id is used as an index.
        // Nothing on this path releases the packet; HandleDiscovery takes a reference of its own
        // when it keeps one.
        const uint16_t id = ReadBigEndian16(packet->Bytes());
        if (id == 0)
        {
            HandleSystemPacket(packet, now);
            return;
        }
        if (id >= m_SlotCount)
        {
            printf_console("Warning: wrong connectionId in received user packet\n");
            return;
        }
        if (!FromPeer(m_Connections[id], *packet))
            return;
        HandleUserPacket(m_Connections[id], packet, now);
    }

    // A connection hears only the address it sends to (its peer, or the relay it goes through):
    // until the peer's session is known a packet from anyone else could take the connection over.
    bool TNETVirtualUserHost::FromPeer(const Connection& connection, const PacketBuffer& packet)
    {
        // A free slot has no peer: what comes for it is dropped by its state as before.
        if (connection.peerAddressLength == 0)
            return false;
        // Both paths ask this before they look at the session: Dispatch for user packets and
        // HandleSystemPacket for pings and disconnects.
        if (IsSameEndpoint(packet.address, connection.peerAddress))
            return true;
        printf_console("Warning: received packet for connection {%d} from an address it is not connected to\n", int(connection.id));
        return false;
    }

    void TNETVirtualUserHost::HandleUserPacket(Connection& connection, PacketBuffer* packet, uint32_t now)
    {
        UserRecord& user = *connection.user;
        const uint32_t state = user.state.load(std::memory_order_acquire);
        if (state != kStateConnectedUnreported && state != kStateConnected && state != kStateAccepted)
            return;
        UserHeader header;
        // With an ack count of 0 just the fixed part of the header is required, which is enough
        // for the session check.
        if (!ReadUserHeader(packet->Bytes(), packet->length, 0, &header))
            return;
        if (header.session != connection.peerSessionId)
        {
            printf_console("Warning: received user packet belongs to wrong session\n");
            return;
        }
        // The packet that connects an accepted connection is new to its window, not a duplicate:
        // its messages count.
        if (state == kStateAccepted)
            Connected(connection, uint16_t(header.sequence - 1));
        ReceiveContext context{m_Services.receivedMessages, m_ReceivedEvents, this, m_LargestPacketSize, &m_Services.statistics->dropped,
                               ReleaseAcknowledged, this, m_HostId, m_Generation, user.sessionId.load(std::memory_order_acquire)};
        const ReceiveResult result = ReceiveUserPacket(connection.receiving, packet, context, now);
        if (result.outcome == ReceiveOutcome::kClose)
        {
            CloseConnection(connection, 5);
            return;
        }
        if (result.outcome == ReceiveOutcome::kReset)
        {
            // A connected connection may be in the script's hands this moment (a send): it is
            // closed and released once the script has seen that.
            if (user.state.load(std::memory_order_acquire) == kStateConnected)
            {
                CloseConnection(connection, 5);
                return;
            }
            user.reason.store(5, std::memory_order_release);
            ReleaseConnection(connection);
            return;
        }
        if (result.reliableSeen)
        {
            // Reliable data has to be acknowledged even if this side has nothing to send, so a
            // flush is scheduled for it.
            connection.ackFlushCount = 3;
            ScheduleAckFlush(connection, now);
        }
    }

    void TNETVirtualUserHost::SendRefusal(const sockaddr_storage& to, socklen_t length, uint16_t peerConnection, uint8_t reason, bool relayed,
                                          uint16_t relayIdA, uint16_t relayIdB)
    {
        // The buffer has room for the relay prefix in front of the disconnect packet. A direct
        // refusal starts behind the prefix, a relayed one sends both. No connection slot is
        // needed, so this works when none is free.
        uint8_t bytes[kRelayPrefixSize + kDisconnectSize];
        SystemHeader header;
        header.receiverConnection = peerConnection;
        header.version = kProtocolVersion;
        WriteDisconnect(bytes + kRelayPrefixSize, header, reason);
        WriteBigEndian16(bytes, relayIdA);
        WriteBigEndian16(bytes + 2, relayIdB);
        const uint8_t* start = relayed ? bytes : bytes + kRelayPrefixSize;
        m_Socket->SendTo(start, relayed ? sizeof(bytes) : kDisconnectSize, reinterpret_cast<const sockaddr*>(&to), length);
    }

    uint8_t TNETVirtualUserHost::ConnectAsNetworkHost(const char* address, uint16_t port, uint64_t networkId, uint64_t sourceId, uint16_t nodeId)
    {
        const ConnectionConfig& config = m_Settings[0].config;
        // This registers the host itself at a relay, with the default configuration's limits. It
        // is kept in m_Relay and is separate from the relay fields of single connections.
        const uint8_t result = m_Relay.Connect(address, port, networkId, sourceId, nodeId, m_Socket->GetFamily(),
                                               config.m_ProtocolOptional.m_MaxConnectionAttempt, config.m_RelayConnectTimeout, GetNetworkTime());
        return result;
    }

    void TNETVirtualUserHost::RelayCycle(uint32_t now)
    {
        const ConnectionConfig& config = m_Settings[0].config;
        m_Relay.Cycle(*m_Socket, now, config.m_RelayConnectTimeout, config.m_RelayKeepAliveTimeout);
    }

    void TNETVirtualUserHost::SetBroadcastCredentials(uint32_t key, uint32_t version, uint32_t subversion)
    {
        // The script sets the credentials while HandleDiscovery may be comparing them, so both
        // take the mutex.
        Mutex::AutoLock lock(m_CredentialsMutex);
        m_Credentials.Set(key, version, subversion);
    }

    core::string TNETVirtualUserHost::GetBroadcastConnectionInfo(int* port, uint8_t* error) const
    {
        *port = 0;
        // Works only between a broadcast event and the next PopEvent, which drops the event held
        // in m_Current. Otherwise it fails with error 8.
        if (m_Current == nullptr || m_Current->connectionId != 0 || m_Current->packet == nullptr)
        {
            TRELM_ERROR("No diecovery message received");
            *error = 8;
            return core::string();
        }
        char host[255];
        const PacketBuffer& packet = *m_Current->packet;
        AddressToHostAndPort(reinterpret_cast<const sockaddr*>(&packet.address), socklen_t(packet.addressLength), host, sizeof(host), port);
        return core::string(host);
    }

    void TNETVirtualUserHost::GetBroadcastConnectionMessage(uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error) const
    {
        *receivedSize = 0;
        if (m_Current == nullptr || m_Current->connectionId != 0 || m_Current->packet == nullptr)
        {
            TRELM_ERROR("No diecovery message received");
            *error = 8;
            return;
        }
        *receivedSize = m_Current->length;
        // The full size has been stored already, so a caller with too small a buffer learns what
        // it needs. The event is kept, and the call can be repeated with a larger one.
        if (m_Current->length > bufferSize)
        {
            *error = 7;
            return;
        }
        if (m_Current->length != 0)
            std::memcpy(buffer, m_Current->data, m_Current->length);
    }

    void TNETVirtualUserHost::HandleDiscovery(PacketBuffer* packet)
    {
        DiscoveryPacket discovery;
        if (!ReadDiscovery(packet->Bytes(), packet->length, &discovery))
            return;
        bool matches = false;
        {
            // The lock covers the comparison alone and is released before the script is notified
            // further down.
            Mutex::AutoLock lock(m_CredentialsMutex);
            matches = MatchesCredentials(packet->Bytes(), m_Credentials);
        }
        if (!matches)
        {
            printf_console("incoming broadcast packet has wrong credentials\n");
            return;
        }
        // Reported as where the broadcasting host listens.
        if (packet->address.ss_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&packet->address)->sin_port = htons(discovery.port);
        else if (packet->address.ss_family == AF_INET6)
            reinterpret_cast<sockaddr_in6*>(&packet->address)->sin6_port = htons(discovery.port);
        NetEvent* event = m_ReceivedEvents->Take();
        if (event == nullptr)
            return;
        // The event's data points into the packet, so the packet must outlive this call. The
        // reference is taken only once there is an event to hold it; Drop gives it back.
        PacketBus::AddReference(packet);
        event->packet = packet;
        event->data = discovery.data;
        event->length = uint16_t(discovery.dataLength);
        event->hostId = m_HostId;
        event->hostGeneration = m_Generation;
        // Connection id 0 is how PopEvent knows a broadcast. It is tested there before channel
        // 255, so the event is not mistaken for a state change.
        event->connectionId = 0;
        event->channelId = 255;
        PushEvent(event);
    }

    void TNETVirtualUserHost::HandleSystemPacket(PacketBuffer* packet, uint32_t now)
    {
        const uint8_t* bytes = packet->Bytes();
        const size_t length = packet->length;
        // Discovery and relay packets have readers of their own and are sorted out by their type
        // byte before ReadSystemHeader. Each test checks the length before it touches the byte.
        if (length >= 3 && bytes[2] == kPacketDiscovery)
        {
            HandleDiscovery(packet);
            return;
        }
        // The relay's answers to the host's registration; a connection's carry its id at 4.
        if (length >= 3 && (bytes[2] == kPacketRelayDisconnect || (bytes[2] == kPacketRelayConnect && (length < 6 || ReadBigEndian16(bytes + 4) == 0))))
        {
            m_Relay.HandlePacket(*packet);
            return;
        }
        if (length >= 3 && bytes[2] == kPacketRelayConnect)
        {
            HandleRelayResponse(packet, now);
            return;
        }
        SystemHeader header;
        if (!ReadSystemHeader(bytes, length, &header))
            return;
        // The upper bound is checked here for all system packets; id 0 is refused further down,
        // after connect requests, which get a slot of their own.
        if (header.receiverConnection >= m_SlotCount)
        {
            printf_console("Warning: received system packet has wrong connection id\n");
            return;
        }
        if (header.type == kPacketConnect || header.type == kPacketConnectThroughRelay)
        {
            ConnectPacket request;
            if (!ReadConnect(bytes, length, &request))
                return;
            uint8_t error = 0;
            // Passing 0 means that incoming requests get default slots only; the special ones are
            // left for outgoing connections that name them.
            const uint16_t id = AllocateConnection(0, &error);
            if (id == 0)
            {
                printf_console("Warning: no free slot for incoming connection\n");
                // The requester's two relay ids go back swapped, because the refusal travels in
                // the opposite direction.
                SendRefusal(packet->address, socklen_t(packet->addressLength), header.senderConnection, kReasonNoResources,
                            request.header.type == kPacketConnectThroughRelay, request.relayIdB, request.relayIdA);
                return;
            }
            // The worker has to be chosen before Accept, which puts the ping timer on it. Accept
            // gives the count back if it refuses the request.
            TNETWorker& worker = m_Services.workers->LeastLoaded();
            worker.AddConnection();
            m_Users[id].workerIndex = uint8_t(worker.GetIndex());
            Accept(m_Connections[id], request, packet, now);
            return;
        }
        Connection& connection = m_Connections[header.receiverConnection];
        const uint32_t state = connection.user->state.load(std::memory_order_acquire);
        // Slot 0 has no peer, and in the other states the connection is gone or on its way out, so
        // a late ping or disconnect must not revive or report it.
        if (header.receiverConnection == 0 || state == kStateFree || state == kStateDisconnectRequested || state == kStateClosing ||
            state == kStateReleasing)
            return;
        if (!FromPeer(connection, *packet))
            return;
        // A peer session of 0 means that this side has asked for a connection and not heard back
        // yet, so the first answer is let through. After that the sender's session has to match.
        if (connection.peerSessionId != 0 && header.senderSession != connection.peerSessionId)
        {
            printf_console("Warning: received system packet belongs to wrong session\n");
            return;
        }
        uint8_t reason = 0;
        switch (header.type)
        {
        case kPacketDisconnect:
            if (ReadDisconnect(bytes, length, &header, &reason))
                HandlePeerDisconnect(connection, header, reason);
            return;
        case kPacketPing:
            HandlePing(connection, packet, now);
            return;
        default:
            printf_console("Warning: received unknown type of system request\n");
            return;
        }
    }

    void TNETVirtualUserHost::Accept(Connection& connection, const ConnectPacket& request, PacketBuffer* packet, uint32_t now)
    {
        const ConnectionSettings& settings = *connection.user->settings;
        // The slot may still carry values of an earlier use, so it is reset before the request's
        // are written. The refusal checks follow, and a refused request leaves no peer data
        // behind.
        ResetConnection(connection, now);
        connection.mode = 2;
        uint8_t refusal = 0;
        // The version is tested first, so a peer with both a wrong version and a wrong checksum is
        // told about the version.
        if (!IsProtocolVersion(request.header.version))
            refusal = kReasonVersionMismatch;
        else if (!ChecksumMatches(request.checksum, settings.checksum))
            refusal = kReasonChannelMismatch;
        if (refusal != 0)
        {
            connection.mode = 3;
            SendRefusal(packet->address, socklen_t(packet->addressLength), request.header.senderConnection, refusal,
                        request.header.type == kPacketConnectThroughRelay, request.relayIdB, request.relayIdA);
            // Gives back the slot and the worker's connection count that HandleSystemPacket took.
            // The state comes last, since it opens the slot to others.
            m_Services.workers->Get(connection.user->workerIndex).RemoveConnection();
            connection.user->workerIndex = 255;
            connection.user->state.store(kStateFree, std::memory_order_release);
            return;
        }
        connection.outgoing->Clear();
        // While the connection is only accepted, PingCheck counts the time for the peer's answer
        // from this moment.
        connection.receiving.lastReceiveTime = now;
        std::memcpy(&connection.peerAddress, &packet->address, sizeof(connection.peerAddress));
        connection.peerAddressLength = socklen_t(packet->addressLength);
        // The request already names the peer's id and session, so the accepting side knows both
        // before the first ping comes in.
        connection.peerConnectionId = request.header.senderConnection;
        connection.peerSessionId = request.header.senderSession;
        connection.receiving.versioned = true;
        if (request.header.type == kPacketConnectThroughRelay)
        {
            // The ids the other way round: this side's A is the requester's B.
            connection.relayIdA = request.relayIdB;
            connection.relayIdB = request.relayIdA;
            connection.relayNetworkId = request.networkId;
            connection.relayState = 12;
        }
        connection.user->state.store(kStateAccepted, std::memory_order_release);
        // This ping is the answer to the connect request: HandlePing on the other side leaves its
        // connecting state on it. The timer repeats it in case the datagram is lost.
        SendPing(connection, now);
        if (!connection.liveness.IsLinked())
            TimerOf(connection).Schedule(kTimerPing, &connection.liveness, settings.config.m_ProtocolOptional.m_MinUpdateTimeout, now);
    }

    void TNETVirtualUserHost::Connected(Connection& connection, uint16_t sequence)
    {
        // The duplicate window has to be ready and the state stored before the event is queued,
        // because the script thread can act on the event at once.
        connection.receiving.duplicates.Initialise(sequence);
        connection.user->state.store(kStateConnectedUnreported, std::memory_order_release);
        QueueConnectionEvent(connection);
    }

    void TNETVirtualUserHost::HandlePing(Connection& connection, PacketBuffer* packet, uint32_t now)
    {
        PingPacket ping;
        if (!ReadPing(packet->Bytes(), packet->length, &ping))
        {
            printf_console("Warning: malformed ping received\n");
            return;
        }
        // The peer has to name this side's session. A sender that does not know it cannot complete
        // a connection, keep one alive or change its values.
        if (ping.receiverSession != connection.user->sessionId.load(std::memory_order_acquire))
            return;
        const ConnectionConfig& config = connection.user->settings->config;
        const uint32_t state = connection.user->state.load(std::memory_order_acquire);
        const bool connecting = state == kStateConnecting || state == kStateAccepted;
        if (connecting)
        {
            connection.liveness.Unlink();
            connection.onConnectList = false;
            // The side that asked for the connection learns the peer's id and session from this
            // first ping. The accepting side has them from the request, and the tests for 0 leave
            // them as they are.
            if (connection.peerConnectionId == 0)
                connection.peerConnectionId = ping.header.senderConnection;
            if (connection.peerSessionId == 0)
                connection.peerSessionId = ping.header.senderSession;
            connection.receiving.versioned = true;
            connection.mode = 2;
            Connected(connection, ping.header.sequence);
        }
        else
        {
            uint32_t lost = 0;
            // Pings go through the same duplicate window as user packets, so a repeated ping
            // changes neither the times nor the loss counts.
            switch (connection.receiving.duplicates.Accept(ping.header.sequence, &lost))
            {
            case DuplicateWindow::Result::kDuplicate:
                printf_console("Warning: Packet has been already received, connection {%d}\n", int(connection.id));
                return;
            case DuplicateWindow::Result::kTooFarAhead:
                printf_console("Warning: From ping lost enormous amount of packet, connection {%d} will be closed\n", int(connection.id));
                CloseConnection(connection, 5);
                return;
            case DuplicateWindow::Result::kAccepted:
                break;
            }
            // receivedPackets counts the lost ones too, so it is the number of packets that should
            // have come. With lost at 4 it grows by 5 and lostPackets by 4.
            connection.receiving.receivedPackets += lost + 1;
            connection.receiving.lostPackets += lost;
        }
        connection.receiving.lastReceiveTime = now;
        connection.peerPingTime = ping.sentTime;
        connection.peerPingArrival = now;
        if (ping.echoedTime != 0)
        {
            // The round trip is the time since this side sent the echoed ping, less the time the
            // peer held it. Sent at 1000, back at 1100 and held for 30 gives 70. The unsigned
            // difference survives a wrap of the clock, and a negative result becomes 0. An echoed
            // time of 0 means the peer has had no ping to echo.
            const int64_t measured = int64_t(uint32_t(now - ping.echoedTime)) - int64_t(ping.echoDelay);
            const uint32_t rtt = measured < 0 ? 0 : uint32_t(measured);
            connection.rtt.store(rtt, std::memory_order_relaxed);
            if (rtt <= connection.smallestRtt)
            {
                connection.smallestRtt = rtt;
                // The offset assumes that half the round trip was spent on the way here. With a
                // peer time of 5000, a local time of 1100 and a round trip of 70 it is 1100 - 5000
                // - 35 = -3935. It is taken at the smallest round trip seen, where that guess can
                // be off the least.
                connection.clockOffset = int32_t(now - ping.sentTime - rtt / 2);
            }
        }
        connection.peerOverflowPercent = ping.overflowDropPercent;
        connection.peerLossPercent = ping.lossPercent;
        // What the peer reports as dropped steers this side's sending rate, down at the threshold
        // and up below it. False means that the rate has reached zero, and such a connection is
        // closed with error 6.
        if (!connection.limiter.AdjustFromPing(ping.overflowDropPercent, config.m_ProtocolOptional.m_OverflowDropThreshold))
        {
            printf_console("Warning: From ping, allowed bandwidth is zero; connection {%d} will be closed\n", int(connection.id));
            CloseConnection(connection, 6);
            return;
        }
        // The answering ping goes out at once, so the other side can finish its half of the
        // connection. Liveness was unlinked above and is scheduled again here, from now on for
        // pings instead of connect attempts.
        if (connecting)
        {
            SendPing(connection, now);
            TimerOf(connection).Schedule(kTimerPing, &connection.liveness, config.m_ProtocolRequired.m_ReducedPingTimeout, now);
        }
    }

    void TNETVirtualUserHost::HandlePeerDisconnect(Connection& connection, const SystemHeader& header, uint8_t reason)
    {
        UserRecord& user = *connection.user;
        uint8_t error = 0;
        switch (reason)
        {
        case kReasonNormal:
            break;
        case kReasonNoResources:
            printf_console("Log: Connected peer has not got free resources\n");
            error = 4;
            break;
        case kReasonVersionMismatch:
            if (IsProtocolVersion(header.version))
            {
                // The peer speaks this version: the attempts go on.
                connection.mode = 2;
                connection.attemptsLeft = user.settings->config.m_ProtocolOptional.m_MaxConnectionAttempt;
                return;
            }
            printf_console("Log: Library version mismatch\n");
            error = 9;
            break;
        case kReasonChannelMismatch:
            printf_console("Log: Channel configuration mismatch\n");
            error = 10;
            break;
        default:
            printf_console("Error: Hack attack in disconnect packet\n");
            error = 5;
            break;
        }
        // A connection the script already uses is closed by way of CloseConnection, which waits
        // for the script. In the other states it is released at once, and PopEvent finds the
        // stored error when it reports the disconnect.
        if (user.state.load(std::memory_order_acquire) == kStateConnected)
        {
            CloseConnection(connection, error);
            return;
        }
        user.reason.store(error, std::memory_order_release);
        ReleaseConnection(connection);
    }

    // ---- Commands and timers (network thread) ----------------------------------------------

    void TNETVirtualUserHost::HandleCommand(NetEvent* command, uint32_t now)
    {
        const uint16_t id = command->connectionId;
        const uint16_t session = command->sessionId;
        // Id and session are copied first, because the record may be handed out again as soon as
        // it is returned.
        EventBus::Return(command);
        if (id == 0 || id >= m_SlotCount)
            return;
        Connection& connection = m_Connections[id];
        UserRecord& user = *connection.user;
        // The slot was freed after the command was posted; the command must not act on the
        // connection that has it now.
        if (session != user.sessionId.load(std::memory_order_acquire))
            return;
        const ConnectionConfig& config = user.settings->config;
        switch (user.state.load(std::memory_order_acquire))
        {
        case kStateDisconnectRequested:
        {
            uint8_t bytes[kDisconnectSize];
            SystemHeader header;
            // The farewell has to be built and sent before ReleaseConnection, which clears the
            // peer's id and address. It goes out once, without an answer being awaited.
            header.senderSession = user.sessionId.load(std::memory_order_acquire);
            header.senderConnection = connection.id;
            header.receiverConnection = connection.peerConnectionId;
            header.version = kProtocolVersion;
            WriteDisconnect(bytes, header, kReasonNormal);
            SendDatagram(connection, bytes, sizeof(bytes));
            ReleaseConnection(connection);
            return;
        }
        case kStateReleasing:
            ReleaseConnection(connection);
            return;
        case kStateConnecting:
            // onConnectList is set while the next attempt is waiting on the timer, so a further
            // command does not use up an attempt early.
            if (!connection.onConnectList)
            {
                connection.outgoing->Clear();
                connection.mode = 2;
                StartConnecting(connection, now);
            }
            return;
        case kStateConnected:
            // A linked entry means that a send is already scheduled and will take the new message
            // along. Otherwise a configured delay lets messages gather first, and without one they
            // are sent right now.
            if (connection.sendLink.IsLinked())
                return;
            if (config.m_ProtocolOptional.m_SendDelay != 0)
                ScheduleSend(connection, config.m_ProtocolOptional.m_SendDelay, now);
            else if (connection.mode == 2)
                SendRoutine(connection, now, false);
            return;
        default:
            printf_console("connection in user state {%d}\n", int(user.state.load(std::memory_order_acquire)));
            return;
        }
    }

    bool TNETVirtualUserHost::OwnsTimerEntry(TimerListKind list, const TNETTimerLink* item) const
    {
        // Resend entries lie inside NetEvent records, whose address says nothing about the owner,
        // so host id and generation decide. The entries of the other lists are part of a
        // Connection, and lying within this host's array is proof enough.
        if (list == kTimerResend)
        {
            const NetEvent* record = RecordOf(const_cast<TNETTimerLink*>(item));
            return record->hostId == m_HostId && record->hostGeneration == m_Generation;
        }
        const char* address = reinterpret_cast<const char*>(item);
        const char* first = reinterpret_cast<const char*>(m_Connections);
        return address >= first && address < first + sizeof(Connection) * m_SlotCount;
    }

    void TNETVirtualUserHost::HandleTimer(TimerListKind list, TNETTimerLink* item, uint32_t now)
    {
        if (list == kTimerResend)
        {
            Resend(RecordOf(item), now);
            return;
        }
        // The link lies somewhere inside its Connection, and the integer division drops that
        // offset: an entry 40 bytes into slot 3 gives 3. It relies on the slots being one unbroken
        // array.
        const size_t index = size_t(reinterpret_cast<char*>(item) - reinterpret_cast<char*>(m_Connections)) / sizeof(Connection);
        Connection& connection = m_Connections[index];
        switch (list)
        {
        case kTimerConnect:
            // The entry that fired is no longer waiting, so the flag is cleared before an attempt
            // may set it again.
            connection.onConnectList = false;
            if (connection.user->state.load(std::memory_order_acquire) == kStateConnecting)
            {
                if (connection.relayState == 4)
                    RelayConnectAttempt(connection, now);
                else
                    ConnectAttempt(connection, now);
            }
            return;
        case kTimerPing:
            PingCheck(connection, now);
            return;
        case kTimerSend:
            // The state may have changed between scheduling and firing, so it is checked again
            // here. An ack flush is also allowed before the script has seen the connect event,
            // since reliable data can arrive by then.
            if (connection.user->state.load(std::memory_order_acquire) == kStateConnected)
                SendRoutine(connection, now, false);
            return;
        case kTimerAckFlush:
        {
            const uint32_t state = connection.user->state.load(std::memory_order_acquire);
            if (state == kStateConnected || state == kStateConnectedUnreported)
                SendRoutine(connection, now, true);
            return;
        }
        default:
            return;
        }
    }

    TNETTimer& TNETVirtualUserHost::TimerOf(const Connection& connection)
    {
        // Every entry of a connection goes to the timer of its own worker. The index is 255 only
        // while no worker is assigned.
        const uint8_t assigned = connection.user->workerIndex.load(std::memory_order_relaxed);
        const uint8_t worker = assigned == 255 ? 0 : assigned;
        return m_Services.workers->Get(worker).GetTimer();
    }

    void TNETVirtualUserHost::StartConnecting(Connection& connection, uint32_t now)
    {
        connection.liveness.Unlink();
        if (connection.relayState == 4)
            RelayConnectAttempt(connection, now);
        else
            ConnectAttempt(connection, now);
    }

    void TNETVirtualUserHost::RelayConnectAttempt(Connection& connection, uint32_t now)
    {
        connection.liveness.Unlink();
        connection.onConnectList = false;
        // The count goes down before it is tested: a limit of 3 sends two requests, and the third
        // call closes the connection. A count that is already 0 closes it at once.
        if (connection.relayAttemptsLeft != 0)
            --connection.relayAttemptsLeft;
        if (connection.relayAttemptsLeft == 0)
        {
            const core::string address = AddressToString(reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
            printf_console("Log: cannot connect to relay server after %d attempt to address {%s}\n",
                           int(connection.user->settings->config.m_ProtocolOptional.m_MaxConnectionAttempt), address.c_str());
            CloseConnection(connection, 6);
            return;
        }
        // The relay returns the connection id in its answer, and HandleRelayResponse finds the
        // slot by it.
        RelayRequest request{connection.relayNetworkId, connection.relaySourceId, connection.relayNodeId, connection.id};
        uint8_t bytes[kRelayRequestSize];
        WriteRelayRequest(bytes, request);
        m_Socket->SendTo(bytes, sizeof(bytes), reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
        // The wait for the relay comes from the default configuration, as the number of attempts
        // did in ConnectToNetworkPeer, whatever settings the slot itself uses.
        connection.onConnectList =
            TimerOf(connection).Schedule(kTimerConnect, &connection.liveness, m_Settings[0].config.m_RelayConnectTimeout, now);
    }

    void TNETVirtualUserHost::HandleRelayResponse(PacketBuffer* packet, uint32_t now)
    {
        RelayResponse response;
        if (!ReadRelayResponse(packet->Bytes(), packet->length, &response))
        {
            printf_console("Log: malformed connection packet from relay come in\n");
            return;
        }
        // The id comes from the datagram, so its range is checked before it serves as an index.
        if (response.connectionId == 0 || response.connectionId >= m_SlotCount)
        {
            printf_console("Log: malformed connection packet from relay come in, connection id is not in the allowed range\n");
            return;
        }
        Connection& connection = m_Connections[response.connectionId];
        const uint32_t state = connection.user->state.load(std::memory_order_acquire);
        // Only the relay the connection goes through answers for it.
        if (state != kStateConnecting || connection.peerAddressLength == 0 || !IsSameEndpoint(packet->address, connection.peerAddress))
            return;
        if (response.result != 0)
        {
            printf_console("Error: relay connection request for connection {%d} failed with error code {%d}\n", int(connection.id), int(response.result));
            CloseConnection(connection, 0);
            return;
        }
        // A request may have been repeated, and so may the answer. Once the first has been used,
        // later ones must not start another connect attempt.
        if (connection.relayState == 12)
            return;
        if (connection.relayState != 4)
        {
            printf_console("Error: receive relay packet for connection {%d} which in the wrong state {%d}\n", int(connection.id), int(connection.relayState));
            return;
        }
        // The ids arrive as seen from the other end, so Y becomes this side's A. X is used only if
        // the caller named no relay slot.
        connection.relayIdA = response.idY;
        if (connection.relayIdB == 0)
            connection.relayIdB = response.idX;
        // State 12 makes ConnectAttempt build the relay form of the request. It still goes to the
        // relay's address, and the attempt first unlinks the timer that was waiting for this
        // answer.
        connection.relayState = 12;
        ConnectAttempt(connection, now);
    }

    void TNETVirtualUserHost::ConnectAttempt(Connection& connection, uint32_t now)
    {
        const ConnectionSettings& settings = *connection.user->settings;
        connection.liveness.Unlink();
        connection.onConnectList = false;
        // This count works like that of the relay attempts and is separate from it: a connection
        // through a relay gets its full number of connect attempts after the relay has answered.
        if (connection.attemptsLeft != 0)
            --connection.attemptsLeft;
        if (connection.attemptsLeft == 0)
        {
            const core::string address = AddressToString(reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
            printf_console("Log: cannot connect after {%d} attempt address {%s}\n", int(settings.config.m_ProtocolOptional.m_MaxConnectionAttempt), address.c_str());
            CloseConnection(connection, 6);
            return;
        }
        ConnectPacket request;
        request.header.type = connection.relayState == 12 ? kPacketConnectThroughRelay : kPacketConnect;
        request.relayIdA = connection.relayIdA;
        request.relayIdB = connection.relayIdB;
        request.networkId = connection.relayNetworkId;
        // Each attempt gets a new sequence number, while the session id stays the same for all
        // attempts of this connection.
        request.header.sequence = ++connection.packetSequence;
        request.header.senderSession = connection.user->sessionId.load(std::memory_order_acquire);
        request.header.senderConnection = connection.id;
        request.header.receiverConnection = connection.peerConnectionId;
        request.header.version = kProtocolVersion;
        std::memcpy(request.checksum, settings.checksum, 4);
        // The buffer is sized for the relay form; WriteConnect returns the length of the form it
        // wrote, and only that much is sent.
        uint8_t bytes[kConnectThroughRelaySize];
        const size_t length = WriteConnect(bytes, request);
        SendDatagram(connection, bytes, length);
        connection.onConnectList = TimerOf(connection).Schedule(kTimerConnect, &connection.liveness, settings.config.m_ProtocolRequired.m_ConnectTimeout, now);
    }

    void TNETVirtualUserHost::PingCheck(Connection& connection, uint32_t now)
    {
        const uint32_t state = connection.user->state.load(std::memory_order_acquire);
        // In the other states the timer is not scheduled again, so the pings of a closing or
        // released connection end here.
        if (state != kStateConnecting && state != kStateConnectedUnreported && state != kStateConnected && state != kStateAccepted)
            return;
        const ConnectionConfig& config = connection.user->settings->config;
        const uint32_t timeout = config.m_ProtocolRequired.m_DisconnectTimeout;
        // An accepted request whose sender never answered within the connect timeout: a request
        // costs one datagram (its sender may be forged), so its slot is not held any longer.
        const uint32_t halfOpenEnd = connection.receiving.lastReceiveTime + config.m_ProtocolRequired.m_ConnectTimeout;
        // Accept set the last receive time and an accepted connection turns connected with the
        // first valid ping or message, so this time still marks the request itself.
        if (state == kStateAccepted && !IsLater(halfOpenEnd, now))
        {
            AbandonHalfOpen(connection);
            return;
        }
        // Two things count as a timeout: nothing received for longer than the disconnect timeout,
        // or a measured round trip that is longer than it.
        if (IsLater(now, connection.receiving.lastReceiveTime + timeout) || connection.rtt.load(std::memory_order_relaxed) > timeout)
        {
            const core::string address = AddressToString(reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
            printf_console("Log: connection {%d} has been disconnected by timeout; address {%s} time {%d}, last rec time {%d} rtt {%d} timeout {%d}\n",
                           int(connection.id), address.c_str(), int(now), int(connection.receiving.lastReceiveTime), int(connection.rtt.load(std::memory_order_relaxed)), int(timeout));
            CloseConnection(connection, 6);
            return;
        }
        SendPing(connection, now);
        uint32_t next = state == kStateAccepted ? config.m_ProtocolRequired.m_ReducedPingTimeout : config.m_ProtocolRequired.m_PingTimeout;
        if (state == kStateAccepted)
            next = std::min(next, halfOpenEnd - now);
        TimerOf(connection).Schedule(kTimerPing, &connection.liveness, next, now);
        const uint32_t blocked = connection.sendBlocked.load(std::memory_order_acquire);
        // Room is the configured maximum less what is queued: with 128 and 100 it is 28, so a need
        // of 10 brings the callback and a need of 28 does not yet. The exchange empties the sum,
        // so sends refused before this point get a single callback.
        const uint32_t room = config.m_ProtocolOptional.m_MaxSentMessageQueueSize - uint32_t(connection.outgoing->GetLength());
        if (blocked != 0 && blocked < room && connection.sendBlocked.exchange(0, std::memory_order_acq_rel) != 0)
            m_Services.config->m_ConnectionReadyForSendCallback(m_HostId, connection.id);
    }

    void TNETVirtualUserHost::SendPing(Connection& connection, uint32_t now)
    {
        PingPacket ping;
        // Pings and connect requests draw from the same counter. The number has to go up with each
        // packet, or the peer's duplicate window would refuse it.
        ping.header.sequence = ++connection.packetSequence;
        ping.header.senderSession = connection.user->sessionId.load(std::memory_order_acquire);
        ping.header.senderConnection = connection.id;
        ping.header.receiverConnection = connection.peerConnectionId;
        ping.sentTime = now;
        ping.echoedTime = connection.peerPingTime;
        // How long the peer's last ping has been lying here. The peer subtracts it, so the pause
        // between pings does not count as travel time. Without a ping so far, time and delay are
        // both 0.
        ping.echoDelay = connection.peerPingTime != 0 ? now - connection.peerPingArrival : 0;
        ping.overflowDropPercent = m_Services.statistics->overflowDropPercent;
        const uint32_t received = connection.receiving.receivedPackets - connection.receivedAtLastPing;
        const uint32_t lost = connection.receiving.lostPackets - connection.lostAtLastPing;
        // Both counts cover the time since the last ping, and received includes the lost ones: 10
        // expected and 1 lost give 10 percent. No traffic gives 0 instead of a division by zero,
        // and the value is capped at 100 to suit its byte. The totals are then stored as the start
        // of the next span.
        ping.lossPercent = received == 0 ? 0 : uint8_t(uint64_t(lost) * 100 / received > 100 ? 100 : uint64_t(lost) * 100 / received);
        connection.receivedAtLastPing = connection.receiving.receivedPackets;
        connection.lostAtLastPing = connection.receiving.lostPackets;
        ping.receiverSession = connection.peerSessionId;
        uint8_t bytes[kPingSize];
        WritePing(bytes, ping);
        SendDatagram(connection, bytes, sizeof(bytes));
    }

    void TNETVirtualUserHost::CloseConnection(Connection& connection, uint8_t error)
    {
        UserRecord& user = *connection.user;
        // The reason is stored before the state, so a thread that sees the new state also finds
        // the reason for it.
        user.reason.store(error, std::memory_order_release);
        // The script thread may be changing the state at this moment, so each possible state is
        // tried by compare-and-exchange. A slot in none of the four is already on its way out; it
        // gets no second event and keeps its present state.
        for (uint32_t from : {uint32_t(kStateConnected), uint32_t(kStateAccepted), uint32_t(kStateConnecting), uint32_t(kStateConnectedUnreported)})
        {
            uint32_t expected = from;
            if (user.state.compare_exchange_strong(expected, kStateClosing, std::memory_order_acq_rel))
            {
                // Stops attempts and pings for good. The packets and queues stay until PopEvent
                // has answered and HandleCommand releases them, since the script may still be
                // using the queue.
                connection.liveness.Unlink();
                connection.onConnectList = false;
                QueueConnectionEvent(connection);
                return;
            }
        }
    }

    void TNETVirtualUserHost::ReleaseConnection(Connection& connection)
    {
        // Everything has to be released before the state says disconnected: as soon as PopEvent
        // sees that state it frees the slot, and another connection may move in.
        ReleaseResources(connection);
        connection.user->state.store(kStateDisconnected, std::memory_order_release);
        QueueConnectionEvent(connection);
    }

    void TNETVirtualUserHost::AbandonHalfOpen(Connection& connection)
    {
        // The script has never heard of this connection, so no event is queued and the slot is
        // freed directly. FreeSlot's new session id makes a late answer from the requester miss
        // its check.
        ReleaseResources(connection);
        FreeSlot(connection.id);
    }

    void TNETVirtualUserHost::ReleaseResources(Connection& connection)
    {
        UserRecord& user = *connection.user;
        // Gives back the packet being built, the pending message, the sent ones still awaiting an
        // ack and what both queues hold. Each pointer is cleared after its release, so a second
        // call finds nothing to release again.
        if (connection.packet != nullptr)
            PacketBus::Release(connection.packet);
        connection.packet = nullptr;
        connection.resendBytes = 0;
        if (connection.pending != nullptr)
            ReleaseOutgoing(connection.pending);
        connection.pending = nullptr;
        connection.sent.ReleaseAll(ReleaseAcknowledged, this);
        connection.outgoing->Clear();
        connection.receiveChannels.Clear(*this);
        // The count is given back to the worker before the index is forgotten. The test for 255
        // keeps a slot without a worker from lowering some worker's count.
        if (user.workerIndex != 255)
            m_Services.workers->Get(user.workerIndex).RemoveConnection();
        user.workerIndex = 255;
        // The reset comes last because it clears the ack windows, which ReleaseAll above still has
        // to walk through.
        ResetConnection(connection, 0);
    }

    void TNETVirtualUserHost::ReleaseAll()
    {
        // Called by the destructor, it empties every slot but 0 without changing a state or
        // queuing an event. Like ReleaseResources it clears each pointer it has released, so it
        // can run more than once.
        for (uint32_t id = 1; id < m_SlotCount; ++id)
        {
            Connection& connection = m_Connections[id];
            if (connection.packet != nullptr)
                PacketBus::Release(connection.packet);
            connection.packet = nullptr;
            if (connection.pending != nullptr)
                ReleaseOutgoing(connection.pending);
            connection.pending = nullptr;
            connection.sent.ReleaseAll(ReleaseAcknowledged, this);
            connection.outgoing->Clear();
            connection.receiveChannels.Clear(*this);
            // The links are taken out of the workers' timers here, because those timers would
            // otherwise go on pointing into the connection array after it has been freed.
            connection.liveness.Unlink();
            connection.sendLink.Unlink();
            connection.ackFlushLink.Unlink();
            if (connection.user->workerIndex != 255)
                m_Services.workers->Get(connection.user->workerIndex).RemoveConnection();
            connection.user->workerIndex = 255;
        }
    }
}
