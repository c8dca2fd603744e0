#pragma once
// The receiving side of a connection's channels: each message a user packet carries is handed
// to its channel, which reads the channel header its QoS gives and then queues the message for
// the script, keeps it until it can go in order (reliable sequenced channels, shared-order
// groups, fragments of a longer message), keeps only the newest (state updates) or drops it
// (stale, duplicate, out of the window). Fragments are reassembled into one block per message.
// A fragment that names an index at or past its count, a count above 128, or another count
// than the message's earlier fragments breaks the protocol: nothing of it is kept and the
// connection must close. The owning worker's thread, except TakeNewest (the script thread).

#include "Modules/TNET/TNETConfiguration.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace TNET
{
    struct NetEvent;
    class ReliableReceiveWindow;

    constexpr uint32_t kMaxFragments = 128;
    constexpr uint32_t kSharedOrderRing = 128;

    // Where delivered and dropped messages go; the connection provides it.
    class ChannelSink
    {
    public:
        virtual ~ChannelSink() = default;
        // The message is the script's: push it onto the host's event queue.
        virtual void Queue(NetEvent* event) = 0;
        // The message goes nowhere: drop its packet reference or block, return its record.
        virtual void Drop(NetEvent* event) = 0;
        // A block for a reassembled message of size bytes, null when none can be had.
        virtual void* AllocateBlock(size_t size) = 0;
        // Drops the message's packet reference (its bytes were copied out), keeping the record.
        virtual void ReleasePacket(NetEvent* event) = 0;
        // A state-update channel has a newest message again: queue the payload-less event
        // that tells the script so (a copy of message's connection and channel).
        virtual void QueueNewestMarker(const NetEvent& message) = 0;
    };

    enum class DeliveryResult
    {
        kDone,          // queued, kept or dropped
        kViolation,     // the peer broke the protocol: close the connection with error 5
    };

    class ReceiveChannels
    {
    public:
        ReceiveChannels();
        ~ReceiveChannels();
        ReceiveChannels(const ReceiveChannels&) = delete;
        ReceiveChannels& operator=(const ReceiveChannels&) = delete;

        // Channel states for config (its channels and shared-order groups); acksType sizes
        // the windows. Anything kept before is dropped through sink.
        void Reset(const ConnectionConfig& config, uint8_t acksType, ChannelSink& sink);
        // Drops everything kept (the connection's release).
        void Clear(ChannelSink& sink);

        // event: a message of channel event->channelId (which exists), data and length its
        // channel header and payload. *reliable is set when a per-message reliable number was
        // accepted (the ack must go out). After kViolation the event is still the caller's.
        DeliveryResult Deliver(NetEvent* event, ReliableReceiveWindow& window, ChannelSink& sink, bool* reliable);

        // Script thread: the newest message of a state-update channel, taken; null when none.
        NetEvent* TakeNewest(uint8_t channel);

        size_t GetChannelCount() const { return m_ChannelCount; }
        // How many messages a channel keeps for ordering or reassembly (tests and statistics).
        uint32_t CountKept(uint8_t channel) const;

    private:
        struct FragmentSlot
        {
            bool used;
            bool done;                // reassembled, waiting for the older ids (not sequenced)
            uint8_t id;
            uint8_t count;
            uint8_t received;
            uint32_t bytes;
            uint64_t arrived[kMaxFragments / 64];
            NetEvent* fragments;      // chained through next, in arrival order
        };

        struct ChannelState
        {
            uint8_t qos;
            uint8_t flags;
            int16_t group;            // shared-order group, -1 for none
            uint8_t last;             // newest sequence accepted (unreliable sequenced, state update)
            uint8_t expected;         // next sequence to deliver (reliable sequenced)
            uint8_t oldestId;         // oldest expected fragmented message id
            uint32_t windowSize;
            uint32_t head;            // the slot of expected, or of oldestId
            NetEvent** ordered;       // reliable sequenced: a slot per sequence ahead
            FragmentSlot* slots;      // fragmented: a slot per message id
            std::atomic<NetEvent*> newest; // state update
        };

        struct GroupState
        {
            uint8_t expected;         // next order id of a reliable member
            uint8_t current;          // reliable group messages delivered, modulo 256
            uint16_t lastCounter;     // of unreliable members
            uint32_t head;            // the ring slot of expected
            NetEvent* ring[kSharedOrderRing];
        };

        DeliveryResult DeliverFragment(ChannelState& channel, NetEvent* event, ChannelSink& sink);
        void DeliverOrdered(NetEvent** slots, uint32_t size, uint32_t* head, uint8_t* expected, uint8_t sequence, NetEvent* event, ChannelSink& sink, GroupState* group);
        static void DiscardSlot(FragmentSlot& slot, ChannelSink& sink);
        // Queues the slot's complete message as one event (the first fragment's record).
        static void Reassemble(FragmentSlot& slot, ChannelSink& sink);
        // Moves the oldest expected id on by one (ids skip 0).
        static void AdvanceOldest(ChannelState& channel);
        void ReleaseStates(ChannelSink* sink);

        ChannelState* m_Channels = nullptr;
        size_t m_ChannelCount = 0;
        GroupState* m_Groups = nullptr;
        size_t m_GroupCount = 0;
    };
}
