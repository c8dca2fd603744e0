/*
 * Takes one user packet through a fixed series of gates: header, duplicate window, room in the
 * receive bus, size, ack field, then its items one by one. Each gate can end the work with an
 * outcome for the caller to act on; nothing is closed or released here. State changes as the
 * packet advances and is not rolled back, so a packet rejected late has already moved the window
 * and counters, and messages delivered before a bad item stay delivered.
 */
#include "Modules/TNET/TNETUserPacketReceiver.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETUtility.h"
#include "Runtime/Logging/Console.h"

namespace TNET
{
    namespace
    {
        // The default suits the exits taken before any item has been read, where no reliable data
        // can have been seen.
        ReceiveResult Outcome(ReceiveOutcome outcome, bool reliableSeen = false)
        {
            ReceiveResult result;
            result.outcome = outcome;
            result.reliableSeen = reliableSeen;
            return result;
        }
    }

    ReceiveResult ReceiveUserPacket(ReceivingConnection& connection, PacketBuffer* packet, const ReceiveContext& context, uint32_t now)
    {
        const uint8_t* bytes = packet->Bytes();
        const size_t length = packet->length;
        const int id = int(connection.connectionId);
        UserHeader header;
        // Acks type 0 is passed because only the sequence is needed yet; the ack field is read
        // after the packet has got through the checks below.
        if (!ReadUserHeader(bytes, length, 0, &header))
        {
            printf_console("Warning: received not well-formed packet, connection {%d} will be closed\n", id);
            return Outcome(ReceiveOutcome::kClose);
        }

        uint32_t lost = 0;
        switch (connection.duplicates.Accept(header.sequence, &lost))
        {
        case DuplicateWindow::Result::kTooFarAhead:
            printf_console("Warning: lost enormous amount of packet, connection {%d} will be closed\n", id);
            return Outcome(ReceiveOutcome::kClose);
        case DuplicateWindow::Result::kDuplicate:
            printf_console("Log: Packet has been already received, connection {%d}\n", id);
            return Outcome(ReceiveOutcome::kDropped);
        case DuplicateWindow::Result::kAccepted:
            break;
        }
        // receivedPackets takes in the gap as well: with lost = 2 it grows by 3 and lostPackets by
        // 2. Duplicates return before this point, so they change neither count and do not refresh
        // lastReceiveTime.
        connection.receivedPackets += lost + 1;
        connection.lostPackets += lost;
        connection.lastReceiveTime = now;

        // A packet dropped here is already in the window and the counts, but its acks are not
        // applied and reliableSeen stays false.
        if (context.receiveBus->IsFull(1))
        {
            ++*context.overflowDrops;
            return Outcome(ReceiveOutcome::kDropped);
        }
        // With a largest size of 1400, a packet of 1406 bytes passes and one of 1407 closes the
        // connection.
        if (length > size_t(context.largestPacketSize) + 6)
        {
            printf_console("Warning: received not well-formed packet, connection {%d} will be closed\n", id);
            return Outcome(ReceiveOutcome::kClose);
        }
        size_t offset = header.headerSize;
        // Type 0 means there is no ack field, and sent is then not touched. Otherwise the header
        // is read again with the real type, and the items start after this second, complete
        // header.
        if (connection.acksType != 0)
        {
            if (!ReadUserHeader(bytes, length, connection.acksType, &header) ||
                connection.sent->ApplyAckField(header.ackBase, header.ackBits, context.releaseAcknowledged, context.releaseContext) ==
                    ReliableSendWindow::AckResult::kRefused)
            {
                printf_console("Warning: received not well-formed packet, connection {%d} will be closed\n", id);
                return Outcome(ReceiveOutcome::kClose);
            }
            offset = header.headerSize;
        }
        // The acks above count even for a connection whose items are not read.
        if (!connection.versioned)
            return Outcome(ReceiveOutcome::kProcessed);

        bool reliableSeen = false;
        ItemReader reader(bytes + offset, bytes + length, connection.highestChannel);
        PacketItem item;
        // A break below leaves only the switch and goes on to the next item; the loop itself ends
        // through the returns.
        for (;;)
        {
            switch (reader.Next(&item))
            {
            case ItemStatus::kEnd:
                return Outcome(ReceiveOutcome::kProcessed, reliableSeen);
            case ItemStatus::kNotWellFormed:
                printf_console("Warning: this packet is not well formed. Possible hack attack, connection will be closed. \n");
                return Outcome(ReceiveOutcome::kReset, reliableSeen);
            case ItemStatus::kTooShortForMessage:
                printf_console("Warning: this packet is not well formed. Possible hack attack, connection will be closed.\n");
                return Outcome(ReceiveOutcome::kReset, reliableSeen);
            case ItemStatus::kNoSuchChannel:
                printf_console("Warning: Received packet contains message for non-existing channel {%d}. Possible hack attack, connection will be closed.\n", int(item.channel));
                return Outcome(ReceiveOutcome::kReset, reliableSeen);
            case ItemStatus::kReliableBlock:
                // Set before the block is judged: a repeated block suggests that the peer has not
                // had our ack, so it has to go out again.
                reliableSeen = true;
                // Skipping passes over the messages inside a refused block, so they are not
                // delivered a second time.
                if (connection.acksType == 0 || !connection.received.Accept(item.reliableSequence))
                    reader.SkipBlock(item);
                break;
            case ItemStatus::kMessage:
            {
                NetEvent* event = context.eventBus->Take();
                if (event == nullptr)
                    break; // no memory for the record: this message is lost
                // event->data points into the packet's own bytes, so the event needs a reference
                // of its own, taken before Deliver can hand the event on.
                PacketBus::AddReference(packet);
                event->packet = packet;
                event->data = item.data;
                event->length = item.length;
                event->combined = item.combined ? 1 : 0;
                event->channelId = item.channel;
                event->connectionId = connection.connectionId;
                event->hostId = context.hostId;
                event->hostGeneration = context.hostGeneration;
                event->sessionId = context.sessionId;
                bool reliable = false;
                // Only on a violation is the event still ours to drop; after any other result it
                // is not touched again.
                if (connection.channels->Deliver(event, connection.received, *context.sink, &reliable) == DeliveryResult::kViolation)
                {
                    context.sink->Drop(event);
                    return Outcome(ReceiveOutcome::kReset, reliableSeen);
                }
                // Kept across items, so one reliable message is enough to make the whole packet
                // call for an ack.
                reliableSeen = reliableSeen || reliable;
                break;
            }
            }
        }
    }
}
