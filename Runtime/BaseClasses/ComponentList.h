#pragma once
// ComponentList: a game object's {type index, component} pairs, in order. Most game objects
// hold a transform and one or two more components, so the first two pairs live inside the list
// itself; a third moves every pair to one heap block (the owner's memory label), which the list
// keeps, growing it by doubling, until it is destroyed.
//
// The container interface the serialization visitors and the game object's walks use: size,
// data, iteration, clear, resize_initialized, push_back, insert, erase. Storage the memory
// manager refuses leaves the list as it was (resize_initialized does nothing); push_back and
// insert, which have no way to answer, stop the process as dynamic_array does.
// Not thread safe.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

namespace Trelm { class Component; }
using Trelm::Component;

struct ComponentPair
{
    static constexpr int32_t kNoComponent = int32_t(0x80000000u);

    int32_t typeIndex; // runtime type index of the component's class
    Component* component;
};

class ComponentList
{
public:
    typedef ComponentPair value_type;
    typedef ComponentPair* iterator;
    typedef const ComponentPair* const_iterator;

    static constexpr size_t kInlineCount = 2;

    // Only the low 16 bits of the label's identifier are kept: an object's label, which this
    // is, fits in 12 (the object base keeps no more).
    explicit ComponentList(MemLabelId label);
    ~ComponentList();
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_OnHeap ? m_Storage.heap.capacity : kInlineCount; }
    bool IsInline() const { return !m_OnHeap; }
    MemLabelId get_memory_label() const { return MemLabelId{ int32_t(m_Label) }; }

    ComponentPair* data() { return m_OnHeap ? m_Storage.heap.pairs : m_Storage.inlinePairs; }
    const ComponentPair* data() const { return m_OnHeap ? m_Storage.heap.pairs : m_Storage.inlinePairs; }
    iterator begin() { return data(); }
    iterator end() { return data() + m_Size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_Size; }
    ComponentPair& operator[](size_t i) { return data()[i]; }
    const ComponentPair& operator[](size_t i) const { return data()[i]; }

    // Keeps the storage.
    void clear() { m_Size = 0; }
    // False when the memory manager refused the storage (the list is unchanged).
    bool reserve(size_t n);
    // New pairs are copies of value; a count the storage cannot take leaves the list as it was.
    void resize_initialized(size_t n, const ComponentPair& value = ComponentPair());
    void push_back(const ComponentPair& pair) { insert(end(), pair); }
    iterator insert(iterator position, const ComponentPair& pair);
    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last);

private:
    union Storage
    {
        ComponentPair inlinePairs[kInlineCount];
        struct
        {
            ComponentPair* pairs;
            uint32_t capacity;
        } heap;
    };

    Storage m_Storage;
    uint32_t m_Size;
    uint16_t m_Label;
    bool m_OnHeap;
};
