/*
 * Runs one layer's state machine for a frame: it advances the current state, starts a requested
 * transition or the first one whose conditions hold, and blends the mixers of the synchronized
 * layers. Everything that lasts between frames is in StateMachineMemory, and the steps of one
 * frame share it through Frame. Following a destination can run behaviour code that destroys the
 * player, so after such a step Aborted must be asked before anything else is read. A transition
 * that completes moves the next state into the current one, and the mixers follow at the start of
 * the next evaluation.
 */
#include "Modules/Animation/orvane/StateMachineEvaluation.h"

#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineStates.h"
#include "Modules/Animation/orvane/StateMachineTransitions.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableHandle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane
{
namespace
{
// Must be tested before the selector range: being the largest value, it would otherwise be taken
// for a selector index.
constexpr uint32_t kNoDestination = ~0u;

// What one frame's evaluation shares between its steps.
struct Frame
{
    const StateMachineConstant& constant;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    // A behaviour's message destroyed the controller playable, and with it the player, the
    // records and the playables: nothing of them may be read any more.
    bool gone = false;
};

bool Aborted(const Frame& frame)
{
    // The order matters: once gone is set, the player behind the input no longer exists, and the
    // second test would read it.
    return frame.gone || IsStateMachineAborted(frame.input);
}

// The state machine enter or exit message of a selector to its behaviours, when the controller
// playable runs on the main thread (behaviours never run in a job). False when the evaluation
// must stop.
bool SendSelectorMessage(Frame& frame, const SelectorStateConstant& selector)
{
    const StateMachineBehaviourPlayer* player = frame.input.m_BehaviourPlayer;
    // Having nobody to tell is not a failure: the evaluation goes on without a message.
    if (player == nullptr || player->sender == nullptr || player->controllerPlayable == nullptr || !player->sender->HasBehaviours() ||
        player->controllerPlayable->IsJobEligible())
        return true;
    // Taken before the message, because afterwards the pointer may be dangling. The handle can
    // still be asked whether its playable exists.
    const PlayableHandle handle = player->controllerPlayable->GetHandle();
    player->SendStateMachineMessage(selector.m_FullPathID, frame.input.m_LayerIndex,
                                    selector.m_IsEntry ? kStateMachineBehaviourMachineEnter : kStateMachineBehaviourMachineExit);
    frame.gone = handle.Resolve() == nullptr;
    return !Aborted(frame);
}

void ConsumeTriggersOf(Frame& frame, const OffsetPtr<ConditionConstant>* conditions, uint32_t count)
{
    // Without a list for consumed triggers, they stay set in the values.
    if (frame.workspace.m_ConsumedTriggers != nullptr)
        ConsumeTriggers(conditions, count, *frame.workspace.m_Values, frame.workspace.m_ConsumedTriggers);
}

// Follows selectors to a state index; a selector without a transition that holds gives state 0.
// Selectors may lead to each other in a loop: past as many steps as there are selectors, state 0.
uint32_t ResolveDestinationState(Frame& frame, uint32_t destination)
{
    const StateMachineConstant& constant = frame.constant;
    // The bound is inclusive so that a chain through all selectors still arrives: with two
    // selectors, steps 0 and 1 follow them and step 2 returns the state.
    for (uint32_t step = 0; step <= constant.m_SelectorStateConstantCount; ++step)
    {
        if (Aborted(frame) || destination == kNoDestination)
            return 0;
        if (destination < kSelectorStateEncoding)
            return destination;
        // Destinations from kSelectorStateEncoding up name selectors: the encoding plus 2 is
        // selector 2.
        const uint32_t index = destination - kSelectorStateEncoding;
        if (index >= constant.m_SelectorStateConstantCount)
            return 0;
        const SelectorStateConstant& selector = *constant.m_SelectorStateConstantArray[index];
        // Adds to the bits already there: after the 1 set by TestTransitions, an entry selector
        // gives 3 and an exit selector after it 7.
        frame.memory.m_StateMachineMessages |= selector.m_IsEntry ? 2u : 4u;
        if (!SendSelectorMessage(frame, selector))
            return 0;
        const SelectorTransitionConstant* taken = nullptr;
        // Stops at the first transition that holds, so the order of the array is the priority, and
        // the triggers of later ones are not consumed.
        for (uint32_t t = 0; taken == nullptr && t < selector.m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (EvaluateSelectorTransition(transition, *frame.workspace.m_Values, *frame.input.m_Values))
                taken = &transition;
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggersOf(frame, taken->m_ConditionConstantArray.Get(), taken->m_ConditionConstantCount);
        destination = taken->m_Destination;
    }
    return 0;
}

// Fires the first transition of the list that holds; sourceIndex names the list (-1 any-state).
bool TestTransitions(Frame& frame, const OffsetPtr<TransitionConstant>* list, uint32_t count, const TransitionTest& test, TransitionResult& result,
                     int32_t sourceIndex)
{
    StateMachineMemory& memory = frame.memory;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list[i];
        if (!EvaluateTransition(transition, *frame.workspace.m_Values, *frame.input.m_Values, test, result))
            continue;
        // Stands before the triggers are consumed, so a transition turned down here leaves them
        // for others. It compares the destination as stored, before any selector is followed, and
        // applies only while no transition runs.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition && transition.m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        ConsumeTriggersOf(frame, transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount);

        memory.m_InTransition = true;
        // Assigned, not added, to drop the bits of earlier transitions. It has to come before the
        // destination is resolved, which adds the selectors' bits.
        memory.m_StateMachineMessages = 1;
        const uint32_t next = ResolveDestinationState(frame, transition.m_DestinationState);
        // A behaviour may have ended everything during the selector messages, so none of the
        // fields below may be written. The caller tells this false from a transition that did not
        // fire by asking Aborted itself.
        if (Aborted(frame))
            return false;
        memory.m_NextStateIndex = next;
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceIndex = sourceIndex;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        // With an exit time the transition counts from that time, even when the frame has already
        // stepped past it. Otherwise it counts from the tested state's time now.
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : test.current;
        memory.m_PendingStartTime = true;
        memory.m_FixedDuration = transition.m_HasFixedDuration;
        // The destination starts at the transition's offset plus the overshoot past the exit.
        if (LayerRequest* request = frame.input.m_Request)
        {
            request->m_StateID = 0;
            request->m_NormalizedTime = transition.m_TransitionOffset;
            // The overshoot is a fraction of the current state, turned into seconds here: 0.05 of
            // a 2 second state gives 0.1. An infinite duration gives 0, since a product with it
            // would be infinite or not a number.
            request->m_FixedTime = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.offset * memory.m_CurrentStateDuration;
        }
        frame.output.m_NextStateMessages = kEnterMessages;
        return true;
    }
    return false;
}

enum ListKind
{
    kAnyStateList,
    kCurrentList,
    kDestinationList
};

// The lists a frame tests, in order: without a running transition any-state then the current
// state's; with one, any-state then as its interruption source says.
uint32_t TransitionLists(const TransitionConstant* running, bool inTransition, ListKind lists[3])
{
    lists[0] = kAnyStateList;
    if (!inTransition)
    {
        lists[1] = kCurrentList;
        return 2;
    }
    // Without a known running transition, as without an interruption source, the count is 0: not
    // even the any-state list is tested.
    switch (running != nullptr ? running->m_InterruptionSource : kInterruptionNone)
    {
        case kInterruptionSource: lists[1] = kCurrentList; return 2;
        case kInterruptionDestination: lists[1] = kDestinationList; return 2;
        case kInterruptionSourceThenDestination: lists[1] = kCurrentList; lists[2] = kDestinationList; return 3;
        case kInterruptionDestinationThenSource: lists[1] = kDestinationList; lists[2] = kCurrentList; return 3;
        default: return 0;
    }
}

// An abort has its own value because the caller must then return at once, whereas after kNoneFired
// it goes on to move a running transition.
enum SearchResult
{
    kNoneFired,
    kFired,
    kSearchAborted
};

// result keeps the last tested transition's exit overshoot.
SearchResult SearchTransitions(Frame& frame, bool wasInTransition, float previousTime, TransitionResult& result)
{
    const StateMachineConstant& constant = frame.constant;
    StateMachineMemory& memory = frame.memory;
    // Fetched before any test, because a transition that fires overwrites the indices it is found
    // by.
    const TransitionConstant* running = GetActiveTransition(constant, memory);
    ListKind lists[3];
    const uint32_t listCount = TransitionLists(running, memory.m_InTransition, lists);

    // An ordered interruption tests only the lists up to the running transition's own, and in
    // that one only the transitions before it.
    uint32_t lastList = ~0u;
    uint32_t runningKind = 0;
    if (wasInTransition && running != nullptr && running->m_OrderedInterruption)
    {
        // 0 is the any-state list, 1 the current state's and 2 another state's, which happens when
        // the running transition had itself interrupted one from the list of its destination. With
        // current state 3, source -1 gives 0, source 3 gives 1 and source 5 gives 2.
        runningKind = memory.m_TransitionSourceIndex < 0 ? 0 : uint32_t(memory.m_TransitionSourceIndex) == memory.m_CurrentStateIndex ? 1 : 2;
        lastList = uint32_t(GetInterruptionOrder(running->m_InterruptionSource, runningKind));
    }
    const uint32_t runningIndex = uint32_t(std::max(memory.m_TransitionIndex, 0));

    for (uint32_t k = 0; k < listCount && k <= lastList; ++k)
    {
        const OffsetPtr<TransitionConstant>* list = nullptr;
        uint32_t count = 0;
        int32_t source = -1;
        TransitionTest test{ memory.m_CurrentStateTime, previousTime, memory.m_CurrentStateSpeed };
        if (lists[k] == kAnyStateList)
        {
            list = constant.m_AnyStateTransitionConstantArray.Get();
            count = constant.m_AnyStateTransitionConstantCount;
        }
        else
        {
            const uint32_t stateIndex = lists[k] == kCurrentList ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
            const StateConstant* state = GetState(constant, stateIndex);
            if (state == nullptr)
                continue;
            list = state->m_TransitionConstantArray.Get();
            count = state->m_TransitionConstantCount;
            source = int32_t(stateIndex);
            if (lists[k] == kDestinationList)
            {
                const float c = memory.m_NextStateTime;
                // The next state has not moved yet this frame, so its previous time is worked out
                // backwards: time 0.5, a step of 0.1 at speed 1 and a duration of 2 give 0.45. An
                // infinite duration gives the same time twice.
                test = TransitionTest{ c, c - (frame.input.m_DeltaTime * frame.input.m_Speed) / memory.m_NextStateDuration, memory.m_NextStateSpeed };
            }
        }
        // If the running transition is number 2 of this list, only 0 and 1 may interrupt it. For
        // kind 2 its index belongs to another state's list and says nothing about this one, so the
        // whole list is tested.
        if (k == lastList && runningKind != 2)
            count = std::min(count, runningIndex);
        const bool fired = TestTransitions(frame, list, count, test, result, source);
        // Asked before fired is used, because TestTransitions returns false both when nothing
        // fired and when the evaluation must stop.
        if (Aborted(frame))
            return kSearchAborted;
        if (fired)
            return kFired;
    }
    return kNoneFired;
}

void PlayRequestedTransition(Frame& frame, uint32_t destination)
{
    StateMachineMemory& memory = frame.memory;
    const LayerRequest& request = *frame.input.m_Request;
    memory.m_PendingStartTime = false;
    // While m_RequestedTransition is set, the evaluation does not search for transitions, so
    // conditions cannot interrupt a requested one.
    memory.m_InTransition = memory.m_RequestedTransition = true;
    memory.m_NextStateIndex = destination;
    // The transition is in no list, so both indices are -1, and its duration and offset come from
    // the request.
    memory.m_TransitionIndex = memory.m_TransitionSourceIndex = -1;
    memory.m_TransitionDuration = request.m_TransitionDuration;
    memory.m_TransitionOffset = memory.m_NextStateTime = request.m_NormalizedTime;
    memory.m_TransitionStartTime = memory.m_CurrentStateTime;
    // A request may start part of the way through, unlike a transition that fires, which starts at
    // 0.
    memory.m_TransitionTime = request.m_TransitionProgress;
    memory.m_FixedDuration = request.m_FixedDuration;
    frame.output.m_NextStateMessages = kEnterMessages;
}

// The mixers blend from what they played so far, held as a pose.
void HoldInterruptedPose(Frame& frame)
{
    StateMachineMemory& memory = frame.memory;
    frame.output.m_InterruptedStateMessages = kExitMessages;
    const uint32_t count = memory.m_SynchronizedLayerCount;
    // The mixers are interrupted once. If the new transition is interrupted as well, the pose held
    // since the first time remains the source of the blend.
    if (!memory.m_InterruptedPoseHeld)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (AnimationStateMachineMixerPlayable* mixer = GetMixer(frame.output, memory, i))
                mixer->Interrupt(frame.output.m_IKOnFeet, CountActiveInputs(frame.output, memory, i, true) == 0);
        memory.m_InterruptedPoseHeld = true;
    }
    // Runs on a repeated interruption too, and passes over mixers that are missing or whose active
    // playable is not a pose.
    for (uint32_t i = 0; i < count; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = GetMixer(frame.output, memory, i))
            if (AnimationPosePlayable* pose = PlayableAs<AnimationPosePlayable>(mixer->GetActivePlayable()))
                pose->SetHoldPose(true);
}

void CompleteTransition(Frame& frame)
{
    StateMachineMemory& memory = frame.memory;
    frame.output.m_TransitionCompleted = true;
    // The current state must be saved as the previous one before the next state replaces it below.
    memory.m_PreviousStateIndex = memory.m_CurrentStateIndex;
    memory.m_PreviousStateTime = memory.m_CurrentStateTime;
    memory.m_PreviousStateDuration = memory.m_CurrentStateDuration;
    memory.m_PreviousStateSpeed = memory.m_CurrentStateSpeed;
    frame.output.m_CurrentStateMessages = kExitMessages;
    memory.m_InTransition = memory.m_RequestedTransition = false;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionIndex = memory.m_TransitionSourceIndex = -1;
    memory.m_TransitionOffset = 0.0f;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStateTime = memory.m_NextStateTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateSpeed = memory.m_NextStateSpeed;
    // The mixers are not touched here, because this frame still plays the blend.
    // EvaluateStateMachine resets them when it next runs.
    memory.m_ResetMixers = true;
}

// Moves the running transition on and blends the mixers' inputs by its progress.
void AdvanceTransition(Frame& frame, const StateConstant& destination, bool started, bool requestApplied, float exitOffset)
{
    const StateMachineInput& input = frame.input;
    StateMachineMemory& memory = frame.memory;
    // Fills the slot of the next state, and has to come before its time is updated and its active
    // inputs are counted.
    if (started || memory.m_NeedsSetup)
        SetupStatePlayables(destination, input, frame.output, memory, false);

    const TransitionConstant* running = GetActiveTransition(frame.constant, memory);
    const bool fixed = memory.m_FixedDuration || (running != nullptr && running->m_HasFixedDuration);
    const float current = memory.m_CurrentStateDuration;
    // A fixed duration is in seconds, so the step is not divided. Otherwise it becomes a fraction
    // of the current state. A duration of 0 uses 1 to avoid a division by zero, and an infinite
    // one makes the step 0.
    const float D = fixed || current == 0.0f ? 1.0f : current;
    // In the frame that starts the transition, only the overshoot past the exit counts as
    // progress, not the whole step.
    const float base = started ? 0.0f : input.m_DeltaTime * input.m_Speed / D;
    // Brings the overshoot to the unit of the transition's duration: seconds when fixed, else left
    // as a fraction. The 1 for an infinite state keeps 0 times infinity, which is not a number,
    // out of the progress.
    const float scale = fixed ? (std::isinf(current) ? 1.0f : current) : 1.0f;
    // A step of 0.1 in a 2 second state with a duration of 0.25 adds 0.05 / 0.25 = 0.2; if the
    // 0.25 is fixed seconds, it adds 0.1 / 0.25 = 0.4. A duration of 0 adds 1, so the transition
    // completes in this same frame.
    memory.m_TransitionTime += memory.m_TransitionDuration == 0.0f ? 1.0f : (base + exitOffset * scale) / memory.m_TransitionDuration;

    UpdateStateTime(destination, input, frame.output, memory, frame.workspace, false, requestApplied);

    float* autoWeights = memory.m_SynchronizedLayerAutoWeightArray.Get();
    // Progress may pass 1 on a long step, and the weights must not.
    const float t = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    for (uint32_t i = 0; i < memory.m_SynchronizedLayerCount; ++i)
    {
        AnimationStateMachineMixerPlayable* mixer = GetMixer(frame.output, memory, i);
        if (mixer == nullptr)
            continue;
        const bool next = CountActiveInputs(frame.output, memory, i, false) != 0;
        // A held pose that stands for an empty slot counts as an input but has nothing to show, so
        // the layer is treated as having no current side.
        const bool heldEmpty = memory.m_InterruptedPoseHeld && mixer->IsCurrentSlotEmpty();
        const bool cur = CountActiveInputs(frame.output, memory, i, true) != 0 && !heldEmpty;
        if (cur != next)
        {
            // With one side empty, the other plays at full weight and the layer as a whole fades
            // instead. At t = 0.25 a layer with only a next state gets 0.25, one with only a
            // current state 0.75.
            autoWeights[i] = next ? t : 1.0f - t;
            mixer->SetInputWeight(0, next ? 0.0f : 1.0f);
            mixer->SetInputWeight(1, next ? 1.0f : 0.0f);
        }
        else
        {
            // Here both sides play or neither does. If both do, the layer keeps the weight from
            // SetAutoWeights and its inputs cross-fade, 0.75 to 0.25 at t = 0.25. If neither does,
            // the layer drops out.
            if (!cur)
                autoWeights[i] = 0.0f;
            mixer->SetInputWeight(0, 1.0f - t);
            mixer->SetInputWeight(1, t);
        }
    }
    // Comes last, because completing clears the progress and makes the next state the current one,
    // which the blending above still tells apart.
    if (memory.m_TransitionTime >= 1.0f)
        CompleteTransition(frame);
}

// Gives a layer 1 if it has something to play for the current state and 0 if not.
// AdvanceTransition changes these weights while a transition runs, so this must come first.
void SetAutoWeights(Frame& frame)
{
    float* autoWeights = frame.memory.m_SynchronizedLayerAutoWeightArray.Get();
    for (uint32_t i = 0; i < frame.memory.m_SynchronizedLayerCount; ++i)
        autoWeights[i] = CountActiveInputs(frame.output, frame.memory, i, true) != 0 ? 1.0f : 0.0f;
}

void ClearAutoWeights(StateMachineMemory& memory)
{
    float* autoWeights = memory.m_SynchronizedLayerAutoWeightArray.Get();
    std::fill(autoWeights, autoWeights + memory.m_SynchronizedLayerCount, 0.0f);
}
} // namespace

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace)
{
    // Cleared before the early return, so the caller does not see the interruption of an earlier
    // frame.
    output.m_Interrupted = false;
    const StateConstant* current = GetState(constant, memory.m_CurrentStateIndex);
    // A memory naming states the machine lacks (read from outside) plays nothing.
    if (current == nullptr || (memory.m_InTransition && GetState(constant, memory.m_NextStateIndex) == nullptr))
    {
        ClearAutoWeights(memory);
        return;
    }
    Frame frame{ constant, input, output, memory, workspace };
    output.m_TransitionCompleted = false;
    output.m_IKOnFeet = false;
    output.m_CurrentStateMessages = output.m_NextStateMessages = output.m_InterruptedStateMessages = kStateMessageNone;
    // Catches up on a transition completed earlier. It must run before the current slot is counted
    // or set up.
    if (memory.m_ResetMixers)
        ResetStateMixers(output, memory);

    // Setup that is due waits while a pose is held, because it would put the state's own playables
    // in the place of that pose.
    if (CountActiveInputs(output, memory, 0, true) == 0 || (memory.m_NeedsSetup && !memory.m_InterruptedPoseHeld))
        SetupStatePlayables(*current, input, output, memory, true);
    for (uint32_t i = 0; i < memory.m_SynchronizedLayerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = GetMixer(output, memory, i))
        {
            // Starts from the current state alone; a running transition sets its blend over this
            // in AdvanceTransition.
            mixer->SetInputWeight(0, 1.0f);
            mixer->SetInputWeight(1, 0.0f);
        }
    // Read before the state's time moves on. Transitions are tested with both times, the one
    // before the step and the one after it.
    const float previousTime = memory.m_CurrentStateTime;

    if (memory.m_InterruptedPoseHeld)
    {
        // The held pose stands for the current state: only its duration follows the speed.
        const float s = GetStateSpeed(*workspace.m_Values, *input.m_Values, *current, input.m_Speed, memory, true);
        // A raw duration of 2 at speed -0.5 gives 4, as direction does not change length. A speed
        // of 0 never reaches the end, hence infinity, which the later steps test for.
        memory.m_CurrentStateDuration = s == 0.0f ? std::numeric_limits<float>::infinity() : memory.m_NextStateRawDuration / std::fabs(s);
        output.m_CurrentStateMessages = kUpdateMessages;
    }
    else
        UpdateStateTime(*current, input, output, memory, workspace, true, false);

    // Kept in a local because a request or a fired transition sets m_InTransition, and whether it
    // is an interruption depends on the state before.
    const bool wasInTransition = memory.m_InTransition;
    if (wasInTransition)
    {
        // Saved before it is known whether anything will interrupt, since a new transition
        // overwrites the next state's fields.
        memory.m_InterruptedStateIndex = memory.m_NextStateIndex;
        memory.m_InterruptedStateTime = memory.m_NextStateTime;
        memory.m_InterruptedStateDuration = memory.m_NextStateDuration;
        memory.m_InterruptedStateSpeed = memory.m_NextStateSpeed;
    }
    SetAutoWeights(frame);

    bool requestApplied = false;
    // A request whose id names no state is passed over, and the search for transitions runs as
    // usual.
    if (memory.m_PendingStartTime && input.m_Request != nullptr)
        if (const int32_t state = FindState(constant, uint32_t(input.m_Request->m_StateID)); state >= 0)
        {
            PlayRequestedTransition(frame, uint32_t(state));
            output.m_Interrupted = wasInTransition;
            requestApplied = true;
        }

    if (input.m_BehaviourPlayer == nullptr)
        return;

    TransitionResult result;
    bool fired = false;
    if (!requestApplied && !memory.m_RequestedTransition)
    {
        const SearchResult search = SearchTransitions(frame, wasInTransition, previousTime, result);
        // Returns without touching the output or the memory, which may belong to a destroyed
        // controller playable.
        if (search == kSearchAborted)
            return;
        fired = search == kFired;
        output.m_Interrupted = wasInTransition && fired;
    }

    // Must come before AdvanceTransition, which sets up the new destination's playables and would
    // change what is to be held.
    if (output.m_Interrupted)
        HoldInterruptedPose(frame);
    if (memory.m_InTransition)
        if (const StateConstant* destination = GetState(constant, memory.m_NextStateIndex))
            AdvanceTransition(frame, *destination, fired || requestApplied, requestApplied, result.offset);
}

bool IsStateMachineAborted(const StateMachineInput& input)
{
    const StateMachineBehaviourPlayer* player = input.m_BehaviourPlayer;
    // Without a player or a sender there is nothing that could have been destroyed, so the
    // evaluation counts as running.
    return player != nullptr && player->sender != nullptr && !player->sender->IsValid();
}

// Prepares the first pose: it sets up the current state and its weights without testing
// transitions or moving time.
void StartStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace)
{
    const StateConstant* current = GetState(constant, memory.m_CurrentStateIndex);
    if (current == nullptr)
        return;
    Frame frame{ constant, input, output, memory, workspace };
    SetupStatePlayables(*current, input, output, memory, true);
    StateMachineInput still = input;
    // A step of zero lets UpdateStateTime work out the state's values at its starting time. It is
    // set in a copy because the caller's input is const.
    still.m_DeltaTime = 0.0f;
    UpdateStateTime(*current, still, output, memory, workspace, true, false);
    SetAutoWeights(frame);
}
} // namespace orvane
