#pragma once
// A connection's outgoing messages: Queue (the script thread's Send) checks a message against
// the channel's size rules and the pools, copies it into packet buffers (one per fragment on a
// fragmented channel) and pushes event records for the network thread to send. State-update
// channels keep one pending newest message: a newer one replaces it, and only the first leaves
// a placeholder in the queue, which the sending side turns into the newest at that time.
// Failures answer the library's error codes (2, 4, 7) with their log lines.

#include "Modules/TNET/TNETMessageQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace TNET
{
    class ConnectionConfig;
    class EventBus;
    class PacketBus;
    class SendChannels;
    struct NetEvent;

    // What queuing needs besides the queue: the connection's settings and counters and the pools.
    struct QueueContext
    {
        const ConnectionConfig* config;
        SendChannels* channels;
        PacketBus* messageBus;        // "SentMessagesBus"
        EventBus* eventBus;           // the host's "SentEventBus"
        uint16_t connectionId;
        uint16_t sessionId;
        int32_t hostId;
        uint8_t hostGeneration;
        bool connected;               // user state 12
    };

    class OutgoingQueue
    {
    public:
        // The nominal size of a connection's queue.
        static constexpr size_t kNominalSize = 255;

        explicit OutgoingQueue(size_t stateChannels);
        ~OutgoingQueue();
        OutgoingQueue(const OutgoingQueue&) = delete;
        OutgoingQueue& operator=(const OutgoingQueue&) = delete;

        // Script thread. 0, or the error code (its line logged). Fragments are m_FragmentSize
        // bytes, or fewer when that would not fit a packet of the connection.
        uint8_t Queue(const QueueContext& context, uint8_t channel, const void* data, uint32_t size);
        // Network thread: the next record (a placeholder has no packet), null when empty.
        NetEvent* Pop() { return static_cast<NetEvent*>(m_Queue.Pop()); }
        // Network thread: the newest message of a state-update channel, taken; null when none.
        NetEvent* TakeNewest(uint8_t channel);
        size_t GetLength() const { return m_Queue.GetCount(); }
        // Either thread while the other is not queuing or sending: drops every record and
        // pending newest message, returning buffers and records to their pools.
        void Clear();

    private:
        TNETMessageQueue m_Queue;
        std::atomic<NetEvent*>* m_Newest;
        size_t m_NewestCount;
    };

    // Returns a sent or dropped message's record and its packet reference.
    void ReleaseOutgoing(NetEvent* event);
}
