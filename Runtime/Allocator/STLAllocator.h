#pragma once
// Gives standard containers of the engine a memory label:
//   std::vector<int, stl_allocator<int, kMemDefaultId>> values;
// Requests go through AllocateLabelled (file "Runtime/Allocator/STLAllocator", line 83) and are
// freed under the same label. More elements than max_size() throw std::length_error; a failed
// allocation throws std::bad_alloc after the out-of-memory report, as containers require.

#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>

template<class T, MemLabelIdentifier Label = kMemSTLId, int Alignment = 16>
class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<class U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Alignment> other;
    };

    stl_allocator() noexcept = default;
    template<class U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    size_type max_size() const noexcept { return std::numeric_limits<size_type>::max() / sizeof(T); }

    T* allocate(size_type count)
    {
        if (count > max_size())
            throw std::length_error("stl_allocator: more elements than the container's maximum");
        void* memory = AllocateLabelled(count * sizeof(T), Alignment, MemLabelId{ Label }, kAllocateOptionNone, "Runtime/Allocator/STLAllocator", 83);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* pointer, size_type) noexcept { FreeLabelledNoThrow(pointer, MemLabelId{ Label }); }

    template<class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
