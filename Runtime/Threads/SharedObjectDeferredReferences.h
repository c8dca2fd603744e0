#pragma once
// References counted before they are taken: a holder that takes many references to a few
// dozen objects (a preparation job's sprite nodes to one material's data and to the meshes and
// buffers of an atlas page's sprites) counts them here per object and adds each object's count
// in one step when it flushes, not with an atomic add a node: on objects that every worker
// references, those adds pulled their lines between all of them. Until the flush the
// references are only counted, so the objects must stay held by others (their owners) until
// then.

#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class SharedObjectDeferredReferences
{
public:
    SharedObjectDeferredReferences() = default;
    SharedObjectDeferredReferences(const SharedObjectDeferredReferences&) = delete;
    SharedObjectDeferredReferences& operator=(const SharedObjectDeferredReferences&) = delete;
    ~SharedObjectDeferredReferences() { Flush(); }

    // One reference to object (null is left alone). Each object has one slot by its address;
    // another object already counted there has its count added first.
    void Add(SharedObject* object)
    {
        if (object == nullptr)
            return;
        Count& slot = m_Counts[SlotOf(object)];
        if (slot.object != object)
        {
            AddCount(slot);
            slot.object = object;
        }
        ++slot.count;
    }

    // Adds every counted reference.
    void Flush()
    {
        for (Count& count : m_Counts)
            AddCount(count);
    }

private:
    static constexpr uint32_t kSlotBits = 7;

    struct Count
    {
        SharedObject* object = nullptr;
        int32_t count = 0;
    };

    static uint32_t SlotOf(const SharedObject* object)
    {
        return uint32_t((uint64_t(uintptr_t(object)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    static void AddCount(Count& count)
    {
        if (count.count != 0)
            count.object->AddRefs(count.count);
        count = Count{};
    }

    Count m_Counts[1u << kSlotBits];
};
