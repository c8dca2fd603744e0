#include "Platform/Foundation/NSException.h"

#include <atomic>

namespace
{
    std::atomic<NSUncaughtExceptionHandler*> g_Handler{nullptr};
}

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler()
{
    return g_Handler.load(std::memory_order_acquire);
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler)
{
    g_Handler.store(handler, std::memory_order_release);
}
