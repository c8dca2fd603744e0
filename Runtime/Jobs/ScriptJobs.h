#pragma once
// Script jobs: user structures with an execute method, run on job-queue threads. Each running
// job holds one of 128 execution slots; the slot number + 1 is the thread index written into
// the structure. A job runs through its natively compiled entry when compiled jobs are enabled
// and its kind has one, else through its managed method.
//
//   Slots .......... a free list of 128 cache-line records; at most 128 jobs run at once (the
//                    129th spins until a slot comes back)
//   Execution ...... ExecuteManagedJob, ExecuteManagedJob2 (two structures)
//   Exceptions ..... ThrowSkeltJobException: logs, then ends the compiled job at once (its
//                    remaining code is skipped, its scopes closed, its slot returned)
//   Context ........ JobContextScope: the current job context of the thread
//
// Any thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A natively compiled job: (job data, additional data, ranges, second job data or null, -1).
typedef void (*ScriptJobEntry)(void* jobData, void* additionalData, void* ranges, void* secondJobData, int32_t jobIndex);

// One kind of job of a reflection record.
struct ScriptJobKind
{
    static constexpr uint32_t kNoTarget = 0xFFFFFFFFu;
    static constexpr int32_t kDirectTarget = 2;

    ScriptJobEntry compiledEntry = nullptr;
    ScriptingMethodPtr method = nullptr;
    // kDirectTarget: targetObject is the target; else targetHandle is a GC handle or kNoTarget
    // (a static method).
    int32_t handleType = 0;
    uint32_t targetHandle = kNoTarget;
    ScriptingObjectPtr targetObject = nullptr;
};

// What the scripting side records of a job structure's type.
struct ScriptJobReflectionData
{
    ScriptJobReflectionData() : threadIndexOffsets(kMemScriptManager), deferredOffsets(kMemScriptManager), kinds(kMemScriptManager) {}

    // Byte offsets of the int32 fields that receive the thread index (1..128).
    dynamic_array<uint32_t> threadIndexOffsets;
    // Byte offsets of the deferred containers (a pointer and an int32, 12 bytes): a pointer with
    // bit 0 set names, with the bit cleared, the 12 bytes that replace it.
    dynamic_array<uint32_t> deferredOffsets;
    dynamic_array<ScriptJobKind> kinds;
    ScriptingDomainPtr domain = nullptr;
};

constexpr int kScriptJobSlotCount = 128;

// Runs one job of the kind over jobData; returns the slot it held.
int ExecuteManagedJob(void* jobData, void* additionalData, void* ranges, const ScriptJobReflectionData& reflection, int kind);
// The same for a job of two structures: both get the thread index and the fix-up, and the call
// receives the second as its fourth argument.
int ExecuteManagedJob2(void* jobData, const ScriptJobReflectionData& reflection, int kind, void* secondJobData,
    const ScriptJobReflectionData& secondReflection, void* additionalData, void* ranges);

// For compiled job code: logs "<name>: <message>" with the compiled-job explanation (an
// exception entry without stack trace, printed at once) and ends the running compiled job.
// Outside a compiled job nothing catches the end: a programmer error.
[[noreturn]] void ThrowSkeltJobException(const char* exceptionName, const char* message);

// The slot word of the calling thread while a job runs: the slot with bit 30 (compiled) or
// bit 29 (managed); 0 otherwise.
uint32_t GetScriptJobSlotWord();

// Sets the thread's current job context for its lifetime, then restores the previous one.
class JobContextScope
{
public:
    explicit JobContextScope(void* context);
    ~JobContextScope();
    JobContextScope(const JobContextScope&) = delete;
    JobContextScope& operator=(const JobContextScope&) = delete;

    // The calling thread's current job context, or null.
    static void* GetCurrent();

private:
    void* m_Previous;
};
