#pragma once
// IndexedList<T> ("IndexedList`1"): a list with a map from each element to its index, so
// membership, `AddUnique`, `Remove` and `IndexOf` take constant time. Removal moves the last
// element into the hole (no order is kept); `Insert` is not supported and enumeration is not
// implemented: callers walk it by index. `Add` of an element already present raises the map's
// duplicate-key error. Main thread only.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/CanvasUIGenerics.h"

#include <algorithm>
#include <new>

namespace CanvasUI
{
template<class T>
class IndexedList final : public Tarnix::Object
{
public:
    using TarnixSelf = IndexedList;
    using TarnixBase = Tarnix::Object;

    static Tarnix::Class* StaticClass()
    {
        using namespace Tarnix;
        static Class* const s_Class = ClassBuilder<IndexedList>(GetIndexedListDefinition(), {ClassOf<T>()})
                                          .Field("m_List", &IndexedList::m_List, FieldAttributes::Private)
                                          .Field("m_Dictionary", &IndexedList::m_Dictionary, FieldAttributes::Private)
                                          .Get();
        return s_Class;
    }
    Tarnix::Class* GetClass() const override { return StaticClass(); }

    static IndexedList* New()
    {
        auto* set = static_cast<IndexedList*>(StaticClass()->NewObject());
        if (set == nullptr)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&set->m_List, Tarnix::List<T>::New());
        Tarnix::Collector::StoreReference(&set->m_Dictionary, Tarnix::Dictionary<T, int32_t>::New());
        return set;
    }

    void Add(T item)
    {
        m_Dictionary->Add(item, m_List->Count());
        m_List->Add(item);
    }
    bool AddUnique(T item)
    {
        if (m_Dictionary->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }
    bool Remove(T item)
    {
        int32_t index = -1;
        if (!m_Dictionary->TryGetValue(item, index))
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T item = (*m_List)[index];
        m_Dictionary->Remove(item);
        const int32_t last = m_List->Count() - 1;
        if (index != last)
        {
            T moved = (*m_List)[last];
            (*m_List)[index] = moved;
            m_Dictionary->Set(moved, index);
        }
        m_List->RemoveAt(last);
    }
    void Clear()
    {
        m_List->Clear();
        m_Dictionary->Clear();
    }
    bool Contains(T item) { return m_Dictionary->ContainsKey(item); }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        return m_Dictionary->TryGetValue(item, index) ? index : -1;
    }
    int32_t Count() const { return m_List->Count(); }
    bool IsReadOnly() const { return false; }
    void CopyTo(Tarnix::ArrayOf<T>* array, int32_t start)
    {
        for (int32_t i = 0; i < m_List->Count(); ++i)
            array->Data()[start + i] = (*m_List)[i];
    }
    T GetItem(int32_t index) { return (*m_List)[index]; }
    void SetItem(int32_t index, T value)
    {
        T old = (*m_List)[index];
        m_Dictionary->Remove(old);
        (*m_List)[index] = value;
        m_Dictionary->Set(value, index);
    }
    // Removes every element the predicate matches; the element moved into a freed index is
    // tested next.
    template<class Predicate>
    void RemoveAll(Predicate matches)
    {
        int32_t i = 0;
        while (i < m_List->Count())
        {
            if (matches((*m_List)[i]))
                Remove((*m_List)[i]);
            else
                ++i;
        }
    }
    // Sorts with a three-way comparison (negative: left first), then re-indexes.
    template<class Comparison>
    void Sort(Comparison compare)
    {
        T* items = m_List->m_Items != nullptr ? m_List->m_Items->Data() : nullptr;
        std::sort(items, items + m_List->Count(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
        for (int32_t i = 0; i < m_List->Count(); ++i)
            m_Dictionary->Set((*m_List)[i], i);
    }
    [[noreturn]] void Insert(int32_t, T) { RaiseIndexedListInsert(); }
    [[noreturn]] void GetEnumerator() { RaiseIndexedListEnumeration(); }

    Tarnix::List<T>* m_List;
    Tarnix::Dictionary<T, int32_t>* m_Dictionary;
};
} // namespace CanvasUI
