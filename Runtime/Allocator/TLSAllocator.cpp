/*
 * Gives each thread its own stack allocator and passes requests to it without a lock.
 * ThreadInitialize puts the allocator in the first free registry entry, moves its state into the
 * matching m_States element and points the thread slot there; with no entry free it uses the
 * second slot instead. Requests then find the allocator through GetCurrentAllocator, and
 * ThreadCleanup undoes the binding. The registry mutex guards binding, destruction and the
 * statistics, which walk the entries of all threads.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

#define TRELM_LOG_SOURCE "Runtime/Allocator/TLSAllocator"

// Valid from the first static constructor to the last destructor of the thread.
__thread TempStackState* t_TempStack = nullptr;
__thread BaseAllocator* t_UnregisteredTempStack = nullptr;

namespace
{
    // A destroyed stack's state: no block, no owner; every request fails over to the route.
    void Empty(TempStackState& state)
    {
        // The owner becomes null, so GetCurrentAllocator returns null on a thread whose slot still
        // points here.
        state = TempStackState{};
    }
}

namespace
{
    // Made before any ordinary static constructor and deleted after every destructor that
    // might still free temporary memory.
    __attribute__((init_priority(101))) Mutex s_RegistryMutex;
    // Constant initialisation sets this before any constructor runs, so it needs no init_priority.
    std::atomic<int> s_InstanceCount{0};
}

template<class Allocator>
TLSAllocator<Allocator>::TLSAllocator(const char* name)
    : BaseAllocator(name, true)
{
    // fetch_add returns the count before this instance: 0 for the first, 1 for a second, which is
    // reported but still constructed.
    if (s_InstanceCount.fetch_add(1) >= 1)
        TRELM_ERROR_AT_LINE(22, 0, "Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template<class Allocator>
TLSAllocator<Allocator>::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(s_RegistryMutex);
        for (int i = 0; i < kMaxThreads; ++i)
        {
            Allocator*& allocator = m_Registry[i];
            if (allocator == nullptr)
                continue;
            // Only the calling thread's slot can be reached from here. Other threads keep pointing
            // at their state, which is why it is emptied below.
            if (t_TempStack == &m_States[i])
                t_TempStack = nullptr;
            // The allocator works on m_States[i] since MoveStateTo, so the state is emptied only
            // after its destructor has run. The memory came from a labelled allocation and goes
            // back under that label instead of through delete.
            allocator->~Allocator();
            FreeLabelled(allocator, kMemManager);
            allocator = nullptr;
            Empty(m_States[i]);
        }
    }
    s_InstanceCount.fetch_sub(1);
}

template<class Allocator>
void* TLSAllocator<Allocator>::Allocate(size_t size, size_t alignment)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

template<class Allocator>
void* TLSAllocator<Allocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Reallocate(pointer, size, alignment) : nullptr;
}

template<class Allocator>
void TLSAllocator<Allocator>::Deallocate(void* pointer)
{
    Allocator* allocator = GetCurrentAllocator();
    if (allocator != nullptr)
        allocator->Deallocate(pointer);
}

template<class Allocator>
bool TLSAllocator<Allocator>::TryDeallocate(void* pointer)
{
    // False means that the thread has no stack. With one bound the answer is true even for a
    // pointer outside its block, which the stack hands to its fallback.
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->TryDeallocate(pointer);
}

template<class Allocator>
bool TLSAllocator<Allocator>::Contains(const void* pointer) const
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(pointer);
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetPtrSize(const void* pointer) const
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetPtrSize(pointer) : 0;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::SumOverThreads(size_t (Allocator::*statistic)() const) const
{
    // Keeps ThreadCleanup from destroying an allocator while it is being read. The owners go on
    // allocating without this lock, so the total is not a snapshot of one moment.
    Mutex::AutoLock lock(s_RegistryMutex);
    size_t total = 0;
    for (Allocator* allocator : m_Registry)
        total += allocator != nullptr ? (allocator->*statistic)() : 0;
    return total;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetAllocatedMemorySize() const
{
    return SumOverThreads(&Allocator::GetAllocatedMemorySize);
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetReservedMemorySize() const
{
    return SumOverThreads(&Allocator::GetReservedMemorySize);
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetPeakAllocatedMemorySize() const
{
    // Threads that peaked at 600 and 400 bytes at different times give 1000, a total that may
    // never have been in use at once.
    return SumOverThreads(&Allocator::GetPeakAllocatedMemorySize);
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetBookKeepingMemorySize() const
{
    return SumOverThreads(&Allocator::GetBookKeepingMemorySize);
}

template<class Allocator>
void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* stackAllocator)
{
    // The cast is unchecked: the caller must pass an Allocator.
    Allocator* allocator = static_cast<Allocator*>(stackAllocator);
    Mutex::AutoLock lock(s_RegistryMutex);
    for (int i = 0; i < kMaxThreads; ++i)
    {
        if (m_Registry[i] == nullptr)
        {
            m_Registry[i] = allocator;
            // The state has to be in its place before the slot points there, because inline
            // requests read it directly.
            allocator->MoveStateTo(&m_States[i]);
            t_TempStack = &m_States[i];
            return;
        }
    }
    // The allocator keeps its state inside itself and t_TempStack stays null, which is what makes
    // GetCurrentAllocator look at this slot.
    t_UnregisteredTempStack = allocator;
}

template<class Allocator>
void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* allocator = GetCurrentAllocator();
    // Also taken when the registry's owner has already destroyed this thread's stack, as its
    // emptied state names no owner.
    if (allocator == nullptr)
        return;
    // Both slots are cleared first, so nothing on this thread can reach the stack while it is
    // being destroyed.
    t_TempStack = nullptr;
    t_UnregisteredTempStack = nullptr;
    Mutex::AutoLock lock(s_RegistryMutex);
    int entry = 0;
    // An unregistered allocator is not found and entry ends at kMaxThreads; it is still destroyed
    // and freed, but there is no entry to clear.
    while (entry < kMaxThreads && m_Registry[entry] != allocator)
        ++entry;
    allocator->~Allocator();
    FreeLabelled(allocator, kMemManager);
    if (entry < kMaxThreads)
    {
        m_Registry[entry] = nullptr;
        Empty(m_States[entry]);
    }
}

// Matches the extern template in the header: users of the class link to the members compiled here.
template class TLSAllocator<StackAllocator>;
