// The start-up tests run in a process started the player's way: the runtime initialisation and
// InitializeEngine, no data folder; the engine is cleaned up the player's way after them.

#include "Player/PlayerLifeCycle.h"
#include "Player/PlayerStartup.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    RuntimeInitialize();
    InitPathNamePersistentManager();
    InitializeEngine();
    const int result = RUN_ALL_TESTS();
    PlayerCleanup(true);
    if (GetExecutionOrderManager() != nullptr || GetManagedAttributeManager() != nullptr)
    {
        std::fprintf(stderr, "the engine clean-up left a script manager behind\n");
        return 1;
    }
    RuntimeCleanup();
    return result;
}
