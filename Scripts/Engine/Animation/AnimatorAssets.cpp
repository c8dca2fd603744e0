/*
 * Registers the animation module's assets, records and constraints with the Tarnix image and runs
 * the override controller's invalidated callback. Most types are registered by name alone; only
 * the override controller has a field and a method, and it is built in three steps because its
 * callback type nests in it.
 */
#include "Scripts/Engine/Animation/AnimatorAssets.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Static, with the controller as an argument, so no instance call guards against null and the
// method tests for it itself.
void AnimatorOverrideController::OnInvalidateOverrideController(AnimatorOverrideController* controller)
{
    if (controller == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // Having no callback is a normal state: the notification then does nothing. The callback has
    // no parameters, so there are no arguments to hand over.
    if (controller->m_OnInvalidated != nullptr)
        controller->m_OnInvalidated->Invoke(nullptr, nullptr);
}

void RegisterAnimatorAssets(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Override = AnimatorOverrideController;
    // The script namespaces follow the C++ nesting; a type goes under the constant that matches
    // its own namespace.
    constexpr const char* kEngine = "TrelmEngine";
    constexpr const char* kAnimations = "TrelmEngine.Animations";
    constexpr const char* kExperimental = "TrelmEngine.Experimental.Animations";
    // Not sealed, unlike the asset classes below, because the override controller derives from it;
    // the base is registered first.
    ClassBuilder<RuntimeAnimatorController>(module, kEngine, "RuntimeAnimatorController");
    // The callback nests in the class and types its field: the class, the callback, the members.
    ClassBuilder<Override>(module, kEngine, "AnimatorOverrideController");
    // A nested type names its enclosing class in place of a module and namespace, so that class
    // must be registered by now.
    ClassBuilder<Override::OverrideControllerInvalidatedCallback>(Override::StaticClass(), "OverrideControllerInvalidatedCallback",
                                                                  TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    // Reopens the class registered above instead of creating a second one, now that the type of
    // m_OnInvalidated exists. The engine finds the method by this name, so renaming the string
    // would break the notification.
    ClassBuilder<Override>::Extend(Override::StaticClass())
        .Field("m_OnInvalidated", &Override::m_OnInvalidated, FieldAttributes::Private)
        .Method("OnInvalidateOverrideController", &Override::OnInvalidateOverrideController, kInternal);
    // From here on types have no members registered; a field or method added to one of the classes
    // has to be listed here for scripts to see it.
    ClassBuilder<Avatar>(module, kEngine, "Avatar", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<AvatarMask>(module, kEngine, "AvatarMask", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<HumanBone>(module, kEngine, "HumanBone", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<SkeletonBone>(module, kEngine, "SkeletonBone", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<SharedBetweenAnimatorsAttribute>(module, kEngine, "SharedBetweenAnimatorsAttribute", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::AnimationPlayableOutput>(module, kAnimations, "AnimationPlayableOutput", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::ConstraintSource>(module, kAnimations, "ConstraintSource", TypeAttributes::Public | TypeAttributes::Sealed);
    // The constraint classes come from a macro in the header; a new one needs its line there and
    // its registration here.
    ClassBuilder<Animations::AimConstraint>(module, kAnimations, "AimConstraint", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::LookAtConstraint>(module, kAnimations, "LookAtConstraint", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::ParentConstraint>(module, kAnimations, "ParentConstraint", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::PositionConstraint>(module, kAnimations, "PositionConstraint", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::RotationConstraint>(module, kAnimations, "RotationConstraint", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Animations::ScaleConstraint>(module, kAnimations, "ScaleConstraint", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Experimental::Animations::AnimationHumanStream>(module, kExperimental, "AnimationHumanStream", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Experimental::Animations::AnimationStream>(module, kExperimental, "AnimationStream", TypeAttributes::Public | TypeAttributes::Sealed);
}
} // namespace TrelmEngine
