#pragma once
// Animation: the legacy animation component. It plays clips by name on its game object's
// hierarchy and components, one AnimationState per clip (made on first use) plus queued clones,
// advances them from the animation manager every frame, blends them by layer and weight and
// writes the values through its bound curves. It may skip updating while none of its renderers
// is visible.
//
//   Object ......... Reset, AwakeFromLoad, CleanupBeforeDestroy, Deactivate, manager membership
//   Stored form .... version 3 (culling 2 and 3 read as 1, version 2's "m_AnimateOnlyIfVisible")
//   States ......... EnsureStates, GetState, IsPlaying, IsPlayingAny
//   Playing ........ Play, PlayDefault, PlayState, CrossFade and their queued forms, Stop
//   Frame .......... UpdateAnimation, Sample (AnimationSampling.cpp: SampleInternal and its steps)
//   Culling ........ the renderers whose visibility lets it update
//
// Main thread only.

#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class CurveIDLookup;
class Renderer;
class Transform;

// Aligned to a line, so the fields a frame reads fill exactly the object's second and third lines.
class alignas(64) Animation : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(Animation, Behaviour)
    TRELM_DECLARE_SERIALIZE(Animation)
public:
    static constexpr int32_t kClassID = 111;
    static constexpr int kMaxActiveStates = 32;

    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kQueue = 1,
        kStopAll = 4
    };
    enum CullingType : int32_t
    {
        kAlwaysAnimate = 0,
        kBasedOnRenderers = 1
    };
    enum DirtyBits : uint32_t
    {
        kRebuildBoundCurves = 1,
        kResortStates = 2
    };

    explicit Animation(MemLabelId label);
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    // --- Object -----------------------------------------------------------------------------
    void Reset() override;
    void AwakeFromLoad(int mode) override;
    // Before the component goes: its states, manager membership, renderers and bindings.
    void CleanupBeforeDestroy();
    void CleanupOnUnregister() override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- States -----------------------------------------------------------------------------
    void EnsureStates();
    // Accepts legacy clips; warns about any other.
    bool CheckLegacyClip(const AnimationClip& clip) const;
    AnimationState* GetState(const char* name);
    int GetStateCount();
    // Null outside [0, count).
    AnimationState* GetStateAtIndex(int index);
    bool IsPlaying(const char* name);
    bool IsPlayingAny() const;

    // --- Playing ----------------------------------------------------------------------------
    // False (with the error) when no state has the name.
    bool Play(const char* name, int32_t playMode);
    bool PlayDefault(int32_t playMode);
    void PlayState(AnimationState& state, int32_t playMode);
    bool CrossFadeByName(const char* name, int32_t playMode, float fadeLength);
    bool QueueCrossFadeByName(const char* name, bool startNow, int32_t playMode, float fadeLength);
    bool CrossFade(AnimationState& target, int32_t playMode, bool dropQueued, float fadeLength);
    bool QueueCrossFade(AnimationState& state, bool startNow, int32_t playMode, float fadeLength);
    AnimationState* CloneQueuedState(AnimationState& state);
    void Stop();

    // --- Frame ------------------------------------------------------------------------------
    // time: the time manager's current time. The component may destroy itself (an event).
    void UpdateAnimation(double time);
    void Sample();

    // --- Culling ----------------------------------------------------------------------------
    void RebuildCullingRenderers();
    void ClearCullingRenderers();
    static void OnRendererVisibilityEvent(void* userData, Object* sender, int event);
    void RecomputeVisibility();
    void SetVisible(bool visible);

    // --- Settings ---------------------------------------------------------------------------
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool physics);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    // Drops every state (they are made again from the new list).
    void SetClips(const dynamic_array<PPtr<AnimationClip>>& clips);

    // For the sampling and its tests.
    const dynamic_array<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const dynamic_array<AnimationState*>& GetStates() const { return m_States; }
    const dynamic_array<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }
    // Start fetching the component itself (the fields a frame reads), and (once it is near) the
    // arrays UpdateAnimation reads first; neither changes anything.
    void PrefetchObject() const;
    void PrefetchUpdateData() const;
    // Once the arrays are near: the states and the objects the bound curves write.
    void PrefetchTargets() const;
    // Once the targets are near: the header (and a small hierarchy's slots) of each animated
    // transform's hierarchy.
    void PrefetchHierarchies() const;

protected:
    ~Animation() override;

private:
    struct QueuedAnimation
    {
        int32_t playMode;
        int32_t reserved; // always 0
        float fadeLength;
        AnimationState* state;
    };

    void DeleteStates();
    void DestroyState(size_t index);
    void UpdateQueuedAnimations(bool& needsSampling);
    void ComputeQueueWaitTimes(int32_t layer, float& allLayers, float& sameLayer) const;
    void ReportMissingState(const char* name) const;
    void ReportForeignState(const AnimationState& state) const;
    double CurrentTime() const;

    // AnimationSampling.cpp
    void SampleInternal();
    bool ValidateBoundCurves();
    void RebuildBoundCurves();
    bool UpdateActiveStates();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void QueueTransformChanges();
    void SortStates();
    uint64_t TransformChangeMask() const;

    // The header's line holds only fields a frame leaves unread, so a frame without events
    // reads none of it (whatever size the object's base has).
    bool m_PlayAutomatically;
    uint8_t m_Visible;
    int32_t m_WrapMode;
    int32_t m_CullingType;
    PPtr<AnimationClip> m_Animation;
    // The one block behind m_BoundCurves (and their active-state masks), m_AffectedTransforms
    // (after their count) and the states' curve tables.
    void* m_FrameBlock;
    // What every frame reads fills the object's second and third lines, in the order a frame
    // reads it: the manager walks thousands of components, each a few cache lines it fetches.
    alignas(64) ListNode<Animation> m_ManagerNode;
    dynamic_array<AnimationState*> m_States;
    // Two bits (DirtyBits), narrowed so the two bytes after it fit in the line.
    uint16_t m_DirtyMask;
    bool m_AnimatePhysics;
    // m_Queue holds entries: a frame asks this byte, not the array.
    uint8_t m_Queued;
    int32_t m_ActiveStateCount;
    // The object registry's unregistration count when the bound targets were last known alive.
    uint64_t m_TargetsCheckedAt;
    dynamic_array<BoundCurve> m_BoundCurves;
    // m_States' storage while it holds at most two states (most components), in the lines a
    // frame reads anyway.
    AnimationState* m_InlineStates[2];
    // The first active state ends the object's third line: a frame with one playing state
    // reads two lines of the object (its second and third).
    AnimationState* m_ActiveStates[kMaxActiveStates];
    dynamic_array<QueuedAnimation> m_Queue;
    // Its elements lie in the binding block after their count, where a frame reads them.
    dynamic_array<Transform*> m_AffectedTransforms;
    dynamic_array<Renderer*> m_CullingRenderers;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
};
