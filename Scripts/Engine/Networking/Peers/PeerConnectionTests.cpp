// Peer connections over the fake transport layer: set-up per channel kind, the receive path
// (frames dispatched in order through one reused message, an unregistered kind ending the
// packet, a length running past the received size, handlers that close their connection),
// traces, channel checks, player slots, shown objects, closing and disposing, and a split
// message sent, reassembled and dispatched.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Peers/PeerWorldHooks.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace PeerConnectionTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::ArrayOf;
using NetworkingTest::Fake;
using NetworkingTest::Frame;
using NetworkingTest::PeerProbe;
using NetworkingTest::ProbeHandler;
using ScriptKitTest::Raised;
// Names the script-side byte array type, because a bare ArrayOf in this namespace means
// NetworkingTest's helper that builds an array from given values.
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// Gives each test a fresh handler table and probe on top of the fake transport. Kinds 40 and 42
// are registered and 41 is left out on purpose: the dispatch test needs an unknown kind between
// two known ones, and the split-message test registers 41 itself.
class PeerConnections : public NetworkingTest::PeersTest
{
protected:
    void SetUp() override
    {
        PeersTest::SetUp();
        table = HandlerTable::New();
        probe = PeerProbe::New();
        table->Register(40, ProbeHandler(probe, "Record"));
        table->Register(42, ProbeHandler(probe, "Record"));
    }
    // Each connection made here has transport id 3 and two channels: channel 0 of kind 5, which is
    // reliable and splits large messages, and channel 1 of kind 0, which does neither. They also
    // share one table, so a handler registered later in a test reaches connections that already
    // exist.
    PeerConnection* Connection(int32_t hostId = 0)
    {
        PeerConnection* connection = PeerConnection::New();
        connection->UseHandlerTable(table);
        connection->SetUp(Tarnix::String::New("peer"), hostId, 3, Topology({5, 0}));
        return connection;
    }
    // Glues frames end to end without padding, so that one packet carries several messages and the
    // next frame starts right where the payload before it ends.
    static std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> joined;
        for (const auto& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    }
    HandlerTable* table = nullptr;
    PeerProbe* probe = nullptr;
};

TEST_F(PeerConnections, SetUpMakesABufferPerChannelFromItsKind)
{
    PeerConnection* connection = PeerConnection::New();
    // The position in the list becomes the channel id and the number is its quality kind. The
    // expected limits below are 100 bytes under the packet size: 1500 gives 1400, and 64,000 gives
    // 63,900. Of these kinds only 5 splits; 3 and 4 are reliable but do not.
    connection->SetUp(Tarnix::String::New("peer"), 0, 1, Topology({5, 0, 1, 4, 3, 2}, 1500, 500));
    ASSERT_EQ(6, connection->channelBuffers->GetLength());
    struct Row
    {
        int32_t maxPacketSize;
        bool reliable, splits;
    };
    // Fragmented kinds (1, 4) get 500 x 128 = 64,000-byte packets whatever the packet size.
    const Row rows[] = {{1400, true, true}, {1400, false, false}, {63900, false, false}, {63900, true, false}, {1400, true, false}, {1400, false, false}};
    for (int i = 0; i < 6; ++i)
    {
        ChannelSendBuffer* buffer = (*connection->channelBuffers)[i];
        EXPECT_EQ(rows[i].maxPacketSize, buffer->maxPacketSize) << i;
        EXPECT_EQ(rows[i].reliable, buffer->isReliable) << i;
        EXPECT_EQ(rows[i].splits, buffer->splitsLargeMessages) << i;
        EXPECT_EQ(i, buffer->channelId);
    }
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_EQ("connection 1 host 0 ready False channels 6", Tarnix::Utf8Of(connection->ToString()));
}

TEST_F(PeerConnections, FramesAreDispatchedInOrderUntilAnUnregisteredKind)
{
    PeerConnection* connection = Connection();
    // The size argument decides how much is read, not the array's length: with size 0 the three
    // bytes are ignored and no handler runs.
    connection->ProcessBytes(ArrayOf({9, 9, 9}), 0, 0);
    EXPECT_TRUE(PeerProbe::Take().empty());

    TestLogCapture log;
    // Kind 42 is registered, yet its frame must not be dispatched, because the unknown kind 41
    // before it ends the whole packet.
    const std::vector<uint8_t> packet = Join({Frame(40, {1, 2}), Frame(41, {3}), Frame(42, {4})});
    connection->ProcessBytes(ArrayOf(packet), static_cast<int32_t>(packet.size()), 1);
    EXPECT_EQ((std::vector<std::string>{"kind 40 connection 3 channel 1 payload 01 02"}), PeerProbe::Take());
    ASSERT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_NE(std::string::npos, ScriptKitTest::Errors(log)[0].find("No handler for message kind 41 on connection 3"));

    // Two messages through the one reused ReceivedMessage, each with its own payload reader.
    const std::vector<uint8_t> two = Join({Frame(40, {5}), Frame(42, {6, 7})});
    // The unknown kind cost only the rest of its own packet; the same connection goes on to
    // dispatch the next one in full.
    connection->ProcessBytes(ArrayOf(two), static_cast<int32_t>(two.size()), 0);
    EXPECT_EQ((std::vector<std::string>{"kind 40 connection 3 channel 0 payload 05", "kind 42 connection 3 channel 0 payload 06 07"}), PeerProbe::Take());
    // The reused message keeps the values of the last frame after the call returns, so a handler
    // that holds on to it would see them change with the next frame.
    EXPECT_EQ(connection, connection->inboundMessage->connection);
    EXPECT_EQ(42, connection->inboundMessage->kind);
}

TEST_F(PeerConnections, ALengthPastTheReceivedSizeFailsWithoutReadingOldBytes)
{
    PeerConnection* connection = Connection();
    Bytes* receiveBuffer = Bytes::New(65535);
    // A longer earlier packet leaves its bytes in the array.
    const std::vector<uint8_t> earlier = Join({Frame(40, std::vector<uint8_t>(30, 0xAB))});
    std::copy(earlier.begin(), earlier.end(), receiveBuffer->Data());
    connection->ProcessBytes(receiveBuffer, static_cast<int32_t>(earlier.size()), 0);
    // Empties the record list, so that the check at the end sees just what the second packet
    // dispatched.
    PeerProbe::Take();
    // Now 8 bytes arrive: a frame that claims 14 bytes of payload, 10 past them.
    const std::vector<uint8_t> now = {14, 0, 40, 0, 1, 2, 3, 4};
    // Overwrites the first 8 bytes only. The earlier packet was 4 + 30 = 34 bytes long, so indices
    // 8 to 17 still hold 0xAB, and a reader bounded by the array instead of the received size
    // would take them as the last 10 payload bytes without any error.
    std::copy(now.begin(), now.end(), receiveBuffer->Data());
    const std::string raised = Raised([&] { connection->ProcessBytes(receiveBuffer, 8, 0); });
    EXPECT_NE(std::string::npos, raised.find("System.IndexOutOfRangeException: Read of 14 bytes past the end")) << raised;
    EXPECT_TRUE(PeerProbe::Take().empty());
}

TEST_F(PeerConnections, AHandlerThatClosesItsConnectionEndsThePacket)
{
    PeerConnection* connection = Connection();
    table->Register(43, ProbeHandler(probe, "CloseConnection"));
    const std::vector<uint8_t> packet = Join({Frame(43, {}), Frame(40, {1})});
    connection->ProcessBytes(ArrayOf(packet), static_cast<int32_t>(packet.size()), 0);
    // The probe records before it closes, so the one record is the closing frame itself; the kind
    // 40 frame after it in the same packet is dropped.
    EXPECT_EQ((std::vector<std::string>{"kind 43 connection 3 channel 0 payload "}), PeerProbe::Take());
    EXPECT_EQ((std::vector<std::string>{"Disconnect 0 3"}), Fake().Calls("Disconnect"));
    // A failing handler's exception leaves the receive path as it was raised.
    table->Register(44, ProbeHandler(probe, "Throw"));
    // The first connection is closed by now, so the failing handler needs one that still
    // dispatches.
    PeerConnection* other = Connection();
    const std::vector<uint8_t> failing = Join({Frame(44, {}), Frame(40, {1})});
    EXPECT_EQ("System.InvalidOperationException: the handler failed",
              Raised([&] { other->ProcessBytes(ArrayOf(failing), static_cast<int32_t>(failing.size()), 0); }));
    // Throw also records before it raises. One record therefore means that the failing handler ran
    // and that the exception kept the kind 40 frame from being reached.
    EXPECT_EQ(1u, PeerProbe::Take().size());
}

TEST_F(PeerConnections, TracesShowAtMost152Bytes)
{
    PeerConnection* connection = Connection();
    connection->traceTraffic = true;
    // Each payload byte equals its own index, so a hex pair in the trace tells exactly which byte
    // was printed last.
    std::vector<uint8_t> payload(200);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i);
    TestLogCapture log;
    const std::vector<uint8_t> packet = Frame(40, payload);
    connection->ProcessBytes(ArrayOf(packet), static_cast<int32_t>(packet.size()), 0);
    connection->TransmitBytes(ArrayOf(packet), static_cast<int32_t>(packet.size()), 0);
    ASSERT_EQ(2u, log.Count());
    const std::string received = log.Messages()[0];
    const std::string sent = log.Messages()[1];
    EXPECT_NE(std::string::npos, received.find("Received on connection 3 length 200 kind 40 bytes 00 01 "));
    EXPECT_NE(std::string::npos, received.find(" 97 ")); // byte 151
    EXPECT_EQ(std::string::npos, received.find(" 98 "));  // byte 152 is past the cut
    // Outgoing: packet bytes 4 to 151, so payload bytes 0 to 147.
    EXPECT_NE(std::string::npos, sent.find("Sent on connection 3 length 200 kind 40 bytes 00 01 "));
    // The outgoing cut counts the 4 header bytes: 152 - 4 leaves 148 payload bytes, and the last
    // one has index 147, which is 0x93.
    EXPECT_NE(std::string::npos, sent.find(" 93 "));
    EXPECT_EQ(std::string::npos, sent.find(" 94 "));
}

TEST_F(PeerConnections, ChannelChecks)
{
    PeerConnection* connection = Connection();
    TestLogCapture log;
    EXPECT_FALSE(connection->TransmitBytes(ArrayOf({1, 0, 40, 0, 5}), 5, 2));
    ASSERT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_NE(std::string::npos, ScriptKitTest::Errors(log)[0].find("No channel 2 on a connection of channels: 2"));
    PeerConnection* bare = PeerConnection::New();
    EXPECT_FALSE(bare->TransmitBytes(ArrayOf({1, 0, 40, 0, 5}), 5, 0));
    // A connection without SetUp has no buffers. That refusal is logged, but not as an error: the
    // total rises to 2 while the error count stays at 1.
    EXPECT_EQ(2u, log.Count());
    EXPECT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_FALSE(connection->ChangeChannelOption(-1, 1, 4));
    // A refused option change is silent, both for a negative channel and for a connection without
    // buffers; the log count stays at 2.
    EXPECT_FALSE(bare->ChangeChannelOption(0, 1, 4));
    EXPECT_EQ(2u, log.Count());
    EXPECT_TRUE(connection->ChangeChannelOption(0, 1, 4));
    EXPECT_EQ(4, (*connection->channelBuffers)[0]->maxPendingPackets);
}

TEST_F(PeerConnections, PlayerSlots)
{
    PeerConnection* connection = Connection();
    // Slots are indexed by player number, so putting number 3 into a new connection grows the list
    // to 4 entries and fills 0 to 2 with empty ones.
    connection->PutPlayerSlot(PlayerSlot{3, nullptr, nullptr});
    ASSERT_EQ(4, connection->playerSlots->Count());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-1, (*connection->playerSlots)[i].playerNumber);
    PlayerSlot slot{};
    EXPECT_TRUE(connection->TryGetPlayerSlot(3, slot));
    EXPECT_EQ(3, slot.playerNumber);
    // Empty slots hold -1, but are never found.
    EXPECT_FALSE(connection->TryGetPlayerSlot(-1, slot));
    // The variable still held 3 from the lookup before, so -1 shows that a failed lookup
    // overwrites its output with the empty slot.
    EXPECT_EQ(-1, slot.playerNumber);
    TestLogCapture log;
    // Number 4 lies past the end of the list and number 1 is inside it but empty. Both are logged
    // as errors and leave the list as it was.
    connection->ClearPlayerSlot(4);
    connection->ClearPlayerSlot(1);
    EXPECT_EQ(2u, ScriptKitTest::Errors(log).size());
    EXPECT_EQ(4, connection->playerSlots->Count());
    connection->ClearPlayerSlot(3);
    EXPECT_FALSE(connection->TryGetPlayerSlot(3, slot));
    // Clearing blanks the entry instead of removing it. Removal would shift later entries and
    // break the match between index and player number.
    EXPECT_EQ(4, connection->playerSlots->Count());
    EXPECT_EQ("PlayerSlot number -1 id none object none", Tarnix::Utf8Of(PlayerSlot::Empty().ToString()));
}

namespace
{
// The hooks are plain function pointers and can't carry any state, so they write to this shared
// list. It has to be cleared before each case that compares it.
std::vector<std::string> s_WorldCalls;
void Reveal(Tarnix::Object*, PeerConnection*)
{
    s_WorldCalls.push_back("reveal");
}
void Conceal(Tarnix::Object*, PeerConnection*)
{
    s_WorldCalls.push_back("conceal");
}
void Drop(Tarnix::Object*, PeerConnection*)
{
    s_WorldCalls.push_back("drop");
}
// Returns the same id for every object, so an authority release shows up as "release 7" whichever
// object was owned.
NetObjectId IdOf(Tarnix::Object*)
{
    return NetObjectId{7};
}
void Release(NetObjectId id)
{
    s_WorldCalls.push_back("release " + std::to_string(id.m_Value));
}
void Lost(PeerConnection*)
{
    s_WorldCalls.push_back("lost");
}
} // namespace

TEST_F(PeerConnections, ShownAndOwnedObjectsCloseAndDispose)
{
    // This must be a copy: Get returns a reference to the installed table, which Install
    // overwrites, and a reference would then hold the test's own hooks when the old ones are to be
    // put back.
    const PeerWorldHooks::Hooks saved = PeerWorldHooks::Get();
    PeerWorldHooks::Hooks hooks = saved;
    hooks.revealTo = &Reveal;
    hooks.concealFrom = &Conceal;
    hooks.dropWatcher = &Drop;
    hooks.objectIdOf = &IdOf;
    hooks.releaseAuthority = &Release;
    hooks.connectionLost = &Lost;
    PeerWorldHooks::Install(hooks);
    s_WorldCalls.clear();
    Tarnix::Object* identity = PeerProbe::New();

    // An in-process connection (host -1): Close makes no transport call and keeps what it shows.
    PeerConnection* local = PeerConnection::New();
    local->ShowObject(identity);
    local->Close();
    EXPECT_EQ(1, local->shownObjects->Count());
    EXPECT_TRUE(Fake().Calls("Disconnect").empty());
    // With true as the second argument the object leaves the list without a conceal or drop call,
    // which is why the calls end at "lost".
    local->HideObject(identity, true);
    EXPECT_EQ(0, local->shownObjects->Count());
    EXPECT_EQ((std::vector<std::string>{"reveal", "lost"}), s_WorldCalls);

    s_WorldCalls.clear();
    PeerConnection* remote = Connection();
    remote->ShowObject(identity);
    remote->AddOwned(identity);
    remote->Close();
    EXPECT_EQ(0, remote->shownObjects->Count());
    EXPECT_EQ("", Tarnix::Utf8Of(remote->remoteAddress));
    remote->Dispose();
    EXPECT_EQ(nullptr, remote->channelBuffers);
    EXPECT_EQ(nullptr, remote->ownedObjectIds);
    // Disposing twice is allowed: the call list below still has one "drop" and one "release 7".
    remote->Dispose();
    EXPECT_EQ((std::vector<std::string>{"reveal", "lost", "drop", "release 7"}), s_WorldCalls);
    PeerWorldHooks::Install(saved);
}

TEST_F(PeerConnections, ASplitMessageIsSentReassembledAndDispatched)
{
    // Both ends have connection id 3 and differ only by host, so the link below maps host 0,
    // connection 3 to host 1, connection 3.
    PeerConnection* sender = Connection(0);
    PeerConnection* receiver = Connection(1);
    table->RegisterIfAbsent(17, PeerConnection::FragmentHandler());
    Fake().links[{0, 3}] = {1, 3};
    // Well over channel 0's limit of 1400 bytes. Framed, the message takes 4 + 3 + 3000 = 3007
    // bytes, more than two packets can hold, hence the three arrivals expected below.
    std::vector<uint8_t> payload(3000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    auto* body = static_cast<AnimatorParamsMessage*>(AnimatorParamsMessage::StaticClass()->NewObject());
    body->objectId = NetObjectId{9};
    body->parameterBytes = ArrayOf(payload);
    EXPECT_TRUE(sender->Transmit(41, body));
    table->Register(41, ProbeHandler(probe, "Record"));
    sender->FlushAll();
    // The clock moves only when the test moves it. Flushing again a second later sends what the
    // first flush may have kept back for its delay.
    s_Now += 1.0f;
    sender->FlushAll();
    // Deliver what arrived at host 1 as the transport would, packet by packet.
    auto& arrived = Fake().events[1];
    ASSERT_EQ(3u, arrived.size());
    for (const NetworkingTest::FakeEvent& event : arrived)
        receiver->ProcessBytes(ArrayOf(event.bytes), static_cast<int32_t>(event.bytes.size()), event.channel);
    const std::vector<std::string> records = PeerProbe::Take();
    // The parts travel as kind 17 and go to the fragment handler, so the probe sees just the
    // rebuilt message, once.
    ASSERT_EQ(1u, records.size());
    // The body starts with the object id 9 in one byte, then the length 3000 = 0x0BB8 with its low
    // byte first.
    std::vector<uint8_t> expected = {9, 0xB8, 0x0B};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ("kind 41 connection 3 channel 0 payload " + NetworkingTest::Hex(expected), records[0]);
}
} // namespace PeerConnectionTest
