// The animator's two evaluations over the outputs that feed it: the root-motion pass (root
// motion, the root's curves and the gravity weight) and the animation pass (everything else), the
// outputs mixed by weight into the avatar workspace, and the frame's movement in world space.

#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarKernels.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanPoseBlend.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <cmath>

using namespace orvane;

namespace
{
// Evaluates the playables that feed an animator in two passes that share one mix loop,
// EvaluateOutputs. PreparePassInput splits the bound values between the passes through m_PassMask:
// the root curves and the gravity weight for one, the rest for the other. Each pass wraps the
// avatar workspace's buffers in a result node and hands the loop a PassSteps object, which resets,
// fills and blends node states around each playable's evaluation. The root-motion pass then turns
// the blended motion into m_RootMotion. Both passes need a valid data set and a pass mask, and
// return early without them.
constexpr float kNormalizeEpsilon = 1e-30f;

float4 NormalizedOrIdentity(const float4& q)
{
    // Dot4 gives the squared length, so the epsilon is compared with a square. (0, 0, 0, 2) has 4
    // and normalizes to (0, 0, 0, 1); an all-zero quaternion would divide by zero and becomes the
    // identity instead, as does one holding NaN, since the comparison is then false.
    return Dot4(q, q) > kNormalizeEpsilon ? QuaternionNormalize(q) : float4{ 0, 0, 0, 1 };
}

// The steps one pass runs around each output's evaluation.
struct PassSteps
{
    // Optional: only the root-motion pass overrides it. It runs ahead of Before, while the
    // evaluation state still holds what the previous output left.
    virtual void Capture(AnimationPlayable&) {}
    virtual void Before(AnimationNodeState& state, int32_t port) = 0;
    // Blends state into accumulated. The loop also calls it once at the end with the accumulation
    // as the source and the pass result as the target, so it must work for both.
    virtual void Mix(const AnimationNodeState& state, AnimationNodeState& accumulated, float weight) = 0;
    virtual void After(AnimationNodeState& state) = 0;

protected:
    // Protected and not virtual: the step objects live on the stack of the pass that made them and
    // cannot be deleted through this base.
    ~PassSteps() = default;
};

// Every value the pass produces that the playables left unwritten, from the defaults.
void FillUnwritten(AnimationNodeState& state, const ValueArrayMask& passMask, const ValueArray& defaults)
{
    // Take values A, B and C with A written and a pass mask of A and B. Inverting gives B and C,
    // the pass mask leaves B, and B gets its default. The last invert leaves A and C marked: B
    // holds a usable value but still reads as unwritten, and C, outside the pass, reads as
    // written.
    ValueArrayMask& mask = *state.m_ValueMask;
    InvertValueArrayMask(mask);
    AndValueArrayMask(passMask, mask);
    CopyValueArrayMasked(defaults, *state.m_Values, mask);
    InvertValueArrayMask(mask);
}

using PassSlot = void (AnimationPlayable::*)(const AnimationPlayableBindingContext&, const AnimationPlayableInput&, AnimationPlayableStream&);

void EvaluateOutputs(const AnimatorJob& job, const AnimationPlayableBindingContext& context, AnimationPlayableInput& input, AnimationNodeState& result,
                     PassSteps& steps, PassSlot slot)
{
    // One output at exactly full weight is evaluated straight into the result, with no temporary
    // nodes and no blend. A lone output at weight 0.5 still takes the mixing path, or its weight
    // would be lost.
    const bool single = job.inputs.size() == 1 && job.inputs[0].weight == 1.0f;
    memory::HeapAllocator temporary(kMemTempJobAlloc);
    AnimationNodeState* evaluation = single ? &result : CreateAnimationNodeState(*context.valueConstant, context.isHuman, false, temporary);
    AnimationNodeState* accumulated = single ? nullptr : CreateAnimationNodeState(*context.valueConstant, context.isHuman, false, temporary);
    if (evaluation == nullptr || (!single && accumulated == nullptr))
    {
        // Only the mixing path gets here, when at least one of its two nodes could not be created,
        // so either pointer may be null.
        DestroyAnimationNodeState(evaluation == &result ? nullptr : evaluation, temporary);
        DestroyAnimationNodeState(accumulated, temporary);
        return;
    }
    // The accumulation starts empty: a mix's first output blends over the binding defaults.
    if (!single)
    {
        SetValueArrayMask(*accumulated->m_ValueMask, false);
        ResetNodeMotionOutput(*accumulated);
    }
    // Cleared only after an output has been evaluated. With a destroyed playable in front of a
    // live one, the live one still counts as first and blends over the binding defaults.
    bool first = true;
    for (const AnimatorJobInput& entry : job.inputs)
    {
        // A playable destroyed since the job was made is skipped.
        AnimationPlayable* playable = entry.ResolveAnimation();
        if (playable == nullptr)
            continue;
        // The same test as in PrepareJobAllocations, repeated so that a playable that changed
        // since then has its memory before the slot runs on it.
        if (playable->NeedsAllocation() || !playable->IsAllocated() || playable->IsSubtreeChanged())
            Animator::RefreshPlayableAllocations(*playable, context);
        steps.Capture(*playable);
        if (!single)
        {
            // Later outputs are handed the accumulation so far as their defaults; the first gets
            // null.
            input.defaultValues = first ? nullptr : accumulated->m_Values;
            // Port 1 goes on from what the outputs before it made.
            if (entry.sourcePort == 1 && !first)
                CopyAnimationNodeState(*accumulated, *evaluation, context.isHuman, HumanPoseFullMask());
        }
        // Must follow the copy above: the steps reset the state for port 0 and leave it alone for
        // other ports, so what was copied for port 1 survives.
        steps.Before(*evaluation, entry.sourcePort);
        AnimationPlayableStream stream{ *evaluation };
        (playable->*slot)(context, input, stream);
        // Comes before Mix, so that the blend reads defaults instead of leftovers where the
        // playable wrote nothing.
        steps.After(*evaluation);
        if (!single)
            steps.Mix(*evaluation, *accumulated, entry.weight);
        first = false;
    }
    if (!single)
    {
        // The input belongs to the caller and outlives this call, while the accumulation it points
        // into is destroyed below.
        input.defaultValues = nullptr;
        steps.Mix(*accumulated, result, 1.0f);
        DestroyAnimationNodeState(evaluation, temporary);
        DestroyAnimationNodeState(accumulated, temporary);
    }
}
} // namespace

// Null when the handle no longer resolves or names something that is not an AnimationPlayable.
// While it resolves to the pointer stored with the entry, the stored cast is returned and the
// dynamic_cast is spared.
AnimationPlayable* AnimatorJobInput::ResolveAnimation() const
{
    Playable* playable = source.Resolve();
    if (playable == nullptr)
        return nullptr;
    // A live handle still names the object it was made for.
    return playable == resolved ? animation : dynamic_cast<AnimationPlayable*>(playable);
}

void Animator::RefreshPlayableAllocations(AnimationPlayable& playable, const AnimationPlayableBindingContext& context)
{
    // Deallocate runs even when only NeedsAllocation asked for this, so memory made for earlier
    // bindings is released before the new is made.
    if (playable.NeedsAllocation() || !playable.IsAllocated())
    {
        playable.Deallocate();
        playable.Allocate(context);
    }
    // Descends into every input that is there, whatever its own flags say, so a stale node below
    // an allocated one is found. No visited nodes are remembered, so the graph must be free of
    // cycles.
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
        if (AnimationPlayable* input = playable.GetEffectiveInput(i))
            RefreshPlayableAllocations(*input, context);
    // Cleared last, once the whole subtree has been walked.
    playable.SetSubtreeChanged(false);
}

// Allocates ahead of the passes, so that their loop normally finds its playables ready.
void Animator::PrepareJobAllocations(const AnimatorJob& job)
{
    if (!m_AvatarDataSet.valid || m_EvaluationConstant.valueConstant == nullptr)
        return;
    for (const AnimatorJobInput& entry : job.inputs)
        if (AnimationPlayable* playable = entry.ResolveAnimation())
            if (playable->NeedsAllocation() || !playable->IsAllocated() || playable->IsSubtreeChanged())
                RefreshPlayableAllocations(*playable, m_EvaluationConstant);
}

void Animator::SetPassDeltaTime(float deltaTime)
{
    // ProcessRootMotionPass copies this into the motion output and divides by it for the
    // velocities, so it has to be set before that pass.
    if (m_AvatarDataSet.input != nullptr)
        m_AvatarDataSet.input->m_DeltaTime = deltaTime;
}

AnimationPlayableInput Animator::PreparePassInput(bool rootMotionPass, bool& gravityMask)
{
    AnimationPlayableInput input;
    gravityMask = false;
    const bool m = rootMotionPass;
    if (m_PassMask != nullptr)
    {
        // For the root-motion pass the mask starts all off and the root and gravity go on; for the
        // animation pass it starts all on and those two go off. Together the passes cover each
        // value once.
        SetValueArrayMask(*m_PassMask, !m);
        BindingMaskSet(m_EvaluationConstant.rootIndex, *m_PassMask, m);
        const int32_t gravity = m_SetBindings != nullptr && m_SetBindings->m_AnimationSet != nullptr ? m_SetBindings->m_AnimationSet->m_GravityWeightIndex : -1;
        // The index is -1 without a set; the upper check keeps it inside the mask's floats.
        if (gravity >= 0 && uint32_t(gravity) < m_PassMask->m_FloatCount)
        {
            m_PassMask->m_FloatValues[gravity] = m;
            gravityMask = m;
        }
    }
    // The root-motion pass asks for floats only for the gravity weight; the animation pass for all.
    input.valuesPresent = rootMotionPass ? gravityMask : true;
    input.motionRequested = rootMotionPass && m_ApplyRootMotion;
    input.humanPoseRequested = !rootMotionPass && m_EvaluationConstant.isHuman;
    input.bodyMask = HumanPoseFullMask();
    input.targetIndex = m_AvatarDataSet.input != nullptr ? m_AvatarDataSet.input->m_TargetIndex : -1;
    return input;
}

// With the mask gone both passes return at their first check until a new one is made.
void Animator::ReleasePassInput()
{
    DestroyValueArrayMask(m_PassMask, m_Allocator);
    m_PassMask = nullptr;
}

void Animator::ProcessRootMotionPass(const AnimatorJob& job)
{
    // Reset ahead of the checks, so an early return cannot leave the movement of the previous
    // frame behind.
    m_RootMotion = AnimatorRootMotion();
    AnimatorAvatarDataSet& set = m_AvatarDataSet;
    const AnimationPlayableBindingContext& context = m_EvaluationConstant;
    if (!set.valid || context.valueConstant == nullptr || set.workspace->m_Values == nullptr || m_PassMask == nullptr)
        return;
    bool gravityMask = false;
    AnimationPlayableInput input = PreparePassInput(true, gravityMask);
    AvatarWorkspace& workspace = *set.workspace;
    // The node borrows the workspace's buffers, so results land there directly. The human poses
    // are null because this pass does not produce them.
    AnimationNodeState result{ workspace.m_Values, workspace.m_ValueMask, workspace.m_MotionOutput, false, nullptr, nullptr, false };
    // Only root motion and a human read the motion output: otherwise its lines stay untouched.
    const bool motionRead = input.motionRequested || context.isHuman;
    if (motionRead)
        MotionOutputReset(*result.m_MotionOutput);
    SetValueArrayMask(*result.m_ValueMask, false);

    const bool rootCurves = context.hasRootMotionCurves;
    const ValueArrayMask& passMask = *m_PassMask;
    const ValueArray& defaults = *context.defaultValues;
    struct RootMotionSteps final : PassSteps
    {
        const AnimationPlayableBindingContext& context;
        const ValueArrayMask& passMask;
        const ValueArray& defaults;
        bool rootCurves, gravity, applyRootMotion, motionRead;
        RootMotionSteps(const AnimationPlayableBindingContext& c, const ValueArrayMask& p, const ValueArray& d, bool r, bool g, bool a, bool m)
            : context(c), passMask(p), defaults(d), rootCurves(r), gravity(g), applyRootMotion(a), motionRead(m) {}
        void Capture(AnimationPlayable& playable) override
        {
            if (playable.IsCaptureNeeded())
                playable.CaptureOutput(context, nullptr);
        }
        void Before(AnimationNodeState& state, int32_t port) override
        {
            if (port != 0)
                return;
            // When nobody reads the motion output it is enough to mark it invalid.
            if (motionRead)
                ResetNodeMotionOutput(state);
            else
                state.m_MotionValid = false;
            if (rootCurves || gravity)
                SetValueArrayMask(*state.m_ValueMask, false);
        }
        void Mix(const AnimationNodeState& state, AnimationNodeState& accumulated, float w) override
        {
            if (applyRootMotion)
            {
                MotionOutputBlend(*accumulated.m_MotionOutput, *state.m_MotionOutput, context.isHuman, HumanPoseFullMask(), w);
                // Once one output brought valid motion, the accumulation stays valid.
                accumulated.m_MotionValid = accumulated.m_MotionValid || state.m_MotionValid;
            }
            if (rootCurves)
                BindingLayerBlend(context.rootIndex, defaults, *state.m_Values, *state.m_ValueMask, false, *accumulated.m_Values, w,
                                  *accumulated.m_ValueMask);
            if (gravity)
            {
                ClearFloatMask(*accumulated.m_ValueMask);
                ValueArrayLayerBlendFloats(defaults, *state.m_Values, *state.m_ValueMask, false, *accumulated.m_Values, *accumulated.m_ValueMask, w);
            }
        }
        void After(AnimationNodeState& state) override
        {
            if (rootCurves || gravity)
                FillUnwritten(state, passMask, defaults);
        }
    } steps(context, passMask, defaults, rootCurves, gravityMask, input.motionRequested, motionRead);
    EvaluateOutputs(job, context, input, result, steps, &AnimationPlayable::ProcessRootMotion);
    // The root curves and gravity weight are already in the workspace here; only m_RootMotion
    // stays at its reset value.
    if (!input.motionRequested)
        return;

    const AvatarConstant& avatar = *set.constant;
    AvatarMemory& memory = *set.memory;
    MotionOutput& motion = *result.m_MotionOutput;
    motion.m_DeltaTime = set.input->m_DeltaTime;
    EvaluateHumanRootMotion(avatar, *set.input, memory, *set.output, workspace);
    const float s = context.isHuman ? avatar.m_HumanConstant->m_HumanScale : 1.0f;
    // Scaled in place, which is why targetPosition below multiplies by S alone while the delta and
    // the pivot still take s.
    motion.m_TargetX.t = ToFloat3(ToFloat4(motion.m_TargetX.t) * s);
    // Copies taken before ApplyAvatarRootMotion receives the memory, so every result below uses
    // the transform the step started from.
    const float4 P = ToFloat4(memory.m_AvatarX.t);
    const float4 R = memory.m_AvatarX.q;
    const float4 S = ToFloat4(memory.m_AvatarX.s);
    const float dt = motion.m_DeltaTime;
    const float4 t = motion.m_DeltaT;
    const float4 q = NormalizedOrIdentity(motion.m_DeltaQ);
    // With no rotation, S of 1, s of 0.5 and t of (0, 0, 2) the step is (0, 0, 1); at a dt of 0.5
    // the velocity below is (0, 0, 2).
    m_RootMotion.deltaPosition = QuaternionRotate(R, t * s * S);
    m_RootMotion.deltaRotation = q;
    // A zero step has no rate: both velocities keep their reset values.
    if (dt != 0.0f)
    {
        m_RootMotion.velocity = QuaternionRotate(R, (t * (s / dt)) * S);
        const float4 v{ q.x, q.y, q.z, 0 };
        // The vector part's length is the sine of half the angle. A quarter turn about y has
        // length 0.7071, asin gives pi/4, doubled pi/2, and over 0.5 seconds that is pi radians a
        // second. A zero length yields a zero axis, and the min keeps rounding above 1 from making
        // asin return NaN.
        const float length = Length3(v);
        const float4 axis = length > 0.0f ? v * (1.0f / length) : float4{};
        m_RootMotion.angularVelocity = QuaternionRotate(R, axis * (2.0f * std::asin(std::min(length, 1.0f)) / dt));
    }
    ApplyAvatarRootMotion(avatar, *set.input, workspace, memory, *set.output);
    m_RootMotion.pivotPosition = P + QuaternionRotate(R, memory.m_Pivot * s * S);
    m_RootMotion.targetPosition = P + QuaternionRotate(R, ToFloat4(motion.m_TargetX.t) * S);
    m_RootMotion.targetRotation = NormalizedOrIdentity(QuaternionMultiply(R, motion.m_TargetX.q));
}

void Animator::ProcessAnimationPass(const AnimatorJob& job)
{
    AnimatorAvatarDataSet& set = m_AvatarDataSet;
    const AnimationPlayableBindingContext& context = m_EvaluationConstant;
    if (!set.valid || context.valueConstant == nullptr || set.workspace->m_Values == nullptr || m_PassMask == nullptr)
        return;
    // Filled because PreparePassInput reports it; it is always false for this pass.
    bool gravityMask = false;
    AnimationPlayableInput input = PreparePassInput(false, gravityMask);
    AvatarWorkspace& workspace = *set.workspace;
    AnimationNodeState result{ workspace.m_Values, workspace.m_ValueMask, workspace.m_MotionOutput, false, workspace.m_HumanPose[0],
                               workspace.m_HumanPose[1], false };
    struct AnimationSteps final : PassSteps
    {
        const AnimationPlayableBindingContext& context;
        const ValueArrayMask& passMask;
        const ValueArray& defaults;
        AnimationSteps(const AnimationPlayableBindingContext& c, const ValueArrayMask& p, const ValueArray& d) : context(c), passMask(p), defaults(d) {}
        void Before(AnimationNodeState& state, int32_t port) override
        {
            if (port != 0)
                return;
            // Also drops the marks of the output evaluated before, as the mixing path reuses one
            // evaluation node.
            SetValueArrayMask(*state.m_ValueMask, false);
            if (context.isHuman)
                ResetNodeHumanPoses(state);
        }
        void Mix(const AnimationNodeState& state, AnimationNodeState& accumulated, float w) override
        {
            // An output without a valid pose leaves the accumulated pose as it was, but its other
            // values are still blended.
            if (context.isHuman && state.m_HumanPoseValid && state.m_HumanPose != nullptr && accumulated.m_HumanPose != nullptr)
            {
                HumanPoseBlend(*accumulated.m_HumanPose, *state.m_HumanPose, HumanPoseFullMask(), w);
                accumulated.m_HumanPoseValid = true;
            }
            ValueArrayLayerBlend(defaults, *state.m_Values, *state.m_ValueMask, false, *accumulated.m_Values, *accumulated.m_ValueMask, w);
        }
        // Unconditional, unlike in the root-motion pass, since this pass requests values every
        // time.
        void After(AnimationNodeState& state) override { FillUnwritten(state, passMask, defaults); }
    } steps(context, *m_PassMask, *context.defaultValues);
    EvaluateOutputs(job, context, input, result, steps, &AnimationPlayable::ProcessAnimation);
}
