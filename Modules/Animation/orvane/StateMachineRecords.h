#pragma once
// The per-state-machine records of a playing controller: the memory kept from frame to frame,
// the output the evaluation fills for the controller playable and the scratch it evaluates in.
// Plain data through an orvane allocator; nothing locks.

#include "Modules/Animation/orvane/ControllerConstant.h"

#include <cstdint>

class AnimationStateMachineMixerPlayable;
class RuntimeBaseAllocator;

namespace orvane
{
struct BlendTreeWorkspaceSet;

// Behaviour message bits; 128 = none chosen yet.
enum StateMachineMessage : int32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMachineMessageEnter = 32,
    kStateMachineMessageExit = 64,
    kStateMessageNone = 128
};

struct StateMachineMemory
{
    uint32_t m_SynchronizedLayerCount = 0;
    OffsetPtr<float> m_SynchronizedLayerAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_PreviousStateIndex = 0;
    uint32_t m_InterruptedStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceIndex = -1; // -1: the any-state list
    uint32_t m_StateMachineMessages = 1;
    float m_CurrentStateTime = 0;
    float m_NextStateTime = 0;
    float m_InterruptedStateTime = 0;
    float m_PreviousStateTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_NextStateRawDuration = 0;
    float m_PreviousStateDuration = 0;
    float m_InterruptedStateDuration = 0;
    float m_CurrentStateSpeed = 0;
    float m_NextStateSpeed = 0;
    float m_PreviousStateSpeed = 0;
    float m_InterruptedStateSpeed = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InterruptedPoseHeld = false;
    bool m_InTransition = false;
    bool m_RequestedTransition = false;
    bool m_PendingStartTime = false;
    bool m_FixedDuration = false;
    bool m_ResetMixers = false;
    bool m_NeedsSetup = false;

    static const char* GetTypeString() { return "StateMachineMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(StateMachineMemory) == 120);

struct StateMachineOutput
{
    int32_t m_CurrentStateMessages = kStateMessageNone;
    int32_t m_NextStateMessages = kStateMessageNone;
    int32_t m_InterruptedStateMessages = kStateMessageNone;
    AnimationStateMachineMixerPlayable** m_Mixers = nullptr; // one per motion set, set by the caller
    bool m_IKOnFeet = false;
    bool m_PoseInputOn = false;
    bool m_Interrupted = false;
    bool m_TransitionCompleted = false;
};
static_assert(sizeof(StateMachineOutput) == 32);

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet* m_BlendTrees = nullptr;
    const ValueArrayConstant* m_Values = nullptr; // set by the caller
    uint8_t* m_ConsumedTriggers = nullptr;        // the controller's marks, set by the caller
    uint32_t m_LeafCapacity = 0;
};
static_assert(sizeof(StateMachineWorkspace) == 32);

// Null when the memory cannot be had; destroys accept null.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator);
// One blend-tree input, output of leafCapacity leaves and node workspace of the machine's largest
// tree.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity, RuntimeBaseAllocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeBaseAllocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeBaseAllocator& allocator);

// Constants built piece by piece at run time: the state's transition table, blend-tree index
// array and blend-tree table, then the state; the machine's state, any-state transition and
// selector tables, then the machine.
void DestroyStateConstant(StateConstant* state, RuntimeBaseAllocator& allocator);
void DestroyStateMachineConstant(StateMachineConstant* constant, RuntimeBaseAllocator& allocator);

// The running transition; null when none runs or the memory names none the constant has.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory);
bool IsTransitionFromAnyState(const StateMachineMemory& memory);

// The largest motion count of any tree any state plays on any motion set.
uint32_t GetStateMachineMotionBudget(const StateMachineConstant& constant);
} // namespace orvane
