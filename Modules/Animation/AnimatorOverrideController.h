#pragma once
// A controller that plays its base controller's state machines and parameters with some of the
// base's clips replaced by others. Structural queries go to the base; the clip queries answer
// with the replacements applied, from caches built on the first query after a change. A base
// that does not resolve (missing, or a chain of override controllers that loops) is no error:
// the clip lists are empty and the runtime data is null. Main thread.
//
// Stored fields, after m_Name: m_Controller, m_Clips (m_OriginalClip, m_OverrideClip).

#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

// One replacement: the base's clip and the clip played in its place.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class AnimatorOverrideController final : public RuntimeAnimatorController
{
    TRELM_DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    TRELM_DECLARE_SERIALIZE(AnimatorOverrideController)
public:
    explicit AnimatorOverrideController(MemLabelId label);
    // Persistent class ID 221, module "Animation".
    static void RegisterClass();

    // --- Object ----------------------------------------------------------------------------
    // Links to the base's users, tells this controller's users it changed and builds the set
    // bindings when none are cached.
    void AwakeFromLoad(int mode) override;

    // --- Controller interface --------------------------------------------------------------
    const orvane::ControllerConstant* GetAsset(bool forPlaying) override;
    orvane::AnimationSetBindings* GetAnimationSetBindings() override;
    // The effective clips: the base's in its order, each replaced by its first live override.
    dynamic_array<int32_t> GetAnimationClipIDs() const override;
    core::string StringFromID(uint32_t id) const override;
    // The base's; an empty list without a base.
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override;
    const StateMachineBehaviourDescription* GetBehaviourRanges() const override;
    bool IsThreadSafe() const override;
    const dynamic_array<AnimationClipOverride>* GetOverrideClips() const override { return &m_Clips; }
    // Per original clip (ascending instance IDs) its override, or 0 without one.
    dynamic_array<PPtr<AnimationClip>> GetAnimationClips() const override;

    // --- Own operations --------------------------------------------------------------------
    // Rebuilds the caches and the set bindings; without a playable base the override records
    // are dropped and the set bindings stay null.
    void BuildSetBindings();
    void ClearCaches();
    // The base's clip instance IDs, sorted, without repeats.
    const dynamic_array<int32_t>& GetOriginalClipIDs() const;

    // --- Building (the data builder, tests) ------------------------------------------------
    // Each replaces its part; the caller ends with AwakeFromLoad.
    void SetController(PPtr<RuntimeAnimatorController> controller);
    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    void SetClips(const dynamic_array<AnimationClipOverride>& clips);
    bool HasAnimationSetBindings() const { return m_SetBindings != nullptr; }

    // The base's "OnDidModifyAnimatorController", a clip's "OnDidModifyMotion" or
    // "OnDidDeleteMotion": the caches go and the users hear the controller changed.
    void OnChanged();

protected:
    ~AnimatorOverrideController() override;
    void CleanupOnUnregister() override;

private:
    // The base when it resolves and the chain of override bases below it ends in a controller
    // of another kind; null otherwise.
    RuntimeAnimatorController* ResolveBase() const;
    void DestroySetBindings();

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    orvane::AnimationSetBindings* m_SetBindings = nullptr;
    orvane::memory::HeapAllocator m_HeapAllocator;
    DependentsList m_BaseUser; // this controller among the base's users
    mutable dynamic_array<int32_t> m_OriginalClips;
    mutable dynamic_array<int32_t> m_EffectiveClips;
};
