// The event-delivery tests run inside the object model with the frame managers and the script
// runtime started on the main thread over the test images.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEventTestTypes.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"


int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        AnimationClip::RegisterClass();
        Animation::RegisterClass();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        MonoTest::StartRuntimeWithMonoTestClasses();
        AnimationEventTest::RegisterAnimationEventTestClasses();
        Tarnix::RequireVerifiedMetadata("the animation event test images");
    });
}
