#pragma once
// AnimatorControllerPlayable: runs a controller's state machines. It binds the controller's
// runtime data, makes the blocks that change while it plays (input, memory, workspace), builds a
// private sub-graph (a layer mixer over one state machine mixer per layer, each over the current
// and next states' blend trees and a pose) and, every frame, evaluates every state machine, which
// drives that sub-graph, resets the triggers transitions consumed and weighs the layers. Made by
// the animator in its own graph; main thread.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/orvane/BlendTree.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/Core/PlayableHandle.h"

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
} // namespace orvane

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
    // Every live clip of the controller; no recursion.
    void GatherAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    // This playable; no recursion.
    void GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) override;

    // --- Binding -------------------------------------------------------------------------------
    // Nothing when unchanged; else loads the controller (a warning names one that is not valid),
    // builds the sub-graph, asks the animator to re-bind and takes the controller's thread-safe
    // flag (false without one).
    void SetAnimatorController(RuntimeAnimatorController* controller);
    // The bound controller loaded and its sub-graph built again.
    void Rebind();
    RuntimeAnimatorController* GetAnimatorController() const;

    // --- Frame ---------------------------------------------------------------------------------
    // deltaTime in seconds. Stops at once when a behaviour invalidated the playable.
    void EvaluateStateMachines(float deltaTime);
    // The controller memory's updated marker 1 -> 2 (the animator's update).
    void MarkUpdated();
    // The constant's layers when valid, else 0.
    int32_t GetLayerCount() const;

    // --- Behaviour sender ----------------------------------------------------------------------
    bool IsValid() const override { return m_Memory.memory != nullptr; }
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

private:
    // A warning when the controller gives no runtime data; the blocks of a controller bound
    // before are released either way.
    void LoadController();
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
    Memory m_Memory;
    dynamic_array<PPtr<MonoBehaviour>> m_Behaviours;
    StateMachineBehaviourPlayer m_BehaviourPlayer;
    PlayableHandle m_Root;
    // Per state machine its first slot in m_Mixers, one slot per synchronized layer.
    dynamic_array<uint32_t> m_MixerOffsets;
    dynamic_array<AnimationStateMachineMixerPlayable*> m_Mixers;
    // The evaluation's clip table and the arrays behind it.
    orvane::ControllerClipTable m_ClipTable;
    dynamic_array<AnimationClip*> m_Clips;
    dynamic_array<const orvane::ClipMuscleConstant*> m_ClipConstants;
};
