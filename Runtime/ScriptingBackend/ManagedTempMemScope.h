#pragma once
// ManagedTempMemScope: per-thread temporary memory for managed interop, opened around every
// stretch in which script code may run (behaviour-manager runs, delayed-call passes, compiled
// script jobs, engine threads calling scripts). Each open scope takes a pooled holder with its
// own "ManagedTempMem" stack allocator; closing it frees everything allocated in it, makes the
// scope that was current when it opened current again and returns the holder to the pool.
// The pool is shared through a lock-free stack, so scopes open and close on any thread
// without locks. Stack object only; it must close on the thread that opened it, innermost
// first.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class StackAllocator;
struct ManagedTempMemHolder;

class ManagedTempMemScope
{
public:
    static constexpr size_t kHolderSize = 320;
    static constexpr size_t kBlockSize = 16384;

    // A disabled scope changes nothing, owns no memory and never becomes current.
    explicit ManagedTempMemScope(bool enabled);
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // The innermost open enabled scope of the calling thread, or null.
    static ManagedTempMemScope* GetCurrent();

    bool IsEnabled() const { return m_Enabled; }
    ManagedTempMemScope* GetPrevious() const { return m_Previous; }
    // The holder's allocator; null for a disabled scope.
    StackAllocator* GetAllocator() const { return m_Allocator; }
    // Memory that lives until the scope closes; null for a disabled scope.
    void* Allocate(size_t size, size_t alignment);

    // Holders made by the process so far (each lives until process exit).
    static int GetHolderCount();

private:
    dynamic_array<void*> m_Allocations;
    StackAllocator* m_Allocator;
    ManagedTempMemHolder* m_Holder;
    ManagedTempMemScope* m_Previous;
    bool m_Enabled;
};
