#pragma once
// OxbelList<T>: the kit's growable list, "OxbelList`1" to scripts: one plain array (`buffer`,
// null until the first insertion) and the count of live elements (`size`). Callers read
// buffer->Data()[i] for i below size directly. Growth goes to 32 slots, then doubles, copying the
// whole old array; removals shift the rest down and clear the slot they vacate; Clear keeps the
// storage. Sort is stable: adjacent exchanges only, the comparer asked about neighbours (lower
// index left). Main thread only.
//
// Reference lists share one body, OxbelList<Canon<0>*> (SharedGenerics.h); float and Color have
// theirs here; a record type's list is registered with its record (OxbelListRegistration.h).
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/FloatingEquals.h"
#include "Platform/Tarnix/SharedGenerics.h"

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

namespace Oxbel
{
// The raises of the list, out of line.
[[noreturn]] void RaiseListIndexOutOfRange();
[[noreturn]] void RaiseListNullReference();
[[noreturn]] void RaiseEnumeratorReset();
// The generic definitions "OxbelList`1" and its nested "CompareFunc" and "Enumerator".
Tarnix::Class* GetOxbelListDefinition();
Tarnix::Class* GetCompareFuncDefinition();
Tarnix::Class* GetListEnumeratorDefinition();

// The element's equality: references by their own Equals (a null element equals only null),
// floats by value with NaN equal to NaN, records by their own Equals, else their bytes.
template<class T>
bool ListItemEquals(const T& element, const T& item)
{
    if constexpr (std::is_pointer_v<T>)
    {
        Tarnix::Object* a = Tarnix::ToObject(element);
        Tarnix::Object* b = Tarnix::ToObject(item);
        return a == b || (a && b && a->Equals(b));
    }
    else if constexpr (std::is_floating_point_v<T>)
        return Tarnix::FloatingEquals(element, item);
    else if constexpr (requires { element.Equals(item); })
        return element.Equals(item);
    else
        return std::memcmp(&element, &item, sizeof(T)) == 0;
}

// OxbelList`1/CompareFunc: int (T left, T right); positive puts left after right.
template<class T>
class OxbelListCompareFunc : public Tarnix::MulticastDelegate
{
public:
    using TarnixSelf = OxbelListCompareFunc;
    using TarnixBase = Tarnix::MulticastDelegate;
    // Made with its list's class (OxbelListRegistration.h).
    static Tarnix::Class* StaticClass();
    static inline Tarnix::Class* s_Class = nullptr;
    Tarnix::Class* GetClass() const override { return m_Class; }

    int32_t Invoke(T left, T right)
    {
        void* arguments[] = {Pointer(left), Pointer(right)};
        Tarnix::Object* result = MulticastDelegate::Invoke(arguments, nullptr);
        return result ? *static_cast<int32_t*>(Tarnix::Unbox(result)) : 0;
    }

    Tarnix::Class* m_Class;

private:
    static void* Pointer(T& value)
    {
        if constexpr (std::is_pointer_v<T>)
            return Tarnix::ToObject(value);
        else
            return &value;
    }
};

template<class T>
class OxbelList;

// What GetEnumerator gives: state 0 before the first step, 1 after yielding, -1 finished. It
// reads the list afresh at every step and detects no change.
template<class T>
class OxbelListEnumerator : public Tarnix::Object
{
public:
    using TarnixSelf = OxbelListEnumerator;
    using TarnixBase = Tarnix::Object;
    // Made with its list's class (OxbelListRegistration.h).
    static Tarnix::Class* StaticClass();
    static inline Tarnix::Class* s_Class = nullptr;
    Tarnix::Class* GetClass() const override { return m_Class; }

    bool MoveNext()
    {
        const int32_t state = m_State;
        m_State = -1;
        if (state == 0)
        {
            if (!m_List->buffer)
                return false;
            m_Index = 0;
        }
        else if (state == 1)
            ++m_Index;
        else
            return false;
        if (m_Index >= m_List->size)
            return false;
        StoreElement(&m_Current, m_List->buffer->Data()[m_Index]);
        m_State = 1;
        return true;
    }
    T GetCurrent() { return m_Current; }
    // The untyped current value (boxed for value elements).
    Tarnix::Object* GetCurrentObject()
    {
        if constexpr (std::is_pointer_v<T>)
            return Tarnix::ToObject(m_Current);
        else
            return Tarnix::Box(m_Current);
    }
    void Reset() { RaiseEnumeratorReset(); }
    void Dispose() {}

    static void StoreElement(T* slot, const T& value)
    {
        if constexpr (std::is_pointer_v<T>)
            Tarnix::Collector::StoreReference(slot, Tarnix::ToObject(value));
        else
            *slot = value;
    }

    int32_t m_State;
    T m_Current;
    OxbelList<T>* m_List;
    int32_t m_Index;
    Tarnix::Class* m_Class;
};

template<class T>
class OxbelList : public Tarnix::Object
{
public:
    using TarnixSelf = OxbelList;
    using TarnixBase = Tarnix::Object;
    using CompareFunc = OxbelListCompareFunc<T>;
    using Enumerator = OxbelListEnumerator<T>;
    static Tarnix::Class* StaticClass();
    Tarnix::Class* GetClass() const override { return m_Class; }

    // A new empty list of this C++ instance's class (reference lists: of `klass`, an instance
    // made over the shared body); null when the collector is out of memory.
    static OxbelList* New(Tarnix::Class* klass = StaticClass()) { return static_cast<OxbelList*>(klass->NewObject()); }

    // The obsolete indexer: checked against the capacity, not the size.
    T GetItem(int32_t index)
    {
        if (!buffer)
            RaiseListNullReference();
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(buffer->GetLength()))
            RaiseListIndexOutOfRange();
        return buffer->Data()[index];
    }
    void SetItem(int32_t index, T item)
    {
        if (!buffer)
            RaiseListNullReference();
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(buffer->GetLength()))
            RaiseListIndexOutOfRange();
        Store(index, item);
    }

    Enumerator* GetEnumerator()
    {
        auto* enumerator = static_cast<Enumerator*>(Tarnix::ClassOf<Enumerator>()->NewObject());
        if (!enumerator)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&enumerator->m_List, this);
        return enumerator;
    }

    void Add(T item)
    {
        if (!buffer || size == buffer->GetLength())
            AllocateMore();
        Store(size, item);
        ++size;
    }
    void Insert(int32_t index, T item)
    {
        if (!buffer || size == buffer->GetLength())
            AllocateMore();
        if (index < 0 || index >= size)
        {
            Add(item);
            return;
        }
        for (int32_t i = size; i > index; --i)
            Store(i, buffer->Data()[i - 1]);
        Store(index, item);
        ++size;
    }
    bool Contains(T item) { return IndexOf(item) >= 0; }
    int32_t IndexOf(T item)
    {
        if (!buffer || size < 1)
            return -1;
        for (int32_t i = 0; i < size; ++i)
            if (ListItemEquals(buffer->Data()[i], item))
                return i;
        return -1;
    }
    bool Remove(T item)
    {
        if (!buffer)
            return false;
        for (int32_t i = 0; i < size; ++i)
            if (ListItemEquals(buffer->Data()[i], item))
            {
                RemoveAt(i);
                return true;
            }
        return false;
    }
    void RemoveAt(int32_t index)
    {
        if (!buffer || index < 0 || index >= size)
            return;
        --size;
        for (int32_t b = index; b < size; ++b)
            Store(b, buffer->Data()[b + 1]);
        Store(size, T{});
    }
    T Pop()
    {
        if (!buffer || size == 0)
            return T{};
        --size;
        T item = buffer->Data()[size];
        Store(size, T{});
        return item;
    }
    void Clear() { size = 0; }
    void Release()
    {
        size = 0;
        Tarnix::Collector::StoreReference(&buffer, nullptr);
    }
    void Trim()
    {
        if (size <= 0)
        {
            Tarnix::Collector::StoreReference(&buffer, nullptr);
            return;
        }
        if (size < buffer->GetLength())
            Replace(size, size);
    }
    Tarnix::ArrayOf<T>* ToArray()
    {
        Trim();
        return buffer;
    }
    // The script form: the comparer is a delegate; a null one with two elements or more raises
    // NullReferenceException.
    void Sort(CompareFunc* comparer)
    {
        if (size >= 2 && !comparer)
            RaiseListNullReference();
        SortBy([comparer](T left, T right) { return comparer->Invoke(left, right); });
    }
    // The same passes with a C++ comparer of the kit's own code.
    template<class Compare>
    void SortBy(Compare&& compare)
    {
        const int32_t max = size - 1;
        int32_t start = 0;
        while (start < max)
        {
            bool changed = false;
            int32_t nextStart = start;
            for (int32_t i = start; i < max; ++i)
            {
                T* items = buffer->Data(); // a comparer may grow the list: read the storage afresh
                if (compare(items[i], items[i + 1]) > 0)
                {
                    T left = buffer->Data()[i];
                    Store(i, buffer->Data()[i + 1]);
                    Store(i + 1, left);
                    changed = true;
                }
                else if (!changed)
                    nextStart = i == 0 ? 0 : i - 1;
            }
            start = nextStart;
            if (!changed)
                break;
        }
    }
    void AllocateMore()
    {
        const int32_t length = buffer ? buffer->GetLength() : 0;
        const int32_t capacity = !buffer ? 32 : (length > INT32_MAX / 2 ? INT32_MAX : (2 * length > 32 ? 2 * length : 32));
        Replace(capacity, buffer && size > 0 ? length : 0);
    }

    Tarnix::ArrayOf<T>* buffer;
    int32_t size;
    Tarnix::Class* m_Class;

private:
    void Store(int32_t index, const T& item) { Enumerator::StoreElement(&buffer->Data()[index], item); }
    // A new array of `capacity` slots holding the first `copied` of the old one; out of memory
    // raises and leaves the list as it was.
    void Replace(int32_t capacity, int32_t copied)
    {
        auto* grown = Tarnix::ArrayOf<T>::New(capacity);
        if (!grown)
            throw std::bad_alloc();
        for (int32_t i = 0; i < copied; ++i)
            Enumerator::StoreElement(&grown->Data()[i], buffer->Data()[i]);
        Tarnix::Collector::StoreReference(&buffer, grown);
    }
};
} // namespace Oxbel

namespace Tarnix { class Image; }
namespace Oxbel { void RegisterOxbelList(Tarnix::Image* game); }
