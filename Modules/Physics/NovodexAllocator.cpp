/*
 * Routes the kit's allocations to the engine's labelled allocator; blocks are freed under the same
 * label they were allocated with.
 */
#include "Modules/Physics/NovodexAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

void* NovodexAllocator::Allocate(size_t size, const char*, const char*, int)
{
    return AllocateLabelled(size, 16, kMemPhysics, kAllocateOptionNone, "Modules/Physics/PhysicsManager", 165);
}

void NovodexAllocator::Deallocate(void* pointer)
{
    FreeLabelled(pointer, kMemPhysics);
}
