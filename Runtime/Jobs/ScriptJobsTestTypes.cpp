/*
 * Checks from inside a managed job what the job was handed, and keeps atomic counts of live thread
 * indices to expose two running jobs that share one.
 */
#include "Runtime/Jobs/ScriptJobsTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Jobs/ScriptJobs.h"

#include <thread>

namespace ScriptJobsTest
{
Observed g_Observed;

void Observed::Reset()
{
    runs = 0;
    outOfRange = 0;
    overlaps = 0;
    for (std::atomic<int>& count : live)
        count = 0;
}

void JobRunner::Execute(void* jobData, uint8_t& additional, uint8_t& ranges, void* second, int32_t jobIndex)
{
    TestJob& job = *static_cast<TestJob*>(jobData);
    const int32_t index = job.threadIndex;
    job.slotWord = GetScriptJobSlotWord();
    job.argumentsMatched = &additional == job.expectedAdditional && &ranges == job.expectedRanges && second == job.expectedSecond && jobIndex == -1;
    // Leaving early keeps live, whose valid subscripts are 0 to 128, from being indexed out of
    // bounds; such a job does not count as a run.
    if (index < 1 || index > kScriptJobSlotCount)
    {
        ++g_Observed.outOfRange;
        return;
    }
    // fetch_add returns the count before this job, so anything but 0 means another running job
    // holds the same index.
    if (g_Observed.live[index].fetch_add(1) != 0)
        ++g_Observed.overlaps;
    // Long enough for other workers to take slots meanwhile.
    for (int i = 0; i < 20; ++i)
        std::this_thread::yield();
    g_Observed.live[index].fetch_sub(1);
    ++g_Observed.runs;
}

void RegisterScriptJobTestClasses()
{
    Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<JobRunner>(game, "Game", "JobRunner").Method("Execute", &JobRunner::Execute);
}
} // namespace ScriptJobsTest
