#pragma once
// Array: a one-dimensional, zero-based script array. Layout: header (16), bounds pointer (null
// for these arrays), pointer-sized length, then the elements from byte 32, packed with the
// element class's value size. ArrayOf<T> is the typed C++ face: T is the element as stored
// (`int32_t`, `Vector3`, `String*`). Arrays whose elements hold references are traced by the
// collector; others are allocated atomic.
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Object.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Tarnix
{
class Array : public Object
{
    TARNIX_CLASS(Array, Object)

public:
    static constexpr int32_t kElementsOffset = 32;

    int32_t GetLength() const { return static_cast<int32_t>(m_Length); }
    // The length scripts see. The caller keeps it at most the length the array was made with
    // (a buffer lent in parts, such as the audio filters' shared sample buffer).
    void SetVisibleLength(int32_t length) { m_Length = static_cast<uintptr_t>(length); }
    // Element i at array start + 32 + i * elementSize; no bounds check.
    void* GetElementAddress(int32_t index, int32_t elementSize) { return reinterpret_cast<char*>(this) + kElementsOffset + static_cast<ptrdiff_t>(index) * elementSize; }

    // A new array of an array class with zeroed elements. Null (with an error) for a negative
    // length, a size beyond the address space, an array class without a compiled C++ type, or
    // when the collector is out of memory.
    static Array* New(Class* arrayClass, int32_t length);
    // New array of `length` elements of an element class (the array class is made on demand).
    static Array* NewOfElement(Class* elementClass, int32_t length);

    [[noreturn]] static void RaiseIndexOutOfRange();

protected:
    void* m_Bounds;
    uintptr_t m_Length;
};
static_assert(sizeof(Array) == Array::kElementsOffset);

// The array class of an element class, supplying the C++ array type's vtable installer.
Class* GetArrayClassFor(Class* elementClass, void (*emplace)(void* memory));

template<class T>
class ArrayOf final : public Array
{
public:
    using TarnixSelf = ArrayOf;
    using TarnixBase = Array;
    using Element = T;

    static Class* StaticClass()
    {
        static Class* const s_Class = GetArrayClassFor(ClassOf<T>(), &Emplace);
        return s_Class;
    }
    Class* GetClass() const override { return StaticClass(); }
    static ArrayOf* New(int32_t length) { return static_cast<ArrayOf*>(Array::New(StaticClass(), length)); }
    static void Emplace(void* memory) { ::new (memory) ArrayOf(); }

    T* Data() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + kElementsOffset); }
    const T* Data() const { return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + kElementsOffset); }
    // Bounds-checked access; raises IndexOutOfRangeException.
    T& operator[](int32_t index) { return static_cast<uint32_t>(index) < m_Length ? Data()[index] : (RaiseIndexOutOfRange(), Data()[0]); }
    T* begin() { return Data(); }
    T* end() { return Data() + m_Length; }
};
} // namespace Tarnix
