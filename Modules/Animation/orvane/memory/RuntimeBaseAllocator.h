#pragma once
// The one allocation interface of the animation runtime: every creation and destruction routine
// takes one, so each owner picks the strategy that fits its data's lifetime.

#include <cstddef>
#include <cstdint>

class RuntimeBaseAllocator
{
public:
    // Null when the memory cannot be had; alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    // Owners destroy the concrete allocator, never through this interface.
    ~RuntimeBaseAllocator() = default;
};

namespace orvane::memory
{
// Where every allocation of the animation runtime is tagged from.
inline constexpr const char* kSourceTag = "Modules/Animation/orvane/memory";

// p + ((-p) AND (a - 1)); a is a power of two.
inline uintptr_t AlignUp(uintptr_t p, size_t alignment) { return p + ((0 - p) & (alignment - 1)); }
} // namespace orvane::memory
