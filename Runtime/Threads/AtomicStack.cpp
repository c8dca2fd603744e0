/*
 * Allocates and frees stacks under the kMemThread label, so Create pairs with Destroy.
 */
#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryManager.h"

AtomicStack* AtomicStack::Create()
{
    return TRELM_NEW(AtomicStack, kMemThread)();
}

void AtomicStack::Destroy(AtomicStack* stack)
{
    TRELM_DELETE(stack, kMemThread);
}
