// Host migration over the fake transport layer: the choice of the new host, the peer roster a
// host sends, authority changes against the roster, reclaims (only from the address the roster
// recorded for the old connection; slot -1 to the object hook), the loss of the host on a
// client and on the host, and the panel's conditions through recorded widgets.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Components/MigrationTestScripts.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"
#include "Scripts/Engine/Networking/Components/PanelTestSupport.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace NetworkMigrationManagerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::Panel;
using NetworkingTest::RecordingManager;
using NetworkingTest::RecordingMigration;

// Pairs of object id and player number that one peer owned; -1 as the number marks an object that
// is not a player.
typedef std::vector<std::pair<uint32_t, int16_t>> Owned;

// Builds one roster record. The port is left as NewOf made it, since the tests built on this
// helper never look at it. The shared default address means two records made without one cannot be
// told apart by address.
PeerRecordMessage* Peer(int32_t id, bool host, bool you, const char* address = "192.0.2.7", const Owned& owned = {})
{
    PeerRecordMessage* peer = WireObjects::NewOf<PeerRecordMessage>();
    peer->peerConnectionId = id;
    peer->isHostPeer = host;
    peer->isRecipient = you;
    Tarnix::Collector::Store(&peer->peerAddress, Tarnix::String::New(address));
    // A peer without objects gets no players array at all instead of an empty one, so tests can
    // also cover a record whose list is missing.
    if (!owned.empty())
    {
        auto* players = Tarnix::ArrayOf<PeerPlayerEntry>::New(static_cast<int32_t>(owned.size()));
        for (size_t i = 0; i < owned.size(); ++i)
            players->Data()[i] = PeerPlayerEntry{NetObjectId{owned[i].first}, owned[i].second};
        // References between managed objects go in through Collector::Store, while the entries
        // above are plain values and are assigned directly.
        Tarnix::Collector::Store(&peer->players, players);
    }
    return peer;
}

// Keeps the records in argument order. Tests rely on this twice: they read a record back by its
// index, and they list a higher id before a lower one to show that order does not decide the
// choice of host.
Tarnix::ArrayOf<PeerRecordMessage*>* Roster(std::initializer_list<PeerRecordMessage*> peers)
{
    auto* array = Tarnix::ArrayOf<PeerRecordMessage*>::New(static_cast<int32_t>(peers.size()));
    int32_t index = 0;
    for (PeerRecordMessage* peer : peers)
        Tarnix::Collector::Store(&array->Data()[index++], peer);
    return array;
}

// The body as a received message of the kind on the connection, its reader at the payload.
ReceivedMessage* Received(int16_t kind, MessageBody* body, PeerConnection* connection)
{
    // The body is written out and read back from the copied bytes, so a handler decodes it as it
    // would a real message; a field that the body does not serialize would be lost here.
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->WriteBody(body);
    ReceivedMessage* message = ReceivedMessage::New();
    message->kind = kind;
    Tarnix::Collector::Store(&message->connection, static_cast<Tarnix::Object*>(connection));
    Tarnix::Collector::Store(&message->reader, PackedIntReader::New(writer->CopyUsedBytes()));
    return message;
}

class Migrations : public NetworkingTest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The recorded calls are static and shared by the tests, so what an earlier test left must
        // go before this one compares its own list.
        RecordingMigration::Calls().clear();
        NetworkingTest::UseRecordedPanel();
    }
    void TearDown() override
    {
        NetworkingTest::UseGuiPanel();
        // The authority handler is static too. One set while a test ran a server would otherwise
        // stay in place for the next test.
        Tarnix::Collector::Store(&NetworkIdentity::s_AuthorityChanged, static_cast<AuthorityChangedHandler*>(nullptr));
        SessionTest::TearDown();
    }
    RecordingMigration* NewMigration() { return NewComponent<RecordingMigration>("migration"); }
    // Brings in a remote connection through the transport's event queue. The id must match the
    // slot the hub files the connection under, because the result is read back at that index.
    PeerConnection* Connect(int32_t id, const char* address)
    {
        // The fake holds a single peer address, so it is set before the event is handled, and a
        // later Connect replaces it. The reclaim tests therefore finish one peer's requests before
        // they connect the next.
        Fake().peerAddress = address;
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        return (*ServerHub::GetConnections())[id];
    }
    // A deactivated networked object pending for the old connection.
    GameObject* Pending(RecordingMigration* migration, const char* name, int32_t oldConnectionId, uint32_t id, int16_t number)
    {
        NetworkIdentity* identity = NewNetworked(name);
        // Deactivated first, because a reclaim of an object that is already active is refused. The
        // object's name is what later shows up in the recorded callbacks.
        identity->GetGameObject()->SetActive(false);
        migration->AddPendingPlayer(identity->GetGameObject(), oldConnectionId, NetObjectId{id}, number);
        return identity->GetGameObject();
    }
    static PlayerReclaimMessage* Reclaim(int32_t oldConnectionId, uint32_t id, int16_t number, std::vector<uint8_t> extra = {})
    {
        PlayerReclaimMessage* reclaim = WireObjects::NewOf<PlayerReclaimMessage>();
        reclaim->formerConnectionId = oldConnectionId;
        reclaim->objectId = NetObjectId{id};
        reclaim->playerNumber = number;
        reclaim->extraSize = static_cast<int32_t>(extra.size());
        // The byte array exists even when there is no extra data; it then has length 0 and
        // extraSize is 0, which leads to the player hook without a reader.
        auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(extra.size()));
        for (size_t i = 0; i < extra.size(); ++i)
            bytes->Data()[i] = extra[i];
        Tarnix::Collector::Store(&reclaim->extraBytes, bytes);
        return reclaim;
    }
};

TEST_F(Migrations, TheNewHostIsTheLowestConnectionAboveTheOldHostBelow50000)
{
    struct Case
    {
        const char* name;
        std::vector<PeerRecordMessage*> peers;
        bool found;
        int32_t host;
        bool you;
    };
    // In the first case 3 and 5 compete, 2 is passed over as the old host, and 3 wins as the lower
    // id; the recipient is 5, so the answer is not "you". In the last case 4 beats 7 and is the
    // recipient itself. An id of exactly 50000 is already out of range.
    const Case cases[] = {
        {"3, 2 host, 5 you", {Peer(3, false, false), Peer(2, true, false), Peer(5, false, true)}, true, 3, false},
        {"0 and 2 host", {Peer(0, false, false), Peer(2, true, false)}, false, 50000, false},
        {"50000 alone", {Peer(2, true, false), Peer(50000, false, false)}, false, 50000, false},
        {"4 you, 7", {Peer(2, true, false), Peer(7, false, false), Peer(4, false, true)}, true, 4, true},
    };
    RecordingMigration* migration = NewMigration();
    PeerRecordMessage* chosen = nullptr;
    bool you = true;
    // Without a roster the call logs one error and leaves the out parameter null, unlike the
    // failures below.
    EXPECT_FALSE(migration->FindNewHost(chosen, you)) << "no roster";
    EXPECT_EQ(nullptr, chosen);
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    for (const Case& c : cases)
    {
        auto* array = Tarnix::ArrayOf<PeerRecordMessage*>::New(static_cast<int32_t>(c.peers.size()));
        for (size_t i = 0; i < c.peers.size(); ++i)
            Tarnix::Collector::Store(&array->Data()[i], c.peers[i]);
        Tarnix::Collector::Store(&migration->peers, array);
        EXPECT_EQ(c.found, migration->FindNewHost(chosen, you)) << c.name;
        // With a roster, a failed search still hands back a record, a placeholder with id 50000.
        // Callers must go by the returned bool, as a null check on the record would take the
        // placeholder for a host.
        ASSERT_NE(nullptr, chosen) << c.name;
        EXPECT_EQ(c.host, chosen->peerConnectionId) << c.name;
        EXPECT_EQ(c.you, you) << c.name;
    }
}

TEST_F(Migrations, AuthorityChangesKeepTheRosterAndTellOnlyOfChanges)
{
    RecordingMigration* migration = NewMigration();
    Tarnix::Collector::Store(&migration->peers, Roster({Peer(3, false, false, "192.0.2.7", {{9, 0}}), Peer(5, false, true)}));
    // Plays a kind 18 message as a client receives it. The connection is null because the handler
    // works from the ids in the body.
    auto change = [&](int32_t owner, uint32_t id, bool flag) {
        PeerPlayerOwnerMessage* body = WireObjects::NewOf<PeerPlayerOwnerMessage>();
        body->ownerConnectionId = owner;
        body->objectId = NetObjectId{id};
        body->ownerFlag = flag;
        migration->OnPeerAuthorityMessage(Received(18, body, nullptr));
    };
    change(3, 9, true);
    EXPECT_TRUE(RecordingMigration::Take().empty()) << "already listed: no callback";
    EXPECT_EQ(1, migration->peers->Data()[0]->players->GetLength());
    // Object 12 is not in peer 3's list, so there is nothing to remove, yet the callback runs. It
    // reports "none" because no object with that id exists here.
    change(3, 12, false);
    EXPECT_EQ((std::vector<std::string>{"OnAuthorityUpdated none 3 false"}), RecordingMigration::Take()) << "not listed, still told";
    EXPECT_EQ(1, migration->peers->Data()[0]->players->GetLength());
    // Peer 5 started without a players array, so the first gain has to create one. The message
    // carries no player number, so the new entry gets -1.
    change(5, 12, true);
    ASSERT_NE(nullptr, migration->peers->Data()[1]->players);
    EXPECT_EQ(12u, migration->peers->Data()[1]->players->Data()[0].objectId.m_Value);
    EXPECT_EQ(-1, migration->peers->Data()[1]->players->Data()[0].playerNumber);
    change(3, 9, false);
    // Losing the last object leaves an empty array, not a null one.
    EXPECT_EQ(0, migration->peers->Data()[0]->players->GetLength());
    // One call for peer 5 gaining object 12 and one for peer 3 losing object 9; Take emptied the
    // list before both.
    EXPECT_EQ(2u, RecordingMigration::Take().size());
}

TEST_F(Migrations, AReclaimIsGrantedOnlyToTheAddressTheRosterRecorded)
{
    RecordingMigration* migration = NewMigration();
    ASSERT_TRUE(ServerHub::OpenPort(7777));
    // The old host's roster is put in place by hand. The claim below is judged by what it records
    // for old connection 3, the address 192.0.2.7.
    Tarnix::Collector::Store(&migration->formerPeers, Roster({Peer(2, true, false, "host"), Peer(3, false, false, "192.0.2.7", {{9, 0}})}));
    GameObject* player = Pending(migration, "player of 3", 3, 9, 0);
    PeerConnection* stranger = Connect(1, "198.51.100.4");
    migration->OnReconnectRequest(Received(47, Reclaim(3, 9, 0), stranger));
    EXPECT_EQ(1u, Errors().size()) << "another peer's claim is refused";
    ClearLog();
    EXPECT_FALSE(player->GetActiveSelf());
    EXPECT_TRUE(RecordingMigration::Take().empty());
    // A refused claim must leave player slot 0 unused: either there is no such slot or it holds an
    // invalid entry.
    PlayerSlot slot = PlayerSlot::Empty();
    EXPECT_FALSE(stranger->TryGetPlayerSlot(0, slot) && PlayerSlot::IsValid(slot));

    // The rightful peer returns as connection 2, not 3, and 2 was even the old host's id. New ids
    // say nothing about old ones, which is why the request names the former id and the address is
    // compared.
    PeerConnection* owner = Connect(2, "192.0.2.7");
    migration->OnReconnectRequest(Received(47, Reclaim(3, 9, 0), owner));
    EXPECT_EQ((std::vector<std::string>{"OnServerReconnectPlayer player of 3 3 0"}), RecordingMigration::Take());
    EXPECT_TRUE(player->GetActiveSelf());
    ASSERT_TRUE(owner->TryGetPlayerSlot(0, slot));
    EXPECT_EQ(player, slot.gameObject);
    EXPECT_TRUE(Errors().empty());

    // The same claim from the same address fails now, because granting it the first time activated
    // the object.
    migration->OnReconnectRequest(Received(47, Reclaim(3, 9, 0), owner));
    EXPECT_EQ(1u, Errors().size()) << "an active object is not reclaimed twice";
    ClearLog();
}

TEST_F(Migrations, ASlotOfMinusOneGoesToTheObjectHookEvenWithExtraData)
{
    RecordingMigration* migration = NewMigration();
    ASSERT_TRUE(ServerHub::OpenPort(7777));
    // Peer 3 owned a player, object 9 in slot 0, and a plain object, 11 with -1, so both routes
    // are tried for one old connection.
    Tarnix::Collector::Store(&migration->formerPeers, Roster({Peer(3, false, false, "192.0.2.7", {{9, 0}, {11, -1}})}));
    GameObject* thing = Pending(migration, "thing of 3", 3, 11, -1);
    thing->GetComponent<NetworkIdentity>()->ownerAuthority = true;
    GameObject* player = Pending(migration, "player of 3", 3, 9, 0);
    PeerConnection* owner = Connect(1, "192.0.2.7");
    ServerHub::MarkReadyFor(owner);
    // The object hook has no parameter for extra data, so the three bytes do not change the route:
    // -1 decides first. The player's single byte in the next request selects the overload with a
    // reader.
    migration->OnReconnectRequest(Received(47, Reclaim(3, 11, -1, {1, 2, 3}), owner));
    migration->OnReconnectRequest(Received(47, Reclaim(3, 9, 0, {4}), owner));
    EXPECT_EQ((std::vector<std::string>{"OnServerReconnectObject thing of 3 3", "OnServerReconnectPlayer+extra player of 3 3 0"}), RecordingMigration::Take());
    EXPECT_TRUE(thing->GetActiveSelf());
    EXPECT_TRUE(player->GetActiveSelf());
    EXPECT_EQ(std::vector<std::string>{}, Errors());
}

TEST_F(Migrations, AHostSendsEachConnectionTheRosterWithItsOwnId)
{
    RecordingManager* manager = NewComponent<RecordingManager>("manager");
    RecordingMigration* migration = NewMigration();
    // Attached before the host starts, so the component is already there when connections are
    // accepted and the roster is sent.
    manager->AttachMigration(migration);
    ASSERT_NE(nullptr, manager->BeginHost());
    Connect(1, "192.0.2.9");
    std::vector<NetworkingTest::SentMessage> sent = NetworkingTest::TakeSentAfterFlush();
    PeerRosterMessage* roster = nullptr;
    // The roster goes out again as peers come and go, so the loop keeps the last one sent to
    // connection 1. Messages to other connections carry a different recipient id.
    for (const NetworkingTest::SentMessage& message : sent)
        if (message.kind == 11 && message.connectionId == 1)
        {
            auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(message.payload.size()));
            for (size_t i = 0; i < message.payload.size(); ++i)
                bytes->Data()[i] = message.payload[i];
            roster = WireObjects::NewOf<PeerRosterMessage>();
            roster->ReadFrom(PackedIntReader::New(bytes));
        }
    ASSERT_NE(nullptr, roster);
    EXPECT_EQ(1, roster->recipientConnectionId);
    ASSERT_EQ(2, roster->peerRecords->GetLength());
    PeerRecordMessage* host = roster->peerRecords->Data()[0];
    PeerRecordMessage* remote = roster->peerRecords->Data()[1];
    EXPECT_EQ(0, host->peerConnectionId);
    EXPECT_TRUE(host->isHostPeer);
    // The host lists its own listening port, the one others would reach it on, while the remote's
    // port comes from the transport.
    EXPECT_EQ(ServerHub::GetListenPort(), host->peerPort);
    EXPECT_EQ(1, remote->peerConnectionId);
    EXPECT_FALSE(remote->isHostPeer);
    EXPECT_EQ("192.0.2.9", Tarnix::Utf8Of(remote->peerAddress)) << "from the transport's connection information";
    EXPECT_EQ(4000, remote->peerPort);

    // The local client handles its messages in a frame. Without this step the component would have
    // no roster, and EndHost could not tell that another peer remains.
    NetworkIdentity::RunFrame();
    ASSERT_NE(nullptr, migration->peers) << "the host's own client hears the roster too";
    manager->EndHost();
    EXPECT_TRUE(migration->hostWasShutdown) << "two peers: someone can take over";
    ClearLog();
}

TEST_F(Migrations, AClientThatLostItsHostKeepsThePlayersPending)
{
    RecordingMigration* migration = NewMigration();
    NetworkIdentity* other = NewNetworked("other player");
    // Object 9 is made known to this client and object 44 is not, so the roster below names one
    // object that can be found and one that cannot.
    ClientWorld::StoreSpawnedObject(NetObjectId{9}, other->GetGameObject());
    ClientPeer* client = ClientPeer::New();
    migration->AttachClient(client, nullptr);
    // The loss is noted even when the call declines to take over, so disconnectedFromHost alone
    // does not mean that a migration is under way.
    EXPECT_FALSE(migration->HostLostOnClient(nullptr)) << "no roster yet";
    EXPECT_TRUE(migration->disconnectedFromHost);

    Tarnix::Collector::Store(&migration->peers, Roster({Peer(0, true, false), Peer(3, false, false, "192.0.2.7", {{9, 0}, {44, -1}}), Peer(4, false, true)}));
    // Set by hand, since no roster message was handled here. It matches the record marked as the
    // recipient, id 4.
    migration->oldServerConnectionId = 4;
    EXPECT_TRUE(migration->HostLostOnClient(nullptr)) << "the default choice stays in the scene";
    EXPECT_FALSE(other->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(other->GetGameObject(), migration->FindPendingPlayer(3, NetObjectId{9}, 0));
    // The lookup compares the player number as well as the two ids, so slot 1 does not find the
    // object kept for slot 0.
    EXPECT_EQ(nullptr, migration->FindPendingPlayer(3, NetObjectId{9}, 1));
    EXPECT_EQ(1u, Warnings().size()) << "object 44 is not on this client";
    ClearLog();
    migration->RemovePendingPlayer(3);
    EXPECT_EQ(nullptr, migration->FindPendingPlayer(3, NetObjectId{9}, 0));

    // With migration switched off the loss is refused with an error, although a roster is present.
    migration->hostMigration = false;
    EXPECT_FALSE(migration->HostLostOnClient(nullptr));
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    client->Stop();
}

TEST_F(Migrations, ThePanelDrawsOnlyWhenShownAndAfterALoss)
{
    RecordingMigration* migration = NewMigration();
    migration->DrawPanel();
    EXPECT_TRUE(Panel().drawn.empty()) << "nothing lost";
    migration->disconnectedFromHost = true;
    migration->DrawPanel();
    EXPECT_TRUE(Panel().drawn.empty()) << "a client that never had a roster id";
    migration->oldServerConnectionId = 4;
    migration->showGUI = false;
    migration->DrawPanel();
    EXPECT_TRUE(Panel().drawn.empty()) << "hidden";
    migration->showGUI = true;
    migration->DrawPanel();
    // Rows are 25 apart, starting at offsetY 300: the label at 300, then buttons at 325 and 350.
    EXPECT_EQ((std::vector<std::string>{"label 10 300 200 40 Lost the host; old connection 4", "button 10 325 200 20 Pick the new host",
                                        "button 10 350 200 20 Leave the game"}),
              Panel().drawn);

    Panel().drawn.clear();
    Tarnix::Collector::Store(&migration->peers, Roster({Peer(2, true, false), Peer(3, false, false, "192.0.2.3"), Peer(4, false, true)}));
    // Clicks are queued by caption and take effect when the next draw reaches that button. Peer 3
    // is the lowest candidate and the recipient is 4, so this client waits to reconnect instead of
    // hosting.
    Panel().clicks.push_back("Pick the new host");
    migration->DrawPanel();
    EXPECT_TRUE(migration->waitingReconnectToNewHost);
    EXPECT_EQ("192.0.2.3", Tarnix::Utf8Of(migration->newHostAddress));
    Panel().drawn.clear();
    // The choice shows from the next draw on. The address label takes the row at 325 and pushes
    // the buttons to 350 and 375.
    migration->DrawPanel();
    EXPECT_EQ((std::vector<std::string>{"label 10 300 200 40 Lost the host; old connection 4", "label 10 325 200 40 The new host is 192.0.2.3",
                                        "button 10 350 200 20 Reconnect to the new host", "button 10 375 200 20 Leave the game"}),
              Panel().drawn);
}
TEST_F(Migrations, TheOldHostsPanelPicksAnotherHostAndLeaves)
{
    RecordingManager* manager = NewComponent<RecordingManager>("manager");
    RecordingMigration* migration = NewMigration();
    manager->AttachMigration(migration);
    // Only the host itself is listed, so there is no one to migrate to and the shutdown flag stays
    // false.
    Tarnix::Collector::Store(&migration->peers, Roster({Peer(0, true, false, "host")}));
    migration->HostLostOnHost();
    EXPECT_FALSE(migration->hostWasShutdown) << "a host alone has nobody to hand over to";

    // Peer 4 comes before peer 2 on purpose: 2 must win by its id, not by its place in the roster.
    Tarnix::Collector::Store(&migration->peers, Roster({Peer(0, true, true, "host"), Peer(4, false, false, "192.0.2.4"), Peer(2, false, false, "192.0.2.2")}));
    migration->HostLostOnHost();
    ASSERT_TRUE(migration->hostWasShutdown);
    migration->oldServerConnectionId = 0;
    migration->DrawPanel();
    EXPECT_EQ((std::vector<std::string>{"label 10 300 200 40 Host shut down; old connection 0", "button 10 325 200 20 Pick the new host",
                                        "button 10 350 200 20 Leave the game"}),
              Panel().drawn);
    Panel().drawn.clear();
    Panel().clicks.push_back("Pick the new host");
    migration->DrawPanel();
    EXPECT_TRUE(migration->waitingReconnectToNewHost);
    EXPECT_EQ("192.0.2.2", Tarnix::Utf8Of(migration->newHostAddress)) << "the lowest id";
    Panel().drawn.clear();
    migration->DrawPanel();
    // Item 0 is the status label, so item 1 is the first button. Unlike the client's panel, no
    // address label comes between them.
    EXPECT_EQ("button 10 325 200 20 Reconnect as client", Panel().drawn[1]);

    // A server has to be running again, or the later check that leaving stops it would prove
    // nothing.
    ASSERT_TRUE(manager->BeginServer());
    Panel().clicks.push_back("Leave the game");
    migration->DrawPanel();
    EXPECT_FALSE(ServerHub::IsActive()) << "leaving stops the host";
    EXPECT_FALSE(migration->hostWasShutdown);
    EXPECT_EQ(migration, manager->hostMigration) << "the reset links the component again";
    ClearLog();
}
} // namespace NetworkMigrationManagerTest
