#pragma once
// SharedObject: the base of reference-counted objects that several threads hold. It starts with
// one reference; the holder that drops the last one destroys it and frees its memory under the
// label it was allocated with. Create one with TRELM_NEW (or AllocateLabelled and placement new)
// under the label passed to the constructor, with SharedObject as its first base (the memory
// freed is the SharedObject's address).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/PrefetchForWrite.h"

#include <atomic>
#include <cstdint>

class SharedObject
{
public:
    explicit SharedObject(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    virtual ~SharedObject() = default;

    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // count references at once (count > 0).
    void AddRefs(int32_t count) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    // Acquire: a holder that finds itself the last one (copy on write) writes in place, after
    // what the others read before their releases on other threads (a geometry job's).
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // Asks for the count's line ahead of a release (or reference) from this core.
    void PrefetchCount() const { PrefetchForWrite(&m_RefCount); }

    // Drops the reference held in object (null is left alone) and nulls it. Every earlier use by
    // other holders happens before the destructor.
    template<class T>
    static void Release(T*& object)
    {
        SharedObject* base = object;
        ReleaseReference(base);
        object = nullptr;
    }
    // Drops count references to object at once (count > 0): the last destroys it, as Release.
    static void ReleaseReferences(SharedObject* object, int32_t count);

private:
    static void ReleaseReference(SharedObject* object) { ReleaseReferences(object, 1); }

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
};
