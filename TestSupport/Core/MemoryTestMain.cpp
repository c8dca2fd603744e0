// The main of the test programs whose code allocates through the memory manager but needs no
// more of the engine: the manager is initialised on the main thread before any test, so labels
// route to their real allocators (and every Thread gets its temporary stack allocator).

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

// Huge test requests must fail with null instead of stopping a sanitized process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv)
{
    InitializeMainThreadMemory();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
