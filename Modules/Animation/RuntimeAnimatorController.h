#pragma once
// The base of controller assets: what an animator names as its controller and a controller
// playable binds to. It keeps the objects that use it (animators, controllers built on it), links
// to the users lists of the clips it plays, and the listeners told when it goes away; the rest is
// the runtime data a playable asks of a concrete controller. Main thread.

#include "Modules/Animation/CallbackHandle.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AnimationClip;
class MonoBehaviour;
struct AnimationClipOverride;
struct StateMachineBehaviourDescription;

namespace orvane
{
struct AnimationSetBindings;
struct ControllerConstant;
} // namespace orvane

class RuntimeAnimatorController : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    explicit RuntimeAnimatorController(MemLabelId label);
    // The abstract class (persistent class ID 93, module "Animation").
    static void RegisterClass();

    // The runtime data; null when the controller is not valid (every caller passes true).
    virtual const orvane::ControllerConstant* GetAsset(bool forPlaying) = 0;
    // The bindings of the clips played, built on the first request; valid until the controller
    // sends "OnDidModifyAnimatorController".
    virtual orvane::AnimationSetBindings* GetAnimationSetBindings() = 0;
    // Instance IDs of the clips played, overrides applied; an ID may name a destroyed object.
    virtual dynamic_array<int32_t> GetAnimationClipIDs() const = 0;
    // The text of a name hash; empty when unknown.
    virtual core::string StringFromID(uint32_t id) const = 0;
    // Instance IDs of the controller's state machine behaviours.
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const = 0;
    // The behaviour ranges per state or state machine and layer; null without any.
    virtual const StateMachineBehaviourDescription* GetBehaviourRanges() const = 0;
    virtual bool IsThreadSafe() const = 0;
    // An override controller's override pairs; null here.
    virtual const dynamic_array<AnimationClipOverride>* GetOverrideClips() const { return nullptr; }
    // Links this controller to the users list of every live clip it plays (the old links go).
    virtual void RegisterClipUsers();
    // References may name destroyed clips.
    virtual dynamic_array<PPtr<AnimationClip>> GetAnimationClips() const = 0;

    DependentsList& GetUsers() { return m_Users; }
    DependentsList& GetClipUsers() { return m_ClipUsers; }
    CallbackHandleList& GetCallbackHandleList() { return m_Handles; }

protected:
    ~RuntimeAnimatorController() override {}
    // The clean-up before destruction: the users hear "OnDidModifyAnimatorController", then both
    // lists are cleared and the listeners hear that the controller goes.
    void CleanupOnUnregister() override;

    DependentsList m_Users;
    DependentsList m_ClipUsers;
    CallbackHandleList m_Handles;
};
