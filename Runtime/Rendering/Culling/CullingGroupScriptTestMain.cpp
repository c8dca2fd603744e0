// The culling-group script tests run inside the object model with the script runtime started on
// the main thread over the test images and a script CullingGroup class of the engine's layout.
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

void RegisterCullingGroupTestScripts();

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        MonoTest::StartRuntimeWithMonoTestClasses();
        RegisterCullingGroupTestScripts();
        Tarnix::RequireVerifiedMetadata("the culling-group test images");
    });
}
