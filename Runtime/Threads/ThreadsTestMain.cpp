// The threading tests run in an engine-like process: the memory manager is initialised on the
// main thread before any test, so every Thread gets its temporary stack allocator.

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    InitializeMainThreadMemory();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
