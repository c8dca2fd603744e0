// The server hub over the fake transport layer: the frame update and its purge, listening
// (twice, without a host), readiness and the spawn batch, scene spawns, the command and removal
// handlers, owner publishing, hide flags, adopted connections, local delivery, the ready sends
// and their limits, and player numbers.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace ServerHubTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::KindsTo;
using NetworkingTest::ProbeScript;
using NetworkingTest::SentMessage;
using NetworkingTest::TakeSentAfterFlush;

// Drives the hub through a fake transport, within one process and without a socket. Listen opens
// the host; Connect and Receive then queue a transport event and run one FrameUpdate to have it
// handled, so a test decides when things happen. What the hub sent is collected by
// TakeSentAfterFlush, which also empties the record, so tests call it once before the part they
// measure. Log entries are counted exactly, hence the ClearLog after an expected error or warning.
class ServerHubs : public NetworkingTest::ObjectsTest
{
protected:
    // An ASSERT in a helper leaves the helper, not the test, so a failed listen is recorded while
    // the test body goes on.
    void Listen() { ASSERT_TRUE(ServerHub::OpenPort(7777)); }
    // Needs Listen first, for the host id. It costs one frame pass, which matters to a test that
    // counts passes.
    PeerConnection* Connect(int32_t id)
    {
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        // The connection sits at the index of its id, so id 1 is found at [1] even when nothing
        // holds slot 0.
        return (*ServerHub::GetConnections())[id];
    }
    // A message of the kind from the connection, through its handler.
    void Receive(int32_t connectionId, int16_t kind, const std::vector<uint8_t>& payload)
    {
        // The frame header is four bytes, low byte first: payload length without the header, then
        // the kind. Kind 38 with payload {3, 0} becomes 02 00 26 00 03 00.
        std::vector<uint8_t> frame{static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        Fake().PushData(ServerHub::GetHostId(), connectionId, 0, frame);
        ServerHub::FrameUpdate();
    }
    // The send tests look at the kind and the receiver, so one body type serves for whatever kind
    // they use.
    static MessageBody* Body() { return WireObjects::NewOf<ReadyRequestMessage>(); }
    NetworkIdentity* Published(const char* name)
    {
        NetworkIdentity* identity = NewNetworked(name);
        ServerHub::Publish(identity->GetGameObject());
        return identity;
    }
};

// The purge of dead entries runs every hundredth pass, counted from the first pass after Listen.
// An extra FrameUpdate or Connect in this test would shift the count.
TEST_F(ServerHubs, TheFrameUpdateMakesNoHubAndPurgesOnPasses1_101_201)
{
    // With no hub yet, the update returns without creating one, and this pass is not counted.
    ServerHub::FrameUpdate();
    EXPECT_EQ(nullptr, ServerHub::Existing());
    Listen();
    ServerHub* hub = ServerHub::Instance();
    // Stores a live object and then destroys it at once, which leaves a registry entry with a dead
    // object behind, as the purge expects to find.
    auto deadEntry = [&](uint32_t id) {
        NetworkIdentity* identity = NewNetworked("dead");
        hub->objects->StoreObject(NetObjectId{id}, identity->GetGameObject(), false, true);
        TrelmEngine::Object::DestroyImmediate(identity->GetGameObject());
    };
    deadEntry(50);
    ServerHub::FrameUpdate();
    EXPECT_FALSE(hub->objects->objects->ContainsKey(NetObjectId{50})) << "pass 1";
    deadEntry(51);
    // Passes 2 to 100 make 99 updates. The entry added after pass 1 must survive them and go with
    // the single update that follows.
    for (int pass = 2; pass <= 100; ++pass)
        ServerHub::FrameUpdate();
    EXPECT_TRUE(hub->objects->objects->ContainsKey(NetObjectId{51})) << "pass 100";
    ServerHub::FrameUpdate();
    EXPECT_FALSE(hub->objects->objects->ContainsKey(NetObjectId{51})) << "pass 101";
    deadEntry(52);
    // Another hundred updates, 102 to 201, the last of which is the next purge.
    for (int pass = 102; pass <= 201; ++pass)
        ServerHub::FrameUpdate();
    EXPECT_FALSE(hub->objects->objects->ContainsKey(NetObjectId{52})) << "pass 201";
}

TEST_F(ServerHubs, TwoListensInstallTheHandlersOnceAndListeningWithoutAHost)
{
    Listen();
    // The handler object itself is compared, so a second listen that installed an equal but new
    // handler would fail the test.
    NetMessageHandler* ready = ServerHub::GetHandlers()->Get(35);
    EXPECT_TRUE(ServerHub::OpenPort(7778));
    EXPECT_EQ(ready, ServerHub::GetHandlers()->Get(35)) << "the first handler is kept";
    for (int16_t kind : {35, 5, 38, 17})
        EXPECT_TRUE(ServerHub::GetHandlers()->ContainsKey(kind)) << kind;
    ServerHub::Close();

    // Drops the calls of the two real listens, so that the checks below see just the listen
    // without a host.
    Fake().calls.clear();
    // With this flag the hub becomes active without adding a host to the transport. Close then has
    // no host to remove, and it puts the flag back to false.
    ServerHub::s_DontListen = true;
    EXPECT_TRUE(ServerHub::OpenPort(7779));
    EXPECT_TRUE(ServerHub::IsActive());
    EXPECT_TRUE(Fake().Calls("AddHost").empty());
    ServerHub::Close();
    EXPECT_TRUE(Fake().Calls("RemoveHost").empty());
    EXPECT_FALSE(ServerHub::s_DontListen);
    EXPECT_FALSE(ServerHub::IsActive());
}

// A connection that becomes ready gets the published active objects between two messages of kind
// 12. A second MarkReadyFor sends nothing.
TEST_F(ServerHubs, ReadinessSendsTheBatchAroundTheActiveObjects)
{
    Listen();
    PeerConnection* empty = Connect(1);
    ServerHub::MarkReadyFor(empty);
    EXPECT_EQ((std::vector<int16_t>{12, 12}), KindsTo(TakeSentAfterFlush(), 1)) << "nothing between";
    ServerHub::MarkReadyFor(empty);
    EXPECT_TRUE(TakeSentAfterFlush().empty()) << "already ready";
    EXPECT_EQ((std::vector<std::string>{}), Errors());

    Published("shown");
    NetworkIdentity* hidden = Published("hidden");
    // Made inactive after publishing, so the object is still registered and the batch has to skip
    // it by its state.
    hidden->GetGameObject()->SetActive(false);
    NetworkIdentity* scene = NewNetworked("scene");
    // The scene id makes this object go out as kind 10, where the one without an id goes out as
    // kind 3.
    scene->AssignSceneObjectId(9);
    ServerHub::Publish(scene->GetGameObject());
    // Connection 1 is ready and was told of the new objects. Those messages must be gone before
    // the total of four is checked below, since it counts sends to both connections.
    TakeSentAfterFlush();
    PeerConnection* late = Connect(2);
    ServerHub::MarkReadyFor(late);
    std::vector<SentMessage> sent = TakeSentAfterFlush();
    EXPECT_EQ((std::vector<int16_t>{12, 3, 10, 12}), KindsTo(sent, 2)) << "the inactive object skipped; the scene object as kind 10";
    ASSERT_EQ(4u, sent.size());
    // The payload of kind 12 tells the two ends of the batch apart: 0 opens it and 1 closes it.
    EXPECT_EQ(0, sent[0].payload[0]);
    EXPECT_EQ(1, sent[3].payload[0]);

    // Going unready clears the flag and also tells the client, with kind 36.
    ServerHub::Instance()->MarkUnready(late);
    EXPECT_FALSE(late->readyToReceive);
    EXPECT_EQ((std::vector<int16_t>{36}), KindsTo(TakeSentAfterFlush(), 2));
}

// A command is accepted from the connection that has authority over an object, even if the object
// is not its player. The same command from another connection changes nothing and logs a warning.
TEST_F(ServerHubs, CommandsNeedThePlayerOrItsAuthority)
{
    ProbeScript::RegisterSetValueCommand();
    Listen();
    PeerConnection* owner = Connect(1);
    Connect(2);
    NetworkIdentity* identity = NewNetworked("owned");
    identity->ownerAuthority = true;
    // Set by hand, because PublishOwnedBy without a hash refuses an unready connection; going
    // through MarkReadyFor would also send a batch.
    owner->readyToReceive = true;
    ASSERT_TRUE(ServerHub::PublishOwnedBy(identity->GetGameObject(), owner));
    // Writes the payload alone, without BeginMessage, since Receive adds the frame header itself.
    auto command = [&](int32_t value) {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WritePackedUInt32(ProbeScript::kSetValueHash);
        writer->WriteObjectId(identity->objectId);
        writer->WriteInt32(value);
        return NetworkingTest::Written(writer);
    };
    Receive(1, 5, command(31));
    EXPECT_EQ(31, ScriptOf(identity)->value) << "owned, not a player";
    Receive(2, 5, command(32));
    // The value is still 31 from the owner's command, so 32 was not applied.
    EXPECT_EQ(31, ScriptOf(identity)->value);
    EXPECT_EQ(1u, Warnings().size());
}

// Kind 38 carries the player number as two bytes, low byte first. Number 3 was not added, so it
// gives an error and leaves player 0 alone; number 0 then takes the real player away.
TEST_F(ServerHubs, RemovingAPlayerTheConnectionLacksDestroysNothing)
{
    Listen();
    PeerConnection* connection = Connect(1);
    NetworkIdentity* player = NewNetworked("player");
    ASSERT_TRUE(ServerHub::AddPlayerFor(connection, player->GetGameObject(), 0));
    Receive(1, 38, {3, 0});
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    // Copied before the removal, so the later lookup does not depend on what the identity still
    // holds.
    const NetObjectId id = player->objectId;
    EXPECT_EQ(player->GetGameObject(), ServerHub::ObjectForId(id));
    Receive(1, 38, {0, 0});
    EXPECT_EQ(nullptr, ServerHub::ObjectForId(id)) << "retired";
    EXPECT_TRUE(player->resetPending);
    PlayerSlot slot = PlayerSlot::Empty();
    // The slot is emptied along with the registry entry, so the number is free again.
    EXPECT_FALSE(connection->TryGetPlayerSlot(0, slot));
    EXPECT_TRUE(Errors().empty());
}

// Sets the two forms of PublishOwnedBy side by side: without a hash, an unready connection is
// refused and the object is not started; with one, the object is published and owned all the same.
TEST_F(ServerHubs, PublishingOwnedByAnUnreadyConnection)
{
    Listen();
    PeerConnection* unready = Connect(1);
    NetworkIdentity* refused = NewNetworked("refused");
    refused->ownerAuthority = true;
    EXPECT_FALSE(ServerHub::PublishOwnedBy(refused->GetGameObject(), unready));
    EXPECT_FALSE(refused->startedOnServer);
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    NetworkIdentity* published = NewNetworked("published");
    published->ownerAuthority = true;
    AssetHash128 hash{};
    hash.i0 = 4;
    EXPECT_TRUE(ServerHub::PublishOwnedBy(published->GetGameObject(), hash, unready)) << "the hashed form does not test readiness";
    EXPECT_TRUE(published->GetRunsOnServer());
    EXPECT_EQ(unready, published->authorityOwner);
    EXPECT_EQ(4, published->prefabHash.i0);
}

// The flags are compared as whole values and not as bits: 9 is 8 plus 1 and stays publishable,
// though a mask test for 8 would refuse it.
TEST_F(ServerHubs, HideFlagsOfExactly8Or61AreNotPublishable)
{
    NetworkIdentity* identity = NewNetworked("flags");
    // An object without a scene id is not a scene object, whatever its flags, so the id has to be
    // set before the flag cases mean anything.
    EXPECT_FALSE(ServerHub::IsPublishableSceneObject(identity)) << "scene id 0";
    identity->AssignSceneObjectId(5);
    struct Case
    {
        int32_t flags;
        bool publishable;
    };
    for (const Case& item : {Case{0, true}, Case{8, false}, Case{61, false}, Case{9, true}, Case{1, true}})
    {
        identity->GetGameObject()->SetHideFlags(static_cast<HideFlags>(item.flags));
        EXPECT_EQ(item.publishable, ServerHub::IsPublishableSceneObject(identity)) << item.flags;
    }
    identity->GetGameObject()->SetHideFlags(HideFlags::None);
}

// A connection made elsewhere goes into the slot of its own id, and a second one with that id is
// refused. Releasing an id that is not there gives an error.
TEST_F(ServerHubs, AdoptedConnectionsAndLocalDelivery)
{
    Listen();
    EXPECT_FALSE(ServerHub::ReleaseConnection(4));
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    PeerConnection* adopted = PeerConnection::New();
    // The id has to be set before adoption, because it decides the slot.
    adopted->transportConnectionId = 4;
    EXPECT_TRUE(ServerHub::AdoptConnection(adopted));
    EXPECT_EQ(adopted, (*ServerHub::GetConnections())[4]);
    PeerConnection* twin = PeerConnection::New();
    twin->transportConnectionId = 4;
    EXPECT_FALSE(ServerHub::AdoptConnection(twin));
    ClearLog();
    EXPECT_TRUE(ServerHub::ReleaseConnection(4));
    EXPECT_EQ(nullptr, (*ServerHub::GetConnections())[4]);

    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(35);
    writer->EndMessage();
    // The two local deliveries fail in different ways: the byte form returns false without
    // logging, while the message form logs one error.
    EXPECT_FALSE(ServerHub::DeliverLocalBytes(nullptr, writer->BackingArray(), writer->GetWrittenCount(), 0));
    EXPECT_TRUE(Errors().empty()) << "silently";
    EXPECT_FALSE(ServerHub::DeliverLocalMessage(adopted, 35, Body(), 0));
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
}

TEST_F(ServerHubs, ReadySendsAndTheirLimits)
{
    Listen();
    PeerConnection* ready = Connect(1);
    PeerConnection* unready = Connect(2);
    // Set directly, so no spawn batch is sent. It comes before Published, so that the new object
    // gets this connection as a ready watcher.
    ready->readyToReceive = true;
    NetworkIdentity* identity = Published("watched");
    // Added by hand to get a watcher that is not ready, the case that separates SendToReadyPeers
    // from SendToWatchers.
    identity->AddWatcher(unready);
    TakeSentAfterFlush();

    EXPECT_TRUE(ServerHub::SendToReadyPeers(nullptr, 40, Body()));
    EXPECT_TRUE(ServerHub::SendToReadyPeers(identity->GetGameObject(), 41, Body()));
    EXPECT_TRUE(ServerHub::SendToWatchers(identity->GetGameObject(), 42, Body()));
    EXPECT_FALSE(ServerHub::SendToReadyPeers(NewWrapped("bare"), 43, Body())) << "no identity";
    std::vector<SentMessage> sent = TakeSentAfterFlush();
    EXPECT_EQ((std::vector<int16_t>{40, 41, 42}), KindsTo(sent, 1));
    EXPECT_EQ((std::vector<int16_t>{42}), KindsTo(sent, 2)) << "the unready watcher gets only the plain form";

    // Sends that fail: true with no object, the AND with one.
    Fake().sendAnswers = {{false, 2}, {false, 2}};
    // Without a flush delay a send goes to the transport at once, so the failing answers set above
    // show up in the results. The form without an object hides its failure, and the form with one
    // returns it.
    ready->SetFlushDelay(0.0f);
    EXPECT_TRUE(ServerHub::SendToReadyPeers(nullptr, 40, Body()));
    EXPECT_FALSE(ServerHub::SendToReadyPeers(identity->GetGameObject(), 40, Body()));
    ClearLog();

    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(44);
    // The four header bytes and 32763 of filler make 32767, the largest size that passes. The
    // single byte written later makes 32768, and the send throws.
    auto* filler = Tarnix::ArrayOf<uint8_t>::New(32767 - 4);
    writer->WriteRaw(filler, filler->GetLength());
    writer->EndMessage();
    EXPECT_NO_THROW(ServerHub::SendWriterToReadyPeers(nullptr, writer, 0));
    writer->WriteByte(0);
    EXPECT_THROW(ServerHub::SendWriterToReadyPeers(nullptr, writer, 0), Tarnix::ManagedException);
    ClearLog();

    // Started at -1, so the zeros after Close show that the call wrote both values and did not
    // leave them alone.
    int32_t messages = -1, bytes = -1;
    ServerHub::Close();
    ServerHub::GetStatsIn(messages, bytes);
    EXPECT_EQ(0, messages);
    EXPECT_EQ(0, bytes);
}

// The active check comes first in BecomeHost, so the null client and the other arguments are not
// used. The connections and the port 7777 stay as they were, rather than moving to 7790.
TEST_F(ServerHubs, BecomingTheHostWhileActiveGivesNothing)
{
    Listen();
    Connect(1);
    const int32_t connections = ServerHub::GetConnections()->Count();
    EXPECT_EQ(nullptr, ServerHub::BecomeHost(nullptr, 7790, nullptr, 1, nullptr));
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    EXPECT_EQ(connections, ServerHub::GetConnections()->Count());
    EXPECT_EQ(7777, ServerHub::GetListenPort());
    EXPECT_FALSE(ServerHub::HasLocalClient());
}

// Covers the edges of the number range, a taken number, and replacement, all on one connection.
TEST_F(ServerHubs, PlayerNumbers)
{
    Listen();
    PeerConnection* connection = Connect(1);
    struct Case
    {
        int16_t number;
        bool added;
        size_t warnings;
    };
    // Each case has its own number, so a refusal comes from the range and not from a taken slot.
    for (const Case& item : {Case{16, true, 0}, Case{17, true, 1}, Case{32, true, 1}, Case{33, false, 0}, Case{-1, false, 0}})
    {
        NetworkIdentity* player = NewNetworked("player");
        EXPECT_EQ(item.added, ServerHub::AddPlayerFor(connection, player->GetGameObject(), item.number)) << item.number;
        EXPECT_EQ(item.warnings, Warnings().size()) << item.number;
        ClearLog();
    }
    // The adds made the connection ready; the test did not set it.
    EXPECT_TRUE(connection->readyToReceive);
    std::vector<SentMessage> sent = TakeSentAfterFlush();
    // Three grants, for 16, 17 and 32; the refused numbers return before a message is made.
    EXPECT_EQ(3, std::count_if(sent.begin(), sent.end(), [](const SentMessage& message) { return message.kind == 4; })) << "a local-player message each";

    // A destroyed previous player is replaced; a live one refuses.
    NetworkIdentity* first = NewNetworked("first");
    ASSERT_TRUE(ServerHub::AddPlayerFor(connection, first->GetGameObject(), 2));
    NetworkIdentity* second = NewNetworked("second");
    EXPECT_FALSE(ServerHub::AddPlayerFor(connection, second->GetGameObject(), 2));
    ClearLog();
    // Number 2 still has a slot, but its object is dead, so the same add that was refused a moment
    // ago now succeeds and overwrites it.
    TrelmEngine::Object::DestroyImmediate(first->GetGameObject());
    EXPECT_TRUE(ServerHub::AddPlayerFor(connection, second->GetGameObject(), 2));
    PlayerSlot slot = PlayerSlot::Empty();
    ASSERT_TRUE(connection->TryGetPlayerSlot(2, slot));
    EXPECT_EQ(second->GetGameObject(), slot.gameObject);

    // Replacing keeps readiness and leaves the old player in the scene.
    connection->readyToReceive = false;
    NetworkIdentity* third = NewNetworked("third");
    // The flag was just set to false and must still be false afterwards, where an add would have
    // made the connection ready again.
    EXPECT_TRUE(ServerHub::ReplacePlayerFor(connection, third->GetGameObject(), 2));
    EXPECT_FALSE(connection->readyToReceive);
    EXPECT_TRUE(TrelmEngine::Object::op_Implicit(second->GetGameObject()));
}
} // namespace ServerHubTest
