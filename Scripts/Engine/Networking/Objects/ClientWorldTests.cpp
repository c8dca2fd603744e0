// The client world's object messages, fed as a client connection hands them on: the spawn
// phase and its start order, ownership before its object, scene objects taken and given back,
// the read order of calls, events and list changes, the host's own client that only hides and
// shows, and unknown ids.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <gtest/gtest.h>

namespace ClientWorldTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::ProbeScript;

class ClientWorlds : public NetworkingTest::ObjectsTest
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        server = PeerConnection::New();
        server->transportConnectionId = 0;
        prefab = NewNetworked("prefab");
        hash.i0 = 0x31;
        ClientWorld::AddPrefab(prefab->GetGameObject(), hash);
        prefab->GetGameObject()->SetActive(false);
    }
    // A received message whose reader stands at the start of what write wrote.
    template<class Write>
    ReceivedMessage* Message(int16_t kind, Write write, int32_t channel = 0)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        write(writer);
        ReceivedMessage* message = ReceivedMessage::New();
        message->kind = kind;
        message->connection = server;
        message->channel = channel;
        message->reader = PackedIntReader::New(writer->CopyUsedBytes());
        return message;
    }
    ReceivedMessage* Phase(uint32_t state)
    {
        return Message(12, [&](PackedIntWriter* writer) {
            SpawnBatchMessage* body = WireObjects::NewOf<SpawnBatchMessage>();
            body->state = state;
            body->WriteTo(writer);
        });
    }
    ReceivedMessage* Spawn(uint32_t id, int32_t value)
    {
        return Message(3, [&](PackedIntWriter* writer) {
            AssetSpawnMessage* body = WireObjects::NewOf<AssetSpawnMessage>();
            body->objectId = NetObjectId{id};
            body->assetHash = hash;
            PackedIntWriter* state = PackedIntWriter::New();
            state->WritePackedUInt32(static_cast<uint32_t>(value));
            body->payload = state->CopyUsedBytes();
            body->WriteTo(writer);
        });
    }
    ReceivedMessage* Ref(int16_t kind, uint32_t id)
    {
        return Message(kind, [&](PackedIntWriter* writer) {
            ObjectRefMessage* body = WireObjects::NewOf<ObjectRefMessage>();
            body->objectId = NetObjectId{id};
            body->WriteTo(writer);
        });
    }
    NetworkIdentity* Spawned(uint32_t id)
    {
        NetworkIdentity* identity = nullptr;
        ClientWorld::ObjectRegistry()->TryGetIdentity(NetObjectId{id}, identity);
        return identity;
    }
    // The identities a test made on the client side are destroyed with the others.
    void Track(uint32_t id)
    {
        if (NetworkIdentity* identity = Spawned(id))
            gameObjects.push_back(identity->GetGameObject()->GetInstanceID());
    }

    PeerConnection* server = nullptr;
    NetworkIdentity* prefab = nullptr;
    AssetHash128 hash{};
};

TEST_F(ClientWorlds, TheSpawnPhaseEntersObjectsAndStartsThemAtItsEnd)
{
    ClientWorld::OnSpawnPhaseMessage(Phase(0));
    ClientWorld::OnSpawnMessage(Spawn(7, 41));
    ClientWorld::OnSpawnMessage(Spawn(8, 42));
    Track(7);
    Track(8);
    ASSERT_NE(nullptr, Spawned(7));
    EXPECT_EQ((std::vector<std::string>{"ReadState prefab(Clone) 41", "ReadState prefab(Clone) 42"}), ProbeScript::Take()) << "entered, not started";
    EXPECT_FALSE(Spawned(7)->runsOnClient);
    ClientWorld::OnSpawnPhaseMessage(Phase(1));
    EXPECT_EQ((std::vector<std::string>{"BeforeClientStart prefab(Clone)", "OnClientStarted prefab(Clone)", "BeforeClientStart prefab(Clone)", "OnClientStarted prefab(Clone)"}),
              ProbeScript::Take());
    EXPECT_TRUE(Spawned(7)->runsOnClient);
    EXPECT_EQ(7u, Spawned(7)->objectId.m_Value);

    // A known id moves and updates its object; nothing new is made.
    ClientWorld::OnSpawnMessage(Spawn(7, 43));
    EXPECT_EQ((std::vector<std::string>{"ReadState prefab(Clone) 43"}), ProbeScript::Take());
    EXPECT_EQ(2, ClientWorld::ObjectRegistry()->objects->Count());

    AssetHash128 zero{};
    hash = zero;
    ClientWorld::OnSpawnMessage(Spawn(9, 1));
    EXPECT_EQ(1u, Errors().size()) << "no prefab hash";
    ClearLog();
}

TEST_F(ClientWorlds, OwnershipBeforeItsObjectIsAppliedWhenTheObjectComes)
{
    ClientWorld::DeclareReady(server);
    ClientWorld::OnSpawnPhaseMessage(Phase(0));
    ClientWorld::OnSpawnPhaseMessage(Phase(1));
    ClientWorld::OnOwnershipMessage(Message(4, [](PackedIntWriter* writer) {
        LocalPlayerMessage* body = WireObjects::NewOf<LocalPlayerMessage>();
        body->objectId = NetObjectId{5};
        body->playerNumber = 2;
        body->WriteTo(writer);
    }));
    ClientWorld::OnSpawnMessage(Spawn(5, 0));
    Track(5);
    NetworkIdentity* player = Spawned(5);
    ASSERT_NE(nullptr, player);
    EXPECT_TRUE(player->isOwnPlayer);
    EXPECT_EQ(2, player->playerNumber);
    EXPECT_EQ(server, player->serverLink);
    PlayerSlot slot = PlayerSlot::Empty();
    EXPECT_TRUE(ClientWorld::TryGetLocalPlayer(2, slot));
    EXPECT_EQ(player->GetGameObject(), slot.gameObject);
}

TEST_F(ClientWorlds, SceneObjectsAreTakenAndGivenBack)
{
    EXPECT_EQ(nullptr, ClientWorld::TakeSceneObject(SceneObjectId{4})) << "before any spawn phase";
    NetworkIdentity* scene = NewNetworked("scene");
    scene->AssignSceneObjectId(4);
    scene->GetGameObject()->SetActive(false);
    ClientWorld::OnSpawnPhaseMessage(Phase(0));
    auto sceneSpawn = [&](uint32_t id) {
        return Message(10, [&](PackedIntWriter* writer) {
            SceneSpawnMessage* body = WireObjects::NewOf<SceneSpawnMessage>();
            body->objectId = NetObjectId{id};
            body->sceneObjectId = SceneObjectId{4};
            body->WriteTo(writer);
        });
    };
    ClientWorld::OnSceneSpawnMessage(sceneSpawn(11));
    EXPECT_TRUE(scene->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(scene, Spawned(11));
    ClientWorld::OnDestroyMessage(Ref(1, 11));
    EXPECT_FALSE(scene->GetGameObject()->GetActiveSelf()) << "deactivated, not destroyed";
    EXPECT_EQ(nullptr, Spawned(11));
    ClientWorld::OnSceneSpawnMessage(sceneSpawn(12));
    EXPECT_EQ(scene, Spawned(12)) << "the same object again";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ClientWorlds, ListChangesReadTheIdFirstCallsAndEventsTheHash)
{
    NetworkScript::RegisterListInvoker(ProbeScript::StaticClass(), 9001, ProbeScript::SetValueInvoker());
    NetworkScript::RegisterClientCallInvoker(ProbeScript::StaticClass(), 9002, ProbeScript::SetValueInvoker());
    NetworkScript::RegisterEventInvoker(ProbeScript::StaticClass(), 9003, ProbeScript::SetValueInvoker());
    ClientWorld::OnSpawnPhaseMessage(Phase(0));
    ClientWorld::OnSpawnMessage(Spawn(21, 0));
    Track(21);
    ClientWorld::OnSpawnPhaseMessage(Phase(1));
    ProbeScript* script = ScriptOf(Spawned(21));
    ClientWorld::OnListChangeMessage(Message(9, [](PackedIntWriter* writer) {
        writer->WriteObjectId(NetObjectId{21});
        writer->WritePackedUInt32(9001);
        writer->WriteInt32(1);
    }));
    EXPECT_EQ(1, script->value);
    ClientWorld::OnCallMessage(Message(2, [](PackedIntWriter* writer) {
        writer->WritePackedUInt32(9002);
        writer->WriteObjectId(NetObjectId{21});
        writer->WriteInt32(2);
    }));
    EXPECT_EQ(2, script->value);
    ClientWorld::OnEventMessage(Message(7, [](PackedIntWriter* writer) {
        writer->WritePackedUInt32(9003);
        writer->WriteObjectId(NetObjectId{21});
        writer->WriteInt32(3);
    }));
    EXPECT_EQ(3, script->value);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ClientWorlds, TheHostsClientOnlyHidesAndShows)
{
    NetworkIdentity* shared = NewNetworked("shared");
    shared->CollectScripts();
    ClientWorld::StoreSpawnedObject(NetObjectId{31}, shared->GetGameObject());
    ProbeScript::Take();
    ClientWorld::OnLocalHideMessage(Ref(13, 31));
    EXPECT_EQ((std::vector<std::string>{"OnHostVisibility false shared"}), ProbeScript::Take());
    EXPECT_TRUE(shared->GetGameObject()->GetActiveSelf());
    ClientWorld::OnLocalSpawnMessage(Spawn(31, 0));
    EXPECT_EQ((std::vector<std::string>{"OnHostVisibility true shared"}), ProbeScript::Take()) << "no state read, nothing made";
    ClientWorld::OnLocalDestroyMessage(Ref(1, 31));
    EXPECT_EQ(nullptr, Spawned(31));
    EXPECT_TRUE(TrelmEngine::Object::op_Implicit(shared->GetGameObject())) << "the server's to destroy";
}

TEST_F(ClientWorlds, AnUnknownIdWarnsOnlyAtTheDebugLevel)
{
    ClientWorld::OnDestroyMessage(Ref(1, 77));
    EXPECT_TRUE(Warnings().empty());
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Debug));
    ClientWorld::OnDestroyMessage(Ref(1, 77));
    EXPECT_EQ(1u, Warnings().size());
    ClearLog();
}
} // namespace ClientWorldTest
