// The script-field serialization tests run inside the object model with the script runtime
// started, the test images registered and a script manager that has loaded them (which builds
// the core classes and the transfer tables).
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "Runtime/Utilities/TestLogCapture.h"

#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    MonoManager* s_Manager = nullptr;

    void StartScripting()
    {
        ScriptingTest::RegisterScriptingTestInternalCalls();
        if (!Tarnix::Initialize())
            std::abort();
        ScriptingTest::RegisterScriptingEngineTestImages();
        SerializationTest::RegisterSerializationTestClasses();
        if (!Tarnix::VerifyMetadata())
        {
            std::fprintf(stderr, "the serialization test images failed the metadata check\n");
            std::abort();
        }
        TestLogCapture log; // the test core module lacks most of the engine's classes
        ScriptingTest::CompleteTestCoreModule();
        s_Manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> kinds(kMemTempAlloc);
        names.push_back(core::string("TrelmEngine.CoreModule.dll"));
        names.push_back(core::string("Assembly-CSharp.dll"));
        kinds.push_back(2);
        kinds.push_back(0);
        s_Manager->SetAssemblies(names, kinds);
        s_Manager->AwakeFromLoad(0);
        if (!s_Manager->IsScriptingReady())
        {
            std::fprintf(stderr, "scripting did not start\n");
            std::abort();
        }
    }

    void StopScripting()
    {
        TRELM_DELETE(s_Manager, kMemScriptManager);
        s_Manager = nullptr;
    }
}

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, &ScriptingTest::RegisterScriptingNativeTestTypes, &StartScripting, &StopScripting);
}
