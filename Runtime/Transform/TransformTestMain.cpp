// The transform tests run in an engine-like process: memory, the job system (4 workers), the
// registry initialisers (both change dispatches), and the object model with the core types and
// the transform test component, all set up by main on the main thread.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    DeviceInfoOverride::SetProcessorCount(5);
    InitializeJobSystem();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterCoreModuleTypes();
    RegisterTransformTestTypes();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();
    const int result = RUN_ALL_TESTS();
    CleanupObjectModel();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
