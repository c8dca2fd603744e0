// A host in one process: it publishes its own player with a synced list and a synced field, and
// its own client sees the player started, the three appends and the field's change, each once;
// then a remote client in a second process (the test's program spawned again) joins over
// 127.0.0.1 and receives the whole list and the field in the player's initial state. Threads:
// the transport's; every wait has a watchdog.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Objects/SyncedList.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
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

namespace HostOverTransportTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::ListScript;
using NetworkingTest::ProbeScript;

// Tells the two halves apart. The host test passes the port to its child under this name,
// RemoteClient skips when it is unset, and the host test skips when it is set.
const char* const kPortVariable = "TRELM_HOST_SERVER_PORT";

class HostOverTransport : public NetworkingTest::ObjectsOverTransportTest
{
protected:
    void SetUp() override
    {
        ObjectsOverTransportTest::SetUp();
        // Both processes run this SetUp, so the prefab added in the child and the player published
        // by the host carry the same hash.
        hash.i0 = 0x5c;
    }
    // A networked object with one ListScript.
    NetworkIdentity* NewListed(const char* name)
    {
        GameObject* object = NewWrapped(name);
        NetworkIdentity* identity = object->AddComponent<NetworkIdentity>();
        object->AddComponent<ListScript>()->Prepare();
        identity->AssignPrefabHash(hash);
        return identity;
    }
    static ListScript* ListOf(NetworkIdentity* identity) { return identity->GetGameObject()->GetComponent<ListScript>(); }
    // Keeps the calls that begin with lead, in their recorded order. rfind with position 0 can
    // only match at the start, so "list" picks "list 0 1" but would pass over a call that has the
    // word further on.
    static std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& lead)
    {
        std::vector<std::string> picked;
        for (const std::string& call : calls)
            if (call.rfind(lead, 0) == 0)
                picked.push_back(call);
        return picked;
    }
    AssetHash128 hash{};
};

TEST_F(HostOverTransport, RemoteClient)
{
    const char* port = std::getenv(kPortVariable);
    // An ordinary run of the whole suite has no host to dial, so this half skips instead of
    // failing.
    if (port == nullptr)
        GTEST_SKIP() << "the remote client's half of the host test";
    TestWatchdog watchdog("HostOverTransport.RemoteClient", std::chrono::seconds(120));
    NetworkIdentity* prefab = NewListed("prefab");
    prefab->GetGameObject()->SetActive(false);
    ClientWorld::AddPrefab(prefab->GetGameObject());
    ClientPeer* client = ClientPeer::New();
    client->SetTopology(Topology());
    client->Dial(Tarnix::String::New("127.0.0.1"), std::atoi(port));
    // DeclareReady is tried on each frame once the client is online, until it returns true; after
    // that the flag keeps it from being repeated.
    bool declared = false;
    ListScript* copy = nullptr;
    while (copy == nullptr)
    {
        NetworkIdentity::RunFrame();
        if (!declared && client->IsOnline())
            declared = ClientWorld::DeclareReady(client->peerConnection);
        // The object is created by the client world at some later frame, so the registry is
        // searched every time round. The runsOnClient test holds the loop until the object has
        // been started as a client object, not merely entered.
        for (NetObjectRegistry::Objects::Entry& entry : *ClientWorld::ObjectRegistry()->objects)
            if (TrelmEngine::Object::op_Implicit(entry.m_Value) && entry.m_Value->runsOnClient)
                copy = ListOf(entry.m_Value);
        // The loop has no limit of its own: if the player never arrives, the watchdog's 120
        // seconds end it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This object was not made through NewWrapped, so its id is added to the fixture's list by
    // hand.
    gameObjects.push_back(copy->GetGameObject()->GetInstanceID());
    // An ASSERT, because the loop below reads items 0 to 2 and must not run on a shorter list.
    ASSERT_EQ(3, copy->numbers->GetCount()) << "the whole list in the initial state";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, copy->numbers->GetItem(i));
    EXPECT_EQ(5, copy->field);
    client->Leave();
    client->Stop();
}

TEST_F(HostOverTransport, TheHostsClientSeesEachChangeOnceAndARemoteClientTheWholeList)
{
    // With the variable set this process is the child; skipping keeps it from opening a second
    // host and spawning again.
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the host's half";
    TestWatchdog watchdog("HostOverTransport.TheHostsClientSeesEachChangeOnceAndARemoteClientTheWholeList", std::chrono::seconds(120));
    ServerHub::ApplyTopology(Topology());
    // Port 0 lets the system pick a free port, so parallel runs don't collide. The port actually
    // bound is read back on the next line for the child to dial.
    ASSERT_TRUE(ServerHub::OpenAddressPort(Tarnix::String::New("127.0.0.1"), 0));
    const int32_t serverPort = TNETManager::Get()->GetHostPort(ServerHub::GetHostId());
    LocalClientPeer* own = ClientWorld::StartLocalClient();
    // Dispatches the connect message that starting the local client queued, before any player
    // exists.
    own->Tick();
    NetworkIdentity* player = NewListed("host player");
    ASSERT_TRUE(ServerHub::AddPlayerFor(ServerHub::Instance()->loopback, player->GetGameObject(), 0));
    ListScript* script = ListOf(player);
    // The values are added after the player is published, so the host's client has to see them as
    // three separate changes, at indices 0, 1 and 2.
    for (int32_t value : {1, 2, 3})
        script->numbers->Add(value);
    script->SetSyncedField(5, script->field, 1u);
    // More frames than one delivery needs: a change that was reported twice would show up in the
    // records as an extra line.
    for (int frame = 0; frame < 5; ++frame)
    {
        NetworkIdentity::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taken once and filtered below, so the three checks look at the same set of calls.
    const std::vector<std::string> calls = ProbeScript::Take();
    EXPECT_EQ((std::vector<std::string>{"OnClientStarted host player"}), Matching(calls, "OnClientStarted"));
    EXPECT_EQ((std::vector<std::string>{"list 0 0", "list 0 1", "list 0 2"}), Matching(calls, "list"));
    EXPECT_TRUE(Matching(calls, "ReadState").empty()) << "the host's client reads no state of its own object";
    EXPECT_EQ(5, script->field);
    EXPECT_TRUE(own->peerConnection->readyToReceive);

    // Spawned only after the list and the field have their final values, so the remote client can
    // learn them from the initial state alone.
    const pid_t child = SpawnSelf(kPortVariable, serverPort, "HostOverTransport.RemoteClient");
    ASSERT_NE(0, child);
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. A blocking wait would stop RunFrame,
    // and the host would no longer serve the client it is waiting for.
    while ((ended = waitpid(child, &status, WNOHANG)) == 0)
    {
        NetworkIdentity::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(child, ended);
    // The child's failed expectations reach this process only through its exit status. WIFEXITED
    // comes first because the status is meaningful only for a normal exit, not for a child ended
    // by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the remote client's checks failed";
    own->Leave();
    own->Stop();
    ClearLog();
}
} // namespace HostOverTransportTest
