// Test entry: internal calls are registered (observers first), then the runtime starts and the
// test image registers, as at engine start-up.
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Skelt/SkeltCompilerService.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

std::vector<std::string> g_InternalCallEvents;

namespace
{
    // Also notes whether the runtime knew the call yet (it must not: observers come first).
    void FirstObserver(const char* name, const void*)
    {
        g_InternalCallEvents.push_back(std::string("first ") + name + (Tarnix::ResolveInternalCall(name) ? " (registered)" : ""));
    }
    void SecondObserver(const char* name, const void*) { g_InternalCallEvents.push_back(std::string("second ") + name); }
}

int32_t TestInternalCallTwice(int32_t value) { return 2 * value; }

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    ::testing::InitGoogleTest(&argc, argv);
    AddInternalCallObserver(&FirstObserver);
    AddInternalCallObserver(&SecondObserver);
    AddInternalCallObserver(&SkeltCompilerService::ObserveInternalCall);
    AddInternalCall("Game.Native::Twice", reinterpret_cast<const void*>(&TestInternalCallTwice));
    if (!Tarnix::Initialize())
        return 1;
    ScriptingTest::RegisterScriptingTestImage();
    if (!Tarnix::VerifyMetadata())
    {
        std::fprintf(stderr, "the scripting test image failed the metadata check\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    ClearInternalCallObservers();
    return result;
}
