// The event-delivery and behaviour player tests run inside the object model with the frame
// managers and the script runtime started on the main thread over the test images.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/AnimationEventTestTypes.h"
#include "Modules/Animation/StateMachineBehaviourClass.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/StateMachineBehaviourTestTypes.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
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
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
        Avatar::RegisterClass();
        Animator::RegisterClass();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        MonoTest::StartRuntimeWithMonoTestClasses();
        AnimationEventTest::RegisterAnimationEventTestClasses();
        BehaviourPlayerTest::RegisterBehaviourPlayerTestClasses();
        // As the module's start-up does, before any script cache is built.
        RegisterStateMachineBehaviourMessages();
        GlobalCallbacks::Get().ScriptCacheCreated().Register(&MarkStateMachineBehaviourClass);
        Tarnix::RequireVerifiedMetadata("the animation event test images");
        // Animators bind their clips through the module's binding cache.
        orvane::InitHumanoidBindingNames();
        GenericAnimationBindingCache::Create();
    }, [] {
        GenericAnimationBindingCache::Destroy();
        orvane::ReleaseHumanoidBindingNames();
    });
}
