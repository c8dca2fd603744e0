#pragma once
// Standard-container allocator that routes the runtime's metadata through the memory hook.
#include "Platform/Tarnix/Hooks.h"

#include <cstddef>

namespace Tarnix
{
template<class T>
struct MetaAllocator
{
    using value_type = T;
    MetaAllocator() = default;
    template<class U>
    MetaAllocator(const MetaAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(MetaAllocate(count * sizeof(T), alignof(T), __FILE__, __LINE__)); }
    void deallocate(T* pointer, size_t) { MetaFree(pointer, __FILE__, __LINE__); }
    template<class U>
    bool operator==(const MetaAllocator<U>&) const { return true; }
};
} // namespace Tarnix
