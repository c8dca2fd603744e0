// The script-field serialization tests run inside the object model with the script runtime
// started, the test images registered and a script manager that has loaded them (which builds
// the core classes and the transfer tables).
#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Threads/ThreadStackTop.h"

namespace
{
    MonoManager* s_SerializationTestManager = nullptr;
}

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(
        argc, argv, &ScriptingTest::RegisterScriptingNativeTestTypes, [] { s_SerializationTestManager = SerializationTest::StartSerializationTestScripting(); },
        [] {
            TRELM_DELETE(s_SerializationTestManager, kMemScriptManager);
            s_SerializationTestManager = nullptr;
        });
}
