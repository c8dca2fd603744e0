// The allocator tests run in an engine-like process: the manager is initialised by main on
// the main thread, before any test, and a few blocks are allocated before that by static
// constructors.

#include "Runtime/Allocator/AllocatorTestMain.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadBlockCache.h"

#include <gtest/gtest.h>

namespace
{
    struct StartupBlocks
    {
        StartupBlocks()
        {
            PreInitialization::labelled = AllocateLabelled(48, 16, kMemDefault, kAllocateOptionNone, "Tests/Startup", 1);
            PreInitialization::newed = new int[4]{ 1, 2, 3, 4 };
            PreInitialization::wasInitialized = GetMemoryManager().IsInitialized();
        }
    };
    StartupBlocks s_StartupBlocks;
}

namespace PreInitialization
{
    void* labelled = nullptr;
    int* newed = nullptr;
    bool wasInitialized = true;
}

// Huge test requests must fail with null instead of stopping a sanitized process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv)
{
    // The default allocators made from here on keep thread caches under AddressSanitizer too,
    // as in other builds, so the sanitizers check the cache paths.
    ThreadBlockCacheOwner::EnableUnderAddressSanitizer();
    InitializeMainThreadMemory();
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
