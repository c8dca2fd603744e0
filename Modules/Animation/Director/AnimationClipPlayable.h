#pragma once
// AnimationClipPlayable: samples one animation clip at its local time. The root-motion pass
// samples the clip (and, for root motion, the previous time) and computes the motion record; the
// pose pass writes the sampled values (as differences to the clip's reference when additive) and,
// for a human clip, the human pose with its foot IK flag. It also reports the clip's event window
// of the update.

#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/CallbackHandle.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/orvane/ClipRootMotion.h"

namespace orvane
{
struct AnimationSetClip;
struct ClipMemory;
struct ClipMuscleConstant;
struct ClipOutput;
struct ValueArray;
}

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    // The kind-of-node values of a clip playable and of a blend tree's clip input.
    enum NodeKind : int32_t
    {
        kClipNode = 3,
        kBlendTreeClipNode = 7
    };

    explicit AnimationClipPlayable(int32_t kind = 0);
    ~AnimationClipPlayable() override;

    // --- Playable slots ------------------------------------------------------------------------
    // The script class "AnimationClipPlayable".
    ScriptingClassPtr GetScriptingClass() const override;
    Object* GetAsset() const override;
    // Both keep the local time before them in previousLocalTime (UpdateTime only when the time
    // was not set this frame).
    void SetTime(double time) override;
    void UpdateTime(double dt) override;

    // --- Animation passes ----------------------------------------------------------------------
    void ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    void ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    void GatherAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void GatherClipPlayables(dynamic_array<AnimationClipPlayable*>& playables) override;
    void CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight) override;
    // Takes the clip's runtime data from the context's clip list and makes the sampling memory.
    void Allocate(const AnimationPlayableBindingContext& context) override;
    void Deallocate() override;
    void SetEventWeight(float weight) override { m_LastEventWeight = weight; }

    // A different clip asks for new data: the playable and its animation root are marked.
    void SetClip(AnimationClip* clip);
    AnimationClip* GetClip() const { return m_Clip; }

    float GetPreviousLocalTime() const { return m_PreviousLocalTime; }
    void SetPreviousLocalTime(float time) { m_PreviousLocalTime = time; }
    float GetNormalizedTime() const { return m_NormalizedTime; }
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    bool IsMirror() const { return m_Mirror != 0; }
    void SetMirror(bool mirror) { m_Mirror = mirror ? 1 : 0; }
    float GetCycleOffset() const { return m_CycleOffset; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply ? 1 : 0; }
    // A normalised window set from outside; a negative start leaves the local times in charge.
    void SetEventWindow(float from, float to);
    float GetEventFromTime() const { return m_EventFromTime; }
    float GetEventToTime() const { return m_EventToTime; }
    // Overrides the clip's loop flag from the next allocation on.
    void OverrideLoopTime(bool loop);
    bool GetLoopTime() const { return m_LoopTime != 0; }
    // The state data copied into every event window.
    void SetEventStateInfo(const AnimatorStateInfo& info) { m_EventStateInfo = info; }
    int32_t GetNodeKind() const { return m_NodeKind; }
    void SetNodeKind(int32_t kind) { m_NodeKind = kind; }

private:
    // The clip seconds of a normalised time, with its whole cycles.
    float ClipSeconds(float normalizedTime, float& normalizedOut, float& cyclesOut) const;
    float ClipLength() const;
    orvane::ClipInput MakeClipInput() const;
    void Sample(int32_t pair, float normalizedTime);
    // The clip's handle: its data changing or going drops the sampling data made from it (and a
    // destroyed clip is forgotten).
    static void OnClipChanged(void* userData, int32_t code);

    struct SamplePair
    {
        orvane::ClipMemory* memory = nullptr;
        orvane::ClipOutput* output = nullptr;
    };

    // Sampling data, made at allocation.
    const orvane::ClipMuscleConstant* m_Constant = nullptr;
    const orvane::AnimationSetClip* m_Maps = nullptr;
    SamplePair m_Samples[2]; // current, previous
    orvane::RootMotionState* m_RootState = nullptr;
    orvane::ValueArray* m_ReferenceValues = nullptr; // the additive reference

    float m_NormalizedTime = 0;
    uint8_t m_MotionSampled = 0;
    float m_PreviousLocalTime = 0;
    float m_LastEventWeight = 0;
    float m_TimeScale = 1.0f;
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0;
    uint8_t m_ApplyFootIK = 1;
    float m_EventFromTime = -1.0f;
    float m_EventToTime = -1.0f;
    uint8_t m_LoopTime = 0;
    AnimatorStateInfo m_EventStateInfo{};
    AnimationClip* m_Clip = nullptr;
    CallbackHandle m_ClipHandle;
    uint8_t m_IsHuman = 1;
    uint8_t m_HasRootMotionCurves = 0;
    uint8_t m_MovesRoot = 0;
    uint8_t m_LoopTimeOverridden = 0;
    uint8_t m_LoopTimeOverride = 0;
    int32_t m_NodeKind = kClipNode;
};
