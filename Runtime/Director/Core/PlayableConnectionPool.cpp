/*
 * Builds ports records as single heap blocks and recycles them through one lock-free stack per
 * size class. Acquire pops a record or allocates one on a miss, Release pushes it back as it is,
 * and Grow copies the contents into a record one class up. A miss also raises a request flag,
 * which Prewarm consumes to stock the stacks that are empty. Initialize has to come first, since
 * the stack pointers are null until then.
 */
#include "Runtime/Director/Core/PlayableConnectionPool.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"

#include <new>

PlayableConnections::PlayableConnections(int32_t klass, void* inlineStorage)
    : inputs(kMemDirector), outputs(kMemDirector), sizeClass(klass)
{
    // Wrapped with the full capacity, then emptied: the arrays use the storage until they outgrow it.
    const size_t capacity = CapacityOf(klass);
    PlayableInput* inputStorage = static_cast<PlayableInput*>(inlineStorage);
    // Outputs start after the full input capacity, not after the inputs in use. Class 1 on a
    // 64-bit target: 8 inputs of 16 bytes, so outputs begin 128 bytes in.
    Playable** outputStorage = reinterpret_cast<Playable**>(inputStorage + capacity);
    inputs.assign_external(inputStorage, inputStorage + capacity);
    inputs.resize_uninitialized(0);
    outputs.assign_external(outputStorage, outputStorage + capacity);
    outputs.resize_uninitialized(0);
}

namespace
{
void DeletePooledRecord(PlayableConnections* record)
{
    record->~PlayableConnections();
    FreeLabelled(record, kMemDirector);
}
} // namespace

void PlayableConnectionPool::Initialize()
{
    m_PrewarmFactor = 1.0f;
    for (AtomicStack*& stack : m_FreeStacks)
        stack = AtomicStack::Create();
}

void PlayableConnectionPool::Cleanup()
{
    for (int k = 0; k < PlayableConnections::kSizeClassCount; ++k)
    {
        if (m_FreeStacks[k] == nullptr)
            continue;
        while (AtomicLink* link = m_FreeStacks[k]->Pop())
        {
            DeletePooledRecord(static_cast<PlayableConnections*>(link));
            m_Allocated[k].fetch_sub(1, std::memory_order_relaxed);
        }
        AtomicStack::Destroy(m_FreeStacks[k]);
        m_FreeStacks[k] = nullptr;
    }
}

PlayableConnections* PlayableConnectionPool::NewRecord(int sizeClass)
{
    void* block = AllocateLabelled(PlayableConnections::BlockSizeOf(sizeClass), alignof(PlayableConnections), kMemDirector, kAllocateOptionNone, "Runtime/Director/Core/PlayableConnectionPool", __LINE__);
    return new (block) PlayableConnections(sizeClass, static_cast<PlayableConnections*>(block) + 1);
}

PlayableConnections* PlayableConnectionPool::Acquire(int sizeClass)
{
    PlayableConnections* record = static_cast<PlayableConnections*>(m_FreeStacks[sizeClass]->Pop());
    if (record == nullptr)
    {
        record = NewRecord(sizeClass);
        m_Allocated[sizeClass].fetch_add(1, std::memory_order_relaxed);
        int32_t expected = 0;
        // Many misses collapse into one request; a failed exchange means the flag is already up,
        // so its result is ignored.
        m_GrowRequested.compare_exchange_strong(expected, 1, std::memory_order_relaxed);
    }
    m_InUse[sizeClass].fetch_add(1, std::memory_order_relaxed);
    record->inputs.clear();
    record->outputs.clear();
    return record;
}

void PlayableConnectionPool::Release(PlayableConnections* record)
{
    // Must return before the counter and the stack: the memory belongs to whoever supplied the
    // storage, and MakeInPlace never counted the record as in use.
    if (record->inPlace)
    {
        record->~PlayableConnections();
        return;
    }
    m_InUse[record->sizeClass].fetch_sub(1, std::memory_order_relaxed);
    // Comes last because another thread may pop the record at once; nothing may read it
    // afterwards.
    m_FreeStacks[record->sizeClass]->Push(record);
}

PlayableConnections* PlayableConnectionPool::MakeInPlace(void* storage, PlayableConnections* other)
{
    const size_t capacity = PlayableConnections::CapacityOf(0);
    // Tested before anything is built, so a refusal leaves both storage and other untouched. Class
    // 0 holds 4: five inputs and one output are refused.
    if (other->inputs.size() > capacity || other->outputs.size() > capacity)
        return nullptr;
    PlayableConnections* record = new (storage) PlayableConnections(0, static_cast<PlayableConnections*>(storage) + 1);
    record->inPlace = true;
    record->inputs.assign(other->inputs);
    record->outputs.assign(other->outputs);
    Release(other);
    return record;
}

PlayableConnections* PlayableConnectionPool::Grow(PlayableConnections* record)
{
    // Class 3 still moves up to class 4, which holds 64. A class 4 record goes from 64 to 128 in
    // place and keeps its class, so Release returns it to the same stack.
    if (record->sizeClass + 1 >= PlayableConnections::kSizeClassCount)
    {
        record->inputs.reserve(record->inputs.capacity() * 2);
        record->outputs.reserve(record->outputs.capacity() * 2);
        return record;
    }
    PlayableConnections* grown = Acquire(record->sizeClass + 1);
    grown->inputs.assign(record->inputs);
    grown->outputs.assign(record->outputs);
    Release(record);
    return grown;
}

void PlayableConnectionPool::Prewarm()
{
    int32_t expected = 1;
    if (!m_GrowRequested.compare_exchange_strong(expected, 0, std::memory_order_relaxed))
        return;
    for (int k = 0; k < PlayableConnections::kSizeClassCount; ++k)
    {
        const int32_t allocated = m_Allocated[k].load(std::memory_order_relaxed);
        if (allocated < 1 || !m_FreeStacks[k]->IsEmpty())
            continue;
        // With a factor of 1, a class with 6 records and none free gets 6 more.
        const int32_t spares = static_cast<int32_t>(m_PrewarmFactor * static_cast<float>(allocated));
        for (int32_t i = 0; i < spares; ++i)
            m_FreeStacks[k]->Push(NewRecord(k));
        m_Allocated[k].fetch_add(spares, std::memory_order_relaxed);
    }
}
