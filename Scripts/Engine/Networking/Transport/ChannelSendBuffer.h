#pragma once
// TrelmEngine.Networking.ChannelSendBuffer: one per channel of a connection. Batches framed
// messages into packets of at most maxPacketSize bytes (the packet size less 100), keeps the
// packets a reliable channel's transport has not taken yet (at most maxPendingPackets, the
// oldest first and retried first, so a sequenced channel keeps its order), splits a message too
// large for one packet into kind-17 pieces ("0", sized piece) and an end marker ("1"), and
// reassembles such pieces on the receiving side up to the 65,535 bytes one frame can describe.
// Packets leave through the connection's PushToTransport. Main thread; the spare-packet pool
// (at most 512) and the two framing writers are shared by every buffer of the process.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class MessageBody;
class MessageBuffer;
class PackedIntReader;
class PackedIntWriter;
class PeerConnection;

enum class ChannelSetting : int32_t
{
    PendingPacketLimit = 1,
    SplitLargeMessages = 2,
    PacketSizeLimit = 3,
};
TARNIX_ENUM(ChannelSetting)

struct PendingPacket
{
    TARNIX_VALUE_TYPE(PendingPacket)
    int32_t filled;
    Tarnix::ArrayOf<uint8_t>* bytes;
    bool isReliable;

    static PendingPacket Make(int32_t capacity, bool reliable);
    void Clear() { filled = 0; }
    bool IsClear() const { return filled == 0; }
    bool HasRoomFor(int32_t count) const;
    void Append(Tarnix::ArrayOf<uint8_t>* source, int32_t count);
    // The transport's Send of the filled bytes. A reliable packet refused with error 4 keeps
    // its bytes for a retry (no log); any other failure logs and drops them.
    bool PushTo(PeerConnection* connection, uint8_t channelId);
};

class ChannelSendBuffer : public Tarnix::Object
{
    TARNIX_CLASS(ChannelSendBuffer, Tarnix::Object)
public:
    static constexpr int32_t kHeaderRoom = 100;
    static constexpr int32_t kPieceRoom = 32;
    static constexpr int32_t kMaxMessage = 65535;
    static constexpr int32_t kPoolLimit = 512;
    static constexpr int32_t kDefaultPendingLimit = 16;
    static constexpr float kDefaultFlushDelay = 0.01f;

    void Ctor(PeerConnection* connection, int32_t packetSize, uint8_t channelId, bool reliable, bool splitRequested);
    static ChannelSendBuffer* New(PeerConnection* connection, int32_t packetSize, uint8_t channelId, bool reliable, bool splitRequested);
    void Dispose();

    bool Configure(ChannelSetting setting, int32_t value);
    // Once a frame: flushes a packet that waited longer than flushDelay; rolls the per-second tally.
    void Tick();
    bool SubmitMessage(int16_t kind, MessageBody* body);
    bool SubmitWriter(PackedIntWriter* writer);
    bool SubmitBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count);
    bool Flush();
    // A kind-17 payload. True when the end marker completes the message in reassembly. A
    // message growing past 65,535 bytes is dropped with an error and closes the connection.
    bool AcceptPart(PackedIntReader* reader);

    int32_t PendingCount() const;
    MessageBuffer* GetReassembly() { return reassembly; }

    PeerConnection* connection;
    PendingPacket currentPacket;
    float lastFlushTime;
    uint8_t channelId;
    int32_t maxPacketSize;
    bool isReliable;
    bool splitsLargeMessages;
    bool queueOverflowed;
    int32_t maxPendingPackets;
    Tarnix::List<PendingPacket>* pendingPackets;
    float flushDelay;
    float secondMarkTime;
    int32_t messagesSent;
    int32_t outgoingTallyB;
    int32_t outgoingTallyC;
    int32_t incomingTallyA;
    int32_t incomingTallyB;
    int32_t perSecondTally;
    int32_t lastSecondTally;
    bool disposed;
    MessageBuffer* reassembly;
    bool reassembling;

    static inline Tarnix::List<PendingPacket>* s_FreePackets = nullptr;
    static inline PackedIntWriter* s_MessageWriter = nullptr;
    static inline PackedIntWriter* s_PartWriter = nullptr;

private:
    void ParkCurrentPacket();
    static void Recycle(const PendingPacket& packet);
    bool SubmitPieces(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count);
};

void RegisterChannelSendBuffer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
