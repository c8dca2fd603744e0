#pragma once
// The records of one connection slot of a host: the user record the script thread shares with
// the network thread (its state word moves only by compare-and-swap or a store after a
// barrier), the settings the slot's configuration derives, and the connection record the
// owning worker alone uses (peer, windows, channels, timers, the packet being built, the rate
// limiter).

#include "Modules/TNET/TNETChannels.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETSendChannels.h"
#include "Modules/TNET/TNETTimer.h"
#include "Modules/TNET/TNETUserPacketReceiver.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETWindows.h"

#include <atomic>
#include <cstdint>
#include <sys/socket.h>

namespace TNET
{
    class OutgoingQueue;
    struct PacketBuffer;
    struct NetEvent;

    // User states of a slot.
    enum UserState : uint32_t
    {
        kStateReserved = 0,
        kStateFree = 1,
        kStateDisconnectRequested = 2,
        kStateDisconnected = 3,       // not yet reported
        kStateConnecting = 4,
        kStateConnectedUnreported = 8,
        kStateConnected = 12,
        kStateAccepted = 20,
        kStateClosing = 32,
        kStateReleasing = 64,
    };

    // A configuration as a host keeps it, with what it derives.
    struct ConnectionSettings
    {
        ConnectionConfig config;
        uint8_t checksum[4];          // network order, as connect packets carry it
        uint32_t initialBandwidth;
        uint8_t acksType;
    };

    struct UserRecord
    {
        std::atomic<uint32_t> state{kStateFree};
        std::atomic<uint16_t> sessionId{0};
        std::atomic<uint8_t> reason{0};
        // Written on the transport's thread, read by a caller posting a command.
        std::atomic<uint8_t> workerIndex{255};
        const ConnectionSettings* settings = nullptr;
    };

    struct Connection
    {
        uint16_t id = 0;
        UserRecord* user = nullptr;
        // The peer.
        sockaddr_storage peerAddress{};
        socklen_t peerAddressLength = 0;
        uint16_t peerConnectionId = 0;
        uint16_t peerSessionId = 0;
        // Numbering and windows.
        uint16_t packetSequence = 0;
        ReceivingConnection receiving;
        ReliableSendWindow sent;
        ReceiveChannels receiveChannels;
        SendChannels sendChannels;
        OutgoingQueue* outgoing = nullptr;
        uint8_t ackFlushCount = 0;
        // Timing, milliseconds.
        uint32_t lastSendTime = 0;
        std::atomic<uint32_t> rtt{0};    // read by the script thread
        uint32_t smallestRtt = 0xFFFFFFFFu;
        uint32_t peerPingTime = 0;
        uint32_t peerPingArrival = 0;
        int32_t clockOffset = 0;
        uint8_t peerOverflowPercent = 0;
        uint8_t peerLossPercent = 0;
        uint32_t receivedAtLastPing = 0;
        uint32_t lostAtLastPing = 0;
        // Timer links: liveness (connect attempts or ping checks), scheduled send, ack flush.
        TNETTimerLink liveness;
        TNETTimerLink sendLink;
        TNETTimerLink ackFlushLink;
        bool onConnectList = false;
        // The packet being built: resends already in it behind the header, and the message
        // taken from the queue that did not fit the last packet.
        PacketBuffer* packet = nullptr;
        uint32_t resendBytes = 0;
        NetEvent* pending = nullptr;
        uint32_t attemptsLeft = 0;
        uint8_t mode = 3;             // 2 while speaking the versioned protocol
        // Through a relay: 1 direct, 4 waiting for the relay, 12 relayed. Packets of a relayed
        // connection go with its ids A and B in front.
        uint8_t relayState = 1;
        uint8_t relayAttemptsLeft = 0;
        uint16_t relayIdA = 0;
        uint16_t relayIdB = 0;        // the peer's relay slot, reported as its node id
        uint64_t relayNetworkId = 0;
        uint64_t relaySourceId = 0;
        uint16_t relayNodeId = 0;
        RateLimiter limiter;
        std::atomic<uint32_t> sendBlocked{0};
    };
}
