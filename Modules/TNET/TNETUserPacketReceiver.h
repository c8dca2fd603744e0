#pragma once
// The receiving half of a connection for user packets: the packet sequence goes through the
// duplicate window, the ack field releases what the peer acknowledged, and each item becomes an
// event record (pointing into the packet, which gains a reference) handed to its channel. What
// a peer sends that breaks the protocol ends in Close with error 5 and its console line; stale
// and duplicate packets are dropped with theirs. The owning worker's thread.

#include "Modules/TNET/TNETChannels.h"
#include "Modules/TNET/TNETWindows.h"

#include <cstddef>
#include <cstdint>

namespace TNET
{
    class EventBus;
    class PacketBus;
    struct PacketBuffer;

    // A connection's receiving state.
    struct ReceivingConnection
    {
        uint16_t connectionId = 0;
        uint8_t acksType = 0;
        uint8_t highestChannel = 0;
        bool versioned = true;            // mode 2: the items are read
        DuplicateWindow duplicates;
        ReliableReceiveWindow received;
        ReliableSendWindow* sent = nullptr;
        ReceiveChannels* channels = nullptr;
        uint32_t receivedPackets = 0;
        uint32_t lostPackets = 0;
        uint32_t lastReceiveTime = 0;
    };

    // The pools and limits a packet is received with.
    struct ReceiveContext
    {
        PacketBus* receiveBus;            // "ReceivedMessagesBus": its fill decides overflow drops
        EventBus* eventBus;               // the host's "ReceivedEventBus"
        ChannelSink* sink;
        uint32_t largestPacketSize;       // of the host's configurations
        uint32_t* overflowDrops;          // the library's count
        ReliableSendWindow::ReleaseFunction releaseAcknowledged;
        void* releaseContext;
        int32_t hostId;
        uint8_t hostGeneration;
        uint16_t sessionId;
    };

    enum class ReceiveOutcome
    {
        kProcessed,
        kDropped,           // a duplicate, or no room in the receive bus
        kClose,             // close the connection with error 5
        kReset,             // a malformed item: release the connection at once, error 5
    };

    struct ReceiveResult
    {
        ReceiveOutcome outcome = ReceiveOutcome::kProcessed;
        // New reliable data came (a block, accepted or not, or an accepted numbered item): the
        // ack must go out.
        bool reliableSeen = false;
    };

    // packet: a user packet of the connection (its connection id and session checked), whose
    // duplicate window the packet that connected it has initialised.
    ReceiveResult ReceiveUserPacket(ReceivingConnection& connection, PacketBuffer* packet, const ReceiveContext& context, uint32_t now);
}
