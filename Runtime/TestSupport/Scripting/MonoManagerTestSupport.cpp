/*
 * Builds a script manager that has been given the names of two engine assemblies and the game
 * image; the caller receives it as a raw pointer.
 */
#include "Runtime/TestSupport/Scripting/MonoManagerTestSupport.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoManager.h"

MonoManager* MonoTest::NewManagerOverEngineAndGameAssemblies()
{
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    names.push_back(core::string("TrelmEngine.dll"));
    names.push_back(core::string("TrelmEngine.CoreModule.dll"));
    names.push_back(core::string(Tarnix::kGameImageFileName));
    // Kinds pair with names by position, so both lists must grow together: the 2 belongs to
    // TrelmEngine.CoreModule.dll.
    kinds.push_back(0);
    kinds.push_back(2);
    kinds.push_back(0);
    manager->SetAssemblies(names, kinds);
    return manager;
}
