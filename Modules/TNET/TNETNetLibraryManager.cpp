/*
 * Keeps the hosts in a fixed array of slots, forwards the script's calls to them and does the
 * network thread's work on them. A slot goes from free to active, to removing (at times by way of
 * failed) and back to free. Its state is atomic, so both threads can test it without the hosts
 * mutex, and its generation tells a new host from an earlier one in the same slot. Script calls
 * check the slot first and report through an error byte. The network thread gathers sockets,
 * dispatches packets, runs the workers and finally completes removals.
 */
#include "Modules/TNET/TNETNetLibraryManager.h"

#include "Modules/TNET/TNETClock.h"
#include "Modules/TNET/TNETHost.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Network/Sockets.h"

#include <netinet/in.h>

#define TRELM_LOG_SOURCE "Modules/TNET/TNETNetLibraryManager"

namespace TNET
{
    // The members after m_Config are sized from this adjusted copy and not from the argument, so
    // m_Config has to be declared, and thus initialised, before them. A request for 300 hosts
    // gives a capacity of 255.
    NetLibraryManager::NetLibraryManager(const GlobalConfig& config)
        : m_Config(CopyGlobalConfig(config))
        , m_ReceivedMessages("ReceivedMessagesBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumReceivedMessages)
        , m_SentMessages("SentMessagesBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumSentMessages)
        , m_SentPackets("SentPacketBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumSentMessages)
        , m_WorkerEvents("Worker events allocator", m_Config.m_ReactorMaximumSentMessages == 0 ? 65535u : m_Config.m_ReactorMaximumSentMessages)
        , m_Capacity(m_Config.m_MaxHosts)
        , m_Workers(m_Config.m_ThreadPoolSize, m_Config.m_ReactorMaximumSentMessages, m_Config.m_MinTimerTimeout, m_Config.m_MaxTimerTimeout, GetNetworkTime())
    {
        // Raw memory, in which each slot is constructed by hand and later destroyed by hand. The
        // array never grows or moves, so a slot reference stays good while other hosts are added.
        // With a capacity of 0 one slot's worth is still allocated.
        m_Slots = static_cast<HostSlot*>(TRELM_MALLOC(kMemTNET, sizeof(HostSlot) * (m_Capacity == 0 ? 1 : m_Capacity)));
        for (uint32_t i = 0; i < m_Capacity; ++i)
            new (&m_Slots[i]) HostSlot();
        m_Services = TRELM_NEW(LibraryServices, kMemTNET)();
        m_Statistics.Zero(GetNetworkTime());
        *m_Services = LibraryServices{&m_Config, &m_ReceivedMessages, &m_SentMessages, &m_SentPackets, &m_WorkerEvents, &m_Workers, &m_Statistics};
        const int found = GetBroadcastAddresses(m_BroadcastAddresses, kMaxBroadcastAddresses);
        // A negative result means that the query failed and counts as no addresses;
        // StartBroadcastDiscovery asks again.
        m_BroadcastCount = found < 0 ? 0 : found;
        m_Initialised = true;
        // The thread comes last because it calls into this object and needs the slots, buses and
        // services in place. Reactor model 2 runs without one: m_Thread stays null, which is why
        // it is tested before each Wake.
        if (m_Config.m_ReactorModel != 2)
        {
            m_Thread = TRELM_NEW(TNETNetworkThread, kMemTNET)(*this, m_ReceivedMessages, m_Statistics, m_Config.m_MaxPacketSize, m_Config.m_ReactorModel,
                                                              m_Config.m_ThreadAwakeTimeout);
            m_Thread->Start();
        }
    }

    void NetLibraryManager::StopNetworkThread()
    {
        // Null with reactor model 2 or after an earlier stop, so the derived destructor and this
        // class's own can both call this.
        if (m_Thread == nullptr)
            return;
        m_Thread->Stop();
        TRELM_DELETE(m_Thread, kMemTNET);
        m_Thread = nullptr;
    }

    NetLibraryManager::~NetLibraryManager()
    {
        // Has to come first: what follows frees, without a lock, the hosts and queues that the
        // thread uses.
        StopNetworkThread();
        for (uint32_t i = 0; i < m_Capacity; ++i)
        {
            TRELM_DELETE(m_Slots[i].host, kMemTNET);
            m_Slots[i].~HostSlot();
        }
        TRELM_FREE(kMemTNET, m_Slots);
        if (m_Broadcast != nullptr)
        {
            TRELM_DELETE(m_Broadcast->socket, kMemTNET);
            TRELM_FREE(kMemTNET, m_Broadcast->packet);
            TRELM_DELETE(m_Broadcast, kMemTNET);
        }
        // The hosts are gone, so commands still queued cannot be carried out and are only given
        // back to their event bus.
        for (uint32_t w = 0; w < m_Workers.GetCount(); ++w)
            while (NetEvent* command = m_Workers.Get(w).TakeCommand())
                EventBus::Return(command);
        TRELM_DELETE(m_Services, kMemTNET);
        m_Initialised = false;
    }

    // ---- Hosts ---------------------------------------------------------------------------------

    bool NetLibraryManager::CheckHost(int hostId, bool rejectWebSocket)
    {
        if (hostId == kWebSocketHostId)
        {
            // No web-socket host exists on this platform, so whether the operation would take
            // one (rejectWebSocket) does not come into it.
            (void)rejectWebSocket;
            TRELM_ERROR("web socket host doesn't exist");
            return false;
        }
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        // Valid ids run from 0 to used - 1: with two slots used, id 2 is refused. m_Used never
        // shrinks, so the id of a freed slot passes this test and is caught by its state below.
        if (hostId < 0 || uint32_t(hostId) >= used)
        {
            TRELM_ERROR("host id out of bound id {%d} max id should be greater than 0 and less than {%d}", hostId, int(used));
            return false;
        }
        HostSlot& slot = m_Slots[hostId];
        switch (slot.state.load(std::memory_order_acquire))
        {
        case kHostActive:
            return true;
        // The first call that meets a failed host moves it on to removing, from where AfterReactor
        // frees it. When the swap fails, another caller has already done so; the result is false
        // either way.
        case kHostFailed:
        {
            TRELM_ERROR("host id {%d} invoked wrong io operation and will be deleted", hostId);
            // Only the network thread frees a slot being removed, so the swap needs no lock
            // (some callers hold the hosts mutex already).
            uint32_t expected = kHostFailed;
            slot.state.compare_exchange_strong(expected, kHostRemoving, std::memory_order_acq_rel);
            return false;
        }
        // Covers a slot waiting for its removal as well as one already freed.
        default:
            TRELM_ERROR("host id {%d} has been already deleted", hostId);
            return false;
        }
    }

    int NetLibraryManager::AddHost(const HostTopology* topology, const char* address, int port)
    {
        // Held to the end, so finding a free slot and filling it is one step with respect to other
        // adds and removals.
        Mutex::AutoLock lock(m_HostsMutex);
        if (uint32_t(topology->GetDefaultConnectionCount()) + topology->GetSpecialConfigCount() == 0)
        {
            TRELM_ERROR("maximum hosts connections cannot be 0");
            return -1;
        }
        // A host being removed still counts, since FreeSlot lowers the count. Directly after
        // RemoveHost on a full library, a new host can therefore be refused until the network
        // thread has finished the removal.
        if (m_ActiveCount.load(std::memory_order_acquire) >= m_Capacity)
        {
            TRELM_ERROR("maximum hosts cannot exceed {%d}", int(m_Capacity));
            return -1;
        }
        const int maxPacket = m_Config.m_MaxPacketSize;
        if (topology->GetDefaultConfig().PacketSize > maxPacket)
            TRELM_WARNING("Topology default config PacketSize {%d} is greater than global config MaxPacketSize {%d} and will be decreased to {%d}",
                          int(topology->GetDefaultConfig().PacketSize), maxPacket, maxPacket);
        // Special configurations are numbered from 1, so the loop includes the count itself.
        for (size_t i = 1; i <= topology->GetSpecialConfigCount(); ++i)
            if (topology->GetSpecialConfig(i).PacketSize > maxPacket)
                TRELM_WARNING("Topology exception config {%d} PacketSize {%d} is greater than global config MaxPacketSize {%d} and will be decreased to {%d}",
                              int(i), int(topology->GetDefaultConfig().PacketSize), maxPacket, maxPacket);
        // Connection ids are 16-bit: slot 0 and 65,535 more at most.
        if (uint32_t(topology->GetDefaultConnectionCount()) + topology->GetSpecialConfigCount() + 1 > 65536)
        {
            TRELM_ERROR("maximum hosts connections cannot exceed %d", 65535);
            return -1;
        }
        // Created before a slot is chosen, so a failure here leaves the slots and counts as they
        // were.
        TNETVirtualUserHost* host = TNETVirtualUserHost::Create(*topology, *m_Services, address, uint16_t(port));
        if (host == nullptr)
            return -1;
        uint32_t id = 0;
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        // The lowest free slot is taken first, so ids come back: with hosts 0, 1 and 2 and 1
        // removed, the next host gets id 1.
        while (id < used && m_Slots[id].state.load(std::memory_order_acquire) != kHostFree)
            ++id;
        if (id == used)
        {
            if (used >= m_Capacity)
            {
                TRELM_DELETE(host, kMemTNET);
                TRELM_ERROR("maximum hosts {%d} has been already reached", int(m_Capacity));
                return -1;
            }
            // Brings the new id into bounds; readers use the slot only once its state is active,
            // which is set further down.
            m_Used.store(used + 1, std::memory_order_release);
        }
        HostSlot& slot = m_Slots[id];
        // The host needs its id and generation before it goes active, because HandleCommand
        // compares the generation in a command with the slot's.
        host->SetIdentity(int(id), slot.generation);
        slot.host = host;
        m_ActiveCount.fetch_add(1, std::memory_order_seq_cst);
        // Stored after the pointer and the identity: a thread that reads the active state without
        // the mutex then also sees a complete host.
        slot.state.store(kHostActive, std::memory_order_seq_cst);
        if (m_Thread != nullptr)
            m_Thread->Wake();
        return int(id);
    }

    bool NetLibraryManager::RemoveHost(int hostId)
    {
        Mutex::AutoLock lock(m_HostsMutex);
        // Only one caller can win the swap from active, so a second removal of the same host is
        // refused. With a network thread, true means that the removal has begun; the host lives on
        // until AfterReactor frees it.
        uint32_t expected = kHostActive;
        if (hostId < 0 || uint32_t(hostId) >= m_Used.load(std::memory_order_acquire) ||
            !m_Slots[hostId].state.compare_exchange_strong(expected, kHostRemoving, std::memory_order_acq_rel))
        {
            TRELM_ERROR("host id {%d} out of bound or host has been already removed", hostId);
            return false;
        }
        // Without a network thread no pass would ever finish the removal, and the slot (and the
        // host count) would stay taken until the library goes.
        if (m_Thread == nullptr)
            FreeSlot(hostId);
        return true;
    }

    // The caller holds the hosts mutex. The state is set last, since free offers the slot to the
    // next AddHost, which must not find the old pointer or generation.
    void NetLibraryManager::FreeSlot(int hostId)
    {
        HostSlot& slot = m_Slots[hostId];
        TRELM_DELETE(slot.host, kMemTNET);
        slot.host = nullptr;
        // A command queued for generation 3 no longer matches once this is 4, even when a new host
        // has the same id.
        ++slot.generation;
        m_ActiveCount.fetch_sub(1, std::memory_order_seq_cst);
        slot.state.store(kHostFree, std::memory_order_release);
    }

    uint16_t NetLibraryManager::GetHostPort(int hostId)
    {
        // Does not go through CheckHost, so a bad id or an inactive host gives 0 without a log and
        // without moving a failed host on.
        if (hostId < 0 || uint32_t(hostId) >= m_Used.load(std::memory_order_acquire) ||
            m_Slots[hostId].state.load(std::memory_order_acquire) != kHostActive)
            return 0;
        return m_Slots[hostId].host->GetSocket().GetPort();
    }

    // ---- Connections ---------------------------------------------------------------------------

    int NetLibraryManager::Connect(int hostId, const char* address, int port, int exceptionConnectionId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return 0;
        }
        return m_Slots[hostId].host->Connect(address, uint16_t(port), uint16_t(exceptionConnectionId), error);
    }

    int NetLibraryManager::AddWsHost(const HostTopology*, const char*, int)
    {
        Mutex::AutoLock lock(m_HostsMutex);
        TRELM_ERROR("web socket server has not been supported for this platform");
        return -1;
    }

    // Takes an address in the BSD layout, whose second byte is the family. 2 and 30 go on to the
    // host; another family is refused here with error 8.
    int NetLibraryManager::ConnectSockAddr(int hostId, const uint8_t* address, int length, int exceptionConnectionId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return 0;
        }
        sockaddr_storage converted;
        // Fewer than two bytes cannot hold the length and family bytes, so nothing is read from
        // them and -1 marks the address as unusable.
        const int convertedLength = address != nullptr && length >= 2 ? BsdAddressToSockaddr(address, size_t(length), &converted) : -1;
        if (address != nullptr && length >= 2 && address[1] != 2 && address[1] != 30)
        {
            TRELM_WARNING("Invalid sockaddr object");
            *error = 8;
            return 0;
        }
        // The length of 0 tells the host that there is no address to use, and the host sets the
        // error.
        if (convertedLength < 0)
            return m_Slots[hostId].host->ConnectAddress(converted, 0, uint16_t(exceptionConnectionId), error);
        return m_Slots[hostId].host->ConnectAddress(converted, socklen_t(convertedLength), uint16_t(exceptionConnectionId), error);
    }

    // Leaves the error byte untouched, so the caller must go by the returned 0.
    int NetLibraryManager::ConnectWithSimulator(int, const char*, int, int, uint8_t*, const ConnectionSimulatorConfig*)
    {
        TRELM_ERROR("network simulation allowed only for editor or developer build or in debug mode only");
        return 0;
    }

    core::string NetLibraryManager::GetConnectionInfo(int hostId, int connectionId, int* port, uint64_t* networkId, uint16_t* nodeId, uint8_t* error)
    {
        *error = 0;
        *port = 0;
        *networkId = 0;
        *nodeId = 0;
        // Tested ahead of CheckHost, which would log and lead to error 1; here the web-socket id
        // gives 8 quietly.
        if (hostId == kWebSocketHostId)
        {
            *error = 8;
            return core::string();
        }
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return core::string();
        }
        // Connection ids are 16-bit and 0 is not a connection. The test comes before the cast,
        // which would turn 65537 into connection 1.
        if (connectionId <= 0 || connectionId > 65535)
        {
            *error = 2;
            return core::string();
        }
        return m_Slots[hostId].host->GetConnectionInfo(uint16_t(connectionId), port, networkId, nodeId, error);
    }

    bool NetLibraryManager::Disconnect(int hostId, int connectionId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return false;
        }
        // The same range test as in GetConnectionInfo, again ahead of the narrowing cast.
        if (connectionId <= 0 || connectionId > 65535)
        {
            *error = 2;
            return false;
        }
        return m_Slots[hostId].host->Disconnect(uint16_t(connectionId), error);
    }

    bool NetLibraryManager::Send(int hostId, int connectionId, int channelId, const void* buffer, int size, uint8_t* error)
    {
        // The size is judged before the host, so an oversized message reports 7 even for a host
        // that does not exist. The largest size accepted is 65527.
        if (size >= 65528)
        {
            TRELM_ERROR("Max message size cannot be greater than %d", 65527);
            *error = 7;
            return false;
        }
        // Takes in negative sizes too, which would become huge in the cast to uint32_t below.
        if (size <= 0)
        {
            TRELM_ERROR("Cannot send message of 0 bytes length");
            *error = 5;
            return false;
        }
        *error = 0;
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return false;
        }
        if (buffer == nullptr)
        {
            TRELM_ERROR("Data buffer is not initialized");
            *error = 8;
            return false;
        }
        TNETVirtualUserHost& host = *m_Slots[hostId].host;
        // Bounded by this host's own slots and not by the 16-bit range. Slot 0 is no connection,
        // so a host with 5 slots takes ids 1 to 4.
        if (connectionId <= 0 || uint32_t(connectionId) >= host.GetSlotCount())
        {
            *error = 2;
            return false;
        }
        // Keeps the cast to a byte honest: 256 would otherwise be sent on channel 0.
        if (channelId < 0 || channelId > 255)
        {
            // Calls the log function directly, so that the record names the virtual host's file
            // and not this file's TRELM_LOG_SOURCE.
            DebugStringToFileFormat("Modules/TNET/TNETVirtualUserHost", __LINE__, LogMode::kError, 0, "Wrong channelId {%d} for connectionId {%d}", channelId, connectionId);
            *error = 3;
            return false;
        }
        return host.Send(uint16_t(connectionId), uint8_t(channelId), buffer, uint32_t(size), error);
    }

    // A refused call returns 0 as well, so the error byte has to be read to tell it from a
    // measured 0.
    int NetLibraryManager::GetCurrentRTT(int hostId, int connectionId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return 0;
        }
        if (connectionId <= 0 || connectionId > 65535)
        {
            *error = 2;
            return 0;
        }
        return int(m_Slots[hostId].host->GetCurrentRTT(uint16_t(connectionId), error));
    }

    // ---- Receiving -----------------------------------------------------------------------------

    int NetLibraryManager::PopDataFromHost(int hostId, int* connectionId, int* channelId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error)
    {
        // The error byte is not cleared on entry: a value left from an earlier call goes to the
        // host, which reports it and pops nothing.
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return kEventNothing;
        }
        uint16_t connection = 0;
        uint8_t channel = 0;
        const int type = m_Slots[hostId].host->PopEvent(&connection, &channel, buffer, bufferSize, receivedSize, error);
        // Without an event the caller's connection and channel variables keep their values.
        if (type != kEventNothing)
        {
            *connectionId = connection;
            *channelId = channel;
        }
        return type;
    }

    int NetLibraryManager::PopData(int* hostId, int* connectionId, int* channelId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error)
    {
        *error = 0;
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        // With no slots used the loop below does not run, so the remainder by used is never taken
        // with 0.
        if (m_ReceiveCursor >= used)
            m_ReceiveCursor = 0;
        // Starts at the slot after the one served last, so a busy host cannot keep the others
        // waiting. With 3 slots and the cursor at 2, the order is 2, 0, 1.
        for (uint32_t visited = 0; visited < used; ++visited)
        {
            const uint32_t id = (m_ReceiveCursor + visited) % used;
            // A plain state test instead of CheckHost: polling should pass over failed and removed
            // hosts without an error for each.
            if (m_Slots[id].state.load(std::memory_order_acquire) != kHostActive)
                continue;
            uint16_t connection = 0;
            uint8_t channel = 0;
            const int type = m_Slots[id].host->PopEvent(&connection, &channel, buffer, bufferSize, receivedSize, error);
            if (type != kEventNothing)
            {
                *hostId = int(id);
                *connectionId = connection;
                *channelId = channel;
                // Moves only when an event was found. An event from slot 2 of 3 sets the cursor to
                // 0, one from slot 0 sets it to 1.
                m_ReceiveCursor = id + 1 >= used ? 0 : id + 1;
                return type;
            }
        }
        return kEventNothing;
    }

    // ---- Network thread ------------------------------------------------------------------------

    bool NetLibraryManager::HasUsedHostSlots() { return m_Used.load(std::memory_order_acquire) != 0; }

    // Stays true while the last host is being removed, because the count falls only in FreeSlot.
    bool NetLibraryManager::HasActiveHosts() { return m_ActiveCount.load(std::memory_order_seq_cst) != 0; }

    // Fills two parallel arrays, so hostIds[i] is the owner of sockets[i], and stops at capacity.
    // The pointers belong to the hosts and hold only until the next AfterReactor, which may free a
    // host.
    size_t NetLibraryManager::CollectSockets(UdpSocket** sockets, int* hostIds, size_t capacity)
    {
        size_t count = 0;
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        for (uint32_t id = 0; id < used && count < capacity; ++id)
        {
            if (m_Slots[id].state.load(std::memory_order_acquire) != kHostActive)
                continue;
            sockets[count] = &m_Slots[id].host->GetSocket().GetSocket();
            hostIds[count] = int(id);
            ++count;
        }
        return count;
    }

    void NetLibraryManager::Dispatch(int hostId, PacketBuffer* packet)
    {
        HostSlot& slot = m_Slots[hostId];
        // The host may have left the active state since its socket was collected; its packets are
        // then not passed on.
        if (slot.state.load(std::memory_order_acquire) != kHostActive)
            return;
        // Marks the packet with the slot's present generation, so it can be told from one meant
        // for a later host with this id.
        packet->hostGeneration = slot.generation;
        slot.host->Dispatch(packet, packet->receivedTime);
    }

    // Only an active host can become failed, so a removal already begun is not undone. The slot
    // then stays failed until a script call for it reaches CheckHost.
    void NetLibraryManager::MarkHostFailed(int hostId)
    {
        Mutex::AutoLock lock(m_HostsMutex);
        uint32_t expected = kHostActive;
        m_Slots[hostId].state.compare_exchange_strong(expected, kHostFailed, std::memory_order_acq_rel);
    }

    // Workers run one after another on the calling thread. Each gets this object, whose
    // HandleCommand and HandleTimer do the work on the hosts.
    void NetLibraryManager::RunWorkerPass(uint32_t now)
    {
        for (uint32_t w = 0; w < m_Workers.GetCount(); ++w)
            m_Workers.Get(w).RunPass(*this, now);
    }

    void NetLibraryManager::ServeBroadcast(uint32_t now)
    {
        Mutex::AutoLock lock(m_BroadcastMutex);
        if (m_Broadcast == nullptr)
            return;
        // State 1 means sending, 2 that a stop was asked for and 0 that sending has ended.
        // Completing the stop here means that nothing is sent from this call on.
        uint32_t stopping = 2;
        if (m_Broadcast->state.compare_exchange_strong(stopping, 0, std::memory_order_acq_rel))
            return;
        // Due once lastSent + interval is no longer later than now: with 1000 and 500, a packet
        // goes out from 1500 on.
        if (m_Broadcast->state.load(std::memory_order_acquire) != 1 || m_BroadcastCount == 0 || IsLater(m_Broadcast->lastSent + m_Broadcast->interval, now))
            return;
        for (int i = 0; i < m_BroadcastCount; ++i)
        {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(m_Broadcast->port);
            // Copied without a conversion while the port goes through htons, as both fields of the
            // socket address are in network byte order.
            to.sin_addr.s_addr = m_BroadcastAddresses[i];
            m_Broadcast->socket->SendTo(m_Broadcast->packet, m_Broadcast->length, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        }
        // Counts from this pass and not from the time it was due, so a late pass shifts the
        // following packets instead of bunching them.
        m_Broadcast->lastSent = now;
    }

    bool NetLibraryManager::StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion, const void* data, int size,
                                                    int timeout, uint8_t* error)
    {
        // Keeps the host from being freed while its port is read below. The broadcast mutex is
        // taken second; code that needs both must keep this order or risk a deadlock.
        Mutex::AutoLock lock(m_HostsMutex);
        *error = 0;
        // Key, version and subversion may be 0 but not negative, and the port runs from 1 to
        // 65534.
        if (broadcastPort <= 0 || broadcastPort >= 0xFFFF || key < 0 || version < 0 || subversion < 0)
        {
            TRELM_ERROR("check parameters, all parameters should be > 0 and broadcastPort < 0xFFFF, key, version, subversion < 0xFFFFFFFF");
            *error = 8;
            return false;
        }
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return false;
        }
        Mutex::AutoLock broadcastLock(m_BroadcastMutex);
        // Asked again at each start, because the network interfaces may have changed since the
        // library was made.
        const int found = GetBroadcastAddresses(m_BroadcastAddresses, kMaxBroadcastAddresses);
        m_BroadcastCount = found < 0 ? 0 : found;
        if (m_BroadcastCount == 0)
        {
            TRELM_ERROR("By some reason host doesn't have broadcast addreses");
            *error = 8;
            return false;
        }
        // Header and data share one packet. The limit is worked out in int, so a packet size below
        // the header gives a negative limit that refuses even 0 bytes, where unsigned arithmetic
        // would wrap to a huge one.
        if (size < 0 || size > int(m_Config.m_MaxPacketSize) - int(kDiscoveryHeaderSize) || (size > 0 && data == nullptr))
        {
            TRELM_ERROR("Broadcast message is too long to be sent");
            *error = 7;
            return false;
        }
        // The socket and the packet buffer are made on the first start that gets this far and kept
        // for later ones until the destructor. The sender is stored only after the socket has its
        // broadcast option, so a failed attempt leaves m_Broadcast null and can be repeated.
        if (m_Broadcast == nullptr)
        {
            UdpSocket* socket = TRELM_NEW(UdpSocket, kMemTNET)();
            if (socket->GetDescriptor() < 0)
            {
                TRELM_DELETE(socket, kMemTNET);
                TRELM_ERROR("Cannot open broadcasting socket");
                *error = 4;
                return false;
            }
            if (!socket->SetBroadcast())
            {
                TRELM_DELETE(socket, kMemTNET);
                TRELM_ERROR("Cannot set broadcast option for socket");
                *error = 4;
                return false;
            }
            m_Broadcast = TRELM_NEW(BroadcastSender, kMemTNET)();
            m_Broadcast->socket = socket;
            m_Broadcast->packet = static_cast<uint8_t*>(TRELM_MALLOC(kMemTNET, m_Config.m_MaxPacketSize < kDiscoveryHeaderSize ? kDiscoveryHeaderSize : m_Config.m_MaxPacketSize));
        }
        // Only state 1 is refused. A start soon after a stop finds 2 and sets it back to 1, even
        // if the network thread has not yet seen the stop.
        if (m_Broadcast->state.load(std::memory_order_acquire) == 1)
        {
            TRELM_ERROR("Broadcast discovery has been already running. Stop discovery first before repeat this call");
            *error = 8;
            return false;
        }
        DiscoveryCredentials credentials;
        credentials.Set(uint32_t(key), uint32_t(version), uint32_t(subversion));
        m_Broadcast->port = uint16_t(broadcastPort);
        m_Broadcast->interval = uint32_t(timeout < 0 ? 0 : timeout);
        // Makes the first packet wait one full interval; with a timeout of 0 or less it goes out
        // on the next pass.
        m_Broadcast->lastSent = GetNetworkTime();
        // Built once and resent unchanged. It carries the port of the chosen host, not that of the
        // broadcast socket, so later changes to the data need a stop and a new start.
        m_Broadcast->length = uint16_t(WriteDiscovery(m_Broadcast->packet, m_Slots[hostId].host->GetSocket().GetPort(), credentials, data, size_t(size)));
        // Set last, when the port, times and packet are complete.
        m_Broadcast->state.store(1, std::memory_order_release);
        if (m_Thread != nullptr)
            m_Thread->Wake();
        return true;
    }

    bool NetLibraryManager::ConnectAsNetworkHost(int hostId, const char* relayAddress, int relayPort, uint64_t networkId, uint64_t sourceId,
                                                 uint16_t nodeId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, true))
        {
            TRELM_ERROR("Host doesn't exist");
            *error = 1;
            return false;
        }
        *error = m_Slots[hostId].host->ConnectAsNetworkHost(relayAddress, uint16_t(relayPort), networkId, sourceId, nodeId);
        if (*error != 0)
            return false;
        // This call only records the registration; the requests are sent by RelayCycle on the
        // network thread, which is woken for the first one.
        if (m_Thread != nullptr)
            m_Thread->Wake();
        return true;
    }

    int NetLibraryManager::ConnectToNetworkPeer(int hostId, const char* relayAddress, int relayPort, int exceptionConnectionId, int relaySlotId,
                                                uint64_t networkId, uint64_t sourceId, uint16_t nodeId, int bytesPerSecond, float bucketSizeFactor,
                                                uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return 0;
        }
        // A negative rate becomes 0, where a plain cast to unsigned would turn -1 into 4294967295.
        return m_Slots[hostId].host->ConnectToNetworkPeer(relayAddress, uint16_t(relayPort), uint16_t(exceptionConnectionId), uint16_t(relaySlotId),
                                                          networkId, sourceId, nodeId, uint32_t(bytesPerSecond < 0 ? 0 : bytesPerSecond), bucketSizeFactor,
                                                          error);
    }

    int NetLibraryManager::PopRelayHostData(int hostId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            // The same code HostRelay::PopData gives for an ended registration, so a script that
            // polls for the outcome does not wait for a host that is gone.
            return 2;
        }
        return m_Slots[hostId].host->PopRelayHostData();
    }

    void NetLibraryManager::StopBroadcastDiscovery()
    {
        // True only before the first start that got its socket, since the sender is kept after a
        // stop.
        if (m_Broadcast == nullptr)
        {
            TRELM_ERROR("Broadcasting socket doesn't exist");
            return;
        }
        uint32_t running = 1;
        // Only asks for the stop: ServeBroadcast turns 2 into 0 on its next call. When nothing is
        // being sent the swap fails and the state stays as it is.
        m_Broadcast->state.compare_exchange_strong(running, 2, std::memory_order_acq_rel);
    }

    bool NetLibraryManager::SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return false;
        }
        m_Slots[hostId].host->SetBroadcastCredentials(uint32_t(key), uint32_t(version), uint32_t(subversion));
        return true;
    }

    core::string NetLibraryManager::GetBroadcastConnectionInfo(int hostId, int* port, uint8_t* error)
    {
        *error = 0;
        *port = 0;
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return core::string();
        }
        return m_Slots[hostId].host->GetBroadcastConnectionInfo(port, error);
    }

    void NetLibraryManager::GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int* receivedSize, uint8_t* error)
    {
        *error = 0;
        *receivedSize = 0;
        // Both outputs are already 0 here, so a refused call cannot leave an earlier message's
        // size with the caller.
        if (!CheckHost(hostId, true))
        {
            *error = 1;
            return;
        }
        m_Slots[hostId].host->GetBroadcastConnectionMessage(buffer, bufferSize, receivedSize, error);
    }

    // Finishes a network thread pass: broadcasts and relay traffic first, then removals. Freeing
    // hosts is left to this point because the sockets and packets of the pass belong to them and
    // are no longer in use.
    void NetLibraryManager::AfterReactor(uint32_t now)
    {
        ServeBroadcast(now);
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        for (uint32_t id = 0; id < used; ++id)
            if (m_Slots[id].state.load(std::memory_order_acquire) == kHostActive)
                m_Slots[id].host->RelayCycle(now);
        // A look at the states without a lock, so a pass with nothing to remove takes neither the
        // hosts mutex nor the workers' commands.
        bool removing = false;
        for (uint32_t id = 0; id < used && !removing; ++id)
            removing = m_Slots[id].state.load(std::memory_order_acquire) == kHostRemoving;
        if (!removing)
            return;
        // What the script queued before the removal (a disconnect above all) is carried out
        // before the host goes, in the order it was queued.
        for (uint32_t w = 0; w < m_Workers.GetCount(); ++w)
            while (NetEvent* command = m_Workers.Get(w).TakeCommand())
                HandleCommand(w, command, now);
        for (uint32_t id = 0; id < used; ++id)
        {
            if (m_Slots[id].state.load(std::memory_order_acquire) != kHostRemoving)
                continue;
            // The thread that runs the one worker finishes the removal at once.
            Mutex::AutoLock lock(m_HostsMutex);
            m_Slots[id].host->ReleaseAll();
            FreeSlot(int(id));
        }
    }

    void NetLibraryManager::HandleCommand(uint32_t, NetEvent* command, uint32_t now)
    {
        // The id comes from the queued command, so it is checked again before it is used as an
        // index.
        const int hostId = command->hostId;
        if (hostId < 0 || uint32_t(hostId) >= m_Used.load(std::memory_order_acquire))
        {
            EventBus::Return(command);
            return;
        }
        HostSlot& slot = m_Slots[hostId];
        // A host being removed still carries out the commands queued before its removal.
        const uint32_t state = slot.state.load(std::memory_order_acquire);
        // The generation must match as well, or a command for a removed host would act on its
        // successor in the slot. A command dropped here has to go back to its bus, as no host will
        // take it.
        if ((state != kHostActive && state != kHostRemoving) || slot.generation != command->hostGeneration)
        {
            EventBus::Return(command);
            return;
        }
        slot.host->HandleCommand(command, now);
    }

    // A timer entry does not say whose it is, so the hosts are asked in turn and the first owner
    // handles it. The cost grows with the number of used slots.
    void NetLibraryManager::HandleTimer(uint32_t, TimerListKind list, TNETTimerLink* item, uint32_t now)
    {
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        for (uint32_t id = 0; id < used; ++id)
        {
            HostSlot& slot = m_Slots[id];
            // The state is tested first because a free slot has no host to ask. An entry no active
            // host owns is left alone.
            if (slot.state.load(std::memory_order_acquire) != kHostActive || !slot.host->OwnsTimerEntry(list, item))
                continue;
            slot.host->HandleTimer(list, item, now);
            return;
        }
    }
}
