/*
 * Runs script jobs, lending each one a slot from a free list guarded by spinning. The slot number
 * yields both the thread index patched into the job data and the thread-local slot word that
 * running code can query, so the order is fixed: take the slot, patch the data, run, return the
 * slot. An abort raised in compiled code is caught inside the run step, which lets the slot go
 * back as usual.
 */
#include "Runtime/Jobs/ScriptJobs.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"
#include "Runtime/ScriptingBackend/ScriptingThreadScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Skelt/SkeltCompilerService.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
    // Both markers are negative, so a single test for a negative head covers the empty list and
    // the locked one; real slots are 0 to 127.
    constexpr int32_t kEndOfList = -1;
    constexpr int32_t kHeadLocked = -2;
    // The two path bits lie above the slot range, so OR-ing one in keeps the slot readable:
    // managed slot 5 gives 0x20000005, and even slot 0 gives a nonzero word.
    constexpr uint32_t kCompiledBit = 0x40000000u;
    constexpr uint32_t kManagedBit = 0x20000000u;
    constexpr int32_t kSkeltExceptionMode = 0x460000;
    constexpr size_t kDeferredContainerSize = 12;

    // Each record on its own cache line: threads taking and returning different slots do not
    // share lines.
    struct alignas(64) SlotRecord
    {
        constexpr explicit SlotRecord(int32_t link) : next(link) {}
        std::atomic<int32_t> next;
    };
    static_assert(sizeof(SlotRecord) == 64, "one slot per cache line");

    struct SlotTable
    {
        SlotRecord slots[kScriptJobSlotCount];
    };

    // Slot i links to i + 1, the last to the end of the list.
    template<size_t... I>
    constexpr SlotTable MakeSlotTable(std::index_sequence<I...>)
    {
        // The records are built in place, as atomics can be neither copied nor moved. I = 126
        // links to 127, and I = 127 gets -1.
        return SlotTable{{SlotRecord(I + 1 < sizeof...(I) ? int32_t(I + 1) : kEndOfList)...}};
    }

    constinit SlotTable s_Slots = MakeSlotTable(std::make_index_sequence<kScriptJobSlotCount>());
    constinit std::atomic<int32_t> s_FreeHead{0};
    thread_local uint32_t t_SlotWord = 0;
    thread_local void* t_JobContext = nullptr;

    // What ThrowSkeltJobException raises and the compiled path catches; nothing else sees it.
    struct SkeltJobAbort
    {
    };

    void Pause()
    {
#if defined(__SSE2__)
        _mm_pause();
#endif
    }

    // Pops the head in two steps: swap it for the lock marker, then publish its successor. There
    // is no failure result; with no slot free it spins. From the initial state the head goes 0,
    // -2, 1 and the caller gets slot 0.
    int32_t TakeSlot()
    {
        for (;;)
        {
            int32_t head = s_FreeHead.load(std::memory_order_relaxed);
            // -1: every slot taken; -2: another thread is popping.
            while (head < 0)
            {
                Pause();
                head = s_FreeHead.load(std::memory_order_relaxed);
            }
            if (s_FreeHead.compare_exchange_weak(head, kHeadLocked, std::memory_order_acquire, std::memory_order_relaxed))
            {
                // While the head is -2, other takers and returners wait, so this link cannot
                // change before it is published below. Without the lock, the head could be popped
                // and pushed back in between, leaving a stale successor.
                const int32_t next = s_Slots.slots[head].next.load(std::memory_order_relaxed);
                s_Slots.slots[head].next.store(kEndOfList, std::memory_order_relaxed);
                s_FreeHead.store(next, std::memory_order_release);
                return head;
            }
        }
    }

    void ReturnSlot(int32_t slot)
    {
        for (;;)
        {
            int32_t head = s_FreeHead.load(std::memory_order_relaxed);
            // Pushing over the marker would lose the slot, because the popping thread then
            // overwrites the head with its own successor.
            if (head == kHeadLocked)
            {
                Pause();
                continue;
            }
            // The link must be in place before the exchange makes the slot visible, and it is
            // rewritten on each retry because the head may have moved.
            s_Slots.slots[slot].next.store(head, std::memory_order_relaxed);
            if (s_FreeHead.compare_exchange_weak(head, slot, std::memory_order_release, std::memory_order_relaxed))
                return;
        }
    }

    void PrepareJobData(void* jobData, const ScriptJobReflectionData& reflection, int32_t slot)
    {
        char* bytes = static_cast<char*>(jobData);
        const int32_t threadIndex = slot + 1;
        for (uint32_t offset : reflection.threadIndexOffsets)
            std::memcpy(bytes + offset, &threadIndex, sizeof(threadIndex));
        for (uint32_t offset : reflection.deferredOffsets)
        {
            uintptr_t pointer;
            std::memcpy(&pointer, bytes + offset, sizeof(pointer));
            // A field holding 0x1001 receives the 12 bytes at 0x1000; one holding 0x1000 is left
            // alone. memmove tolerates a source that overlaps the field.
            if ((pointer & 1) != 0)
                std::memmove(bytes + offset, reinterpret_cast<const void*>(pointer & ~uintptr_t(1)), kDeferredContainerSize);
        }
    }

    ScriptingObjectPtr ResolveTarget(const ScriptJobKind& kind)
    {
        if (kind.handleType == ScriptJobKind::kDirectTarget)
            return kind.targetObject;
        // Tested before resolving, as the marker is not a handle; a default-built kind ends here
        // with null.
        if (kind.targetHandle == ScriptJobKind::kNoTarget)
            return nullptr;
        return ScriptingGCHandle::ResolveTarget(kind.targetHandle);
    }

    void RunJob(int32_t slot, void* jobData, void* additionalData, void* ranges, void* secondJobData, const ScriptJobReflectionData& reflection, int kindIndex)
    {
        const ScriptJobKind& kind = reflection.kinds[size_t(kindIndex)];
        if (SkeltCompilerService::Get().GetCompiledJobsEnabled() != 0 && kind.compiledEntry != nullptr)
        {
            ManagedTempMemScope scope(true);
            t_SlotWord = uint32_t(slot) | kCompiledBit;
            try
            {
                kind.compiledEntry(jobData, additionalData, ranges, secondJobData, -1);
            }
            catch (const SkeltJobAbort&)
            {
                // Logged where it was raised; the rest of the job is skipped.
            }
            t_SlotWord = 0;
            return;
        }
        ScriptingThreadScope scope(reflection.domain);
        t_SlotWord = uint32_t(slot) | kManagedBit;
        ScriptingObjectPtr target = ResolveTarget(kind);
        ScriptingInvocation invocation(target, kind.method);
        invocation.AddIntPtr(jobData);
        invocation.AddOutReference(additionalData);
        invocation.AddOutReference(ranges);
        invocation.AddIntPtr(secondJobData);
        invocation.AddInt(-1);
        invocation.Invoke();
        t_SlotWord = 0;
    }
}

// The returned slot only records what was held: it is already back on the list, and another thread
// may own it by now.
int ExecuteManagedJob(void* jobData, void* additionalData, void* ranges, const ScriptJobReflectionData& reflection, int kind)
{
    const int32_t slot = TakeSlot();
    PrepareJobData(jobData, reflection, slot);
    RunJob(slot, jobData, additionalData, ranges, nullptr, reflection, kind);
    ReturnSlot(slot);
    return slot;
}

// One slot serves both structures, so both get the same index. The first reflection supplies the
// kind and domain; the second contributes only field offsets.
int ExecuteManagedJob2(void* jobData, const ScriptJobReflectionData& reflection, int kind, void* secondJobData,
    const ScriptJobReflectionData& secondReflection, void* additionalData, void* ranges)
{
    const int32_t slot = TakeSlot();
    PrepareJobData(jobData, reflection, slot);
    PrepareJobData(secondJobData, secondReflection, slot);
    RunJob(slot, jobData, additionalData, ranges, secondJobData, reflection, kind);
    ReturnSlot(slot);
    return slot;
}

void ThrowSkeltJobException(const char* exceptionName, const char* message)
{
    const core::string text = FormatString("%s: %s\nThis Exception was thrown from a job compiled with Skelt, which has limited exception support. "
                                           "Turn off skelt (Jobs -> Enable Skelt Compiler) to inspect full exceptions & stacktraces.",
        exceptionName, message);
    LogMessageWithMode(text.c_str(), 0, "", -1, kSkeltExceptionMode, 0, 0);
    // C++ frames between here and the slot's job are unwound, not jumped over.
    throw SkeltJobAbort{};
}

uint32_t GetScriptJobSlotWord()
{
    return t_SlotWord;
}

// The old context is saved before the body replaces it, so nested scopes must end in reverse order
// on the same thread.
JobContextScope::JobContextScope(void* context) : m_Previous(t_JobContext)
{
    t_JobContext = context;
}

JobContextScope::~JobContextScope()
{
    t_JobContext = m_Previous;
}

void* JobContextScope::GetCurrent()
{
    return t_JobContext;
}
