// PrefabInstancePool through its spawn pool on a scripted clock (frames of 0.25 s): defaults,
// the cap with and without recycling, preloading at once and over frames, timed trimming,
// destroyed idle instances (dropped, the next taken), and DestroyAllInstances.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include <gtest/gtest.h>

namespace
{
using EngineObjectsTest::Calls;
using EngineObjectsTest::Take;
using Pooling::NameOf;
using Pooling::PrefabInstancePool;
using PoolingTest::OfLevel;
namespace TE = TrelmEngine;

struct PrefabInstancePoolTests : PoolingTest::PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        pool = NewPool("Effects");
        pool->GetTransform()->SetPosition({0.0f, 5.0f, 0.0f});
        spark = NewPrefab("Spark");
        Take();
    }
    // A prefab pool of the spark with the settings, added to the pool (which preloads it).
    PrefabInstancePool* Add(const std::function<void(PrefabInstancePool&)>& configure)
    {
        PrefabInstancePool* prefabPool = PrefabInstancePool::New(spark->GetTransform());
        configure(*prefabPool);
        pool->AddPrefabPool(prefabPool);
        return prefabPool;
    }
    TE::Transform* Spawn() { return pool->Spawn(spark->GetTransform()); }

    Pooling::SpawnPool* pool = nullptr;
    TE::GameObject* spark = nullptr;
};

TEST_F(PrefabInstancePoolTests, TheDefaultsPreloadOneInactiveNumberedInstanceAtTheContainersPose)
{
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool&) {});
    EXPECT_EQ(1, prefabPool->m_PreloadCount);
    EXPECT_EQ(100, prefabPool->m_CapCount);
    EXPECT_EQ(50, prefabPool->m_TrimThreshold);
    EXPECT_TRUE(prefabPool->m_Preloaded);
    ASSERT_EQ(1, prefabPool->m_IdleList->Count());
    TE::Transform* instance = (*prefabPool->m_IdleList)[0];
    EXPECT_EQ("Spark(Clone)001", NameOf(instance));
    EXPECT_FALSE(instance->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(pool->GetContainer(), instance->GetParent());
    EXPECT_FLOAT_EQ(5.0f, instance->GetPosition().y);
    EXPECT_EQ(Calls{}, Take()) << "preloading sends no notice";
    // A second preload only says so.
    TestLogCapture log;
    prefabPool->Preload();
    EXPECT_EQ(std::vector<std::string>{"log: SpawnPool Effects (Spark): already preloaded"}, PoolingTest::Leveled(log));
    EXPECT_EQ(1, prefabPool->TotalCount());
}

TEST_F(PrefabInstancePoolTests, ACappedFullPoolWithoutRecyclingAnswersNullAndBroadcastsNothing)
{
    Add([](PrefabInstancePool& p) {
        p.m_CapEnabled = true;
        p.m_CapCount = 3;
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(nullptr, Spawn());
    Take();
    EXPECT_EQ(nullptr, Spawn());
    EXPECT_EQ(Calls{}, Take());
    EXPECT_EQ(3, pool->GetCount());
}

TEST_F(PrefabInstancePoolTests, ACappedFullPoolWithRecyclingDespawnsTheOldestAndHandsItOutAgain)
{
    Add([](PrefabInstancePool& p) {
        p.m_CapEnabled = true;
        p.m_CapCount = 3;
        p.m_RecycleOldest = true;
    });
    TE::Transform* oldest = Spawn();
    Spawn();
    Spawn();
    Take();
    TE::Transform* again = pool->SpawnAt(spark->GetTransform(), {7.0f, 0.0f, 0.0f}, TE::Quaternion::s_Identity);
    EXPECT_EQ(oldest, again);
    EXPECT_EQ((Calls{"despawn Spark(Clone)001 by Effects", "spawn Spark(Clone)001 by Effects"}), Take());
    EXPECT_FLOAT_EQ(7.0f, again->GetPosition().x);
    EXPECT_EQ(3, pool->GetCount());
    EXPECT_EQ(again, pool->GetItem(2)) << "the newest spawn now";
}

TEST_F(PrefabInstancePoolTests, APreloadAboveTheCapIsLoweredToIt)
{
    TestLogCapture log;
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) {
        p.m_PreloadCount = 10;
        p.m_CapEnabled = true;
        p.m_CapCount = 4;
    });
    EXPECT_EQ(std::vector<std::string>{"SpawnPool Effects (Spark): the preload count is above the cap; lowered to the cap"}, OfLevel(log, "warning"));
    EXPECT_EQ(4, prefabPool->m_PreloadCount);
    EXPECT_EQ(4, prefabPool->m_IdleList->Count());
}

// 5 in 2 steps after 1.5 s: nothing for 1.5 s, then one instance a frame, 2 then 3.
TEST_F(PrefabInstancePoolTests, GradualPreloadingWaitsThenMakesOneInstanceAFrame)
{
    const float start = Now();
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) {
        p.m_PreloadCount = 5;
        p.m_PreloadGradually = true;
        p.m_PreloadSteps = 2;
        p.m_PreloadDelaySeconds = 1.5f;
    });
    std::vector<int> counts;
    std::vector<float> firstAt;
    for (int frame = 0; frame < 14; ++frame)
    {
        Frame();
        counts.push_back(prefabPool->TotalCount());
        if (counts.back() == 1 && firstAt.empty())
            firstAt.push_back(Now() - start);
    }
    // Frames of 0.25 s: a wait that ends on a frame resumes on the next one (the scheduler's
    // rule), so the first instance comes at 1.75 s, then one every frame, five frames in all.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5}), counts);
    ASSERT_EQ(1u, firstAt.size());
    EXPECT_FLOAT_EQ(1.75f, firstAt[0]);
    EXPECT_EQ(5, prefabPool->m_IdleList->Count());
    EXPECT_FALSE(prefabPool->m_MuteLog);
}

TEST_F(PrefabInstancePoolTests, GradualPreloadingWithFewerInstancesThanStepsOrNoStepsCreatesAccordingly)
{
    TestLogCapture log;
    PrefabInstancePool* lowered = Add([](PrefabInstancePool& p) {
        p.m_PreloadCount = 1;
        p.m_PreloadGradually = true;
        p.m_PreloadSteps = 3;
    });
    EXPECT_EQ(1, lowered->m_PreloadSteps);
    EXPECT_EQ(1u, OfLevel(log, "warning").size());
    TE::GameObject* other = NewPrefab("Ember");
    PrefabInstancePool* none = PrefabInstancePool::New(other->GetTransform());
    none->m_PreloadCount = 3;
    none->m_PreloadGradually = true;
    none->m_PreloadSteps = 0;
    pool->AddPrefabPool(none);
    Frames(6);
    EXPECT_EQ(1, lowered->TotalCount());
    EXPECT_EQ(0, none->TotalCount()) << "no steps: nothing";
}

// Threshold 2, batch 5, interval 60 s, eight returned at once: five go 60 s later, one more
// 60 s after that, and the trim ends after another 60 s; only one trim runs meanwhile.
TEST_F(PrefabInstancePoolTests, TrimmingDestroysTheLongestIdleInBatchesOneTrimAtATime)
{
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) {
        p.m_TrimEnabled = true;
        p.m_TrimThreshold = 2;
        p.m_TrimBatchSize = 5;
        p.m_TrimIntervalSeconds = 60;
    });
    std::vector<TE::Transform*> spawned;
    for (int i = 0; i < 8; ++i)
        spawned.push_back(Spawn());
    for (TE::Transform* instance : spawned)
        pool->Despawn(instance);
    EXPECT_TRUE(prefabPool->m_TrimRunning);
    const std::vector<int32_t> ids = [&] {
        std::vector<int32_t> v;
        for (TE::Transform* t : spawned)
            v.push_back(t->GetGameObject()->GetInstanceID());
        return v;
    }();
    // 60 s are 240 frames; each wait resumes on the frame after its end (the scheduler's rule).
    std::vector<std::pair<int, int>> changes; // (frame, total after it)
    int last = prefabPool->TotalCount();
    bool runningAt700 = false;
    for (int frame = 1; frame <= 760; ++frame)
    {
        Frame();
        if (prefabPool->TotalCount() != last)
            changes.push_back({frame, last = prefabPool->TotalCount()});
        if (frame == 700)
            runningAt700 = prefabPool->m_TrimRunning;
    }
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(241, changes[0].first);
    EXPECT_EQ(3, changes[0].second) << "five destroyed after 60 s";
    EXPECT_EQ(481, changes[1].first);
    EXPECT_EQ(2, changes[1].second) << "one more after 120 s";
    EXPECT_TRUE(runningAt700);
    EXPECT_FALSE(prefabPool->m_TrimRunning) << "ended after 180 s";
    // The longest idle went first: the first five spawned (returned first).
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(IsAlive(ids[i])) << i;
    EXPECT_TRUE(IsAlive(ids[6]));
    EXPECT_TRUE(IsAlive(ids[7]));
}

TEST_F(PrefabInstancePoolTests, ASecondReturnDuringATrimStartsNoOtherTrim)
{
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) {
        p.m_TrimEnabled = true;
        p.m_TrimThreshold = 0;
        p.m_TrimIntervalSeconds = 1;
        p.m_TrimBatchSize = 1;
    });
    TE::Transform* a = Spawn();
    TE::Transform* b = Spawn();
    pool->Despawn(a);
    ASSERT_TRUE(prefabPool->m_TrimRunning);
    pool->Despawn(b);
    // One trim: one instance a second (a second trim would double the pace).
    Frames(5);
    EXPECT_EQ(1, prefabPool->TotalCount());
    Frames(4);
    EXPECT_EQ(0, prefabPool->TotalCount());
}

// Deactivating the pool stops its trim; the prefab pool forgets it, so a return after the pool
// is back starts a new one (else trimming would never run again).
TEST_F(PrefabInstancePoolTests, ATrimStoppedByDeactivatingThePoolIsStartedAgainByALaterReturn)
{
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) {
        p.m_TrimEnabled = true;
        p.m_TrimThreshold = 0;
        p.m_TrimIntervalSeconds = 1;
    });
    TE::Transform* a = Spawn();
    pool->Despawn(a);
    ASSERT_TRUE(prefabPool->m_TrimRunning);
    pool->GetGameObject()->SetActive(false);
    EXPECT_FALSE(prefabPool->m_TrimRunning);
    Frames(8);
    EXPECT_EQ(1, prefabPool->TotalCount()) << "no trim while inactive";
    pool->GetGameObject()->SetActive(true);
    pool->Despawn(Spawn());
    EXPECT_TRUE(prefabPool->m_TrimRunning);
    Frames(8);
    EXPECT_EQ(0, prefabPool->TotalCount());
}

// The fault mended: a destroyed idle instance is dropped with one warning, and the next idle
// one (or a new one) is handed out; no dead entry stays in either list.
TEST_F(PrefabInstancePoolTests, ADestroyedIdleInstanceIsDroppedAndTheNextOneTaken)
{
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) { p.m_PreloadCount = 3; });
    TE::Transform* first = (*prefabPool->m_IdleList)[0];
    TE::Transform* second = (*prefabPool->m_IdleList)[1];
    TE::Transform* third = (*prefabPool->m_IdleList)[2];
    TE::Object::DestroyImmediate(first->GetGameObject());
    TE::Object::DestroyImmediate(second->GetGameObject());
    TestLogCapture log;
    EXPECT_EQ(third, Spawn());
    EXPECT_EQ(std::vector<std::string>{"SpawnPool Effects (Spark): an idle instance was destroyed; it is dropped from the pool"}, OfLevel(log, "warning"));
    EXPECT_EQ(1, prefabPool->m_ActiveList->Count());
    EXPECT_EQ(0, prefabPool->m_IdleList->Count());

    pool->Despawn(third);
    TE::Object::DestroyImmediate(third->GetGameObject());
    TE::Transform* made = Spawn();
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(TE::Object::op_Implicit(made));
    EXPECT_EQ(1, prefabPool->TotalCount()) << "a new one, the dead one gone";
}

TEST_F(PrefabInstancePoolTests, DestroyAllInstancesDestroysEveryInstanceWithoutNoticesAndForgetsThePool)
{
    PrefabInstancePool* prefabPool = Add([](PrefabInstancePool& p) { p.m_PreloadCount = 2; });
    TE::Transform* active = Spawn();
    const int32_t activeID = active->GetGameObject()->GetInstanceID();
    const int32_t idleID = (*prefabPool->m_IdleList)[0]->GetGameObject()->GetInstanceID();
    Take();
    prefabPool->DestroyAllInstances();
    EXPECT_EQ(Calls{}, Take());
    EXPECT_EQ(0, prefabPool->TotalCount());
    EXPECT_EQ(nullptr, prefabPool->m_Owner);
    EXPECT_EQ(nullptr, prefabPool->m_PrefabObject);
    Frame();
    EXPECT_FALSE(IsAlive(activeID));
    EXPECT_FALSE(IsAlive(idleID));
}

TEST_F(PrefabInstancePoolTests, NewInstancesTakeThePoolsScaleAndLayerWhenAsked)
{
    pool->m_ResetScaleOnCreate = true;
    pool->m_ApplyPoolLayer = true;
    pool->GetGameObject()->SetLayer(5);
    spark->GetTransform()->SetLocalScale({3.0f, 3.0f, 3.0f});
    TE::GameObject* child = NewWrapped("Glow");
    child->GetTransform()->SetParent(spark->GetTransform());
    TE::Transform* instance = Spawn();
    EXPECT_FLOAT_EQ(1.0f, instance->GetLocalScale().x);
    EXPECT_EQ(5, instance->GetGameObject()->GetLayer());
    ASSERT_EQ(1, instance->GetChildCount());
    EXPECT_EQ(5, instance->GetChild(0)->GetGameObject()->GetLayer());
}
} // namespace
