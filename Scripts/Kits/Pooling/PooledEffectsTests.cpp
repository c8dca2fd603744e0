// The self-despawning audio spawns (over the audio module's memory output) and particle spawns
// (engine particle systems stepped with the frames) and the instance hooks, per pool and
// static, on a scripted clock of 0.25 s frames; hooks that destroy the pool from inside.
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Kits/Pooling/PoolInstanceHooks.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using EngineObjectsTest::Calls;
using EngineObjectsTest::Recorded;
using EngineObjectsTest::Take;
using Pooling::NameOf;
using Pooling::PrefabInstancePool;
using PoolingTest::OfLevel;
namespace TE = TrelmEngine;

// The engine's system behind a script one, not looping: emitting for duration seconds after the
// delay, each particle living lifetime seconds.
::ParticleSystem& Emitting(TE::ParticleSystem* system, float delay, float duration, float lifetime)
{
    ::ParticleSystem& native = *static_cast<::ParticleSystem*>(system->m_CachedPtr);
    native.GetReadOnlyState().looping = false;
    native.GetReadOnlyState().lengthInSec = duration;
    native.SetStartDelayMultiplier(delay);
    native.GetModules().initial.startLifetime.Reset(kModeScalar, lifetime);
    return native;
}

// Game.HookRecorder: static methods of the hook delegates' shapes; each records its call and
// runs its test hook once.
class HookRecorder : public Tarnix::Object
{
    TARNIX_CLASS(HookRecorder, Tarnix::Object)
public:
    static TE::GameObject* Create(TE::GameObject* prefab, TE::Vector3 position, TE::Quaternion rotation)
    {
        Recorded().push_back("create " + NameOf(prefab));
        TE::GameObject* made = TE::Object::Instantiate(prefab, position, rotation);
        PoolingTest::RunOnce(s_OnCreate);
        return made;
    }
    static void Dispose(TE::GameObject* instance)
    {
        Recorded().push_back("dispose " + NameOf(instance));
        PoolingTest::RunOnce(s_OnDispose);
    }
    static void StaticDispose(TE::GameObject* instance) { Recorded().push_back("static dispose " + NameOf(instance)); }

    static Tarnix::Class* Class()
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<HookRecorder>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "HookRecorder")
                                                  .Method("Create", &HookRecorder::Create)
                                                  .Method("Dispose", &HookRecorder::Dispose)
                                                  .Method("StaticDispose", &HookRecorder::StaticDispose)
                                                  .Get();
        return s_Class;
    }
    template<class D>
    static D* Hook(const char* name, int parameters)
    {
        return PoolingTest::StaticDelegate<D>(Class(), name, parameters);
    }

    static inline std::function<void()> s_OnCreate;
    static inline std::function<void()> s_OnDispose;
};

struct PooledEffectsTests : PoolingTest::PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        HookRecorder::s_OnCreate = nullptr;
        HookRecorder::s_OnDispose = nullptr;
        pool = NewPool("Effects");
        Take();
    }
    void TearDown() override
    {
        HookRecorder::s_OnCreate = nullptr;
        HookRecorder::s_OnDispose = nullptr;
        PoolFixture::TearDown();
    }
    Pooling::SpawnPool* pool = nullptr;
};

// Sounds on the audio module's memory output: each frame mixes its 0.25 s (12 blocks of 1024
// at 48 kHz) after the pool's coroutines ran, so a one-second clip has been heard to its end in
// the fourth frame after the spawn.
struct PooledAudioTests : PooledEffectsTests
{
    void SetUp() override
    {
        PooledEffectsTests::SetUp();
        sound.Start();
    }
    void TearDown() override
    {
        PooledEffectsTests::TearDown();
        sound.Stop();
    }
    TE::AudioSource* NewChime(float level)
    {
        auto* chime = NewPrefab("Chime")->AddComponent<TE::AudioSource>();
        chime->SetClip(sound.Clip(level));
        chime->SetPlayOnAwake(false);
        return chime;
    }
    // A frame, then its quarter second of sound; the loudest sample heard in it.
    Calls HeardFrame(float* peak = nullptr)
    {
        Calls calls = Frame();
        float loudest = 0.0f;
        for (int block = 0; block < 12; ++block)
            loudest = std::max(loudest, sound.MixPeak());
        if (peak != nullptr)
            *peak = loudest;
        return calls;
    }
    AudioTest::MemoryAudio sound;
};

// Heard through the output until its clip ends; despawned on the next frame, with its notice.
TEST_F(PooledAudioTests, ASoundPlaysAndDespawnsItselfTheFrameAfterItsClipEnds)
{
    TE::AudioSource* chime = NewChime(0.25f);
    TE::AudioSource* source = pool->Spawn(chime);
    ASSERT_NE(nullptr, source);
    EXPECT_NE(chime, source);
    EXPECT_EQ((Calls{"spawn Chime(Clone)001 by Effects"}), Take());
    EXPECT_TRUE(source->GetIsPlaying()) << "started at once";
    // A mono clip panned to the middle of two channels at equal power.
    const float heard = 0.25f * std::sqrt(0.5f);
    for (int frame = 1; frame <= 4; ++frame)
    {
        float peak = 0.0f;
        EXPECT_EQ(Calls{}, HeardFrame(&peak)) << frame;
        EXPECT_NEAR(heard, peak, 1e-4f) << "the clip is heard in frame " << frame;
    }
    EXPECT_FALSE(source->GetIsPlaying()) << "its second has been mixed";
    float after = 1.0f;
    EXPECT_EQ(Calls{"despawn Chime(Clone)001 by Effects"}, HeardFrame(&after));
    EXPECT_EQ(0.0f, after);
    EXPECT_FALSE(pool->IsActiveInstance(source->GetTransform()));
    EXPECT_EQ(Calls{}, Frames(4)) << "one despawn";
}

// Despawned by hand before its end: its object went inactive, so the watch stops the source and
// despawns nothing, and no already-idle error is logged.
TEST_F(PooledAudioTests, ASoundDespawnedByHandIsStoppedNotDespawnedAgain)
{
    TE::AudioSource* source = pool->Spawn(NewChime(0.5f));
    ASSERT_NE(nullptr, source);
    HeardFrame();
    pool->Despawn(source->GetTransform());
    EXPECT_EQ(Calls{"despawn Chime(Clone)001 by Effects"}, Take());
    TestLogCapture log;
    Calls all;
    float peak = 1.0f;
    for (int frame = 0; frame < 8; ++frame)
        for (const std::string& call : HeardFrame(&peak))
            all.push_back(call);
    EXPECT_EQ(Calls{}, all);
    EXPECT_EQ(0.0f, peak) << "silent";
    EXPECT_FALSE(source->GetIsPlaying());
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "error"));
}

// The watch calls out to the source every frame: a source component destroyed on its own still
// has its instance despawned, without a call on the dead component.
TEST_F(PooledAudioTests, ASoundWhoseSourceComponentWasDestroyedIsDespawnedQuietly)
{
    TE::AudioSource* source = pool->Spawn(NewChime(0.5f));
    ASSERT_NE(nullptr, source);
    TE::Transform* instance = source->GetTransform();
    HeardFrame();
    TE::Object::DestroyImmediate(source);
    TestLogCapture log;
    EXPECT_EQ(Calls{"despawn Chime(Clone)001 by Effects"}, HeardFrame());
    EXPECT_EQ(0u, log.Count());
    EXPECT_FALSE(pool->IsActiveInstance(instance));
}

// The spawn notice calls out before the effect is started: an effect component destroyed from
// inside it gets no call and no watch, and the spawn answers null.
TEST_F(PooledEffectsTests, AnEffectComponentDestroyedFromOnPoolSpawnIsNotStarted)
{
    PoolingTest::PoolProbe::s_OnSpawn = [](PoolingTest::PoolProbe& probe) {
        TE::Object::DestroyImmediate(probe.GetComponent<TE::AudioSource>());
    };
    auto* chime = NewPrefab("Chime")->AddComponent<TE::AudioSource>();
    TestLogCapture log;
    EXPECT_EQ(nullptr, pool->Spawn(chime));
    EXPECT_EQ(Calls{"spawn Chime(Clone)001 by Effects"}, Take()) << "nothing plays on the dead source";

    PoolingTest::PoolProbe::s_OnSpawn = [](PoolingTest::PoolProbe& probe) {
        TE::Object::DestroyImmediate(probe.GetComponent<TE::ParticleSystem>());
    };
    auto* sparks = NewPrefab("Sparks")->AddComponent<TE::ParticleSystem>();
    EXPECT_EQ(nullptr, pool->Spawn(sparks, {0.0f, 0.0f, 0.0f}, TE::Quaternion::s_Identity));
    Take();
    EXPECT_EQ(Calls{}, Frames(8)) << "no watch asks the dead system";
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "exception"));
}

// A start delay of 1 s and 0.5 s of emission, with a child system that emits for 2 s: the
// spawn is despawned once neither is alive any more (its start delay and 0.25 s waited first),
// and cleared with its child.
TEST_F(PooledEffectsTests, ParticlesAreWatchedAfterTheirStartDelayAndDespawnedAndClearedOnceDead)
{
    TE::GameObject* prefab = NewPrefab("Sparks");
    auto* sparks = prefab->AddComponent<TE::ParticleSystem>();
    Emitting(sparks, 1.0f, 0.5f, 0.5f);
    TE::GameObject* child = NewWrapped("Embers");
    child->GetTransform()->SetParent(prefab->GetTransform());
    Emitting(child->AddComponent<TE::ParticleSystem>(), 0.0f, 2.0f, 0.5f);
    const float spawnedAt = Now();
    TE::ParticleSystem* system = pool->Spawn(sparks, {0.0f, 0.0f, 0.0f}, TE::Quaternion::s_Identity);
    ASSERT_NE(nullptr, system);
    EXPECT_TRUE(system->IsAlive(true));
    TE::ParticleSystem* embers = system->GetComponentInChildren<TE::ParticleSystem>();
    ASSERT_NE(nullptr, embers);
    float despawnedAt = -1.0f;
    for (int frame = 0; frame < 24 && despawnedAt < 0.0f; ++frame)
    {
        Frame();
        if (!pool->IsActiveInstance(system->GetTransform()))
            despawnedAt = Now() - spawnedAt;
    }
    EXPECT_GE(despawnedAt, 2.5f) << "the child's particles of its last half second";
    EXPECT_LE(despawnedAt, 3.25f);
    EXPECT_FALSE(system->IsAlive(true));
    EXPECT_FALSE(embers->IsAlive(false));
}

// Past the limit the watch warns every frame and leaves a looping system spawned.
TEST_F(PooledEffectsTests, ParticlesThatNeverDieAreWarnedAboutEveryFrameAndStaySpawned)
{
    pool->m_ParticleWatchWarnSeconds = 1.0f;
    auto* smoke = NewPrefab("Smoke")->AddComponent<TE::ParticleSystem>();
    TE::ParticleSystem* system = pool->Spawn(smoke, {0.0f, 0.0f, 0.0f}, TE::Quaternion::s_Identity);
    ASSERT_NE(nullptr, system);
    Frames(2); // the 0.25 s wait
    TestLogCapture log;
    Frames(8);
    const std::vector<std::string> warnings = OfLevel(log, "warning");
    ASSERT_GE(warnings.size(), 3u);
    EXPECT_LE(warnings.size(), 5u);
    EXPECT_EQ("SpawnPool Effects: a particle system has lived longer than 1 s; it stays spawned until its particles die", warnings[0]);
    const size_t before = warnings.size();
    Frame();
    EXPECT_EQ(before + 1, OfLevel(log, "warning").size()) << "one a frame";
    EXPECT_TRUE(pool->IsActiveInstance(system->GetTransform()));
}

// A pool's own destroy hook serves its trimming and its destruction; the static one serves
// pools without their own; the instantiate hook makes every instance.
TEST_F(PooledEffectsTests, APoolsHooksServeTrimmingAndDestructionAndTheStaticOnesServePoolsWithoutTheirOwn)
{
    TE::GameObject* spark = NewPrefab("Spark");
    Tarnix::Collector::StoreReference(&pool->m_DestroyHook, HookRecorder::Hook<Pooling::DestroyCallback>("Dispose", 1));
    Pooling::PoolInstanceHooks::s_InstantiateHook = HookRecorder::Hook<Pooling::InstantiateCallback>("Create", 3);
    Pooling::PoolInstanceHooks::s_DestroyHook = HookRecorder::Hook<Pooling::DestroyCallback>("StaticDispose", 1);
    PrefabInstancePool* prefabPool = PrefabInstancePool::New(spark->GetTransform());
    prefabPool->m_PreloadCount = 3;
    prefabPool->m_TrimEnabled = true;
    prefabPool->m_TrimThreshold = 1;
    prefabPool->m_TrimIntervalSeconds = 1;
    pool->AddPrefabPool(prefabPool);
    EXPECT_EQ((Calls{"create Spark", "create Spark", "create Spark"}), Take());
    EXPECT_EQ((Calls{"dispose Spark(Clone)001", "dispose Spark(Clone)002"}), Frames(6)) << "trimmed through the pool's hook";

    Pooling::SpawnPool* plain = NewPool("Plain");
    plain->Spawn(spark->GetTransform());
    Take();
    TE::GameObject* ownerOfOwn = pool->GetGameObject();
    TE::Object::DestroyImmediate(plain->GetGameObject());
    EXPECT_EQ(Calls{"static dispose Spark(Clone)001"}, Take()) << "the static hook for a pool without its own";
    TE::Object::DestroyImmediate(ownerOfOwn);
    EXPECT_EQ(Calls{"dispose Spark(Clone)003"}, Take()) << "the pool's own hook at its destruction";
}

// The hooks call out: a hook that destroys the pool ends the preload, the trim and the
// destruction walk without touching the dead pool.
TEST_F(PooledEffectsTests, HooksThatDestroyThePoolEndWhatCalledThem)
{
    TE::GameObject* spark = NewPrefab("Spark");
    Pooling::SpawnPool* doomed = pool;
    Pooling::PoolInstanceHooks::s_InstantiateHook = HookRecorder::Hook<Pooling::InstantiateCallback>("Create", 3);
    HookRecorder::s_OnCreate = [doomed] { TE::Object::DestroyImmediate(doomed->GetGameObject()); };
    PrefabInstancePool* preloading = PrefabInstancePool::New(spark->GetTransform());
    preloading->m_PreloadCount = 4;
    TestLogCapture log;
    doomed->AddPrefabPool(preloading);
    EXPECT_EQ(Calls{"create Spark"}, Take()) << "no further creation once the pool is gone";
    EXPECT_EQ(0, preloading->TotalCount());
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "exception"));

    Pooling::PoolInstanceHooks::s_InstantiateHook = nullptr;
    Pooling::SpawnPool* trimmed = NewPool("Trimmed");
    Tarnix::Collector::StoreReference(&trimmed->m_DestroyHook, HookRecorder::Hook<Pooling::DestroyCallback>("Dispose", 1));
    HookRecorder::s_OnDispose = [trimmed] { TE::Object::DestroyImmediate(trimmed->GetGameObject()); };
    PrefabInstancePool* trimming = PrefabInstancePool::New(spark->GetTransform());
    trimming->m_PreloadCount = 3;
    trimming->m_TrimEnabled = true;
    trimming->m_TrimThreshold = 0;
    trimming->m_TrimIntervalSeconds = 1;
    trimmed->AddPrefabPool(trimming);
    Take();
    // The first trimmed instance's hook destroys the pool; its destruction disposes the rest
    // through the same hook, and the trim stops.
    const Calls calls = Frames(6);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("dispose Spark(Clone)001", calls[0]);
    EXPECT_FALSE(TE::Object::op_Implicit(trimmed));
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "exception"));
    EXPECT_EQ(std::vector<std::string>{}, OfLevel(log, "error"));
}
} // namespace
