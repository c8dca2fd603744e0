#pragma once
// Labelled memory: every heap request of the engine names a label, an alignment and the
// source that asks (file tag and line, reported on failure) and goes through the one
// process-wide MemoryManager. Any thread.
//
//   Entry points ......... AllocateLabelledAligned, AllocateLabelled, AllocateLabelledZeroed,
//                          ReallocateLabelled, FreeLabelled, FreeLabelledNoThrow
//   Call-site macros ..... TRELM_MALLOC, TRELM_MALLOC_ALIGNED, TRELM_REALLOC_ALIGNED, TRELM_FREE,
//                          TRELM_NEW(Type, label)(args...), TRELM_DELETE(ptr, label)
//   Manager .............. MemoryManager, GetMemoryManager, InitializeMainThreadMemory
//
// Sizes of 0 become 1; alignments are raised to a multiple of 16 (at least 16). A failed
// request returns null after an out-of-memory report, or silently with kAllocateOptionMayFail.
// Label 1 (kMemTempAlloc) memory must be freed on the thread that allocated it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/TempJobFastPath.h"
#include "Runtime/Allocator/TempStackFastPath.h"

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

class BaseAllocator;
class LowLevelAllocator;
class Mutex;
class StackAllocator;
template<class Allocator> class TLSAllocator;
template<class LowLevel> class TrelmDefaultAllocator;

// ---------------------------------------------------------------------------------------------
// Entry points. file: a source tag such as "Runtime/Allocator/MemoryManager"; it only travels
// into reports.

// Note the order: label second. Options 0.
void* AllocateLabelledAligned(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
inline void* AllocateLabelled(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
// count * elementSize bytes, zero-filled. A product that overflows is reported like any other
// allocator overflow and gives null.
void* AllocateLabelledZeroed(size_t count, size_t elementSize, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
// Null pointer: allocates. Size 0: frees and returns null. On failure the old block stays valid.
void* ReallocateLabelled(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
// Null is ignored. A block freed under another label than its own is still freed correctly
// for labels above 8; temporary labels (0..8) must be freed under the label they came from.
inline void FreeLabelled(void* pointer, MemLabelId label);
// The same, for destructors and unwinding paths.
void FreeLabelledNoThrow(void* pointer, MemLabelId label) noexcept;

// A heap block and the label it came from. Temporary buffers that live on the stack when small
// start with a null pointer and record here the heap block they take otherwise.
struct LabelledPointer
{
    void* pointer;
    MemLabelId label;
};
// Frees the pointer under its label (null ignored); the pointer field is left as it is.
void MemLabelFree(LabelledPointer& pair) noexcept;

// Every request the two entry points above do not serve inline.
void* AllocateLabelledRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
void FreeLabelledRouted(void* pointer, MemLabelId label);

// Label 1 is served inline on the calling thread's stack only where the label is known when
// compiling, so that callers passing other labels stay one call. Unoptimised builds (tests)
// decide on the value, so that they run this path too.
__attribute__((always_inline)) inline bool IsInlineTempLabel(MemLabelId label)
{
#ifdef __OPTIMIZE__
    return __builtin_constant_p(label.identifier) && label.identifier == kMemTempAllocId;
#else
    return label.identifier == kMemTempAllocId;
#endif
}

// The label 1 step, here and on the route: a block of the calling thread's stack, or null when
// the request needs the whole route. Sizes below 2^31 with alignments of 1 to 16 cannot trip
// the overflow guard and round to 16.
__attribute__((always_inline)) inline void* AllocateOnCurrentTempStack(size_t size, size_t alignment)
{
    if (size - 1 >= 0x7FFFFFFF || alignment - 1 >= 16)
        return nullptr;
    TempStackState* stack = CurrentTempStack();
    return stack != nullptr ? TempStackAllocate(*stack, size, 16) : nullptr;
}

// False when the block is not on the calling thread's stack (the free needs the whole route).
// The top block first: it needs no test that it is on the stack.
__attribute__((always_inline)) inline bool FreeOnCurrentTempStack(void* pointer)
{
    TempStackState* stack = CurrentTempStack();
    if (stack == nullptr)
        return false;
    if (TempStackFreeTop(*stack, pointer))
        return true;
    if (!TempStackContains(*stack, pointer))
        return false;
    TempStackFree(*stack, pointer);
    return true;
}

// The job labels (3..8) likewise: their requests inside the calling thread's slice and their
// frees on a thread with a slot of its own are served inline.
__attribute__((always_inline)) inline bool IsInlineJobLabel(MemLabelId label)
{
#ifdef __OPTIMIZE__
    return __builtin_constant_p(label.identifier) && label.identifier >= kMemTempJobAllocId && label.identifier <= kMemTempJobAsyncId;
#else
    return label.identifier >= kMemTempJobAllocId && label.identifier <= kMemTempJobAsyncId;
#endif
}

// A block of the calling thread's slice for a job label, or null when the request needs the
// route. Sizes below 2^31 with alignments of 1 to 16, as for the stack.
__attribute__((always_inline)) inline void* AllocateInCurrentJobSlice(size_t size, size_t alignment, MemLabelId label)
{
    if (size - 1 >= 0x7FFFFFFF || alignment - 1 >= 16)
        return nullptr;
    TempJobState* state = g_TempJobRoutes.allocate[label.identifier].load(std::memory_order_relaxed);
    return state != nullptr ? TempJobAllocate(*state, size) : nullptr;
}

// False when the free needs the route.
__attribute__((always_inline)) inline bool FreeJobAllocationInline(void* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return true;
    TempJobState* state = g_TempJobRoutes.free[label.identifier].load(std::memory_order_relaxed);
    return state != nullptr && TempJobFree(*state, pointer);
}

__attribute__((always_inline)) inline void* AllocateLabelled(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (IsInlineTempLabel(label))
    {
        if (void* memory = AllocateOnCurrentTempStack(size, alignment))
            return memory;
    }
    else if (IsInlineJobLabel(label))
    {
        if (void* memory = AllocateInCurrentJobSlice(size, alignment, label))
            return memory;
    }
    return AllocateLabelledRouted(size, alignment, label, options, file, line);
}

__attribute__((always_inline)) inline void FreeLabelled(void* pointer, MemLabelId label)
{
    if (IsInlineTempLabel(label))
    {
        if (FreeOnCurrentTempStack(pointer))
            return;
    }
    else if (IsInlineJobLabel(label))
    {
        if (FreeJobAllocationInline(pointer, label))
            return;
    }
    FreeLabelledRouted(pointer, label);
}

// ---------------------------------------------------------------------------------------------
// Call-site macros: pass the including file and line.

#define TRELM_MALLOC(label, size) AllocateLabelled((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TRELM_MALLOC_ALIGNED(label, size, align) AllocateLabelled((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TRELM_REALLOC_ALIGNED(label, ptr, size, align) ReallocateLabelled((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TRELM_FREE(label, ptr) FreeLabelled((ptr), (label))
// TRELM_NEW(Foo, kMemDefault)(a, b): a Foo constructed in labelled memory; null when the
// allocation fails. TRELM_DELETE(foo, kMemDefault) destroys it and frees it under the label.
#define TRELM_NEW(Type, label) LabelledNew<Type>{ (label), __FILE__, __LINE__ }
#define TRELM_DELETE(ptr, label) DeleteLabelled((ptr), (label))

template<class T>
struct LabelledNew
{
    MemLabelId label;
    const char* file;
    int line;

    template<class... Args>
    T* operator()(Args&&... args) const
    {
        void* memory = AllocateLabelled(sizeof(T), alignof(T), label, kAllocateOptionNone, file, line);
        return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
    }
};

template<class T>
void DeleteLabelled(T* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return;
    void* block = pointer;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(pointer); // the most-derived object starts the block
    pointer->~T();
    FreeLabelled(block, label);
}

// ---------------------------------------------------------------------------------------------
// The manager. Created in a static arena on the first request of the process (static
// constructors included) and served by a malloc-backed start-up allocator until the main
// thread initialises it; never destroyed.

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kMaxCustomAllocators = 512;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void Deallocate(void* pointer, MemLabelId label);

    // No lock for built-in labels; custom labels read their table under the mutex.
    BaseAllocator* GetAllocator(MemLabelId label);
    // The label long-lived sub-allocations of an object made under label should use (1 -> 3).
    MemLabelId GetRedirectedLabel(MemLabelId label) const;
    // The allocator that owns pointer, or null. Any address is safe to ask about.
    BaseAllocator* GetAllocatorContainingPtr(const void* pointer);
    void FreeFromAnyAllocator(void* pointer);
    // List allocators first, then custom slots; null for empty indices. Used by the report.
    BaseAllocator* GetAllocatorAt(int index);
    int GetAllocatorCount() const { return m_AllocatorCount; }
    int GetCustomAllocatorCount() const { return m_CustomAllocatorCount; }
    BaseAllocator* GetInitialAllocator() const { return m_InitialAllocator; }

    // Every engine thread at start; the main thread first creates the real allocators.
    // tempStackSize: bytes of the thread's label 1 stack.
    void ThreadInitialize(size_t tempStackSize);
    // Every engine thread at exit; on the main thread it also shuts the real allocators down.
    void ThreadCleanup();
    // Once per frame with false (main thread); with true at shutdown.
    void FrameMaintenance(bool cleanup);

    uint64_t GetTotalAllocatedMemory();
    uint64_t GetTotalReservedMemory();

    // Logs the failed request and a per-allocator overview; does not stop the process.
    void OutOfMemoryReport(size_t size, size_t alignment, MemLabelId label, int line, const char* file);

    bool IsInitialized() const { return m_IsInitialized; }
    bool IsMainThreadInitialized() const { return m_IsMainThreadInitialized; }
    bool IsDebugAllocatorMode() const { return m_IsDebugAllocatorMode; }

private:
    // Their fast paths go straight to the routes below.
    friend void* AllocateLabelledRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    friend void FreeLabelledRouted(void* pointer, MemLabelId label);
    friend void* ReallocateLabelled(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);

    struct LabelInfo
    {
        BaseAllocator* allocator;
        // The same allocator when it is a default allocator and the label is not a temporary
        // one, else null (and null while the manager is not initialised, and in debug-allocator
        // mode): the entry points serve its thread-cache case without the route.
        TrelmDefaultAllocator<LowLevelAllocator>* defaultAllocator;
        int32_t redirectLabel;
    };

    // The label's allocator, after the size, overflow and alignment rules.
    void* AllocateRouted(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    // The route with the entry point's own arguments, so the entry point reaches it by a jump
    // (a member call takes a seventh argument on the stack, and so a frame).
    static void* AllocateOnRoute(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    // The entry point's requests that no thread cache serves (the thread's stack, the job
    // labels' inline case, the route), reached by a jump too.
    static void* AllocateUncached(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void DeallocateRouted(void* pointer, MemLabelId label);
    void InitializeMainThreadAllocators();
    void InitializeDefaultAllocators();
    void InitializeDebugAllocator();
    void AddAllocator(BaseAllocator* allocator);
    void PointAllLabelsAt(BaseAllocator* allocator);
    void* MoveToAllocator(void* pointer, size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    bool CheckOverflow(size_t size, size_t alignment, uint32_t options, int errorLine, int warningLine);
    bool IsStartupTempBlock(const void* pointer) const;
    // Initialised: one start-up block of a temporary label was freed or moved.
    void ForgetStartupTempBlock();
    // The start-up, listed and custom allocators' statistic, summed.
    uint64_t SumOverAllocators(size_t (BaseAllocator::*statistic)() const);

    bool m_IsMainThreadInitialized = false;
    bool m_IsInitialized = false;
    bool m_IsDebugAllocatorMode = false;
    TLSAllocator<StackAllocator>* m_ThreadTempAllocator = nullptr;
    BaseAllocator* m_InitialAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int32_t m_AllocatorCount = 0;
    Mutex* m_CustomLabelMutex = nullptr;
    // A slot holds an allocator, or while free the index of the next free slot (values up to
    // kMaxCustomAllocators are indices).
    uintptr_t m_CustomAllocators[kMaxCustomAllocators] = {};
    int32_t m_FirstFreeCustomSlot = 0;
    int32_t m_CustomAllocatorCount = 0;
    LabelInfo m_Labels[kMemLabelCount] = {};
    // Temporary-label blocks the start-up allocator served before initialisation and that are
    // not freed yet. The temporary allocators free without an ownership search, so while any
    // exist their frees first ask the start-up allocator.
    std::atomic<int64_t> m_StartupTempBlocks{0};
};

MemoryManager& GetMemoryManager();

// Engine start-up, main thread, once: initialises the manager with a 1 MiB label 1 stack.
void InitializeMainThreadMemory();
