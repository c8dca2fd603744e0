// The connection server over the fake transport layer: listening with the default topology,
// the connect, data and disconnect events with and without errors, a reused connection id, a
// failing handler on one connection while another's data arrives in the same poll, look-ups;
// and the connection table.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Peers/ConnectionServer.h"
#include "Scripts/Engine/Networking/Peers/ConnectionTable.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace ConnectionServerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::Frame;
using NetworkingTest::PeerProbe;
using NetworkingTest::ProbeHandler;
using NetworkingTest::RecordingServer;

// Gives each test a server that is already listening on the fake transport, with probe handlers
// that record what reaches them. The helpers only queue events under the server's current hostId;
// nothing is handled until Poll drains that queue, so several events can be lined up for one poll.
class ConnectionServers : public NetworkingTest::PeersTest
{
protected:
    void SetUp() override
    {
        PeersTest::SetUp();
        server = RecordingServer::New();
        probe = PeerProbe::New();
        // In the records below, kind 32 follows ConnectionOpened and kind 33 follows
        // ConnectionClosed, both with an empty payload. Kind 40 serves as ordinary data, and the
        // handler for kind 44 fails on purpose.
        server->SetHandler(32, ProbeHandler(probe, "Record"));
        server->SetHandler(33, ProbeHandler(probe, "Record"));
        server->SetHandler(40, ProbeHandler(probe, "Record"));
        server->SetHandler(44, ProbeHandler(probe, "Throw"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid hostId.
        ASSERT_TRUE(server->BeginListening(7777));
        // Take hands over the record and empties it, so each later Take shows only what happened
        // since the one before.
        PeerProbe::Take();
    }
    void TearDown() override
    {
        server->StopListening();
        PeersTest::TearDown();
    }
    void Connect(int32_t id, uint8_t error = 0) { Fake().Push(server->hostId, FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, error}); }
    void Disconnect(int32_t id, uint8_t error = 0) { Fake().Push(server->hostId, FakeEvent{TransportEventType::DisconnectEvent, id, 0, {}, error}); }
    RecordingServer* server = nullptr;
    PeerProbe* probe = nullptr;
};

TEST_F(ConnectionServers, ListensWithTheDefaultTopology)
{
    EXPECT_EQ((std::vector<std::string>{"AddHost 8 7777 null -> 0"}), Fake().Calls("AddHost"));
    // A channel's position in the config is its id, so the order matters: 0 is the sequenced
    // reliable channel, 1 the unreliable one.
    EXPECT_EQ(2, server->topology->m_DefConfig->GetChannelCount());
    EXPECT_EQ(QosType::ReliableSequenced, server->topology->m_DefConfig->GetChannel(0));
    EXPECT_EQ(QosType::Unreliable, server->topology->m_DefConfig->GetChannel(1));
    EXPECT_EQ(65535, server->receiveBuffer->GetLength());
    EXPECT_EQ(1u, Fake().Calls("Init").size());
    // A refused host: false, no log.
    ConnectionServer* refused = ConnectionServer::New();
    // Set only now, after the fixture's server got its host, so the refusal meets the second
    // server alone.
    Fake().refuseHosts = true;
    TestLogCapture log;
    EXPECT_FALSE(refused->BeginListening(7778));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(ConnectionServers, ConnectsFileConnectionsAtTheirIds)
{
    // An id of 5 on an empty list grows it to six slots, with 0 to 4 left null. The list is
    // indexed by connection id, so its count is not the number of live connections.
    Connect(5);
    server->Poll();
    ASSERT_EQ(6, server->connectionList->Count());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(nullptr, server->LookupConnection(i));
    PeerConnection* connection = server->LookupConnection(5);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(5, connection->transportConnectionId);
    EXPECT_EQ("192.0.2.7", Tarnix::Utf8Of(connection->remoteAddress));
    // One send buffer for each of the two channels in the default topology.
    EXPECT_EQ(2, connection->channelBuffers->GetLength());
    EXPECT_EQ((std::vector<std::string>{"ConnectionOpened 5", "kind 32 connection 5 channel 0 payload "}), PeerProbe::Take());
    // Ids on either side of the list, -1 and 6, give null.
    EXPECT_EQ(nullptr, server->LookupConnection(-1));
    EXPECT_EQ(nullptr, server->LookupConnection(6));

    // A connect that carries an error reaches ConnectFailed with the raw id and error, and no
    // connection is filed for it.
    Connect(6, 9);
    server->Poll();
    EXPECT_EQ((std::vector<std::string>{"ConnectFailed 6 9"}), PeerProbe::Take());
    EXPECT_EQ(nullptr, server->LookupConnection(6));
}

TEST_F(ConnectionServers, DisconnectsWithTimeoutCloseOthersOnlyFail)
{
    Connect(1);
    Connect(2);
    server->Poll();
    PeerProbe::Take();
    // Fetched before the poll, because both slots are empty afterwards and a look-up would give
    // null.
    PeerConnection* first = server->LookupConnection(1);
    PeerConnection* second = server->LookupConnection(2);
    Disconnect(1, 6);
    Disconnect(2, 5);
    server->Poll();
    // Error 6 is handled as an ordinary close, with ConnectionClosed and then the kind 33 handler.
    // Error 5 goes to DisconnectFailed alone, yet its slot is emptied too.
    EXPECT_EQ((std::vector<std::string>{"ConnectionClosed 1", "kind 33 connection 1 channel 0 payload ", "DisconnectFailed 2 5"}), PeerProbe::Take());
    EXPECT_EQ(nullptr, server->LookupConnection(1));
    EXPECT_EQ(nullptr, server->LookupConnection(2));
    EXPECT_TRUE(first->isClosed);
    EXPECT_FALSE(second->isClosed);
    // The failed connection keeps the event's error for whoever still holds it, and is not marked
    // closed. That is why the transport sees one Disconnect call, for connection 1.
    EXPECT_EQ(5, second->transportError);
    EXPECT_EQ((std::vector<std::string>{"Disconnect 0 1"}), Fake().Calls("Disconnect"));
    // A disconnect of an id that holds nothing is ignored.
    Disconnect(9);
    server->Poll();
    EXPECT_TRUE(PeerProbe::Take().empty());
}

TEST_F(ConnectionServers, DataWithAnErrorFailsAndDataWithoutReachesTheConnection)
{
    Connect(1);
    server->Poll();
    PeerProbe::Take();
    // Both packets wait for the same poll. The one with error 3 goes to DataFailed and its payload
    // 07 is never handled; the next one is delivered as usual.
    Fake().PushData(server->hostId, 1, 1, Frame(40, {7}), 3);
    Fake().PushData(server->hostId, 1, 1, Frame(40, {8}));
    server->Poll();
    EXPECT_EQ((std::vector<std::string>{"DataFailed 1 3", "kind 40 connection 1 channel 1 payload 08"}), PeerProbe::Take());
    // The earlier error 3 does not remain on the connection after the good packet.
    EXPECT_EQ(0, server->LookupConnection(1)->transportError);
    TestLogCapture log;
    // Id 4 holds no connection, so the data has nowhere to go and one error is logged. The capture
    // starts just before, which leaves the earlier events out of the count.
    Fake().PushData(server->hostId, 4, 0, Frame(40, {9}));
    server->Poll();
    EXPECT_EQ(1u, ScriptKitTest::Errors(log).size());
}

TEST_F(ConnectionServers, AReusedIdClosesAndDisposesTheOldConnectionFirst)
{
    Connect(2);
    server->Poll();
    PeerConnection* old = server->LookupConnection(2);
    PeerProbe::Take();
    // The same id connects again with no disconnect event in between.
    Connect(2);
    server->Poll();
    PeerConnection* replacement = server->LookupConnection(2);
    ASSERT_NE(old, replacement);
    EXPECT_TRUE(old->isClosed);
    EXPECT_TRUE(old->isDisposed);
    EXPECT_FALSE(replacement->isClosed);
    // The old connection's closing is reported in full before the new one's opening, so a subclass
    // that keeps state by id can drop the old entry before it adds the new one.
    EXPECT_EQ((std::vector<std::string>{"ConnectionClosed 2", "kind 33 connection 2 channel 0 payload ", "ConnectionOpened 2",
                                        "kind 32 connection 2 channel 0 payload "}),
              PeerProbe::Take());
    EXPECT_EQ((std::vector<std::string>{"Disconnect 0 2"}), Fake().Calls("Disconnect"));
}

TEST_F(ConnectionServers, AFailingPacketClosesItsConnectionAndThePollGoesOn)
{
    Connect(1);
    Connect(2);
    server->Poll();
    PeerProbe::Take();
    TestLogCapture log;
    Fake().PushData(server->hostId, 1, 0, Frame(44, {}));
    // Malformed: the length runs past the received bytes.
    Fake().PushData(server->hostId, 2, 0, {9, 0, 40, 0, 1});
    // Queued behind both failures, so its records show that the poll went on after each of them.
    Connect(3);
    Fake().PushData(server->hostId, 3, 0, Frame(40, {3}));
    server->Poll();
    // The failing handler records its packet before it throws, so connection 1 shows kind 44 and
    // then its closing. Connection 2 shows only its closing: the packet claims a length of 9 in a
    // block of five bytes, and no handler is run for it.
    EXPECT_EQ((std::vector<std::string>{"kind 44 connection 1 channel 0 payload ", "ConnectionClosed 1", "kind 33 connection 1 channel 0 payload ",
                                        "ConnectionClosed 2", "kind 33 connection 2 channel 0 payload ", "ConnectionOpened 3",
                                        "kind 32 connection 3 channel 0 payload ", "kind 40 connection 3 channel 0 payload 03"}),
              PeerProbe::Take());
    // One error for each failed connection; the assertion also protects the index on the following
    // line.
    ASSERT_EQ(2u, ScriptKitTest::Errors(log).size());
    EXPECT_NE(std::string::npos, ScriptKitTest::Errors(log)[0].find("A received packet failed on connection 1; the connection is closed: the handler failed"));
    EXPECT_EQ(nullptr, server->LookupConnection(1));
    EXPECT_EQ(nullptr, server->LookupConnection(2));
    EXPECT_NE(nullptr, server->LookupConnection(3));
}

TEST_F(ConnectionServers, HandlersThatDestroyTheirConnectionOrStopTheServer)
{
    // The opening handler disposes its connection: the poll goes on to the next event.
    server->SetHandler(32, ProbeHandler(probe, "DisposeConnection"));
    Connect(1);
    // Already queued when the opening handler disposes connection 1. The record shows it still
    // reaches the kind 40 handler.
    Fake().PushData(server->hostId, 1, 0, Frame(40, {1}));
    Connect(2);
    server->Poll();
    EXPECT_EQ((std::vector<std::string>{"ConnectionOpened 1", "kind 32 connection 1 channel 0 payload ", "kind 40 connection 1 channel 0 payload 01",
                                        "ConnectionOpened 2", "kind 32 connection 2 channel 0 payload "}),
              PeerProbe::Take());
    // Disposal by a handler leaves the slot filled, so a look-up can return a disposed connection.
    EXPECT_TRUE(server->LookupConnection(2)->isDisposed);
    // Without a host the poll takes nothing: what is left waits.
    Fake().PushData(server->hostId, 2, 0, Frame(40, {2}));
    // Saved before the stop, so that the waiting event can be found under the host it was queued
    // for.
    const int32_t host = server->hostId;
    server->StopListening();
    server->Poll();
    EXPECT_TRUE(PeerProbe::Take().empty());
    EXPECT_EQ(1u, Fake().events[host].size());
    // Listening can begin again after a stop, and TearDown then has a running server to stop.
    ASSERT_TRUE(server->BeginListening(7777));
}

TEST_F(ConnectionServers, PlaceAndClearConnections)
{
    PeerConnection* placed = PeerConnection::New();
    placed->transportConnectionId = 3;
    EXPECT_TRUE(server->PlaceConnection(placed));
    // Placing a connection also gives it the server's own handler table, the same object and not a
    // copy.
    EXPECT_EQ(server->handlerTable, placed->handlerTable);
    PeerConnection* second = PeerConnection::New();
    second->transportConnectionId = 3;
    // An occupied slot is refused, not replaced as it is when a connect event reuses an id.
    EXPECT_FALSE(server->PlaceConnection(second));
    EXPECT_FALSE(server->ClearConnectionSlot(-1));
    // The slots run from 0 to 3 here, so 4 is the first id past the end.
    EXPECT_FALSE(server->ClearConnectionSlot(4));
    EXPECT_TRUE(server->ClearConnectionSlot(3));
    EXPECT_EQ(nullptr, server->LookupConnection(3));
    server->PlaceConnection(second);
    server->DropAllConnections();
    EXPECT_TRUE(second->isDisposed);
    // DropAllConnections disposes the connection but does not empty its slot.
    EXPECT_EQ(second, server->LookupConnection(3));
}

TEST(ConnectionTable, IndicesForLocalAndRemoteConnections)
{
    ConnectionTable* table = ConnectionTable::New();
    PeerConnection* a = PeerConnection::New();
    PeerConnection* b = PeerConnection::New();
    PeerConnection* c = PeerConnection::New();
    PeerConnection* d = PeerConnection::New();
    EXPECT_EQ(0, table->GetLowestIndex());
    // Local indices count down from -1, and AppendLocal writes each one into the connection as
    // well.
    EXPECT_EQ(-1, table->AppendLocal(a));
    EXPECT_EQ(-2, table->AppendLocal(b));
    EXPECT_EQ(-1, a->transportConnectionId);
    EXPECT_EQ(-2, b->transportConnectionId);
    EXPECT_EQ(-2, table->GetLowestIndex());
    EXPECT_EQ(b, table->At(-2));
    // Connection a is filed at -1, but the quiet look-up covers remote indices only.
    EXPECT_EQ(nullptr, table->AtQuiet(-1));
    TestLogCapture log;
    EXPECT_EQ(3, table->PutAt(3, c));
    // Filing at 3 created the empty slots 0 to 2 as well, hence a count of 4.
    EXPECT_EQ(4, table->GetRemoteCount());
    EXPECT_EQ(-1, table->PutAt(3, d));
    EXPECT_EQ(-1, table->PutAt(-1, d));
    EXPECT_EQ(nullptr, table->At(4));
    // One warning each for the taken index 3, the negative index and the look-up at 4.
    EXPECT_EQ(3u, log.Count());
    EXPECT_EQ(c, table->AtQuiet(3));
    table->ClearAt(3);
    EXPECT_EQ(nullptr, table->At(3));
    // Clearing empties the slot without shortening the list.
    EXPECT_EQ(4, table->GetRemoteCount());

    GameObject* player = GameObject::New(Tarnix::String::New("Player"));
    b->PutPlayerSlot(PlayerSlot{1, nullptr, player});
    PeerConnection* owner = nullptr;
    EXPECT_TRUE(table->FindPlayerOwner(player, owner));
    EXPECT_EQ(b, owner);
    // Once the player is destroyed the search finds no owner, and the out parameter goes from b
    // back to null.
    TrelmEngine::Object::DestroyImmediate(player);
    EXPECT_FALSE(table->FindPlayerOwner(player, owner));
    EXPECT_EQ(nullptr, owner);
}
} // namespace ConnectionServerTest
