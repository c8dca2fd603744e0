#pragma once
// Standard-container allocator and record construction that route the runtime's metadata
// through the memory hook.
#include "Platform/Tarnix/Hooks.h"

#include <cstddef>
#include <new>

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

template<class T>
void MetaDelete(T* record, const char* file, int line)
{
    record->~T();
    MetaFree(record, file, line);
}
} // namespace Tarnix

// A runtime record built in hook memory, labelled with the caller's file and line; MetaAllocate
// never answers null (it aborts), so the result needs no check.
#define TARNIX_META_NEW(T) (::new (::Tarnix::MetaAllocate(sizeof(T), alignof(T), __FILE__, __LINE__)) T())
#define TARNIX_META_DELETE(record) ::Tarnix::MetaDelete(record, __FILE__, __LINE__)
