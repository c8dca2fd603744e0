// The graphics tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/GraphicsRegistration.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

void RegisterGraphicsTestTypes();

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterCoreModuleTypes();
    RegisterGraphicsTypes();
    RegisterGraphicsTestTypes();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();

    const int result = RUN_ALL_TESTS();

    CleanupObjectModel();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    return result;
}
