// The pool registry: lookups (the indexer raises, TryGetValue is quiet), pool creation with the
// suffix rule, created callbacks in order (also one that raises or destroys the pool it is
// given), destruction by name, the read-only dictionary view, and pre-runtime items.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Pooling/PreRuntimePoolItem.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

#include <gtest/gtest.h>

namespace
{
using EngineObjectsTest::Calls;
using EngineObjectsTest::Raised;
using EngineObjectsTest::Recorded;
using EngineObjectsTest::Take;
using EngineObjectsTest::Text;
using Pooling::NameOf;
using Pooling::PoolCreatedCallback;
using Pooling::SpawnPool;
using PoolingTest::OfLevel;
namespace TE = TrelmEngine;

// Game.CreatedRecorder: static created callbacks; Doom destroys the pool it is given, Fail
// raises.
class CreatedRecorder : public Tarnix::Object
{
    TARNIX_CLASS(CreatedRecorder, Tarnix::Object)
public:
    static void First(SpawnPool* pool) { Recorded().push_back("first " + pool->PoolName()); }
    static void Second(SpawnPool* pool) { Recorded().push_back("second " + pool->PoolName()); }
    static void Doom(SpawnPool* pool)
    {
        Recorded().push_back("doom " + pool->PoolName());
        TE::Object::DestroyImmediate(pool->GetGameObject());
    }
    static void Fail(SpawnPool*) { Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "callback failed"); }

    static PoolCreatedCallback* Callback(const char* name)
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<CreatedRecorder>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "CreatedRecorder")
                                                  .Method("First", &CreatedRecorder::First)
                                                  .Method("Second", &CreatedRecorder::Second)
                                                  .Method("Doom", &CreatedRecorder::Doom)
                                                  .Method("Fail", &CreatedRecorder::Fail)
                                                  .Get();
        return PoolingTest::StaticDelegate<PoolCreatedCallback>(s_Class, name, 1);
    }
};

struct SpawnPoolsDictTests : PoolingTest::PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        registry = Pooling::PoolManager::GetRegistry();
    }
    void TearDown() override
    {
        // The registry lives for the process: what a test added goes with the test.
        for (const auto& [name, method] : added)
            registry->RemoveCreatedCallback(Text(name.c_str()), CreatedRecorder::Callback(method.c_str()));
        PoolFixture::TearDown();
    }
    void AddCallback(const char* name, const char* method)
    {
        registry->AddCreatedCallback(Text(name), CreatedRecorder::Callback(method));
        added.push_back({name, method});
    }
    // A pool made by CreatePool: its object is tracked so the test's end destroys it.
    SpawnPool* Made(SpawnPool* pool)
    {
        if (pool != nullptr)
            TrackObject(pool->GetGameObject());
        return pool;
    }
    Pooling::SpawnPoolsDict* registry = nullptr;
    std::vector<std::pair<std::string, std::string>> added;
};

TEST_F(SpawnPoolsDictTests, TheIndexerRaisesForAMissingNameListingTheRegisteredOnesAndTryGetValueIsQuiet)
{
    SpawnPool* effects = NewPool("Effects");
    NewPool("Sparks");
    EXPECT_EQ(Pooling::PoolManager::GetRegistry(), registry) << "one registry";
    EXPECT_EQ(effects, registry->GetItem(Text("Effects")));
    EXPECT_EQ(2, registry->GetCount());
    // The names in the registry's own order.
    const std::string raised = Raised([&] { registry->GetItem(Text("effects")); });
    EXPECT_TRUE(raised == "System.Collections.Generic.KeyNotFoundException: no pool named 'effects' is registered; pools: Effects, Sparks" ||
                raised == "System.Collections.Generic.KeyNotFoundException: no pool named 'effects' is registered; pools: Sparks, Effects")
        << raised << " (names are exact)";
    TestLogCapture log;
    SpawnPool* found = effects;
    EXPECT_FALSE(registry->TryGetValue(Text("Nope"), found));
    EXPECT_EQ(nullptr, found);
    EXPECT_FALSE(registry->ContainsKey(Text("Nope")));
    EXPECT_TRUE(registry->ContainsValue(effects));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(SpawnPoolsDictTests, CreatePoolStripsTheSuffixAndAnOwnersPoolKeepsTheOwnersName)
{
    SpawnPool* fire = Made(registry->CreatePool(Text("FirePool")));
    ASSERT_NE(nullptr, fire);
    EXPECT_EQ("FirePoolPool", NameOf(fire->GetGameObject()));
    EXPECT_EQ(fire, registry->GetItem(Text("Fire")));

    TE::GameObject* owner = NewWrapped("Board");
    SpawnPool* owned = registry->CreatePool(Text("Tiles"), owner);
    ASSERT_NE(nullptr, owned);
    EXPECT_EQ("Board", NameOf(owner));
    EXPECT_EQ(owned, registry->GetItem(Text("Tiles")));

    TE::GameObject* other = NewWrapped("Other");
    TestLogCapture log;
    EXPECT_EQ(nullptr, registry->CreatePool(Text("Tiles"), other));
    EXPECT_EQ(nullptr, other->GetComponent<SpawnPool>()) << "nothing added";
    EXPECT_EQ(nullptr, registry->CreatePool(Text("FirePool"), other));
    EXPECT_EQ((std::vector<std::string>{"log: SpawnPoolsDict: a pool named 'Tiles' exists already",
                                        "warning: SpawnPoolsDict: the pool name 'FirePool' holds the pool suffix; 'Fire' is used",
                                        "log: SpawnPoolsDict: a pool named 'Fire' exists already"}),
              PoolingTest::Leveled(log));
}

// Callbacks added before the pool exists run once at its registration, in the order added;
// one added later does not run for it; removal leaves the entry, so a later pool runs none.
TEST_F(SpawnPoolsDictTests, CreatedCallbacksRunOnceInOrderAtRegistration)
{
    AddCallback("Effects", "First");
    AddCallback("Effects", "Second");
    TE::GameObject* host = NewWrapped("Effects");
    host->AddComponent<SpawnPool>();
    EXPECT_EQ((Calls{"first Effects", "second Effects"}), Take());
    AddCallback("Effects", "First");
    Frames(2);
    EXPECT_EQ(Calls{}, Take());
    registry->RemoveCreatedCallback(Text("Effects"), CreatedRecorder::Callback("First"));
    registry->RemoveCreatedCallback(Text("Effects"), CreatedRecorder::Callback("First"));
    registry->RemoveCreatedCallback(Text("Effects"), CreatedRecorder::Callback("Second"));
    added.clear();
    TE::Object::DestroyImmediate(host);
    NewPool("Effects");
    EXPECT_EQ(Calls{}, Take()) << "every callback removed";
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException: no created callback for the pool 'Sparks' to remove",
              Raised([&] { registry->RemoveCreatedCallback(Text("Sparks"), CreatedRecorder::Callback("First")); }));
}

// The callbacks call out: one that raises is logged and the next runs; one that destroys the
// pool it was given ends the run, the pool leaves the registry and CreatePool answers null.
TEST_F(SpawnPoolsDictTests, ACreatedCallbackThatRaisesOrDestroysThePoolIsSurvived)
{
    AddCallback("Loud", "Fail");
    AddCallback("Loud", "First");
    {
        TestLogCapture log;
        Made(registry->CreatePool(Text("Loud")));
        EXPECT_EQ(1u, OfLevel(log, "exception").size());
    }
    EXPECT_EQ(Calls{"first Loud"}, Take());
    EXPECT_TRUE(registry->ContainsKey(Text("Loud")));

    AddCallback("Doomed", "Doom");
    AddCallback("Doomed", "Second");
    TE::GameObject* owner = NewWrapped("Keeper");
    TestLogCapture log;
    EXPECT_EQ(nullptr, registry->CreatePool(Text("Doomed"), owner));
    EXPECT_EQ(Calls{"doom Doomed"}, Take()) << "the second callback is not given a dead pool";
    EXPECT_FALSE(registry->ContainsKey(Text("Doomed")));
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "exception"));
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "error"));
}

// The game always plays in the player: unregistering a pool the registry does not hold is an
// error and leaves the pool registered under that name alone.
TEST_F(SpawnPoolsDictTests, UnregisteringAPoolNotRegisteredIsAnErrorAndRemovesNothing)
{
    SpawnPool* first = NewPool("Effects");
    SpawnPool* second = NewPool("Effects");
    TestLogCapture log;
    EXPECT_FALSE(registry->Unregister(second));
    EXPECT_EQ(std::vector<std::string>{"SpawnPoolsDict: the pool 'Effects' is not registered"}, OfLevel(log, "error"));
    EXPECT_EQ(first, registry->GetItem(Text("Effects")));
    EXPECT_TRUE(registry->Unregister(first));
    EXPECT_EQ(0, registry->GetCount());
}

TEST_F(SpawnPoolsDictTests, DestroyPoolAndDestroyAllPoolsEmptyTheRegistryBeforeThePoolsGo)
{
    SpawnPool* effects = NewPool("Effects");
    NewPool("Sparks");
    NewPool("Smoke");
    TestLogCapture log;
    EXPECT_FALSE(registry->DestroyPool(Text("Nope")));
    EXPECT_EQ(std::vector<std::string>{"SpawnPoolsDict: no pool named 'Nope' to destroy"}, OfLevel(log, "error"));
    EXPECT_TRUE(registry->DestroyPool(Text("Effects")));
    EXPECT_FALSE(registry->ContainsKey(Text("Effects")));
    EXPECT_TRUE(TE::Object::op_Implicit(effects)) << "destroyed at the end of the frame";
    Frame();
    EXPECT_FALSE(TE::Object::op_Implicit(effects));
    registry->DestroyAllPools();
    EXPECT_EQ(0, registry->GetCount());
    Frame();
    EXPECT_EQ(1u, OfLevel(log, "error").size()) << "the pools' own ends unregister nothing and report nothing";
}

TEST_F(SpawnPoolsDictTests, TheReadOnlyDictionaryViewRefusesChangesAndItsCollections)
{
    SpawnPool* effects = NewPool("Effects");
    EXPECT_TRUE(registry->GetIsReadOnly());
    EXPECT_EQ("pools: Effects", Pooling::Utf8(registry->ToString()));
    int walked = 0;
    for (auto& entry : *registry)
        walked += entry.m_Value == effects ? 1 : 0;
    EXPECT_EQ(1, walked);
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"set", [&] { registry->SetItem(Text("X"), effects); }},
        {"add", [&] { registry->Add(Text("X"), effects); }},
        {"remove", [&] { registry->Remove(Text("Effects")); }},
        {"contains pair", [&] { registry->ContainsPair(Text("Effects"), effects); }},
        {"clear", [&] { registry->Clear(); }},
        {"copy", [&] { registry->CopyTo(nullptr, 0); }},
        {"keys", [&] { registry->GetKeys(); }},
        {"values", [&] { registry->GetValues(); }},
    };
    for (const auto& [what, call] : refused)
        EXPECT_EQ(0u, Raised(call).rfind("System.NotImplementedException: ", 0)) << what;
    EXPECT_EQ(1, registry->GetCount());
}

// An item with the defaults joins its pool idle and deactivated at Start, numbered and under
// the container; one naming a missing pool logs and stays as it is.
TEST_F(SpawnPoolsDictTests, APreRuntimeItemJoinsItsPoolIdleAndRenamedAtStart)
{
    SpawnPool* pool = NewPool("Effects");
    TE::GameObject* bullet = NewPrefab("Bullet");
    pool->Spawn(bullet->GetTransform());
    TE::GameObject* placed = NewWrapped("Placed");
    auto* item = placed->AddComponent<Pooling::PreRuntimePoolItem>();
    EXPECT_TRUE(item->m_StartIdle);
    EXPECT_FALSE(item->m_KeepParent);
    Tarnix::Collector::StoreReference(&item->m_PoolName, Text("Effects"));
    Tarnix::Collector::StoreReference(&item->m_PrefabName, Text("Bullet"));
    TE::GameObject* stray = NewWrapped("Stray");
    auto* lost = stray->AddComponent<Pooling::PreRuntimePoolItem>();
    Tarnix::Collector::StoreReference(&lost->m_PoolName, Text("Nope"));
    TestLogCapture log;
    Frame();
    EXPECT_EQ("Placed002", NameOf(placed));
    EXPECT_FALSE(placed->GetActiveSelf());
    EXPECT_EQ(pool->GetContainer(), placed->GetTransform()->GetParent());
    EXPECT_EQ(1, pool->FindPrefabPool(bullet)->m_IdleList->Count());
    EXPECT_EQ(std::vector<std::string>{"PreRuntimePoolItem Stray: no pool named 'Nope'"}, OfLevel(log, "error"));
    EXPECT_EQ("Stray", NameOf(stray));
    EXPECT_TRUE(stray->GetActiveSelf());
}
} // namespace
