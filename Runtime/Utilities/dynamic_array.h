#pragma once
// dynamic_array<T>: the engine's growable array. Every buffer carries a memory label, and an
// array can wrap memory it does not own (bit 0 of m_capacity) until it first has to grow.
// Not thread safe.
//
// Capacity: push_back grows 1, 2, 4, 8, ...; reserve(n, exact = false) takes n when exact or
// when n is at least twice the capacity, else twice the capacity; copies, assign and
// reserve(n, true) allocate exactly. The label never changes except through swap and move.
//
// Elements:
//   - Growth moves elements bytewise (one reallocation) when IsBitwiseRelocatable<T> holds
//     (trivially copyable types, core::string, ...); other types are move-constructed into a new
//     block and the old ones destroyed.
//   - Copies are bytewise for trivially copyable T, copy-constructions otherwise.
//   - Elements that leave the array are destroyed unless T is trivially destructible.
//   - resize_uninitialized, resize_zeroed and assign_external (wrapping foreign memory) exist
//     only for trivially copyable T, since the array never constructs those elements itself.
//
// Storage the memory manager refuses (a byte size that overflows, or no memory; both are
// reported there) leaves the array as it was: reserve answers false and a resize or insert does
// nothing. Only push_back and emplace_back, which have no way to answer, stop the process.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/BitwiseRelocatable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace DynamicArrayStorage
{
    // count elements of elementSize bytes, tagged "Runtime/Utilities/dynamic_array" in memory
    // reports. A count whose byte size overflows (or that the capacity word cannot hold) is
    // refused with the memory manager's overflow report; null then, the old block kept.
    void* Allocate(size_t count, size_t elementSize, size_t alignment, MemLabelId label);
    void* Reallocate(void* ptr, size_t count, size_t elementSize, size_t alignment, MemLabelId label);
    void Free(void* ptr, MemLabelId label);
}

template<typename T>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    explicit dynamic_array(MemLabelId label = kMemDynamicArray) : m_ptr(nullptr), m_label(label), m_size(0), m_capacity(0) {}
    // Exactly count elements; trivially constructible ones stay uninitialised.
    dynamic_array(size_type count, MemLabelId label);
    dynamic_array(size_type count, const T& value, MemLabelId label);
    // Same label; capacity = other's size.
    dynamic_array(const dynamic_array& other);
    dynamic_array(dynamic_array&& other) noexcept;
    ~dynamic_array();

    dynamic_array& operator=(const dynamic_array& other) { assign(other); return *this; }
    dynamic_array& operator=(dynamic_array&& other) noexcept;

    size_type size() const { return m_size; }
    size_type capacity() const { return m_capacity >> 1; }
    bool empty() const { return m_size == 0; }
    bool owns_data() const { return (m_capacity & 1) == 0; }
    MemLabelId get_memory_label() const { return m_label; }

    T* data() { return m_ptr; }
    const T* data() const { return m_ptr; }
    iterator begin() { return m_ptr; }
    iterator end() { return m_ptr + m_size; }
    const_iterator begin() const { return m_ptr; }
    const_iterator end() const { return m_ptr + m_size; }
    T& operator[](size_type i) { return m_ptr[i]; }
    const T& operator[](size_type i) const { return m_ptr[i]; }
    T& front() { return m_ptr[0]; }
    const T& front() const { return m_ptr[0]; }
    T& back() { return m_ptr[m_size - 1]; }
    const T& back() const { return m_ptr[m_size - 1]; }

    // Does nothing when n fits the capacity. False when the storage was refused.
    bool reserve(size_type n, bool exact = false);
    // Capacity exactly n, also when smaller; elements beyond n are destroyed first.
    void set_capacity(size_type n);
    // Doubles the capacity (1 from empty). False when the storage was refused.
    bool grow();

    void resize_uninitialized(size_type n, bool exact = false);
    void resize_initialized(size_type n, const T& value = T(), bool exact = false);
    void resize_zeroed(size_type n, bool exact = false);
    // For 4-byte elements (references, IDs): reserves exactly n when exact, new elements zero;
    // shrinking keeps the storage.
    void resize_initialized4(size_type n, bool exact)
    {
        static_assert(sizeof(T) == 4, "resize_initialized4 takes 4-byte elements");
        resize_zeroed(n, exact);
    }

    void push_back(const T& value);
    void push_back(T&& value);
    template<typename... Args> T& emplace_back(Args&&... args);
    void pop_back() { --m_size; DestroyRange(m_ptr + m_size, 1); }

    // [first, last) may lie inside this array. Returns the position of the first inserted element.
    iterator insert(iterator position, const T* first, const T* last);
    iterator insert(iterator position, const T& value);
    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last);

    // Copies other's elements; the label stays.
    void assign(const dynamic_array& other);
    // Wraps [begin, end) without owning it; the first growth copies it into owned storage.
    void assign_external(T* begin, T* end);
    // Exchanges storage, size, capacity and label.
    void swap(dynamic_array& other);

    // Destroys the elements, keeps the storage.
    void clear() { DestroyRange(m_ptr, m_size); m_size = 0; }
    // Destroys the elements and frees owned storage; the array becomes empty and owning.
    void clear_dealloc();

private:
    bool relocate(size_type newCapacity);
    static void DestroyRange(T* p, size_type n);
    static void CopyConstructRange(T* dest, const T* src, size_type n);
    static T* AllocateElements(size_type n, MemLabelId label);
    static bool PointsInto(const T* p, const T* begin, size_type n);

    T* m_ptr;
    MemLabelId m_label;
    size_type m_size;
    size_type m_capacity;   // capacity << 1 | notOwned
};

// --- implementation --------------------------------------------------------------------------

template<typename T>
dynamic_array<T>::dynamic_array(size_type count, MemLabelId label)
    : m_ptr(AllocateElements(count, label)), m_label(label), m_size(m_ptr != nullptr ? count : 0), m_capacity(m_size << 1)
{
    if constexpr (!std::is_trivially_default_constructible_v<T>)
    {
        for (size_type i = 0; i < m_size; ++i)
            new (m_ptr + i) T();
    }
}

template<typename T>
dynamic_array<T>::dynamic_array(size_type count, const T& value, MemLabelId label)
    : m_ptr(AllocateElements(count, label)), m_label(label), m_size(m_ptr != nullptr ? count : 0), m_capacity(m_size << 1)
{
    for (size_type i = 0; i < m_size; ++i)
        new (m_ptr + i) T(value);
}

template<typename T>
dynamic_array<T>::dynamic_array(const dynamic_array& other)
    : m_ptr(AllocateElements(other.m_size, other.m_label)), m_label(other.m_label), m_size(m_ptr != nullptr ? other.m_size : 0), m_capacity(m_size << 1)
{
    CopyConstructRange(m_ptr, other.m_ptr, m_size);
}

template<typename T>
dynamic_array<T>::dynamic_array(dynamic_array&& other) noexcept
    : m_ptr(other.m_ptr), m_label(other.m_label), m_size(other.m_size), m_capacity(other.m_capacity)
{
    other.m_ptr = nullptr;
    other.m_size = 0;
    other.m_capacity = 0;
}

template<typename T>
dynamic_array<T>::~dynamic_array()
{
    clear_dealloc();
}

template<typename T>
dynamic_array<T>& dynamic_array<T>::operator=(dynamic_array&& other) noexcept
{
    if (&other != this)
    {
        clear_dealloc();
        m_ptr = other.m_ptr;
        m_label = other.m_label;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_ptr = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }
    return *this;
}

template<typename T>
bool dynamic_array<T>::reserve(size_type n, bool exact)
{
    size_type current = capacity();
    if (n <= current)
        return true;
    return relocate(exact || n >= 2 * current ? n : 2 * current);
}

template<typename T>
void dynamic_array<T>::set_capacity(size_type n)
{
    if (n < m_size)
    {
        DestroyRange(m_ptr + n, m_size - n);
        m_size = n;
    }
    if (n == capacity() && owns_data())
        return;
    relocate(n);
}

template<typename T>
bool dynamic_array<T>::grow()
{
    size_type current = capacity();
    return relocate(current == 0 ? 1 : 2 * current);
}

template<typename T>
void dynamic_array<T>::resize_uninitialized(size_type n, bool exact)
{
    static_assert(std::is_trivially_copyable_v<T>, "resize_uninitialized needs trivially copyable elements; use resize_initialized");
    if (n > capacity() && !reserve(n, exact))
        return;
    m_size = n;
}

template<typename T>
void dynamic_array<T>::resize_initialized(size_type n, const T& value, bool exact)
{
    if (n <= m_size)
    {
        DestroyRange(m_ptr + n, m_size - n);
        m_size = n;
        return;
    }
    if (n > capacity())
    {
        // value may be one of our elements.
        T copy(value);
        if (!reserve(n, exact))
            return;
        for (size_type i = m_size; i < n; ++i)
            new (m_ptr + i) T(copy);
    }
    else
    {
        for (size_type i = m_size; i < n; ++i)
            new (m_ptr + i) T(value);
    }
    m_size = n;
}

template<typename T>
void dynamic_array<T>::resize_zeroed(size_type n, bool exact)
{
    static_assert(std::is_trivially_copyable_v<T>, "resize_zeroed needs trivially copyable elements; use resize_initialized");
    size_type oldSize = m_size;
    resize_uninitialized(n, exact);
    if (m_size > oldSize)
        memset(static_cast<void*>(m_ptr + oldSize), 0, (m_size - oldSize) * sizeof(T));
}

template<typename T>
void dynamic_array<T>::push_back(const T& value)
{
    emplace_back(value);
}

template<typename T>
void dynamic_array<T>::push_back(T&& value)
{
    emplace_back(std::move(value));
}

template<typename T>
template<typename... Args>
T& dynamic_array<T>::emplace_back(Args&&... args)
{
    if (m_size + 1 > capacity())
    {
        // The arguments may refer to our own elements, which growth moves.
        T element(std::forward<Args>(args)...);
        if (!grow())
            __builtin_trap();   // no storage and no way to answer: never write past the array
        new (m_ptr + m_size) T(std::move(element));
    }
    else
    {
        new (m_ptr + m_size) T(std::forward<Args>(args)...);
    }
    return m_ptr[m_size++];
}

template<typename T>
typename dynamic_array<T>::iterator dynamic_array<T>::insert(iterator position, const T* first, const T* last)
{
    size_type index = static_cast<size_type>(position - m_ptr);
    size_type n = static_cast<size_type>(last - first);
    if (n == 0)
        return m_ptr + index;
    if (PointsInto(first, m_ptr, m_size))
    {
        // Inserting a piece of ourselves: take a copy before anything moves.
        dynamic_array<T> copy(kMemTempAlloc);
        if (!copy.reserve(n, true))
            return m_ptr + index;
        CopyConstructRange(copy.m_ptr, first, n);
        copy.m_size = n;
        return insert(position, copy.begin(), copy.end());
    }

    if (m_size + n > capacity() && !reserve(m_size + n, false))
        return m_ptr + index;
    T* at = m_ptr + index;
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        memmove(static_cast<void*>(at + n), at, (m_size - index) * sizeof(T));
        memcpy(static_cast<void*>(at), first, n * sizeof(T));
    }
    else
    {
        // Construct the new elements at the end, then rotate them into place.
        CopyConstructRange(m_ptr + m_size, first, n);
        std::rotate(at, m_ptr + m_size, m_ptr + m_size + n);
    }
    m_size += n;
    return at;
}

template<typename T>
typename dynamic_array<T>::iterator dynamic_array<T>::insert(iterator position, const T& value)
{
    T copy(value);
    return insert(position, &copy, &copy + 1);
}

template<typename T>
typename dynamic_array<T>::iterator dynamic_array<T>::erase(iterator first, iterator last)
{
    size_type n = static_cast<size_type>(last - first);
    if (n == 0)
        return first;
    iterator newEnd = std::move(last, end(), first);
    DestroyRange(newEnd, n);
    m_size -= n;
    return first;
}

template<typename T>
void dynamic_array<T>::assign(const dynamic_array& other)
{
    if (&other == this)
        return;
    clear();
    if (capacity() < other.m_size && !reserve(other.m_size, true))
        return;
    CopyConstructRange(m_ptr, other.m_ptr, other.m_size);
    m_size = other.m_size;
}

template<typename T>
void dynamic_array<T>::assign_external(T* begin, T* end)
{
    static_assert(std::is_trivially_copyable_v<T>, "only trivially copyable elements can be wrapped");
    clear_dealloc();
    m_ptr = begin;
    m_size = static_cast<size_type>(end - begin);
    m_capacity = (m_size << 1) | 1;
}

template<typename T>
void dynamic_array<T>::swap(dynamic_array& other)
{
    std::swap(m_ptr, other.m_ptr);
    std::swap(m_label, other.m_label);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

template<typename T>
void dynamic_array<T>::clear_dealloc()
{
    if (owns_data())
    {
        DestroyRange(m_ptr, m_size);
        if (m_ptr != nullptr)
            DynamicArrayStorage::Free(m_ptr, m_label);
    }
    m_ptr = nullptr;
    m_size = 0;
    m_capacity = 0;
}

template<typename T>
bool dynamic_array<T>::relocate(size_type newCapacity)
{
    T* newPtr;
    if (!owns_data() || m_ptr == nullptr)
    {
        // Foreign storage stays untouched: copy out of it. Only trivially copyable elements
        // are ever foreign; an owned array without storage has nothing to copy.
        newPtr = AllocateElements(newCapacity, m_label);
        if (newPtr == nullptr && newCapacity != 0)
            return false;
        // No storage (a capacity of 0) holds no elements: nothing to copy to it.
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (newPtr != nullptr)
                CopyConstructRange(newPtr, m_ptr, m_size);
        }
    }
    else if (newCapacity == 0)
    {
        DynamicArrayStorage::Free(m_ptr, m_label);
        newPtr = nullptr;
    }
    else if constexpr (IsBitwiseRelocatable<T>::value)
    {
        newPtr = static_cast<T*>(DynamicArrayStorage::Reallocate(m_ptr, newCapacity, sizeof(T), alignof(T), m_label));
        if (newPtr == nullptr)
            return false;
    }
    else
    {
        newPtr = AllocateElements(newCapacity, m_label);
        if (newPtr == nullptr)
            return false;
        for (size_type i = 0; i < m_size; ++i)
        {
            new (newPtr + i) T(std::move(m_ptr[i]));
            m_ptr[i].~T();
        }
        DynamicArrayStorage::Free(m_ptr, m_label);
    }
    m_ptr = newPtr;
    m_capacity = newCapacity << 1;
    return true;
}

template<typename T>
void dynamic_array<T>::DestroyRange(T* p, size_type n)
{
    if constexpr (!std::is_trivially_destructible_v<T>)
    {
        for (size_type i = 0; i < n; ++i)
            p[i].~T();
    }
}

template<typename T>
void dynamic_array<T>::CopyConstructRange(T* dest, const T* src, size_type n)
{
    if (n == 0)
        return;
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        memcpy(static_cast<void*>(dest), src, n * sizeof(T));
    }
    else
    {
        for (size_type i = 0; i < n; ++i)
            new (dest + i) T(src[i]);
    }
}

template<typename T>
T* dynamic_array<T>::AllocateElements(size_type n, MemLabelId label)
{
    return n == 0 ? nullptr : static_cast<T*>(DynamicArrayStorage::Allocate(n, sizeof(T), alignof(T), label));
}

template<typename T>
bool dynamic_array<T>::PointsInto(const T* p, const T* begin, size_type n)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a < b + n * sizeof(T);
}
