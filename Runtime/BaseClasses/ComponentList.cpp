/*
 * Stores component pairs in a union that holds either two inline pairs or a heap pointer with its
 * capacity, and m_OnHeap tells which. Growth goes through reserve, which switches to the heap once
 * and never back; the edits then shift pairs as raw bytes.
 */
#include "Runtime/BaseClasses/ComponentList.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

ComponentList::ComponentList(MemLabelId label)
    : m_Size(0)
    , m_Label(uint16_t(label.identifier & 0xffff))
    , m_OnHeap(false)
{
    std::memset(static_cast<void*>(&m_Storage), 0, sizeof(m_Storage));
}

ComponentList::~ComponentList()
{
    if (m_OnHeap)
        DynamicArrayStorage::Free(m_Storage.heap.pairs, get_memory_label());
}

bool ComponentList::reserve(size_t n)
{
    const size_t current = capacity();
    if (n <= current)
        return true;
    // At least doubles, so a third pair takes the capacity from 2 to 4 and a fifth to 8, while a
    // request for 10 from 2 gets exactly 10.
    const size_t wanted = n >= 2 * current ? n : 2 * current;
    // The capacity word holds 32 bits.
    if (wanted > UINT32_MAX)
        return false;
    ComponentPair* pairs;
    if (m_OnHeap)
        pairs = static_cast<ComponentPair*>(DynamicArrayStorage::Reallocate(m_Storage.heap.pairs, wanted, sizeof(ComponentPair), alignof(ComponentPair), get_memory_label()));
    else
    {
        pairs = static_cast<ComponentPair*>(DynamicArrayStorage::Allocate(wanted, sizeof(ComponentPair), alignof(ComponentPair), get_memory_label()));
        // The inline pairs share memory with the heap fields, so they must be copied out before
        // the pointer and capacity are written below.
        if (pairs != nullptr)
            std::memcpy(static_cast<void*>(pairs), m_Storage.inlinePairs, m_Size * sizeof(ComponentPair));
    }
    // Nothing in the list has changed yet, so a refused allocation leaves size, storage and flag
    // as they were.
    if (pairs == nullptr)
        return false;
    m_Storage.heap.pairs = pairs;
    m_Storage.heap.capacity = uint32_t(wanted);
    m_OnHeap = true;
    return true;
}

void ComponentList::resize_initialized(size_t n, const ComponentPair& value)
{
    // value may be one of the pairs, which growth moves.
    const ComponentPair copy = value;
    // When shrinking, the loop below doesn't run and only the size drops; the capacity stays.
    if (n > capacity() && !reserve(n))
        return;
    ComponentPair* pairs = data();
    for (size_t i = m_Size; i < n; ++i)
        pairs[i] = copy;
    m_Size = uint32_t(n);
}

ComponentList::iterator ComponentList::insert(iterator position, const ComponentPair& pair)
{
    // The position is kept as an index because reserve may move the pairs and leave the iterator
    // dangling; data() is fetched again afterwards for the same reason.
    const size_t index = size_t(position - begin());
    const ComponentPair copy = pair;
    if (!reserve(size_t(m_Size) + 1))
        __builtin_trap();   // no storage and no way to answer: never write past the list
    ComponentPair* pairs = data();
    // Opens a gap of one: inserting at index 1 of three pairs moves two of them up. The ranges
    // overlap, hence memmove.
    std::memmove(static_cast<void*>(pairs + index + 1), pairs + index, (m_Size - index) * sizeof(ComponentPair));
    pairs[index] = copy;
    ++m_Size;
    return pairs + index;
}

ComponentList::iterator ComponentList::erase(iterator first, iterator last)
{
    const size_t count = size_t(last - first);
    if (count == 0)
        return first;
    // Closes the gap: erasing indexes 1 and 2 of five pairs moves the last two down to 1 and 2 and
    // leaves a size of 3.
    std::memmove(static_cast<void*>(first), last, size_t(end() - last) * sizeof(ComponentPair));
    m_Size -= uint32_t(count);
    return first;
}
