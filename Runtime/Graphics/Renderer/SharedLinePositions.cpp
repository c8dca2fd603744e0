/*
 * Gives a writer a block of line points that it alone holds, copying only when the block is
 * shared.
 */
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"

#include "Runtime/Allocator/MemoryManager.h"

SharedLinePositions* SharedLinePositions::MakeUnique(SharedLinePositions* block)
{
    if (block->GetRefCount() == 1)
        return block;
    SharedLinePositions* copy = TRELM_NEW(SharedLinePositions, block->GetMemoryLabel())(block->GetMemoryLabel());
    copy->positions = block->positions;
    // Released only after the copy: another holder may let go meanwhile, making this the last
    // reference.
    SharedObject::Release(block);
    return copy;
}
