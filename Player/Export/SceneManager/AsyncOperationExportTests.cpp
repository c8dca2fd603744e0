/*
 * Checks the life of an asynchronous operation and its script twin from both sides. Most tests
 * build an operation whose answers are plain fields, tie a twin to it, and drive it through the
 * script class or the bindings. The twin owns the reference the operation is born with, so
 * finalising the twin replaces a Release in the test. A shared counter of destroyed operations and
 * a shared list of completed ones show what happened, and tests compare the counter with its value
 * at their start. The last test runs a real scene load instead.
 */
#include "Player/Export/SceneManager/AsyncOperationExport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Player/Export/SceneManager/SceneManagerExport.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/AsyncOperation.h"

#include "Player/Export/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Atomic because the destructor may run on a loading thread. It is never reset, so tests look
    // at differences.
    std::atomic<int> s_OperationsDestroyed{0};

    // The base is written with a leading :: to name the native class, as the script API has an
    // AsyncOperation as well. The public fields are what the getters answer, so a test can move
    // the operation along by hand.
    class ScriptedOperation : public ::AsyncOperation
    {
    public:
        ScriptedOperation() : ::AsyncOperation(kMemSceneLoad) {}
        bool IsDone() const override { return m_Done; }
        float GetProgress() const override { return m_Progress; }
        bool GetAllowSceneActivation() const override { return m_Allow; }
        void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }

        bool m_Done = false;
        float m_Progress = 0.25f;
        bool m_Allow = true;

    protected:
        // Protected, so a test can't delete the operation directly and has to give up references
        // instead.
        ~ScriptedOperation() override { s_OperationsDestroyed.fetch_add(1, std::memory_order_relaxed); }
    };

    // The completion handlers script code adds: one records the operation it was given, one throws.
    class CompletionWatcher : public Tarnix::Object
    {
        TARNIX_CLASS(CompletionWatcher, Tarnix::Object)
    public:
        static void Record(Tarnix::Object* operation) { s_Seen.push_back(operation); }
        static void Throw(Tarnix::Object*) { Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "the handler fails"); }
        // Static because the handlers are static methods without a target object. It outlives a
        // test, so it has to be cleared between uses.
        static inline std::vector<Tarnix::Object*> s_Seen;
    };

    Tarnix::MulticastDelegate* CompletionHandler(const char* method)
    {
        // The class is registered on the first call only, before the method lookup below needs it.
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<CompletionWatcher>(Tarnix::Image::Create("ExportAsyncOperationTests.dll"), "Tests", "CompletionWatcher")
                .Method("Record", &CompletionWatcher::Record)
                .Method("Throw", &CompletionWatcher::Throw);
            return true;
        }();
        (void)s_Registered;
        // The target is null because both handlers are static.
        return static_cast<Tarnix::MulticastDelegate*>(Tarnix::Delegate::Create(
            Tarnix::SendOrPostCallback::StaticClass(), nullptr, CompletionWatcher::StaticClass()->FindOwnMethod(method, 1)));
    }

    class AsyncOperationExportTests : public ::testing::Test
    {
    protected:
        void SetUp() override { CompletionWatcher::s_Seen.clear(); }

        // The twin as the scene manager's load binding makes it: first field the operation, held
        // strongly by the operation, owning one reference.
        TrelmEngine::AsyncOperation* MakeTwin(ScriptedOperation& operation)
        {
            auto* twin = static_cast<TrelmEngine::AsyncOperation*>(TrelmEngine::AsyncOperation::StaticClass()->NewObject());
            // Converted to the base pointer before it is stored, since the bindings cast the
            // untyped handle back to exactly that type.
            twin->m_Ptr = static_cast<::AsyncOperation*>(&operation);
            operation.SetScriptingObject(twin);
            return twin;
        }
    };
}

TEST_F(AsyncOperationExportTests, ScriptCodeReadsAndSetsTheNativeOperation)
{
    // No Release follows in this test: the twin owns the only reference, and Finalize gives it
    // back.
    ScriptedOperation* operation = TRELM_NEW(ScriptedOperation, kMemSceneLoad)();
    TrelmEngine::AsyncOperation* twin = MakeTwin(*operation);
    EXPECT_FALSE(twin->GetIsDone());
    EXPECT_FLOAT_EQ(0.25f, twin->GetProgress());
    twin->SetAllowSceneActivation(false);
    EXPECT_FALSE(operation->m_Allow);
    // Changing the native field must show through the twin at once, which proves the answer is not
    // cached on the script side.
    operation->m_Done = true;
    EXPECT_TRUE(twin->GetIsDone());
    twin->Finalize();
    // The handle is cleared, so the twin no longer points at the operation that was just released.
    EXPECT_EQ(nullptr, twin->m_Ptr);
}

TEST_F(AsyncOperationExportTests, AZeroHandleOrNullThisRaisesArgumentNullNamingTheSelf)
{
    // No handle is ever stored in this twin, so its first field stays zero.
    auto* orphan = static_cast<TrelmEngine::AsyncOperation*>(TrelmEngine::AsyncOperation::StaticClass()->NewObject());
    const std::string expected = ExportTest::kSelfRefused;
    // Both kinds of bad self must raise the same text from all three property bindings.
    for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(orphan), static_cast<ScriptingObjectPtr>(nullptr)})
    {
        EXPECT_EQ(expected, ExportTest::RaisedBy([&] { Bind_AsyncOperation_get_isDone(self); }));
        EXPECT_EQ(expected, ExportTest::RaisedBy([&] { Bind_AsyncOperation_get_progress(self); }));
        EXPECT_EQ(expected, ExportTest::RaisedBy([&] { Bind_AsyncOperation_set_allowSceneActivation(self, 1); }));
    }
    // Through the script class as well (its sites resolve to these functions).
    EXPECT_EQ(expected, ExportTest::RaisedBy([&] { orphan->GetIsDone(); }));
}

TEST_F(AsyncOperationExportTests, TheFinalisersDestroyReleasesTheTwinAndOneReferenceOnly)
{
    // The null call has nothing to release and must simply return.
    Bind_AsyncOperation_InternalDestroy(nullptr);

    ScriptedOperation* operation = TRELM_NEW(ScriptedOperation, kMemSceneLoad)();
    operation->AddRef(); // the loader's
    // Two references exist now: the one from construction, which the twin owns, and the loader's.
    // Finalising takes the count from 2 to 1.
    TrelmEngine::AsyncOperation* twin = MakeTwin(*operation);
    const int destroyedBefore = s_OperationsDestroyed.load();
    twin->Finalize();
    EXPECT_FALSE(operation->HasScriptingObject());
    EXPECT_EQ(1, operation->GetRefCount()) << "still loading: the loader's reference keeps it";
    EXPECT_EQ(destroyedBefore, s_OperationsDestroyed.load());
    // The first call cleared the handle, so a second one has no reference left to give back.
    // Without that, the count would drop to 0 here and destroy an operation still in use.
    twin->Finalize();
    EXPECT_EQ(1, operation->GetRefCount()) << "the finaliser hands its reference back once";
    // The loader's reference is the last one, so the counter goes up by one only here.
    operation->Release();
    EXPECT_EQ(destroyedBefore + 1, s_OperationsDestroyed.load());
}

// The finaliser pump and a loading thread drop their references at the same time: exactly one
// of them destroys the operation, every round. Rounds stop at a deadline; threads are joined.
TEST_F(AsyncOperationExportTests, TheFinaliserAndALoadingThreadReleaseConcurrentlyAndDestroyOnce)
{
    constexpr int kRounds = 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const int destroyedBefore = s_OperationsDestroyed.load();
    int rounds = 0;
    for (; rounds < kRounds && std::chrono::steady_clock::now() < deadline; ++rounds)
    {
        // There is no twin in these rounds: the construction reference plays its part, and the
        // AddRef below is the loader's.
        ScriptedOperation* operation = TRELM_NEW(ScriptedOperation, kMemSceneLoad)();
        operation->AddRef();
        // Holds the loader back until this thread is ready as well, so that the two releases come
        // as close together as possible.
        std::atomic<bool> go{false};
        std::thread loader([&] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            operation->Release();
        });
        go.store(true, std::memory_order_release);
        Bind_AsyncOperation_InternalDestroy(operation);
        // The thread uses this round's local variables by reference, so it must end before they
        // do. Joining also makes the loader's count visible to the check after the loop.
        loader.join();
    }
    // Tells a slow run from a wrong one. If the deadline stopped the loop after 120 rounds, this
    // check fails, while the next still compares the 120 rounds with the operations destroyed.
    EXPECT_EQ(kRounds, rounds) << "the rounds ran out of time";
    EXPECT_EQ(rounds, s_OperationsDestroyed.load() - destroyedBefore);
}

TEST_F(AsyncOperationExportTests, CompletionRaisesTheTwinsEventOnceAndLogsAThrowingHandler)
{
    struct Case
    {
        const char* handler;
        size_t seen;
        bool logged;
    };
    // Record stores the twin and logs nothing. Throw stores nothing, and its exception must end up
    // in the log instead of leaving InvokeCompletion.
    for (const Case& c : {Case{"Record", 1, false}, Case{"Throw", 0, true}})
    {
        CompletionWatcher::s_Seen.clear();
        ScriptedOperation* operation = TRELM_NEW(ScriptedOperation, kMemSceneLoad)();
        TrelmEngine::AsyncOperation* twin = MakeTwin(*operation);
        twin->AddCompleted(CompletionHandler(c.handler));
        // Adding a handler to an unfinished operation must not run it.
        EXPECT_TRUE(CompletionWatcher::s_Seen.empty()) << c.handler;
        {
            // The capture covers the completion alone, so a message found in it comes from the
            // handler run there.
            TestLogCapture log;
            operation->m_Done = true;
            operation->InvokeCompletion();
            bool logged = false;
            for (const std::string& message : log.Messages())
                logged = logged || message.find("the handler fails") != std::string::npos;
            EXPECT_EQ(c.logged, logged) << c.handler;
        }
        // An assertion that stops the test, because the element read below exists only if the
        // count is right.
        ASSERT_EQ(c.seen, CompletionWatcher::s_Seen.size()) << c.handler;
        if (c.seen == 1)
        {
            EXPECT_EQ(static_cast<Tarnix::Object*>(twin), CompletionWatcher::s_Seen[0]);
        }
        // Completion lets go of the twin even when the handler threw. The twin still holds its own
        // reference, so the operation stays usable.
        EXPECT_FALSE(operation->HasScriptingObject()) << c.handler;
        // A second completion must not reach the handler again.
        operation->InvokeCompletion();
        EXPECT_EQ(c.seen, CompletionWatcher::s_Seen.size()) << "once: " << c.handler;
        // Added after completion: it runs at once.
        twin->AddCompleted(CompletionHandler("Record"));
        // The list grows from 1 to 2 after Record and from 0 to 1 after Throw, so an earlier
        // failure does not stop late handlers.
        EXPECT_EQ(c.seen + 1, CompletionWatcher::s_Seen.size()) << c.handler;
        twin->Finalize();
    }
}

// The script load: a refused scene gives null (the scene manager logs why); a queued one gives
// the twin, which sees the load complete.
TEST_F(AsyncOperationExportTests, LoadingASceneAsynchronouslyAnswersItsTwinOrNull)
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    paths.push_back(core::string("Assets/Menu.trelm"));
    // The build list belongs to the global scene manager, so it is emptied again at the end of the
    // test.
    GetSceneManager().SetBuildScenes(paths);
    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    TestLogCapture sceneEvents; // what the scene loads log beside the checked messages
    {
        TestLogCapture log;
        // With -1 as the build index only the name can pick a scene. "Nowhere" is not in the build
        // list, and the null name of the next call is reported as an empty string.
        EXPECT_EQ(nullptr, Bind_SceneManager_LoadSceneAsyncNameIndexInternal_Injected(Scripting::NewString("Nowhere"), -1, &additive, 0));
        EXPECT_EQ(nullptr, Bind_SceneManager_LoadSceneAsyncNameIndexInternal_Injected(nullptr, -1, &additive, 0));
        ASSERT_EQ(2u, log.Count());
        // A position of 0 means the message starts with this text; what follows it is left open.
        EXPECT_EQ(0u, log.Messages()[0].find("Scene 'Nowhere' couldn't be loaded"));
        EXPECT_EQ("Cannot load scene: Invalid scene name (empty string) and invalid build index -1", log.Messages()[1]);
    }

    const size_t scenesBefore = GetSceneManager().GetSceneCount();
    // The lower-case "menu" finds "Assets/Menu.trelm", so the name is matched without its folder,
    // extension or case.
    ScriptingObjectPtr result = Bind_SceneManager_LoadSceneAsyncNameIndexInternal_Injected(Scripting::NewString("menu"), -1, &additive, 0);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kAsyncOperation), Scripting::GetObjectClass(result));
    auto* twin = static_cast<TrelmEngine::AsyncOperation*>(result);
    auto* operation = static_cast<::AsyncOperation*>(twin->m_Ptr);
    ASSERT_NE(nullptr, operation);
    EXPECT_TRUE(operation->HasScriptingObject());
    // Added before the first update, so the handler waits for the real completion and does not run
    // at once.
    twin->AddCompleted(CompletionHandler("Record"));
    {
        TestLogCapture log; // the data file is missing: the scene loads empty, with an error
        // Frames until done; a watchdog ends the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The load moves on through the updates made here, and the wait has to keep calling them.
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        ASSERT_TRUE(operation->IsDone()) << "the load did not finish in 20 s";
    }
    EXPECT_TRUE(twin->GetIsDone());
    EXPECT_FLOAT_EQ(1.0f, twin->GetProgress());
    // One entry means the handler ran exactly once during the updates.
    ASSERT_EQ(1u, CompletionWatcher::s_Seen.size());
    EXPECT_EQ(result, CompletionWatcher::s_Seen[0]);
    EXPECT_FALSE(operation->HasScriptingObject());
    // An additive load keeps the open scenes and appends the new one, so its index equals the old
    // count.
    ASSERT_EQ(scenesBefore + 1, GetSceneManager().GetSceneCount());
    EXPECT_STREQ("Menu", GetSceneManager().GetSceneAt(scenesBefore)->GetName().c_str());
    EXPECT_EQ(1, operation->GetRefCount()) << "only the twin holds it now";
    twin->Finalize();
    // Removes the loaded scene from the global manager, so later tests don't find it there.
    GetSceneManager().UnloadScenesForSingleLoad();
    GetSceneManager().SetBuildScenes(dynamic_array<core::string>(kMemTempAlloc));
}
