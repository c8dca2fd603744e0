/*
 * Keeps items in one contiguous array that is replaced by a larger one when full, while m_Size
 * tells how many slots are in use. Adding goes through Insert and removing through RemoveAt, which
 * shift the items behind the index and bump m_Version. An Iterator remembers the version it
 * started with and compares it before each step of a range loop. The array may be null while the
 * list is empty, so code must check the size or capacity before touching it.
 */
#pragma once
// List<T>: System.Collections.Generic.List`1. Layout: header, items array at 16, size at 24,
// version at 28. Every change bumps the version; enumeration raises InvalidOperationException
// when the list changed under it. Index errors raise ArgumentOutOfRangeException.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Equality.h"
#include "Platform/Tarnix/Exception.h"

namespace Tarnix
{
Class* GetListDefinition();
[[noreturn]] void RaiseCollectionModified();
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName);

template<class T>
class List final : public Object
{
public:
    using TarnixSelf = List;
    using TarnixBase = Object;

    static Class* StaticClass()
    {
        // Built on the first call and kept, once for each T.
        static Class* const s_Class = ClassBuilder<List>(GetListDefinition(), {ClassOf<T>()})
                                          .Field("_items", &List::m_Items, FieldAttributes::Private)
                                          .Field("_size", &List::m_Size, FieldAttributes::Private)
                                          .Field("_version", &List::m_Version, FieldAttributes::Private)
                                          .Get();
        return s_Class;
    }
    Class* GetClass() const override { return StaticClass(); }

    // Null when the collector is out of memory; a negative capacity raises.
    static List* New(int32_t capacity = 0)
    {
        if (capacity < 0)
            RaiseArgumentOutOfRange("capacity");
        List* list = static_cast<List*>(StaticClass()->NewObject());
        // Without a capacity no array is made. If this allocation gives null, the list is still
        // returned with capacity 0, and the first Add tries again.
        if (list && capacity > 0)
            list->m_Items = ArrayOf<T>::New(capacity);
        return list;
    }

    int32_t Count() const { return m_Size; }
    int32_t Capacity() const { return m_Items ? m_Items->GetLength() : 0; }
    // The core library's Capacity setter: below the count raises ArgumentOutOfRangeException.
    void SetCapacity(int32_t capacity)
    {
        if (capacity < m_Size)
            RaiseArgumentOutOfRange("value");
        // Reallocating leaves m_Version alone, so a running enumeration goes on; the iterator
        // fetches m_Items anew at each access.
        if (capacity != Capacity())
            Reallocate(capacity);
    }

    T& operator[](int32_t index)
    {
        // As unsigned, -1 becomes 4294967295, so one comparison rejects negative and too large
        // indexes.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Size))
            RaiseArgumentOutOfRange("index");
        return m_Items->Data()[index];
    }

    void Add(const T& item) { Insert(m_Size, item); }
    void Insert(int32_t index, const T& item)
    {
        // An index equal to m_Size is allowed here and appends.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(m_Size))
            RaiseArgumentOutOfRange("index");
        T copy = item; // `item` may live in the items array that growing replaces
        if (m_Size == Capacity())
            Grow(m_Size + 1);
        T* items = m_Items->Data();
        // Runs from the end so that no item is overwritten before it is moved: inserting at 1 in
        // a, b, c moves c to 3, then b to 2.
        for (int32_t i = m_Size; i > index; --i)
            items[i] = items[i - 1];
        items[index] = copy;
        ++m_Size;
        ++m_Version;
    }
    void RemoveAt(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Size))
            RaiseArgumentOutOfRange("index");
        T* items = m_Items->Data();
        // Runs forward for the same reason: removing index 1 of a, b, c gives a, c, c, and the
        // last slot is then cleared.
        for (int32_t i = index; i + 1 < m_Size; ++i)
            items[i] = items[i + 1];
        --m_Size;
        items[m_Size] = T{}; // drop the reference so the collector may free it
        ++m_Version;
    }
    bool Remove(const T& item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    int32_t IndexOf(const T& item) const
    {
        // A null items array goes with size 0, so the loop never reads it.
        for (int32_t i = 0; i < m_Size; ++i)
            if (ItemEquals(m_Items->Data()[i], item))
                return i;
        return -1;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    void Clear()
    {
        // The array stays, and with it the capacity.
        for (int32_t i = 0; i < m_Size; ++i)
            m_Items->Data()[i] = T{};
        m_Size = 0;
        ++m_Version;
    }

    class Iterator
    {
    public:
        Iterator(List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->m_Version) {}
        T& operator*() const { return m_List->m_Items->Data()[m_Index]; }
        Iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& end) const
        {
            // Checked before the indexes, so a change made during the last pass raises too.
            if (m_Version != m_List->m_Version)
                RaiseCollectionModified();
            return m_Index != end.m_Index && m_Index < m_List->m_Size;
        }

    private:
        List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, m_Size); }

    ArrayOf<T>* m_Items;
    int32_t m_Size;
    int32_t m_Version;

private:
    // Capacity 4 first, then doubling, as the core library grows lists.
    void Grow(int32_t minimum)
    {
        // Capacities run 4, 8, 16; a list created with 3 goes to 6.
        int32_t capacity = Capacity() == 0 ? 4 : Capacity() * 2;
        Reallocate(capacity < minimum ? minimum : capacity);
    }
    void Reallocate(int32_t capacity)
    {
        // The old array stays in place until the new one is filled. Insert grows before it shifts
        // anything, so a failed allocation leaves the list as it was.
        ArrayOf<T>* items = ArrayOf<T>::New(capacity);
        if (!items)
            RaiseNew(OutOfMemoryException::StaticClass(), "Out of memory.");
        // Copies m_Size items, so callers must not ask for a capacity below that.
        for (int32_t i = 0; i < m_Size; ++i)
            items->Data()[i] = m_Items->Data()[i];
        m_Items = items;
    }
};
} // namespace Tarnix
