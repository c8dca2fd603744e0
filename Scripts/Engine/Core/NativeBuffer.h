#pragma once
// Trelm.Collections.NativeBuffer<T>: a view of elements in memory the engine owns (the culling
// callback's planes, visibility records and visible indices). It owns and copies nothing; two
// views are equal when they start at the same address with the same length, whatever allocator
// kind they name. UnsafeUtility.ReadElement reads an element of T at an index without a bounds
// check: the caller keeps the index inside the memory.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <cstring>

namespace Tarnix
{
class Image;
}

namespace Trelm::Collections
{
// The kind of allocation a view names; the engine's culling views name kind 0.
enum class Allocator : int32_t
{
};
TARNIX_ENUM(Allocator)

// The generic definitions "NativeBuffer`1" and its nested "Enumerator".
Tarnix::Class* GetNativeBufferDefinition();
Tarnix::Class* GetNativeBufferEnumeratorDefinition();
// An enumerator's Current read outside the view (before the first MoveNext or after the last).
[[noreturn]] void RaiseEnumerationOutside();

namespace LowLevel::Unsafe
{
class UnsafeUtility : public Tarnix::Object
{
    TARNIX_CLASS(UnsafeUtility, Tarnix::Object)
public:
    // The element at `index` elements of T from `source`; any alignment.
    template<class T>
    static T ReadElement(const void* source, int32_t index)
    {
        T element;
        std::memcpy(&element, static_cast<const char*>(source) + static_cast<intptr_t>(index) * static_cast<intptr_t>(sizeof(T)), sizeof(T));
        return element;
    }
};
} // namespace LowLevel::Unsafe

template<class T>
struct NativeBufferEnumerator;

template<class T>
struct NativeBuffer
{
    using TarnixSelf = NativeBuffer;
    using Enumerator = NativeBufferEnumerator<T>;
    static Tarnix::Class* StaticClass();

    void* m_Buffer;
    int32_t m_Length;
    Allocator m_Allocator;

    int32_t GetLength() const { return m_Length; }
    // Only a box of this same instance class; the allocator kind is not compared.
    bool Equals(Tarnix::Object* other) const
    {
        if (other == nullptr || other->GetClass() != StaticClass())
            return false;
        const NativeBuffer& view = Tarnix::UnboxAs<NativeBuffer>(other);
        return view.m_Buffer == m_Buffer && view.m_Length == m_Length;
    }
    // A boxed enumerator over a copy of the view, before its first element.
    Tarnix::Object* GetEnumerator() const { return Tarnix::Box(Enumerator{*this, -1}); }
};

template<class T>
struct NativeBufferEnumerator
{
    using TarnixSelf = NativeBufferEnumerator;
    static Tarnix::Class* StaticClass();
    static inline Tarnix::Class* s_Class = nullptr; // set with the view's class

    NativeBuffer<T> m_View;
    int32_t m_Index;

    bool MoveNext()
    {
        if (m_Index < m_View.m_Length)
            ++m_Index;
        return m_Index < m_View.m_Length;
    }
    // The element at the index, boxed (a reference as it is).
    Tarnix::Object* GetCurrent() const
    {
        if (m_Index < 0 || m_Index >= m_View.m_Length)
            RaiseEnumerationOutside();
        const T element = LowLevel::Unsafe::UnsafeUtility::ReadElement<T>(m_View.m_Buffer, m_Index);
        if constexpr (std::is_pointer_v<T>)
            return element;
        else
            return Tarnix::Box(element);
    }
    void Reset() { m_Index = -1; }
    void Dispose() {}
};

namespace LowLevel::Unsafe
{
class NativeBufferUtility : public Tarnix::Object
{
    TARNIX_CLASS(NativeBufferUtility, Tarnix::Object)
public:
    // The three values as they are, unchecked.
    template<class T>
    static NativeBuffer<T> WrapExisting(void* buffer, int32_t length, Allocator allocator)
    {
        return NativeBuffer<T>{buffer, length, allocator};
    }
};
} // namespace LowLevel::Unsafe

// The generic definitions, the two utility classes and the instances the engine hands out
// (32-bit integers and planes; the batch visibility records' instance comes with their class).
void RegisterNativeBuffer(Tarnix::Image* coreModule);
} // namespace Trelm::Collections
