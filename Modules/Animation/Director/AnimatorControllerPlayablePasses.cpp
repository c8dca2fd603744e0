// The controller playable in the animator's passes: allocation against the animator's bindings
// (the parameters its curves drive, the layers' masks, this playable's values) and the two
// evaluation passes, which take curve-driven parameters from the evaluated floats.

#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/AnimatorParameterCurves.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"
#include "Modules/Animation/orvane/ValueArray.h"

using namespace orvane;

// Allocation runs once: while m_Allocated is set, or with no controller, the call returns at once,
// and Deallocate opens the way again. Every block comes from m_Allocator and lives until
// Deallocate.
void AnimatorControllerPlayable::Allocate(const AnimationPlayableBindingContext& context)
{
    if (m_Allocated != 0 || GetAnimatorController() == nullptr)
        return;
    if (IsValid() && m_Memory.constant != nullptr)
    {
        const ControllerConstant& constant = *m_Memory.constant;
        const ValueArrayConstant* parameters = constant.m_Values.Get();
        m_BehaviourPlayer.animator = reinterpret_cast<Object*>(context.animator);
        // The root mixer has one input per layer in layer order, so the layer index i also names
        // the root's input.
        if (AnimationLayerMixerPlayable* root = GetRoot())
            for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
                root->SetLayerMasks(int32_t(i), constant.m_LayerArray[i]->m_BodyMask, constant.m_LayerArray[i]->m_SkeletonMask.Get());
        if (parameters != nullptr && parameters->m_Count != 0)
        {
            m_ParameterCurveMap = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * parameters->m_Count, alignof(int32_t)));
            if (m_ParameterCurveMap != nullptr)
            {
                // One entry per parameter, where -1 means that no curve drives it. With no set
                // bindings all entries stay -1, and FindParameter refuses no setter for that
                // reason.
                std::fill(m_ParameterCurveMap, m_ParameterCurveMap + parameters->m_Count, -1);
                if (context.setBindings != nullptr)
                    MapParameterCurves(*parameters, *context.setBindings, m_ParameterCurveMap);
            }
        }
        if (context.valueConstant != nullptr)
        {
            // Kept as a pointer and not copied: ProcessRootMotion compares it with the context's
            // to tell whether the curve map still fits the value layout.
            m_ValueConstant = context.valueConstant;
            m_Values = CreateValueArray(*context.valueConstant, m_Allocator);
            if (m_Values != nullptr && context.defaultValues != nullptr)
                CopyValueArray(*context.defaultValues, *m_Values);
            // Runs after the defaults are copied, because that copy would overwrite the
            // parameters' present values.
            if (m_Values != nullptr && m_ParameterCurveMap != nullptr && parameters != nullptr)
                CopyValuesToMap(*parameters, *m_Memory.memory->m_Values, *context.valueConstant, *m_Values, m_ParameterCurveMap);
        }
    }
    // A playable that is not valid keeps m_Allocated at 0, so a later Allocate tries again.
    if (IsValid())
    {
        m_Allocated = 1;
        m_NeedsAllocation = 0;
    }
}

void AnimatorControllerPlayable::Deallocate()
{
    // The two pointers are tested beside the flag, so a block held without the flag is released
    // too.
    if (m_Allocated != 0 || m_ParameterCurveMap != nullptr || m_Values != nullptr)
    {
        m_Allocator.Deallocate(m_ParameterCurveMap);
        DestroyValueArray(m_Values, m_Allocator);
    }
    m_ParameterCurveMap = nullptr;
    m_Values = nullptr;
    m_ValueConstant = nullptr;
    m_Allocated = 0;
}

// The caller's record stays as it was. The copy points into m_Values, so it must not outlive the
// next Deallocate.
AnimationPlayableInput AnimatorControllerPlayable::SubstitutedInput(const AnimationPlayableInput& input) const
{
    AnimationPlayableInput copy = input;
    if (m_Values != nullptr)
        copy.defaultValues = m_Values;
    // Curve-driven parameters are floats of the evaluation: the floats are asked for.
    if (m_ParameterCurveMap != nullptr)
        copy.valuesPresent = true;
    return copy;
}

// Works in three steps around the base pass: defaults go into the stream's mapped values, the base
// pass evaluates the curves over them, and the results return to the controller's memory, where
// GetFloat and the other getters read them.
void AnimatorControllerPlayable::ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input,
                                                   AnimationPlayableStream& stream)
{
    // The map was built against one value layout. With another layout in the context its indices
    // would point at other values, so both copies are skipped.
    const bool mapped = m_ParameterCurveMap != nullptr && IsValid() && m_ValueConstant == context.valueConstant && context.valueConstant != nullptr &&
                        stream.node.m_Values != nullptr;
    const ValueArrayConstant* parameters = m_Memory.constant != nullptr ? m_Memory.constant->m_Values.Get() : nullptr;
    // A parameter no curve of this frame writes keeps the controller's default.
    if (mapped && parameters != nullptr && m_Memory.constant->m_DefaultValues.Get() != nullptr)
        CopyValuesToMap(*parameters, *m_Memory.constant->m_DefaultValues, *context.valueConstant, *stream.node.m_Values, m_ParameterCurveMap);
    AnimationPlayableInput copy = SubstitutedInput(input);
    // A state machine that reset its mixers drops the target-matching request.
    if (IsValid() && m_Memory.memory->m_StateMachineCount != 0 && m_Memory.memory->m_StateMachineMemory[0]->m_ResetMixers)
        copy.targetIndex = -1;
    AnimationPlayable::ProcessRootMotion(context, copy, stream);
    // Validity is asked again, since the base pass has run since mapped was worked out and this
    // line writes into the controller's memory.
    if (mapped && parameters != nullptr && IsValid())
        CopyValuesFromMap(*context.valueConstant, *stream.node.m_Values, *parameters, *m_Memory.memory->m_Values, m_ParameterCurveMap);
}

// Parameters are not copied here, only the input is substituted; ProcessRootMotion does the
// copying.
void AnimatorControllerPlayable::ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input,
                                                  AnimationPlayableStream& stream)
{
    AnimationPlayable::ProcessAnimation(context, SubstitutedInput(input), stream);
}
