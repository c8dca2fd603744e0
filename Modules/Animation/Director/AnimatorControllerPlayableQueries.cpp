// The controller playable's parameters, state and transition queries and play requests: all of
// them over its constant and memory, each safe on a playable that is not valid.

#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"
#include "Runtime/Logging/LogTiers.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Animation/Director/AnimatorControllerPlayable"

using namespace orvane;

namespace
{
// A request for a bool also takes a trigger, which is what lets SetTrigger and ResetTrigger go
// through SetBool. The other types must match exactly: an integer request on a float parameter is
// refused.
bool AcceptsType(uint32_t type, uint32_t wanted)
{
    if (wanted == kBoolType)
        return type == kBoolType || type == kTriggerType;
    return type == wanted;
}
} // namespace

// --- Parameters ----------------------------------------------------------------------------------

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, uint32_t type, const ValueConstant*& parameter, bool toSet) const
{
    // Cleared first, so on each failing result the caller holds null and must not read through it.
    // The checks run in a fixed order: validity, existence, curve, type.
    parameter = nullptr;
    if (!IsValid() || m_Memory.constant == nullptr)
        return kParameterControllerInvalid;
    const ValueArrayConstant* values = m_Memory.constant->m_Values.Get();
    const int32_t index = FindValueIndex(values, id);
    if (index < 0)
        return kParameterNotFound;
    // The animator's curve writes it every frame: a value set here would be lost.
    if (toSet && m_ParameterCurveMap != nullptr && m_ParameterCurveMap[index] >= 0)
        return kParameterCurveDriven;
    // The curve test comes before this one, so setting a curve-driven parameter with the wrong
    // type reports kParameterCurveDriven.
    if (!AcceptsType(values->m_ValueArray[index].m_Type, type))
        return kParameterWrongType;
    // The record's m_Index is a slot in the value array of its own type, not the parameter's
    // position in this list. The accessors below must pair it with the array of the type they
    // asked for.
    parameter = &values->m_ValueArray[index];
    return kParameterDone;
}

// On failure the output is overwritten with zero rather than left alone, so a caller that ignores
// the result reads 0. GetInteger and GetBool keep the same rule.
int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    const ValueConstant* parameter;
    const int32_t result = FindParameter(id, kFloatType, parameter);
    value = result == kParameterDone ? m_Memory.memory->m_Values->m_FloatValues[parameter->m_Index] : 0.0f;
    return result;
}

// Passes toSet, so a parameter written by an animator curve is refused; GetFloat leaves it out and
// can still read such a parameter.
int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    const ValueConstant* parameter;
    const int32_t result = FindParameter(id, kFloatType, parameter, true);
    if (result == kParameterDone)
        m_Memory.memory->m_Values->m_FloatValues[parameter->m_Index] = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    const ValueConstant* parameter;
    const int32_t result = FindParameter(id, kIntType, parameter);
    value = result == kParameterDone ? m_Memory.memory->m_Values->m_IntValues[parameter->m_Index] : 0;
    return result;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    const ValueConstant* parameter;
    const int32_t result = FindParameter(id, kIntType, parameter, true);
    if (result == kParameterDone)
        m_Memory.memory->m_Values->m_IntValues[parameter->m_Index] = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    const ValueConstant* parameter;
    const int32_t result = FindParameter(id, kBoolType, parameter);
    // The && also guards the read: parameter is null unless the result is kParameterDone.
    value = result == kParameterDone && m_Memory.memory->m_Values->m_BoolValues[parameter->m_Index];
    return result;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    const ValueConstant* parameter;
    const int32_t result = FindParameter(id, kBoolType, parameter, true);
    if (result == kParameterDone)
        m_Memory.memory->m_Values->m_BoolValues[parameter->m_Index] = value;
    return result;
}

int32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    return SetBool(id, false);
}

// A trigger is a stored bool that stays true until a transition consumes it or ResetTrigger clears
// it. A plain bool parameter is accepted as well, but a float or an integer gives
// kParameterWrongType.
int32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    return SetBool(id, true);
}

// Lists the defaults from the constant, not the present values: a count with default 3 that was
// set to -4 is still listed with 3. The order is the constant's own, and a playable that is not
// valid gives an empty list.
dynamic_array<AnimatorControllerParameter> AnimatorControllerPlayable::GetParameters() const
{
    dynamic_array<AnimatorControllerParameter> parameters(kMemAnimation);
    if (!IsValid() || m_Memory.constant == nullptr)
        return parameters;
    const ValueArrayConstant* values = m_Memory.constant->m_Values.Get();
    const ValueArray* defaults = m_Memory.constant->m_DefaultValues.Get();
    if (values == nullptr)
        return parameters;
    const RuntimeAnimatorController* controller = GetAnimatorController();
    parameters.reserve(values->m_Count);
    for (uint32_t i = 0; i < values->m_Count; ++i)
    {
        const ValueConstant& value = values->m_ValueArray[i];
        AnimatorControllerParameter& parameter = parameters.emplace_back();
        // The constant holds only IDs, so the text has to come from the controller. Without one
        // the name stays empty.
        if (controller != nullptr)
            parameter.name = controller->StringFromID(value.m_ID);
        parameter.type = int32_t(value.m_Type);
        // Only the default field that matches the type is filled. A trigger falls to the last case
        // and keeps the fields as constructed.
        switch (value.m_Type)
        {
            case kFloatType: parameter.defaultFloat = defaults->m_FloatValues[value.m_Index]; break;
            case kIntType: parameter.defaultInt = defaults->m_IntValues[value.m_Index]; break;
            case kBoolType: parameter.defaultBool = defaults->m_BoolValues[value.m_Index]; break;
            default: break;
        }
    }
    return parameters;
}

// --- Layers and states ---------------------------------------------------------------------------

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    // Silent on a playable that is not valid; the warning below is kept for a valid playable asked
    // for a layer it lacks, such as layer 3 of three.
    if (!IsValid())
        return false;
    if (layer >= 0 && layer < GetLayerCount())
        return true;
    const RuntimeAnimatorController* controller = GetAnimatorController();
    TRELM_WARNING_OBJECT(controller != nullptr ? controller->GetInstanceID() : 0, "Invalid Layer Index '%d'", layer);
    return false;
}

// Checks nothing: the playable must be valid and the layer in range. Layers that play the same
// machine get the same memory, so a write through this reference shows on all of them.
StateMachineMemory& AnimatorControllerPlayable::GetStateMachineMemory(int32_t layer) const
{
    return *m_Memory.memory->m_StateMachineMemory[m_Memory.constant->m_LayerArray[layer]->m_StateMachineIndex];
}

bool AnimatorControllerPlayable::IsInTransitionUnchecked(int32_t layer) const
{
    return GetStateMachineMemory(layer).m_InTransition;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    // The order matters: the unchecked read indexes the layer array, so the range test must come
    // first.
    return ValidateLayerIndex(layer) && IsInTransitionUnchecked(layer);
}

// The slot selects the state: 0 current, 1 next, 2 previous, 3 interrupted.
// SendStateMachineBehaviours uses the same numbers to describe the state a message belongs to. On
// any false return the caller's info is left untouched.
bool AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, int32_t slot, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineConstant& machine = *m_Memory.constant->m_StateMachineArray[m_Memory.constant->m_LayerArray[layer]->m_StateMachineIndex];
    const StateMachineMemory& memory = GetStateMachineMemory(layer);
    uint32_t index;
    float time, duration, speed;
    switch (slot)
    {
        case 0: index = memory.m_CurrentStateIndex, time = memory.m_CurrentStateTime, duration = memory.m_CurrentStateDuration, speed = memory.m_CurrentStateSpeed; break;
        case 1:
            // The next state has meaning only during a transition, so outside one the slot is
            // refused whatever index the memory still holds.
            if (!memory.m_InTransition)
                return false;
            index = memory.m_NextStateIndex, time = memory.m_NextStateTime, duration = memory.m_NextStateDuration, speed = memory.m_NextStateSpeed;
            break;
        case 2: index = memory.m_PreviousStateIndex, time = memory.m_PreviousStateTime, duration = memory.m_PreviousStateDuration, speed = memory.m_PreviousStateSpeed; break;
        case 3: index = memory.m_InterruptedStateIndex, time = memory.m_InterruptedStateTime, duration = memory.m_InterruptedStateDuration, speed = memory.m_InterruptedStateSpeed; break;
        default: return false;
    }
    // The index comes from run-time memory and may name no state of this machine; it is tested
    // before the constant array is read.
    if (index >= machine.m_StateConstantCount)
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[index];
    info = AnimatorStateInfo{};
    info.name = int32_t(state.m_FullPathID);
    info.path = int32_t(state.m_PathID);
    info.fullPath = int32_t(state.m_NameID);
    info.normalizedTime = time;
    info.length = duration;
    // Two separate factors: speed is the constant's authored value, while speedMultiplier is the
    // one the memory holds for the chosen slot.
    info.speed = state.m_Speed;
    info.speedMultiplier = speed;
    info.tag = int32_t(state.m_TagID);
    info.loop = state.m_Loop ? 1 : 0;
    return true;
}

bool AnimatorControllerPlayable::GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory& memory = GetStateMachineMemory(layer);
    if (!memory.m_InTransition)
        return false;
    const StateMachineConstant& machine = *m_Memory.constant->m_StateMachineArray[m_Memory.constant->m_LayerArray[layer]->m_StateMachineIndex];
    info = AnimatorTransitionInfo{};
    // The machine can be in transition with no transition record found. The IDs then keep their
    // initial values and the source is reported as any state.
    if (const TransitionConstant* transition = GetActiveTransition(machine, memory))
    {
        info.fullPathHash = int32_t(transition->m_FullPathID);
        info.userNameHash = int32_t(transition->m_UserNameID);
        info.nameHash = int32_t(transition->m_NameID);
        info.anyState = IsTransitionFromAnyState(memory) ? 1 : 0;
        info.transitionType = int32_t(memory.m_StateMachineMessages);
    }
    else
        info.anyState = 1;
    // These come from the memory and not from the record, so they are filled in both cases above.
    info.hasFixedDuration = memory.m_FixedDuration ? 1 : 0;
    info.duration = memory.m_TransitionDuration;
    info.normalizedTime = memory.m_TransitionTime;
    return true;
}

// --- Play requests -------------------------------------------------------------------------------

bool AnimatorControllerPlayable::GotoState(int32_t layer, uint32_t stateHash, bool fixedTime, float time, float transitionDuration, float transitionTime)
{
    // Only files a request for the layer; the state changes when the state machines are next
    // evaluated. True therefore means the request was taken or was not needed, not that the state
    // exists: on an explicit layer the hash is not looked up here.
    if (!IsValid() || m_Memory.constant == nullptr)
        return false;
    const ControllerConstant& constant = *m_Memory.constant;
    if (layer == -1)
    {
        // With no layer and no state named, layer 0 is taken without a search.
        if (stateHash == 0)
            layer = 0;
        // The lowest layer whose machine has the state wins. Synchronized layers are passed over,
        // because the request would be refused for them further down.
        for (uint32_t l = 0; layer == -1 && l < constant.m_LayerCount; ++l)
        {
            const LayerConstant& candidate = *constant.m_LayerArray[l];
            if (candidate.m_StateMachineSynchronizedLayerIndex == 0 &&
                FindState(*constant.m_StateMachineArray[candidate.m_StateMachineIndex], stateHash) != -1)
                layer = int32_t(l);
        }
        // There is no return here: layer is still -1, so the range check below adds its own
        // warning and returns false.
        if (layer == -1)
            TRELM_WARNING("Animator.GotoState: State could not be found");
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerConstant& target = *constant.m_LayerArray[layer];
    // This value would also fail the range test that follows, so it has to be caught first to
    // return without a warning.
    if (target.m_StateMachineIndex == ~0u)
        return false;
    if (target.m_StateMachineIndex >= constant.m_StateMachineCount)
    {
        TRELM_WARNING("Animator.GotoState: Cannot find statemachine");
        return false;
    }
    // A synchronized layer plays the machine of another layer and shares its memory, so a request
    // must go to the layer that owns the machine.
    if (target.m_StateMachineSynchronizedLayerIndex != 0)
    {
        TRELM_WARNING("Calling Animator.GotoState on Synchronize layer");
        return false;
    }
    StateMachineMemory& memory = GetStateMachineMemory(layer);
    // Negative infinity stands for a time that was not given. It must not reach the request, so it
    // either ends in the early return or becomes 0.
    if (time == -INFINITY)
    {
        // Without a time the state already playing keeps playing.
        const StateMachineConstant& machine = *constant.m_StateMachineArray[target.m_StateMachineIndex];
        // During a transition the current state is on its way out, so the request is filed even
        // when it names that state.
        if (!memory.m_InTransition && memory.m_CurrentStateIndex < machine.m_StateConstantCount)
        {
            // The hash may be the full path, the path or the plain name, such as "A.Idle" or
            // "Idle", so all three IDs are compared.
            const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (current.m_FullPathID == stateHash || current.m_PathID == stateHash || current.m_NameID == stateHash)
                return true;
        }
        time = 0.0f;
    }
    memory.m_PendingStartTime = true;
    // One request slot per layer: a second call before the next evaluation replaces the first.
    LayerRequest& request = m_Memory.input->m_Requests[layer];
    request.m_StateID = int32_t(stateHash);
    // The time goes into one field and the other is zeroed, so nothing stays from an earlier
    // request. A time of 0.25 with fixedTime gives m_NormalizedTime 0 and m_FixedTime 0.25.
    request.m_NormalizedTime = fixedTime ? 0.0f : time;
    request.m_FixedTime = fixedTime ? time : 0.0f;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionProgress = transitionTime;
    // The same flag also marks how the transition's duration is meant, so a caller cannot mix a
    // fixed time with a normalized duration.
    request.m_FixedDuration = fixedTime;
    return true;
}

bool AnimatorControllerPlayable::Play(int32_t layer, uint32_t stateHash, float normalizedTime, float transitionDuration, float transitionTime)
{
    return GotoState(layer, stateHash, false, normalizedTime, transitionDuration, transitionTime);
}
