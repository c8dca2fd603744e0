// The global operator new and delete of the process, routed through the memory manager under
// label 13 ("NewDelete"), alignment 16 (or the type's, when larger). The throwing forms keep
// the language's contract: after the out-of-memory report they throw std::bad_alloc instead of
// returning null, which the compiler-generated constructor call would dereference.

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

// Read by the manager when it is created, so that every program that links the manager also
// links these replacements: a sanitizer runtime that defines operator new would otherwise
// satisfy the program's references before this archive member is looked at.
extern const int g_GlobalNewDeleteLinkAnchor;
const int g_GlobalNewDeleteLinkAnchor = 13;

namespace
{
    inline void* AllocateOrThrow(size_t size, size_t alignment, const char* file)
    {
        void* memory = GetMemoryManager().Allocate(size == 0 ? 4 : size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
        if (memory == nullptr)
            throw std::bad_alloc();
        return memory;
    }

    inline void* AllocateNoThrow(size_t size, size_t alignment, const char* file) noexcept
    {
        return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    }

    inline void Free(void* pointer) noexcept
    {
        GetMemoryManager().Deallocate(pointer, kMemNewDelete);
    }

    inline size_t Alignment(std::align_val_t alignment) { return static_cast<size_t>(alignment) > 16 ? static_cast<size_t>(alignment) : 16; }
}

void* operator new(size_t size) { return AllocateOrThrow(size, 16, "Overloaded New"); }
void* operator new[](size_t size) { return AllocateOrThrow(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, 16, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, Alignment(alignment), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, Alignment(alignment), "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, Alignment(alignment), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, Alignment(alignment), "Overloaded New[]"); }

void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { Free(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Free(pointer); }
