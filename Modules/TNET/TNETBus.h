#pragma once
// The pools through which data passes between the script thread and the network thread:
// packet buffers (PacketBuffer, reference counted: every holder owns one reference) and event
// records (NetEvent, the records of received messages, queued messages, commands and connection
// events). A bus takes a record from its recycling stack, or from its pool when the stack is
// empty (the pool grows by 1,024 records), and counts the records in use; its capacity is
// enforced by the callers that check IsFull.
//
// Records are taken on one thread and returned on either: a received packet's last reference
// is dropped by the script thread after a pop or by the network thread, a sent one's by the
// network thread after the send. The recycling stack therefore takes any number of returning
// threads at once (a lock-free stack), and the pool's growth, the one step that is not
// lock-free, holds a mutex. Any thread.

#include "Modules/TNET/TNETTimer.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

class AtomicStack;

namespace TNET
{
    // Bytes in front of a packet for the relay prefix (two big-endian relay ids).
    constexpr uint32_t kRelayPrefixSize = 4;
    constexpr uint32_t kEmptyAddressLength = 128;

    class RecordBus;

    struct PacketBuffer
    {
        AtomicLink link;                      // recycling
        RecordBus* bus;                       // where it goes back (null: the fragment allocator's)
        uint8_t origin;                       // 0 a bus, 1 the fragmented-message allocator
        uint8_t hostGeneration;
        int32_t hostId;
        uint32_t receivedTime;                // milliseconds
        sockaddr_storage address;             // the peer's
        uint32_t addressLength;               // 128 when empty
        std::atomic<int32_t> referenceCount;
        uint32_t capacity;                    // bytes the packet may hold
        uint16_t length;

        // The packet; kRelayPrefixSize bytes of room lie in front of it.
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1) + kRelayPrefixSize; }
        const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1) + kRelayPrefixSize; }
    };

    struct NetEvent
    {
        AtomicLink link;                      // recycling
        TNETTimerLink timerLink;              // a stored reliable item's resend timer
        RecordBus* bus;                       // null: taken from the worker events allocator
        PacketBuffer* packet;                 // the message's buffer, or null
        void* block;                          // a reassembled message's block, or null
        const uint8_t* data;                  // first unread byte
        uint8_t hostGeneration;
        uint16_t sessionId;
        uint16_t length;
        uint8_t messageId;
        uint8_t fragmentCount;
        uint8_t fragmentIndex;
        uint8_t combined;
        uint8_t origin;                       // 0 a host's event bus, 1 the worker events allocator
        int32_t hostId;
        uint16_t connectionId;
        uint8_t channelId;                    // 255 for connection events and commands
        NetEvent* next;                       // chains a receiving channel keeps (fragments)
    };

    // Every field but the recycling link to its empty value.
    void ResetEvent(NetEvent* event);

    class RecordBus
    {
    public:
        // capacity: what IsFull compares with; recordSize: bytes per record.
        RecordBus(const char* name, size_t recordSize, uint32_t capacity);
        // Frees every record: all must have come back.
        ~RecordBus();
        RecordBus(const RecordBus&) = delete;
        RecordBus& operator=(const RecordBus&) = delete;

        // A record (its bytes as last returned; *created when the pool made it just now), counted
        // in use; null only when memory runs out.
        void* Take(bool* created);
        void Return(void* record);

        // extra more records would exceed the capacity.
        bool IsFull(uint32_t extra = 1) const { return GetInUse() + extra > m_Capacity; }
        uint32_t GetInUse() const { return m_InUse.load(std::memory_order_acquire); }
        uint32_t GetCapacity() const { return m_Capacity; }
        // Records made by the pool so far.
        uint32_t GetCreated() const { return m_Created.load(std::memory_order_acquire); }
        const char* GetName() const { return m_Name; }

    private:
        const char* m_Name;
        uint32_t m_Capacity;
        std::atomic<uint32_t> m_InUse{0};
        std::atomic<uint32_t> m_Created{0};
        AtomicStack* m_Recycled;
        Mutex m_PoolLock;
        MemoryPool m_Pool;
    };

    // Packet buffers of one size.
    class PacketBus
    {
    public:
        PacketBus(const char* name, uint32_t packetSize, uint32_t capacity);

        // A fresh buffer: reference count 1, length 0, no address; null when memory runs out.
        PacketBuffer* Take();
        // One more holder.
        static void AddReference(PacketBuffer* packet) { packet->referenceCount.fetch_add(1, std::memory_order_relaxed); }
        // Drops one holder's reference; the last returns the buffer to its bus.
        static void Release(PacketBuffer* packet);

        RecordBus& GetRecords() { return m_Records; }
        const RecordBus& GetRecords() const { return m_Records; }
        bool IsFull(uint32_t extra = 1) const { return m_Records.IsFull(extra); }
        uint32_t GetPacketSize() const { return m_PacketSize; }

    private:
        uint32_t m_PacketSize;
        RecordBus m_Records;
    };

    // Event records of a host.
    class EventBus
    {
    public:
        EventBus(const char* name, uint32_t capacity);

        // A cleared record; null when memory runs out.
        NetEvent* Take();
        // Returns the record; its packet reference, if any, is the caller's to release.
        static void Return(NetEvent* event);

        RecordBus& GetRecords() { return m_Records; }
        bool IsFull(uint32_t extra = 1) const { return m_Records.IsFull(extra); }

    private:
        RecordBus m_Records;
    };
}
