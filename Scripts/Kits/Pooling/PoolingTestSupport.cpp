/*
 * Drives the pooling tests: it advances a scripted clock frame by frame and turns what happens
 * into lists of strings that a test can compare. The probe writes each spawn or despawn notice
 * into the shared record and then runs a one-shot hook, through which a test can act from inside a
 * notice. Frame empties that record before and after its work, so a caller gets one frame's calls.
 * SetUp and TearDown bracket the static hooks, the time manager and the job system, which outlive
 * any single object.
 */
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogRecord.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Pooling/PoolInstanceHooks.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

namespace PoolingTest
{
using EngineObjectsTest::Recorded;

namespace
{
void RegisterOnce()
{
    // A function-local static is initialised once per process, so the class is registered by the
    // first test and skipped by later ones, although SetUp runs for each.
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(kGameImageFileName);
        ClassBuilder<PoolProbe>(game, "Game", "PoolProbe")
            .Method("OnPoolSpawn", &PoolProbe::OnPoolSpawn)
            .Method("OnPoolDespawn", &PoolProbe::OnPoolDespawn);
        return true;
    }();
    (void)s_Registered;
}

std::string Notice(const char* what, TE::MonoBehaviour& probe, Pooling::SpawnPool* pool)
{
    // Gives "spawn Spark(Clone)001 by Effects", or just "spawn Spark(Clone)001" when the pool is
    // null.
    return std::string(what) + " " + Pooling::NameOf(probe.GetGameObject()) + (pool != nullptr ? " by " + pool->PoolName() : "");
}
} // namespace

void PoolProbe::OnPoolSpawn(Pooling::SpawnPool* pool)
{
    Recorded().push_back(Notice("spawn", *this, pool));
    // The hook runs after the notice is recorded, so notices caused by the hook follow the one
    // that set it off.
    RunOnce(s_OnSpawn, *this);
}

void PoolProbe::OnPoolDespawn(Pooling::SpawnPool* pool)
{
    Recorded().push_back(Notice("despawn", *this, pool));
    RunOnce(s_OnDespawn, *this);
}

void PoolFixture::SetUp()
{
    EngineObjectsTest::Fixture::SetUp();
    // This program starts no job system of its own: the particle frame's jobs run on one the
    // test stops after.
    m_StartedJobs = GetJobQueue() == nullptr;
    // Only a job system started here is shut down in TearDown; one that was already running is
    // left alone.
    if (m_StartedJobs)
        InitializeJobSystem();
    RegisterOnce();
    PoolProbe::s_OnSpawn = nullptr;
    PoolProbe::s_OnDespawn = nullptr;
    // Frame adds to this clock, so it needs a value before the two frames below.
    platform.clock = 100.0;
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    // A reset's first update stands still, its second is nominal: the test's frames are measured.
    Frame();
    Frame();
    EngineObjectsTest::Take();
}

void PoolFixture::TearDown()
{
    PoolProbe::s_OnSpawn = nullptr;
    PoolProbe::s_OnDespawn = nullptr;
    Pooling::PoolInstanceHooks::s_InstantiateHook = nullptr;
    Pooling::PoolInstanceHooks::s_DestroyHook = nullptr;
    {
        TestLogCapture quiet;
        // The base teardown comes before the registry check and before the time manager goes,
        // since the tracked objects are destroyed in it.
        EngineObjectsTest::Fixture::TearDown();
    }
    // Every pool a test left registered goes with its objects; names left over mean a leak.
    EXPECT_EQ(0, Pooling::PoolManager::GetRegistry()->GetCount()) << Pooling::Utf8(Pooling::PoolManager::GetRegistry()->ToString());
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
    if (m_StartedJobs)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
    }
}

EngineObjectsTest::Calls PoolFixture::Frame(double seconds)
{
    EngineObjectsTest::Take();
    *platform.clock += seconds;
    // The clock has moved already, so this update measures the given seconds; particles and
    // delayed calls then run with the new time.
    time->Update();
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    delayedCalls->Update(kRunDynamicFrameRate);
    return EngineObjectsTest::Take();
}

EngineObjectsTest::Calls PoolFixture::Frames(int count)
{
    EngineObjectsTest::Calls all;
    // Each Frame call empties the record, so the results are joined here in frame order. A count
    // of zero gives an empty list.
    for (int i = 0; i < count; ++i)
        for (std::string& call : Frame())
            all.push_back(std::move(call));
    return all;
}

TE::GameObject* PoolFixture::NewPrefab(const char* name)
{
    TE::GameObject* prefab = NewWrapped(name);
    prefab->AddComponent<PoolProbe>();
    return prefab;
}

Pooling::SpawnPool* PoolFixture::NewPool(const char* name)
{
    return NewWrapped(name)->AddComponent<Pooling::SpawnPool>();
}

void PoolFixture::TrackObject(TE::Object* object)
{
    if (TE::Object::op_Implicit(object))
        Track(static_cast<::Object*>(object->m_CachedPtr));
}

float PoolFixture::Now()
{
    return TE::Time::GetTime();
}

Tarnix::Delegate* NewStaticDelegate(Tarnix::Class* delegateClass, Tarnix::Class* klass, const char* method, int parameters)
{
    // The target is null because the method is static.
    return Tarnix::Delegate::Create(delegateClass, nullptr, klass->FindOwnMethod(method, parameters));
}

std::vector<std::string> Leveled(const TestLogCapture& log)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < log.Count(); ++i)
    {
        const int mode = log.Modes()[i];
        // The tests run from the most severe down, so a record with several bits gets the first
        // match: 0x300 reads as "error".
        const char* level = (mode & LogMode::kException) ? "exception" : (mode & 0x100) ? "error" : (mode & 0x200) ? "warning" : "log";
        lines.push_back(std::string(level) + ": " + log.Messages()[i]);
    }
    return lines;
}

std::vector<std::string> OfLevel(const TestLogCapture& log, const std::string& level)
{
    std::vector<std::string> texts;
    const std::string prefix = level + ": ";
    // The prefix counts only at position 0, so "warning" turns "warning: x" into "x" and skips an
    // error whose text contains "warning: ".
    for (const std::string& line : Leveled(log))
        if (line.rfind(prefix, 0) == 0)
            texts.push_back(line.substr(prefix.size()));
    return texts;
}
} // namespace PoolingTest
