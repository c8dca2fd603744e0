/*
 * Blends its inputs as layers, each over the result of those below it, once for root motion and
 * once for the pose. Allocate gives every layer its own node state, a value mask built from its
 * skeleton mask and a root-motion flag, plus one scratch array shared by all. Evaluate runs each
 * input into its layer's state, and a step function for the pass masks that state and blends it
 * into the caller's stream. The layer records follow the input count; a change of count or masks
 * asks for reallocation, and blending needs buffers that match the current count.
 */
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanPoseBlend.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"

namespace
{
// The hand bits of a body mask: bits 28 and 29 of its second word.
constexpr int32_t kLeftHandBit = 32 + 28;
constexpr int32_t kRightHandBit = 32 + 29;

// What a layer blends over where the stream holds nothing yet: the child's defaults, else the
// context's, else (neither given) the scratch values.
const orvane::ValueArray& LayerBase(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child, const orvane::ValueArray& fallback)
{
    if (child.defaultValues != nullptr)
        return *child.defaultValues;
    // The fallback depends on the caller: the destination's own values for the float and pose
    // blends, the scratch for the root binding.
    return context.defaultValues != nullptr ? *context.defaultValues : fallback;
}

// Finds the mask flag that belongs to a bound value. Types without a case, floats among them, give
// null; BuildLayerMask then leaves their flag set, so a skeleton mask does not hold back float
// curves.
bool* MaskEntry(orvane::ValueArrayMask& mask, const orvane::ValueConstant& value)
{
    switch (value.m_Type)
    {
        case orvane::kIntType: return &mask.m_IntValues[value.m_Index];
        case orvane::kPositionType: return &mask.m_PositionValues[value.m_Index];
        case orvane::kQuaternionType: return &mask.m_QuaternionValues[value.m_Index];
        case orvane::kScaleType: return &mask.m_ScaleValues[value.m_Index];
        default: return nullptr;
    }
}

const orvane::Human* HumanOf(const AnimationPlayableBindingContext& context)
{
    // Null without an avatar; PoseLayerStep then treats both hands as absent.
    return context.avatar != nullptr ? context.avatar->m_HumanConstant.Get() : nullptr;
}
} // namespace

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable(int32_t kind)
    : AnimationPlayable(kind), m_LayerStreams(kMemDynamicArray), m_Layers(kMemDynamicArray)
{
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    // Deallocate leaves the skeleton masks alone, since they are layer settings that must survive
    // a reallocation. They are therefore freed separately here.
    Deallocate();
    FreeSkeletonMasks();
}

ScriptingClassPtr AnimationLayerMixerPlayable::GetScriptingClass() const
{
    return AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationLayerMixerPlayable);
}

void AnimationLayerMixerPlayable::Destroy()
{
    FreeSkeletonMasks();
    AnimationPlayable::Destroy();
}

void AnimationLayerMixerPlayable::FreeSkeletonMasks()
{
    for (LayerRecord& layer : m_Layers)
    {
        orvane::DestroySkeletonMask(layer.skeletonMask, m_Allocator);
        // Nulled because this runs again in the destructor after Destroy; the same mask must not
        // be released twice.
        layer.skeletonMask = nullptr;
    }
}

// --- Layers --------------------------------------------------------------------------------------

void AnimationLayerMixerPlayable::SetInputCount(int32_t count)
{
    Playable::SetInputCount(count);
    EnsureLayerCount();
}

void AnimationLayerMixerPlayable::SetInputWeight(int32_t index, float weight)
{
    // The weight is kept twice: Evaluate blends by the input's weight, while
    // CollectAnimationEvents tests the record's. The records are matched to the inputs again after
    // the base call, so the index check sees the current count.
    EnsureLayerCount();
    Playable::SetInputWeight(index, weight);
    EnsureLayerCount();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].weight = weight;
}

bool AnimationLayerMixerPlayable::ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort)
{
    if (!AnimationPlayable::ConnectInput(source, inputPort, sourceOutputPort))
        return false;
    // A refused connection returns above and leaves the layers as they are.
    EnsureLayerCount();
    return true;
}

void AnimationLayerMixerPlayable::EnsureLayerCount()
{
    // Going from 3 inputs to 1 frees the masks of layers 1 and 2 before the resize, because the
    // records hold plain pointers that would otherwise be lost. Growing skips that loop and
    // appends default records. Either way the buffers no longer match the count, hence the mark.
    const size_t count = size_t(GetInputCount());
    if (m_Layers.size() == count)
        return;
    for (size_t i = count; i < m_Layers.size(); ++i)
        orvane::DestroySkeletonMask(m_Layers[i].skeletonMask, m_Allocator);
    m_Layers.resize_initialized(count, LayerRecord());
    MarkForReallocation();
}

// Writes the record only. The blend strength in Evaluate comes from the input weight, which this
// leaves unchanged.
void AnimationLayerMixerPlayable::SetLayerWeight(int32_t index, float weight)
{
    EnsureLayerCount();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].weight = weight;
}

void AnimationLayerMixerPlayable::SetLayerAdditive(int32_t index, bool additive)
{
    // No reallocation is asked for: the flag is read at each evaluation and no buffer depends on
    // it.
    EnsureLayerCount();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].additive = additive ? 1 : 0;
}

void AnimationLayerMixerPlayable::SetLayerMasks(int32_t index, const orvane::HumanPoseMask& bodyMask, const orvane::SkeletonMask* skeletonMask)
{
    EnsureLayerCount();
    if (index < 0 || size_t(index) >= m_Layers.size())
        return;
    LayerRecord& layer = m_Layers[index];
    layer.bodyMask = bodyMask;
    orvane::DestroySkeletonMask(layer.skeletonMask, m_Allocator);
    // The layer keeps its own copy, so the caller may destroy its mask right after the call. A
    // null mask leaves the layer unmasked.
    layer.skeletonMask = skeletonMask != nullptr ? orvane::CreateSkeletonMask(skeletonMask->m_Count, skeletonMask->m_Data.Get(), m_Allocator) : nullptr;
    // The skeleton mask takes effect only through the value mask and root-motion flag built in
    // Allocate, so it needs a new allocation. The body mask is read afresh in each pass.
    MarkForReallocation();
}

float AnimationLayerMixerPlayable::GetLayerWeight(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Layers.size() ? m_Layers[index].weight : 0.0f;
}

const AnimationLayerMixerPlayable::LayerRecord* AnimationLayerMixerPlayable::GetLayer(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Layers.size() ? &m_Layers[index] : nullptr;
}

const orvane::ValueArrayMask* AnimationLayerMixerPlayable::GetLayerMask(int32_t index) const
{
    // Bounded by the allocated count, not by the number of layers, so this gives null before
    // Allocate and after Deallocate.
    return index >= 0 && uint32_t(index) < m_LayerMaskCount ? m_LayerMasks[index] : nullptr;
}

bool AnimationLayerMixerPlayable::GetLayerRootMotion(int32_t index) const
{
    return index >= 0 && uint32_t(index) < m_LayerMaskCount && m_RootMotionFlags[index] != 0;
}

orvane::AnimationNodeState* AnimationLayerMixerPlayable::GetLayerStream(int32_t index) const
{
    return index >= 0 && size_t(index) < m_LayerStreams.size() ? m_LayerStreams[index] : nullptr;
}

// --- Allocation ----------------------------------------------------------------------------------

void AnimationLayerMixerPlayable::Allocate(const AnimationPlayableBindingContext& context)
{
    // An allocated mixer is left as it is, which is why changes to count or masks have to mark it
    // first.
    if (IsAllocated())
        return;
    EnsureLayerCount();
    // Without a value constant no buffers are made, yet the base class still allocates. Evaluate
    // then finds no scratch values and yields an empty result.
    if (context.valueConstant != nullptr)
    {
        const orvane::ValueArrayConstant& constant = *context.valueConstant;
        const size_t count = m_Layers.size();
        m_LayerStreams.resize_initialized(count, nullptr);
        for (size_t i = 0; i < count; ++i)
            m_LayerStreams[i] = orvane::CreateAnimationNodeState(constant, context.isHuman, context.singleHumanPose, m_Allocator);
        m_ScratchValues = orvane::CreateValueArray(constant, m_Allocator);
        if (count != 0)
        {
            m_LayerMasks = static_cast<orvane::ValueArrayMask**>(m_Allocator.Allocate(count * sizeof(orvane::ValueArrayMask*), alignof(orvane::ValueArrayMask*)));
            m_RootMotionFlags = static_cast<uint8_t*>(m_Allocator.Allocate(count, 1));
            m_LayerMaskCount = uint32_t(count);
            for (size_t i = 0; i < count; ++i)
            {
                // Each layer starts from the defaults, so values that its input does not write
                // still hold something defined.
                if (context.defaultValues != nullptr)
                    orvane::CopyValueArray(*context.defaultValues, *m_LayerStreams[i]->m_Values);
                // The mask must exist before BuildLayerMask, which fills it in place.
                m_LayerMasks[i] = orvane::CreateValueArrayMask(constant, m_Allocator);
                BuildLayerMask(i, context);
            }
        }
    }
    AnimationPlayable::Allocate(context);
}

void AnimationLayerMixerPlayable::BuildLayerMask(size_t layer, const AnimationPlayableBindingContext& context)
{
    orvane::ValueArrayMask& mask = *m_LayerMasks[layer];
    // Everything is allowed at first; only a mask with elements takes flags away. A null mask and
    // an empty one both mean unmasked.
    orvane::SetValueArrayMask(mask, true);
    const orvane::SkeletonMask* skeletonMask = m_Layers[layer].skeletonMask;
    const bool masked = skeletonMask != nullptr && skeletonMask->m_Count != 0;
    if (masked)
    {
        const orvane::ValueArrayConstant& constant = *context.valueConstant;
        for (uint32_t v = 0; v < constant.m_Count; ++v)
        {
            const orvane::ValueConstant& value = constant.m_ValueArray[v];
            bool* entry = MaskEntry(mask, value);
            if (entry == nullptr)
                continue;
            bool allowed = false;
            for (uint32_t e = 0; e < skeletonMask->m_Count && !allowed; ++e)
            {
                const orvane::SkeletonMaskElement& element = skeletonMask->m_Data[e];
                // A value passes if an element with positive weight has its path hash; a value
                // with ID 0 passes if any element has positive weight. With the single element {
                // 0x1234, 0 } nothing passes, so every int, position, quaternion and scale value
                // is masked out.
                allowed = element.m_Weight > 0.0f && (value.m_ID == 0 || value.m_ID == element.m_PathHash);
            }
            *entry = allowed;
        }
    }

    // Layer 0 and unmasked layers give root motion; a masked layer of a human never does, and one
    // of a generic avatar only when its mask keeps the root-motion node.
    uint8_t rootMotion = 1;
    if (layer != 0 && masked)
    {
        const orvane::AvatarConstant* avatar = context.avatar;
        rootMotion = 0;
        if (avatar != nullptr && !orvane::AvatarIsHuman(*avatar) && avatar->m_RootMotionNodeIndex >= 0 && avatar->m_AvatarSkeleton.Get() != nullptr)
        {
            const orvane::Skeleton& skeleton = *avatar->m_AvatarSkeleton.Get();
            if (uint32_t(avatar->m_RootMotionNodeIndex) < skeleton.m_Count)
            {
                const uint32_t id = skeleton.m_ID[avatar->m_RootMotionNodeIndex];
                for (uint32_t e = 0; e < skeletonMask->m_Count; ++e)
                    if (skeletonMask->m_Data[e].m_PathHash == id)
                    {
                        // The first element with the node's hash decides, even if its weight is 0.
                        // A node that the mask does not list leaves the flag at 0.
                        rootMotion = skeletonMask->m_Data[e].m_Weight > 0.0f ? 1 : 0;
                        break;
                    }
            }
        }
    }
    m_RootMotionFlags[layer] = rootMotion;
}

void AnimationLayerMixerPlayable::Deallocate()
{
    if (IsAllocated())
    {
        for (uint32_t i = 0; i < m_LayerMaskCount; ++i)
            orvane::DestroyValueArrayMask(m_LayerMasks[i], m_Allocator);
        m_Allocator.Deallocate(m_LayerMasks);
        m_Allocator.Deallocate(m_RootMotionFlags);
        orvane::DestroyValueArray(m_ScratchValues, m_Allocator);
        for (orvane::AnimationNodeState* stream : m_LayerStreams)
            orvane::DestroyAnimationNodeState(stream, m_Allocator);
        // Emptied and zeroed so that the getters return nothing and Evaluate sees the mixer as
        // unallocated. The layer records stay, and the next Allocate rebuilds from them.
        m_LayerStreams.clear();
        m_LayerMasks = nullptr;
        m_RootMotionFlags = nullptr;
        m_LayerMaskCount = 0;
        m_ScratchValues = nullptr;
    }
    AnimationPlayable::Deallocate();
}

// --- Blends --------------------------------------------------------------------------------------

void AnimationLayerMixerPlayable::BlendLayerFloats(const orvane::AnimationNodeState& source, orvane::AnimationNodeState& destination,
                                                   const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child, float weight)
{
    // Used by the root-motion pass, which blends only floats beside the root; the pose pass blends
    // all values.
    orvane::ValueArrayLayerBlendFloats(LayerBase(context, child, *destination.m_Values), *source.m_Values, *source.m_ValueMask, child.additive,
                                       *destination.m_Values, *destination.m_ValueMask, weight);
}

void AnimationLayerMixerPlayable::BlendLayerValues(const orvane::AnimationNodeState& source, orvane::AnimationNodeState& destination,
                                                   const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child, float weight)
{
    // An override layer moves the value below it towards its own by the weight: 4 below, 8 in the
    // layer and weight 0.5 give 4 + (8 - 4) * 0.5 = 6. If no lower layer wrote the value, the base
    // stands in for it: a default of 10 gives 10 + (8 - 10) * 0.5 = 9.
    orvane::ValueArrayLayerBlend(LayerBase(context, child, *destination.m_Values), *source.m_Values, *source.m_ValueMask, child.additive,
                                 *destination.m_Values, *destination.m_ValueMask, weight);
}

// --- Passes --------------------------------------------------------------------------------------

void AnimationLayerMixerPlayable::ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream)
{
    Evaluate(kRootMotionPass, context, input, stream);
}

void AnimationLayerMixerPlayable::ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream)
{
    Evaluate(kPosePass, context, input, stream);
}

void AnimationLayerMixerPlayable::Evaluate(Pass pass, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& record)
{
    orvane::AnimationNodeState& stream = record.node;
    // Compares the buffers with the current layer count, so inputs added or removed since the last
    // Allocate are not evaluated into arrays of the wrong size.
    const bool allocated = m_LayerMaskCount == m_Layers.size() && m_LayerStreams.size() == m_Layers.size() && m_ScratchValues != nullptr;
    const orvane::TQSIndex& root = context.rootIndex;

    // One override layer: its input evaluates straight into the caller's stream.
    if (GetInputCount() == 1 && allocated && m_Layers[0].additive == 0)
    {
        // Neither the input's weight nor its delay is read on this path: a single override layer
        // applies in full, even at weight 0.3. The layer's own state only receives a copy of the
        // result.
        const LayerRecord& layer = m_Layers[0];
        orvane::AnimationNodeState& layerStream = *m_LayerStreams[0];
        AnimationPlayableInput child = input;
        child.additive = false;
        child.bodyMask = layer.bodyMask;
        child.underlyingValues = layerStream.m_Values;
        if (AnimationPlayable* source = GetEffectiveInput(0))
        {
            if (pass == kRootMotionPass)
                source->ProcessRootMotion(context, child, record);
            else
                source->ProcessAnimation(context, child, record);
        }
        if (pass == kRootMotionPass)
        {
            if (child.motionRequested)
                orvane::MotionOutputCopy(*layerStream.m_MotionOutput, *stream.m_MotionOutput, context.isHuman, orvane::HumanPoseFullMask());
            if (context.hasRootMotionCurves || child.valuesPresent)
            {
                // The caller's mask is narrowed first, so the copies below hand the layer's state
                // flags that already respect the layer mask. This pass copies just the root
                // binding and the floats.
                orvane::AndValueArrayMask(*m_LayerMasks[0], *stream.m_ValueMask);
                orvane::BindingCopy(root, *stream.m_Values, *layerStream.m_Values);
                orvane::BindingMaskCopy(root, *stream.m_ValueMask, *layerStream.m_ValueMask);
                orvane::CopyFloatValues(*stream.m_Values, *layerStream.m_Values);
                orvane::CopyFloatMask(*stream.m_ValueMask, *layerStream.m_ValueMask);
            }
        }
        else
        {
            orvane::AndValueArrayMask(*m_LayerMasks[0], *stream.m_ValueMask);
            // Copies only what the narrowed mask still allows. The flags are then added rather
            // than replaced, so those the root-motion pass left in the layer's state remain.
            orvane::CopyValueArrayMasked(*stream.m_Values, *layerStream.m_Values, *stream.m_ValueMask);
            orvane::OrValueArrayMask(*stream.m_ValueMask, *layerStream.m_ValueMask);
            if (context.isHuman)
            {
                // The input wrote straight into the caller's pose, so the parts outside the body
                // mask are reset afterwards. The copy below can then use the full mask.
                if (stream.m_HumanPose != nullptr)
                    orvane::HumanPoseResetOutsideMask(*stream.m_HumanPose, layer.bodyMask);
                orvane::CopyNodeHumanPoses(stream, layerStream, orvane::HumanPoseFullMask());
            }
        }
        return;
    }

    // Each pass resets only its own output, so the pose pass does not wipe the motion found by the
    // root-motion pass.
    if (pass == kRootMotionPass)
        orvane::ResetNodeMotionOutput(stream);
    else
        orvane::ResetNodeHumanPoses(stream);
    orvane::ClearValueArrayMask(*stream.m_ValueMask);
    // Tested after the resets, so a mixer without inputs or matching buffers reports nothing
    // written instead of leaving old flags behind.
    if (GetInputCount() == 0 || !allocated)
        return;
    orvane::CopyValueArray(*stream.m_Values, *m_ScratchValues);
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float w = GetInputWeight(i);
        AnimationPlayable* source = GetEffectiveInput(i);
        // Written as a negation so that a NaN weight is skipped too. A skipped layer leaves the
        // result below it untouched.
        if (!(w > 0.0f) || source == nullptr || source->GetDelay() > 0.0)
            continue;
        // The scratch holds the result of the layers below.
        orvane::CopyValueArrayMasked(*stream.m_Values, *m_ScratchValues, *stream.m_ValueMask);
        AnimationPlayableInput child = input;
        child.additive = m_Layers[i].additive != 0;
        child.bodyMask = m_Layers[i].bodyMask;
        child.underlyingValues = m_ScratchValues;
        // The input writes into the layer's own state, so its values can be masked and weighted
        // before they reach the caller's stream.
        AnimationPlayableStream layerRecord{ *m_LayerStreams[i] };
        if (pass == kRootMotionPass)
        {
            source->ProcessRootMotion(context, child, layerRecord);
            RootMotionLayerStep(size_t(i), context, child, *m_LayerStreams[i], stream, w);
        }
        else
        {
            source->ProcessAnimation(context, child, layerRecord);
            PoseLayerStep(size_t(i), context, child, layerRecord, record, w);
        }
    }
}

void AnimationLayerMixerPlayable::RootMotionLayerStep(size_t layer, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child,
                                                      orvane::AnimationNodeState& layerStream, orvane::AnimationNodeState& stream, float weight)
{
    const bool rootMotion = m_RootMotionFlags[layer] != 0;
    if (context.hasRootMotionCurves || child.valuesPresent)
    {
        orvane::AndValueArrayMask(*m_LayerMasks[layer], *layerStream.m_ValueMask);
        // With motion requested on a human, a body mask without bit 0 switches off the root
        // binding blend. Floats are still blended below, whatever the layer's root-motion flag
        // says.
        const bool humanRootOff = child.motionRequested && context.isHuman && !child.bodyMask.Test(0);
        if (context.hasRootMotionCurves && !humanRootOff && rootMotion)
            orvane::BindingLayerBlend(context.rootIndex, LayerBase(context, child, *m_ScratchValues), *layerStream.m_Values, *layerStream.m_ValueMask,
                                      child.additive, *stream.m_Values, weight, *stream.m_ValueMask);
        if (child.valuesPresent)
            BlendLayerFloats(layerStream, stream, context, child, weight);
    }
    if (layerStream.m_MotionValid)
    {
        if (child.motionRequested && !child.additive && rootMotion)
            orvane::MotionOutputBlend(*stream.m_MotionOutput, *layerStream.m_MotionOutput, context.isHuman, child.bodyMask, weight);
        // Validity is passed on even where the blend was skipped, as for an additive layer. The
        // motion output then stays as the reset or the layers below left it.
        stream.m_MotionValid = true;
    }
}

void AnimationLayerMixerPlayable::PoseLayerStep(size_t layer, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& child,
                                                const AnimationPlayableStream& layerRecord, AnimationPlayableStream& record, float weight)
{
    const orvane::AnimationNodeState& layerStream = layerRecord.node;
    orvane::AnimationNodeState& stream = record.node;
    // Must come before the blend, which takes this mask as the list of values the layer
    // contributes.
    orvane::AndValueArrayMask(*m_LayerMasks[layer], *layerStream.m_ValueMask);
    BlendLayerValues(layerStream, stream, context, child, weight);
    if (!context.isHuman)
        return;
    // A flag raised by one contributing layer stays raised whatever the others say. This happens
    // before the pose check, so a layer without a valid human pose still passes its flags on.
    record.outputFlags[0] |= layerRecord.outputFlags[0];
    record.outputFlags[1] |= layerRecord.outputFlags[1];
    if (!layerStream.m_HumanPoseValid || layerStream.m_HumanPose == nullptr || stream.m_HumanPose == nullptr)
        return;
    // A hand part of the mask counts only where the human has that hand.
    orvane::HumanPoseMask mask = child.bodyMask;
    const orvane::Human* human = HumanOf(context);
    mask.Set(kLeftHandBit, mask.Test(kLeftHandBit) && human != nullptr && human->m_HasLeftHand);
    mask.Set(kRightHandBit, mask.Test(kRightHandBit) && human != nullptr && human->m_HasRightHand);
    // Both functions take the same arguments, so the pose and its base share one choice of blend.
    auto blend = child.additive ? &orvane::HumanPoseAdditiveBlend : &orvane::HumanPoseBlend;
    blend(*stream.m_HumanPose, *layerStream.m_HumanPose, mask, weight);
    // The base pose is blended only when the body mask has bit 0 and both states carry one.
    if (child.bodyMask.Test(0) && layerStream.m_HumanPoseBase != nullptr && stream.m_HumanPoseBase != nullptr)
        blend(*stream.m_HumanPoseBase, *layerStream.m_HumanPoseBase, mask, weight);
    stream.m_HumanPoseValid = true;
}

// --- Events --------------------------------------------------------------------------------------

void AnimationLayerMixerPlayable::CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        // The record's weight decides whether a layer is asked at all, but the weight handed down
        // is the input's times the parent's: 0.5 under 0.5 collects at 0.25.
        if (GetInput(i).source == nullptr || !(GetLayerWeight(i) > 0.0f))
            continue;
        if (AnimationPlayable* source = GetEffectiveInput(i))
            source->CollectAnimationEvents(events, GetInputWeight(i) * weight);
    }
}
