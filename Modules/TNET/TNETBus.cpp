/*
 * Recycles packet buffers and event records through a lock-free stack and falls back to a locked
 * pool when it is empty. RecordBus deals in raw memory; PacketBus and EventBus construct a record
 * the first time and only reset its fields after that. A record taken from either carries its bus,
 * so it can be returned without knowing who took it.
 */
#include "Modules/TNET/TNETBus.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstring>
#include <new>

namespace TNET
{
    namespace
    {
        constexpr int kRecordsPerBlock = 1024;

        // Keeps records 16-byte aligned within a block: 40 becomes 48, and 48 stays.
        size_t RoundUp16(size_t size) { return (size + 15) & ~size_t(15); }
    }

    RecordBus::RecordBus(const char* name, size_t recordSize, uint32_t capacity)
        : m_Name(name)
        , m_Capacity(capacity)
        , m_Recycled(AtomicStack::Create())
        , m_Pool(kMemTNET, true, name, int(RoundUp16(recordSize)), int(RoundUp16(recordSize)) * kRecordsPerBlock, 16)
    {
    }

    RecordBus::~RecordBus()
    {
        // The records live in the pool's blocks, which go with it.
        AtomicStack::Destroy(m_Recycled);
    }

    void* RecordBus::Take(bool* created)
    {
        void* record = m_Recycled->Pop();
        *created = record == nullptr;
        if (record == nullptr)
        {
            Mutex::AutoLock lock(m_PoolLock);
            record = m_Pool.Allocate();
            if (record == nullptr)
                return nullptr;
            m_Created.fetch_add(1, std::memory_order_relaxed);
        }
        m_InUse.fetch_add(1, std::memory_order_acq_rel);
        return record;
    }

    void RecordBus::Return(void* record)
    {
        m_InUse.fetch_sub(1, std::memory_order_acq_rel);
        // Comes last, since another thread may take the record at once. The cast needs the
        // AtomicLink to be the record's first member.
        m_Recycled->Push(static_cast<AtomicLink*>(record));
    }

    // One record holds the header, the relay prefix and the packet in a row, as Bytes() expects.
    PacketBus::PacketBus(const char* name, uint32_t packetSize, uint32_t capacity)
        : m_PacketSize(packetSize)
        , m_Records(name, sizeof(PacketBuffer) + kRelayPrefixSize + packetSize, capacity)
    {
    }

    PacketBuffer* PacketBus::Take()
    {
        bool created = false;
        void* record = m_Records.Take(&created);
        if (record == nullptr)
            return nullptr;
        // A recycled record keeps its link untouched: a stale popper of the recycling stack may
        // still read it.
        PacketBuffer* packet = created ? new (record) PacketBuffer() : static_cast<PacketBuffer*>(record);
        packet->bus = &m_Records;
        packet->origin = 0;
        packet->hostGeneration = 0;
        packet->hostId = -1;
        packet->receivedTime = 0;
        std::memset(&packet->address, 0, sizeof(packet->address));
        packet->addressLength = kEmptyAddressLength;
        packet->referenceCount.store(1, std::memory_order_relaxed);
        packet->capacity = m_PacketSize;
        packet->length = 0;
        return packet;
    }

    void PacketBus::Release(PacketBuffer* packet)
    {
        // fetch_sub gives the count before the drop: 2 means another holder remains, 1 that this
        // was the last. acq_rel makes the other holders' writes visible before the buffer is
        // reused.
        if (packet->referenceCount.fetch_sub(1, std::memory_order_acq_rel) > 1)
            return;
        packet->bus->Return(packet);
    }

    // Leaves link alone, for the same reason as PacketBus::Take.
    void ResetEvent(NetEvent* event)
    {
        event->timerLink = TNETTimerLink();
        event->bus = nullptr;
        event->packet = nullptr;
        event->block = nullptr;
        event->data = nullptr;
        event->hostGeneration = 0;
        event->sessionId = 0;
        event->length = 0;
        event->messageId = 0;
        event->fragmentCount = 0;
        event->fragmentIndex = 0;
        event->combined = 0;
        event->origin = 0;
        event->hostId = -1;
        event->connectionId = 0;
        event->channelId = 255;
        event->next = nullptr;
    }

    EventBus::EventBus(const char* name, uint32_t capacity)
        : m_Records(name, sizeof(NetEvent), capacity)
    {
    }

    NetEvent* EventBus::Take()
    {
        bool created = false;
        void* record = m_Records.Take(&created);
        if (record == nullptr)
            return nullptr;
        NetEvent* event = created ? new (record) NetEvent() : static_cast<NetEvent*>(record);
        ResetEvent(event);
        // Must follow ResetEvent, which sets bus to null.
        event->bus = &m_Records;
        return event;
    }

    void EventBus::Return(NetEvent* event)
    {
        // Needs a non-null bus, so an event of the worker events allocator must not come here.
        event->bus->Return(event);
    }
}
