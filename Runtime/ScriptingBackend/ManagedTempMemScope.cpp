/*
 * Opening an enabled scope pops a holder from a process-wide lock-free stack, or makes one when
 * the stack is empty, and puts the scope at the head of a thread-local chain. Closing it empties
 * the holder's allocator, makes the previous scope current and pushes the holder back. The stack
 * and the holder count are shared between threads, the current-scope pointer is not. Holders are
 * freed by a static object's destructor at process exit.
 */
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <atomic>
#include <new>

// The pool's link first, then the holder's own address, then its allocator.
struct ManagedTempMemHolder
{
    // Must stay the first member: the pool deals in AtomicLink pointers, and they are cast
    // straight back to the holder.
    AtomicLink link;
    ManagedTempMemHolder* self;
    StackAllocator allocator;

    ManagedTempMemHolder()
        : self(this)
        , allocator(ManagedTempMemScope::kBlockSize, kMemTempJobAlloc, "ManagedTempMem")
    {
    }
};
static_assert(sizeof(ManagedTempMemHolder) <= ManagedTempMemScope::kHolderSize, "a holder fits its pooled block");

namespace
{
constexpr size_t kHolderAlignment = 64;

thread_local ManagedTempMemScope* t_CurrentScope = nullptr;

struct alignas(16) ManagedTempMemPool
{
    AtomicStack* freeHolders = AtomicStack::Create();
    std::atomic<int> holderCount{ 0 };
};

ManagedTempMemPool& TempMemPool()
{
    // Never deleted, so the pool still exists when the static release object below is destroyed.
    static ManagedTempMemPool* pool = TRELM_NEW(ManagedTempMemPool, kMemUtility)();
    return *pool;
}

// At process exit every holder is back in the pool: free them all.
struct ManagedTempMemPoolRelease
{
    ~ManagedTempMemPoolRelease()
    {
        ManagedTempMemPool& pool = TempMemPool();
        while (AtomicLink* link = pool.freeHolders->Pop())
        {
            ManagedTempMemHolder* holder = reinterpret_cast<ManagedTempMemHolder*>(link);
            // The holder was built by placement new in a raw block, so its destructor is called by
            // hand before the block is freed.
            holder->~ManagedTempMemHolder();
            TRELM_FREE(kMemPoolAlloc, holder);
        }
    }
} s_ManagedTempMemPoolRelease;

ManagedTempMemHolder* TakeHolder()
{
    ManagedTempMemPool& pool = TempMemPool();
    // A pooled holder is not constructed again; it comes back empty because the closing scope has
    // emptied its allocator.
    if (AtomicLink* link = pool.freeHolders->Pop())
        return reinterpret_cast<ManagedTempMemHolder*>(link);
    void* memory = TRELM_MALLOC_ALIGNED(kMemPoolAlloc, ManagedTempMemScope::kHolderSize, kHolderAlignment);
    if (memory == nullptr)
        return nullptr;
    pool.holderCount.fetch_add(1, std::memory_order_relaxed);
    return new (memory) ManagedTempMemHolder();
}
} // namespace

ManagedTempMemScope::ManagedTempMemScope(bool enabled)
    : m_Allocations(kMemDynamicArray)
    , m_Allocator(nullptr)
    , m_Holder(nullptr)
    , m_Previous(nullptr)
    , m_Enabled(enabled)
{
    if (!m_Enabled)
        return;
    m_Holder = TakeHolder();
    m_Previous = t_CurrentScope;
    // The scope becomes current even when no holder could be made; Allocate then returns null and
    // the destructor still restores the chain.
    t_CurrentScope = this;
    m_Allocator = m_Holder != nullptr ? &m_Holder->allocator : nullptr;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    if (!m_Enabled)
        return;
    if (m_Allocator != nullptr)
    {
        // Listed pointers are given back one by one; FreeAll then covers memory taken directly
        // through GetAllocator, which is not in the list.
        for (void* pointer : m_Allocations)
            m_Allocator->Deallocate(pointer);
        m_Allocator->FreeAll();
    }
    TRELM_ASSERT_MSG(t_CurrentScope == this, "ManagedTempMemScope closed out of order or on another thread");
    t_CurrentScope = m_Previous;
    // Comes after the allocator has been emptied, because another thread can pop the holder as
    // soon as it is pushed.
    if (m_Holder != nullptr)
        TempMemPool().freeHolders->Push(&m_Holder->link);
    m_Allocations.clear_dealloc();
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return t_CurrentScope;
}

void* ManagedTempMemScope::Allocate(size_t size, size_t alignment)
{
    if (m_Allocator == nullptr)
        return nullptr;
    void* pointer = m_Allocator->Allocate(size, alignment);
    if (pointer != nullptr)
        m_Allocations.push_back(pointer);
    return pointer;
}

int ManagedTempMemScope::GetHolderCount()
{
    return TempMemPool().holderCount.load(std::memory_order_relaxed);
}
