/*
 * Gives a writer a block of trail points that it alone holds, copying only when the block is
 * shared.
 */
#include "Runtime/Graphics/Renderer/SharedTrailPoints.h"

#include "Runtime/Allocator/MemoryManager.h"

SharedTrailPoints* SharedTrailPoints::MakeUnique(SharedTrailPoints* block)
{
    if (block->GetRefCount() == 1)
        return block;
    SharedTrailPoints* copy = TRELM_NEW(SharedTrailPoints, block->GetMemoryLabel())(block->GetMemoryLabel());
    copy->points = block->points;
    // Released only after the copy, since this may by then be the last reference.
    SharedObject::Release(block);
    return copy;
}
