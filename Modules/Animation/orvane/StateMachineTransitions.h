#pragma once
// The pure steps of a state machine's frame: whether a condition holds on the parameters,
// whether a transition fires at its exit time and conditions, which triggers a fired transition
// consumes, a state's speed and how far an ordered interruption may look.

#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"

#include <cstdint>

namespace orvane
{
// The state whose list is tested: its normalised times this frame and last, and its speed
// multiplier (negative: running backwards).
struct TransitionTest
{
    float current = 0;
    float previous = 0;
    float speed = 1;
};

struct TransitionResult
{
    bool fired = false;
    float offset = 0; // how far past the exit time the state's time is
};

// False for modes 0, 5 and above 7, and for a parameter the constant does not have; ints are
// compared as floats.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& constant, const ValueArray& values);
// An exit time above 1 fires once; at or below 1 once in every loop of the state. The conditions
// are tested only once the exit time (if any) fired; neither exit time nor conditions: never.
bool EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant& constant, const ValueArray& values, const TransitionTest& test,
                        TransitionResult& result);
// Every condition holds (none: true).
bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant& constant, const ValueArray& values);
// Marks the trigger of every "if" condition in marks (one byte per bool or trigger value).
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant& constant, uint8_t* marks);
// controllerSpeed x the state's speed parameter (1 without one) x |the state's speed|; the
// multiplier is kept in the memory's current or next speed.
float GetStateSpeed(const ValueArrayConstant& constant, const ValueArray& values, const StateConstant& state, float controllerSpeed,
                    StateMachineMemory& memory, bool isCurrent);
// The last list (0 any-state, 1 and 2 by the interruption source's order) an interruption of a
// transition from a list of sourceKind may test; -1 limits nothing.
int32_t GetInterruptionOrder(uint32_t interruptionSource, uint32_t sourceKind);
} // namespace orvane
