#pragma once
// The animation playables, in "TrelmEngine.AnimationModule.dll": value types over one playable
// handle each (namespace TrelmEngine.Animations, the script playable's
// TrelmEngine.Experimental.Animations). Built from a handle, each keeps it when it is not valid or
// reaches a playable of exactly its own type, and raises InvalidCastException for a valid handle
// of another type; AnimatorControllerPlayable takes its handle once, through SetHandle. Two values
// are equal when their handles are (node and version). Main thread.
#include "Scripts/Engine/Core/Playables.h"

namespace Tarnix
{
class Class;
class Image;
}

namespace TrelmEngine
{
namespace Animations
{
// Raises InvalidCastException when the handle is valid and its playable's class is not type.
void CheckPlayableType(const Playables::PlayableHandle& handle, Tarnix::Class* type);

// One handle; Kind only tells the types apart.
template<class Kind>
struct AnimationPlayable
{
    TARNIX_VALUE_TYPE(AnimationPlayable)
    Playables::PlayableHandle m_Handle;

    void Ctor(Playables::PlayableHandle handle)
    {
        CheckPlayableType(handle, StaticClass());
        m_Handle = handle;
    }
    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(AnimationPlayable other) const { return Playables::PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
    static AnimationPlayable GetNull() { return s_Null; }
    // The type initialiser: the value built from the null handle.
    static void InitializeNull() { s_Null.Ctor(Playables::PlayableHandle::GetNull()); }

    static AnimationPlayable s_Null;
};
template<class Kind>
AnimationPlayable<Kind> AnimationPlayable<Kind>::s_Null{};

struct ClipKind;
struct LayerMixerKind;
struct MixerKind;
struct MotionXToDeltaKind;
struct OffsetKind;
struct PoseKind;
struct RemoveScaleKind;
struct ScriptKind;
using AnimationClipPlayable = AnimationPlayable<ClipKind>;
using AnimationLayerMixerPlayable = AnimationPlayable<LayerMixerKind>;
using AnimationMixerPlayable = AnimationPlayable<MixerKind>;
using AnimationMotionXToDeltaPlayable = AnimationPlayable<MotionXToDeltaKind>;
using AnimationOffsetPlayable = AnimationPlayable<OffsetKind>;
using AnimationPosePlayable = AnimationPlayable<PoseKind>;
using AnimationRemoveScalePlayable = AnimationPlayable<RemoveScaleKind>;
// TrelmEngine.Experimental.Animations.AnimationScriptPlayable.
using AnimationScriptPlayable = AnimationPlayable<ScriptKind>;

struct AnimatorControllerPlayable
{
    TARNIX_VALUE_TYPE(AnimatorControllerPlayable)
    Playables::PlayableHandle m_Handle;

    // The null handle first, then SetHandle.
    void Ctor(Playables::PlayableHandle handle);
    // Raises InvalidOperationException when the value holds a valid handle already; else checks
    // the handle's type as the constructors do and keeps it.
    void SetHandle(Playables::PlayableHandle handle);
    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(AnimatorControllerPlayable other) const { return Playables::PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
    static AnimatorControllerPlayable GetNull() { return s_Null; }
    static void InitializeNull();

    static AnimatorControllerPlayable s_Null;
};

void RegisterAnimationPlayables(Tarnix::Image* module);
} // namespace Animations
} // namespace TrelmEngine
