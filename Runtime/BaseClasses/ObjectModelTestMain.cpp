#include "Runtime/BaseClasses/ObjectModelTestMain.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

int RunTestsInObjectModel(int argc, char** argv, void (*registerTypes)(), void (*beforeTests)())
{
    ::testing::InitGoogleTest(&argc, argv);

    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterCoreModuleTypes();
    registerTypes();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();
    if (beforeTests)
        beforeTests();

    const int result = RUN_ALL_TESTS();

    CleanupObjectModel();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    return result;
}
