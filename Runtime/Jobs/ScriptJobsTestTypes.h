#pragma once
// The script side of the script-job tests: a job class whose execute method checks what it was
// given and which thread indices run at the same moment.

#include "Platform/Tarnix/Object.h"

#include <atomic>
#include <cstdint>

namespace ScriptJobsTest
{
// The job structure: two thread-index fields and two deferred containers.
struct TestJob
{
    int32_t threadIndex;
    int32_t otherIndex;
    alignas(8) unsigned char deferredSet[12];   // its pointer has bit 0 set
    alignas(8) unsigned char deferredClear[12]; // its pointer has bit 0 clear
    const void* expectedAdditional;
    const void* expectedRanges;
    const void* expectedSecond;
    bool argumentsMatched;
    uint32_t slotWord;
};

// What the runs saw, over every job since the last Reset.
struct Observed
{
    std::atomic<int> runs{0};
    std::atomic<int> outOfRange{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> live[129] = {};
    void Reset();
};
extern Observed g_Observed;

class JobRunner : public Tarnix::Object
{
    TARNIX_CLASS(JobRunner, Tarnix::Object)
public:
    static void Execute(void* jobData, uint8_t& additional, uint8_t& ranges, void* second, int32_t jobIndex);
};

// Creates the game image with JobRunner.
void RegisterScriptJobTestClasses();
} // namespace ScriptJobsTest
