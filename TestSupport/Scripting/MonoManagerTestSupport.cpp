/*
 * Allocates a script manager under its own memory label and hands it the player assembly list
 * before any caller can awake it.
 */
#include "TestSupport/Scripting/MonoManagerTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"

MonoManager* MonoTest::NewManagerOverEngineAndGameAssemblies()
{
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    return manager;
}
