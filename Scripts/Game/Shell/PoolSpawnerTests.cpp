// The pool spawner over the pooling kit's real spawn pools: spawns by prefab and by name,
// despawns by the instance's own active flag, a missing pool reported and raised, and prefabs
// loaded by resource path.
#include "Scripts/Game/Shell/PoolSpawner.h"

#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include <gtest/gtest.h>

namespace PoolSpawnerTest
{
using namespace GameTest;
using Game::PoolSpawner;

constexpr TE::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

class PoolSpawnerTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        effects = NewObject(GameNames::kEffectsPool)->AddComponent<Pooling::SpawnPool>();
        prefab = NewObject("Pop");
    }
    Pooling::SpawnPool* effects = nullptr;
    TE::GameObject* prefab = nullptr;
};

TEST_F(PoolSpawnerTests, SpawnedInstancesGoBackOnceAndOnlyWhileTheirOwnFlagIsOn)
{
    TE::Transform* first = PoolSpawner::SpawnEffect(prefab->GetTransform(), TE::Vector3{1, 2, 3}, kIdentity);
    ASSERT_TRUE(Alive(first));
    EXPECT_EQ(2.0f, first->GetPosition().y);
    TE::Transform* second = PoolSpawner::SpawnEffect(Text("Pop"), TE::Vector3{0, 0, 0}, kIdentity);
    ASSERT_TRUE(Alive(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(Alive(PoolSpawner::SpawnEffect<TE::Transform>(Text("Pop"), TE::Vector3{}, kIdentity)));
    EXPECT_EQ(nullptr, PoolSpawner::SpawnEffect<Pooling::SpawnPool>(Text("Pop"), TE::Vector3{}, kIdentity)) << "no such component";

    PoolSpawner::DespawnEffect(first);
    EXPECT_FALSE(effects->IsActiveInstance(first));
    PoolSpawner::DespawnEffect(first);
    EXPECT_TRUE(Errors().empty()) << "the second despawn finds it inactive and does nothing";

    // Under an inactive parent, but active itself: it goes back.
    TE::GameObject* parent = NewObject("Parent");
    parent->SetActive(false);
    second->SetParent(parent->GetTransform(), true);
    PoolSpawner::DespawnEffect(second);
    EXPECT_FALSE(effects->IsActiveInstance(second));

    // Switched off by hand: left alone.
    TE::Transform* third = PoolSpawner::SpawnEffect(Text("Pop"), TE::Vector3{}, kIdentity);
    third->GetGameObject()->SetActive(false);
    PoolSpawner::DespawnEffect(third);
    EXPECT_TRUE(effects->IsActiveInstance(third));
    EXPECT_EQ("System.NullReferenceException", Raised([] { PoolSpawner::DespawnEffect(nullptr); }).substr(0, 29));
}

TEST_F(PoolSpawnerTests, ADelayedDespawnWaitsItsSeconds)
{
    TE::Transform* instance = PoolSpawner::SpawnEffect(prefab->GetTransform(), TE::Vector3{}, kIdentity);
    PoolSpawner::DespawnEffect(instance, 0.2f);
    Frames(3);
    EXPECT_TRUE(effects->IsActiveInstance(instance));
    Frames(5);
    EXPECT_FALSE(effects->IsActiveInstance(instance));
}

TEST_F(PoolSpawnerTests, AMissingPoolIsLoggedAndRaisesNullReference)
{
    const std::string raised = Raised([this] { PoolSpawner::SpawnSound(prefab->GetTransform(), TE::Vector3{}, kIdentity); });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
    EXPECT_EQ(std::vector<std::string>{"PoolSpawner: no pool named 'Sounds'"}, Errors());
}

TEST_F(PoolSpawnerTests, LoadInstanceNamesTheCloneAfterThePathsLastPart)
{
    AddResource("a/b/c", prefab);
    AddResource("a/b/", prefab);
    TE::GameObject* parent = NewObject("Parent");
    parent->GetTransform()->SetPosition(TE::Vector3{5, 0, 0});

    TE::GameObject* c = PoolSpawner::LoadInstance(Text("a/b/c"), false, parent->GetTransform());
    ASSERT_TRUE(Alive(c));
    EXPECT_EQ("c", Utf8(c->GetName()));
    EXPECT_FALSE(c->GetActiveSelf());
    EXPECT_EQ(parent->GetTransform(), c->GetTransform()->GetParent());
    EXPECT_EQ(0.0f, c->GetTransform()->GetPosition().x) << "the world position stays";

    TE::GameObject* b = PoolSpawner::LoadInstance(Text("a/b/"), true, nullptr, 2.0f, 1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(Alive(b));
    EXPECT_EQ("b", Utf8(b->GetName()));
    EXPECT_EQ(2.0f, b->GetTransform()->GetLocalScale().z);
    EXPECT_EQ(3.0f, b->GetTransform()->GetPosition().z);

    EXPECT_EQ(nullptr, PoolSpawner::LoadInstance(Text("nothing/here"), true, nullptr));
    EXPECT_EQ(nullptr, PoolSpawner::LoadInstance(Text("nothing/here"), true, nullptr, 1.0f, 0.0f, 0.0f, 0.0f));
}
} // namespace PoolSpawnerTest
