// The frame-manager tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks (which create the behaviour managers).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/GameCodeTestTypes.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>


int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterCoreModuleTypes();
    RegisterGameCodeTypes();
    RegisterGameCodeTestTypes();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();

    const int result = RUN_ALL_TESTS();

    CleanupObjectModel();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    return result;
}
