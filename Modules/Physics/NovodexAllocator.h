#pragma once
// The physics kit's allocator: kit memory is engine memory under the physics label. Any thread.
#include "Platform/PhysicsKit/PhysicsKit.h"

class NovodexAllocator final : public PhysicsKit::AllocatorCallback
{
public:
    // 16-byte aligned; recorded at the manager's own source location, not the kit's.
    void* Allocate(size_t size, const char* typeName, const char* file, int line) override;
    void Deallocate(void* pointer) override;
};
