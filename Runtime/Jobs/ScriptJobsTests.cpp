// Script jobs on the job queue's workers: slots and thread indices, the deferred-container
// fix-up, both structures of a two-structure job, the compiled path and its exception.
#include "Runtime/Jobs/ScriptJobs.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/ScriptJobsTestTypes.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Skelt/SkeltCompilerService.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
using ScriptJobsTest::g_Observed;
using ScriptJobsTest::TestJob;

// The 12 bytes a set deferred pointer names.
struct DeferredSource
{
    alignas(8) unsigned char bytes[12];
};

struct ScriptJobsTests : ::testing::Test
{
    // Describes TestJob through both index fields, both containers and one kind that has a managed
    // method as well as a compiled entry, so the service switch alone picks the path.
    void SetUp() override
    {
        g_Observed.Reset();
        reflection.threadIndexOffsets.push_back(offsetof(TestJob, threadIndex));
        reflection.threadIndexOffsets.push_back(offsetof(TestJob, otherIndex));
        reflection.deferredOffsets.push_back(offsetof(TestJob, deferredSet));
        reflection.deferredOffsets.push_back(offsetof(TestJob, deferredClear));
        ScriptJobKind kind;
        kind.method = Scripting::FindMethod(ScriptJobsTest::JobRunner::StaticClass(), "Execute", -1);
        kind.compiledEntry = &CompiledEntry;
        reflection.kinds.push_back(kind);
        reflection.domain = Scripting::GetDomain();
        // The values run from 0xA0 to 0xAB. On a little-endian machine the first eight read as a
        // pointer with bit 0 clear, so a job run a second time finds its container already
        // replaced and leaves it alone.
        for (int i = 0; i < 12; ++i)
            source.bytes[i] = uint8_t(0xA0 + i);
    }

    // The switch belongs to a shared service, not to the fixture, so a test that turned it on must
    // not leave it on for the next.
    void TearDown() override { SkeltCompilerService::Get().SetCompiledJobsEnabled(0); }

    // A job whose set deferred pointer names source and whose clear one names clearTarget.
    TestJob MakeJob(const void* additional, const void* ranges, const void* second = nullptr)
    {
        TestJob job = {};
        // The 8-byte alignment of DeferredSource keeps bit 0 of its address free, so it can carry
        // the mark without losing address bits.
        const uintptr_t set = reinterpret_cast<uintptr_t>(&source) | 1;
        const uintptr_t clear = reinterpret_cast<uintptr_t>(&clearTarget);
        std::memcpy(job.deferredSet, &set, sizeof(set));
        // These four bytes differ from the 0xA8..0xAB in source, so a fix-up that copied only the
        // pointer would be noticed.
        std::memcpy(job.deferredSet + 8, "\x11\x22\x33\x44", 4);
        std::memcpy(job.deferredClear, &clear, sizeof(clear));
        std::memcpy(job.deferredClear + 8, "\x55\x66\x77\x88", 4);
        job.expectedAdditional = additional;
        job.expectedRanges = ranges;
        job.expectedSecond = second;
        return job;
    }

    void ExpectFixedUp(const TestJob& job)
    {
        EXPECT_EQ(0, std::memcmp(job.deferredSet, source.bytes, 12)) << "replaced by the 12 bytes it named";
        const uintptr_t clear = reinterpret_cast<uintptr_t>(&clearTarget);
        EXPECT_EQ(0, std::memcmp(job.deferredClear, &clear, sizeof(clear))) << "bit 0 clear: unchanged";
        EXPECT_EQ(0, std::memcmp(job.deferredClear + 8, "\x55\x66\x77\x88", 4));
    }

    // The compiled entry: counts, then for throwing jobs raises with a scope still open.
    static void CompiledEntry(void* jobData, void*, void*, void*, int32_t)
    {
        // The destructor runs on a normal return and during unwinding; a count of 1 after a throw
        // shows that the frame was unwound rather than jumped over.
        struct Guard
        {
            ~Guard() { ++s_GuardsClosed; }
        } guard;
        TestJob& job = *static_cast<TestJob*>(jobData);
        job.slotWord = GetScriptJobSlotWord();
        ++s_CompiledRuns;
        if (s_Throw)
            ThrowSkeltJobException("IndexOutOfRangeException", "x");
        // Not reached when the call above throws, which is what sets this count apart from
        // s_CompiledRuns.
        ++s_CompiledFinished;
    }

    ScriptJobReflectionData reflection;
    DeferredSource source;
    DeferredSource clearTarget;
    // Static because the compiled entry is a plain function pointer with no fixture to reach. The
    // values outlive a test, so each test resets the counters it reads.
    static inline int s_CompiledRuns = 0;
    static inline int s_CompiledFinished = 0;
    static inline int s_GuardsClosed = 0;
    static inline bool s_Throw = false;
};

// Holds borrowed pointers only: what they name must stay alive until the fence is synced.
struct ManyJobs
{
    std::vector<TestJob>* jobs;
    const ScriptJobReflectionData* reflection;
    uint8_t* additional;
    uint8_t* ranges;
};

// Each index works on its own TestJob, so parallel calls do not write to the same structure.
void RunOne(void* userData, unsigned index)
{
    ManyJobs& many = *static_cast<ManyJobs*>(userData);
    ExecuteManagedJob(&(*many.jobs)[index], many.additional, many.ranges, *many.reflection, 0);
}
} // namespace

TEST_F(ScriptJobsTests, ManagedJobsOnTheWorkersGetUniqueLiveThreadIndicesAndTheirFixUps)
{
    uint8_t additional = 0;
    uint8_t ranges = 0;
    // 300 jobs over 128 slots force slots to be reused. The copies are valid because a job points
    // at the fixture and the locals, not into itself.
    std::vector<TestJob> jobs(300, MakeJob(&additional, &ranges));
    ManyJobs many{&jobs, &reflection, &additional, &ranges};
    JobFence fence;
    ScheduleJobForEach(fence, &RunOne, &many, int(jobs.size()), nullptr);
    // Waits for the scheduled jobs; before this the workers may still be writing to the vector.
    SyncFence(fence);

    EXPECT_EQ(300, g_Observed.runs.load());
    EXPECT_EQ(0, g_Observed.outOfRange.load());
    EXPECT_EQ(0, g_Observed.overlaps.load()) << "an index is held by one running job at a time";
    for (const TestJob& job : jobs)
    {
        ASSERT_GE(job.threadIndex, 1);
        ASSERT_LE(job.threadIndex, kScriptJobSlotCount);
        EXPECT_EQ(job.threadIndex, job.otherIndex) << "every index field";
        // Thread index 5 means slot 4, so the expected word would be 0x20000004.
        EXPECT_EQ(uint32_t(job.threadIndex - 1) | 0x20000000u, job.slotWord) << "the managed path's slot word";
        EXPECT_TRUE(job.argumentsMatched) << "job data, additional data and ranges by reference, null, -1";
        ExpectFixedUp(job);
    }
    EXPECT_EQ(0u, GetScriptJobSlotWord());
}

TEST_F(ScriptJobsTests, ATwoStructureJobGivesBothTheIndexAndTheFixUp)
{
    uint8_t additional = 0;
    uint8_t ranges = 0;
    // Its expectations stay null because Execute checks only the first structure. It is built
    // first since job records its address.
    TestJob second = MakeJob(nullptr, nullptr);
    TestJob job = MakeJob(&additional, &ranges, &second);
    // Both structures have the same layout, so one reflection serves for both.
    const int slot = ExecuteManagedJob2(&job, reflection, 0, &second, reflection, &additional, &ranges);
    EXPECT_EQ(1, g_Observed.runs.load());
    EXPECT_TRUE(job.argumentsMatched) << "the second structure arrives as the fourth argument";
    EXPECT_EQ(slot + 1, job.threadIndex);
    EXPECT_EQ(slot + 1, second.threadIndex);
    EXPECT_EQ(slot + 1, second.otherIndex);
    ExpectFixedUp(job);
    ExpectFixedUp(second);
}

TEST_F(ScriptJobsTests, ACompiledJobThatThrowsLogsOnceSkipsItsRestAndReturnsItsSlot)
{
    SkeltCompilerService::Get().SetCompiledJobsEnabled(1);
    s_CompiledRuns = s_CompiledFinished = s_GuardsClosed = 0;
    uint8_t additional = 0;
    uint8_t ranges = 0;
    TestJob job = MakeJob(&additional, &ranges);
    s_Throw = true;
    TestLogCapture log;
    // The call returns normally even though the entry throws, because the abort is caught inside
    // the run.
    const int slot = ExecuteManagedJob(&job, &additional, &ranges, reflection, 0);
    s_Throw = false;

    EXPECT_EQ(0, g_Observed.runs.load()) << "compiled, not managed";
    EXPECT_EQ(uint32_t(slot) | 0x40000000u, job.slotWord);
    EXPECT_EQ(1, s_CompiledRuns);
    EXPECT_EQ(0, s_CompiledFinished) << "the rest of the job is skipped";
    EXPECT_EQ(1, s_GuardsClosed) << "its frames are unwound";
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("IndexOutOfRangeException: x\nThis Exception was thrown from a job compiled with Skelt, which has limited exception support. "
              "Turn off skelt (Jobs -> Enable Skelt Compiler) to inspect full exceptions & stacktraces.",
        log.Messages()[0]);
    EXPECT_EQ(0x460000, log.Modes()[0]);
    EXPECT_EQ(kLogTypeException, LogModeToLogType(log.Modes()[0]));
    EXPECT_EQ(0u, GetScriptJobSlotWord());
    EXPECT_EQ(nullptr, ManagedTempMemScope::GetCurrent()) << "the job's temporary-memory scope is closed";

    // The slot went back to the head of the free list, and more jobs than slots still run.
    EXPECT_EQ(slot, ExecuteManagedJob(&job, &additional, &ranges, reflection, 0));
    // 129 runs one after another: if each kept its slot, the free list would run dry and TakeSlot
    // would spin forever.
    for (int i = 0; i < kScriptJobSlotCount + 1; ++i)
        ExecuteManagedJob(&job, &additional, &ranges, reflection, 0);
    // One throwing run, one repeat and 129 in the loop make 131 = 128 + 3; all but the throwing
    // one finish, giving 130.
    EXPECT_EQ(kScriptJobSlotCount + 3, s_CompiledRuns);
    EXPECT_EQ(kScriptJobSlotCount + 2, s_CompiledFinished);
}

TEST_F(ScriptJobsTests, CompiledEntriesRunOnlyWhenEnabledAndPresent)
{
    uint8_t additional = 0;
    uint8_t ranges = 0;
    TestJob job = MakeJob(&additional, &ranges);
    s_CompiledRuns = 0;
    ExecuteManagedJob(&job, &additional, &ranges, reflection, 0);
    EXPECT_EQ(0, s_CompiledRuns) << "disabled: the managed method";
    EXPECT_EQ(1, g_Observed.runs.load());

    SkeltCompilerService::Get().SetCompiledJobsEnabled(1);
    // Only this test's reflection loses its entry; the fixture is built anew for each test.
    reflection.kinds[0].compiledEntry = nullptr;
    ExecuteManagedJob(&job, &additional, &ranges, reflection, 0);
    EXPECT_EQ(0, s_CompiledRuns) << "no entry: the managed method";
    EXPECT_EQ(2, g_Observed.runs.load());
}

TEST_F(ScriptJobsTests, JobContextScopeRestoresThePreviousContext)
{
    int outer = 0;
    int inner = 0;
    EXPECT_EQ(nullptr, JobContextScope::GetCurrent());
    {
        JobContextScope first(&outer);
        EXPECT_EQ(&outer, JobContextScope::GetCurrent());
        {
            JobContextScope second(&inner);
            EXPECT_EQ(&inner, JobContextScope::GetCurrent());
        }
        // Leaving the inner block must bring back outer, not null, so the scope has to restore
        // rather than clear.
        EXPECT_EQ(&outer, JobContextScope::GetCurrent());
    }
    EXPECT_EQ(nullptr, JobContextScope::GetCurrent());
}
