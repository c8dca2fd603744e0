/*
 * Runs a module's tests inside the object model, registering native types in the first callback
 * and starting the script runtime in the second.
 */
#include "TestSupport/Scripting/ScriptingModuleTestMain.h"

#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <cstdlib>

namespace
{
    // The callbacks capture nothing and read these instead, so they must be set before
    // RunTestsInObjectModel is called.
    void (*s_RegisterImages)() = nullptr;
    void (*s_RegisterTypes)() = nullptr;
    const char* s_What = nullptr;
}

int RunScriptingModuleTests(int argc, char** argv, void (*registerImages)(), const char* what, void (*registerTypes)())
{
    // This local's frame encloses the whole test run, so its address can stand for the thread's
    // stack top.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    s_RegisterImages = registerImages;
    s_What = what;
    s_RegisterTypes = registerTypes;
    return RunTestsInObjectModel(argc, argv, [] {
        ScriptingTest::RegisterScriptingNativeTestTypes();
        if (s_RegisterTypes != nullptr)
            s_RegisterTypes();
    }, [] {
        if (!Tarnix::Initialize())
            std::abort();
        ScriptingTest::RegisterScriptingEngineTestImages();
        s_RegisterImages();
        Tarnix::RequireVerifiedMetadata(s_What);
    });
}
