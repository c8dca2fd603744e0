#pragma once
// The kit's foundation for the fuzz targets: plain aligned allocations, errors ignored (a refusal
// is what the targets look for, not its report). Created once; a failure traps.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cstdlib>

namespace PhysicsKitFuzz
{
class PlainAllocator final : public PhysicsKit::AllocatorCallback
{
public:
    void* Allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) / 16 * 16); }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

class IgnoredErrors final : public PhysicsKit::ErrorCallback
{
public:
    void ReportError(int32_t, const char*, const char*, int) override {}
};

inline PhysicsKit::Foundation& Foundation()
{
    static PlainAllocator allocator;
    static IgnoredErrors errors;
    static PhysicsKit::Foundation* foundation = PhysicsKit::CreateFoundation(allocator, errors);
    if (foundation == nullptr)
        __builtin_trap();
    return *foundation;
}
} // namespace PhysicsKitFuzz
