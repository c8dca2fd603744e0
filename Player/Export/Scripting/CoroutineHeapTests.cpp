// A scene run through the player loop with the engine's own script images: a game object a frame
// whose Start runs a coroutine of one step, destroyed the next frame. The engine's coroutine
// handle is a finalisable script object; its finaliser releases the native record.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <cstddef>

// Named, not anonymous: batched builds compile this file with its neighbours.
namespace CoroutineHeapTest
{
typedef Tarnix::Object* StartEnumeratorCall(Tarnix::Object*, Tarnix::Object*);

// Yields null once, then ends.
class OneStep : public Tarnix::Object
{
    TARNIX_CLASS(OneStep, Tarnix::Object)
public:
    bool MoveNext() { return m_Steps++ == 0; }
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}
    int32_t m_Steps;
};

// Game.Blinker: its Start runs a OneStep coroutine through the script API and drops the handle.
class Blinker : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Blinker, TrelmEngine::MonoBehaviour)
public:
    void Start()
    {
        static StartEnumeratorCall* const s_Start =
            ExportTest::Resolve<StartEnumeratorCall>("TrelmEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)");
        s_Start(this, OneStep::StaticClass()->NewObject());
        ++s_Started;
    }
    static inline int s_Started = 0;
};

void RegisterSceneClasses()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(Tarnix::kGameImageFileName);
        ClassBuilder<OneStep>(game, "Game", "OneStep")
            .Field("m_Steps", &OneStep::m_Steps)
            .Interface<IEnumerator>()
            .Method("MoveNext", &OneStep::MoveNext)
            .Method("get_Current", &OneStep::GetCurrent)
            .Method("Reset", &OneStep::Reset);
        ClassBuilder<Blinker>(game, "Game", "Blinker").Method("Start", &Blinker::Start);
        return true;
    }();
    (void)s_Registered;
}

struct CoroutineHeapTests : ExportTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterSceneClasses();
        m_SavedCells = GetPlayerLoopFunctionTable();
        PlayerLoop::Cleanup();
        InstallPlayerLoopSystems();
    }
    void TearDown() override
    {
        if (Object* left = Object::IDToPointer(m_Previous))
            GameObjectUtility::DestroyObjectFully(left);
        PlayerLoop::Cleanup();
        GetPlayerLoopFunctionTable() = m_SavedCells;
        Fixture::TearDown();
    }

    // Spawns this frame's object, destroys the last frame's, and runs one player-loop frame.
    void Frame()
    {
        GameObject& spawned = GameObjectUtility::CreateGameObjectWithComponents("Blinker", "Transform", nullptr);
        core::string error(kMemString);
        ASSERT_NE(nullptr, GameObjectUtility::AddComponent(spawned, MonoBehaviour::GetTypeStatic(), Blinker::StaticClass(), &error)) << error.c_str();
        if (Object* previous = Object::IDToPointer(m_Previous))
            GameObjectUtility::DestroyObjectFully(previous);
        m_Previous = spawned.GetInstanceID();
        clock.BeginFrame(0.02);
        PlayerLoop();
    }

    PlayerLoopFunctionTable m_SavedCells;
    int32_t m_Previous = 0;
};
} // namespace CoroutineHeapTest

using CoroutineHeapTest::Blinker;
using CoroutineHeapTest::CoroutineHeapTests;

// The collector only queues the finalisers of dead objects; the player loop runs them once a
// frame. Without that every handle, its native record and the collector's record of it stayed
// allocated: about 100 bytes a frame, without bound, while game objects and GC handles stayed
// flat.
TEST_F(CoroutineHeapTests, TheScriptHeapStaysFlatOverTenThousandFrames)
{
    const int started = Blinker::s_Started;
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    ASSERT_EQ(3, Blinker::s_Started - started) << "every spawned object's Start ran its coroutine";
    Scripting::CollectGarbage();
    ASSERT_TRUE(Tarnix::Finalizers::HasPending()) << "the dropped handles of the ended coroutines are dead";
    Frame();
    EXPECT_FALSE(Tarnix::Finalizers::HasPending()) << "the frame ran their finalisers";

    // Heap in use after two full collections a frame apart, so the finalisers the first one
    // queued have run (as they would at any collection point in the player), every 1,000 frames.
    constexpr int kFrames = 10000;
    constexpr int kSampleEvery = 1000;
    size_t first = 0;
    size_t highest = 0;
    for (int frame = 1; frame <= kFrames + 1; ++frame)
    {
        Frame();
        if (frame % kSampleEvery == 0)
            Scripting::CollectGarbage();
        else if (frame % kSampleEvery == 1 && frame > 1)
        {
            Scripting::CollectGarbage();
            const size_t used = Scripting::GetUsedHeapSize();
            if (first == 0)
                first = used;
            highest = used > highest ? used : highest;
        }
    }
    // A loop that runs no finalisers grew by about 100 bytes a frame (the handle, the
    // collector's finalisation record of it, block fragmentation): 900 KB over the 9,000
    // sampled frames. What may vary here: the heap's 4 KiB blocks of a few size classes (8 KiB
    // apart between samples, seen) and the collector's finalisation table (8 bytes per
    // finalisable object made between two collections, at most 1,000 here).
    constexpr size_t kMargin = 32 * 1024;
    EXPECT_LE(highest, first + kMargin) << "first sample " << first << " bytes, highest " << highest;
}
