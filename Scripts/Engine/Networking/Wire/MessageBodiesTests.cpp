// The message bodies: their wire layouts against hand-made bytes, every body read back field
// for field, the read rules (extraSize from the array, the rotation read only when 16 bytes
// remain, missing and empty player arrays), and counts from the wire larger than the bytes
// left, which fail before anything of their size is made.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace MessageBodiesTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::ArrayOf;
using NetworkingTest::BytesOf;
using NetworkingTest::Hex;
using NetworkingTest::ReaderOver;
using NetworkingTest::Written;
using ScriptKitTest::Raised;

// Creates the body through its runtime class, as the reader's callers do, so its fields start at
// zero, false or null. Several tests below depend on those starting values.
template<class B>
B* NewBody()
{
    return static_cast<B*>(B::StaticClass()->NewObject());
}

// Uses a new writer for each call, so the result holds this one body's bytes and nothing before
// them.
std::vector<uint8_t> BytesOfBody(MessageBody* body)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->WriteBody(body);
    return Written(writer);
}

// Reads a fresh body from the bytes; the reader must be used up.
template<class B>
B* ReadBack(const std::vector<uint8_t>& bytes)
{
    B* body = NewBody<B>();
    PackedIntReader* reader = ReaderOver(bytes);
    reader->ReadBodyInto(body);
    // A leftover byte means that ReadFrom and WriteTo disagree about the layout even if the fields
    // look right. The class name is printed because this template serves many bodies.
    EXPECT_EQ(0u, reader->GetRemaining()) << B::StaticClass()->GetName();
    return body;
}

TEST(MessageBodies, LayoutsOfTheSmallBodies)
{
    auto* ref = NewBody<ObjectRefMessage>();
    ref->objectId = NetObjectId{5};
    EXPECT_EQ("05", Hex(BytesOfBody(ref)));
    ref->objectId = NetObjectId{300};
    // Values up to 240 fit in one byte; 300 needs two. The first byte 0xF1 is 241 and the second
    // 0x3C is 60, giving 240 + 256 * (241 - 241) + 60 = 300.
    EXPECT_EQ("F1 3C", Hex(BytesOfBody(ref)));
    EXPECT_EQ(300u, ReadBack<ObjectRefMessage>(BytesOfBody(ref))->objectId.m_Value);

    auto* local = NewBody<LocalPlayerMessage>();
    local->objectId = NetObjectId{1};
    local->playerNumber = -1;
    // The id takes one byte. The player number is sign-extended to FFFFFFFF, which is the prefix
    // FB followed by four bytes.
    EXPECT_EQ("01 FB FF FF FF FF", Hex(BytesOfBody(local)));
    EXPECT_EQ(-1, ReadBack<LocalPlayerMessage>(BytesOfBody(local))->playerNumber);

    auto* fault = NewBody<FaultCodeMessage>();
    fault->faultCode = 0x12345;
    // Only 0x2345 of 0x12345 survives, low byte first, so the value read back differs from the one
    // set.
    EXPECT_EQ("45 23", Hex(BytesOfBody(fault)));
    EXPECT_EQ(0x2345, ReadBack<FaultCodeMessage>(BytesOfBody(fault))->faultCode);

    auto* number = NewBody<NumberMessage>();
    number->Ctor(-3);
    EXPECT_EQ(-3, ReadBack<NumberMessage>(BytesOfBody(number))->number);

    auto* text = NewBody<TextMessage>();
    text->Ctor(Tarnix::String::New("Arena"));
    // The text's length comes first as a 16-bit number, low byte first, then its UTF-8 bytes.
    EXPECT_EQ("05 00 41 72 65 6E 61", Hex(BytesOfBody(text)));
    EXPECT_EQ("Arena", Tarnix::Utf8Of(ReadBack<TextMessage>(BytesOfBody(text))->text));

    for (MessageBody* empty : {static_cast<MessageBody*>(NewBody<BlankMessage>()), static_cast<MessageBody*>(NewBody<ReadyRequestMessage>()),
                               static_cast<MessageBody*>(NewBody<ReadyRevokedMessage>())})
        EXPECT_EQ("", Hex(BytesOfBody(empty)));

    auto* leave = NewBody<PlayerLeaveMessage>();
    leave->playerNumber = -1;
    // The same -1 that took five bytes in LocalPlayerMessage takes two here, because this body
    // writes the number at a fixed width.
    EXPECT_EQ("FF FF", Hex(BytesOfBody(leave)));
    EXPECT_EQ(-1, ReadBack<PlayerLeaveMessage>(BytesOfBody(leave))->playerNumber);

    auto* lobby = NewBody<LobbyReadyMessage>();
    lobby->slot = 3;
    lobby->isReady = true;
    EXPECT_EQ("03 01", Hex(BytesOfBody(lobby)));

    auto* batch = NewBody<SpawnBatchMessage>();
    batch->state = 1;
    EXPECT_EQ("01", Hex(BytesOfBody(batch)));

    auto* authority = NewBody<AuthorityMessage>();
    authority->objectId = NetObjectId{2};
    authority->granted = true;
    EXPECT_EQ("02 01", Hex(BytesOfBody(authority)));

    auto* trigger = NewBody<AnimatorTriggerMessage>();
    trigger->objectId = NetObjectId{9};
    trigger->triggerId = -5;
    EXPECT_EQ(-5, ReadBack<AnimatorTriggerMessage>(BytesOfBody(trigger))->triggerId);
}

TEST(MessageBodies, ExtraBytesCarryTheirSizeFromTheArray)
{
    auto* join = NewBody<PlayerJoinMessage>();
    // The array is still null here. With extraSize 0 it is written as a zero length after the two
    // bytes of the player number.
    EXPECT_EQ("00 00 00 00", Hex(BytesOfBody(join)));
    join->extraBytes = ArrayOf({1, 2, 3, 4});
    // One less than the array holds, to show that the size field limits what is sent.
    join->extraSize = 3;
    EXPECT_EQ("00 00 03 00 01 02 03", Hex(BytesOfBody(join)));
    PlayerJoinMessage* read = ReadBack<PlayerJoinMessage>(BytesOfBody(join));
    EXPECT_EQ(3, read->extraSize);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), BytesOf(read->extraBytes));
    // A zero length must come back as an empty array, because ReadFrom asks the array for its
    // length.
    EXPECT_EQ(0, ReadBack<PlayerJoinMessage>({0, 0, 0, 0})->extraSize);

    auto* reclaim = NewBody<PlayerReclaimMessage>();
    reclaim->formerConnectionId = 4;
    reclaim->playerNumber = -1;
    reclaim->objectId = NetObjectId{300};
    reclaim->extraBytes = ArrayOf({9, 8});
    reclaim->extraSize = 2;
    // The pieces are 04 for the connection, FB and four FF for player -1, F1 3C for object 300,
    // then the length 02 00 and the two bytes. The player number is packed here, not fixed at 16
    // bits as in PlayerJoinMessage.
    EXPECT_EQ("04 FB FF FF FF FF F1 3C 02 00 09 08", Hex(BytesOfBody(reclaim)));
    PlayerReclaimMessage* back = ReadBack<PlayerReclaimMessage>(BytesOfBody(reclaim));
    EXPECT_EQ(-1, back->playerNumber);
    EXPECT_EQ(2, back->extraSize);
}

TEST(MessageBodies, SpawnsAndAnimatorBodiesRoundTrip)
{
    auto* spawn = NewBody<AssetSpawnMessage>();
    spawn->objectId = NetObjectId{7};
    spawn->assetHash.i3 = 0x33;
    spawn->position = Vector3{1, 2, 3};
    spawn->payload = ArrayOf({5, 6});
    // The last two components are nonzero so that the zeros expected from the shortened message
    // prove the rotation was not read.
    spawn->rotation = Quaternion{0, 0, 0.5f, 0.5f};
    const std::vector<uint8_t> bytes = BytesOfBody(spawn);
    // One byte of id, 16 of hash, 12 of position, 4 for the payload (two of length, two of data)
    // and 16 of rotation make 49. The cuts below count back from this end, so a wrong size stops
    // the test.
    ASSERT_EQ(1u + 16 + 12 + 4 + 16, bytes.size());
    AssetSpawnMessage* read = ReadBack<AssetSpawnMessage>(bytes);
    EXPECT_EQ(0x33, read->assetHash.i3);
    EXPECT_EQ(3.0f, read->position.z);
    EXPECT_EQ((std::vector<uint8_t>{5, 6}), BytesOf(read->payload));
    EXPECT_EQ(0.5f, read->rotation.w);
    // A message that ends after the payload keeps the rotation's value.
    AssetSpawnMessage* cut = ReadBack<AssetSpawnMessage>(std::vector<uint8_t>(bytes.begin(), bytes.end() - 16));
    EXPECT_EQ(0.0f, cut->rotation.w);
    EXPECT_EQ(0.0f, cut->rotation.z);
    // Fewer than 16 bytes left: still not read, and the bytes stay.
    PackedIntReader* reader = ReaderOver(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    AssetSpawnMessage* partial = NewBody<AssetSpawnMessage>();
    // ReadBack is not used because it expects an empty reader. Of the 48 bytes given, 33 are
    // consumed up to the end of the payload and 15 remain, one short of a rotation.
    reader->ReadBodyInto(partial);
    EXPECT_EQ(15u, reader->GetRemaining());

    auto* scene = NewBody<SceneSpawnMessage>();
    scene->objectId = NetObjectId{1};
    scene->sceneObjectId = SceneObjectId{2000};
    scene->position = Vector3{4, 5, 6};
    SceneSpawnMessage* sceneBack = ReadBack<SceneSpawnMessage>(BytesOfBody(scene));
    EXPECT_EQ(2000u, sceneBack->sceneObjectId.m_Value);
    // The payload was never set, so null goes out as a zero length and comes back as an empty
    // array: the wire does not tell the two apart.
    EXPECT_EQ(0, sceneBack->payload->GetLength());

    auto* state = NewBody<AnimatorStateMessage>();
    state->objectId = NetObjectId{2};
    state->stateId = -7;
    state->stateTime = 0.5f;
    const std::vector<uint8_t> stateBytes = BytesOfBody(state);
    // The last field is the unset parameter array, so the message ends in a bare two-byte zero
    // length.
    EXPECT_EQ("00 00", Hex(std::vector<uint8_t>(stateBytes.end() - 2, stateBytes.end())));
    AnimatorStateMessage* stateBack = ReadBack<AnimatorStateMessage>(stateBytes);
    EXPECT_EQ(-7, stateBack->stateId);
    EXPECT_EQ(0.5f, stateBack->stateTime);
    ASSERT_NE(nullptr, stateBack->parameterBytes);
    EXPECT_EQ(0, stateBack->parameterBytes->GetLength());

    auto* params = NewBody<AnimatorParamsMessage>();
    params->objectId = NetObjectId{3};
    params->parameterBytes = ArrayOf({1});
    EXPECT_EQ("03 01 00 01", Hex(BytesOfBody(params)));

    auto* flagged = NewBody<FlaggedPayloadMessage>();
    flagged->objectId = NetObjectId{1};
    flagged->flag = true;
    flagged->stamp = 300;
    // The object id, an empty payload's length, the flag, then 300 packed; the flag is found only
    // by stepping over the payload.
    EXPECT_EQ("01 00 00 01 F1 3C", Hex(BytesOfBody(flagged)));
    EXPECT_EQ(300u, ReadBack<FlaggedPayloadMessage>(BytesOfBody(flagged))->stamp);
}

TEST(MessageBodies, PeerRecordsAndRosters)
{
    auto* missing = NewBody<PeerRecordMessage>();
    missing->peerConnectionId = 2;
    missing->peerAddress = Tarnix::String::New("h");
    missing->peerPort = 7777;
    missing->isHostPeer = true;
    const std::vector<uint8_t> missingBytes = BytesOfBody(missing);
    // The parts are connection 2, the one-letter address with its length, port 7777 as F9 15 71
    // (2288 + 0x1571, high byte first), the host and recipient flags, and a player count of 0.
    EXPECT_EQ("02 01 00 68 F9 15 71 01 00 00", Hex(missingBytes));
    auto* empty = NewBody<PeerRecordMessage>();
    empty->peerAddress = missing->peerAddress;
    empty->players = Tarnix::ArrayOf<PeerPlayerEntry>::New(0);
    EXPECT_EQ(0, BytesOfBody(empty).back());
    EXPECT_EQ(nullptr, ReadBack<PeerRecordMessage>(missingBytes)->players);
    // Missing and empty player arrays both travel as count 0, and both read back as null. This
    // differs from the byte payloads, where a zero length gives an empty array.
    EXPECT_EQ(nullptr, ReadBack<PeerRecordMessage>(BytesOfBody(empty))->players);
    EXPECT_EQ("PeerRecord connection 2 address h port 7777 host True recipient False", Tarnix::Utf8Of(missing->ToString()));

    auto* full = NewBody<PeerRecordMessage>();
    full->players = Tarnix::ArrayOf<PeerPlayerEntry>::New(2);
    full->players->Data()[0] = PeerPlayerEntry{NetObjectId{300}, 0};
    full->players->Data()[1] = PeerPlayerEntry{NetObjectId{4}, -1};
    auto* roster = NewBody<PeerRosterMessage>();
    roster->recipientConnectionId = 1;
    roster->peerRecords = Tarnix::ArrayOf<PeerRecordMessage*>::New(2);
    // The record without players comes first: records have no length of their own, so reading a
    // byte too many or too few for it would spoil the one that follows.
    roster->peerRecords->Data()[0] = missing;
    roster->peerRecords->Data()[1] = full;
    PeerRosterMessage* rosterBack = ReadBack<PeerRosterMessage>(BytesOfBody(roster));
    EXPECT_EQ(1, rosterBack->recipientConnectionId);
    // The counts are asserted, not merely expected, because the lines after them index into the
    // arrays.
    ASSERT_EQ(2, rosterBack->peerRecords->GetLength());
    EXPECT_EQ(7777, (*rosterBack->peerRecords)[0]->peerPort);
    Tarnix::ArrayOf<PeerPlayerEntry>* players = (*rosterBack->peerRecords)[1]->players;
    ASSERT_NE(nullptr, players);
    ASSERT_EQ(2, players->GetLength());
    EXPECT_EQ(300u, (*players)[0].objectId.m_Value);
    EXPECT_EQ(-1, (*players)[1].playerNumber);

    auto* owner = NewBody<PeerPlayerOwnerMessage>();
    owner->ownerConnectionId = -1;
    owner->objectId = NetObjectId{5};
    owner->ownerFlag = true;
    // The owner's connection is a signed number sent as its pattern, so -1 takes five bytes ahead
    // of the id and the flag.
    EXPECT_EQ("FB FF FF FF FF 05 01", Hex(BytesOfBody(owner)));
    EXPECT_EQ(-1, ReadBack<PeerPlayerOwnerMessage>(BytesOfBody(owner))->ownerConnectionId);

    auto* channels = NewBody<ScriptChannelsMessage>();
    channels->entries = Tarnix::ArrayOf<ScriptChannelEntry>::New(2);
    channels->entries->Data()[0] = ScriptChannelEntry{Tarnix::String::New("Mover"), 1};
    channels->entries->Data()[1] = ScriptChannelEntry{Tarnix::String::New("Chat"), 0};
    // The entry count is 16 bits wide, low byte first. Each entry is a length-prefixed name and
    // one channel byte: five letters and channel 1, then four letters and channel 0.
    EXPECT_EQ("02 00 05 00 4D 6F 76 65 72 01 04 00 43 68 61 74 00", Hex(BytesOfBody(channels)));
    ScriptChannelsMessage* channelsBack = ReadBack<ScriptChannelsMessage>(BytesOfBody(channels));
    ASSERT_EQ(2, channelsBack->entries->GetLength());
    EXPECT_EQ("Chat", Tarnix::Utf8Of((*channelsBack->entries)[1].scriptName));
    EXPECT_EQ(1, (*channelsBack->entries)[0].channel);
}

TEST(MessageBodies, CountsPastTheBytesLeftFailBeforeAnythingIsMade)
{
    struct Row
    {
        const char* body;
        std::vector<uint8_t> bytes;
        const char* failure;
    };
    // Each count claims more entries than the message has bytes: a hostile peer's few bytes
    // must not make a large array. The failure names the whole count, checked before the array
    // (a read of the entries one by one would fail later on a single byte).
    const Row rows[] = {
        {"roster of 65,535 in 10 bytes", {0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0}, "Read of 65535 bytes past the end"},
        {"record with 4,294,967,295 players", {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "Read of 4294967295 bytes past the end"},
        {"script channels of 40,000", {0x40, 0x9C, 0x00}, "Read of 40000 bytes past the end"},
    };
    // In the roster, 01 is the recipient and FF FF the count, with seven bytes left. In the
    // record, the count is the FB group, with one byte left; taken as a signed number it would be
    // -1 and pass a check for being too large. In the channels, 40 9C is 0x9C40, or 40000, again
    // with one byte left.
    for (const Row& row : rows)
    {
        // The first word of the row's description chooses the body type, so a new row must begin
        // with roster or record, or it is read as script channels. The search from position 0
        // matches only at the start of the text. The casts give the branches one common pointer
        // type.
        MessageBody* body = std::string(row.body).rfind("roster", 0) == 0    ? static_cast<MessageBody*>(NewBody<PeerRosterMessage>())
                            : std::string(row.body).rfind("record", 0) == 0 ? static_cast<MessageBody*>(NewBody<PeerRecordMessage>())
                                                                             : static_cast<MessageBody*>(NewBody<ScriptChannelsMessage>());
        PackedIntReader* reader = ReaderOver(row.bytes);
        const std::string raised = Raised([&] { reader->ReadBodyInto(body); });
        // The exception type and the count are both part of the expected text. It is searched for
        // rather than compared whole, so further text around it does not matter.
        EXPECT_NE(std::string::npos, raised.find(std::string("System.IndexOutOfRangeException: ") + row.failure)) << row.body << ": " << raised;
    }
}
} // namespace MessageBodiesTest
