#pragma once
// The pooling kit's tests: the binding tests' engine (whose main registers the kit into the game
// image) with a time manager on a scripted clock (frames of 0.25 s, exact in binary so that
// counted-down timers land on frames exactly, each frame also running the particle frame), a
// notice probe, and the log read back by level.
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <functional>
#include <string>
#include <vector>

class TimeManager;

namespace Tarnix
{
class Class;
class Delegate;
}

namespace Pooling
{
class SpawnPool;
}

namespace PoolingTest
{
namespace TE = TrelmEngine;

// Game.PoolProbe: records "spawn <object>" / "despawn <object>" (with the pool's name when the
// argument is a pool) and runs a hook once per notice.
class PoolProbe : public TE::MonoBehaviour
{
    TARNIX_CLASS(PoolProbe, TE::MonoBehaviour)
public:
    void OnPoolSpawn(Pooling::SpawnPool* pool);
    void OnPoolDespawn(Pooling::SpawnPool* pool);

    static inline std::function<void(PoolProbe&)> s_OnSpawn;
    static inline std::function<void(PoolProbe&)> s_OnDespawn;
};

constexpr double kFrame = 0.25; // seconds

class PoolFixture : public EngineObjectsTest::Fixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of kFrame (or the given) seconds: clock, time manager, delayed calls.
    EngineObjectsTest::Calls Frame(double seconds = kFrame);
    // What the frames recorded, in order.
    EngineObjectsTest::Calls Frames(int count);
    // An active scene object standing for a prefab, with a PoolProbe.
    TE::GameObject* NewPrefab(const char* name);
    // A new pool component on a new object of that name (Awake runs, so it registers).
    Pooling::SpawnPool* NewPool(const char* name);
    // Tracks an object made by a call under test (destroyed at the end).
    void TrackObject(TE::Object* object);
    // Game time now.
    float Now();

    TestPlatformCalls platform;
    bool m_StartedJobs = false;
    TimeManager* time = nullptr;
};

// Runs the hook once and clears it first (it may set itself again).
template<class... A>
void RunOnce(std::function<void(A&...)>& hook, A&... arguments)
{
    std::function<void(A&...)> run = std::move(hook);
    hook = nullptr;
    if (run)
        run(arguments...);
}

// A delegate of class D over the static method of klass with that name and parameter count.
Tarnix::Delegate* NewStaticDelegate(Tarnix::Class* delegateClass, Tarnix::Class* klass, const char* method, int parameters);
template<class D>
D* StaticDelegate(Tarnix::Class* klass, const char* method, int parameters)
{
    return static_cast<D*>(NewStaticDelegate(D::StaticClass(), klass, method, parameters));
}

// "log: ...", "warning: ...", "error: ...", "exception: ..." of each captured record.
std::vector<std::string> Leveled(const TestLogCapture& log);
// The captured records of the level ("warning", "error", ...), texts only.
std::vector<std::string> OfLevel(const TestLogCapture& log, const std::string& level);
} // namespace PoolingTest
