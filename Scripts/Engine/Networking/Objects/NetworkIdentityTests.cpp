// Networked identities: the id counter, roles, server and client starts (once, with a preset
// id, on a host), own players, resets, prefab hashes, dispatch to the first matching script and
// guarded callbacks.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <gtest/gtest.h>

namespace NetworkIdentityTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::DerivedProbeScript;
using NetworkingTest::ProbeScript;

// Adds an open server port and a hash builder to the base fixture. NewNetworked, the Errors and
// Warnings records and ClearLog are shared with other tests through that base.
class NetworkIdentities : public NetworkingTest::ObjectsTest
{
protected:
    // A failed ASSERT leaves only this helper and not the calling test, so the checks after Listen
    // still run and report on their own.
    void Listen() { ASSERT_TRUE(ServerHub::OpenPort(7777)); }
    // Sets the first byte alone, so Hash(1) and Hash(2) differ in exactly one byte and no hash
    // built from a non-zero value equals the zero hash.
    static AssetHash128 Hash(uint8_t first)
    {
        AssetHash128 hash{};
        hash.i0 = first;
        return hash;
    }
};

// The counter must be fresh for each test: this one and the server start below both expect 1 as
// the first id.
TEST_F(NetworkIdentities, ObjectIdsCountFromOneAndReserve)
{
    EXPECT_EQ(1u, NetworkIdentity::TakeNextObjectId().m_Value);
    EXPECT_EQ(2u, NetworkIdentity::TakeNextObjectId().m_Value);
    NetworkIdentity::ReserveObjectId(10);
    EXPECT_EQ(11u, NetworkIdentity::TakeNextObjectId().m_Value);
    // 5 lies below the counter, so reserving it must not move the counter back. The next id is 12,
    // not 6, which would be handed out again later as a duplicate.
    NetworkIdentity::ReserveObjectId(5);
    EXPECT_EQ(12u, NetworkIdentity::TakeNextObjectId().m_Value);
}

TEST_F(NetworkIdentities, StartsOnTheServerOnceAndTakesAnId)
{
    Listen();
    NetworkIdentity* identity = NewNetworked("started");
    identity->StartOnServer(false);
    EXPECT_TRUE(identity->GetRunsOnServer());
    EXPECT_TRUE(identity->holdsAuthority);
    EXPECT_EQ(1u, identity->objectId.m_Value);
    EXPECT_EQ(identity->GetGameObject(), ServerHub::ObjectForId(NetObjectId{1}));
    // Take hands over the recorded calls and empties the record, which is why the check after the
    // second start can expect nothing. The order counts too: the server start comes before the
    // authority.
    EXPECT_EQ((std::vector<std::string>{"OnServerStarted started", "OnAuthorityGained started"}), ProbeScript::Take());
    identity->StartOnServer(false);
    EXPECT_TRUE(ProbeScript::Take().empty()) << "a second start does nothing";

    // Assigning None also removes the started mark, so an identity without an id no longer counts
    // as running on the server.
    identity->AssignObjectId(NetObjectId::None);
    EXPECT_FALSE(identity->startedOnServer);
    EXPECT_FALSE(identity->GetRunsOnServer()) << "though the hub is active";
}

// An identity that already has an id when it starts logs one error, is not entered in the hub's
// registry and gets no callbacks. Its started mark and its watcher list are set before that point
// and stay.
TEST_F(NetworkIdentities, APresetIdIsRefusedAndTheStartStaysMarked)
{
    Listen();
    NetworkIdentity* identity = NewNetworked("preset");
    identity->AssignObjectId(NetObjectId{40});
    identity->StartOnServer(false);
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    EXPECT_TRUE(identity->startedOnServer);
    EXPECT_NE(nullptr, identity->watchers);
    EXPECT_EQ(nullptr, ServerHub::ObjectForId(NetObjectId{40}));
    EXPECT_TRUE(ProbeScript::Take().empty()) << "no callbacks";
    // The argument is true this time, but the mark left by the refused start stops this one as
    // well.
    identity->StartOnServer(true);
    EXPECT_TRUE(ProbeScript::Take().empty()) << "a later start does nothing";
}

TEST_F(NetworkIdentities, AHostStartsEveryScriptOnTheServerBeforeAnyOnItsClient)
{
    Listen();
    // A host needs both switches: the hub must know of a local client, and the client side must be
    // running.
    ServerHub::Instance()->hasLocalClient = true;
    ClientPeer::SetRunning(true);
    NetworkIdentity* identity = NewNetworked("host", 2);
    identity->StartOnServer(false);
    // The server start goes over both scripts first. The client pass then calls BeforeClientStart
    // and OnClientStarted as a pair on each script, and authority is announced last, again to
    // both. A script may therefore rely on every server start being done when its client start
    // runs.
    EXPECT_EQ((std::vector<std::string>{"OnServerStarted host", "OnServerStarted host", "BeforeClientStart host", "OnClientStarted host", "BeforeClientStart host",
                                        "OnClientStarted host", "OnAuthorityGained host", "OnAuthorityGained host"}),
              ProbeScript::Take());
    EXPECT_TRUE(identity->runsOnClient);

    // On a host with its own client the player keeps its authority.
    identity->isOwnPlayer = true;
    identity->ClearOwnPlayer();
    EXPECT_FALSE(identity->isOwnPlayer);
    EXPECT_TRUE(identity->holdsAuthority);
    // Undoes the two switches set above, so that no later test sees a host through them.
    ServerHub::Instance()->hasLocalClient = false;
    ClientPeer::SetRunning(false);
}

TEST_F(NetworkIdentities, OwnPlayersGainAuthorityOnlyWithOwnerAuthority)
{
    NetworkIdentity* plain = NewNetworked("plain", 2);
    // No start has run here to gather the scripts, so they are collected by hand; without that the
    // identity would have no script to call.
    plain->CollectScripts();
    plain->BecomeOwnPlayer(3);
    EXPECT_EQ(3, plain->playerNumber);
    EXPECT_FALSE(plain->holdsAuthority);
    EXPECT_EQ((std::vector<std::string>{"OnOwnPlayerStarted plain", "OnOwnPlayerStarted plain"}), ProbeScript::Take());

    NetworkIdentity* owned = NewNetworked("owned", 2);
    owned->ownerAuthority = true;
    owned->CollectScripts();
    owned->BecomeOwnPlayer(0);
    EXPECT_TRUE(owned->holdsAuthority);
    // Here the two calls alternate script by script, unlike a server start, where authority is
    // announced in a pass of its own after the start callbacks.
    EXPECT_EQ((std::vector<std::string>{"OnOwnPlayerStarted owned", "OnAuthorityGained owned", "OnOwnPlayerStarted owned", "OnAuthorityGained owned"}), ProbeScript::Take());
    owned->ClearOwnPlayer();
    EXPECT_FALSE(owned->holdsAuthority) << "no host here";
}

// Resetting takes two steps, a request and then the clearing. The first ClearNetworkState has no
// request before it and must leave the start mark and id 1 alone.
TEST_F(NetworkIdentities, ClearNetworkStateActsOnlyAfterAResetRequest)
{
    Listen();
    NetworkIdentity* identity = NewNetworked("reset");
    identity->ownerAuthority = true;
    identity->AssignSceneObjectId(4);
    identity->StartOnServer(false);
    identity->ClearNetworkState();
    EXPECT_TRUE(identity->startedOnServer);
    EXPECT_EQ(1u, identity->objectId.m_Value);
    identity->RequestReset();
    identity->ClearNetworkState();
    EXPECT_FALSE(identity->startedOnServer);
    EXPECT_TRUE(identity->objectId.IsNone());
    // The collected scripts are dropped with the rest of the run-time state, so they have to be
    // collected again before the identity can dispatch calls.
    EXPECT_EQ(nullptr, identity->scripts);
    EXPECT_EQ(-1, identity->playerNumber);
    EXPECT_TRUE(identity->ownerAuthority) << "settings stay";
    EXPECT_EQ(4u, identity->sceneObjectId.m_Value);
    ASSERT_NE(nullptr, identity->watchers) << "emptied, kept";
    EXPECT_EQ(0, identity->watchers->Count());
}

// Assigning 1, 1 and then 2 must leave 1 in place with a single warning. The zero hash may be
// replaced, repeating the same hash is silent, and a different one is refused.
TEST_F(NetworkIdentities, APrefabHashOnceValidStays)
{
    NetworkIdentity* identity = NewNetworked("hashed");
    identity->AssignPrefabHash(Hash(1));
    EXPECT_EQ(1, identity->prefabHash.i0) << "over the zero hash";
    identity->AssignPrefabHash(Hash(1));
    EXPECT_TRUE(Warnings().empty()) << "the same hash";
    identity->AssignPrefabHash(Hash(2));
    EXPECT_EQ(1, identity->prefabHash.i0);
    EXPECT_EQ(1u, Warnings().size());
}

// A spawned copy of a prefab names the prefab by its hash in the spawn message, and a scene's
// stored object keeps its scene id and settings: all of them are stored with the identity.
TEST_F(NetworkIdentities, ACopyKeepsTheIdsAndSettings)
{
    NetworkIdentity* identity = NewNetworked("prefab");
    identity->GetGameObject()->SetActive(false);
    AssetHash128 hash = Hash(7);
    // With bytes set at both ends of the hash, a copy that carried over only its start would fail
    // the comparison below.
    hash.i15 = 9;
    identity->AssignPrefabHash(hash);
    identity->sceneObjectId = SceneObjectId{42};
    identity->keepOnServer = true;
    identity->ownerAuthority = true;
    GameObject* copy = static_cast<GameObject*>(Object::Instantiate(identity->GetGameObject()));
    // The copy does not come from NewNetworked, so its instance id is added to the fixture's list
    // by hand.
    gameObjects.push_back(copy->GetInstanceID());
    NetworkIdentity* copied = copy->GetComponent<NetworkIdentity>();
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(hash, copied->prefabHash);
    EXPECT_EQ(42u, copied->sceneObjectId.GetValue());
    EXPECT_TRUE(copied->keepOnServer);
    EXPECT_TRUE(copied->ownerAuthority);
    EXPECT_TRUE(copied->objectId.IsNone()) << "run-time state is not copied";
}

TEST_F(NetworkIdentities, DispatchFindsTheFirstMatchingLiveScript)
{
    ProbeScript::RegisterSetValueCommand();
    // Asks for no probe scripts, so that the two added below are the only ones and their order is
    // known: the derived one first.
    NetworkIdentity* identity = NewNetworked("target", 0);
    GameObject* object = identity->GetGameObject();
    auto* first = object->AddComponent<DerivedProbeScript>();
    auto* second = object->AddComponent<ProbeScript>();
    // Builds a new reader holding 77 for each dispatch, so that none depends on how far an earlier
    // one has read.
    auto reader = [] {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WriteInt32(77);
        return PackedIntReader::New(writer);
    };
    identity->DispatchCommand(ProbeScript::kSetValueHash, reader());
    EXPECT_TRUE(Errors().empty()) << "before its scripts are collected an identity does nothing";
    identity->CollectScripts();
    identity->DispatchCommand(ProbeScript::kSetValueHash, reader());
    EXPECT_EQ(77, first->value) << "a derived script is a match";
    EXPECT_EQ(0, second->value);

    // The scripts are not collected again after this, so the destroyed one still stands first
    // among the matches. The dispatch stops at it and logs instead of moving on to the second.
    TrelmEngine::Object::DestroyImmediate(first);
    identity->DispatchCommand(ProbeScript::kSetValueHash, reader());
    EXPECT_EQ(0, second->value) << "a destroyed first match fails though a later one lives";
    EXPECT_EQ(1u, Errors().size());
    EXPECT_EQ(1u, Warnings().size());
    ClearLog();

    // The hash is registered as a command, so looking it up as a client call logs the wrong kind,
    // and the dispatch then logs its own failure: two errors.
    identity->DispatchClientCall(ProbeScript::kSetValueHash, reader());
    EXPECT_EQ(2u, Errors().size()) << "the lookup's and the dispatch's";
}

TEST_F(NetworkIdentities, AThrowingCallbackIsLoggedAndTheOthersRun)
{
    Listen();
    // At this level ordinary errors would be filtered out, so the one error expected below shows
    // that a failed callback is logged past the filter.
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Fatal));
    NetworkIdentity* identity = NewNetworked("throws", 2);
    ScriptOf(identity, 0)->throwIn = Tarnix::String::New("OnServerStarted");
    identity->StartOnServer(false);
    // The failing script's own call is recorded too, and it still gets OnAuthorityGained: one
    // exception ends one callback, not the script's part in the start.
    EXPECT_EQ((std::vector<std::string>{"OnServerStarted throws", "OnServerStarted throws", "OnAuthorityGained throws", "OnAuthorityGained throws"}), ProbeScript::Take());
    ASSERT_EQ(1u, Errors().size()) << "logged whatever the level";
    EXPECT_NE(std::string::npos, Errors()[0].find("the probe failed"));
}

TEST_F(NetworkIdentities, AScriptOnAChannelTheIdentityCannotSendIsLeftOut)
{
    NetworkIdentity* identity = NewNetworked("channels", 2);
    // Set before CollectScripts, because that is where a script's channel is judged. The script is
    // left out altogether, so the array has length 1 and no empty slot.
    ScriptOf(identity, 1)->channel = 33;
    identity->CollectScripts();
    ASSERT_EQ(1, identity->scripts->GetLength());
    EXPECT_EQ(ScriptOf(identity, 0), identity->scripts->Data()[0]);
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("33"));
}
} // namespace NetworkIdentityTest
