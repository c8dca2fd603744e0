/*
 * Maps memory and installs it as the calling thread's signal stack, then undoes both on
 * destruction. The setting belongs to the thread, so the same thread must construct and destroy
 * the object.
 */
#include "Runtime/Threads/Posix/ThreadSignalStack.h"

#include <sys/mman.h>

ThreadSignalStack::ThreadSignalStack()
{
    void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    if (sigaltstack(&stack, &m_Previous) != 0)
    {
        munmap(memory, kSize);
        return;
    }
    m_Memory = memory;
    m_Installed = true;
}

ThreadSignalStack::~ThreadSignalStack()
{
    if (!m_Installed)
        return;
    // A previous stack that was off stays off: disabling needs no size.
    if ((m_Previous.ss_flags & SS_DISABLE) != 0)
    {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    else
    {
        m_Previous.ss_flags = 0;
        sigaltstack(&m_Previous, nullptr);
    }
    // Unmapped last, once the kernel no longer points handlers at this memory.
    munmap(m_Memory, kSize);
}
