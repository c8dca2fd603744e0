// The lobby over the fake transport and the fake scene loads: seats and refusals (kind 45), the
// ready protocol (kind 43) and the start within the last ready request, a removal that unreadies
// everyone, scene-loaded reports (kind 44) queued until the server's own switch, the return to
// the lobby, the validation and the player panel.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/LobbyTestScripts.h"
#include "Scripts/Engine/Networking/Components/LobbyTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyManager.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyPlayer.h"
#include "Scripts/Engine/Networking/Components/PanelTestSupport.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkLobbyManagerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::KindsTo;
using NetworkingTest::SceneLoads;
using NetworkingTest::TakeSentAfterFlush;
// Drives the lobby manager through a fake transport and fake scene loads, mostly from the server's
// side. The fixture builds a configured manager, and its helpers push connections and messages
// into the transport and run one server frame, so the handlers have finished when a helper
// returns. Tests then look at the seats, the players, the log and the message kinds sent to a
// connection. Sent messages, drawn widgets and started scenes pile up in shared recorders, so they
// are emptied before the step under test. A started scene load is only recorded; a test completes
// it by setting the loaded scene and calling the manager's hook itself.
typedef std::vector<uint8_t> Bytes;

// The usual order is NewLobby, any changed settings, BeginServer, Connect, Request and then Ready.
// Settings such as playersPerConnection are changed before BeginServer.
class Lobbies : public NetworkingTest::SessionTest
{
protected:
    // The type parameter lets a test use a subclass, such as one that destroys itself in a
    // callback. The game player template stays unset, so tests that promote a player must supply
    // one, and a starting client logs its absence.
    template<class M = NetworkLobbyManager>
    M* NewLobby()
    {
        M* manager = NewComponent<M>("lobby manager");
        manager->SetLobbySceneName(Tarnix::String::New("lobby"));
        Tarnix::Collector::Store(&manager->gameSceneName, Tarnix::String::New("game"));
        NetworkIdentity* identity = NewNetworked("lobby player", 0);
        NetworkLobbyPlayer* player = identity->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
        // Inactive, so that the template does not take part in the scene as a player of its own.
        identity->GetGameObject()->SetActive(false);
        Tarnix::Collector::Store(&manager->lobbyPlayerTemplate, player);
        // InLobbyScene goes by the loaded scene. With another name here, new connections would be
        // closed and player requests left unanswered.
        SceneLoads().loadedScene = "lobby";
        return manager;
    }
    // Has a network identity but no NetworkLobbyPlayer, which is how a test tells its clone from a
    // lobby player.
    GameObject* GameTemplate()
    {
        GameObject* object = NewNetworked("game player", 0)->GetGameObject();
        object->SetActive(false);
        return object;
    }
    PeerConnection* Connect(int32_t id)
    {
        // The event only waits in the fake transport until the FrameUpdate below takes it up; the
        // connection does not exist before that.
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        // Connections are indexed by their transport id, so the id given to the event is also the
        // place to look.
        PeerConnection* connection = (*ServerHub::GetConnections())[id];
        // Set by hand, as there is no real client at the other end to report itself ready.
        connection->readyToReceive = true;
        return connection;
    }
    // The connection's player under the number, made by the lobby; tracked for the clean-up.
    GameObject* Request(NetworkLobbyManager* manager, PeerConnection* connection, int16_t number)
    {
        // Calls the server's hook directly instead of sending a request message. A refusal shows
        // as a null result, because the connection then has no slot with that number.
        manager->OnServerPlayerRequested(connection, number);
        PlayerSlot slot = PlayerSlot::Empty();
        if (!connection->TryGetPlayerSlot(number, slot))
            return nullptr;
        gameObjects.push_back(slot.gameObject->GetInstanceID());
        return slot.gameObject;
    }
    // Looks up who holds the number now, without asking for a player; the holder changes when a
    // lobby player is promoted or brought back.
    GameObject* PlayerOf(PeerConnection* connection, int16_t number)
    {
        PlayerSlot slot = PlayerSlot::Empty();
        return connection->TryGetPlayerSlot(number, slot) ? slot.gameObject : nullptr;
    }
    // Frames the body with its kind as a client would, then lets one server frame deliver it.
    // Whatever the handler does, a scene switch included, has happened on return.
    static void Receive(PeerConnection* from, int16_t kind, MessageBody* body)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->BeginMessage(kind);
        body->WriteTo(writer);
        writer->EndMessage();
        Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
        Fake().PushData(ServerHub::GetHostId(), from->transportConnectionId, 0, Bytes(bytes->Data(), bytes->Data() + bytes->GetLength()));
        ServerHub::FrameUpdate();
    }
    static void Ready(PeerConnection* from, int16_t number, bool ready)
    {
        LobbyReadyMessage* body = WireObjects::NewOf<LobbyReadyMessage>();
        // A ready request names the sender's player number here, not a seat. The two can differ:
        // the first player of the second connection has number 0 but sits in seat 1.
        body->slot = static_cast<uint8_t>(number);
        body->isReady = ready;
        Receive(from, 43, body);
    }
    static bool IsReady(GameObject* player) { return player->GetComponent<NetworkLobbyPlayer>()->isReadyToStart; }
    // Searches all loads started so far, so a test that repeats its steps must clear the list in
    // between.
    static bool SwitchedTo(const char* scene)
    {
        for (const std::string& started : SceneLoads().started)
            if (started == scene)
                return true;
        return false;
    }
};

TEST_F(Lobbies, AFullLobbyStillAcceptsAConnectionButRefusesItsPlayer)
{
    NetworkLobbyManager* manager = NewLobby();
    ASSERT_TRUE(manager->BeginServer());
    ASSERT_EQ(4, manager->seats->GetLength());
    // Four connections with one player each, because the default setting allows a connection a
    // single player.
    for (int32_t id = 1; id <= 4; ++id)
        ASSERT_NE(nullptr, Request(manager, Connect(id), 0)) << id;
    EXPECT_EQ(NetworkLobbyManager::kNoSeat, manager->FindFreeSeat());
    // Seats are handed out from the lowest free index up, and each player carries the index of its
    // own seat.
    for (uint8_t seat = 0; seat < 4; ++seat)
        EXPECT_EQ(seat, (*manager->seats)[seat]->seatIndex);
    TakeSentAfterFlush();

    // The check at connection time lets a fifth peer in while the player count is not above the
    // capacity. The refusal comes only when that peer asks for a player and no seat is left.
    PeerConnection* fifth = Connect(5);
    EXPECT_TRUE(Fake().Calls("Disconnect").empty()) << "four players are not more than four seats";
    TakeSentAfterFlush();
    EXPECT_EQ(nullptr, Request(manager, fifth, 0));
    EXPECT_EQ((std::vector<int16_t>{45}), KindsTo(TakeSentAfterFlush(), 5));
    EXPECT_EQ((std::vector<std::string>{LobbyTexts::kNoFreeSeat}), Warnings());
}

TEST_F(Lobbies, AConnectionMayAddOnlyPlayersPerConnectionPlayers)
{
    NetworkLobbyManager* manager = NewLobby();
    ASSERT_TRUE(manager->BeginServer());
    PeerConnection* connection = Connect(1);
    ASSERT_NE(nullptr, Request(manager, connection, 0));
    TakeSentAfterFlush();
    EXPECT_EQ(nullptr, Request(manager, connection, 1));
    EXPECT_EQ((std::vector<int16_t>{45}), KindsTo(TakeSentAfterFlush(), 1));
    // Seat 1 is still free, so the refusal came from the limit per connection and not from a full
    // lobby.
    EXPECT_EQ(1, manager->FindFreeSeat()) << "seats were free";

    // Only the scene differs from here on: the same steps now lead to a closed connection and no
    // player.
    SceneLoads().loadedScene = "elsewhere";
    PeerConnection* late = Connect(2);
    EXPECT_EQ(nullptr, Request(manager, late, 0)) << "outside the lobby scene: no answer";
    EXPECT_FALSE(Fake().Calls("Disconnect").empty()) << "a connection arriving outside the lobby is closed";
}

TEST_F(Lobbies, TwoReadyPlayersForTwoConnectionsStartTheGameWithinTheLastReadyRequest)
{
    struct Case
    {
        int32_t needed;
        bool starts;
    };
    // Two players get ready in both cases. With 0 needed, two ready players for two connections
    // are enough; with 3 needed, two fall short and the game must not start.
    for (Case c : {Case{0, true}, Case{3, false}})
    {
        NetworkLobbyManager* manager = NewLobby();
        manager->playersPerConnection = 2;
        manager->playersNeededToStart = c.needed;
        // SwitchedTo looks through the whole list, so a start left from the previous case would
        // make this one pass or fail wrongly.
        SceneLoads().started.clear();
        ASSERT_TRUE(manager->BeginServer());
        PeerConnection* pair = Connect(1);
        PeerConnection* single = Connect(2);
        GameObject* first = Request(manager, pair, 0);
        // This second player is never declared ready. The first case still starts, so not every
        // seated player has to be ready.
        Request(manager, pair, 1);
        GameObject* third = Request(manager, single, 0);
        Ready(pair, 0, true);
        EXPECT_TRUE(IsReady(first));
        EXPECT_FALSE(SwitchedTo("game")) << "one ready player, two connections";
        Ready(single, 0, true);
        EXPECT_TRUE(IsReady(third));
        EXPECT_EQ(c.starts, SwitchedTo("game")) << "needed " << c.needed;
        // The server is ended and its manager destroyed, so that the next case begins with fresh
        // seats and can use connection ids 1 and 2 again.
        manager->EndServer();
        TrelmEngine::Object::DestroyImmediate(manager->GetGameObject());
    }
}

TEST_F(Lobbies, AReadyRequestForAPlayerTheSenderLacksIsAnError)
{
    NetworkLobbyManager* manager = NewLobby();
    ASSERT_TRUE(manager->BeginServer());
    PeerConnection* connection = Connect(1);
    Request(manager, connection, 0);
    // The connection has only player 0, so number 3 matches none of its slots; the error text ends
    // with the number asked for.
    Ready(connection, 3, true);
    EXPECT_EQ((std::vector<std::string>{std::string(LobbyTexts::kReadyUnknownPlayer) + "3"}), Errors());
}

TEST_F(Lobbies, RemovingAPlayerUnreadiesEveryoneElse)
{
    NetworkLobbyManager* manager = NewLobby();
    // Four needed keeps two ready players from starting the game, which would otherwise happen
    // before the removal is tested.
    manager->playersNeededToStart = 4;
    ASSERT_TRUE(manager->BeginServer());
    PeerConnection* a = Connect(1);
    PeerConnection* b = Connect(2);
    GameObject* leaving = Request(manager, a, 0);
    GameObject* staying = Request(manager, b, 0);
    Ready(a, 0, true);
    Ready(b, 0, true);
    ASSERT_TRUE(IsReady(staying));
    // Drops the messages sent so far, the ready broadcasts included, so that the lists below hold
    // only what the removal sends.
    TakeSentAfterFlush();

    PlayerSlot slot = PlayerSlot::Empty();
    ASSERT_TRUE(a->TryGetPlayerSlot(0, slot));
    manager->OnServerPlayerRemoval(a, slot);
    EXPECT_FALSE(IsReady(staying));
    // The leaving player came first and so held seat 0, which is now the lowest free one again.
    EXPECT_EQ(0, manager->FindFreeSeat()) << "the seat is free again";
    std::vector<NetworkingTest::SentMessage> sent = TakeSentAfterFlush();
    EXPECT_EQ((std::vector<int16_t>{1, 43}), KindsTo(sent, 2)) << "the removed player's destruction, then the other seat not ready";
    // The connection that lost its player is still connected and gets the same two messages.
    EXPECT_EQ((std::vector<int16_t>{1, 43}), KindsTo(sent, 1));
    (void)leaving;
}

TEST_F(Lobbies, ASceneLoadedReportBeforeTheServersSwitchWaitsForIt)
{
    NetworkLobbyManager* manager = NewLobby();
    // Promotion clones this template; it has to be set before the report can turn the lobby player
    // into a game player.
    manager->gamePlayerTemplate = GameTemplate();
    ASSERT_TRUE(manager->BeginServer());
    PeerConnection* connection = Connect(1);
    GameObject* lobbyPlayer = Request(manager, connection, 0);
    // One ready player is enough here, as there is a single connection.
    Ready(connection, 0, true);
    ASSERT_TRUE(SwitchedTo("game"));

    NumberMessage* report = WireObjects::NewOf<NumberMessage>();
    // The number in the report is the player number whose client finished loading, here 0.
    report->Ctor(0);
    Receive(connection, 44, report);
    // The load has been started but the loaded scene is still the lobby, so the report is kept in
    // the waiting list and the lobby player stays in its slot.
    EXPECT_EQ(1, manager->playersAwaitingScene->Count()) << "the server still shows the lobby";
    EXPECT_EQ(lobbyPlayer, PlayerOf(connection, 0));

    // These two steps stand for the server's load finishing. The name must change before the hook
    // runs, since the manager checks which scene is loaded.
    SceneLoads().loadedScene = "game";
    manager->OnServerSceneSwitched(Tarnix::String::New("game"));
    GameObject* gamePlayer = PlayerOf(connection, 0);
    ASSERT_NE(nullptr, gamePlayer);
    // The manager made this object while working off its waiting list, not through Request, so the
    // test has to track it for the clean-up itself.
    gameObjects.push_back(gamePlayer->GetInstanceID());
    EXPECT_NE(lobbyPlayer, gamePlayer);
    EXPECT_EQ(nullptr, gamePlayer->GetComponent<NetworkLobbyPlayer>()) << "the game template's clone";
    EXPECT_EQ(0, manager->playersAwaitingScene->Count());

    // Back to the lobby: the game player goes, the lobby player returns not ready.
    const NetObjectId gameId = gamePlayer->GetComponent<NetworkIdentity>()->objectId;
    // Shows that the id leads to the game player beforehand; only then does the null found after
    // the return prove a removal.
    ASSERT_EQ(gamePlayer, ServerHub::ObjectForId(gameId));
    manager->ReturnServerToLobby();
    EXPECT_EQ(lobbyPlayer, PlayerOf(connection, 0));
    EXPECT_EQ(nullptr, ServerHub::ObjectForId(gameId)) << "the game player is withdrawn and destroyed";
    EXPECT_FALSE(IsReady(lobbyPlayer));
    // The earlier load of the game scene is still in the list, so the last entry is the one to
    // look at.
    EXPECT_EQ("lobby", SceneLoads().started.back());
}

TEST_F(Lobbies, ValidationKeepsTheCountsInsideTheCapacity)
{
    NetworkLobbyManager* manager = NewLobby();
    manager->playerCapacity = 0;
    manager->playersPerConnection = 9;
    manager->playersNeededToStart = -1;
    manager->gamePlayerTemplate = NewWrapped("plain");
    manager->OnValidate();
    // The capacity is raised from 0 to 1, and the 9 players per connection come down to that
    // corrected 1, not to the 0 first given. The needed count of -1 rises to 0.
    EXPECT_EQ(1, manager->playerCapacity);
    EXPECT_EQ(1, manager->playersPerConnection);
    EXPECT_EQ(0, manager->playersNeededToStart);
    // An object without a network identity cannot serve as the game player, so validation drops it
    // and logs a warning.
    EXPECT_EQ(nullptr, manager->gamePlayerTemplate);
    EXPECT_EQ((std::vector<std::string>{LobbyTexts::kGameTemplateWithoutIdentity}), Warnings());
    EXPECT_EQ(std::string("lobby"), Tarnix::Utf8Of(manager->disconnectedScene)) << "the lobby scene is the disconnected one";
}

TEST_F(Lobbies, AServerWithoutItsScenesRegistersNoLobbyHandlers)
{
    NetworkLobbyManager* manager = NewLobby();
    Tarnix::Collector::Store(&manager->gameSceneName, Tarnix::String::Empty());
    ASSERT_TRUE(manager->BeginServer()) << "the server itself runs";
    EXPECT_EQ((std::vector<std::string>{LobbyTexts::kNoGameScene}), Errors());
    // Zero seats instead of the usual four: the lobby's part of the server start stopped at the
    // error, although BeginServer succeeded.
    EXPECT_EQ(0, manager->seats->GetLength());
}

TEST_F(Lobbies, TheSeatTwoPanelStandsAtX300WithItsButtons)
{
    // Replaces the real widgets with a recorder for the whole process, which is why the test
    // switches back at its end.
    NetworkingTest::UseRecordedPanel();
    NetworkLobbyManager* manager = NewLobby();
    NetworkIdentity* identity = NewNetworked("seated", 0);
    NetworkLobbyPlayer* player = identity->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
    player->seatIndex = 2;
    identity->isOwnPlayer = true;
    player->OnGUI();
    // The own player gets buttons, in rows 25 apart: y 200, 225 and 250 at x 300 for seat 2.
    EXPECT_EQ((std::vector<std::string>{"label 300 200 90 20 Not Ready", "button 300 225 90 20 START", "button 300 250 90 20 Remove"}),
              NetworkingTest::Panel().drawn);

    NetworkingTest::Panel().drawn.clear();
    player->isReadyToStart = true;
    player->OnGUI();
    // Once ready, the player can only stop being ready; the Remove button is gone.
    EXPECT_EQ((std::vector<std::string>{"label 300 200 90 20 Ready", "button 300 225 90 20 STOP"}), NetworkingTest::Panel().drawn);

    NetworkingTest::Panel().drawn.clear();
    identity->isOwnPlayer = false;
    identity->objectId = NetObjectId{12};
    player->OnGUI();
    // Somebody else's player is shown by its object id and state as plain labels, with no buttons.
    EXPECT_EQ((std::vector<std::string>{"label 300 200 90 20 Player [12]", "label 300 225 90 20 Ready [True]"}), NetworkingTest::Panel().drawn);

    NetworkingTest::Panel().drawn.clear();
    manager->showLobbyWindow = false;
    player->OnGUI();
    EXPECT_TRUE(NetworkingTest::Panel().drawn.empty()) << "the manager's window is off";
    NetworkingTest::UseGuiPanel();
}

TEST_F(Lobbies, ALobbyPlayersStateIsPackedOneSeatAndReady)
{
    NetworkLobbyManager* manager = NewLobby();
    (void)manager;
    NetworkLobbyPlayer* player = NewNetworked("stated", 0)->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
    player->seatIndex = 3;
    player->isReadyToStart = true;
    // The full state and the update are written alike, whatever the flag says.
    for (bool initial : {true, false})
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        EXPECT_TRUE(player->WriteState(writer, initial));
        Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
        // Three bytes, each small value taking one: a leading 1, then seat 3, then 1 for ready.
        EXPECT_EQ((Bytes{1, 3, 1}), Bytes(bytes->Data(), bytes->Data() + bytes->GetLength()));
    }
    NetworkLobbyPlayer* copy = NewNetworked("copy", 0)->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(3);
    // Seat 2 differs from the 3 written above, so the value must come from these bytes.
    bytes->Data()[0] = 1;
    bytes->Data()[1] = 2;
    bytes->Data()[2] = 1;
    copy->ReadState(PackedIntReader::New(bytes), false);
    EXPECT_EQ(2, copy->seatIndex);
    EXPECT_TRUE(copy->isReadyToStart);
}
} // namespace NetworkLobbyManagerTest

namespace NetworkLobbyManagerTest
{
TEST_F(Lobbies, AClientSeatsItsStartingPlayersAndTakesReadyBroadcastsForSeatsItHas)
{
    NetworkLobbyManager* manager = NewLobby();
    manager->OnClientBegun(ClientPeer::New());
    // The client makes its seats from its own playerCapacity, without any word from a server.
    ASSERT_EQ(4, manager->seats->GetLength());
    EXPECT_EQ((std::vector<std::string>{LobbyTexts::kNoGameTemplate}), Errors()) << "the lobby template is registered, the missing one named";
    // Removes the template error, so that the later check lists only errors caused by the
    // broadcasts.
    ClearLog();
    NetworkLobbyPlayer* player = NewNetworked("remote", 0)->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
    player->seatIndex = 1;
    player->isReadyToStart = true;
    // The player finds the manager itself and sits down at its seatIndex, which therefore has to
    // be set beforehand.
    player->OnClientStarted();
    EXPECT_EQ(player, (*manager->seats)[1]);
    EXPECT_FALSE(player->isReadyToStart) << "taking the seat clears the flag";

    // The body is written without the kind and framing that Receive adds, because the handler is
    // called directly with a reader standing at the body.
    auto broadcast = [&](uint8_t seat, bool ready) {
        LobbyReadyMessage* body = WireObjects::NewOf<LobbyReadyMessage>();
        body->slot = seat;
        body->isReady = ready;
        PackedIntWriter* writer = PackedIntWriter::New();
        body->WriteTo(writer);
        ReceivedMessage* message = ReceivedMessage::New();
        message->reader = PackedIntReader::New(writer->CopyUsedBytes());
        manager->HandleReadyBroadcast(message);
    };
    broadcast(1, true);
    EXPECT_TRUE(player->isReadyToStart);
    broadcast(0, true);
    // Seat 0 exists but is empty, while 200 lies beyond the four seats. Both are reported in the
    // same way and change nothing.
    broadcast(200, true);
    EXPECT_EQ((std::vector<std::string>{std::string(LobbyTexts::kReadyUnknownSeat) + "0", std::string(LobbyTexts::kReadyUnknownSeat) + "200"}), Errors());

    manager->EnterLobbyOnClient();
    EXPECT_FALSE(player->isReadyToStart) << "entering the lobby clears every seat's flag";
}
} // namespace NetworkLobbyManagerTest

namespace NetworkLobbyManagerTest
{
TEST_F(Lobbies, ALobbyDestroyedByItsCallbackStopsWhatCalledIt)
{
    using NetworkingTest::DestroyingLobby;
    // Clears the static name also when an ASSERT leaves the test early; otherwise lobbies in later
    // tests would destroy themselves.
    struct Reset
    {
        ~Reset() { DestroyingLobby::s_DestroyIn.clear(); }
    } reset;
    DestroyingLobby* manager = NewLobby<DestroyingLobby>();
    ASSERT_TRUE(manager->BeginServer());
    PeerConnection* connection = Connect(1);
    // Names the callback in which the lobby destroys itself, here in the middle of answering a
    // player request.
    DestroyingLobby::s_DestroyIn = "MakeLobbyPlayerObject";
    EXPECT_EQ(nullptr, Request(manager, connection, 0)) << "no player for a gone lobby";
    EXPECT_FALSE(TrelmEngine::Object::op_Implicit(manager));
    EXPECT_TRUE(Exceptions().empty());

    // A second lobby, this time as a client. The name set above does not concern it, as starting a
    // client makes no lobby player.
    DestroyingLobby* client = NewLobby<DestroyingLobby>();
    client->OnClientBegun(ClientPeer::New());
    ClearLog();
    NetworkLobbyPlayer* seated = NewNetworked("seated", 0)->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
    // Placed in the seat directly, since taking it through OnClientStarted would clear the ready
    // flag the test relies on.
    Tarnix::Collector::StoreReference(&(*client->seats)[0], seated);
    seated->isReadyToStart = true;
    DestroyingLobby::s_DestroyIn = "OnLobbyEntered";
    client->EnterLobbyOnClient();
    // Entering clears the flag of each seated player, so a flag still set shows that the loop
    // stopped before seat 0.
    EXPECT_TRUE(seated->isReadyToStart) << "the seats of a gone lobby are left alone";
    EXPECT_TRUE(Exceptions().empty());
}
} // namespace NetworkLobbyManagerTest

namespace NetworkLobbyManagerTest
{
TEST_F(Lobbies, AClientsLobbyPlayerReportsReadyAndTheGameSceneThroughItsManager)
{
    NetworkLobbyManager* manager = NewLobby();
    Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
    ClientPeer* client = manager->BeginClient();
    ASSERT_NE(nullptr, client);
    client->Tick();
    // Plays the server's acceptance of the connection; the next Tick takes it up and brings the
    // client online.
    Fake().Push(client->transportHostId, FakeEvent{TransportEventType::ConnectEvent, client->transportConnectionId, 0, {}, 0});
    client->Tick();
    ASSERT_TRUE(client->IsOnline());
    // Sends and discards what the client wrote while connecting, so that only the player's two
    // reports are left to collect.
    client->peerConnection->FlushAll();
    NetworkingTest::TakeSent();

    NetworkLobbyPlayer* player = NewNetworked("own", 0)->GetGameObject()->AddComponent<NetworkLobbyPlayer>();
    // The test calls the engine's enable, scene and disable callbacks by hand, in the order the
    // engine would.
    player->OnEnable();
    player->GetIdentity()->isOwnPlayer = true;
    player->ReportReady();
    player->OnSceneLoaded(Tarnix::String::New("lobby"));
    player->OnSceneLoaded(Tarnix::String::New("game"));
    player->OnDisable();
    s_Now += 1.0f;
    client->peerConnection->FlushAll();
    std::vector<int16_t> kinds;
    for (const NetworkingTest::SentMessage& message : NetworkingTest::TakeSent())
        kinds.push_back(message.kind);
    EXPECT_EQ((std::vector<int16_t>{43, 44}), kinds) << "ready, then the game scene loaded (the lobby scene reports nothing)";
    EXPECT_EQ((std::vector<std::string>{LobbyTexts::kNoGameTemplate}), Errors()) << "the client named the template it lacks";
    // Asked only after the kinds were collected, so the return request does not show up among
    // them. A client that is not online would get false.
    EXPECT_TRUE(manager->RequestReturnToLobby());
    manager->EndClient();
}
} // namespace NetworkLobbyManagerTest

namespace NetworkLobbyManagerTest
{
TEST_F(Lobbies, TheLobbyWindowShowsInTheLobbySceneWithAnAddButtonWhileAClientRuns)
{
    NetworkingTest::UseRecordedPanel();
    NetworkLobbyManager* manager = NewLobby();
    manager->OnGUI();
    // With no client running only the box is drawn; the button needs a running client, not a
    // running server.
    EXPECT_EQ((std::vector<std::string>{"box 90 180 500 150 Lobby"}), NetworkingTest::Panel().drawn);
    NetworkingTest::Panel().drawn.clear();
    ClientPeer::SetRunning(true);
    manager->OnGUI();
    // The flag is static, so it is reset right after the drawing and before a check can fail.
    ClientPeer::SetRunning(false);
    EXPECT_EQ((std::vector<std::string>{"box 90 180 500 150 Lobby", "button 100 300 120 20 Add Player"}), NetworkingTest::Panel().drawn);
    NetworkingTest::Panel().drawn.clear();
    // The window setting is still on; the other scene alone is enough to hide it.
    SceneLoads().loadedScene = "game";
    manager->OnGUI();
    EXPECT_TRUE(NetworkingTest::Panel().drawn.empty()) << "outside the lobby scene";
    NetworkingTest::UseGuiPanel();
}
} // namespace NetworkLobbyManagerTest
