// The binding tests run inside the object model with the script runtime started over the test
// images (script fields bind through their instances) and the humanoid names built.

#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterAnimationBindingTestTypes();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        MonoTest::StartRuntimeWithMonoTestClasses();
        Tarnix::RequireVerifiedMetadata("the animation binding test images");
        orvane::InitHumanoidBindingNames();
    }, [] {
        orvane::ReleaseHumanoidBindingNames();
    });
}
