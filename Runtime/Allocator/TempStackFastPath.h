#pragma once
// The state of a label 1 stack (StackAllocator) and its allocate and free steps. They are
// inlined into every caller that names label 1: the engine's most frequent request must not
// pay for a call. Plain types only, since every engine file sees this header.

#include <cstddef>
#include <cstdint>

// 16 bytes in front of every block of a stack.
struct TempStackHeader
{
    char* previous; // the block below, or null
    uint32_t sizeAndFreed; // size << 1 | freed
    uint32_t unused;
};
static_assert(sizeof(TempStackHeader) == 16, "stack allocation header");

// Written only by the thread using the stack. The figures are also read by reports on other
// threads, so they are read and written with relaxed atomic loads and stores.
struct TempStackState
{
    char* top; // the newest block not yet popped, or null when the stack is empty
    char* topEnd; // its end, or blockStart when empty
    char* blockStart;
    char* blockEnd;
    uint64_t usedBytes;
    uint64_t peakBytes;
    int32_t count;
    void* owner; // the StackAllocator holding this state
};

// The calling thread's stack, or null (bound by the label 1 allocator). __thread: no
// initialiser to run, so a read is one load. The memory manager's shutdown destroys the stacks
// other threads still point at; their states stay, emptied (no block: every request and free
// then fails over to the route).
extern __thread TempStackState* t_TempStack;

inline TempStackState* CurrentTempStack()
{
    return t_TempStack;
}

inline TempStackHeader* TempStackHeaderOf(const void* pointer)
{
    return reinterpret_cast<TempStackHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(TempStackHeader));
}

inline bool TempStackContains(const TempStackState& stack, const void* pointer)
{
    return static_cast<const char*>(pointer) >= stack.blockStart && static_cast<const char*>(pointer) < stack.blockEnd;
}

inline uint64_t TempStackLoad(const uint64_t& figure) { return __atomic_load_n(&figure, __ATOMIC_RELAXED); }
inline void TempStackStore(uint64_t& figure, uint64_t value) { __atomic_store_n(&figure, value, __ATOMIC_RELAXED); }

// One writer, so a plain load and store each.
inline void TempStackCountAllocation(TempStackState& stack, size_t size)
{
    const uint64_t used = TempStackLoad(stack.usedBytes) + size;
    TempStackStore(stack.usedBytes, used);
    __atomic_store_n(&stack.count, __atomic_load_n(&stack.count, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    if (used > TempStackLoad(stack.peakBytes))
        TempStackStore(stack.peakBytes, used);
}

inline void TempStackCountFree(TempStackState& stack, size_t size)
{
    TempStackStore(stack.usedBytes, TempStackLoad(stack.usedBytes) - size);
    __atomic_store_n(&stack.count, __atomic_load_n(&stack.count, __ATOMIC_RELAXED) - 1, __ATOMIC_RELAXED);
}

// A block of size bytes at alignment (a power of two) above the top, or null when the rest of
// the stack is too small. The header keeps 31 bits of size; alignments above 16 MiB are left to
// the fallback, so that the end of the request cannot wrap and one test finds it past the block.
inline void* TempStackAllocate(TempStackState& stack, size_t size, size_t alignment)
{
    const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    const uintptr_t p = (reinterpret_cast<uintptr_t>(stack.topEnd) + mask) & ~mask;
    const size_t headerRoom = (sizeof(TempStackHeader) + mask) & ~mask;
    const uintptr_t limit = reinterpret_cast<uintptr_t>(stack.blockEnd);
    if (size > 0x7FFFFFFF || mask >= (1u << 24) || p + ((size + headerRoom + mask) & ~mask) > limit)
        return nullptr;
    char* result = reinterpret_cast<char*>(p + headerRoom);
    TempStackHeader* header = TempStackHeaderOf(result);
    header->previous = stack.top;
    header->sizeAndFreed = static_cast<uint32_t>(size << 1);
    stack.top = result;
    stack.topEnd = result + size;
    TempStackCountAllocation(stack, size);
    return result;
}

// Pops the top block (freed) together with the marked blocks under it.
inline void TempStackPopTop(TempStackState& stack, TempStackHeader* header)
{
    char* top = header->previous;
    while (top != nullptr && (TempStackHeaderOf(top)->sizeAndFreed & 1) != 0)
        top = TempStackHeaderOf(top)->previous;
    stack.top = top;
    stack.topEnd = top != nullptr ? top + (TempStackHeaderOf(top)->sizeAndFreed >> 1) : stack.blockStart;
}

// Frees a block of the stack (TempStackContains true). A block below the top is only marked;
// the top is popped together with the marked blocks under it.
inline void TempStackFree(TempStackState& stack, void* pointer)
{
    TempStackHeader* header = TempStackHeaderOf(pointer);
    const uint32_t sizeAndFreed = header->sizeAndFreed;
    if (sizeAndFreed & 1)
        return; // already freed, waiting to be popped
    TempStackCountFree(stack, sizeAndFreed >> 1);
    header->sizeAndFreed = sizeAndFreed | 1;
    if (pointer == stack.top)
        TempStackPopTop(stack, header);
}

// The commonest free, of the top block: it is on the stack and not freed yet, so neither
// needs a test. False for any other pointer.
inline bool TempStackFreeTop(TempStackState& stack, void* pointer)
{
    if (pointer != stack.top || pointer == nullptr)
        return false;
    TempStackHeader* header = TempStackHeaderOf(pointer);
    const uint32_t sizeAndFreed = header->sizeAndFreed;
    TempStackCountFree(stack, sizeAndFreed >> 1);
    header->sizeAndFreed = sizeAndFreed | 1;
    TempStackPopTop(stack, header);
    return true;
}
