/*
 * Decides when a transition fires and what firing it costs, reading parameters and writing only to
 * the caller's records. Each condition finds its parameter by ID, and the parameter's type then
 * selects the value array to read and the modes that can hold. A transition passes its exit time
 * first and its conditions second, while a selector transition has conditions alone. Trigger
 * consumption is a separate step: testing a transition changes no parameter, so the caller can
 * test many and consume for the one it takes.
 */
#include "Modules/Animation/orvane/StateMachineTransitions.h"

#include <cmath>

namespace orvane
{
namespace
{
// Linear search by ID that returns the first match. Null is a normal result, which the callers
// turn into a failed condition, no mark or a multiplier of 1.
const ValueConstant* FindParameter(const ValueArrayConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        if (constant.m_ValueArray[i].m_ID == id)
            return &constant.m_ValueArray[i];
    return nullptr;
}

// The exit time e crossed between p and c in the direction of the speed.
bool Crossed(float p, float c, float e, bool forward)
{
    // The start is excluded and the end included, so a time landing exactly on e fires in that
    // frame and not again in the next, where it has become p.
    return forward ? (p < e && e <= c) : (p > e && e >= c);
}

bool ExitTimeFires(float e, const TransitionTest& test, float& offset)
{
    const float p = test.previous, c = test.current;
    const bool forward = test.speed >= 0;
    if (e > 1)
    {
        // Whole times are compared here, without removing loops, so a state that keeps looping
        // passes e only once.
        if (!Crossed(p, c, e, forward))
            return false;
        offset = c - e;
        return true;
    }
    const float P = std::trunc(p), C = std::trunc(c);
    // Both the loop the frame began in and the one it ended in are tried, as a frame can cross a
    // loop boundary. With e = 0.75, p = 0.9 and c = 1.8, loop 0 fails because 0.9 is already past;
    // loop 1 compares -0.1 with 0.8 and fires with offset 0.05.
    for (const float k : { P, C })
    {
        if (Crossed(p - k, c - k, e, forward))
        {
            offset = (c - k) - e;
            return true;
        }
        if (C == P)
            break;
    }
    return false;
}
} // namespace

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& constant, const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode == 0 || mode == 5 || mode > 7)
        return false;
    const ValueConstant* parameter = FindParameter(constant, condition.m_ParameterID);
    if (parameter == nullptr)
        return false;
    const uint32_t index = parameter->m_Index;
    switch (parameter->m_Type)
    {
        case kIntType:
        {
            const float value = float(values.m_IntValues[index]);
            switch (mode)
            {
                case kConditionEquals: return condition.m_Threshold == value;
                case kConditionNotEqual: return condition.m_Threshold != value;
                case kConditionGreater: return value > condition.m_Threshold;
                case kConditionLess: return value < condition.m_Threshold;
                default: return false;
            }
        }
        case kBoolType:
            if (mode == kConditionIf)
                return values.m_BoolValues[index];
            return mode == kConditionIfNot && !values.m_BoolValues[index];
        // Triggers share the bool array but accept only the "if" mode; an unset trigger cannot
        // satisfy "if not".
        case kTriggerType: return mode == kConditionIf && values.m_BoolValues[index];
        case kFloatType:
        {
            const float value = values.m_FloatValues[index];
            if (mode == kConditionGreater)
                return value > condition.m_Threshold;
            return mode == kConditionLess && value < condition.m_Threshold;
        }
        default: return false;
    }
}

bool EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant& constant, const ValueArray& values, const TransitionTest& test,
                        TransitionResult& result)
{
    // Starting from the condition count makes a transition with neither conditions nor exit time
    // fail. An exit time overwrites this, so it can fire without conditions.
    result.fired = transition.m_ConditionConstantCount != 0;
    result.offset = 0;
    if (transition.m_HasExitTime)
    {
        result.fired = ExitTimeFires(transition.m_ExitTime, test, result.offset);
        if (!result.fired)
            return false;
    }
    // The loop stops at the first failed condition. The offset from the exit time stays in result
    // even then, so it has meaning only when fired is true.
    for (uint32_t i = 0; result.fired && i < transition.m_ConditionConstantCount; ++i)
        result.fired = EvaluateCondition(*transition.m_ConditionConstantArray[i], constant, values);
    return result.fired;
}

bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant& constant, const ValueArray& values)
{
    for (uint32_t i = 0; i < transition.m_ConditionConstantCount; ++i)
        if (!EvaluateCondition(*transition.m_ConditionConstantArray[i], constant, values))
            return false;
    return true;
}

void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant& constant, uint8_t* marks)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& condition = *conditions[i];
        // Marks are indexed like the bool values, and the parameter values themselves stay as they
        // are.
        if (condition.m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* parameter = FindParameter(constant, condition.m_ParameterID);
        if (parameter != nullptr && parameter->m_Type == kTriggerType)
            marks[parameter->m_Index] = 1;
    }
}

float GetStateSpeed(const ValueArrayConstant& constant, const ValueArray& values, const StateConstant& state, float controllerSpeed,
                    StateMachineMemory& memory, bool isCurrent)
{
    float multiplier = 1;
    if (state.m_SpeedParamID != 0)
        if (const ValueConstant* parameter = FindParameter(constant, state.m_SpeedParamID); parameter != nullptr && parameter->m_Type == kFloatType)
            multiplier = values.m_FloatValues[parameter->m_Index];
    (isCurrent ? memory.m_CurrentStateSpeed : memory.m_NextStateSpeed) = multiplier;
    // Only the state's own speed loses its sign, so direction comes from the controller speed and
    // the multiplier.
    return controllerSpeed * multiplier * std::fabs(state.m_Speed);
}

int32_t GetInterruptionOrder(uint32_t interruptionSource, uint32_t sourceKind)
{
    // Any-state transitions stop at list 0 whatever their interruption source is.
    if (sourceKind == 0)
        return 0;
    switch (interruptionSource)
    {
        case kInterruptionSource: return sourceKind == 1 ? 1 : -1;
        case kInterruptionDestination: return sourceKind == 2 ? 1 : -1;
        case kInterruptionSourceThenDestination: return sourceKind == 1 ? 1 : sourceKind == 2 ? 2 : -1;
        case kInterruptionDestinationThenSource: return sourceKind == 2 ? 1 : sourceKind == 1 ? 2 : -1;
        default: return -1;
    }
}
} // namespace orvane
