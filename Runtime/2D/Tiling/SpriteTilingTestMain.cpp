// The tiling tests schedule jobs: memory and the job system are set up by main on the main
// thread.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    DeviceInfoOverride::SetProcessorCount(5);
    InitializeJobSystem();
    const int result = RUN_ALL_TESTS();
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
