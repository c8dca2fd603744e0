// The network manager over the fake transport layer and scene loads the test finishes: the
// instance claim and the host address it remembers, validation, the transport layer slot,
// server, client and host starts and stops, the room service's address, the scene protocol
// (a deferred connect, kind 39, a host's own client), start points and player spawns, and the
// channel settings of accepted connections.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/NetworkStartPosition.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace NetworkManagerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::KindsTo;
using NetworkingTest::RecordingManager;
using NetworkingTest::SceneLoads;
using NetworkingTest::TakeSent;
using NetworkingTest::TakeSentAfterFlush;
using ScriptKitTest::Raised;

// Runs the network manager against a fake transport and scene loads that finish when a test says
// so, which makes each step of a session happen on demand. Events and framed messages are pushed
// into the fake, then ServerHub::FrameUpdate, ClientPeer::Tick or NetworkIdentity::RunFrame takes
// them in. Results are read back as the kinds of the messages sent, the callbacks RecordingManager
// noted and the logged errors. Manager, scene name and last address are static, so some tests set
// or clear them by hand to reach the state they need.
std::vector<uint8_t> Framed(int16_t kind, MessageBody* body)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(kind);
    writer->WriteBody(body);
    writer->EndMessage();
    Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->GetLength());
}

// The same kind and body that SwitchServerScene sends, for a client that has no real server behind
// it.
std::vector<uint8_t> SceneMessage(const char* name)
{
    TextMessage* body = WireObjects::NewOf<TextMessage>();
    body->Ctor(Tarnix::String::New(name));
    return Framed(39, body);
}

class NetworkManagers : public NetworkingTest::SessionTest
{
protected:
    // The holder is active, so Awake has run by the time this returns. Tests that must set a field
    // before Awake deactivate the holder, add the component and then activate it.
    RecordingManager* NewManager(const char* name = "manager") { return NewComponent<RecordingManager>(name); }
    // A player template: a networked prefab the tests instantiate.
    GameObject* Template()
    {
        NetworkIdentity* identity = NewNetworked("player");
        identity->GetGameObject()->SetActive(false);
        return identity->GetGameObject();
    }
    Transform* StartAt(const char* name, Vector3 position)
    {
        GameObject* point = NewWrapped(name);
        // The position is set before the component is added, since adding it registers the
        // transform as a start point.
        point->GetTransform()->SetPosition(position);
        point->AddComponent<NetworkStartPosition>();
        return point->GetTransform();
    }
    // The id also serves as the index into the hub's connection list. Id 0 is the host's own
    // connection, so remote peers start at 1.
    PeerConnection* Connect(int32_t id)
    {
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        return (*ServerHub::GetConnections())[id];
    }
    void ReceiveOnServer(int32_t connectionId, const std::vector<uint8_t>& frame)
    {
        Fake().PushData(ServerHub::GetHostId(), connectionId, 0, frame);
        ServerHub::FrameUpdate();
    }
    // The client's dial answered: kind 32 runs through its handlers.
    static void Answer(ClientPeer* client)
    {
        // The first tick dials and gives the client the connection id that the event must carry;
        // the second takes the event in.
        client->Tick();
        Fake().Push(client->transportHostId, FakeEvent{TransportEventType::ConnectEvent, client->transportConnectionId, 0, {}, 0});
        client->Tick();
    }
    static void ReceiveOnClient(ClientPeer* client, const std::vector<uint8_t>& frame)
    {
        Fake().PushData(client->transportHostId, client->transportConnectionId, 0, frame);
        client->Tick();
    }
    // Messages wait in the channel buffers, so they are flushed before the record is read. Taking
    // them empties the record, and each call thus returns what was sent since the last one, in
    // order.
    static std::vector<int16_t> ClientSent(ClientPeer* client)
    {
        client->peerConnection->FlushAll();
        std::vector<int16_t> kinds;
        for (const NetworkingTest::SentMessage& message : TakeSent())
            kinds.push_back(message.kind);
        return kinds;
    }
    static int32_t Players() { return NetworkManager::GetCurrent()->GetPlayerCount(); }
};

// --- the instance claim ----------------------------------------------------------------------

TEST_F(NetworkManagers, ASecondKeptManagerDestroysItselfWhileAnUnkeptOneReplacesTheCurrent)
{
    RecordingManager* first = NewManager("first");
    EXPECT_EQ(first, NetworkManager::GetCurrent());
    GameObject* holder = NewWrapped("second");
    holder->AddComponent<RecordingManager>();
    // The second manager keeps the default of staying across scenes, so it gives way to the one
    // already current.
    EXPECT_EQ(first, NetworkManager::GetCurrent());

    GameObject* unkept = NewWrapped("unkept");
    // keepAcrossScenes is looked at in Awake, so it has to be false before the holder is
    // activated.
    unkept->SetActive(false);
    RecordingManager* third = unkept->AddComponent<RecordingManager>();
    third->keepAcrossScenes = false;
    unkept->SetActive(true);
    EXPECT_EQ(third, NetworkManager::GetCurrent());
}

TEST_F(NetworkManagers, TheHostAddressIsRememberedAcrossManagers)
{
    RecordingManager* first = NewManager("first");
    // The address the first manager started with was remembered by its Awake.
    EXPECT_EQ("localhost", Tarnix::Utf8Of(NetworkManager::GetLastHostAddress()));
    first->keepAcrossScenes = false;
    Tarnix::Collector::Store(&first->hostAddress, Tarnix::String::New("192.0.2.1"));
    // With no current manager the hand-called Awake goes through the claim again, this time with
    // the new address.
    Tarnix::Collector::Store(&NetworkManager::s_Current, static_cast<NetworkManager*>(nullptr));
    first->Awake();
    EXPECT_EQ("192.0.2.1", Tarnix::Utf8Of(NetworkManager::GetLastHostAddress())) << "a non-empty address overwrites";

    GameObject* holder = NewWrapped("second");
    holder->SetActive(false);
    RecordingManager* second = holder->AddComponent<RecordingManager>();
    second->keepAcrossScenes = false;
    // Emptied while the holder is inactive, so Awake sees an empty address and fills it from the
    // remembered one.
    Tarnix::Collector::Store(&second->hostAddress, Tarnix::String::Empty());
    holder->SetActive(true);
    EXPECT_EQ("192.0.2.1", Tarnix::Utf8Of(second->hostAddress)) << "an empty address takes the remembered one";
}

TEST_F(NetworkManagers, ALogThresholdOfMinusOneLeavesTheFilter)
{
    // A level set beforehand shows whether Awake touches the filter: it must still be 4
    // afterwards, while SetLogThreshold takes effect at once.
    LogFilter::SetCurrentLogLevel(4);
    GameObject* holder = NewWrapped("manager");
    holder->SetActive(false);
    RecordingManager* manager = holder->AddComponent<RecordingManager>();
    manager->logThreshold = -1;
    holder->SetActive(true);
    EXPECT_EQ(manager, NetworkManager::GetCurrent());
    EXPECT_EQ(4, LogFilter::GetCurrentLogLevel());
    manager->SetLogThreshold(1);
    EXPECT_EQ(1, LogFilter::GetCurrentLogLevel());
}

// --- validation and the transport layer ------------------------------------------------------

TEST_F(NetworkManagers, ValidationClampsTheSettings)
{
    struct Case
    {
        int32_t limit, pending;
        float loss;
        int32_t delay;
        int32_t wantLimit, wantPending;
        float wantLoss;
        int32_t wantDelay;
        bool error;
    };
    // The first two rows lie outside the ranges and give their ends: limit 1 to 32000, pending
    // packets 0 to 512, loss 0 to 99, delay 1 to 500. The second row logs exactly one error, while
    // the first is corrected silently. The third row is within range and must come back unchanged.
    const Case cases[] = {
        {0, -3, 120.0f, 0, 1, 0, 99.0f, 1, false},
        {40000, 600, -1.0f, 900, 32000, 512, 0.0f, 500, true},
        {4, 16, 5.0f, 1, 4, 16, 5.0f, 1, false},
    };
    RecordingManager* manager = NewManager();
    for (const Case& c : cases)
    {
        manager->connectionLimit = c.limit;
        manager->pendingPacketLimit = c.pending;
        manager->simulatedLossPercent = c.loss;
        manager->simulatedDelay = c.delay;
        manager->OnValidate();
        EXPECT_EQ(c.wantLimit, manager->connectionLimit) << c.limit;
        EXPECT_EQ(c.wantPending, manager->pendingPacketLimit) << c.pending;
        EXPECT_EQ(c.wantLoss, manager->simulatedLossPercent) << c.loss;
        EXPECT_EQ(c.wantDelay, manager->simulatedDelay) << c.delay;
        EXPECT_EQ(c.error ? 1u : 0u, Errors().size()) << c.pending;
        ClearLog();
    }
    // The configuration is made on demand by GetTransportConfig, so validating a manager that has
    // none must leave it null.
    EXPECT_EQ(nullptr, manager->transportConfig) << "validation makes no configuration";
    // A minimum update timeout of 0 is raised to 1, and this correction is logged.
    manager->GetTransportConfig()->m_MinUpdateTimeout = 0;
    manager->OnValidate();
    EXPECT_EQ(1u, manager->transportConfig->m_MinUpdateTimeout);
    EXPECT_EQ(1u, Errors().size());
    ClearLog();

    GameObject* plain = NewWrapped("plain");
    manager->playerTemplate = plain;
    manager->OnValidate();
    EXPECT_EQ(nullptr, manager->playerTemplate) << "a template without an identity is dropped";
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
}

// The settings are the designer's: a copy of the component (and a scene's stored one) keeps them.
TEST_F(NetworkManagers, ACopyOfTheManagerKeepsItsSettings)
{
    GameObject* holder = NewWrapped("configured");
    // Kept inactive, so neither the holder nor its copy runs Awake, and the values compared are
    // just what Instantiate carried over.
    holder->SetActive(false);
    RecordingManager* manager = holder->AddComponent<RecordingManager>();
    GameObject* player = Template();
    // A setting that is not carried over would show up in the copy with its default, such as port
    // 7777 in place of 9123.
    manager->connectionPort = 9123;
    manager->bindToServerAddress = true;
    manager->serverListenAddress = Tarnix::String::New("10.0.0.2");
    manager->hostAddress = Tarnix::String::New("game.example");
    manager->keepAcrossScenes = false;
    manager->flushDelay = 0.25f;
    manager->logThreshold = 1;
    manager->playerTemplate = player;
    manager->startPointOrder = StartPointOrder::InRotation;
    manager->connectedScene = Tarnix::String::New("arena");
    manager->connectionLimit = 9;
    manager->simulatedDelay = 40;
    manager->roomServicePort = 8443;
    GameObject* copy = static_cast<GameObject*>(Object::Instantiate(holder));
    gameObjects.push_back(copy->GetInstanceID());
    RecordingManager* copied = copy->GetComponent<RecordingManager>();
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(9123, copied->connectionPort);
    EXPECT_TRUE(copied->bindToServerAddress);
    EXPECT_EQ("10.0.0.2", Tarnix::Utf8Of(copied->serverListenAddress));
    EXPECT_EQ("game.example", Tarnix::Utf8Of(copied->hostAddress));
    EXPECT_FALSE(copied->keepAcrossScenes);
    EXPECT_EQ(0.25f, copied->flushDelay);
    EXPECT_EQ(1, copied->logThreshold);
    EXPECT_EQ(player, copied->playerTemplate);
    EXPECT_EQ(StartPointOrder::InRotation, copied->startPointOrder);
    EXPECT_EQ("arena", Tarnix::Utf8Of(copied->connectedScene));
    EXPECT_EQ(9, copied->connectionLimit);
    EXPECT_EQ(40, copied->simulatedDelay);
    EXPECT_EQ(8443, copied->roomServicePort);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkManagers, TheTransportLayerIsReplacedOnlyWhileNothingIsStarted)
{
    // Each call makes a new layer; it does not hand out the one in use.
    ITransportLayer* one = NetworkManager::GetDefaultTransportLayer();
    ITransportLayer* two = NetworkManager::GetDefaultTransportLayer();
    EXPECT_NE(one, two);
    ITransportLayer* fake = NetworkManager::GetTransportLayer();
    // Null is refused before the slot is written, so the layer in use stays.
    EXPECT_EQ("System.ArgumentNullException: value", Raised([] { NetworkManager::SetTransportLayer(nullptr); }));
    EXPECT_EQ(fake, NetworkManager::GetTransportLayer());
    RecordingManager* manager = NewManager();
    ASSERT_TRUE(manager->BeginServer());
    // Raised while the server runs, and again the slot must be unchanged. After EndServer the same
    // call with another layer succeeds.
    EXPECT_EQ("System.InvalidOperationException: The transport layer cannot be replaced while it is started", Raised([&] { NetworkManager::SetTransportLayer(one); }));
    EXPECT_EQ(fake, NetworkManager::GetTransportLayer());
    manager->EndServer();
    NetworkingTest::FakeTransportLayer* other = NetworkingTest::FakeTransportLayer::New();
    NetworkManager::SetTransportLayer(other);
    EXPECT_EQ(other, NetworkManager::GetTransportLayer());
}

// --- starting and stopping -------------------------------------------------------------------

TEST_F(NetworkManagers, AServerInTheDisconnectedSceneIsPublishedAtOnceAndSendsNoSceneMessage)
{
    RecordingManager* manager = NewManager();
    // Equal scenes on both sides mean there is nothing to load, so BeginServer has to publish the
    // scene objects itself instead of leaving that to CompleteSceneSwitch.
    Tarnix::Collector::Store(&manager->connectedScene, Tarnix::String::New("lobby"));
    Tarnix::Collector::Store(&manager->disconnectedScene, Tarnix::String::New("lobby"));
    NetworkIdentity* scene = NewNetworked("scene object");
    scene->AssignSceneObjectId(3);
    ASSERT_TRUE(manager->BeginServer());
    EXPECT_TRUE(SceneLoads().started.empty());
    EXPECT_TRUE(scene->startedOnServer) << "published at once";
    EXPECT_TRUE(manager->isRunning);
    // Set by hand so that HandleServerConnected gets as far as comparing names. With an empty name
    // it would send nothing for a different reason.
    Tarnix::Collector::Store(&NetworkManager::s_CurrentSceneName, Tarnix::String::New("lobby"));
    Connect(1);
    const std::vector<int16_t> kinds = KindsTo(TakeSentAfterFlush(), 1);
    EXPECT_EQ(kinds.end(), std::find(kinds.begin(), kinds.end(), int16_t{39})) << "the session scene is the disconnected one";
    EXPECT_EQ((std::vector<std::string>{"OnServerBegun", "OnServerPeerConnected 1"}), RecordingManager::Take());
}

TEST_F(NetworkManagers, BothHostStartsTellOfTheirOwnConnectionOnce)
{
    RecordingManager* manager = NewManager();
    ClientPeer* client = manager->BeginHost();
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(client, manager->clientPeer);
    // The host's own connection has id 0. It is announced between the server's start and the
    // client's, and exactly once.
    EXPECT_EQ((std::vector<std::string>{"OnHostBegun", "OnServerBegun", "OnServerPeerConnected 0", "OnClientBegun"}), RecordingManager::Take())
        << "through the hub's connect notice";
    manager->EndHost();
    EXPECT_FALSE(ServerHub::IsActive());
    EXPECT_EQ(nullptr, manager->clientPeer);
    EXPECT_EQ((std::vector<std::string>{"OnHostEnded", "OnServerEnded", "OnClientEnded"}), RecordingManager::Take());

    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::Reliable);
    // The overload with a configuration must give the same callbacks in the same order.
    ASSERT_NE(nullptr, manager->BeginHost(config, 2));
    EXPECT_EQ((std::vector<std::string>{"OnHostBegun", "OnServerBegun", "OnServerPeerConnected 0", "OnClientBegun"}), RecordingManager::Take());
    manager->EndHost();
}

TEST_F(NetworkManagers, EndServerWhileNoServerRunsDoesNothing)
{
    RecordingManager* manager = NewManager();
    manager->EndServer();
    // Not even OnServerEnded may be called.
    EXPECT_TRUE(RecordingManager::Take().empty());
}

TEST_F(NetworkManagers, AClientWithoutAnAddressIsLeftUnconnected)
{
    RecordingManager* manager = NewManager();
    // The manager's own address and the remembered one are both cleared, so nothing is left to
    // dial.
    Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::Empty());
    Tarnix::Collector::Store(&NetworkManager::s_LastHostAddress, static_cast<Tarnix::String*>(nullptr));
    EXPECT_EQ(nullptr, manager->BeginClient());
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    // A null result does not undo the start: the manager keeps its client peer and counts as
    // running, though the transport was not asked to connect.
    EXPECT_NE(nullptr, manager->clientPeer);
    EXPECT_TRUE(manager->isRunning);
    EXPECT_TRUE(Fake().Calls("Connect").empty());
}

TEST_F(NetworkManagers, TheRoomServiceAddress)
{
    struct Case
    {
        const char* host;
        int32_t port;
        bool secure;
        const char* stored;
        const char* address;
    };
    // Scheme prefixes are cut from the stored host, even two in a row as in the last row, and the
    // secure flag alone picks the scheme of the address. The loopback address is stored as
    // "localhost".
    const Case cases[] = {
        {"127.0.0.1", 1337, false, "localhost", "http://localhost:1337"},
        {"http://rooms.example", 80, false, "rooms.example", "http://rooms.example:80"},
        {"https://rooms.example", 443, true, "rooms.example", "https://rooms.example:443"},
        {"http://https://rooms.example", 8443, true, "rooms.example", "https://rooms.example:8443"},
    };
    RecordingManager* manager = NewManager();
    for (const Case& c : cases)
    {
        manager->SetRoomServiceHost(Tarnix::String::New(c.host), c.port, c.secure);
        EXPECT_EQ(c.stored, Tarnix::Utf8Of(manager->roomServiceHost)) << c.host;
        EXPECT_EQ(c.port, manager->roomServicePort);
        ASSERT_NE(nullptr, manager->roomService);
        EXPECT_EQ(c.address, Tarnix::Utf8Of(manager->roomService->GetBaseUri()->GetOriginalString())) << c.host;
    }
    manager->StopRoomService();
    EXPECT_EQ(nullptr, manager->roomService);
    // The fields are written directly here, so no secure flag is passed and StartRoomService has
    // to go by the port.
    Tarnix::Collector::Store(&manager->roomServiceHost, Tarnix::String::New("rooms.example"));
    manager->roomServicePort = 443;
    manager->StartRoomService();
    EXPECT_EQ("https://rooms.example:443", Tarnix::Utf8Of(manager->roomService->GetBaseUri()->GetOriginalString())) << "port 443 is secure";
    manager->StopRoomService();
}

// --- scenes ----------------------------------------------------------------------------------

TEST_F(NetworkManagers, AClientJoiningAServerInAnUnloadedSceneDefersItsReadyUntilTheLoad)
{
    RecordingManager* manager = NewManager();
    Tarnix::Collector::Store(&manager->connectedScene, Tarnix::String::New("arena"));
    Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
    ClientPeer* client = manager->BeginClient();
    ASSERT_NE(nullptr, client);
    Answer(client);
    // "arena" is not loaded, so HandleClientConnected stored the connection instead of linking it.
    // The load itself waits for the server's scene message.
    EXPECT_EQ(client->peerConnection, NetworkManager::s_DeferredClientConnection);
    EXPECT_TRUE(ClientSent(client).empty()) << "not ready before the scene";
    EXPECT_TRUE(SceneLoads().started.empty());

    ReceiveOnClient(client, SceneMessage("arena"));
    EXPECT_EQ((std::vector<std::string>{"arena"}), SceneLoads().started) << "kind 39 loads with a forced reload";
    // Polled too early on purpose: a load that is not done must leave the connection waiting.
    NetworkManager::PollSceneLoad();
    EXPECT_TRUE(ClientSent(client).empty()) << "the load is not done";
    SceneLoads().FinishAll();
    NetworkManager::PollSceneLoad();
    EXPECT_TRUE(SceneLoads().activated[0]);
    // Both OnClientLinked and OnClientSceneSwitched run in this completion, yet each message goes
    // out once, because sceneReadyOnClient silences the first callback.
    EXPECT_EQ((std::vector<int16_t>{35, 37}), ClientSent(client)) << "ready, then player 0";
    EXPECT_TRUE(manager->sceneReadyOnClient);
    EXPECT_EQ(nullptr, NetworkManager::s_DeferredClientConnection);

    manager->OnClientLinked(client->peerConnection);
    EXPECT_TRUE(ClientSent(client).empty()) << "a second link does not make it ready again";
    manager->EndClient();
}

TEST_F(NetworkManagers, AClientAlreadyInTheSceneIsReadyAtOnce)
{
    SceneLoads().loadedScene = "arena";
    RecordingManager* manager = NewManager();
    Tarnix::Collector::Store(&manager->connectedScene, Tarnix::String::New("arena"));
    Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
    // Plays the part of a flag left over from an earlier session. Unless the connect handler
    // resets it, OnClientLinked returns early and neither 35 nor 37 is sent.
    manager->sceneReadyOnClient = true;
    ClientPeer* client = manager->BeginClient();
    Answer(client);
    EXPECT_FALSE(manager->sceneReadyOnClient);
    EXPECT_EQ((std::vector<int16_t>{35, 37}), ClientSent(client));
    manager->EndClient();
}

TEST_F(NetworkManagers, AClientSwitchToTheCurrentSceneLoadsOnlyWhenForced)
{
    RecordingManager* manager = NewManager();
    Tarnix::Collector::Store(&NetworkManager::s_CurrentSceneName, Tarnix::String::New("arena"));
    // Same name and not forced: the switch completes on the spot without a load.
    manager->SwitchClientScene(Tarnix::String::New("arena"), false);
    EXPECT_TRUE(SceneLoads().started.empty());
    manager->SwitchClientScene(Tarnix::String::New("arena"), true);
    EXPECT_EQ((std::vector<std::string>{"arena"}), SceneLoads().started);
    // Forcing does not help an empty name; it is logged and refused.
    manager->SwitchClientScene(Tarnix::String::Empty(), true);
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
}

TEST_F(NetworkManagers, AHostInAnotherSceneSwitchesAndItsClientCompletesThroughTheServersLoad)
{
    RecordingManager* manager = NewManager();
    Tarnix::Collector::Store(&manager->connectedScene, Tarnix::String::New("arena"));
    manager->playerTemplate = Template();
    ClientPeer* client = manager->BeginHost();
    ASSERT_NE(nullptr, client);
    EXPECT_EQ((std::vector<std::string>{"arena"}), SceneLoads().started);
    EXPECT_EQ("arena", Tarnix::Utf8Of(NetworkManager::GetCurrentSceneName()));
    // Two frames pass while the load is still open, enough for the host's client to connect and
    // receive the scene message. Were it to act on that message, "arena" would be in the list
    // twice.
    NetworkIdentity::RunFrame();
    NetworkIdentity::RunFrame();
    EXPECT_EQ((std::vector<std::string>{"arena"}), SceneLoads().started) << "the host's client ignores kind 39";
    EXPECT_EQ(client->peerConnection, NetworkManager::s_DeferredClientConnection);
    // Added after the switch began, because SwitchServerScene clears the start points; one added
    // before BeginHost would be gone.
    StartAt("spawn", Vector3{3.0f, 0.0f, 0.0f});
    // Drops the callbacks noted so far, so index 0 below is the first one of the completion.
    RecordingManager::Take();

    SceneLoads().FinishAll();
    NetworkIdentity::RunFrame();
    NetworkIdentity::RunFrame();
    const std::vector<std::string> calls = RecordingManager::Take();
    // The size is asserted first because the next lines index into the list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ("OnClientLinked 0", calls[0]);
    EXPECT_EQ("OnServerSceneSwitched arena", calls[1]);
    EXPECT_EQ("OnClientSceneSwitched 0", calls[2]);
    EXPECT_EQ(1, Players());
    PlayerSlot slot = PlayerSlot::Empty();
    // The loopback connection is the host's own; its player 0 was spawned by the request sent
    // after the scene switch.
    ASSERT_TRUE(ServerHub::Instance()->loopback->TryGetPlayerSlot(0, slot));
    EXPECT_EQ(3.0f, slot.gameObject->GetTransform()->GetPosition().x) << "at the start point";
    gameObjects.push_back(slot.gameObject->GetInstanceID());
    manager->EndHost();
    ClearLog();
}

TEST_F(NetworkManagers, AManagerDestroyedByItsCallbackStopsWhatCalledIt)
{
    for (const char* callback : {"OnHostBegun", "OnServerBegun"})
    {
        // Names the callback in which the recording manager destroys itself. BeginHost must
        // notice, return null and leave no server running.
        RecordingManager::s_DestroyIn = callback;
        RecordingManager* manager = NewManager();
        EXPECT_EQ(nullptr, manager->BeginHost()) << callback;
        EXPECT_FALSE(ServerHub::IsActive()) << callback;
        // Cleared by hand, so the destroyed manager plays no part in the next one's claim.
        Tarnix::Collector::Store(&NetworkManager::s_Current, static_cast<NetworkManager*>(nullptr));
    }
    // Here the manager goes away in the middle of CompleteSceneSwitch, at its first callback. The
    // later callbacks must not run, yet PollSceneLoad still has to release the load.
    RecordingManager::s_DestroyIn = "OnClientLinked";
    RecordingManager* manager = NewManager();
    Tarnix::Collector::Store(&manager->connectedScene, Tarnix::String::New("arena"));
    ASSERT_NE(nullptr, manager->BeginHost());
    // This frame brings the host's client to its deferred connect, which the finished load then
    // links.
    NetworkIdentity::RunFrame();
    SceneLoads().FinishAll();
    NetworkIdentity::RunFrame();
    EXPECT_FALSE(TrelmEngine::Object::op_Implicit(manager));
    const std::vector<std::string> calls = RecordingManager::Take();
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "OnServerSceneSwitched arena")) << "the switch stops with its manager";
    EXPECT_EQ(nullptr, NetworkManager::s_SceneLoad) << "the load is still done with";
    Tarnix::Collector::Store(&NetworkManager::s_Current, static_cast<NetworkManager*>(nullptr));
    // No manager is left to end the session, so the hub and the clients are stopped directly.
    ServerHub::Close();
    ClientPeer::StopAll();
    ClearLog();
}

// --- start points and players ----------------------------------------------------------------

TEST_F(NetworkManagers, RotationWalksThePointsInOrderAndSkipsADestroyedOne)
{
    RecordingManager* manager = NewManager();
    manager->startPointOrder = StartPointOrder::InRotation;
    EXPECT_EQ(nullptr, manager->PickStartPoint()) << "no points";
    Transform* a = StartAt("a", Vector3{1, 0, 0});
    Transform* b = StartAt("b", Vector3{2, 0, 0});
    Transform* c = StartAt("c", Vector3{3, 0, 0});
    // Three picks use indices 0, 1 and 2 and leave the next at 3, which is past the end, so the
    // fourth pick starts again at 0 and leaves 1.
    EXPECT_EQ(a, manager->PickStartPoint());
    EXPECT_EQ(b, manager->PickStartPoint());
    EXPECT_EQ(c, manager->PickStartPoint());
    EXPECT_EQ(a, manager->PickStartPoint()) << "wraps";
    // Destroying b shrinks the list to a, c while the next index is 1. That pick gives c and moves
    // the index to 2, which equals the count and so wraps to a.
    TrelmEngine::Object::DestroyImmediate(b->GetGameObject());
    EXPECT_EQ(c, manager->PickStartPoint()) << "index 1 is now c";
    EXPECT_EQ(a, manager->PickStartPoint()) << "restarts at 0 past the end";
    EXPECT_EQ(2, NetworkManager::GetStartPointList()->Count());
}

TEST_F(NetworkManagers, APointRegisteredTwiceIsPickedTwiceAsOftenAtRandom)
{
    RecordingManager* manager = NewManager();
    Transform* a = StartAt("a", Vector3{1, 0, 0});
    Transform* b = StartAt("b", Vector3{2, 0, 0});
    // The list is now a, b, a. The order is left at its default, which picks at random.
    NetworkManager::AddStartPoint(a);
    int32_t picksOfA = 0;
    const int32_t picks = 3000;
    for (int32_t i = 0; i < picks; ++i)
    {
        Transform* picked = manager->PickStartPoint();
        ASSERT_TRUE(picked == a || picked == b);
        picksOfA += picked == a;
    }
    // Two in three: 2000, with a binomial spread of about 26.
    EXPECT_GT(picksOfA, 1850);
    // The bounds lie 150 from the mean, between five and six spreads, so a fair pick falls outside
    // them only very rarely.
    EXPECT_LT(picksOfA, 2150);
}

TEST_F(NetworkManagers, APlayerWithoutPointsStandsAtTheOriginAndATakenLiveSlotIsRefused)
{
    RecordingManager* manager = NewManager();
    manager->playerTemplate = Template();
    ASSERT_TRUE(manager->BeginServer());
    PeerConnection* connection = Connect(1);
    manager->SpawnRequestedPlayer(connection, 0);
    PlayerSlot slot = PlayerSlot::Empty();
    ASSERT_TRUE(connection->TryGetPlayerSlot(0, slot));
    GameObject* first = slot.gameObject;
    gameObjects.push_back(first->GetInstanceID());
    EXPECT_EQ(0.0f, first->GetTransform()->GetPosition().x);
    // A w of 1 belongs to the identity rotation, used when there is no start point.
    EXPECT_EQ(1.0f, first->GetTransform()->GetRotation().w);

    // The same number again while its player is alive: one error, and no second player is made.
    manager->SpawnRequestedPlayer(connection, 0);
    EXPECT_EQ(1u, Errors().size()) << "a live player holds slot 0";
    ClearLog();
    EXPECT_EQ(1, Players());

    // The slot still exists after this but its object is gone, and SpawnRequestedPlayer treats
    // such a slot as free.
    TrelmEngine::Object::DestroyImmediate(first);
    manager->SpawnRequestedPlayer(connection, 0);
    ASSERT_TRUE(connection->TryGetPlayerSlot(0, slot));
    EXPECT_NE(first, slot.gameObject) << "a destroyed player's slot is filled again";
    gameObjects.push_back(slot.gameObject->GetInstanceID());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkManagers, AcceptedConnectionsTakeThePendingLimitUnless512)
{
    struct Case
    {
        int32_t limit;
        int32_t want;
    };
    RecordingManager* manager = NewManager();
    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::Reliable);
    // Two channels, so that a limit applied to the first one alone would be caught.
    config->AddChannel(QosType::ReliableSequenced);
    ASSERT_TRUE(manager->BeginServer(config, 4));
    int32_t untouched = -1;
    int32_t id = 1;
    // A wanted value of -1 means that the channel keeps its own limit, whatever that is; it is
    // then recorded for the comparison at the end.
    for (Case c : {Case{512, -1}, Case{7, 7}})
    {
        // The limit is read when a connection is accepted, so changing it between two connects
        // affects just the later one.
        manager->pendingPacketLimit = c.limit;
        PeerConnection* connection = Connect(id++);
        ASSERT_NE(nullptr, connection);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            const int32_t pending = (*connection->channelBuffers)[channel]->maxPendingPackets;
            if (c.want == -1)
                untouched = pending;
            else
                EXPECT_EQ(c.want, pending) << channel;
        }
    }
    EXPECT_NE(7, untouched) << "512 leaves the channel default";
    manager->EndServer();
}
} // namespace NetworkManagerTest
