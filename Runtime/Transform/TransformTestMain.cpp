// The transform tests run in an engine-like process: memory, the job system (4 workers) and
// both change dispatches are set up by main on the main thread.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    DeviceInfoOverride::SetProcessorCount(5);
    InitializeJobSystem();
    CreateTransformChangeDispatch();
    CreateTransformHierarchyChangeDispatch();
    const int result = RUN_ALL_TESTS();
    DestroyTransformHierarchyChangeDispatch();
    DestroyTransformChangeDispatch();
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
