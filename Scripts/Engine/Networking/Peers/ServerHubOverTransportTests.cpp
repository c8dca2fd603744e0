// The server hub and two clients in two processes over the real transport on 127.0.0.1 (the
// test spawns its own program as the clients' process): client A asks for a player, becomes
// ready and receives the spawn batch of three objects of a registered prefab, then its player
// and its ownership; its command on its player changes the player's synced field on the server,
// and the next state message brings A the new value. Client B's command on A's player is
// refused with a warning. Threads: the transport's; every wait has a watchdog.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ServerHubOverTransportTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::PeerProbe;
using NetworkingTest::PlayerGate;
using NetworkingTest::ProbeHandler;
using NetworkingTest::ProbeScript;

const char* const kPortVariable = "TRELM_HUB_SERVER_PORT";
constexpr int16_t kDone = 46;
constexpr int32_t kOwnValue = 123;
constexpr int32_t kForeignValue = 999;

using ServerHubOverTransport = NetworkingTest::ObjectsOverTransportTest;

// A command of the probe's set-value invoker on the object.
PackedIntWriter* Command(NetObjectId id, int32_t value)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(5);
    writer->WritePackedUInt32(ProbeScript::kSetValueHash);
    writer->WriteObjectId(id);
    writer->WriteInt32(value);
    writer->EndMessage();
    return writer;
}

// "kind <k> connection <id> channel <c> payload <hex>" records of one client (by its
// connection id on this side) and kind.
std::vector<std::string> Of(const std::vector<std::string>& records, int16_t kind)
{
    std::vector<std::string> picked;
    const std::string lead = "kind " + std::to_string(kind) + " ";
    for (const std::string& record : records)
        if (record.rfind(lead, 0) == 0)
            picked.push_back(record.substr(record.find("payload ") + 8));
    return picked;
}

TEST_F(ServerHubOverTransport, Clients)
{
    const char* port = std::getenv(kPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "the clients' half of the two-process test";
    TestWatchdog watchdog("ServerHubOverTransport.Clients", std::chrono::seconds(120));
    ClearLog();
    PeerProbe* probe = PeerProbe::New();
    ClientPeer* a = ClientPeer::New();
    ClientPeer* b = ClientPeer::New();
    for (ClientPeer* client : {a, b})
    {
        client->SetTopology(Topology());
        client->AddHandler(kDone, ProbeHandler(probe, "Done"));
        client->Dial(Tarnix::String::New("127.0.0.1"), std::atoi(port));
    }
    // Raw records in place of the client world's handlers.
    for (int16_t kind : {3, 4, 8, 12})
        a->GetHandlerMap()->Set(kind, ProbeHandler(probe, "Record"));
    bool asked = false, commanded = false, foreign = false, updated = false;
    NetObjectId player = NetObjectId::None;
    while (!PeerProbe::s_Done)
    {
        ClientPeer::TickAll();
        const std::vector<std::string>& records = PeerProbe::Records();
        if (!asked && a->IsOnline() && b->IsOnline())
        {
            PlayerJoinMessage* join = WireObjects::NewOf<PlayerJoinMessage>();
            join->playerNumber = 0;
            a->Transmit(37, join);
            asked = true;
        }
        if (player.IsNone() && !Of(records, 4).empty())
            player = NetObjectId{static_cast<uint32_t>(std::stoul(Of(records, 4)[0].substr(0, 2), nullptr, 16))};
        if (!player.IsNone() && !commanded)
        {
            a->TransmitWriter(Command(player, kOwnValue), 0);
            commanded = true;
        }
        for (const std::string& state : Of(records, 8))
            updated = updated || state == NetworkingTest::Hex({static_cast<uint8_t>(player.m_Value), kOwnValue});
        if (updated && !foreign)
        {
            b->TransmitWriter(Command(player, kForeignValue), 0);
            foreign = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(updated) << "the new value came back in a state message";
    // The batch around the three published objects, then the player's spawn.
    std::vector<int16_t> kinds;
    for (const std::string& record : PeerProbe::Records())
        kinds.push_back(static_cast<int16_t>(std::stoi(record.substr(5))));
    ASSERT_GE(kinds.size(), 7u);
    EXPECT_EQ((std::vector<int16_t>{12, 3, 3, 3, 12, 3, 4}), std::vector<int16_t>(kinds.begin(), kinds.begin() + 7));
    a->Leave();
    b->Leave();
    a->Stop();
    b->Stop();
    ClearLog();
}

TEST_F(ServerHubOverTransport, ACommandChangesTheOwnersPlayerAndAnotherClientsIsRefused)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the server's half";
    TestWatchdog watchdog("ServerHubOverTransport.ACommandChangesTheOwnersPlayerAndAnotherClientsIsRefused", std::chrono::seconds(120));
    ProbeScript::RegisterSetValueCommand();
    ServerHub::ApplyTopology(Topology());
    ASSERT_TRUE(ServerHub::OpenAddressPort(Tarnix::String::New("127.0.0.1"), 0));
    const int32_t serverPort = TNETManager::Get()->GetHostPort(ServerHub::GetHostId());

    // Three objects of a registered prefab, and the player that kind 37 adds.
    NetworkIdentity* prefab = NewNetworked("prefab");
    AssetHash128 hash{};
    hash.i0 = 0x2a;
    NetObjectRegistry::RegisterPrefabWithHash(prefab->GetGameObject(), hash);
    prefab->GetGameObject()->SetActive(false);
    for (const char* name : {"first", "second", "third"})
        ServerHub::Publish(NewNetworked(name)->GetGameObject(), hash);
    NetworkIdentity* player = NewNetworked("player");
    player->AssignPrefabHash(hash);
    PlayerGate::Wait(player->GetGameObject());
    ServerHub::SetHandler(37, PlayerGate::Handler());

    const pid_t child = SpawnSelf(kPortVariable, serverPort, "ServerHubOverTransport.Clients");
    ASSERT_NE(0, child);

    int status = 0;
    pid_t ended = 0;
    auto refused = [&] { return !Warnings().empty(); };
    while (!(ScriptOf(player)->value == kOwnValue && refused()) && (ended = waitpid(child, &status, WNOHANG)) == 0)
    {
        NetworkIdentity::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(kOwnValue, ScriptOf(player)->value) << "the owner's command, not the other client's";
    EXPECT_EQ(1u, Warnings().size());
    Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
        {
            PackedIntWriter* done = PackedIntWriter::New();
            done->BeginMessage(kDone);
            done->EndMessage();
            connection->TransmitWriter(done, 0);
        }
    while (ended == 0 && (ended = waitpid(child, &status, WNOHANG)) == 0)
    {
        NetworkIdentity::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(child, ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the clients' checks failed";
    ClearLog();
}
} // namespace ServerHubOverTransportTest
