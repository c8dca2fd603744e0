/*
 * Runs the state machines of an animator controller and turns their results into a sub-graph of
 * playables. Binding a controller allocates its memory blocks, then builds a layer mixer with one
 * state machine mixer per layer, each holding two blend trees and a pose, and then creates the
 * behaviours. In a frame, PrepareFrame evaluates the machines, which reach the mixers through
 * pointers into m_Mixers, and pushes the layer weights to the root. Capture and event collection
 * later read what that evaluation left behind. IsValid gates nearly all of this, since the blocks
 * fit just the controller asset they were made from.
 */
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineEvaluation.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/Animation/Director/AnimatorControllerPlayable"

using namespace orvane;

// --- Memory --------------------------------------------------------------------------------------

void AnimatorControllerPlayable::Memory::Release(RuntimeBaseAllocator& allocator)
{
    // The three blocks were created from the allocator and go back to it. The constant is merely
    // forgotten, because it comes from the controller's asset.
    DestroyControllerInput(input, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    constant = nullptr;
    input = nullptr;
    memory = nullptr;
    workspace = nullptr;
}

void AnimatorControllerPlayable::ReleaseMemory()
{
    // The blocks have to be destroyed before the allocator that holds them is released.
    m_Memory.Release(m_MemoryBlocks);
    m_MemoryBlocks.Release();
}

// --- Life ----------------------------------------------------------------------------------------

AnimatorControllerPlayable::AnimatorControllerPlayable(int32_t kind)
    : AnimationPlayable(kind)
    , m_Behaviours(kMemDynamicArray)
    , m_MixerOffsets(kMemAnimation)
    , m_Mixers(kMemAnimation)
    , m_Clips(kMemAnimation)
    , m_ClipConstants(kMemAnimation)
{
    // Behaviours called during evaluation find their way back to this playable through the sender.
    m_BehaviourPlayer.sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    Deallocate();
    ReleaseMemory();
}

void AnimatorControllerPlayable::Destroy()
{
    // Comes first because it still needs this playable's graph; the base Destroy ends the
    // sequence.
    DestroyGraph();
    ReleaseBehaviours();
    ReleaseMemory();
    AnimationPlayable::Destroy();
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return GetAnimatorController();
}

// Caches the resolved controller together with the unregistration count it was resolved under.
// While the count stands still, the cached pointer is returned without a lookup.
RuntimeAnimatorController* AnimatorControllerPlayable::GetAnimatorController() const
{
    // An ID names another object only after its old one was unregistered.
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    // The acquire pairs with the release store below: a thread that sees the matching count also
    // sees the pointer stored before it.
    if (m_ResolvedAt.load(std::memory_order_acquire) == unregistrations)
        if (RuntimeAnimatorController* controller = m_ResolvedController.load(std::memory_order_relaxed))
            return controller;
    RuntimeAnimatorController* controller = m_Controller.Get();
    // A failed lookup is not cached, so a controller that becomes available later is found.
    if (controller != nullptr)
    {
        m_ResolvedController.store(controller, std::memory_order_relaxed);
        m_ResolvedAt.store(unregistrations, std::memory_order_release);
    }
    return controller;
}

const StateMachineBehaviourDescription* AnimatorControllerPlayable::GetBehaviourRanges() const
{
    const RuntimeAnimatorController* controller = GetAnimatorController();
    return controller != nullptr ? controller->GetBehaviourRanges() : nullptr;
}

bool AnimatorControllerPlayable::IsValid() const
{
    // A playable destroyed by a script callback is gone for the rest of the frame.
    if (m_Memory.memory == nullptr || HasFlag(kFlagDestroyed))
        return false;
    RuntimeAnimatorController* controller = GetAnimatorController();
    // Compares the asset in use now with the one the blocks were made from. When the controller
    // has rebuilt its asset, the blocks no longer fit and the playable counts as invalid until
    // Rebind.
    return controller != nullptr && controller->GetAsset(true) == m_Memory.constant;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() && m_Memory.constant != nullptr ? int32_t(m_Memory.constant->m_LayerCount) : 0;
}

bool AnimatorControllerPlayable::HasIKPass(int32_t layer) const
{
    // GetLayerCount is 0 for an invalid playable, so the range test also keeps the constant from
    // being read when there is none.
    return layer >= 0 && layer < GetLayerCount() && m_Memory.constant->m_LayerArray[layer]->m_IKPass;
}

// --- Binding -------------------------------------------------------------------------------------

void AnimatorControllerPlayable::SetAnimatorController(RuntimeAnimatorController* controller)
{
    // Compares instance IDs, with 0 for no controller, so setting the bound controller again
    // rebuilds nothing.
    if (m_Controller.GetInstanceID() == (controller != nullptr ? controller->GetInstanceID() : 0))
        return;
    // The copies of the old controller's behaviours serve none of the new one's states.
    ReleaseBehaviours();
    m_Controller = controller;
    // The count may not have moved since the last lookup, in which case the cache would go on
    // returning the previous controller.
    m_ResolvedController.store(nullptr, std::memory_order_relaxed);
    // Taken before Rebind, since afterwards this object may be gone and the handle is what can
    // still tell.
    const PlayableHandle self = GetHandle();
    Rebind();
    // A behaviour's Awake may have destroyed this playable.
    if (self.Resolve() != this)
        return;
    MarkForReallocation();
    // Behaviours take script calls: a controller with any keeps the graph on the main thread.
    RuntimeAnimatorController* bound = GetAnimatorController();
    // Without a controller the playable is marked as not thread safe.
    SetThreadSafe(bound != nullptr && bound->IsThreadSafe());
}

void AnimatorControllerPlayable::Rebind()
{
    // The order matters: BuildGraph reads the blocks LoadController creates, and the behaviours
    // are instantiated once the sub-graph stands.
    LoadController();
    BuildGraph();
    InstantiateBehaviours();
}

void AnimatorControllerPlayable::LoadController()
{
    // Blocks of a controller bound before never outlive it: a playable left with them would run
    // that controller's state machines over a sub-graph that is gone.
    ReleaseMemory();
    RuntimeAnimatorController* controller = GetAnimatorController();
    // Returning here leaves all blocks null, which IsValid reports as false.
    if (controller == nullptr)
        return;
    const ControllerConstant* constant = controller->GetAsset(true);
    if (constant == nullptr)
    {
        TRELM_WARNING_OBJECT(controller->GetInstanceID(), "The Animator Controller (%s) you have used is not valid. Animations will not play", controller->GetName());
        return;
    }
    m_Memory.constant = constant;
    m_Memory.input = CreateControllerInput(*constant, m_MemoryBlocks);
    m_Memory.memory = CreateControllerMemory(*constant, m_MemoryBlocks);
    m_Memory.workspace = CreateControllerWorkspace(*constant, m_MemoryBlocks);
    // All or nothing: one failed allocation releases the others, so later code can take a non-null
    // memory block as a sign that input and workspace exist too.
    if (m_Memory.input == nullptr || m_Memory.memory == nullptr || m_Memory.workspace == nullptr)
        ReleaseMemory();
}

// --- Sub-graph -----------------------------------------------------------------------------------

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetRoot() const
{
    // BuildGraph takes this handle from the layer mixer it creates, which is what makes the cast
    // valid. A destroyed root resolves to null.
    return static_cast<AnimationLayerMixerPlayable*>(m_Root.Resolve());
}

AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(uint32_t stateMachine, uint32_t slot) const
{
    // The offset table has one entry more than there are state machines, so a machine is known
    // only if the entry after it exists. With no graph built the table is empty and the result is
    // null.
    if (stateMachine + 1 >= m_MixerOffsets.size())
        return nullptr;
    const uint32_t first = m_MixerOffsets[stateMachine];
    // With offsets {0, 1, 4}, machine 1 and slot 2 give index 3. Slot 3 would give 4, where the
    // machine's range ends, and so returns null.
    return first + slot < m_MixerOffsets[stateMachine + 1] ? m_Mixers[first + slot] : nullptr;
}

void AnimatorControllerPlayable::DestroyGraph()
{
    // The root may already have been destroyed elsewhere; then just the tables below need
    // emptying.
    if (m_Root.Resolve() != nullptr)
        GetGraph()->DestroySubgraph(m_Root);
    m_Root = PlayableHandle();
    // The tables hold raw pointers into the sub-graph and must not outlive it.
    m_MixerOffsets.clear();
    m_Mixers.clear();
}

namespace
{
// source appended as target's next input; neither reports the connection as a change.
void Append(AnimationPlayable* source, AnimationPlayable* target)
{
    PlayableGraph::Connect(source, 0, target, -1);
    source->ClearInputsChanged();
    target->ClearInputsChanged();
}

AnimationBlendTreePlayable* MakeStateTree(PlayableGraph& graph, uint32_t clipInputs)
{
    AnimationBlendTreePlayable* tree = graph.CreatePlayable<AnimationBlendTreePlayable>(0);
    tree->CreateClipInputs(graph, int32_t(clipInputs));
    // The pose goes in after the clip inputs and so becomes the last one. CollectStateEvents and
    // the mixer's SwapAfterTransition skip the last input on that assumption.
    Append(graph.CreatePlayable<AnimationPosePlayable>(0), tree);
    tree->SetInputWeight(tree->GetInputCount() - 1, 0.0f);
    return tree;
}
} // namespace

void AnimatorControllerPlayable::BuildGraph()
{
    // Runs ahead of the validity check, so a controller that failed to load does not leave the
    // previous sub-graph playing.
    DestroyGraph();
    const ControllerConstant* constant = m_Memory.constant;
    if (!IsValid() || constant == nullptr)
        return;
    PlayableGraph& graph = *GetGraph();
    AnimationLayerMixerPlayable* root = graph.CreatePlayable<AnimationLayerMixerPlayable>(0);
    m_Root = root->GetHandle();
    // The first build appends an input; a rebuild reuses input 0, which PrepareFrame looks at.
    PlayableGraph::Connect(root, 0, this, GetInputCount() == 0 ? -1 : 0);
    root->ClearInputsChanged();
    ClearInputsChanged();

    ControllerMemory& memory = *m_Memory.memory;
    // Running totals of the slots per machine, with the grand total as an extra last entry. Slot
    // counts 1 and 3 give {0, 1, 4}, and machine j owns the range from entry j up to entry j + 1.
    m_MixerOffsets.resize_uninitialized(constant->m_StateMachineCount + 1);
    uint32_t slots = 0;
    for (uint32_t j = 0; j < constant->m_StateMachineCount; ++j)
    {
        m_MixerOffsets[j] = slots;
        slots += constant->m_StateMachineArray[j]->m_SynchronizedLayerCount;
    }
    m_MixerOffsets[constant->m_StateMachineCount] = slots;
    // Starts out null, so a slot that no layer fills yields no mixer instead of a stray pointer.
    m_Mixers.resize_initialized(slots, nullptr);

    for (uint32_t i = 0; i < constant->m_LayerCount; ++i)
    {
        const LayerConstant& layer = *constant->m_LayerArray[i];
        const uint32_t j = layer.m_StateMachineIndex;
        // The held pose lived in the sub-graph just destroyed, so the machine must not go on
        // believing in it.
        memory.m_StateMachineMemory[j]->m_InterruptedPoseHeld = false;
        AnimationStateMachineMixerPlayable* mixer = graph.CreatePlayable<AnimationStateMachineMixerPlayable>(0);
        Append(mixer, root);
        root->SetInputWeight(int32_t(i), i == 0 ? 1.0f : memory.m_LayerWeights[i]);
        // Both trees get as many clip inputs as the machine's leaf capacity, so they can trade
        // places after a transition.
        const uint32_t budget = m_Memory.workspace->m_StateMachineWorkspaces[j]->m_LeafCapacity;
        // The order of the three Append calls fixes the inputs: the current state at 0, the next
        // state at 1 and the pose at 2.
        Append(MakeStateTree(graph, budget), mixer);
        Append(MakeStateTree(graph, budget), mixer);
        Append(graph.CreatePlayable<AnimationPosePlayable>(0), mixer);
        mixer->SetMode(2);
        mixer->SetInputWeight(0, 1.0f);
        mixer->SetInputWeight(1, 0.0f);
        mixer->SetInputWeight(2, 0.0f);
        mixer->ClearInputsChanged();
        // Layers synchronized to one machine sit next to each other, which lets PointWorkspace
        // pass them on as one array.
        m_Mixers[m_MixerOffsets[j] + layer.m_StateMachineSynchronizedLayerIndex] = mixer;
    }
    // Has to wait until all mixers are recorded, as the machines are given pointers into m_Mixers.
    StartStateMachines();
    UpdateLayerWeights();
}

// --- Evaluation ----------------------------------------------------------------------------------

bool AnimatorControllerPlayable::FillClipTable()
{
    RuntimeAnimatorController* controller = GetAnimatorController();
    AnimationSetBindings* bindings = controller != nullptr ? controller->GetAnimationSetBindings() : nullptr;
    if (bindings == nullptr || bindings->m_AnimationSet == nullptr)
        return false;
    const AnimationSet& set = *bindings->m_AnimationSet;
    m_Clips.resize_uninitialized(set.m_ClipCount);
    m_ClipConstants.resize_uninitialized(set.m_ClipCount);
    for (uint32_t k = 0; k < set.m_ClipCount; ++k)
    {
        AnimationClip* clip = set.m_Clips[k].m_Clip;
        m_Clips[k] = clip;
        // A missing clip keeps its place with a null constant, so the indices of the clips after
        // it do not shift.
        m_ClipConstants[k] = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
    }
    // Read after the resizes, which may move the arrays.
    m_ClipTable.m_Clips = m_Clips.data();
    m_ClipTable.m_Constants = BlendTreeClipTable{ m_ClipConstants.data(), set.m_ClipCount };
    return true;
}

void AnimatorControllerPlayable::ClearConsumedTriggers()
{
    // The flags run parallel to the bool values, so their number comes from there.
    const ValueArray* values = m_Memory.memory->m_Values.Get();
    if (m_Memory.workspace->m_ConsumedTriggers != nullptr && values != nullptr)
        std::fill(m_Memory.workspace->m_ConsumedTriggers, m_Memory.workspace->m_ConsumedTriggers + values->m_BoolCount, uint8_t(0));
}

// Gathers what one machine needs for an evaluation. The layer at synchronized slot 0 owns the
// machine and supplies the request and the layer index; the other layers contribute just a timing
// weight.
bool AnimatorControllerPlayable::MakeStateMachineInput(uint32_t machine, float deltaTime, float speed, StateMachineInput& input)
{
    const ControllerConstant& constant = *m_Memory.constant;
    ControllerMemory& memory = *m_Memory.memory;
    float* weights = m_Memory.workspace->m_SynchronizedWeights;
    int32_t owner = -1;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        if (layer.m_StateMachineIndex != machine)
            continue;
        const uint32_t k = layer.m_StateMachineSynchronizedLayerIndex;
        if (k == 0)
            owner = int32_t(l);
        // The owner counts fully, a synced layer by its layer weight if it affects timing, and
        // otherwise not at all. Slots 0, 1 and 2, with slot 1 affecting timing at weight 0.5 and
        // slot 2 not, give {1, 0.5, 0}.
        if (weights != nullptr)
            weights[k] = k == 0 ? 1.0f : (layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[l] : 0.0f);
    }
    // A state machine no layer plays has nothing to drive.
    if (owner < 0)
        return false;
    input.m_DeltaTime = deltaTime;
    input.m_ClipTable = &m_ClipTable;
    input.m_Speed = speed;
    input.m_Values = memory.m_Values.Get();
    input.m_MotionSetWeights = weights;
    // Requests are stored per layer, not per machine, hence the owner's index.
    input.m_Request = &m_Memory.input->m_Requests[owner];
    input.m_ControllerState = int32_t(memory.m_Updated);
    input.m_BehaviourPlayer = &m_BehaviourPlayer;
    input.m_LayerIndex = owner;
    return true;
}

// Must run before a machine is started or evaluated, because BuildGraph resizes the mixer table
// and old pointers into it would then be stale.
void AnimatorControllerPlayable::PointWorkspace(uint32_t machine)
{
    StateMachineWorkspace& workspace = *m_Memory.workspace->m_StateMachineWorkspaces[machine];
    workspace.m_Values = m_Memory.constant->m_Values.Get();
    workspace.m_ConsumedTriggers = m_Memory.workspace->m_ConsumedTriggers;
    StateMachineOutput& output = *m_Memory.workspace->m_StateMachineOutputs[machine];
    // Points at the machine's first slot, so the machine can index its mixers by synchronized
    // slot.
    output.m_Mixers = m_Mixers.data() + m_MixerOffsets[machine];
}

void AnimatorControllerPlayable::StartStateMachines()
{
    if (!FillClipTable())
        return;
    const ControllerConstant& constant = *m_Memory.constant;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        // Cleared anew for each machine: what one marks as consumed while starting is not carried
        // to the next, nor applied to the bool values here.
        ClearConsumedTriggers();
        StateMachineInput input;
        // Starts with no elapsed time and normal speed; the speed set on the input block applies
        // from EvaluateStateMachines on.
        if (!MakeStateMachineInput(i, 0.0f, 1.0f, input))
            continue;
        PointWorkspace(i);
        StartStateMachine(*constant.m_StateMachineArray[i], input, *m_Memory.workspace->m_StateMachineOutputs[i],
                          *m_Memory.memory->m_StateMachineMemory[i], *m_Memory.workspace->m_StateMachineWorkspaces[i]);
    }
}

void AnimatorControllerPlayable::PrepareFrame(const TraversalContext& context)
{
    if (!IsValid() || GetInputCount() == 0 || GetInput(0).source == nullptr)
        return;
    // A frame with zero delta time does not count as the first update, so the state stays 0 until
    // time really passes.
    if (m_Memory.memory->m_Updated == 0 && context.deltaTime != 0.0)
    {
        m_Memory.memory->m_Updated = 1;
        // MarkUpdated completes the step from 1 to 2; until then the machines see state 1 as their
        // controller state.
        m_MarkPending = true;
    }
    // Has to precede the flag checks below, since it decides m_CaptureNeeded for this frame.
    EvaluateStateMachines(float(context.deltaTime));
    // The traversal visits this playable: its type needs no cast.
    AnimationPlayable* visited = context.playable == this ? this : dynamic_cast<AnimationPlayable*>(context.playable);
    AnimationPlayable* root = visited != nullptr ? visited->FindAnimationRoot() : nullptr;
    if (root == nullptr)
        return;
    // The marks go on the root of the visited tree, which may lie above this playable.
    if (m_NeedsAllocation != 0 || m_Allocated == 0 || m_SubtreeChanged != 0)
        root->SetSubtreeChanged(true);
    if (m_CaptureNeeded != 0)
        root->SetCaptureNeeded(true);
}

void AnimatorControllerPlayable::EvaluateStateMachines(float deltaTime)
{
    // Recomputed from scratch in each evaluation, so an early return leaves no request from the
    // frame before.
    m_CaptureNeeded = 0;
    if (!IsValid() || !FillClipTable())
        return;
    // Cleared once for all machines, so their marks add up during the loop.
    ClearConsumedTriggers();
    const ControllerConstant& constant = *m_Memory.constant;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        StateMachineInput input;
        if (!MakeStateMachineInput(i, deltaTime, m_Memory.input->m_Speed, input))
            continue;
        PointWorkspace(i);
        StateMachineMemory& memory = *m_Memory.memory->m_StateMachineMemory[i];
        StateMachineOutput& output = *m_Memory.workspace->m_StateMachineOutputs[i];
        EvaluateStateMachine(*constant.m_StateMachineArray[i], input, output, memory, *m_Memory.workspace->m_StateMachineWorkspaces[i]);
        // A behaviour that reset the animator left nothing of this playable to touch.
        if (IsStateMachineAborted(input))
            return;
        // A capture is wanted while an interrupted pose is held or the pose input is on; one such
        // machine is enough for the whole playable.
        if (memory.m_InterruptedPoseHeld || output.m_PoseInputOn)
            m_CaptureNeeded = 1;
        memory.m_NeedsSetup = false;
    }
    // Consumed triggers are reset after the loop, not inside it. A trigger that machine 0 consumes
    // is thus still set in the values when machine 1 is evaluated.
    ValueArray* values = m_Memory.memory->m_Values.Get();
    if (values != nullptr && m_Memory.workspace->m_ConsumedTriggers != nullptr)
        for (uint32_t b = 0; b < values->m_BoolCount; ++b)
            if (m_Memory.workspace->m_ConsumedTriggers[b] != 0)
                values->m_BoolValues[b] = false;
    // Comes last, because the automatic layer weights belong to the state just evaluated.
    UpdateLayerWeights();
}

void AnimatorControllerPlayable::UpdateLayerWeights()
{
    AnimationLayerMixerPlayable* root = GetRoot();
    if (root == nullptr || !IsValid())
        return;
    const ControllerConstant& constant = *m_Memory.constant;
    const ControllerMemory& memory = *m_Memory.memory;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant& layer = *constant.m_LayerArray[i];
        const float weight = memory.m_LayerWeights[i];
        const StateMachineMemory& machine = *memory.m_StateMachineMemory[layer.m_StateMachineIndex];
        const uint32_t slot = layer.m_StateMachineSynchronizedLayerIndex;
        // A slot beyond the machine's array has no automatic weight and counts as 1.
        const float automatic = slot < machine.m_SynchronizedLayerCount ? machine.m_SynchronizedLayerAutoWeightArray[slot] : 1.0f;
        // The input weight includes the automatic weight, the layer weight does not: weight 0.5
        // with automatic 0.4 gives 0.2 and 0.5. The base layer stays at 1 in both, whatever its
        // stored weight.
        root->SetInputWeight(int32_t(i), i == 0 ? 1.0f : weight * automatic);
        root->SetLayerWeight(int32_t(i), i == 0 ? 1.0f : weight);
        root->SetLayerAdditive(int32_t(i), layer.m_LayerBlendingMode == kLayerBlendingAdditive);
    }
}

void AnimatorControllerPlayable::MarkUpdated()
{
    if (!m_MarkPending || !IsValid())
        return;
    // Dropped even if the state below is no longer 1, so a leftover request cannot advance a later
    // one.
    m_MarkPending = false;
    if (m_Memory.memory->m_Updated == 1)
        m_Memory.memory->m_Updated = 2;
}

// --- Gathering -----------------------------------------------------------------------------------

void AnimatorControllerPlayable::GatherAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    RuntimeAnimatorController* controller = GetAnimatorController();
    if (!IsValid() || controller == nullptr)
        return;
    // Appends to the caller's list; IDs that no longer resolve to a clip are passed over.
    for (int32_t id : controller->GetAnimationClipIDs())
        if (AnimationClip* clip = PPtr<AnimationClip>(id).Get())
            clips.push_back(clip);
}

void AnimatorControllerPlayable::GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables)
{
    playables.push_back(this);
}

void AnimatorControllerPlayable::RegisterUsers(DependentsList& users)
{
    // The link is made in both lists, so the controller knows its users and this side knows the
    // controller's list.
    if (RuntimeAnimatorController* controller = GetAnimatorController())
        DependentsList::AddMutual(controller->GetUsers(), users);
    AnimationPlayable::RegisterUsers(users);
}

// --- Clips, capture and events -------------------------------------------------------------------

namespace
{
void RebindState(const StateMachineConstant& machine, uint32_t stateIndex, Playable* playable, uint32_t slot, const ControllerClipTable& clips)
{
    auto* tree = PlayableAs<AnimationBlendTreePlayable>(playable);
    // A playable that is not a blend tree, such as a held pose, is left alone, as is a state index
    // outside the machine.
    if (tree == nullptr || stateIndex >= machine.m_StateConstantCount)
        return;
    const StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    if (const BlendTreeConstant* blend = GetBlendTree(state, slot))
        tree->SetClips(*blend, state, clips);
}

void CollectStateEvents(const AnimationStateMachineMixerPlayable& mixer, int32_t port, int32_t messages, float layerWeight,
                        dynamic_array<ClipEventWindow>& events)
{
    auto* tree = PlayableAs<AnimationBlendTreePlayable>(mixer.GetInput(port).source);
    if (tree == nullptr)
        return;
    // Weights multiply on the way down. A layer weight of 0.5 and an input weight of 0.8 give 0.4,
    // and a clip at 0.5 then collects at 0.2.
    const float stateWeight = layerWeight * mixer.GetInputWeight(port);
    const bool enteredOrLeft = (messages & (kStateMessageEnter | kStateMessageExit)) != 0;
    // All inputs but the last, the pose.
    for (int32_t k = 0; k + 1 < tree->GetInputCount(); ++k)
    {
        auto* clip = PlayableAs<AnimationClipPlayable>(tree->GetInput(k).source);
        if (clip == nullptr)
            continue;
        const float clipWeight = tree->GetInputWeight(k);
        // A clip with no share in the blend collects nothing here, but it still learns the weight
        // of its state.
        if (clipWeight == 0.0f && stateWeight > 0.0f)
            clip->SetEventWeight(stateWeight);
        // Entering or leaving lets a clip collect even when its state weighs 0. On exit the weight
        // passed is 0, whatever the blend says.
        if (clipWeight != 0.0f && (enteredOrLeft || stateWeight * clipWeight != 0.0f))
            clip->CollectAnimationEvents(events, (messages & kStateMessageExit) != 0 ? 0.0f : stateWeight * clipWeight);
    }
}
} // namespace

// Hands the current clips to the trees already built, without touching the sub-graph or the state
// the machines are in.
void AnimatorControllerPlayable::RebindClips()
{
    if (!IsValid() || !FillClipTable())
        return;
    const ControllerConstant& constant = *m_Memory.constant;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        const uint32_t slot = layer.m_StateMachineSynchronizedLayerIndex;
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer.m_StateMachineIndex, slot);
        if (mixer == nullptr)
            continue;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        const StateMachineMemory& memory = *m_Memory.memory->m_StateMachineMemory[layer.m_StateMachineIndex];
        RebindState(machine, memory.m_NextStateIndex, mixer->GetStatePlayable(false), slot, m_ClipTable);
        // In mode 0 the current input holds a captured pose.
        if (mixer->GetMode() != 0)
            RebindState(machine, memory.m_CurrentStateIndex, mixer->GetStatePlayable(true), slot, m_ClipTable);
    }
}

// Gives each layer's source the stream of that same layer, where a pose playable told to hold
// finds the result to copy. The stream passed in is not used.
void AnimatorControllerPlayable::CaptureOutput(const AnimationPlayableBindingContext& context, orvane::AnimationNodeState*)
{
    AnimationLayerMixerPlayable* root = GetRoot();
    if (!IsValid() || root == nullptr || GetInputCount() == 0)
        return;
    for (int32_t i = 0; i < root->GetInputCount(); ++i)
        if (AnimationPlayable* source = root->GetEffectiveInput(i))
            source->CaptureOutput(context, root->GetLayerStream(i));
    m_CaptureNeeded = 0;
}

void AnimatorControllerPlayable::CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight)
{
    AnimationLayerMixerPlayable* root = GetRoot();
    if (!IsValid() || root == nullptr)
        return;
    const ControllerConstant& constant = *m_Memory.constant;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        const AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer.m_StateMachineIndex, layer.m_StateMachineSynchronizedLayerIndex);
        // The layer weight without the automatic part, unlike the input weight that blends the
        // pose.
        const float layerWeight = root->GetLayerWeight(int32_t(l));
        if (mixer == nullptr || layerWeight == 0.0f)
            continue;
        const StateMachineOutput& output = *m_Memory.workspace->m_StateMachineOutputs[layer.m_StateMachineIndex];
        // In mode 0 input 0 holds a captured pose, which has no clips and so no events; the state
        // being blended in still reports its own.
        if (mixer->GetMode() != 0)
            CollectStateEvents(*mixer, 0, output.m_CurrentStateMessages, layerWeight * weight, events);
        CollectStateEvents(*mixer, 1, output.m_NextStateMessages, layerWeight * weight, events);
    }
}
