#pragma once
// One frame of a state machine: the current state's time advances (and the destination's while a
// transition runs), a play request or at most one transition starts, selectors resolve, the
// running transition moves on and, at its end, its destination becomes the current state. The
// evaluation produces no pose: it gives the state playables of every motion set their clips,
// weights and times, and weighs the state machine mixers' inputs. It never allocates.

#include "Modules/Animation/orvane/StateMachineRecords.h"

#include <cstdint>

struct StateMachineBehaviourPlayer;

namespace orvane
{
struct ControllerClipTable;
struct LayerRequest;
struct ValueArray;

// What the controller playable hands every evaluation.
struct StateMachineInput
{
    float m_DeltaTime = 0; // seconds; 0 for the evaluation that builds the graph
    const ControllerClipTable* m_ClipTable = nullptr;
    float m_Speed = 1; // the controller's
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetWeights = nullptr; // per motion set; 0 is the owning layer's
    LayerRequest* m_Request = nullptr;         // the owning layer's play request
    // 0 before the controller first advances time, 1 in the evaluation where it first does, 2 on.
    int32_t m_ControllerState = 0;
    // Null: the current state's time advances and nothing starts or moves on. Behaviours get the
    // state machine enter and exit messages of the selectors a transition passes.
    const StateMachineBehaviourPlayer* m_BehaviourPlayer = nullptr;
    int32_t m_LayerIndex = 0; // the owning layer's, for behaviour messages
};

// The workspace's parameter constant and trigger marks and the output's mixers must be set.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace);
// A behaviour destroyed or replaced what the evaluation works on: the player's sender says its
// controller playable is no longer valid. The evaluation stopped where it saw it; the caller
// stops the frame.
bool IsStateMachineAborted(const StateMachineInput& input);
// When the graph is built: the current state's playables get their clips and its time is updated
// once (delta 0); a motion set weighs 1 when its current playable has a weighted input.
void StartStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace);
} // namespace orvane
