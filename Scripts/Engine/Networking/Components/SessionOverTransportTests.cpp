// Sessions over the real transport on 127.0.0.1, three processes (this test program spawned
// twice): a host and two clients. The clients join and get players at the host's two start
// points, the host switches the scene and both clients load it and report ready, then the host
// ends (its port kept a while); each client's migration component picks the lowest-id client as
// the new host, that client takes over on the old port once it is free, the other reconnects to
// it and reclaims its player object.
// Threads: the transport's; every wait has a watchdog.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"
#include "Scripts/Engine/Networking/Components/NetworkStartPosition.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace SessionOverTransportTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::SceneLoads;

const char* const kPortVariable = "TRELM_SESSION_HOST_PORT";

class SessionsOverTransport : public NetworkingTest::SessionOverTransportTest
{
protected:
    void SetUp() override
    {
        SessionOverTransportTest::SetUp();
        hash.i0 = 0x7a;
    }
    // The session's manager with its migration component: two channels, a player prefab.
    NetworkManager* NewSession(int32_t port)
    {
        GameObject* holder = NewWrapped("session");
        holder->SetActive(false);
        NetworkManager* manager = holder->AddComponent<NetworkManager>();
        NetworkMigrationManager* migration = holder->AddComponent<NetworkMigrationManager>();
        holder->SetActive(true);
        migration->Start();
        manager->AttachMigration(migration);
        manager->connectionPort = port;
        Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
        NetworkIdentity* prefab = NewNetworked("player", 0);
        prefab->AssignPrefabHash(hash);
        prefab->GetGameObject()->SetActive(false);
        Tarnix::Collector::Store(&manager->playerTemplate, prefab->GetGameObject());
        return manager;
    }
    static ConnectionConfig* Config()
    {
        ConnectionConfig* config = ConnectionConfig::New();
        config->AddChannel(QosType::ReliableSequenced);
        config->AddChannel(QosType::Unreliable);
        return config;
    }
    // One frame: the package's update, the loads done.
    static void Frame()
    {
        NetworkIdentity::RunFrame();
        SceneLoads().FinishAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    template<class Done>
    static void RunUntil(Done done)
    {
        while (!done())
            Frame();
    }
    // A UDP socket bound to the port on every address, as the transport binds; -1 when the port
    // is taken.
    static int BindPort(int32_t port)
    {
        const int descriptor = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (descriptor < 0)
            return -1;
        const int off = 0;
        setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return descriptor;
        close(descriptor);
        return -1;
    }
    static bool PortIsFree(int32_t port)
    {
        const int descriptor = BindPort(port);
        if (descriptor >= 0)
            close(descriptor);
        return descriptor >= 0;
    }
    AssetHash128 hash{};
};

TEST_F(SessionsOverTransport, Client)
{
    const char* port = std::getenv(kPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "a client's half of the session test";
    TestWatchdog watchdog("SessionsOverTransport.Client", std::chrono::seconds(120));
    NetworkManager* manager = NewSession(std::atoi(port));
    NetworkMigrationManager* migration = manager->hostMigration;
    ASSERT_NE(nullptr, manager->BeginClient(nullptr, Config()));
    // In the host's scene, ready, with a player.
    RunUntil([&] {
        PlayerSlot slot = PlayerSlot::Empty();
        return SceneLoads().loadedScene == "arena" && ClientWorld::IsClientReady() && ClientWorld::TryGetLocalPlayer(0, slot);
    });
    PlayerSlot own = PlayerSlot::Empty();
    ClientWorld::TryGetLocalPlayer(0, own);
    const NetObjectId ownId = static_cast<NetworkIdentity*>(own.identity)->objectId;
    // The host leaves.
    RunUntil([&] { return migration->disconnectedFromHost; });
    ASSERT_NE(-1, migration->oldServerConnectionId);
    PeerRecordMessage* chosen = nullptr;
    bool youAreNewHost = false;
    ASSERT_TRUE(migration->FindNewHost(chosen, youAreNewHost));
    if (youAreNewHost)
    {
        // The new server takes the session's channels, as the old one had them.
        ServerHub::ApplyTopology(Config(), 4);
        // All three run on one machine: the old host closes its socket only after its disconnect
        // has gone out (later when its thread is held up), and the takeover binds the same port.
        RunUntil([&] { return PortIsFree(manager->connectionPort); });
        ASSERT_TRUE(migration->BecomeNewHost(manager->connectionPort)) << ::testing::PrintToString(Errors());
        // The other client's player, pending here, is reclaimed by its reconnected connection.
        auto reclaimed = [&] {
            Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
            for (int32_t i = 1; i < connections->Count(); ++i)
                if (PeerConnection* connection = (*connections)[i])
                    for (const PlayerSlot& slot : *connection->playerSlots)
                        if (Object::op_Implicit(slot.gameObject) && slot.gameObject->GetActiveSelf() && connection->readyToReceive)
                            return true;
            return false;
        };
        RunUntil(reclaimed);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        RunUntil([&] { return std::chrono::steady_clock::now() > until; });
        manager->EndHost();
    }
    else
    {
        EXPECT_LT(chosen->peerConnectionId, migration->oldServerConnectionId) << "the lower id hosts";
        migration->Reset(migration->oldServerConnectionId);
        Tarnix::Collector::Store(&manager->hostAddress, chosen->peerAddress);
        ASSERT_TRUE(manager->clientPeer->Redial(chosen->peerAddress, manager->connectionPort));
        // The same object, by its id, is this client's player again: the new host spawned it here
        // (active again after the loss deactivated it).
        RunUntil([&] {
            PlayerSlot slot = PlayerSlot::Empty();
            return ClientWorld::TryGetLocalPlayer(0, slot) && static_cast<NetworkIdentity*>(slot.identity)->objectId == ownId &&
                   !ClientWorld::IsReconnectPending() && slot.gameObject->GetActiveSelf();
        });
        manager->EndClient();
    }
    ClearLog();
}

TEST_F(SessionsOverTransport, AHostLeavesAndTheLowestClientTakesOver)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the host's half";
    TestWatchdog watchdog("SessionsOverTransport.AHostLeavesAndTheLowestClientTakesOver", std::chrono::seconds(150));
    NetworkManager* manager = NewSession(0);
    manager->spawnPlayerOnConnect = false;
    manager->startPointOrder = StartPointOrder::InRotation;
    for (float x : {1.0f, 2.0f})
    {
        GameObject* point = NewWrapped("start");
        point->GetTransform()->SetPosition(Vector3{x, 0, 0});
        point->AddComponent<NetworkStartPosition>();
    }
    ASSERT_NE(nullptr, manager->BeginHost(Config(), 4));
    const int32_t port = TNETManager::Get()->GetHostPort(ServerHub::GetHostId());
    manager->connectionPort = port;
    const pid_t first = SpawnSelf(kPortVariable, port, "SessionsOverTransport.Client");
    ASSERT_NE(0, first);
    // One client at a time, so their connection ids follow their start.
    RunUntil([&] { return manager->GetPlayerCount() == 1; });
    const pid_t second = SpawnSelf(kPortVariable, port, "SessionsOverTransport.Client");
    ASSERT_NE(0, second);
    RunUntil([&] { return manager->GetPlayerCount() == 2; });
    std::vector<float> spots;
    Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
    for (int32_t i = 1; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
            spots.push_back((*connection->playerSlots)[0].gameObject->GetTransform()->GetPosition().x);
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), spots) << "the two start points in turn";

    manager->SwitchServerScene(Tarnix::String::New("arena"));
    auto allReady = [&] {
        int32_t ready = 0;
        for (int32_t i = 1; i < connections->Count(); ++i)
            if (PeerConnection* connection = (*connections)[i])
                ready += connection->readyToReceive ? 1 : 0;
        return ready == 2;
    };
    RunUntil(allReady);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    manager->EndHost();
    // The old port stays taken a while after the host left, as the old host's own socket can
    // be: taken here the moment the transport lets it go, then given up; the new host waits.
    int held = -1;
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1); held < 0 && std::chrono::steady_clock::now() < giveUp;)
        if ((held = BindPort(port)) < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (held >= 0)
        close(held);

    int status = 0;
    for (pid_t child : {first, second})
    {
        pid_t ended = 0;
        while ((ended = waitpid(child, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(child, ended);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a client's checks failed";
    }
    ClearLog();
}
} // namespace SessionOverTransportTest
