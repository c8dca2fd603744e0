// The upload pipeline's tests run with memory, the job system and the reading thread of an
// engine process (the reading thread is made per test by the fixture).

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    DeviceInfoOverride::SetProcessorCount(4);
    InitializeJobSystem();
    const int result = RUN_ALL_TESTS();
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
