#pragma once
// The host-migration and script-channel bodies: PeerPlayerOwnerMessage (kind 18),
// PeerRecordMessage (inside 11) and PeerRosterMessage (11), PlayerReclaimMessage (47) and
// ScriptChannelsMessage (14). Their element counts come from the wire: a count larger than the
// bytes left in the reader (every element takes at least one) fails with the reader's
// read-past-end failure before any array is made. Main thread.
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"

namespace TrelmEngine
{
namespace Networking
{
struct PeerPlayerEntry
{
    TARNIX_VALUE_TYPE(PeerPlayerEntry)
    NetObjectId objectId;
    int16_t playerNumber;
};

struct ScriptChannelEntry
{
    TARNIX_VALUE_TYPE(ScriptChannelEntry)
    Tarnix::String* scriptName;
    uint8_t channel;
};

// ownerConnectionId packed; objectId packed; ownerFlag.
class PeerPlayerOwnerMessage : public MessageBody
{
    TARNIX_CLASS(PeerPlayerOwnerMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    int32_t ownerConnectionId;
    NetObjectId objectId;
    bool ownerFlag;
};

// peerConnectionId packed; peerAddress; peerPort packed; isHostPeer; isRecipient; the player
// count packed, then per player objectId and playerNumber packed. A null players array writes
// the count 0; reading a count of 0 leaves players as it was.
class PeerRecordMessage : public MessageBody
{
    TARNIX_CLASS(PeerRecordMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    // The five scalar fields, each after its label.
    Tarnix::String* ToString() override;

    int32_t peerConnectionId;
    Tarnix::String* peerAddress;
    int32_t peerPort;
    bool isHostPeer;
    bool isRecipient;
    Tarnix::ArrayOf<PeerPlayerEntry>* players;
};

// recipientConnectionId packed; the record count as unsigned 16-bit; each record in turn.
class PeerRosterMessage : public MessageBody
{
    TARNIX_CLASS(PeerRosterMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    Tarnix::ArrayOf<PeerRecordMessage*>* peerRecords;
    int32_t recipientConnectionId;
};

// formerConnectionId, playerNumber and objectId packed; sized bytes of the first extraSize
// bytes. Reading sets extraSize to the length of the array read.
class PlayerReclaimMessage : public MessageBody
{
    TARNIX_CLASS(PlayerReclaimMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    int32_t formerConnectionId;
    int16_t playerNumber;
    NetObjectId objectId;
    int32_t extraSize;
    BodyBytes* extraBytes;
};

// The entry count as unsigned 16-bit; per entry scriptName and channel as one byte.
class ScriptChannelsMessage : public MessageBody
{
    TARNIX_CLASS(ScriptChannelsMessage, MessageBody)
public:
    void ReadFrom(PackedIntReader* reader) override;
    void WriteTo(PackedIntWriter* writer) override;
    Tarnix::ArrayOf<ScriptChannelEntry>* entries;
};

void RegisterPeerMessages(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
