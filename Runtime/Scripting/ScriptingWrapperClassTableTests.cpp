#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// No script runtime here: the table holds class handles it never dereferences, so
// ThreadSanitizer can watch the readers and the replacement (tools/tsan-load).
namespace
{
    ScriptingClassPtr FakeClass(uintptr_t value) { return reinterpret_cast<ScriptingClassPtr>(value * 64); }

    // A native type below the root with the given index, and a child without an entry.
    struct FakeTypes
    {
        TypeRecord parent{};
        TypeRecord child{};
        FakeTypes(const FakeTypes&) = delete;
        explicit FakeTypes(uint32_t parentIndex)
        {
            parent.base = ::Object::GetTypeStatic();
            parent.runtimeTypeIndex = parentIndex;
            child.base = &parent;
            child.runtimeTypeIndex = parentIndex + 1;
        }
    };

    // Fails the process instead of hanging CI when a replacement never finishes.
    class TableWatchdog
    {
    public:
        explicit TableWatchdog(int seconds) : m_Thread([this, seconds] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (!m_Done.load())
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    fprintf(stderr, "watchdog: the table replacement or its readers did not finish\n");
                    std::abort();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }) {}
        ~TableWatchdog()
        {
            m_Done = true;
            m_Thread.join();
        }

    private:
        std::atomic<bool> m_Done{false};
        std::thread m_Thread;
    };
}

TEST(ScriptingWrapperClassTableTests, TheInstalledCopyAnswersAndTheCallersArrayMayGo)
{
    FakeTypes types(3);
    {
        std::vector<ScriptingClassPtr> classes(8, nullptr);
        classes[3] = FakeClass(7);
        Scripting::SetScriptingClassTable(classes.data(), classes.size());
        classes.assign(8, FakeClass(99));
    }
    EXPECT_EQ(FakeClass(7), Scripting::GetScriptingClassForNativeType(&types.parent));
    // No entry of its own: the parent's.
    EXPECT_EQ(FakeClass(7), Scripting::GetScriptingClassForNativeType(&types.child));

    // An index past the table and the root type itself find nothing.
    FakeTypes beyond(40);
    EXPECT_EQ(nullptr, Scripting::GetScriptingClassForNativeType(&beyond.parent));
    EXPECT_EQ(nullptr, Scripting::GetScriptingClassForNativeType(::Object::GetTypeStatic()));

    Scripting::SetScriptingClassTable(nullptr, 0);
    EXPECT_EQ(nullptr, Scripting::GetScriptingClassForNativeType(&types.parent));
}

TEST(ScriptingWrapperClassTableTests, ACountWhoseBlockSizeOverflowsIsRefused)
{
    ScriptingClassPtr one = FakeClass(1);
    FakeTypes types(0);
    TestLogCapture log;
    Scripting::SetScriptingClassTable(&one, SIZE_MAX / 4);
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("too large"));
    EXPECT_EQ(nullptr, Scripting::GetScriptingClassForNativeType(&types.parent));
}

// Readers on three threads look classes up while the main thread replaces the table again and
// again; each replaced table is freed once its readers are gone. A reader sees one whole table:
// every parent entry of table n holds class n; a freed table shows to AddressSanitizer and
// ThreadSanitizer, a torn one as a class no table held.
TEST(ScriptingWrapperClassTableTests, ReplacingTheTableWhileOtherThreadsReadItIsSafe)
{
    TableWatchdog watchdog(60);
    const uint32_t kEntries = 64;
    const uintptr_t kGenerations = 2000;
    // A child points at its parent: the records stay where they are made.
    std::vector<std::unique_ptr<FakeTypes>> types;
    for (uint32_t i = 0; i + 1 < kEntries; i += 2)
        types.push_back(std::make_unique<FakeTypes>(i));

    std::atomic<bool> stop{false};
    std::atomic<uint32_t> wrong{0};
    std::atomic<uint64_t> lookups{0};
    std::atomic<int> started{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            size_t next = size_t(r);
            started.fetch_add(1);
            while (!stop.load(std::memory_order_relaxed))
            {
                const FakeTypes& t = *types[next++ % types.size()];
                // Through the child's empty entry to its parent's: the class of one table or none.
                const uintptr_t found = reinterpret_cast<uintptr_t>(Scripting::GetScriptingClassForNativeType(&t.child));
                if (found != 0 && (found % 64 != 0 || found / 64 > kGenerations))
                    wrong.fetch_add(1);
                lookups.fetch_add(1, std::memory_order_relaxed);
            }
        });

    std::vector<ScriptingClassPtr> classes(kEntries);
    while (started.load() < 3)
        std::this_thread::yield();
    // Replaced until the readers have looked up often enough, however the machine schedules them.
    for (uintptr_t generation = 1; generation <= kGenerations || lookups.load() < 10000; ++generation)
    {
        classes.assign(kEntries, FakeClass((generation - 1) % kGenerations + 1));
        // Only the parents' entries: a child answers through its parent.
        for (uint32_t i = 1; i < kEntries; i += 2)
            classes[i] = nullptr;
        if (generation % 7 == 0)
            Scripting::SetScriptingClassTable(nullptr, 0);
        else
            Scripting::SetScriptingClassTable(classes.data(), classes.size());
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    Scripting::SetScriptingClassTable(nullptr, 0);

    EXPECT_EQ(0u, wrong.load());
}
