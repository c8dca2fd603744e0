// A synchronised body over the real transport on 127.0.0.1, two processes (this test program
// spawned once): the host announces itself by LAN discovery (the broadcast list injected as the
// loopback address), the client hears it and joins by clicking the host in its discovery panel.
// The host moves a cube with a Rigidbody along a known path, x = v (t - start), and its
// NetworkTransform sends the body's state every send interval; the client's copy blends
// towards each received target each fixed step, its velocity moving it. Sampled each fixed
// step, the copy stays within the blend's bound of the host's pose one send interval earlier:
// blending at 1 / interval lags the target by v × interval, and a target is up to one interval
// (and the loopback's delivery) old, so the copy lies within v × interval (and a delivery's worth)
// of that pose. The path's start travels in the environment as the system's monotonic time.
// Threads: the transport's; every wait has a watchdog.
#include "Modules/TNET/TNETManager.h"
#include "Runtime/Network/Sockets.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkDiscovery.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/PanelTestSupport.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <thread>

namespace TransformsOverTransportTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

const char* const kPortVariable = "TRELM_TRANSFORM_HOST_PORT";
const char* const kStartVariable = "TRELM_TRANSFORM_PATH_START";
const char* const kDiscoveryVariable = "TRELM_TRANSFORM_DISCOVERY_PORT";
constexpr float kStep = 0.02f;
constexpr float kSpeed = 2.0f;
constexpr float kInterval = 0.1f;
constexpr double kPathSeconds = 3.0;
// What the loopback and the two processes' frame pacing (on a loaded machine) may add to a
// target's age.
constexpr float kDeliverySlack = 0.1f;

// A UDP port free on 127.0.0.1 now (the client's discovery listens on it).
int32_t FreeUdpPort()
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int32_t port = 0;
    if (socket >= 0 && bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (socket >= 0)
        close(socket);
    return port;
}

// The host's x at a monotonic time.
float PathAt(double start, double time)
{
    const double along = std::fmin(std::fmax(time - start, 0.0), kPathSeconds);
    return static_cast<float>(kSpeed * along);
}

class TransformsOverTransport : public NetworkingTest::SessionOverTransportTest
{
protected:
    void SetUp() override
    {
        SessionOverTransportTest::SetUp();
        NetClock::UseFixedStep([] { return kStep; });
        const uint32_t loopback = htonl(INADDR_LOOPBACK);
        InjectBroadcastAddresses(&loopback, 1);
        hash.i0 = 0xcb;
    }
    void TearDown() override
    {
        InjectBroadcastAddresses(nullptr, -1);
        NetClock::UseFixedStep(nullptr);
        SessionOverTransportTest::TearDown();
    }
    NetworkManager* NewSession(int32_t port)
    {
        NetworkManager* manager = NewComponent<NetworkManager>("session");
        manager->connectionPort = port;
        manager->spawnPlayerOnConnect = false;
        Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
        // The same two channels on both sides: reliable for the session, unreliable for motion.
        manager->ownChannelSetup = true;
        manager->channelKinds->Add(QosType::ReliableSequenced);
        manager->channelKinds->Add(QosType::Unreliable);
        manager->GetTransportConfig();
        return manager;
    }
    // The cube both sides know by its hash: a body without gravity, its motion synchronised.
    TrelmEngine::GameObject* CubePrefab()
    {
        NetworkIdentity* identity = NewNetworked("cube", 0);
        identity->AssignPrefabHash(hash);
        TrelmEngine::GameObject* cube = identity->GetGameObject();
        cube->AddComponent<TrelmEngine::Rigidbody>()->SetUseGravity(false);
        NetworkTransform* transform = cube->AddComponent<NetworkTransform>();
        transform->motionSource = MotionSource::Body3D;
        transform->rotationAxes = RotationAxes::None;
        transform->sendInterval = kInterval;
        cube->SetActive(false);
        return cube;
    }
    static void Idle() {}

    AssetHash128 hash{};
};

TEST_F(TransformsOverTransport, Client)
{
    const char* discoveryPort = std::getenv(kDiscoveryVariable);
    const char* start = std::getenv(kStartVariable);
    if (std::getenv(kPortVariable) == nullptr || discoveryPort == nullptr || start == nullptr)
        GTEST_SKIP() << "the client's half of the transform test";
    TestWatchdog watchdog("TransformsOverTransport.Client", std::chrono::seconds(60));
    const double pathStart = std::atof(start);
    NetworkManager* manager = NewSession(0);
    // Registered when the client starts.
    manager->spawnableTemplates->Add(CubePrefab());
    // The host is found by its announcement and joined by a click on it.
    NetworkDiscovery* listener = NewComponent<NetworkDiscovery>("listener");
    listener->fromManager = true;
    listener->announcePort = std::atoi(discoveryPort);
    ASSERT_TRUE(listener->Prepare());
    ASSERT_TRUE(listener->StartListening());
    while (listener->heardHosts->Count() == 0)
    {
        listener->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    NetworkingTest::UseRecordedPanel();
    for (NetworkDiscovery::HeardHosts::Entry& entry : *listener->heardHosts)
        NetworkingTest::Panel().clicks.push_back("Game at " + Tarnix::Utf8Of(entry.m_Key));
    listener->panelVisible = true;
    listener->OnGUI();
    const std::vector<std::string> drawn = NetworkingTest::Panel().drawn;
    NetworkingTest::UseGuiPanel();
    ASSERT_NE(nullptr, manager->clientPeer) << "the click started a client; drawn: " << ::testing::PrintToString(drawn);
    EXPECT_EQ(std::atoi(std::getenv(kPortVariable)), manager->connectionPort) << "towards the announced port";
    listener->StopDiscovery();
    NetworkTransform* copy = nullptr;
    auto found = [&] {
        if (Tarnix::ArrayOf<NetworkTransform*>* all = Resources::FindObjectsOfTypeAll<NetworkTransform>())
            for (NetworkTransform* transform : *all)
                if (TrelmEngine::Object::op_Implicit(transform) && transform->GetGameObject()->GetActiveSelf() && transform->GetRunsOnClient())
                    copy = transform;
        return copy != nullptr;
    };
    const double giveUp = MonotonicSeconds() + 10.0;
    StepUntil(kStep, Idle, [&] { return found() || MonotonicSeconds() > giveUp; });
    ASSERT_NE(nullptr, copy) << "no copy of the cube: " << ::testing::PrintToString(Errors());
    gameObjects.push_back(copy->GetGameObject()->GetInstanceID());
    TrelmEngine::Rigidbody* body = copy->GetGameObject()->GetComponent<TrelmEngine::Rigidbody>();
    float worst = 0.0f;
    int32_t samples = 0;
    auto step = [&] {
        copy->FixedUpdate();
        // A free body without gravity or drag: its velocity moves it (this program runs no
        // physics manager to step the scene).
        body->SetPosition(body->GetPosition() + body->GetVelocity() * kStep);
        const double now = MonotonicSeconds();
        // Settled: a second into the path, before its end.
        if (now < pathStart + 1.0 || now > pathStart + kPathSeconds - 0.1)
            return;
        const float error = std::fabs(body->GetPosition().x - PathAt(pathStart, now - kInterval));
        worst = std::fmax(worst, error);
        ++samples;
    };
    StepUntil(kStep, step, [&] { return MonotonicSeconds() > pathStart + kPathSeconds; });
    EXPECT_GT(samples, 50);
    EXPECT_LE(worst, kSpeed * (kInterval + kDeliverySlack)) << "the blend's bound";
    manager->EndClient();
    ClearLog();
}

TEST_F(TransformsOverTransport, AClientsCopyOfAMovingBodyFollowsWithinTheBlendsBound)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the host's half";
    TestWatchdog watchdog("TransformsOverTransport.AClientsCopyOfAMovingBodyFollowsWithinTheBlendsBound", std::chrono::seconds(60));
    NetworkManager* manager = NewSession(0);
    ASSERT_NE(nullptr, manager->BeginHost());
    const int32_t port = TNETManager::Get()->GetHostPort(ServerHub::GetHostId());
    manager->connectionPort = port;
    const int32_t discoveryPort = FreeUdpPort();
    ASSERT_NE(0, discoveryPort);
    NetworkDiscovery* announcer = NewComponent<NetworkDiscovery>("announcer");
    announcer->fromManager = true;
    announcer->announcePort = discoveryPort;
    announcer->announceIntervalMs = 50;
    ASSERT_TRUE(announcer->Prepare());
    ASSERT_TRUE(announcer->StartAnnouncing());
    TrelmEngine::GameObject* cube = static_cast<TrelmEngine::GameObject*>(TrelmEngine::Object::Instantiate(CubePrefab()));
    gameObjects.push_back(cube->GetInstanceID());
    cube->SetActive(true);
    ServerHub::Publish(cube, hash);
    TrelmEngine::Rigidbody* body = cube->GetComponent<TrelmEngine::Rigidbody>();
    NetworkTransform* transform = cube->GetComponent<NetworkTransform>();

    const double pathStart = MonotonicSeconds() + 1.5;
    setenv(kStartVariable, std::to_string(pathStart).c_str(), 1);
    setenv(kDiscoveryVariable, std::to_string(discoveryPort).c_str(), 1);
    const pid_t client = SpawnSelf(kPortVariable, port, "TransformsOverTransport.Client");
    unsetenv(kStartVariable);
    unsetenv(kDiscoveryVariable);
    ASSERT_NE(0, client);
    auto step = [&] {
        const double now = MonotonicSeconds();
        // The transform (the server's change test watches it) and the body (the record carries
        // it) move together, as a physics step would leave them.
        const Vector3 at{PathAt(pathStart, now), 0, 0};
        cube->GetTransform()->SetPosition(at);
        body->SetPosition(at);
        const bool moving = now > pathStart && now < pathStart + kPathSeconds;
        body->SetVelocity(Vector3{moving ? kSpeed : 0.0f, 0, 0});
        transform->FixedUpdate();
        announcer->Update();
    };
    int status = 0;
    pid_t ended = 0;
    StepUntil(kStep, step, [&] { return (ended = waitpid(client, &status, WNOHANG)) != 0; });
    EXPECT_EQ(client, ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client's checks failed";
    announcer->StopDiscovery();
    manager->EndHost();
    ClearLog();
}
} // namespace TransformsOverTransportTest
