// The behaviour-script tests run inside the object model with the frame managers, the script
// runtime started on the main thread and the test images registered.
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/GameObjectUtilityScriptTestTypes.h"
#include "Runtime/Misc/ScriptMessageQueueTestTypes.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"


// Hands two callbacks to RunTestsInObjectModel: the first registers the native types, the second
// starts the script runtime, adds the script test classes and ends with the metadata check. The
// check has to stay last, because the behaviour-script classes must be registered before it.
int main(int argc, char** argv)
{
    // The address of this local marks the thread's stack top, so it is taken in main's own frame,
    // which outlasts the calls made below it.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        MonoTest::StartRuntimeWithMonoTestClasses();
        BehaviourScriptTest::RegisterBehaviourScriptTestClasses();
        AttributeTest::RegisterAttributeTestClasses();
        ScriptAddTest::RegisterScriptAddTestClasses();
        ScriptMessageTest::RegisterScriptMessageTestClasses();
        Tarnix::RequireVerifiedMetadata("the behaviour-script test images");
    });
}
