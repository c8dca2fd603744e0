/*
 * Keeps one address per thread in thread-local storage, so neither function needs a lock.
 */
#include "Runtime/Threads/ThreadStackTop.h"

namespace
{
    thread_local const void* t_StackTop = nullptr;
}

void SetCurrentThreadStackTop(const void* address)
{
    t_StackTop = address;
}

const void* GetCurrentThreadStackTop()
{
    return t_StackTop;
}
