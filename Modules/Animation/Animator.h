#pragma once
// Animator: the component that animates its game object's hierarchy from an avatar and a
// controller. It owns one playable graph ("<game object>.Animator") with the output
// "AnimatorOuput" whose source is a controller playable made from its controller; other graphs may
// route animation outputs into it too. It binds the clips of every bound output to its hierarchy
// (lazily, before it is evaluated), keeps the renderers whose visibility culls it, and follows its
// controller, avatar and clips through their change messages.
//
//   Object ........ Reset, AwakeFromLoad, clean-up, Deactivate, manager membership
//   Stored form ... version 3 (version 2's "m_AnimatePhysics" read as the update mode)
//   Graph ......... CreateGraph, CreateControllerPlayable, DestroyControllerPlayable, outputs
//   Bindings ...... Prepare, CreateBindings, ClearBindings, WriteDefaultValues (AnimatorBindings.cpp)
//   Culling ....... InitializeVisibilityCulling, SetVisible (AnimatorCulling.cpp)
//
// Main thread; the update passes read the binding data from jobs, so it is freed only after the
// job fence.

#include "Modules/Animation/AnimationStreamHandles.h"
#include "Modules/Animation/AnimatorJobInputs.h"
#include "Modules/Animation/Director/AnimationOutputTarget.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class AnimationPlayable;
class AnimationPlayableOutput;
class AnimatorControllerPlayable;
class Avatar;
class MonoBehaviour;
class PlayableGraph;
class Playable;
class PlayableOutput;
class RuntimeAnimatorController;
class Transform;
struct AnimatorBindingConstant;
struct AnimatorControllerParameter;
struct AnimatorStateInfo;
struct AnimatorTransitionInfo;
struct AvatarTransformBindings;
namespace orvane
{
struct AnimationSetBindings;
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ValueArray;
struct ValueArrayMask;
} // namespace orvane

// What the animator evaluates its avatar with; valid once every record exists.
struct AnimatorAvatarDataSet
{
    const orvane::AvatarConstant* constant = nullptr;
    orvane::AvatarConstant* ownedConstant = nullptr; // the identity root, when no avatar serves
    orvane::AvatarInput* input = nullptr;
    orvane::AvatarWorkspace* workspace = nullptr;
    orvane::AvatarMemory* memory = nullptr;
    orvane::AvatarOutput* output = nullptr;
    AvatarTransformBindings* transforms = nullptr; // the skeleton bound to the hierarchy
    bool valid = false;
    bool human = false; // the constant's, kept so the passes need not read the constant
};

// One input of an animator's frame job: an output's source playable with its weight.
struct AnimatorJobInput
{
    float weight = 1.0f;
    PlayableHandle source;
    int32_t sourcePort = 0;
    // The source as resolved when the job was made and its animation playable, so a pass checks
    // the handle instead of casting again; null leaves the cast to the pass.
    Playable* resolved = nullptr;
    AnimationPlayable* animation = nullptr;

    // The source's animation playable, or null when it is gone or is none.
    AnimationPlayable* ResolveAnimation() const;
};

// An animator's work in one update pass: the inputs of every output that feeds it.
struct AnimatorJob
{
    Animator* animator = nullptr;
    AnimatorJobInputs<AnimatorJobInput> inputs{ kMemAnimation };
};

// What the root-motion pass leaves on the animator: the frame's movement in world space.
struct AnimatorRootMotion
{
    orvane::float4 deltaPosition;
    orvane::float4 deltaRotation{ 0, 0, 0, 1 };
    orvane::float4 velocity;        // per second
    orvane::float4 angularVelocity; // radians per second about its axis
    orvane::float4 pivotPosition;
    orvane::float4 targetPosition;
    orvane::float4 targetRotation{ 0, 0, 0, 1 };
};

// One animation output that targets the animator.
struct AnimatorBoundOutput
{
    PlayableHandle output;
    PlayableHandle source;
    int32_t sourcePort = 0; // a negative port is kept as 0
};

class Animator final : public Behaviour, public AnimationOutputTarget
{
    TRELM_DECLARE_OBJECT_CLASS(Animator, Behaviour)
    TRELM_DECLARE_SERIALIZE(Animator)
public:
    static constexpr int32_t kClassID = 95;

    enum CullingMode : int32_t
    {
        kCullAlwaysAnimate = 0,
        kCullUpdateTransforms = 1, // animate, but write no transform while invisible
        kCullCompletely = 2
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2
    };
    // Re-entrance bits: work re-entered from a script callback is skipped.
    enum Busy : uint32_t
    {
        kBusyRootMotion = 2,
        kBusyIK = 4,
        kBusyEvents = 8,
        kBusyWriting = 16, // also while torn down: no re-binding
        kBusyReinitializing = 64
    };

    explicit Animator(MemLabelId label);
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    // Frees the update passes' kept working arrays (none may be running).
    static void ReleasePassScratch();

    // --- Object -------------------------------------------------------------------------------
    void Reset() override;
    // Binds (keeping the controller playable) and sets up culling.
    void AwakeFromLoad(int mode) override;
    void Deactivate(int operation) override;
    // Makes the graph and controller playable when the controller resolves and plays the graph.
    void AddToManager() override;
    // Stops the own graph.
    void RemoveFromManager() override;
    // The own graph's update stage: the physics stage in update mode 1, else animation begin.
    void SetGraphUpdateStage();
    // The own controller playable's behaviours while valid; null otherwise.
    const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() const;

    // --- Outputs (AnimationPlayableOutput) -------------------------------------------------------
    void AddPlayableOutput(AnimationPlayableOutput& output) override;
    void RemovePlayableOutput(AnimationPlayableOutput& output) override;
    void OnOutputSourceChanged(AnimationPlayableOutput& output, int32_t sourceOutputPort) override;
    int32_t GetUpdateMode() const override { return m_UpdateMode; }
    int32_t GetTargetInstanceID() const override { return GetInstanceID(); }
    Animator* GetTargetAnimator() override { return this; }
    bool HasBoundPlayables() const { return !m_BoundOutputs.empty(); }
    const dynamic_array<AnimatorBoundOutput>& GetBoundOutputs() const { return m_BoundOutputs; }
    // Every controller playable the bound outputs reach, the own one first when bound.
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    // The largest layer count among them.
    int32_t GetMaxLayerCount() const { return m_MaxLayerCount; }

    // --- Graph --------------------------------------------------------------------------------
    // The game object is active, the controller is set and the own controller playable exists.
    bool IsValid() const;
    void CreateGraph();
    void CreateControllerPlayable();
    // The playable goes (its state is lost); without a controller the graph goes too.
    void DestroyControllerPlayable();
    PlayableGraph* GetGraph() const;
    AnimationPlayableOutput* GetOutput() const;
    AnimatorControllerPlayable* GetControllerPlayable() const;

    // --- Bindings (AnimatorBindings.cpp) ----------------------------------------------------------
    // Binds when not bound; whether the animator is bound afterwards.
    bool Prepare();
    // Whether Prepare has nothing to redo, so calls nothing out.
    bool IsPrepared() const { return !m_RebindPending && m_Initialized != 0; }
    // The ten steps: avatar data set, graph, clips, set bindings, the hierarchy's binding data,
    // the evaluation constant and the bound trees' allocation, material renderers, the flag.
    void CreateBindings();
    // Everything bound goes after the job fence (refused while written or torn down).
    void ClearBindings();
    // The controller's part of the bindings: clips, binding data, the trees' allocations.
    void ClearControllerBindings();
    // The bound properties and transforms back at their values from before animation (the
    // controller's current parameters into the defaults of the bindings that drive them).
    void WriteDefaultValues();
    // The transform under the animator that matches its avatar's skeleton best (the animator's own
    // transform without a skeleton or a match); cached until the bindings go.
    Transform* GetAvatarRoot();
    bool IsInitialized() const { return m_Initialized != 0; }
    const AnimatorAvatarDataSet& GetAvatarDataSet() const { return m_AvatarDataSet; }
    const AnimatorBindingConstant* GetBindingConstant() const { return m_BindingConstant; }
    const orvane::AnimationSetBindings* GetSetBindings() const { return m_SetBindings; }
    const AnimationPlayableBindingContext& GetEvaluationConstant() const { return m_EvaluationConstant; }
    uint32_t GetBindingGeneration() const { return m_BindingGeneration; }
    const dynamic_array<AnimationClip*>& GetGatheredClips() const { return m_GatheredClips; }
    bool HasEvents() const { return m_HasEvents != 0; }
    bool HasBehaviours() const { return m_HasBehaviours != 0; }
    JobFence& GetJobFence() { return m_JobFence; }
    AnimationStreamHandles& GetStreamHandles() { return m_StreamHandles; }
    const dynamic_array<int32_t>& GetMaterialRendererIDs() const { return m_MaterialRendererIDs; }

    // --- Output passes (AnimatorOutputPasses.cpp) ------------------------------------------------------
    // On the animator's job: the root-motion pass evaluates root motion, the root's curves and the
    // gravity weight of every input into the avatar workspace and leaves the movement in
    // GetRootMotion(); the animation pass evaluates everything else. Inputs mix by weight over the
    // binding defaults, an input on source port 1 continuing from the inputs before it; an input
    // whose playable is gone is skipped. deltaTime: seconds, in the avatar input.
    void ProcessRootMotionPass(const AnimatorJob& job);
    void ProcessAnimationPass(const AnimatorJob& job);
    const AnimatorRootMotion& GetRootMotion() const { return m_RootMotion; }
    // Seconds the passes step; the update passes set it.
    void SetPassDeltaTime(float deltaTime);
    // Deallocates and allocates again every playable below playable that needs it, depth first.
    static void RefreshPlayableAllocations(AnimationPlayable& playable, const AnimationPlayableBindingContext& context);
    // Without a transform hierarchy: the skeleton's pose from the values (its first node at the
    // animator's world transform), kept for skinning, and each exposed transform at its node
    // relative to the animator.
    void WriteFlattenedTransforms();
    // The same for every input of the job, on the main thread before the job runs on a worker:
    // allocating links a playable to its clip's listeners, which other animators share.
    void PrepareJobAllocations(const AnimatorJob& job);

    // --- Update passes (AnimatorUpdatePasses.cpp) -------------------------------------------------------
    // The forward pass (root motion, events, root motion applied) and the write pass (the pose
    // into the hierarchy and the animated properties) over the outputs of a director stage; one
    // job per animator, the animators run one after another on the main thread. Culled, disabled
    // (unless manual) and unbindable animators are skipped.
    static void UpdateAvatars(PlayableOutput* const* outputs, size_t count, bool forward, bool write, bool manual);
    // Asks for the lines the passes read of this animator and of the blocks it points to (the
    // avatar's memory, input, output and workspace, the binding constant, the controller
    // playable, the game object): a pass's walk over thousands of animators otherwise meets each
    // one's blocks cold, one miss after another.
    void PrefetchPassData() const;
    // The director's stage callbacks of every animation output.
    static void ForwardPass(PlayableOutput* const* outputs, size_t count);
    static void WritePass(PlayableOutput* const* outputs, size_t count);
    // The script's manual update by deltaTime seconds (negative runs the states backwards): the
    // own graph evaluated, then both passes over the own output, enabled or not.
    void Update(float deltaTime);
    // The frame managers' slot stays the behaviour's (animators run from the director).
    using Behaviour::Update;
    bool GetFireEvents() const { return m_FireEvents != 0; }

    // --- Parameters and state queries (AnimatorParameters.cpp) -------------------------------------
    // The standard CRC-32 of the UTF-8 bytes, read signed; 0 for null (and for "").
    static int32_t StringToHash(const char* name);
    // Setters reach every controller playable and OR their codes (AnimatorParameterResult); 64
    // without a bound output, 0 without a controller playable. Getters and queries ask the first
    // controller playable; getters answer 64 (value 0) without one, queries false.
    int32_t SetFloat(int32_t id, float value);
    int32_t SetBool(int32_t id, bool value);
    int32_t SetInteger(int32_t id, int32_t value);
    int32_t SetTrigger(int32_t id);
    int32_t ResetTrigger(int32_t id);
    int32_t GetFloat(int32_t id, float& value) const;
    int32_t GetBool(int32_t id, bool& value) const;
    int32_t GetInteger(int32_t id, int32_t& value) const;
    dynamic_array<AnimatorControllerParameter> GetParameters() const;
    bool IsInTransition(int32_t layer) const;
    // selector 0 current, 1 next, 2 previous, 3 the interrupted next state.
    bool GetAnimatorStateInfo(int32_t layer, int32_t selector, AnimatorStateInfo& info) const;
    bool GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    // Every controller playable jumps to the state; nothing unless the animator is valid.
    void Play(int32_t layer, int32_t stateID, float normalizedTime, float transitionDuration, float transitionTime);

    // --- Culling (AnimatorCulling.cpp) -------------------------------------------------------------
    // The renderers on the game object and below it watched again; visible without culling.
    void InitializeVisibilityCulling();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible != 0; }
    // Evaluated though culled until a step of time passes (it just became visible).
    bool IsForcedEvaluation() const { return m_ForcedEvaluation; }
    const dynamic_array<int32_t>& GetWatchedRendererIDs() const { return m_WatchedRendererIDs; }

    // --- Settings (stored) ---------------------------------------------------------------------------
    // Each only stores; the data builder and tests set them before AwakeFromLoad.
    PPtr<Avatar> GetAvatar() const { return m_Avatar; }
    void SetAvatar(PPtr<Avatar> avatar) { m_Avatar = avatar; }
    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    void SetController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode) { m_CullingMode = mode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool linear) { m_LinearVelocityBlending = linear; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool hierarchy) { m_HasTransformHierarchy = hierarchy; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    bool GetKeepAnimatorControllerStateOnDisable() const { return m_KeepAnimatorControllerStateOnDisable; }
    void SetKeepAnimatorControllerStateOnDisable(bool keep) { m_KeepAnimatorControllerStateOnDisable = keep; }
    float GetSpeed() const { return m_Speed; }
    uint32_t GetBusyFlags() const { return m_BusyFlags; }

    // --- Users ------------------------------------------------------------------------------------
    // Objects that use this animator; they hear the motion messages it passes on.
    DependentsList& GetUsers() { return m_Users; }

    // --- Messages -----------------------------------------------------------------------------------
    void OnControllerModified();
    void OnOverrideClipModified();
    void OnMotionModified(const MessageIdentifier& message);
    void OnMotionEventsChanged(AnimationClip* clip);
    void OnAvatarModified();
    void OnComponentAdded(Object* component);
    // A child below the animator's transform came, went or changed place: whatever is bound goes
    // now (the next Prepare binds the hierarchy as it is), so no write reaches a transform that
    // moved into another hierarchy. Refused while written, it waits for the next Prepare.
    void OnHierarchyChanged();

protected:
    ~Animator() override;
    // Clean-up before destruction: bindings, stream handles, the graph, users and outputs.
    void CleanupOnUnregister() override;

private:
    // Binding steps (AnimatorBindings.cpp).
    bool CreateAvatarDataSet();
    void DestroyAvatarDataSet();
    // Steps 5 to 8 over the bound outputs; false when no binding data could be made.
    bool BindOutputs();
    void GatherClips();
    void FillEvaluationConstant();
    void AllocateBoundTrees();
    void DeallocateBoundTrees();
    void CollectMaterialRenderers();
    void DropSavedDefaults();
    // ClearBindings without its graph step: the controller playable and its state stay. False
    // when refused (being written) or when a listener destroyed the animator.
    bool DropBindings();
    void RebuildControllerPlayables();
    void GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) const;
    // Gathers again only after a graph changed shape; the layer count always.
    void RefreshControllerPlayables();
    // The bound outputs' sources paused while culled completely and invisible, else played.
    void ApplyCullingPause();
    void StopWatchingRenderers();
    void RecomputeVisibility();
    static void OnRendererVisibilityEvent(void* userData, Object* sender, int event);
    static void ReinitializeAll();
    template<class F>
    int32_t SetOnEveryPlayable(F&& set);
    AnimatorControllerPlayable* FirstControllerPlayable() const;
    // "OnAnimatorMove" to the scripts that take it and the move message to the behaviours, else
    // (with m_ApplyRootMotion) the builtin move.
    void ApplyRootMotion();
    // Every controller playable's behaviours for the message bits of mask (layer -1: all); whether
    // any ran. Only with behaviours.
    bool FireStateMachineBehaviours(uint32_t mask, int32_t layer);
    // "OnAnimatorMoveBuiltin" to the bodies; unhandled, the own transform takes the new root.
    void ApplyBuiltinRootMotion();
    // The IK passes the write pass runs for this animator: its controllers' most layers, else one
    // when the avatar input asks for IK on the base layer.
    int32_t GetIKPassCount() const;
    // A controller's layer asks for the pass, or (pass 0) the avatar input for base-layer IK.
    bool IsIKPassActive(int32_t pass) const;
    // "OnAnimatorIK"(layer) to the scripts that take it, then the behaviours' IK message.
    void SendIKMessage(int32_t layer);
    // On a job that alone writes the animator's transform hierarchy: stores the pose without
    // queueing the hierarchy for the transform-change dispatch, which the pass does afterwards.
    void WriteTransforms();
    // The animated properties from the evaluated values.
    void FinishWrite();
    // The pass mask (true where a pass of mask value m produces values) and the input record.
    AnimationPlayableInput PreparePassInput(bool rootMotionPass, bool& gravityMask);
    void ReleasePassInput();
    void Reinitialize(bool discardControllerPlayable);

    AnimationStreamHandles m_StreamHandles;
    AnimationPlayableBindingContext m_EvaluationConstant;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;

    // Binding data, all from m_Allocator (with m_AvatarDataSet's records, m_BindingConstant and
    // m_PassMask below).
    orvane::memory::HeapAllocator m_Allocator{ kMemAnimation };
    orvane::ValueArray* m_SavedDefaults = nullptr; // only with m_KeepAnimatorControllerStateOnDisable
    orvane::AnimationSetBindings* m_SetBindings = nullptr; // owned or the controller's
    bool m_OwnsSetBindings = false;
    bool m_LinearVelocityBlending = false;
    bool m_KeepAnimatorControllerStateOnDisable = false;
    bool m_AllowConstantClipSamplingOptimization = true;
    float m_Speed = 1.0f;
    int32_t m_AvatarRootID = 0;
    uint32_t m_BindingGeneration = 1;
    PlayableHandle m_Graph;
    PlayableHandle m_Output;

    // From here to m_JobFence: what the update passes read of every animator on the main thread,
    // kept together so that each of their walks over the animators touches few lines of each.
    dynamic_array<AnimatorBoundOutput> m_BoundOutputs;
    AnimatorAvatarDataSet m_AvatarDataSet;
    AnimatorBindingConstant* m_BindingConstant = nullptr;
    // The passes' mask over the binding's values, made per binding generation.
    orvane::ValueArrayMask* m_PassMask = nullptr;
    uint8_t m_Initialized = 0;
    uint8_t m_Visible = 1;
    // The hierarchy changed while the bindings could not go: Prepare drops them first.
    bool m_RebindPending = false;
    bool m_ApplyRootMotion = false;
    uint8_t m_FireEvents = 1;
    uint8_t m_HasEvents = 0;
    uint8_t m_HasBehaviours = 0;
    // Evaluated once though culled (it just became visible); cleared after a step of time.
    bool m_ForcedEvaluation = false;
    bool m_HasTransformHierarchy = true;
    // m_BindingConstant has float, discrete or object bindings, which the write pass sets.
    bool m_HasPropertyBindings = false;
    int32_t m_CullingMode = kCullAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    uint32_t m_BusyFlags = 0;
    int32_t m_MaxLayerCount = 0;
    // The director's topology count when m_ControllerPlayables was gathered.
    uint64_t m_ControllerPlayablesAt = ~uint64_t(0);
    PlayableHandle m_ControllerPlayable;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    JobFence m_JobFence;

    dynamic_array<AnimationClip*> m_GatheredClips;
    AnimatorRootMotion m_RootMotion;
    dynamic_array<int32_t> m_WatchedRendererIDs;
    dynamic_array<int32_t> m_MaterialRendererIDs;

    DependentLink m_AvatarLink;
    DependentsList m_ClipUsers;
    DependentsList m_ControllerUsers;
    DependentsList m_Users;
};
