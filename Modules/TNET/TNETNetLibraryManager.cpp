#include "Modules/TNET/TNETNetLibraryManager.h"

#include "Modules/TNET/TNETClock.h"
#include "Modules/TNET/TNETHost.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Network/Sockets.h"

#define TRELM_LOG_SOURCE "Modules/TNET/TNETNetLibraryManager"

namespace TNET
{
    NetLibraryManager::NetLibraryManager(const GlobalConfig& config)
        : m_Config(CopyGlobalConfig(config))
        , m_ReceivedMessages("ReceivedMessagesBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumReceivedMessages)
        , m_SentMessages("SentMessagesBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumSentMessages)
        , m_SentPackets("SentPacketBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumSentMessages)
        , m_WorkerEvents("Worker events allocator", m_Config.m_ReactorMaximumSentMessages == 0 ? 65535u : m_Config.m_ReactorMaximumSentMessages)
        , m_Capacity(m_Config.m_MaxHosts)
        , m_Workers(m_Config.m_ThreadPoolSize, m_Config.m_ReactorMaximumSentMessages, m_Config.m_MinTimerTimeout, m_Config.m_MaxTimerTimeout, GetNetworkTime())
    {
        m_Slots = static_cast<HostSlot*>(TRELM_MALLOC(kMemTNET, sizeof(HostSlot) * (m_Capacity == 0 ? 1 : m_Capacity)));
        for (uint32_t i = 0; i < m_Capacity; ++i)
            new (&m_Slots[i]) HostSlot();
        m_Services = TRELM_NEW(LibraryServices, kMemTNET)();
        m_Statistics.Zero(GetNetworkTime());
        *m_Services = LibraryServices{&m_Config, &m_ReceivedMessages, &m_SentMessages, &m_SentPackets, &m_WorkerEvents, &m_Workers, &m_Statistics};
        m_Initialised = true;
        if (m_Config.m_ReactorModel != 2)
        {
            m_Thread = TRELM_NEW(TNETNetworkThread, kMemTNET)(*this, m_ReceivedMessages, m_Statistics, m_Config.m_MaxPacketSize, m_Config.m_ReactorModel,
                                                              m_Config.m_ThreadAwakeTimeout);
            m_Thread->Start();
        }
    }

    NetLibraryManager::~NetLibraryManager()
    {
        if (m_Thread != nullptr)
            m_Thread->Stop();
        TRELM_DELETE(m_Thread, kMemTNET);
        for (uint32_t i = 0; i < m_Capacity; ++i)
        {
            TRELM_DELETE(m_Slots[i].host, kMemTNET);
            m_Slots[i].~HostSlot();
        }
        TRELM_FREE(kMemTNET, m_Slots);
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
        case kHostFailed:
            TRELM_ERROR("host id {%d} invoked wrong io operation and will be deleted", hostId);
            {
                Mutex::AutoLock lock(m_HostsMutex);
                uint32_t expected = kHostFailed;
                slot.state.compare_exchange_strong(expected, kHostRemoving, std::memory_order_acq_rel);
            }
            return false;
        default:
            TRELM_ERROR("host id {%d} has been already deleted", hostId);
            return false;
        }
    }

    int NetLibraryManager::AddHost(const HostTopology* topology, const char* address, int port)
    {
        Mutex::AutoLock lock(m_HostsMutex);
        if (uint32_t(topology->GetDefaultConnectionCount()) + topology->GetSpecialConfigCount() == 0)
        {
            TRELM_ERROR("maximum hosts connections cannot be 0");
            return -1;
        }
        if (m_ActiveCount.load(std::memory_order_acquire) >= m_Capacity)
        {
            TRELM_ERROR("maximum hosts cannot exceed {%d}", int(m_Capacity));
            return -1;
        }
        const int maxPacket = m_Config.m_MaxPacketSize;
        if (topology->GetDefaultConfig().PacketSize > maxPacket)
            TRELM_WARNING("Topology default config PacketSize {%d} is greater than global config MaxPacketSize {%d} and will be decreased to {%d}",
                          int(topology->GetDefaultConfig().PacketSize), maxPacket, maxPacket);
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
        TNETVirtualUserHost* host = TNETVirtualUserHost::Create(*topology, *m_Services, address, uint16_t(port));
        if (host == nullptr)
            return -1;
        uint32_t id = 0;
        const uint32_t used = m_Used.load(std::memory_order_acquire);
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
            m_Used.store(used + 1, std::memory_order_release);
        }
        HostSlot& slot = m_Slots[id];
        host->SetIdentity(int(id), slot.generation);
        slot.host = host;
        m_ActiveCount.fetch_add(1, std::memory_order_seq_cst);
        slot.state.store(kHostActive, std::memory_order_seq_cst);
        if (m_Thread != nullptr)
            m_Thread->Wake();
        return int(id);
    }

    bool NetLibraryManager::RemoveHost(int hostId)
    {
        Mutex::AutoLock lock(m_HostsMutex);
        uint32_t expected = kHostActive;
        if (hostId < 0 || uint32_t(hostId) >= m_Used.load(std::memory_order_acquire) ||
            !m_Slots[hostId].state.compare_exchange_strong(expected, kHostRemoving, std::memory_order_acq_rel))
        {
            TRELM_ERROR("host id {%d} out of bound or host has been already removed", hostId);
            return false;
        }
        return true;
    }

    void NetLibraryManager::FreeSlot(int hostId)
    {
        HostSlot& slot = m_Slots[hostId];
        TRELM_DELETE(slot.host, kMemTNET);
        slot.host = nullptr;
        ++slot.generation;
        m_ActiveCount.fetch_sub(1, std::memory_order_seq_cst);
        slot.state.store(kHostFree, std::memory_order_release);
    }

    uint16_t NetLibraryManager::GetHostPort(int hostId)
    {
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

    bool NetLibraryManager::Disconnect(int hostId, int connectionId, uint8_t* error)
    {
        *error = 0;
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return false;
        }
        if (connectionId <= 0 || connectionId > 65535)
        {
            *error = 2;
            return false;
        }
        return m_Slots[hostId].host->Disconnect(uint16_t(connectionId), error);
    }

    bool NetLibraryManager::Send(int hostId, int connectionId, int channelId, const void* buffer, int size, uint8_t* error)
    {
        if (size >= 65528)
        {
            TRELM_ERROR("Max message size cannot be greater than %d", 65527);
            *error = 7;
            return false;
        }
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
        if (connectionId <= 0 || uint32_t(connectionId) >= host.GetSlotCount())
        {
            *error = 2;
            return false;
        }
        if (channelId < 0 || channelId > 255)
        {
            DebugStringToFileFormat("Modules/TNET/TNETVirtualUserHost", __LINE__, LogMode::kError, 0, "Wrong channelId {%d} for connectionId {%d}", channelId, connectionId);
            *error = 3;
            return false;
        }
        return host.Send(uint16_t(connectionId), uint8_t(channelId), buffer, uint32_t(size), error);
    }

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
        if (!CheckHost(hostId, false))
        {
            *error = 1;
            return kEventNothing;
        }
        uint16_t connection = 0;
        uint8_t channel = 0;
        const int type = m_Slots[hostId].host->PopEvent(&connection, &channel, buffer, bufferSize, receivedSize, error);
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
        if (m_ReceiveCursor >= used)
            m_ReceiveCursor = 0;
        for (uint32_t visited = 0; visited < used; ++visited)
        {
            const uint32_t id = (m_ReceiveCursor + visited) % used;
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
                m_ReceiveCursor = id + 1 >= used ? 0 : id + 1;
                return type;
            }
        }
        return kEventNothing;
    }

    // ---- Network thread ------------------------------------------------------------------------

    bool NetLibraryManager::HasUsedHostSlots() { return m_Used.load(std::memory_order_acquire) != 0; }

    bool NetLibraryManager::HasActiveHosts() { return m_ActiveCount.load(std::memory_order_seq_cst) != 0; }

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
        if (slot.state.load(std::memory_order_acquire) != kHostActive)
            return;
        packet->hostGeneration = slot.generation;
        slot.host->Dispatch(packet, packet->receivedTime);
    }

    void NetLibraryManager::MarkHostFailed(int hostId)
    {
        Mutex::AutoLock lock(m_HostsMutex);
        uint32_t expected = kHostActive;
        m_Slots[hostId].state.compare_exchange_strong(expected, kHostFailed, std::memory_order_acq_rel);
    }

    void NetLibraryManager::RunWorkerPass(uint32_t now)
    {
        for (uint32_t w = 0; w < m_Workers.GetCount(); ++w)
            m_Workers.Get(w).RunPass(*this, now);
    }

    void NetLibraryManager::AfterReactor(uint32_t)
    {
        const uint32_t used = m_Used.load(std::memory_order_acquire);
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
        const int hostId = command->hostId;
        if (hostId < 0 || uint32_t(hostId) >= m_Used.load(std::memory_order_acquire))
        {
            EventBus::Return(command);
            return;
        }
        HostSlot& slot = m_Slots[hostId];
        if (slot.state.load(std::memory_order_acquire) != kHostActive || slot.generation != command->hostGeneration)
        {
            EventBus::Return(command);
            return;
        }
        slot.host->HandleCommand(command, now);
    }

    void NetLibraryManager::HandleTimer(uint32_t, TimerListKind list, TNETTimerLink* item, uint32_t now)
    {
        const uint32_t used = m_Used.load(std::memory_order_acquire);
        for (uint32_t id = 0; id < used; ++id)
        {
            HostSlot& slot = m_Slots[id];
            if (slot.state.load(std::memory_order_acquire) != kHostActive || !slot.host->OwnsTimerEntry(list, item))
                continue;
            slot.host->HandleTimer(list, item, now);
            return;
        }
    }
}
