/*
 * Registers the types the clip tests need and turns engine messages into a readable record.
 * RegisterAnimationClipTestTypes registers the clip and controller classes, then MotionUser with
 * an init callback that binds one Record instance to each of three messages. From then on, a
 * message that reaches a MotionUser appends its name to that object's list and then runs the
 * object's callback if one is set.
 */
#include "Modules/Animation/AnimationClipTestTypes.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(MotionUser)

namespace
{
template<const char* Name>
void Record(Object* receiver, int, void*)
{
    MotionUser* user = static_cast<MotionUser*>(receiver);
    user->messages.push_back(Name);
    if (user->onMessage)
        user->onMessage();
}
// A pointer used as a template argument must point at an object with static storage, so the names
// are arrays here and not string literals at the registration.
constexpr char kModified[] = "OnDidModifyMotion";
constexpr char kDeleted[] = "OnDidDeleteMotion";
constexpr char kControllerModified[] = "OnDidModifyAnimatorController";

void InitializeMotionUser()
{
    GetMessageHandler().RegisterMessageCallback(MotionUser::GetTypeStatic(), EngineMessages::kOnDidModifyMotionMessage, &Record<kModified>, nullptr);
    GetMessageHandler().RegisterMessageCallback(MotionUser::GetTypeStatic(), EngineMessages::kOnDidDeleteMotionMessage, &Record<kDeleted>, nullptr);
    GetMessageHandler().RegisterMessageCallback(MotionUser::GetTypeStatic(), EngineMessages::kOnDidModifyAnimatorControllerMessage, &Record<kControllerModified>, nullptr);
}
} // namespace

void RegisterAnimationClipTestTypes()
{
    AnimationClip::RegisterClass();
    RuntimeAnimatorController::RegisterClass();
    AnimatorController::RegisterClass();
    AnimatorOverrideController::RegisterClass();
    TypeRegistration user = MakeObjectTypeRegistration<MotionUser>("MotionUser", "", "Tests", TestClassIDs::kAnimation);
    user.initCallback = &InitializeMotionUser;
    GetTypeManager().RegisterType(user);
}
