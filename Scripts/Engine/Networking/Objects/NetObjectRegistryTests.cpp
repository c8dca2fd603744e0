// The object registry: entries of destroyed and identity-less objects, the first identity kept,
// disposal of scene and other objects, and the shared prefab and handler maps.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"

#include <gtest/gtest.h>

namespace NetObjectRegistryTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

// Adds a hash maker and a child maker to the shared fixture, from which the cases take their
// objects and the captured log lines.
class NetObjectRegistries : public NetworkingTest::ObjectsTest
{
protected:
    // Sets the first byte and leaves the rest zero. The registration maps are static, so the cases
    // use different values (5 to 8) to keep their entries apart.
    static AssetHash128 Hash(uint8_t first)
    {
        AssetHash128 hash{};
        hash.i0 = first;
        return hash;
    }
    GameObject* ChildOf(GameObject* parent, const char* name, bool withIdentity)
    {
        GameObject* child = NewWrapped(name);
        if (withIdentity)
            child->AddComponent<NetworkIdentity>();
        child->GetTransform()->SetParent(parent->GetTransform(), false);
        return child;
    }
};

TEST_F(NetObjectRegistries, EntriesOfDestroyedAndIdentityLessObjects)
{
    NetObjectRegistry* registry = NetObjectRegistry::New();
    NetworkIdentity* first = NewNetworked("first");
    NetworkIdentity* second = NewNetworked("second");
    registry->StoreObject(NetObjectId{1}, first->GetGameObject(), true, false);
    // The same id with another object: the live first identity wins, and the server mark goes to
    // it, not to the second.
    registry->StoreObject(NetObjectId{1}, second->GetGameObject(), false, true);
    NetworkIdentity* found = nullptr;
    ASSERT_TRUE(registry->TryGetIdentity(NetObjectId{1}, found));
    EXPECT_EQ(first, found) << "the first identity stays";
    EXPECT_TRUE(first->runsOnClient);
    EXPECT_TRUE(first->startedOnServer) << "the flags are or-ed in";
    EXPECT_FALSE(second->startedOnServer);

    // An object without an identity still makes an entry, which tells a known id without an object
    // from an unknown id.
    registry->StoreObject(NetObjectId{2}, NewWrapped("bare"), false, true);
    EXPECT_TRUE(registry->objects->ContainsKey(NetObjectId{2})) << "an empty entry";
    EXPECT_EQ(nullptr, registry->ObjectFor(NetObjectId{2}));

    // Destroyed at once, because the next lines already expect the identity to count as gone.
    TrelmEngine::Object::DestroyImmediate(first->GetGameObject());
    EXPECT_EQ(nullptr, registry->ObjectFor(NetObjectId{1}));
    EXPECT_TRUE(registry->objects->ContainsKey(NetObjectId{1})) << "the id stays";
    // The variable still points to the first identity from the look-up above, so the null check
    // after this shows that a failed look-up clears it.
    EXPECT_FALSE(registry->TryGetIdentity(NetObjectId{1}, found));
    EXPECT_EQ(nullptr, found);
}

TEST_F(NetObjectRegistries, DisposeAllDeactivatesSceneObjectsAndDestroysOthers)
{
    // The records are shared by all probes, so they are emptied before the case and again at its
    // end.
    NetworkingTest::WireProbe::Records().clear();
    NetObjectRegistry* registry = NetObjectRegistry::New();
    NetworkIdentity* scene = NewNetworked("scene");
    // Any id other than zero makes this a scene object for DisposeAll.
    scene->AssignSceneObjectId(3);
    NetworkIdentity* spawned = NewNetworked("spawned");
    NetworkIdentity* handled = NewNetworked("handled");
    // Only this identity gets the hash the handlers are registered for, so the other two find no
    // unspawn handler.
    handled->AssignPrefabHash(Hash(7));
    auto* probe = NetworkingTest::WireProbe::New("probe");
    NetObjectRegistry::RegisterSpawnHandlers(Hash(7), NetworkingTest::SpawnHandlerOf(probe), NetworkingTest::UnspawnHandlerOf(probe));
    registry->StoreObject(NetObjectId{1}, scene->GetGameObject(), true, false);
    registry->StoreObject(NetObjectId{2}, spawned->GetGameObject(), true, false);
    registry->StoreObject(NetObjectId{3}, handled->GetGameObject(), true, false);
    // One call takes all three paths: the scene object is switched off, the spawned one is passed
    // to Destroy, and the third goes to its handler.
    registry->DisposeAll();
    EXPECT_EQ(0, registry->objects->Count());
    EXPECT_FALSE(scene->GetGameObject()->GetActiveSelf());
    EXPECT_TRUE(scene->resetPending);
    EXPECT_TRUE(TrelmEngine::Object::op_Implicit(handled->GetGameObject())) << "its unspawn handler took it";
    // The probe only records the call, so an object that is still active shows that DisposeAll
    // left it alone after the handler.
    EXPECT_TRUE(handled->GetGameObject()->GetActiveSelf());
    EXPECT_EQ((std::vector<std::string>{"probe unspawn"}), NetworkingTest::WireProbe::Records());
    NetworkingTest::WireProbe::Records().clear();
}

TEST_F(NetObjectRegistries, PrefabsAndHandlersByHash)
{
    NetworkIdentity* identity = NewNetworked("prefab");
    GameObject* prefab = identity->GetGameObject();
    GameObject* found = nullptr;
    // Nothing has to be registered for this: the zero hash is refused before the map is asked.
    EXPECT_FALSE(NetObjectRegistry::TryGetPrefab(AssetHash128{}, found)) << "the zero hash";
    // This also writes the hash into the prefab's identity. RegisterPrefabHandlers below depends
    // on that, since it takes its key from the identity and refuses an unassigned one.
    NetObjectRegistry::RegisterPrefabWithHash(prefab, Hash(5));
    EXPECT_TRUE(NetObjectRegistry::TryGetPrefab(Hash(5), found));
    EXPECT_EQ(prefab, found);

    auto* probe = NetworkingTest::WireProbe::New("probe");
    NetObjectRegistry::RegisterPrefabHandlers(prefab, NetworkingTest::SpawnHandlerOf(probe), NetworkingTest::UnspawnHandlerOf(probe));
    SpawnHandler* handler = nullptr;
    EXPECT_TRUE(NetObjectRegistry::TryGetSpawnHandler(Hash(5), handler));
    // Removes the handlers only, which the two look-ups after it tell apart.
    NetObjectRegistry::DropPrefabHandlers(prefab);
    EXPECT_FALSE(NetObjectRegistry::TryGetSpawnHandler(Hash(5), handler));
    EXPECT_TRUE(NetObjectRegistry::TryGetPrefab(Hash(5), found)) << "the prefab stays findable";
    EXPECT_TRUE(Errors().empty());

    // One missing handler is enough to refuse the pair, with exactly one error logged.
    NetObjectRegistry::RegisterSpawnHandlers(Hash(6), nullptr, NetworkingTest::UnspawnHandlerOf(probe));
    EXPECT_FALSE(NetObjectRegistry::TryGetSpawnHandler(Hash(6), handler));
    EXPECT_EQ(1u, Errors().size());
    // Emptied so that the next count starts from zero.
    ClearLog();
    NetObjectRegistry::RegisterPrefabByIdentity(NewWrapped("bare"));
    EXPECT_EQ(1u, Errors().size()) << "no identity";
    ClearLog();
}

TEST_F(NetObjectRegistries, ASecondIdentityOnAnActiveChildWarns)
{
    NetworkIdentity* root = NewNetworked("root");
    root->AssignPrefabHash(Hash(8));
    GameObject* inactive = ChildOf(root->GetGameObject(), "inactive", true);
    // Identities on inactive children are not counted, so the root alone makes a count of 1 and
    // there is no warning.
    inactive->SetActive(false);
    NetObjectRegistry::RegisterPrefabByIdentity(root->GetGameObject());
    EXPECT_TRUE(Warnings().empty()) << "an inactive child";
    ChildOf(root->GetGameObject(), "active", true);
    // Registering the same prefab again is allowed. Root and active child now make 2, which is
    // above the limit of 1.
    NetObjectRegistry::RegisterPrefabByIdentity(root->GetGameObject());
    EXPECT_EQ(1u, Warnings().size());
    GameObject* found = nullptr;
    EXPECT_TRUE(NetObjectRegistry::TryGetPrefab(Hash(8), found)) << "registered all the same";
}
} // namespace NetObjectRegistryTest
