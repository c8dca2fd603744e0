// The life-cycle tests run inside the object model's start-up with the settings, input and
// test component classes and the engine's behaviour classes registered, and the script runtime
// started with the test images (behaviours in the clean-up carry script instances), the script
// scene manager that receives the scene events and the script application class the player calls.

#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Platform/Tarnix/Runtime.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "Runtime/Threads/ThreadStackTop.h"


void RegisterSceneScriptEventsTestClasses();
void RegisterApplicationScriptMethodsTestClasses();

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterInputTypes();
        RegisterMiscTypes();
        // The after-load step applies the quality level again.
        QualitySettings::RegisterClass("Core");
        RegisterGameObjectTestTypes();
        RegisterMonoBehaviourType();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        MonoTest::StartRuntimeWithMonoTestClasses();
        RegisterSceneScriptEventsTestClasses();
        RegisterApplicationScriptMethodsTestClasses();
        Tarnix::RequireVerifiedMetadata("the life-cycle test images");
    });
}
