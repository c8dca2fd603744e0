// The DSP graph tests run over the memory manager and the job system (its default workers), both
// set up on the main thread before any test.

#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    InitializeJobSystem();
    const int result = RUN_ALL_TESTS();
    DSPGraphFactory::Shutdown();
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
