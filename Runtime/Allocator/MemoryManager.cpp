#include "Runtime/Allocator/MemoryManager.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MemoryLabelNames.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/TempJobSlices.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Allocator/TrelmDefaultAllocator.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Argv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Allocator/MemoryManager"

namespace
{
    // The manager and every allocator it owns live here, so the system works before any
    // allocator exists. Carved front to back and never rewound.
    constexpr size_t kArenaSize = 32640;
    alignas(64) unsigned char s_Arena[kArenaSize];
    size_t s_ArenaUsed = 0;
    MemoryManager* s_MemoryManager = nullptr;

    template<class T>
    constexpr size_t ArenaCost() { return sizeof(T) + alignof(T) - 1; }

    typedef TrelmDefaultAllocator<LowLevelAllocator> DefaultAllocator;
    typedef TLSAllocator<StackAllocator> ThreadTempAllocator;

    constexpr size_t kStartupArenaCost = ArenaCost<MemoryManager>() + ArenaCost<Mutex>() + ArenaCost<IphoneNewLabelAllocator>();
    constexpr size_t kDefaultSetArenaCost = 3 * ArenaCost<DefaultAllocator>() + 4 * ArenaCost<ThreadsafeLinearAllocator>()
        + ArenaCost<IphoneNewLabelAllocator>() + ArenaCost<ThreadTempAllocator>();
    constexpr size_t kDebugSetArenaCost = ArenaCost<DebugAllocator>() + ArenaCost<ThreadTempAllocator>();
    static_assert(kStartupArenaCost + (kDefaultSetArenaCost > kDebugSetArenaCost ? kDefaultSetArenaCost : kDebugSetArenaCost) <= kArenaSize,
        "the memory manager's allocators must fit its static arena");

    void* ArenaAllocate(size_t size, size_t alignment)
    {
        size_t offset = (s_ArenaUsed + alignment - 1) & ~(alignment - 1);
        if (offset > kArenaSize || kArenaSize - offset < size)
        {
            fputs("Memory manager: static allocator arena exhausted.\n", stderr);
            __builtin_trap();
        }
        s_ArenaUsed = offset + size;
        return s_Arena + offset;
    }

    template<class T, class... Args>
    T* ArenaNew(Args&&... args)
    {
        return new (ArenaAllocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    bool IsTempLabel(MemLabelId label) { return label.identifier <= kMemLastTempLabelId; }

    // Labels 3 to 8, served by linear job allocators.
    bool IsJobLabel(MemLabelId label) { return static_cast<unsigned>(label.identifier - kMemTempJobAllocId) <= kMemTempJobAsyncId - kMemTempJobAllocId; }

    constexpr size_t RoundedAlignment(size_t alignment) { return ((alignment - 1) | 15) + 1; }

    // A custom slot holds an allocator, or while free a small index (see m_CustomAllocators).
    BaseAllocator* SlotAllocator(uintptr_t value)
    {
        return value <= static_cast<uintptr_t>(MemoryManager::kMaxCustomAllocators) ? nullptr : reinterpret_cast<BaseAllocator*>(value);
    }

    // The entry points' inline job steps: allocations from the job allocators' states once the
    // manager is initialised (not in debug-allocator mode), frees only while no start-up block
    // of a temporary label is alive (its header is not the job allocator's); null otherwise.
    void SetJobRoutes(MemoryManager& manager, bool allocate, bool free)
    {
        for (int id = kMemTempJobAllocId; id <= kMemTempJobAsyncId; ++id)
        {
            BaseAllocator* allocator = manager.GetAllocator(MemLabelId{ static_cast<MemLabelIdentifier>(id) });
            TempJobState* state = &static_cast<ThreadsafeLinearAllocator*>(allocator)->GetFastState();
            g_TempJobRoutes.allocate[id].store(allocate ? state : nullptr, std::memory_order_relaxed);
            g_TempJobRoutes.free[id].store(free ? state : nullptr, std::memory_order_relaxed);
        }
    }

    void ReportOverflow(uint32_t options, int errorLine, int warningLine)
    {
        if (options & kAllocateOptionMayFail)
            TRELM_WARNING_AT_LINE(warningLine, 0, "Overflow in memory allocator.");
        else
            TRELM_LOG_MODE(LogMode::kFatalError, errorLine, 0, "Overflow in memory allocator.");
    }
}

extern const int g_GlobalNewDeleteLinkAnchor; // NewDelete.cpp

MemoryManager& GetMemoryManager()
{
    // No lock: the first request happens during process start-up on the main thread.
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
    {
        (void)*static_cast<const volatile int*>(&g_GlobalNewDeleteLinkAnchor);
        s_MemoryManager = ArenaNew<MemoryManager>();
    }
    return *s_MemoryManager;
}

void InitializeMainThreadMemory()
{
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsMainThreadInitialized())
        manager.ThreadInitialize(1024 * 1024);
}

MemoryManager::MemoryManager()
{
    m_CustomLabelMutex = ArenaNew<Mutex>();
    m_InitialAllocator = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    for (int slot = 0; slot < kMaxCustomAllocators; ++slot)
        m_CustomAllocators[slot] = static_cast<uintptr_t>(slot + 1);
    PointAllLabelsAt(m_InitialAllocator);
}

void MemoryManager::PointAllLabelsAt(BaseAllocator* allocator)
{
    for (LabelInfo& info : m_Labels)
    {
        info.allocator = allocator;
        info.defaultAllocator = nullptr;
        info.redirectLabel = 0;
    }
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
    {
        fputs("Memory manager: too many allocators.\n", stderr);
        __builtin_trap();
    }
    m_Allocators[m_AllocatorCount++] = allocator;
}

// ---------------------------------------------------------------------------------------------
// Allocation

namespace
{
    // Label 1 on a thread with a stack, the engine's most frequent request, goes straight to the
    // thread's stack. The entry points take the same step inline where the label is known when
    // compiling; this serves the label passed as a value.
    inline void* AllocateOnThreadStack(size_t size, size_t alignment, MemLabelId label)
    {
        return label.identifier == kMemTempAllocId ? AllocateOnCurrentTempStack(size, alignment) : nullptr;
    }

    // A block of this thread's stack cannot be a start-up block: nothing to search.
    inline bool FreeOnThreadStack(void* pointer, MemLabelId label)
    {
        return label.identifier == kMemTempAllocId && FreeOnCurrentTempStack(pointer);
    }

    // The first request of the process, out of line and with the entry points' own arguments
    // (a jump), so that their fast paths need no frame.
    __attribute__((noinline)) void* AllocateCreatingManager(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
    {
        return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
    }

    __attribute__((noinline)) void FreeCreatingManager(void* pointer, MemLabelId label)
    {
        GetMemoryManager().Deallocate(pointer, label);
    }
}

bool MemoryManager::CheckOverflow(size_t size, size_t alignment, uint32_t options, int errorLine, int warningLine)
{
    size_t total;
    if (!__builtin_add_overflow(size, (alignment - 1) | 15, &total) && !__builtin_add_overflow(total, size_t(65537), &total))
        return false;
    ReportOverflow(options, errorLine, warningLine);
    return true;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (void* memory = AllocateOnThreadStack(size, alignment, label))
        return memory;
    return AllocateRouted(size, alignment, label, options, file, line);
}

// Out of line, so that the fast path needs no saved registers.
__attribute__((noinline)) void* MemoryManager::AllocateRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    for (;;)
    {
        if (size == 0)
            size = 1;
        if (CheckOverflow(size, alignment, options, 1271, 1275))
            return nullptr;
        alignment = RoundedAlignment(alignment);
        if (!m_IsInitialized)
        {
            void* memory = m_InitialAllocator->Allocate(size, alignment);
            if (memory != nullptr && IsTempLabel(label))
                m_StartupTempBlocks.fetch_add(1, std::memory_order_relaxed);
            return memory;
        }

        if (label.identifier == kMemTempAllocId)
        {
            void* memory = m_ThreadTempAllocator->Allocate(size, alignment);
            if (memory != nullptr)
                return memory;
            // No stack on this thread, or its fallback failed.
            label = kMemTempOverflow;
            continue;
        }

        BaseAllocator* allocator = GetAllocator(label);
        void* memory = allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
        if (memory == nullptr && !(options & kAllocateOptionMayFail))
            OutOfMemoryReport(size, alignment, label, line, file);
        return memory;
    }
}

void* MemoryManager::MoveToAllocator(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    BaseAllocator* owner = GetAllocatorContainingPtr(pointer);
    size_t oldSize = owner != nullptr ? owner->GetPtrSize(pointer) : 0;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    FreeFromAnyAllocator(pointer);
    return moved;
}

void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    if (CheckOverflow(size, alignment, options, 1394, 1398))
        return nullptr;
    alignment = RoundedAlignment(alignment);
    if (!m_IsInitialized)
        return m_InitialAllocator->Reallocate(pointer, size, alignment);

    if (!IsTempLabel(label))
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr || !allocator->Contains(pointer))
            return MoveToAllocator(pointer, size, alignment, label, options, file, line);
        void* memory = allocator->Reallocate(pointer, size, alignment);
        if (memory == nullptr && !(options & kAllocateOptionMayFail))
            OutOfMemoryReport(size, alignment, label, line, file);
        return memory;
    }

    if (IsStartupTempBlock(pointer))
    {
        ForgetStartupTempBlock();
        return MoveToAllocator(pointer, size, alignment, label, options, file, line);
    }
    BaseAllocator* allocator = label.identifier == kMemTempAllocId ? m_ThreadTempAllocator : GetAllocator(label);
    void* memory = allocator != nullptr ? allocator->Reallocate(pointer, size, alignment) : nullptr;
    if (memory != nullptr)
        return memory;

    // Once more under label 2. A block that label 2 does not own (still on this thread's
    // stack) moves instead: label 2's allocator must never read a foreign header.
    BaseAllocator* overflow = GetAllocator(kMemTempOverflow);
    if (overflow == nullptr || !overflow->Contains(pointer))
        return MoveToAllocator(pointer, size, alignment, kMemTempOverflow, options, file, line);
    memory = overflow->Reallocate(pointer, size, alignment);
    if (memory == nullptr && !(options & kAllocateOptionMayFail))
        OutOfMemoryReport(size, alignment, kMemTempOverflow, line, file);
    return memory;
}

void MemoryManager::Deallocate(void* pointer, MemLabelId label)
{
    if (!FreeOnThreadStack(pointer, label))
        DeallocateRouted(pointer, label);
}

__attribute__((noinline)) void MemoryManager::DeallocateRouted(void* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return;
    if (!m_IsInitialized)
    {
        if (IsTempLabel(label) && m_StartupTempBlocks.load(std::memory_order_relaxed) > 0)
            m_StartupTempBlocks.fetch_sub(1, std::memory_order_relaxed);
        FreeFromAnyAllocator(pointer);
        return;
    }
    if (!IsTempLabel(label))
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr || !allocator->TryDeallocate(pointer))
            FreeFromAnyAllocator(pointer);
        return;
    }
    if (IsStartupTempBlock(pointer))
    {
        ForgetStartupTempBlock();
        m_InitialAllocator->Deallocate(pointer);
        return;
    }
    if (label.identifier == kMemTempAllocId)
    {
        if (m_ThreadTempAllocator->TryDeallocate(pointer))
            return;
        // No stack on this thread: the block spilled from another thread's stack or was served
        // under label 2.
        if (BaseAllocator* owner = StackAllocator::GetSpillOwner(pointer))
            owner->Deallocate(pointer);
        return;
    }
    // The caller names the label the block came from; no ownership search.
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr)
        allocator->Deallocate(pointer);
}

void MemoryManager::ForgetStartupTempBlock()
{
    // The last one: the job labels' frees can be served inline from now on.
    if (m_StartupTempBlocks.fetch_sub(1, std::memory_order_relaxed) == 1 && !m_IsDebugAllocatorMode)
        SetJobRoutes(*this, true, true);
}

bool MemoryManager::IsStartupTempBlock(const void* pointer) const
{
    return m_StartupTempBlocks.load(std::memory_order_relaxed) > 0 && m_InitialAllocator->Contains(pointer);
}

// ---------------------------------------------------------------------------------------------
// Lookup

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return m_IsDebugAllocatorMode ? m_Allocators[0] : m_Labels[label.identifier].allocator;
    int slot = label.identifier - kMemFirstCustomLabelId;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return nullptr;
    uintptr_t value;
    {
        Mutex::AutoLock lock(*m_CustomLabelMutex);
        value = m_CustomAllocators[slot];
    }
    return SlotAllocator(value);
}

MemLabelId MemoryManager::GetRedirectedLabel(MemLabelId label) const
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount && m_Labels[label.identifier].redirectLabel != 0)
        return MemLabelId{ m_Labels[label.identifier].redirectLabel };
    return label;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* pointer)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAssigned() && allocator->Contains(pointer))
            return allocator;
    }
    if (m_InitialAllocator->Contains(pointer))
        return m_InitialAllocator;
    if (m_CustomAllocatorCount > 0)
    {
        Mutex::AutoLock lock(*m_CustomLabelMutex);
        for (uintptr_t value : m_CustomAllocators)
        {
            BaseAllocator* allocator = SlotAllocator(value);
            if (allocator != nullptr && allocator->Contains(pointer))
                return allocator;
        }
    }
    if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(pointer))
        return m_ThreadTempAllocator;
    return nullptr;
}

void MemoryManager::FreeFromAnyAllocator(void* pointer)
{
    if (pointer == nullptr)
        return;
    BaseAllocator* owner = GetAllocatorContainingPtr(pointer);
    if (owner != nullptr)
        owner->Deallocate(pointer);
    else if (m_IsInitialized)
        free(pointer); // not ours: it came from the system heap directly
}

BaseAllocator* MemoryManager::GetAllocatorAt(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_AllocatorCount)
        return m_Allocators[index];
    int slot = index - m_AllocatorCount;
    if (slot >= kMaxCustomAllocators)
        return nullptr;
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    uintptr_t value = m_CustomAllocators[slot];
    return SlotAllocator(value);
}

// ---------------------------------------------------------------------------------------------
// Threads, frames and life cycle

void MemoryManager::InitializeDebugAllocator()
{
    DebugAllocator* allocator = ArenaNew<DebugAllocator>("ALLOC_DEBUG");
    const char* value = GetFirstArgumentValue("debugallocator");
    using GuardMode = DebugAllocator::GuardMode;
    allocator->SetGuardMode(value[0] == '0' ? GuardMode::kNone : value[0] == '1' ? GuardMode::kReadOnly : GuardMode::kInaccessible);
    AddAllocator(allocator);
    PointAllLabelsAt(allocator);
    m_IsDebugAllocatorMode = true;
}

void MemoryManager::InitializeDefaultAllocators()
{
    DefaultAllocator* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    PointAllLabelsAt(defaultAllocator);

    const int blockSize = IPhoneGetPhysicalMemoryMB() < 2048 ? 262144 : 1048576;
    const int maxBlocks = 64;
    BaseAllocator* job1 = ArenaNew<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 1, true, "ALLOC_TEMP_JOB_1_FRAME");
    AddAllocator(job1);
    BaseAllocator* job2 = ArenaNew<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 2, true, "ALLOC_TEMP_JOB_2_FRAMES");
    AddAllocator(job2);
    BaseAllocator* job4 = ArenaNew<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 4, true, "ALLOC_TEMP_JOB_4_FRAMES");
    AddAllocator(job4);
    BaseAllocator* jobAsync = ArenaNew<ThreadsafeLinearAllocator>(blockSize, maxBlocks, 15, false, "ALLOC_TEMP_JOB_ASYNC");
    AddAllocator(jobAsync);
    BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    AddAllocator(newDelete);
    DefaultAllocator* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
    AddAllocator(gameObject);
    DefaultAllocator* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX");
    AddAllocator(gfx);

    m_Labels[kMemTempJobAllocId].allocator = job4;
    m_Labels[kMemTempJob4FrameId].allocator = job4;
    m_Labels[kMemTempJob1FrameId].allocator = job1;
    m_Labels[kMemTempJob2FrameId].allocator = job2;
    m_Labels[kMemTempBackgroundJobAllocId].allocator = jobAsync;
    m_Labels[kMemTempJobAsyncId].allocator = jobAsync;
    m_Labels[kMemNewDeleteId].allocator = newDelete;
    const MemLabelIdentifier gfxLabels[] = { kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
        kMemBatchedGeometryId, kMemTextureId };
    for (MemLabelIdentifier id : gfxLabels)
        m_Labels[id].allocator = gfx;
    m_Labels[kMemBaseObjectId].allocator = gameObject;
    m_Labels[kMemBootstrapId].allocator = m_InitialAllocator;

    DefaultAllocator* const defaults[] = { defaultAllocator, gameObject, gfx };
    for (int id = kMemLastTempLabelId + 1; id < kMemLabelCount; ++id)
    {
        for (DefaultAllocator* allocator : defaults)
        {
            if (m_Labels[id].allocator == allocator)
                m_Labels[id].defaultAllocator = allocator;
        }
    }
}

void MemoryManager::InitializeMainThreadAllocators()
{
    LowLevelAllocator::RetainFreedMemory();
    if (HasArgument("debugallocator"))
        InitializeDebugAllocator();
    else if (!m_IsDebugAllocatorMode)
        InitializeDefaultAllocators();

    ThreadTempAllocator* temp = ArenaNew<ThreadTempAllocator>("ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator = temp;
    m_Labels[kMemTempAllocId].allocator = temp;
    m_Labels[kMemTempAllocId].redirectLabel = kMemTempJobAllocId;
    AddAllocator(temp);
    m_IsMainThreadInitialized = true;
    m_IsInitialized = true;
    if (!m_IsDebugAllocatorMode)
        SetJobRoutes(*this, true, m_StartupTempBlocks.load(std::memory_order_relaxed) == 0);
}

void MemoryManager::ThreadInitialize(size_t tempStackSize)
{
    bool isMainThread = IsMainThread();
    if (isMainThread && !m_IsMainThreadInitialized)
        InitializeMainThreadAllocators();
    // Before the main thread set the manager up (or after it shut it down) there is no
    // temp allocator to bind to.
    if (m_IsDebugAllocatorMode || !m_IsInitialized)
        return;

    void* memory = Allocate(sizeof(StackAllocator), 64, kMemManager, kAllocateOptionNone, TRELM_LOG_SOURCE, 978);
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(tempStackSize, isMainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!IsMainThread() || !m_IsInitialized)
        return;

    if (!m_IsDebugAllocatorMode)
        SetJobRoutes(*this, false, false);
    m_ThreadTempAllocator = nullptr;
    m_IsInitialized = false;
    // The entry points' cache paths stop before the allocators go.
    for (LabelInfo& info : m_Labels)
        info.defaultAllocator = nullptr;
    // Newest first; an allocator leaves the list before it is destroyed, so frees made by
    // the destructors only meet live allocators. Storage stays in the arena.
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        m_AllocatorCount = i;
        m_Allocators[i] = nullptr;
        allocator->~BaseAllocator();
    }
    m_IsDebugAllocatorMode = false;
    PointAllLabelsAt(m_InitialAllocator);
}

void LeaveTempJobSlices()
{
    // A label's route is set only while the label's allocator is a live job allocator.
    for (int id = kMemTempJobAllocId; id <= kMemTempJobAsyncId; ++id)
    {
        if (g_TempJobRoutes.allocate[id].load(std::memory_order_relaxed) != nullptr)
            GetMemoryManager().GetAllocator(MemLabelId{ static_cast<MemLabelIdentifier>(id) })->ThreadCleanup();
    }
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

uint64_t MemoryManager::SumOverAllocators(size_t (BaseAllocator::*statistic)() const)
{
    uint64_t total = (m_InitialAllocator->*statistic)();
    for (int i = 0; i < m_AllocatorCount; ++i)
        total += (m_Allocators[i]->*statistic)();
    Mutex::AutoLock lock(*m_CustomLabelMutex);
    for (uintptr_t value : m_CustomAllocators)
    {
        if (BaseAllocator* allocator = SlotAllocator(value))
            total += (allocator->*statistic)();
    }
    return total;
}

uint64_t MemoryManager::GetTotalAllocatedMemory()
{
    return SumOverAllocators(&BaseAllocator::GetAllocatedMemorySize);
}

uint64_t MemoryManager::GetTotalReservedMemory()
{
    return SumOverAllocators(&BaseAllocator::GetReservedMemorySize);
}

// ---------------------------------------------------------------------------------------------
// Out-of-memory report

void MemoryManager::OutOfMemoryReport(size_t size, size_t alignment, MemLabelId label, int line, const char* file)
{
    const size_t kHeapBufferSize = 32768;
    char stackBuffer[512];
    char* heapBuffer = static_cast<char*>(Allocate(kHeapBufferSize, 16, kMemTempAlloc, kAllocateOptionMayFail, TRELM_LOG_SOURCE, 1135));
    char* buffer = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    size_t capacity = heapBuffer != nullptr ? kHeapBufferSize : sizeof(stackBuffer);

    int length = snprintf(buffer, capacity,
        "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu alignment. MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
        size, alignment, GetMemLabelName(label), line, file != nullptr ? file : "");
    if (length < 0 || static_cast<size_t>(length) >= capacity)
    {
        const char* shortText = "Could not allocate memory: System out of memory!\n";
        printf_console("%s", shortText);
        TRELM_LOG_MODE(LogMode::kOutOfMemoryError, 1153, 0, "%s", shortText);
    }
    else
    {
        size_t used = static_cast<size_t>(length);
        const char overview[] = "Memory overview\n\n";
        if (heapBuffer != nullptr && capacity - used > 16 && capacity - used > sizeof(overview) - 1)
        {
            memcpy(buffer + used, overview, sizeof(overview));
            used += sizeof(overview) - 1;
            int count = m_AllocatorCount + m_CustomAllocatorCount;
            for (int i = 0; i < count; ++i)
            {
                BaseAllocator* allocator = GetAllocatorAt(i);
                if (allocator == nullptr)
                    continue;
                char lineBuffer[256];
                int lineLength = snprintf(lineBuffer, sizeof(lineBuffer), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                    allocator->GetName(), allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                    allocator->GetReservedMemorySize());
                if (lineLength < 0 || lineLength > 255)
                    continue;
                if (capacity - used <= static_cast<size_t>(lineLength))
                    break;
                memcpy(buffer + used, lineBuffer, static_cast<size_t>(lineLength) + 1);
                used += static_cast<size_t>(lineLength);
            }
        }
        printf_console("%s", buffer);
        TRELM_LOG_MODE(LogMode::kOutOfMemoryError, 1169, 0, "%s", buffer);
    }
    if (heapBuffer != nullptr)
        Deallocate(heapBuffer, kMemTempAlloc);
}

// ---------------------------------------------------------------------------------------------
// Entry points

void* AllocateLabelledAligned(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

namespace
{
    // A default allocator's small request (alignment 16 or less) that its thread cache could
    // not serve, reached by a jump: six arguments, all in registers.
    __attribute__((noinline)) void* AllocateFromDefaultHeap(DefaultAllocator* allocator, size_t size, MemLabelId label, uint32_t options, const char* file, int line)
    {
        if (void* memory = allocator->AllocateFromHeap(size))
            return memory;
        return GetMemoryManager().Allocate(size, 16, label, options, file, line);
    }

    // A live block of a default allocator that its thread cache does not take, reached by a
    // jump from the entry point.
    __attribute__((noinline)) void FreeToDefaultHeap(DefaultAllocator* allocator, void* pointer, MemLabelId label)
    {
        if (!allocator->FreeToHeap(pointer))
            s_MemoryManager->Deallocate(pointer, label);
    }

    // The entry point's other frees (the thread's stack, custom labels, the route), out of line
    // and reached by a jump, so that the default and job allocators' paths in the entry point
    // need no frame.
    __attribute__((noinline)) void FreeUncached(void* pointer, MemLabelId label)
    {
        s_MemoryManager->Deallocate(pointer, label);
    }

    // The rest of a job label's request after the inline attempt, out of line and reached by a
    // jump, so that the entry point's fast paths need no frame: six arguments in registers,
    // the label's identifier and the options sharing one.
    __attribute__((noinline)) void* AllocateJobAfterAttempt(size_t size, int64_t reservedIn, uint64_t old, uint64_t labelAndOptions, const char* file, int line)
    {
        const MemLabelId label{ static_cast<MemLabelIdentifier>(static_cast<int32_t>(labelAndOptions >> 32)) };
        const uint32_t options = static_cast<uint32_t>(labelAndOptions);
        MemoryManager& manager = GetMemoryManager();
        ThreadsafeLinearAllocator* allocator = static_cast<ThreadsafeLinearAllocator*>(manager.GetAllocator(label));
        void* memory = allocator->AllocateAligned16After(size, ThreadsafeLinearAllocator::Attempt{ reservedIn, old });
        if (memory == nullptr && !(options & kAllocateOptionMayFail))
            manager.OutOfMemoryReport(size, 16, label, line, file);
        return memory;
    }
}

void* AllocateLabelledRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    MemoryManager* manager = s_MemoryManager;
    if (__builtin_expect(manager == nullptr, 0))
        return AllocateCreatingManager(size, alignment, label, options, file, line);
    // The commonest requests first: the default allocators' small blocks, for requests the
    // route would pass on unchanged (no size 0, alignment rounding to 16), from the thread's
    // cache or else from the heap. A failure takes the whole route (which reports it).
    if (static_cast<uint32_t>(label.identifier) < kMemLabelCount && size - 1 < ThreadBlockCache::kLargestCached && alignment <= 16)
    {
        if (DefaultAllocator* allocator = manager->m_Labels[label.identifier].defaultAllocator)
        {
            if (void* memory = allocator->TryAllocateCached(size))
                return memory;
            return AllocateFromDefaultHeap(allocator, size, label, options, file, line);
        }
    }
    return MemoryManager::AllocateUncached(size, alignment, label, options, file, line);
}

// Every request but a thread cache's, out of line and reached by a jump, so that the cache's
// path in the entry point needs no frame.
__attribute__((noinline)) void* MemoryManager::AllocateUncached(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    MemoryManager* manager = s_MemoryManager;
    if (void* memory = AllocateOnThreadStack(size, alignment, label))
        return memory;
    // The job labels' allocators are of one known type: their common case is inlined here, for
    // requests that cannot trip the overflow guard and round to 16.
    if (IsJobLabel(label) && size - 1 < 0x7FFFFFFF && alignment - 1 < 16 && manager->m_IsInitialized && !manager->m_IsDebugAllocatorMode)
    {
        ThreadsafeLinearAllocator* allocator = static_cast<ThreadsafeLinearAllocator*>(manager->m_Labels[label.identifier].allocator);
        ThreadsafeLinearAllocator::Attempt attempt{ -1, 0 };
        if (void* memory = allocator->TryAllocateAligned16(size, attempt))
            return memory;
        const uint64_t labelAndOptions = static_cast<uint64_t>(static_cast<uint32_t>(label.identifier)) << 32 | options;
        return AllocateJobAfterAttempt(size, attempt.reservedIn, attempt.old, labelAndOptions, file, line);
    }
    return AllocateOnRoute(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* MemoryManager::AllocateOnRoute(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    return s_MemoryManager->AllocateRouted(size, alignment, label, options, file, line);
}

void* AllocateLabelledZeroed(size_t count, size_t elementSize, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    size_t size;
    if (__builtin_mul_overflow(count, elementSize, &size))
    {
        ReportOverflow(options, 1271, 1275);
        return nullptr;
    }
    void* memory = GetMemoryManager().Allocate(size, alignment, label, options, file, line);
    if (memory != nullptr)
        memset(memory, 0, size == 0 ? 1 : size);
    return memory;
}

void* ReallocateLabelled(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    // The default allocators' thread caches as in AllocateLabelledRouted (growing strings and
    // arrays take this path).
    MemoryManager* manager = s_MemoryManager;
    if (manager != nullptr && static_cast<uint32_t>(label.identifier) < kMemLabelCount && size - 1 < ThreadBlockCache::kLargestCached && alignment <= 16)
    {
        if (DefaultAllocator* allocator = manager->m_Labels[label.identifier].defaultAllocator)
        {
            if (void* memory = allocator->TryReallocateCached(pointer, size))
                return memory;
        }
    }
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

void FreeLabelledRouted(void* pointer, MemLabelId label)
{
    MemoryManager* manager = s_MemoryManager;
    if (__builtin_expect(manager == nullptr, 0))
        return FreeCreatingManager(pointer, label);
    // The job labels' common case and the default allocators' labels (never temporary ones)
    // first. As in AllocateLabelledRouted; a start-up block among the job labels' needs the
    // whole route.
    if (IsJobLabel(label) && manager->m_IsInitialized && !manager->m_IsDebugAllocatorMode && manager->m_StartupTempBlocks.load(std::memory_order_relaxed) == 0)
        return static_cast<ThreadsafeLinearAllocator*>(manager->m_Labels[label.identifier].allocator)->DeallocateInline(pointer);
    if (static_cast<uint32_t>(label.identifier) < kMemLabelCount)
    {
        if (DefaultAllocator* allocator = manager->m_Labels[label.identifier].defaultAllocator)
        {
            switch (allocator->TryDeallocateCached(pointer))
            {
                case DefaultAllocator::InlineFree::kCached: return;
                case DefaultAllocator::InlineFree::kToHeap: return FreeToDefaultHeap(allocator, pointer, label);
                case DefaultAllocator::InlineFree::kUndecided: break;
            }
            return manager->DeallocateRouted(pointer, label);
        }
    }
    return FreeUncached(pointer, label);
}

void FreeLabelledNoThrow(void* pointer, MemLabelId label) noexcept
{
    FreeLabelled(pointer, label);
}

void MemLabelFree(LabelledPointer& pair) noexcept
{
    FreeLabelledNoThrow(pair.pointer, pair.label);
}
