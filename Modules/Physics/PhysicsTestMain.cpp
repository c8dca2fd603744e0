// The 3-D physics tests run with the engine's memory and a job queue of two workers.
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    DeviceInfoOverride::SetProcessorCount(3);
    InitializeJobSystem();
    const int result = RUN_ALL_TESTS();
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
