#pragma once
// The state steps of a state machine's frame, over the playables of one state on every motion
// set: giving them the state's clips, weighing its motions, advancing its time and the mixers'
// swap after a transition. Internal to the evaluation.

#include "Modules/Animation/orvane/StateMachineRecords.h"

#include <cstdint>

class AnimationBlendTreePlayable;
class AnimationStateMachineMixerPlayable;

namespace orvane
{
struct StateMachineInput;

// The behaviour messages of a state the evaluation chooses: entered, left, updated; each with
// the move and IK passes.
inline constexpr int32_t kEnterMessages = kStateMessageEnter | kStateMessageMove | kStateMessageIK;
inline constexpr int32_t kExitMessages = kStateMessageExit | kStateMessageMove | kStateMessageIK;
inline constexpr int32_t kUpdateMessages = kStateMessageUpdate | kStateMessageMove | kStateMessageIK;

// Null outside the machine's states.
const StateConstant* GetState(const StateMachineConstant& constant, uint32_t index);
// The mixer of motion set i; null when the caller gave none.
AnimationStateMachineMixerPlayable* GetMixer(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet);
// The state playable of the current slot (input 0) or the next (input 1) of motion set i.
AnimationBlendTreePlayable* GetStatePlayable(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet, bool isCurrent);

// 1 for the current slot while an interrupted pose is held; else the slot's weighted inputs.
uint32_t CountActiveInputs(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet, bool isCurrent);
// Every motion set's playable of the slot takes the clips of the state's tree there.
void SetupStatePlayables(const StateConstant& state, const StateMachineInput& input, const StateMachineOutput& output, const StateMachineMemory& memory,
                         bool isCurrent);
// Every mixer swaps its inputs after the completed transition; no pose is held any more.
void ResetStateMixers(const StateMachineOutput& output, StateMachineMemory& memory);
// Weighs the state's motions on every motion set and returns its raw duration: each motion set's
// tree duration by its weight, less what the higher weighted motion sets cover.
float EvaluateStateMotions(const StateConstant& state, const StateMachineInput& input, const StateMachineOutput& output, const StateMachineMemory& memory,
                           StateMachineWorkspace& workspace, bool isCurrent);
// Advances the state of the slot by the input's delta (or starts it where a pending request or
// the next time says), plays its clips there and keeps its duration, speed and time.
void UpdateStateTime(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     StateMachineWorkspace& workspace, bool isCurrent, bool startFromNextTime);
} // namespace orvane
