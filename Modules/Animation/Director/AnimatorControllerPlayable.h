#pragma once
// AnimatorControllerPlayable: runs a controller's state machines. It binds the controller's
// runtime data, makes the blocks that change while it plays (input, memory, workspace), builds a
// private sub-graph (a layer mixer over one state machine mixer per layer, each over the current
// and next states' blend trees and a pose) and, every frame, evaluates every state machine, which
// drives that sub-graph, resets the triggers transitions consumed and weighs the layers. Made by
// the animator in its own graph; main thread.

#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Director/Core/PlayableHandle.h"

#include <atomic>

class AnimationLayerMixerPlayable;
class AnimationStateMachineMixerPlayable;
class RuntimeAnimatorController;
namespace orvane
{
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
struct StateMachineInput;
struct StateMachineMemory;
struct ValueArray;
struct ValueArrayConstant;
struct ValueConstant;
} // namespace orvane

// What a parameter accessor answers; an animator ORs the answers of its controller playables.
enum AnimatorParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterWrongType = 2,
    kParameterNotFound = 4,
    kParameterControllerInvalid = 8,
    kParameterCurveDriven = 16
};

// One controller parameter as scripts list it.
struct AnimatorControllerParameter
{
    core::string name; // empty when the controller does not know the hash
    int32_t type = 0;  // an orvane::ValueType
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false; // a bool's; false for a trigger
};

class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    // The controller's blocks; valid exactly while memory is set.
    struct Memory
    {
        virtual ~Memory() = default;
        // Destroys the three blocks; everything null again.
        void Release(RuntimeBaseAllocator& allocator);

        const orvane::ControllerConstant* constant = nullptr;
        orvane::ControllerInput* input = nullptr;
        orvane::ControllerMemory* memory = nullptr;
        orvane::ControllerWorkspace* workspace = nullptr;
    };

    explicit AnimatorControllerPlayable(int32_t kind = 0);
    ~AnimatorControllerPlayable() override;

    // --- Playable slots ------------------------------------------------------------------------
    // Evaluates the state machines for the frame's delta time, then passes allocation and
    // capture needs to the animation root.
    void PrepareFrame(const TraversalContext& context) override;
    // The bound controller.
    Object* GetAsset() const override;
    // The sub-graph, then the blocks, then as AnimationPlayable.
    void Destroy() override;

    // --- Animation passes ----------------------------------------------------------------------
    // Parameters driven by the animator's curves are evaluated with the floats, then taken from
    // the stream into the controller's values.
    void ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    void ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override;
    // The parameter curve map from the context's bindings, the layers' masks on the root and this
    // playable's values (the context's defaults with the parameters pushed in); only while not
    // allocated and valid.
    void Allocate(const AnimationPlayableBindingContext& context) override;
    void Deallocate() override;
    // Every live clip of the controller; no recursion.
    void GatherAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    // This playable; no recursion.
    void GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) override;
    // users linked with the bound controller's users list, then the inputs'.
    void RegisterUsers(DependentsList& users) override;
    // Each layer's last result captured by the pose playables told to hold it; clears
    // captureNeeded. Nothing when not valid or without a sub-graph.
    void CaptureOutput(const AnimationPlayableBindingContext& context, orvane::AnimationNodeState* stream) override;
    // Per layer of non-zero weight, the events of the current (unless a held pose plays) and the
    // next state's weighted clips, at layer weight x weight x state weight x clip weight (0 for a
    // state being left); a clip weighing nothing in a weighted state keeps that weight for its
    // next window.
    void CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight) override;

    // --- Behaviours ----------------------------------------------------------------------------
    // A copy (hide flags 61) of each of the controller's behaviours whose class is not shared
    // between animators, the shared ones as they are. A copy's Awake that resets the animator
    // leaves no behaviours and no blocks (an error names the class). Whether behaviours exist.
    bool InstantiateBehaviours();
    // The copies destroyed; the list emptied.
    void ReleaseBehaviours();
    // The behaviours of every layer (or of layer alone, when not -1) get the messages of mask
    // (enter 1, exit 2, update 4, move 8, IK 16) the last evaluation left for the current, the
    // interrupted and the next state; whether any ran. A behaviour may destroy this playable.
    bool SendStateMachineBehaviours(uint32_t mask, int32_t layer);

    // --- Binding -------------------------------------------------------------------------------
    // Nothing when unchanged; else loads the controller (a warning names one that is not valid),
    // builds the sub-graph, asks the animator to re-bind and takes the controller's thread-safe
    // flag (false without one).
    void SetAnimatorController(RuntimeAnimatorController* controller);
    // The bound controller loaded and its sub-graph built again.
    void Rebind();
    // The playing states' clip playables take the controller's clips as they are now (an override
    // clip changed).
    void RebindClips();
    RuntimeAnimatorController* GetAnimatorController() const;

    // --- Frame ---------------------------------------------------------------------------------
    // deltaTime in seconds. Stops at once when a behaviour invalidated the playable.
    void EvaluateStateMachines(float deltaTime);
    // The controller memory's updated marker 1 -> 2 (the animator's update).
    void MarkUpdated();
    // The constant's layers when valid, else 0.
    int32_t GetLayerCount() const;
    // Whether the layer asks for the IK pass; false for a layer outside the layers.
    bool HasIKPass(int32_t layer) const;

    // --- Behaviour sender ----------------------------------------------------------------------
    // The blocks exist and the bound controller still answers the data they were made for (the
    // animator rebinds when the controller tells it of a change).
    bool IsValid() const override;
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override { return m_Behaviours; }
    // The controller's; null without one.
    const StateMachineBehaviourDescription* GetBehaviourRanges() const override;

    // --- Sub-graph -----------------------------------------------------------------------------
    // Null without a sub-graph.
    AnimationLayerMixerPlayable* GetRoot() const;
    // The mixer of the state machine's synchronized-layer slot; null when none.
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(uint32_t stateMachine, uint32_t slot) const;
    const Memory& GetMemory() const { return m_Memory; }

    // --- Parameters, by name hash ---------------------------------------------------------------
    // Each answers an AnimatorParameterResult; a getter writes 0 (false) on any failure. Bool
    // calls take triggers and trigger calls take bools. A setter leaves a parameter the
    // animator's curves drive alone (kParameterCurveDriven).
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetBool(uint32_t id, bool value);
    int32_t ResetTrigger(uint32_t id);
    int32_t SetTrigger(uint32_t id);
    // One record per parameter, in the constant's order; empty when not valid.
    dynamic_array<AnimatorControllerParameter> GetParameters() const;

    // --- Layers and states -----------------------------------------------------------------------
    // False when not valid; a layer outside the layers also warns, with the controller as context.
    bool ValidateLayerIndex(int32_t layer) const;
    bool IsInTransition(int32_t layer) const;
    // The layer is not checked.
    bool IsInTransitionUnchecked(int32_t layer) const;
    orvane::StateMachineMemory& GetStateMachineMemory(int32_t layer) const;
    // slot 0 the current state, 1 the next (only in a transition), 2 the previous, 3 the
    // interrupted one.
    bool GetAnimatorStateInfo(int32_t layer, int32_t slot, AnimatorStateInfo& info) const;
    bool GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    // Layer -1 looks for stateHash in the layers that own their state machine. A time of
    // -infinity (none given) leaves a state already playing outside a transition alone, else
    // starts at 0. The request is taken by the layer's next evaluation.
    bool GotoState(int32_t layer, uint32_t stateHash, bool fixedTime, float time, float transitionDuration, float transitionTime);
    // GotoState in normalized time.
    bool Play(int32_t layer, uint32_t stateHash, float normalizedTime, float transitionDuration, float transitionTime);

private:
    // kParameterDone with the parameter when id names one of the type (bool: bool or trigger);
    // toSet: kParameterCurveDriven, ahead of the type, for a parameter the curve map maps.
    int32_t FindParameter(uint32_t id, uint32_t type, const orvane::ValueConstant*& parameter, bool toSet = false) const;
    // The input with this playable's values as defaults and the floats asked for.
    AnimationPlayableInput SubstitutedInput(const AnimationPlayableInput& input) const;
    // A warning when the controller gives no runtime data; the blocks of a controller bound
    // before are released either way.
    void LoadController();
    // m_Memory released and its blocks freed.
    void ReleaseMemory();
    void BuildGraph();
    void DestroyGraph();
    void StartStateMachines();
    void UpdateLayerWeights();
    // The clips by clip index with their runtime data, from the controller's set bindings; false
    // without them.
    bool FillClipTable();
    // The input of state machine i's evaluation; false when no layer owns the machine.
    bool MakeStateMachineInput(uint32_t machine, float deltaTime, float speed, orvane::StateMachineInput& input);
    void PointWorkspace(uint32_t machine);
    void ClearConsumedTriggers();

    PPtr<RuntimeAnimatorController> m_Controller;
    // The blocks of m_Memory, one after another in a chain freed whole: the state machines read
    // them all every frame, and pieces from the shared heap land among other animators' ones.
    orvane::memory::ChainedAllocator m_MemoryBlocks{ 1024, kMemAnimation };
    // m_Controller's object while nothing has been unregistered since it was looked up: the
    // passes ask for it several times a frame, and each lookup searches the registry's table.
    // Atomic, as the passes run on job workers; every writer stores the same pair.
    mutable std::atomic<RuntimeAnimatorController*> m_ResolvedController{ nullptr };
    mutable std::atomic<uint64_t> m_ResolvedAt{ 0 };
    Memory m_Memory;
    // Set where the memory's update state becomes 1, so MarkUpdated reads the memory only then.
    bool m_MarkPending = false;
    dynamic_array<PPtr<MonoBehaviour>> m_Behaviours;
    StateMachineBehaviourPlayer m_BehaviourPlayer;
    PlayableHandle m_Root;
    // Per state machine its first slot in m_Mixers, one slot per synchronized layer.
    dynamic_array<uint32_t> m_MixerOffsets;
    dynamic_array<AnimationStateMachineMixerPlayable*> m_Mixers;
    // The evaluation's clip table and the arrays behind it.
    orvane::ControllerClipTable m_ClipTable;
    // Per controller parameter the value entry of the animator's curve driving it, or -1; null
    // while not allocated.
    int32_t* m_ParameterCurveMap = nullptr;
    orvane::ValueArray* m_Values = nullptr;
    const orvane::ValueArrayConstant* m_ValueConstant = nullptr; // what m_Values was made for
    dynamic_array<AnimationClip*> m_Clips;
    dynamic_array<const orvane::ClipMuscleConstant*> m_ClipConstants;
};
