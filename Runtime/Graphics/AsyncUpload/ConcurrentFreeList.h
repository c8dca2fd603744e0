#pragma once
// A lock-free pool of records of one type: spare records wait on an AtomicStack, Take pops one
// (or makes a new one when none is spare) and Return pushes it back. Records are never freed
// before Destroy, so a stale reader of a lock-free queue may still touch one that left it.
// T starts with an AtomicLink (its first base), the stack's link. Any thread; Init and Destroy
// while nobody else uses the list.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <new>
#include <type_traits>

template<class T>
class ConcurrentFreeList
{
    static_assert(std::is_base_of<AtomicLink, T>::value, "records start with the stack's link");

public:
    explicit ConcurrentFreeList(MemLabelId label) : m_Label(label), m_Stack(AtomicStack::Create()) {}
    ~ConcurrentFreeList() { Destroy(); }
    ConcurrentFreeList(const ConcurrentFreeList&) = delete;
    ConcurrentFreeList& operator=(const ConcurrentFreeList&) = delete;

    // Makes count spare records.
    void Init(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Stack->Push(Make());
    }

    T* Take()
    {
        if (AtomicLink* link = m_Stack->Pop())
            return static_cast<T*>(link);
        return Make();
    }

    void Return(T* record) { m_Stack->Push(record); }

    // Destroys and frees every spare record, then the stack. Records still taken are the
    // caller's to return first.
    void Destroy()
    {
        if (m_Stack == nullptr)
            return;
        while (AtomicLink* link = m_Stack->Pop())
        {
            T* record = static_cast<T*>(link);
            record->~T();
            TRELM_FREE(m_Label, record);
        }
        AtomicStack::Destroy(m_Stack);
        m_Stack = nullptr;
    }

private:
    T* Make()
    {
        void* memory = TRELM_MALLOC_ALIGNED(m_Label, sizeof(T), 16);
        return new (memory) T();
    }

    MemLabelId m_Label;
    AtomicStack* m_Stack;
};
