/*
 * Exercises the script runtime's host from outside: how assembly names, indexes and kind words
 * steer class look-up, what awaking a manager sets up and deleting it takes down, how threads
 * attach around start and clean-up, and how the stored lists survive a write and a read. Awaking a
 * manager touches class tables shared by the whole process, so the tests that do it put the test
 * tables back at their end. The tests that start the runtime also run its clean-up themselves.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Platform/Tarnix/ActionImpl.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/StackTraceHooks.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/Thread.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

namespace
{
    // One awake manager over six entries picked to cover the cases: a first assembly, an empty
    // name at index 1, kind words 2 and 4, the game image with kind word 0, and at index 4 a file
    // that has no image. The indexes used in the tests follow the order of this list.
    struct MonoManagerFixture : ::testing::Test
    {
        void SetUp() override
        {
            manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
            dynamic_array<core::string> names(kMemTempAlloc);
            dynamic_array<int32_t> kinds(kMemTempAlloc);
            const char* const files[] = { "TrelmEngine.dll", "", "TrelmEngine.CoreModule.dll", Tarnix::kGameImageFileName, "Missing.dll",
                                          "TrelmEngine.TestsModule.dll" };
            // One kind word per file, in the same order. Against the fallback mask 6, the words 2
            // and 4 share a bit (2 & 6 is 2, 4 & 6 is 4), while 0 shares none and keeps its
            // assembly out of the fallback search.
            const int32_t kindWords[] = { 0, 0, 2, 0, 2, 4 };
            for (size_t i = 0; i < 6; ++i)
            {
                names.push_back(core::string(files[i]));
                kinds.push_back(kindWords[i]);
            }
            manager->SetAssemblies(names, kinds);
            TestLogCapture log; // the test core module may lack entries
            manager->AwakeFromLoad(0);
        }
        void TearDown() override
        {
            TRELM_DELETE(manager, kMemScriptManager);
            // The awake went through the shared class tables, so the test versions are installed
            // again for whatever test runs next.
            ScriptingTest::InstallTestCoreTableSlots();
            ScriptingTest::InstallTestWrapperClassTable();
        }
        MonoManager* manager = nullptr;
    };
}

TEST_F(MonoManagerFixture, AssembliesKeepTheirIndexesAndAreFoundWithOrWithoutTheExtension)
{
    EXPECT_EQ(manager, GetMonoManager());
    ASSERT_EQ(6u, manager->GetAssemblyCount());
    ScriptingImagePtr core = Tarnix::Image::Find("TrelmEngine.CoreModule.dll");
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(1)); // the empty name
    EXPECT_EQ(core, manager->GetAssemblyImage(2));
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(4)); // not compiled in
    EXPECT_EQ(2, manager->GetAssemblyIndexFromImage(core));
    // The core library can be asked for by name, as the last check of this test does, but it is no
    // entry of the list and so has no index.
    EXPECT_EQ(-1, manager->GetAssemblyIndexFromImage(Scripting::GetCorlibImage()));
    EXPECT_EQ(-1, manager->GetAssemblyIndexFromImage(nullptr));
    EXPECT_EQ("TrelmEngine.CoreModule.dll", std::string(manager->GetAssemblyName(2).c_str()));
    EXPECT_TRUE(manager->GetAssemblyName(1).empty());

    ScriptingClassPtr debug = ScriptingTest::Debug::StaticClass();
    EXPECT_EQ(debug, manager->GetScriptingClass("TrelmEngine.CoreModule.dll", "TrelmEngine", "Debug"));
    EXPECT_EQ(debug, manager->GetScriptingClass("TrelmEngine.CoreModule", "TrelmEngine", "Debug"));
    // One letter short of a listed name: the whole name has to match, not just a prefix of it.
    EXPECT_EQ(nullptr, manager->GetScriptingClass("TrelmEngine.CoreModul", "TrelmEngine", "Debug"));
    EXPECT_EQ(Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Int32"),
              manager->GetScriptingClass("mscorlib.dll", "System", "Int32"));
}

TEST_F(MonoManagerFixture, OnlyTheFirstAssemblyFallsBackToTheModuleAssemblies)
{
    ScriptingClassPtr debug = ScriptingTest::Debug::StaticClass();
    EXPECT_EQ(debug, manager->GetScriptingClass("TrelmEngine.dll", "TrelmEngine", "Debug"));       // kind 2
    EXPECT_EQ(ScriptingTest::ModuleScriptedThing::StaticClass(),
              manager->GetScriptingClass("TrelmEngine.dll", "TrelmEngine.Audio", "ScriptedThing")); // kind 4
    EXPECT_EQ(nullptr, manager->GetScriptingClass(Tarnix::kGameImageFileName, "TrelmEngine", "Debug")); // not the first
    EXPECT_EQ(nullptr, manager->GetScriptingClass("TrelmEngine.dll", "Game", "Derived"));           // kind 0 is not searched
}

namespace
{
    int s_ScriptsLoadedCalls = 0;
    void OnScriptsLoaded() { ++s_ScriptsLoadedCalls; }
}

TEST(MonoManagerTests, AwakeFromLoadPreparesTheScriptSideInOrder)
{
    {
        TestLogCapture log;
        // The core module is completed first, because a required core entry that is not found
        // would leave IsScriptingReady false.
        ScriptingTest::CompleteTestCoreModule();
    }
    ScriptingTest::ScriptSide& side = ScriptingTest::GetScriptSide();
    side.synchronizationContextInits = 0;
    side.exceptionCatcherRegistrations = 0;
    // Neither empty nor ending in a slash, so the check below also notices a start-up that never
    // sets the folder, even when the current directory is empty.
    side.projectFolder = "unset";
    s_ScriptsLoadedCalls = 0;
    // Registered before the awake, since that is when the callback is expected to run, exactly
    // once.
    GlobalCallbacks::Get().ScriptsLoaded().Register(&OnScriptsLoaded);

    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    names.push_back(core::string("TrelmEngine.dll"));
    names.push_back(core::string("TrelmEngine.CoreModule.dll"));
    kinds.push_back(0);
    kinds.push_back(2);
    manager->SetAssemblies(names, kinds);
    {
        TestLogCapture log;
        manager->AwakeFromLoad(0);
        // The whole core table and core library are found (the tests' own game table is not).
        for (const std::string& message : log.Messages())
        {
            EXPECT_EQ(std::string::npos, message.find("CoreModule")) << message;
            EXPECT_EQ(std::string::npos, message.find("corlib")) << message;
        }
    }
    EXPECT_TRUE(manager->IsScriptingReady());
    EXPECT_EQ(1, side.synchronizationContextInits);
    EXPECT_EQ(1, side.exceptionCatcherRegistrations);
    core::string folder = VirtualFileSystem::GetCurrentDirectory();
    // The script side gets the folder with a slash added, so "/game" becomes "/game/". An empty
    // folder stays empty and does not turn into the root "/".
    EXPECT_EQ(folder.empty() ? std::string() : std::string(folder.c_str()) + "/", side.projectFolder);
    EXPECT_EQ(&Scripting::ExtractStackTraceForLogMessage, GetStackTraceHooks().fillStackTrace);
    EXPECT_EQ(1, s_ScriptsLoadedCalls);
    EXPECT_NE(nullptr, manager->GetScriptingClassForRuntimeType(ScriptedThing::GetTypeStatic()->runtimeTypeIndex));

    TRELM_DELETE(manager, kMemScriptManager);
    // Checked after the delete: the hook found in place above must not outlive the manager.
    EXPECT_EQ(nullptr, GetStackTraceHooks().fillStackTrace);
    // Without this, managers awoken by later tests would go on counting here.
    GlobalCallbacks::Get().ScriptsLoaded().Unregister(&OnScriptsLoaded);
    ScriptingTest::InstallTestCoreTableSlots();
    ScriptingTest::InstallTestWrapperClassTable();
}

namespace
{
    // 1 when an engine thread started now finds itself attached to the runtime, 0 when not.
    int AttachedInAnEngineThread()
    {
        // Static because the thread body has to be a lambda without captures to turn into a plain
        // function pointer. It is set back to -1 on each call so that an earlier answer cannot be
        // read again.
        static std::atomic<int> s_Attached{-1};
        s_Attached = -1;
        Thread thread;
        // A thread that cannot start gives -1, which fails a test that expects 0 as well as one
        // that expects 1.
        if (!thread.Run([](void*) -> void* {
                s_Attached = Scripting::IsCurrentThreadAttached() ? 1 : 0;
                return nullptr;
            }, nullptr))
            return -1;
        // The wait comes before the read, so the thread has stored its answer by then.
        thread.WaitForExit(false);
        return s_Attached.load();
    }
}

TEST(MonoManagerTests, EngineThreadsStartedAfterTheRuntimeAttach)
{
    ASSERT_TRUE(MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr));
    // Asked between the start and the clean-up, because engine threads started after the clean-up
    // no longer attach.
    const int attached = AttachedInAnEngineThread();
    MonoManager::CleanupScriptingRuntime();
    EXPECT_EQ(1, attached);
}

// A thread that loaded the start hook before the clean-up cleared it calls it during the
// clean-up or after: the runtime, its domain and its collector stay up to the process's end, so
// that late attach works as an earlier one would (and the thread detaches as it ends). Threads
// started after the clean-up are not attached.
TEST(MonoManagerTests, AnAttachDuringOrAfterTheCleanUpFindsTheRuntimeUp)
{
    ASSERT_TRUE(MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr));
    std::atomic<bool> cleanedUp{false};
    std::atomic<int> attached{0};
    std::atomic<int> refused{0};
    // Keeps attaching while the clean-up runs on the test's own thread. The flag is read before
    // each attach, so the round that sees it set still attaches once more. If the clean-up is over
    // before the first round, last is true at once and exactly one attach follows, which is why at
    // least one can be demanded below.
    std::thread late([&] {
        bool last = false;
        while (!last)
        {
            last = cleanedUp.load();
            // A new std::thread each round, so every attach is a first one for its thread. It is
            // not an engine Thread, so it has to attach by its own call.
            std::thread attaching([&] { ++(Scripting::AttachCurrentThread(Scripting::GetDomain()) != nullptr ? attached : refused); });
            attaching.join();
        }
    });
    MonoManager::CleanupScriptingRuntime();
    cleanedUp = true;
    late.join();
    EXPECT_EQ(0, refused.load());
    EXPECT_GE(attached.load(), 1);
    // The collector has to work after the clean-up too, with the late threads come and gone.
    Scripting::CollectGarbage();
    EXPECT_EQ(0, AttachedInAnEngineThread());
}

namespace
{
    // A call queued to the runtime's thread pool, waiting until the shut-down has begun.
    struct PoolCall : public Tarnix::Object
    {
        TARNIX_CLASS(PoolCall, Tarnix::Object)
    public:
        static void Run(int32_t value)
        {
            // Keeps the pool's worker busy until the test sets the flag, so the call cannot finish
            // before the test is ready to shut the runtime down.
            while (!s_ShuttingDown.load())
                std::this_thread::yield();
            s_Ran = value;
        }
        static inline std::atomic<bool> s_ShuttingDown{false};
        static inline std::atomic<int32_t> s_Ran{0};
    };
}

// The script runtime's shut-down lets the thread pool finish what was queued before its
// threads end.
TEST(MonoManagerTests, TheRuntimeShutDownDrainsTheThreadPoolFirst)
{
    ASSERT_TRUE(MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr));
    // The static initialiser registers the class once per process, however often the test is
    // repeated.
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<PoolCall>(Tarnix::Image::Create("MonoManagerPoolTests.dll"), "Tests", "PoolCall").Method("Run", &PoolCall::Run);
        return true;
    }();
    (void)s_Registered;
    // Both values are static and would carry over from an earlier run, so they are reset before
    // the call is queued.
    PoolCall::s_ShuttingDown = false;
    PoolCall::s_Ran = 0;
    // The target is null because Run is static, and the 1 is its parameter count.
    auto* call = static_cast<Tarnix::ActionOf<int32_t>*>(
        Tarnix::Delegate::Create(Tarnix::ActionOf<int32_t>::StaticClass(), nullptr, PoolCall::StaticClass()->FindOwnMethod("Run", 1)));
    call->BeginInvoke(5, nullptr, nullptr);
    // The queued call is still spinning on the flag, so its worker must be there to count.
    EXPECT_EQ(1, Tarnix::GetThreadPoolWorkerCount());
    // Set before the clean-up: the clean-up waits for the queued call and the call waits for this
    // flag, so the other order would never end.
    PoolCall::s_ShuttingDown = true;
    MonoManager::CleanupScriptingRuntime();
    EXPECT_EQ(5, PoolCall::s_Ran.load());
    EXPECT_EQ(0, Tarnix::GetThreadPoolWorkerCount());
}

namespace
{
    // Gives the manager its lists but does not awake it, so no images are open yet. The caller
    // deletes it.
    MonoManager* NewManagerWithAssemblies(std::initializer_list<const char*> files, std::initializer_list<int32_t> kindWords)
    {
        MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> kinds(kMemTempAlloc);
        for (const char* file : files)
            names.push_back(core::string(file));
        for (int32_t kind : kindWords)
            kinds.push_back(kind);
        manager->SetAssemblies(names, kinds);
        return manager;
    }

    // Reads bytes into manager through the stream reader; false when the reader failed.
    bool StreamReadInto(MonoManager& manager, const dynamic_array<uint8_t>& bytes)
    {
        // The cast only meets the reader's parameter type, as the bytes are read and not written.
        // source is declared before reader so that it is destroyed after it.
        MemoryCacheReader source(const_cast<dynamic_array<uint8_t>&>(bytes));
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        manager.TransferStreamRead(reader);
        return !reader.GetCachedReader().HasFailed();
    }
}

TEST(MonoManagerTests, TheStoredListsKeepVersionThreeShapesAndRoundTrip)
{
    MonoManager* written = NewManagerWithAssemblies({ "TrelmEngine.dll", "", Tarnix::kGameImageFileName }, { 0, 2, 0 });
    const std::string tree = DescribeObjectTypeTree(*written);
    // Each piece is searched for on its own, so this checks that it is present, not where it
    // stands.
    for (const char* line : { "MonoManager Base -1 #0 v3", "set m_Scripts", "PPtr<MonoScript> data", "vector m_AssemblyNames",
                              "string data", "vector m_AssemblyTypes", "int data 4" })
        EXPECT_NE(std::string::npos, tree.find(line)) << line << "\n" << tree;

    Stored stored = Store(*written, "MonoManager");
    // The first manager goes before the second is made, so the test never holds two at a time.
    TRELM_DELETE(written, kMemScriptManager);
    MonoManager* read = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    ASSERT_TRUE(StreamReadInto(*read, stored.bytes));
    ASSERT_EQ(3u, read->GetAssemblyCount());
    // The transfer brings back the lists but not the images, which are looked up by this awake.
    read->AwakeFromLoad(0);
    EXPECT_EQ(Tarnix::Image::Find("TrelmEngine.dll"), read->GetAssemblyImage(0));
    EXPECT_EQ(nullptr, read->GetAssemblyImage(1));
    // Asked of the first assembly, classes fall back to the second only: its kind word came back.
    EXPECT_EQ(nullptr, read->GetScriptingClass("TrelmEngine.dll", "Game", "Derived"));
    TRELM_DELETE(read, kMemScriptManager);
    ScriptingTest::InstallTestCoreTableSlots();
    ScriptingTest::InstallTestWrapperClassTable();
}

TEST(MonoManagerTests, AStoredCountBeyondTheBytesLeftFailsTheReadWithEmptyLists)
{
    MonoManager* written = NewManagerWithAssemblies({ "TrelmEngine.dll" }, { 0 });
    Stored stored = Store(*written, "MonoManager");
    TRELM_DELETE(written, kMemScriptManager);
    // From the end: the kind list (count and one word), the name (length, 15 characters, aligned),
    // then the name count.
    const size_t namesCount = stored.bytes.size() - (4 + 4) - (4 + 16) - 4;
    uint32_t storedCount = 0;
    memcpy(&storedCount, stored.bytes.data() + namesCount, sizeof(storedCount));
    // Proves that the offset hits the name count: the kinds take 8 bytes, the name 20 and the
    // count 4, so it lies 32 bytes before the end. Without this check a change of layout would let
    // the test overwrite some other value and fail, or pass, for the wrong reason.
    ASSERT_EQ(1u, storedCount);
    // This is 2147483647 names; as each needs at least its 4-byte length, the few bytes left
    // cannot hold them.
    const uint32_t huge = 0x7fffffff;
    memcpy(stored.bytes.data() + namesCount, &huge, sizeof(huge));

    // Starts with an entry of its own, so the empty list at the end shows that the failed read
    // cleared it.
    MonoManager* read = NewManagerWithAssemblies({ "Kept.dll" }, { 2 });
    {
        TestLogCapture log;
        EXPECT_FALSE(StreamReadInto(*read, stored.bytes));
    }
    EXPECT_EQ(0u, read->GetAssemblyCount());
    TRELM_DELETE(read, kMemScriptManager);
}
