// SpawnPool over real engine objects on a scripted clock: spawning and its placement, the
// notices, despawning and its errors, delayed despawns (with the generation that keeps a stale
// timer from despawning a later spawn), adoption, scene-pool naming, the read-only list view,
// and destruction from inside the notices.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/PrefabLookup.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

#include <gtest/gtest.h>

namespace
{
using namespace PoolingTest;
using EngineObjectsTest::Calls;
using EngineObjectsTest::Raised;
using EngineObjectsTest::Take;
using EngineObjectsTest::Text;
using Pooling::NameOf;
using Pooling::SpawnPool;

// As a spawn position this value is a special case for a newly made instance, so tests that check
// placement in general ask for other coordinates.
const TE::Vector3 kOrigin{0.0f, 0.0f, 0.0f};
const TE::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// Gives each test a registered pool named Effects, standing at x = 10, and a Bullet prefab that
// has no prefab pool yet. The prefab pool appears with the first spawn or an explicit
// AddPrefabPool, so a test can still choose its settings beforehand.
struct SpawnPoolTests : PoolingTest::PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        pool = NewPool("Effects");
        // Moved off the origin so that an instance which took the container's position, (10, 0,
        // 0), can be told from one placed at the zero vector.
        pool->GetTransform()->SetPosition({10.0f, 0.0f, 0.0f});
        bullet = NewPrefab("Bullet");
        // Take returns the recorded notices and empties the record; draining it here lets a test's
        // first Take show just its own calls.
        Take();
    }
    // Compares the world position axis by axis, within float rounding, so a failure names the axis
    // and the test still runs on.
    void ExpectAt(TE::Vector3 expected, TE::Transform* instance)
    {
        const TE::Vector3 at = instance->GetPosition();
        EXPECT_FLOAT_EQ(expected.x, at.x);
        EXPECT_FLOAT_EQ(expected.y, at.y);
        EXPECT_FLOAT_EQ(expected.z, at.z);
    }
    // Looks the prefab pool up afresh at each call. Callers use the result unchecked, so a spawn
    // or AddPrefabPool for the bullet must come first.
    Pooling::PrefabInstancePool* BulletPool() { return pool->FindPrefabPool(bullet); }

    SpawnPool* pool = nullptr;
    TE::GameObject* bullet = nullptr;
};

// The first spawn of a prefab makes its prefab pool, which preloads one inactive instance under
// the container at the container's pose; the spawn hands out that instance, moved and active.
TEST_F(SpawnPoolTests, TheFirstSpawnOfAPrefabMakesItsPoolAndReturnsThePreloadedInstance)
{
    // Three different coordinates, so swapped axes or a position left at the container would show
    // in the check below.
    TE::Transform* instance = pool->SpawnAt(bullet->GetTransform(), {1.0f, 2.0f, 3.0f}, kIdentity);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(1, pool->m_PrefabPools->Count());
    Pooling::PrefabInstancePool* prefabPool = BulletPool();
    ASSERT_NE(nullptr, prefabPool);
    EXPECT_TRUE(prefabPool->m_Preloaded);
    EXPECT_EQ(1, prefabPool->TotalCount()) << "the preloaded instance is the one spawned";
    // The number is the prefab pool's count including the new instance, padded to three digits:
    // none before, so 001.
    EXPECT_EQ("Bullet(Clone)001", NameOf(instance));
    EXPECT_TRUE(instance->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(pool->GetContainer(), instance->GetParent());
    ExpectAt({1.0f, 2.0f, 3.0f}, instance);
    // One notice in the record: preloading made the instance without sending any.
    EXPECT_EQ(Calls{"spawn Bullet(Clone)001 by Effects"}, Take());
    EXPECT_TRUE(pool->IsActiveInstance(instance));
    EXPECT_EQ(1, pool->GetCount());
    // Folds the prefab comparison into the instance check: a wrong prefab turns the right side
    // into null, and the expectation fails.
    EXPECT_EQ(instance, pool->FindPrefabOf(instance) == bullet->GetTransform() ? instance : nullptr);
    EXPECT_EQ("Bullet(Clone)001", Pooling::Utf8(pool->ToString()));
}

// A reused instance goes exactly where it is asked; a new one asked for the zero vector takes
// the container's position.
TEST_F(SpawnPoolTests, SpawnAtTheZeroVectorIsTheOriginForAReusedInstanceAndTheContainerForANewOne)
{
    // The preloaded instance is idle already, so even this first spawn counts as a reuse and lands
    // on the origin.
    TE::Transform* first = pool->SpawnAt(bullet->GetTransform(), kOrigin, kIdentity);
    ExpectAt(kOrigin, first);
    // The idle list is empty now, so the prefab pool has to make number 002, and the zero vector
    // gives way to the container's (10, 0, 0).
    TE::Transform* made = pool->SpawnAt(bullet->GetTransform(), kOrigin, kIdentity);
    ASSERT_NE(first, made);
    EXPECT_EQ("Bullet(Clone)002", NameOf(made));
    ExpectAt({10.0f, 0.0f, 0.0f}, made);
    pool->Despawn(first);
    EXPECT_FALSE(first->GetGameObject()->GetActiveSelf());
    // Moved while idle, so that the origin found afterwards must come from the spawn and not from
    // where the instance was left.
    first->SetPosition({4.0f, 4.0f, 4.0f});
    EXPECT_EQ(first, pool->SpawnAt(bullet->GetTransform(), kOrigin, kIdentity));
    ExpectAt(kOrigin, first);
}

// A failed despawn must change nothing: it logs an error, sends no notice and files nothing,
// whether the instance is idle already or was never in the pool.
TEST_F(SpawnPoolTests, DespawnSendsTheNoticeWhileActiveAndLogsAnErrorForIdleOrUnknownInstances)
{
    TE::Transform* instance = pool->Spawn(bullet->GetTransform());
    Take();
    // Runs inside the notice, which pins the order: the notice goes out first and the deactivation
    // follows, so receivers can still work on an active object.
    PoolProbe::s_OnDespawn = [](PoolProbe& probe) { EXPECT_TRUE(probe.GetGameObject()->GetActiveSelf()) << "still active"; };
    pool->Despawn(instance);
    EXPECT_EQ(Calls{"despawn Bullet(Clone)001 by Effects"}, Take());
    EXPECT_FALSE(pool->IsActiveInstance(instance));
    EXPECT_EQ(1, BulletPool()->m_IdleList->Count());

    // Capture starts after the valid despawn, so the list below holds just what the two refused
    // ones log.
    TestLogCapture log;
    pool->Despawn(instance);
    TE::GameObject* stranger = NewWrapped("Stranger");
    pool->Despawn(stranger->GetTransform());
    EXPECT_EQ((std::vector<std::string>{"SpawnPool Effects: Bullet(Clone)001 is already despawned",
                                        "SpawnPool Effects: no prefab pool holds Stranger"}),
              OfLevel(log, "error"));
    EXPECT_EQ(Calls{}, Take()) << "no second notice";
    // Still one entry. Filing the instance a second time would let two later spawns receive the
    // same object.
    EXPECT_EQ(1, BulletPool()->m_IdleList->Count());
}

// The new parent stays after the despawn: the instance rests idle under the shelf, not under the
// pool's container.
TEST_F(SpawnPoolTests, DespawnWithAParentReparentsFirst)
{
    TE::Transform* instance = pool->SpawnAt(bullet->GetTransform(), {1.0f, 1.0f, 1.0f}, kIdentity);
    TE::Transform* shelf = NewWrapped("Shelf")->GetTransform();
    shelf->SetPosition({5.0f, 0.0f, 0.0f});
    pool->Despawn(instance, shelf);
    EXPECT_EQ(shelf, instance->GetParent());
    // World pose kept. Under the container at x = 10 the local x was -9; had that been carried
    // over to the shelf at x = 5, the instance would stand at x = -4.
    ExpectAt({1.0f, 1.0f, 1.0f}, instance);
    EXPECT_FALSE(instance->GetGameObject()->GetActiveSelf());
}

// Counted down by frames of 0.25 s: eight frames for 2 s. A timer whose instance went inactive
// ends quietly.
TEST_F(SpawnPoolTests, DespawnAfterCountsGameTimeAndGivesUpOnADeactivatedInstance)
{
    TE::Transform* timed = pool->Spawn(bullet->GetTransform());
    TE::Transform* switchedOff = pool->Spawn(bullet->GetTransform());
    Take();
    pool->DespawnAfter(timed, 2.0f);
    pool->DespawnAfter(switchedOff, 2.0f);
    Frames(4);
    // Switched off directly, without the pool: after four frames, 1 s, its timer still has 1 s to
    // run.
    switchedOff->GetGameObject()->SetActive(false);
    Frames(3);
    EXPECT_TRUE(pool->IsActiveInstance(timed)) << "7 frames: 1.75 s";
    // The eighth frame brings the count to 2 s. Steps of 0.25 are exact in binary, so the sum
    // carries no rounding error that could shift the despawn by a frame.
    EXPECT_EQ(Calls{"despawn Bullet(Clone)001 by Effects"}, Frame());
    // Three more seconds, well past the time the second timer would have been due, and checked
    // frame by frame.
    for (int frame = 0; frame < 12; ++frame)
        EXPECT_EQ(Calls{}, Frame());
    // IsActiveInstance reads the pool's own list, not the object's active flag, so an instance
    // switched off from outside still counts until it is despawned.
    EXPECT_TRUE(pool->IsActiveInstance(switchedOff)) << "deactivated at 1 s: never despawned";

    // No delay: within the call.
    TE::Transform* now = pool->Spawn(bullet->GetTransform());
    Take();
    // No frame runs between this call and the check, so a zero delay has to despawn directly and
    // not wait for a coroutine step.
    pool->DespawnAfter(now, 0.0f);
    EXPECT_FALSE(pool->IsActiveInstance(now));
}

// The fault mended: a timer started for one spawn of an instance does not end a later spawn of
// the same instance, also when the despawn and the respawn fell in one frame.
TEST_F(SpawnPoolTests, AStaleDelayedDespawnDoesNotEndALaterSpawnOfTheSameInstance)
{
    TE::Transform* instance = pool->Spawn(bullet->GetTransform());
    pool->DespawnAfter(instance, 2.0f);
    // Half a second in. The first timer is due at 2 s; the one started after the respawn is due at
    // 2.5 s.
    Frames(2);
    pool->Despawn(instance);
    // Same pointer, same active state: nothing on the instance tells the two spawns apart. The
    // generation recorded with the active entry does, and the old timer compares it.
    EXPECT_EQ(instance, pool->Spawn(bullet->GetTransform())) << "the idle instance again";
    pool->DespawnAfter(instance, 2.0f);
    Take();
    // Now at 2.25 s, past the old timer's 2 s and one frame short of the new one's 2.5 s.
    Frames(7);
    EXPECT_TRUE(pool->IsActiveInstance(instance)) << "the old timer would have ended it 1.5 s after the respawn";
    EXPECT_EQ(Calls{"despawn Bullet(Clone)001 by Effects"}, Frame()) << "the new timer ends it at 2 s";
    TestLogCapture log;
    // Runs on past both due times, so a timer that fired late on the idle instance would be caught
    // by its logged error.
    Frames(4);
    EXPECT_EQ(0u, log.Count()) << "no stale despawn and no already-idle error";
}

// Each despawn shortens the active list being walked, so the walk must neither skip an entry nor
// visit one twice; two instances give exactly two notices, oldest first.
TEST_F(SpawnPoolTests, DespawnAllReturnsEveryInstanceInSpawnOrder)
{
    TE::Transform* a = pool->Spawn(bullet->GetTransform());
    TE::Transform* b = pool->Spawn(bullet->GetTransform());
    Take();
    pool->DespawnAll();
    EXPECT_EQ((Calls{"despawn " + NameOf(a) + " by Effects", "despawn " + NameOf(b) + " by Effects"}), Take());
    EXPECT_EQ(0, pool->GetCount());
}

// The notices call out: an instance or the pool destroyed from inside them leaves no dead entry
// and no call on a destroyed object.
TEST_F(SpawnPoolTests, AnInstanceDestroyedFromOnPoolSpawnIsForgottenAndTheSpawnAnswersNull)
{
    // A hook serves one notice and is then gone: the second spawn below gets its instance through
    // although nothing resets the hook.
    PoolProbe::s_OnSpawn = [](PoolProbe& probe) { TE::Object::DestroyImmediate(probe.GetGameObject()); };
    EXPECT_EQ(nullptr, pool->SpawnAt(bullet->GetTransform(), kOrigin, kIdentity));
    // The instance has to leave both records, the pool's active list and the prefab pool's count,
    // or a later walk or spawn would meet a destroyed object.
    EXPECT_EQ(0, pool->GetCount());
    EXPECT_EQ(0, BulletPool()->TotalCount());
    TE::Transform* next = pool->SpawnAt(bullet->GetTransform(), kOrigin, kIdentity);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ("Bullet(Clone)001", NameOf(next)) << "numbered from the live count";
}

TEST_F(SpawnPoolTests, APoolDestroyedFromOnPoolSpawnAnswersNullAndUnregisters)
{
    // The lambda needs a local to capture, since pool is a member of the fixture.
    SpawnPool* doomed = pool;
    PoolProbe::s_OnSpawn = [doomed](PoolProbe&) { TE::Object::DestroyImmediate(doomed->GetGameObject()); };
    EXPECT_EQ(nullptr, doomed->SpawnAt(bullet->GetTransform(), kOrigin, kIdentity));
    EXPECT_FALSE(Pooling::PoolManager::GetRegistry()->ContainsKey(Text("Effects")));
    // The destroyed component's script object can still be read, which lets the test see that its
    // list was emptied.
    EXPECT_EQ(0, doomed->m_ActiveInstances->Count());
}

// The despawn must notice after the call-out that the instance is gone: it neither files it as
// idle nor reports it as an error.
TEST_F(SpawnPoolTests, AnInstanceDestroyedFromOnPoolDespawnLeavesBothLists)
{
    TE::Transform* instance = pool->Spawn(bullet->GetTransform());
    PoolProbe::s_OnDespawn = [](PoolProbe& probe) { TE::Object::DestroyImmediate(probe.GetGameObject()); };
    TestLogCapture log;
    pool->Despawn(instance);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(0, BulletPool()->TotalCount());
    EXPECT_EQ(0, pool->GetCount());
}

// A spawn from inside OnPoolDespawn was handed the instance being despawned, which then went
// inactive while its prefab pool listed it as active.
TEST_F(SpawnPoolTests, AnInstanceBeingDespawnedIsNotHandedOutFromItsNotice)
{
    TE::Transform* first = pool->Spawn(bullet->GetTransform());
    TE::Transform* second = nullptr;
    SpawnPool* owner = pool;
    TE::Transform* prefab = bullet->GetTransform();
    // While the notice runs, the first instance is no longer to be had as active nor yet filed as
    // idle. The nested spawn finds no idle instance and makes a second one.
    PoolProbe::s_OnDespawn = [&](PoolProbe&) { second = owner->Spawn(prefab); };
    TestLogCapture log;
    pool->Despawn(first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->GetGameObject()->GetActiveSelf());
    EXPECT_TRUE(second->GetGameObject()->GetActiveSelf());
    // The two lists must not overlap: the first instance ends idle, the second active, in the
    // prefab pool's lists as well as in the pool's own.
    EXPECT_TRUE(BulletPool()->m_IdleList->Contains(first));
    EXPECT_FALSE(BulletPool()->m_ActiveList->Contains(first));
    EXPECT_TRUE(BulletPool()->m_ActiveList->Contains(second));
    EXPECT_FALSE(pool->IsActiveInstance(first));
    EXPECT_TRUE(pool->IsActiveInstance(second));
    EXPECT_EQ(0u, log.Count());
    // Gets the first instance back, not a third: the return that the nested spawn interrupted was
    // still completed.
    EXPECT_EQ(first, pool->Spawn(bullet->GetTransform())) << "idle once its return is complete";
}

// Spawn answers "the spawned instance, or null": an instance its own OnPoolSpawn despawned is
// idle again, so the answer is null, as for one the notice destroyed.
TEST_F(SpawnPoolTests, ASpawnWhoseNoticeDespawnedTheInstanceAnswersNull)
{
    SpawnPool* owner = pool;
    PoolProbe::s_OnSpawn = [owner](PoolProbe& probe) { owner->Despawn(probe.GetTransform()); };
    TestLogCapture log;
    // The despawn inside the notice is a proper one, so the instance is idle and reusable, and
    // nothing is logged; merely the answer is null.
    EXPECT_EQ(nullptr, pool->Spawn(bullet->GetTransform()));
    EXPECT_EQ(0, pool->GetCount());
    EXPECT_EQ(1, BulletPool()->m_IdleList->Count());
    EXPECT_EQ(0u, log.Count());

    // Despawned and spawned again inside the notice: a later spawn than the one asked for.
    TE::Transform* prefab = bullet->GetTransform();
    // Both steps work on the single instance the prefab pool has: despawned, it is the idle one
    // the nested spawn takes again. The instance is active when the outer spawn resumes, so its
    // active state alone cannot decide the answer; the generation has moved on.
    PoolProbe::s_OnSpawn = [owner, prefab](PoolProbe& probe) {
        owner->Despawn(probe.GetTransform());
        owner->Spawn(prefab);
    };
    EXPECT_EQ(nullptr, pool->Spawn(bullet->GetTransform()));
    // The nested spawn stands. Its instance remains active even though the outer call answered
    // null.
    EXPECT_EQ(1, pool->GetCount());
}

// Recycling calls out too: a pool destroyed by the recycled instance's OnPoolDespawn ends the
// spawn with null; one destroyed during DespawnAll ends the walk.
TEST_F(SpawnPoolTests, APoolDestroyedFromOnPoolDespawnEndsTheRecyclingSpawnAndDespawnAll)
{
    Pooling::PrefabInstancePool* capped = Pooling::PrefabInstancePool::New(bullet->GetTransform());
    capped->m_CapEnabled = true;
    capped->m_CapCount = 2;
    capped->m_RecycleOldest = true;
    // Added before the first spawn, because that spawn would otherwise make a default prefab pool
    // without a cap, and a second one for the same prefab raises.
    pool->AddPrefabPool(capped);
    pool->Spawn(bullet->GetTransform());
    pool->Spawn(bullet->GetTransform());
    SpawnPool* doomed = pool;
    PoolProbe::s_OnDespawn = [doomed](PoolProbe&) { TE::Object::DestroyImmediate(doomed->GetGameObject()); };
    TestLogCapture log;
    // Two instances are active and the cap is 2, so the third spawn recycles the oldest. Its
    // OnPoolDespawn destroys the pool, and the spawn must stop there instead of using the prefab
    // pool again.
    EXPECT_EQ(nullptr, pool->Spawn(bullet->GetTransform()));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(0, capped->TotalCount());

    SpawnPool* other = NewPool("Other");
    TE::GameObject* shell = NewPrefab("Shell");
    other->Spawn(shell->GetTransform());
    other->Spawn(shell->GetTransform());
    Take();
    PoolProbe::s_OnDespawn = [other](PoolProbe&) { TE::Object::DestroyImmediate(other->GetGameObject()); };
    other->DespawnAll();
    // Two shells were active but one notice is recorded: after the first call-out the walk finds
    // its pool destroyed and does not go on to the second.
    EXPECT_EQ(Calls{"despawn Shell(Clone)001 by Other"}, Take()) << "the walk ends with the pool";
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "error"));
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "exception"));
}

TEST_F(SpawnPoolTests, ThePrefabLookupReadsAndRefusesChanges)
{
    pool->Spawn(bullet->GetTransform());
    pool->Spawn(NewPrefab("Shell")->GetTransform());
    Pooling::PrefabLookup* lookup = pool->m_PrefabsByName;
    EXPECT_EQ(2, lookup->GetCount());
    EXPECT_TRUE(lookup->GetIsReadOnly());
    EXPECT_EQ(2, lookup->GetKeys()->Count());
    // The values come in the order the prefabs were added, so the bullet is first.
    EXPECT_EQ(bullet->GetTransform(), (*lookup->GetValues())[0]);
    TE::Transform* found = nullptr;
    EXPECT_TRUE(lookup->TryGetValue(Text("Shell"), found));
    EXPECT_EQ("Shell", NameOf(found));
    EXPECT_EQ("prefabs: Bullet, Shell", Pooling::Utf8(lookup->ToString()));
    // Each entry pairs a label for the failure message with a call. The copy passes a null array,
    // so the refusal must come before the array is touched.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"set", [&] { lookup->SetItem(Text("X"), found); }},     {"add", [&] { lookup->AddPair(Text("X"), found); }},
        {"remove", [&] { lookup->RemovePair(Text("Shell")); }}, {"contains pair", [&] { lookup->ContainsPair(Text("Shell"), found); }},
        {"clear", [&] { lookup->Clear(); }},                    {"copy", [&] { lookup->CopyTo(nullptr, 0); }},
    };
    for (const auto& [what, call] : refused)
        EXPECT_EQ(0u, Raised(call).rfind("System.NotImplementedException: ", 0)) << what;
    EXPECT_EQ(2, lookup->GetCount());
}

TEST_F(SpawnPoolTests, SpawnByNameFindsThePrefabOrRaisesListingTheNames)
{
    TE::Transform* first = pool->Spawn(bullet->GetTransform());
    // Returned first, so that the spawn by name can show it reaches the same prefab pool: it hands
    // back this very instance.
    pool->Despawn(first);
    EXPECT_EQ(first, pool->SpawnByName(Text("Bullet"), {0.0f, 3.0f, 0.0f}, kIdentity));
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException: no prefab named 'Rocket' in prefabs: Bullet",
              Raised([&] { pool->SpawnByName(Text("Rocket"), kOrigin, kIdentity); }));
}

// Mended: a null prefab was dereferenced (a crash); it raises as a script's member access does,
// and nothing is made.
TEST_F(SpawnPoolTests, ANullPrefabRaisesTheNullReferenceErrorAndMakesNothing)
{
    const std::string expected = "System.NullReferenceException: the prefab is null";
    // The casts pick the overload; a bare nullptr would fit several Spawn overloads and not
    // compile.
    EXPECT_EQ(expected, Raised([&] { pool->Spawn(static_cast<TE::Transform*>(nullptr)); }));
    EXPECT_EQ(expected, Raised([&] { pool->Spawn(static_cast<TE::GameObject*>(nullptr), kOrigin, kIdentity); }));
    EXPECT_EQ(expected, Raised([&] { pool->Spawn(static_cast<TE::AudioSource*>(nullptr)); }));
    EXPECT_EQ(expected, Raised([&] { Pooling::PrefabInstancePool::New(nullptr); }));
    // The check has to come before a prefab pool is made, or a failed spawn would leave an entry
    // without a prefab behind.
    EXPECT_EQ(0, pool->m_PrefabPools->Count());
}

TEST_F(SpawnPoolTests, APrefabIsHeldOnceAndPrefabNamesAreUnique)
{
    pool->Spawn(bullet->GetTransform());
    EXPECT_EQ("System.ArgumentException: SpawnPool Effects already holds a prefab pool of the prefab Bullet",
              Raised([&] { pool->AddPrefabPool(Pooling::PrefabInstancePool::New(bullet->GetTransform())); }));
    // Another object with the same name: it passes the check for a prefab held twice and fails on
    // the name, hence the different message.
    TE::GameObject* twin = NewPrefab("Bullet");
    EXPECT_EQ("System.ArgumentException: An item with the same key has already been added.",
              Raised([&] { pool->AddPrefabPool(Pooling::PrefabInstancePool::New(twin->GetTransform())); }));
    // The list and the lookup by name must stay in step, so a refused prefab pool may enter
    // neither of them.
    EXPECT_EQ(1, pool->m_PrefabPools->Count()) << "unchanged";
    EXPECT_EQ(1, pool->PrefabPoolsByName()->Count());
}

TEST_F(SpawnPoolTests, AdoptInstanceNumbersTheObjectAndFilesItIdleOrActive)
{
    // Makes the Bullet prefab pool, which adoption needs, and takes number 001; the adopted
    // objects continue with 002 and 003.
    pool->Spawn(bullet->GetTransform());
    TE::GameObject* loose = NewWrapped("Loose");
    TE::GameObject* busy = NewWrapped("Busy");
    // Idle and re-parented: deactivated and moved under the container. The next call takes the
    // opposite choices, active and left where it is.
    pool->AdoptInstance(loose->GetTransform(), Text("Bullet"), true, true);
    pool->AdoptInstance(busy->GetTransform(), Text("Bullet"), false, false);
    EXPECT_EQ("Loose002", NameOf(loose));
    EXPECT_EQ("Busy003", NameOf(busy));
    EXPECT_FALSE(loose->GetActiveSelf());
    EXPECT_EQ(pool->GetContainer(), loose->GetTransform()->GetParent());
    EXPECT_EQ(nullptr, busy->GetTransform()->GetParent());
    EXPECT_TRUE(pool->IsActiveInstance(busy->GetTransform()));
    EXPECT_FALSE(pool->IsActiveInstance(loose->GetTransform()));
    EXPECT_EQ(Calls{"spawn Bullet(Clone)001 by Effects"}, Take()) << "no notice for adopted objects";
    TestLogCapture log;
    // An unknown prefab name is logged here and the call returns, whereas SpawnByName raises for
    // it.
    pool->AdoptInstance(NewWrapped("Odd")->GetTransform(), Text("Rocket"), true, true);
    EXPECT_EQ(std::vector<std::string>{"SpawnPool Effects: no prefab pool for the prefab 'Rocket'"}, OfLevel(log, "error"));
}

// The read-only list view reads the live list; its mutators raise.
TEST_F(SpawnPoolTests, TheListViewReadsTheActiveInstancesAndRefusesChanges)
{
    TE::Transform* a = pool->Spawn(bullet->GetTransform());
    TE::Transform* b = pool->Spawn(bullet->GetTransform());
    EXPECT_EQ(2, pool->GetCount());
    EXPECT_EQ(b, pool->GetItem(1));
    // Two instances copied from index 1 fill slots 1 and 2 of the three. From index 2 they would
    // need a fourth slot, so that call raises.
    auto* copy = Tarnix::ArrayOf<TE::Transform*>::New(3);
    pool->CopyTo(copy, 1);
    EXPECT_EQ(a, copy->Data()[1]);
    EXPECT_EQ(b, copy->Data()[2]);
    EXPECT_EQ("System.ArgumentException: the array is too short for the active instances from that index", Raised([&] { pool->CopyTo(copy, 2); }));

    // The walk re-reads the count, so a despawn during it shortens it.
    auto* walk = static_cast<Pooling::SpawnPoolEnumerator*>(pool->GetEnumerator());
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(a, walk->GetCurrent());
    // The walk stands at index 0. With b gone the count is 1, so the step to index 1 ends the walk
    // instead of reading past the list.
    pool->Despawn(b);
    EXPECT_FALSE(walk->MoveNext());

    const std::string notImplemented = "System.NotImplementedException: ";
    // The refusal covers some plain queries too: IndexOf, Contains and even the read-only flag
    // raise, so callers ask IsActiveInstance instead.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"add", [&] { pool->Add(a); }},           {"insert", [&] { pool->Insert(0, a); }}, {"remove", [&] { pool->Remove(a); }},
        {"remove at", [&] { pool->RemoveAt(0); }}, {"clear", [&] { pool->Clear(); }},      {"index of", [&] { pool->IndexOf(a); }},
        {"contains", [&] { pool->Contains(a); }}, {"set", [&] { pool->SetItem(0, a); }},  {"read-only flag", [&] { pool->GetIsReadOnly(); }},
    };
    for (const auto& [what, call] : refused)
        EXPECT_EQ(0u, Raised(call).rfind(notImplemented, 0)) << what;
    // One left, since b was despawned above; the refused calls took nothing away and added
    // nothing.
    EXPECT_EQ(1, pool->GetCount());
}

// A scene pool with an empty name takes its object's name without the suffix; a second pool
// of a name taken stays out of the registry, silently, and its end leaves the first in.
TEST_F(SpawnPoolTests, ScenePoolsNameThemselvesAndASecondOfANameStaysUnregistered)
{
    // Both endings go, first (Clone) and then Pool, which leaves Sparks.
    SpawnPool* named = NewPool("SparksPool(Clone)");
    EXPECT_EQ("Sparks", named->PoolName());
    Pooling::SpawnPoolsDict* registry = Pooling::PoolManager::GetRegistry();
    EXPECT_EQ(named, registry->GetItem(Text("Sparks")));

    TestLogCapture log;
    TE::GameObject* second = NewWrapped("Effects");
    SpawnPool* duplicate = second->AddComponent<SpawnPool>();
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(pool, registry->GetItem(Text("Effects")));
    // The name alone must not decide what leaves the registry: the duplicate shares the key
    // Effects, and removing by key would drop the first pool's entry.
    TE::Object::DestroyImmediate(second);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(pool, registry->GetItem(Text("Effects")));
    // The pointer is not null, but a destroyed engine object converts to false.
    EXPECT_FALSE(TE::Object::op_Implicit(duplicate));
}

TEST_F(SpawnPoolTests, TheConfiguredPrefabPoolsGoLiveAtAwakeAndOnesWithoutAPrefabAreSkipped)
{
    TE::GameObject* holder = NewWrapped("Configured");
    // Inactive before the component is added, so Awake waits for SetActive(true) and finds the
    // entries filled in between.
    holder->SetActive(false);
    SpawnPool* configured = holder->AddComponent<SpawnPool>();
    auto* entry = static_cast<Pooling::PrefabInstancePool*>(Pooling::PrefabInstancePool::StaticClass()->NewObject());
    // NewObject does not run the constructor, so it is called by hand. The entry without a prefab
    // goes without it, as it is skipped at Awake.
    entry->Ctor();
    // A reference stored into a field of a collected object goes through the collector, so that it
    // learns of the new reference.
    Tarnix::Collector::StoreReference(&entry->m_Prefab, bullet->GetTransform());
    entry->m_PreloadCount = 2;
    configured->m_ConfiguredPrefabPools->Add(entry);
    configured->m_ConfiguredPrefabPools->Add(static_cast<Pooling::PrefabInstancePool*>(Pooling::PrefabInstancePool::StaticClass()->NewObject()));
    TestLogCapture log;
    holder->SetActive(true);
    EXPECT_EQ(std::vector<std::string>{"SpawnPool Configured: a configured prefab pool has no prefab; skipped"}, OfLevel(log, "warning"));
    ASSERT_EQ(1, configured->m_PrefabPools->Count());
    // Only m_Prefab was set above; Awake derives the game object from it, and the preload count of
    // 2 gives the two idle instances.
    EXPECT_EQ(bullet, entry->m_PrefabObject);
    EXPECT_EQ(2, entry->m_IdleList->Count());
    EXPECT_EQ(configured, Pooling::PoolManager::GetRegistry()->GetItem(Text("Configured")));
}
} // namespace
