/*
 * Guards the handles that typed playables are built from and registers those types with the script
 * runtime. CheckPlayableType is the shared test; the controller playable runs it from SetHandle,
 * which its Ctor also uses. The register templates give the types their common members, and the
 * validating ones a constructor and a Null value as well.
 */
#include "Scripts/Engine/Animation/AnimationPlayables.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Animation/AnimationTexts.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Animations
{
using Playables::PlayableHandle;

void CheckPlayableType(const PlayableHandle& handle, Tarnix::Class* type)
{
    // Validity comes first: a null handle has no type to ask for, and a null or stale one is let
    // through. The classes must match exactly.
    if (handle.IsValid() && Tarnix::GetClassFromTypeObject(handle.GetPlayableType()) != type)
        Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), AnimationTexts::kIncompatiblePlayable);
}

AnimatorControllerPlayable AnimatorControllerPlayable::s_Null{};

void AnimatorControllerPlayable::Ctor(PlayableHandle handle)
{
    // SetHandle reads the current handle, so it needs a null one here rather than whatever the
    // value held before.
    m_Handle = PlayableHandle::GetNull();
    SetHandle(handle);
}

void AnimatorControllerPlayable::SetHandle(PlayableHandle handle)
{
    if (m_Handle.IsValid())
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), AnimationTexts::kHandleAlreadySet);
    // Checked before the assignment, so a refused handle leaves the current one in place.
    CheckPlayableType(handle, StaticClass());
    m_Handle = handle;
}

// Null passes the type check because it is not valid, so this does not raise.
void AnimatorControllerPlayable::InitializeNull() { s_Null.Ctor(PlayableHandle::GetNull()); }

namespace
{
using namespace RegistrationHelpers;
constexpr uint16_t kNullField = Tarnix::FieldAttributes::Public | Tarnix::FieldAttributes::Static | Tarnix::FieldAttributes::InitOnly;

// The handle, GetHandle and Equals every type has.
template<class P>
Tarnix::ClassBuilder<P> RegisterHandleValue(Tarnix::Image* module, const char* nameSpace, const char* name)
{
    return Tarnix::ClassBuilder<P>(module, nameSpace, name, kValueType)
        .Field("m_Handle", &P::m_Handle, Tarnix::FieldAttributes::Private)
        .Method("GetHandle", &P::GetHandle)
        .Method("Equals", &P::Equals);
}

// The validating constructor and the Null static its type initialiser sets.
template<class P>
void RegisterValidating(Tarnix::Image* module, const char* nameSpace, const char* name)
{
    // Adds to the builder returned for the common members. The template keyword is needed because
    // that builder's type depends on P.
    RegisterHandleValue<P>(module, nameSpace, name)
        .StaticField("Null", &P::s_Null, kNullField)
        .template TypeInitializer<&P::InitializeNull>()
        .Method(".ctor", &P::Ctor, kConstructor)
        .Method("get_Null", &P::GetNull, kAccessor);
}
} // namespace

void RegisterAnimationPlayables(Tarnix::Image* module)
{
    constexpr const char* kNamespace = "TrelmEngine.Animations";
    // Gets the common members only, with no constructor or Null.
    RegisterHandleValue<AnimationClipPlayable>(module, kNamespace, "AnimationClipPlayable");
    RegisterValidating<AnimationLayerMixerPlayable>(module, kNamespace, "AnimationLayerMixerPlayable");
    RegisterValidating<AnimationMixerPlayable>(module, kNamespace, "AnimationMixerPlayable");
    RegisterValidating<AnimationMotionXToDeltaPlayable>(module, kNamespace, "AnimationMotionXToDeltaPlayable");
    RegisterValidating<AnimationOffsetPlayable>(module, kNamespace, "AnimationOffsetPlayable");
    RegisterValidating<AnimationPosePlayable>(module, kNamespace, "AnimationPosePlayable");
    RegisterValidating<AnimationRemoveScalePlayable>(module, kNamespace, "AnimationRemoveScalePlayable");
    RegisterValidating<AnimationScriptPlayable>(module, "TrelmEngine.Experimental.Animations", "AnimationScriptPlayable");
    RegisterValidating<AnimatorControllerPlayable>(module, kNamespace, "AnimatorControllerPlayable");
    // Reopens the class registered just above to add the one method the shared template does not
    // have, so it must come after that call.
    Tarnix::ClassBuilder<AnimatorControllerPlayable>::Extend(AnimatorControllerPlayable::StaticClass())
        .Method("SetHandle", &AnimatorControllerPlayable::SetHandle);
}
} // namespace Animations
} // namespace TrelmEngine
