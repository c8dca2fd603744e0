/*
 * Keeps an animator's playable graph, outputs and bindings in step with its controller, clips,
 * avatar and hierarchy. Adding the component to its manager builds the graph first and then the
 * controller playable, because the playable is created inside the graph. Changes elsewhere arrive
 * as messages at handlers registered once for the type, which drop or refresh the state they made
 * stale. The bound outputs are the shared root: the list of controller playables and the largest
 * layer count are derived from them. Several calls can end in the destruction of the animator, so
 * methods save the instance ID and look it up again before they touch members.
 */
#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StoredBool.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(Animator)

namespace
{
// The type tree marks the stored bools as not animatable.
constexpr uint32_t kNotAnimatableMeta = 0x800000u;
// The director rows of the physics step and of the frame's animation begin.
constexpr int32_t kPhysicsStage = 0;
constexpr int32_t kAnimationBeginStage = 3;

// The cast is unchecked. It holds because InitializeClass registers these handlers for the
// Animator type, so the receiver is an Animator.
Animator& Receiver(Object* receiver)
{
    return *static_cast<Animator*>(receiver);
}

void OnControllerMessage(Object* receiver, int, void*) { Receiver(receiver).OnControllerModified(); }
void OnOverrideClipMessage(Object* receiver, int, void*) { Receiver(receiver).OnOverrideClipModified(); }
// Modify and delete have separate handlers because OnMotionModified sends the same message on to
// this animator's users and needs to know which one it was.
void OnModifyMotionMessage(Object* receiver, int, void*) { Receiver(receiver).OnMotionModified(EngineMessages::kOnDidModifyMotionMessage); }
void OnDeleteMotionMessage(Object* receiver, int, void*) { Receiver(receiver).OnMotionModified(EngineMessages::kOnDidDeleteMotionMessage); }
// The cast of data matches the AnimationClip type given at registration, as the one in
// OnAddComponentMessage matches Component. Both receiving methods test for null.
void OnMotionEventsMessage(Object* receiver, int, void* data) { Receiver(receiver).OnMotionEventsChanged(static_cast<AnimationClip*>(data)); }
void OnAvatarMessage(Object* receiver, int, void*) { Receiver(receiver).OnAvatarModified(); }
void OnAddComponentMessage(Object* receiver, int, void* data) { Receiver(receiver).OnComponentAdded(static_cast<Object*>(data)); }

// The hierarchy change system whose interest follows the transforms of game objects with an
// animator: it hears of every child that comes, goes or moves below them.
int32_t s_HierarchySystem = -1;

void OnAnimatorHierarchyChanged(const TransformAccess* pairs, uint32_t count)
{
    // Gathered first: dropping bindings tells listeners, which may destroy anything.
    dynamic_array<int32_t> animators(kMemTempAlloc);
    // Instance IDs are stored, not pointers, so an animator destroyed by an earlier callback is
    // simply not found in the second loop. An animator reached through two pairs is listed, and
    // told, twice.
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        // A transform without a game object leaves gameObject null, which ends this loop before
        // the component count is read.
        for (int c = 0; gameObject != nullptr && c < gameObject->GetComponentCount(); ++c)
            if (Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c); component != nullptr && component->IsDerivedFrom(Animator::GetTypeStatic()))
                animators.push_back(component->GetInstanceID());
    }
    // The dynamic_cast yields null both for an ID that no longer resolves and for one that
    // resolves to another kind of object.
    for (int32_t id : animators)
        if (auto* animator = dynamic_cast<Animator*>(Object::IDToPointer(id)))
            animator->OnHierarchyChanged();
}
} // namespace

// --- Object ---------------------------------------------------------------------------------------

Animator::Animator(MemLabelId label)
    : Behaviour(label)
    , m_BoundOutputs(label)
    , m_ControllerPlayables(kMemAnimation)
    , m_GatheredClips(kMemAnimation)
    , m_WatchedRendererIDs(label)
    , m_MaterialRendererIDs(label)
    , m_AvatarLink(this)
    , m_ClipUsers(this)
    , m_ControllerUsers(this)
    , m_Users(this)
{
    // Both pointers lead into this very object, so the constant must not outlive the animator or
    // be handed to another one unchanged.
    m_EvaluationConstant.animator = this;
    m_EvaluationConstant.streamHandles = &m_StreamHandles;
}

// After a normal clean-up DropSavedDefaults runs here a second time, so it has to accept that
// nothing is left to drop.
Animator::~Animator()
{
    // Normally gone in the clean-up; an animator destroyed without one still frees its data.
    ClearControllerBindings();
    DestroyAvatarDataSet();
    DropSavedDefaults();
}

void Animator::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<Animator>("Animator", "", "Animation", kClassID, kTypeIsSealed);
    // The two callbacks are only stored here; the type manager decides when they run.
    registration.initCallback = &Animator::InitializeClass;
    registration.cleanupCallback = &Animator::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

void Animator::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord* type = GetTypeStatic();
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidModifyAnimatorControllerMessage, &OnControllerMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidModifyOverrideClipMessage, &OnOverrideClipMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidModifyMotionMessage, &OnModifyMotionMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidDeleteMotionMessage, &OnDeleteMotionMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidChangeMotionEventsMessage, &OnMotionEventsMessage, AnimationClip::GetTypeStatic());
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidModifyAvatarMessage, &OnAvatarMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidAddComponentMessage, &OnAddComponentMessage, Trelm::Component::GetTypeStatic());
    AnimationPlayableOutput::SetUpdatePasses(&Animator::ForwardPass, &Animator::WritePass);
    // A negative value means that no system is registered, which keeps a second initialisation
    // from registering another one.
    if (s_HierarchySystem < 0)
        s_HierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes(
            "gAnimatorHierarchyChangeSystem", *type, TransformHierarchyChangeDispatch::kHierarchyChildrenChanged, &OnAnimatorHierarchyChanged);
    // A reloaded script domain leaves script-field bindings pointing at classes that went.
    if (!GlobalCallbacks::Get().AfterScriptDomainReload().IsRegistered(&Animator::ReinitializeAll))
        GlobalCallbacks::Get().AfterScriptDomainReload().Register(&Animator::ReinitializeAll);
}

// Takes back the update passes, the hierarchy system and the reload callback that InitializeClass
// installed. The passes are unhooked before their scratch memory is released, so no output can
// start a pass that would use it.
void Animator::CleanupClass()
{
    AnimationPlayableOutput::SetUpdatePasses(nullptr, nullptr);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&s_HierarchySystem);
    GlobalCallbacks::Get().AfterScriptDomainReload().Unregister(&Animator::ReinitializeAll);
    ReleasePassScratch();
}

// The names and the order of these calls define the stored layout, and reading and writing share
// them. Moving or renaming a field changes the format.
template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    // Only this reader takes the branch for older layouts; for the other transfer types it is
    // compiled out.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Data up to version 2 held a single bool in place of the mode, so the mode transferred
        // above is replaced. A stored true gives kUpdateAnimatePhysics and false gives
        // kUpdateNormal.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            NormalizeStoredBools(&animatePhysics, 1);
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotAnimatableMeta);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kNotAnimatableMeta);
    // Closes a group of two bools, as the next align closes a group of three. A bool moved across
    // either one shifts the stored bytes.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotAnimatableMeta);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kNotAnimatableMeta);
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable", kNotAnimatableMeta);
    transfer.Align();
    // In C++ a bool holding a byte other than 0 or 1 has no defined behaviour, so flags that come
    // from stored data are normalised before anything tests them. Writing skips this.
    if constexpr (TransferFunction::kIsReading)
    {
        NormalizeStoredBools(&m_ApplyRootMotion, 1);
        NormalizeStoredBools(&m_LinearVelocityBlending, 1);
        NormalizeStoredBools(&m_HasTransformHierarchy, 1);
        NormalizeStoredBools(&m_AllowConstantClipSamplingOptimization, 1);
        NormalizeStoredBools(&m_KeepAnimatorControllerStateOnDisable, 1);
    }
}
TRELM_IMPLEMENT_SERIALIZE(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_CullingMode = kCullAlwaysAnimate;
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

void Animator::AwakeFromLoad(int mode)
{
    // Read before the base call, because afterwards this object may be gone and its members
    // unreadable. The later check only compares the address and never dereferences it.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (Object::IDToPointer(id) != this)
        return;
    Reinitialize(false);
}

// Rebuilds the bindings and then the visibility culling. With discardControllerPlayable the
// controller playable is destroyed as well; without it, an existing playable is kept.
void Animator::Reinitialize(bool discardControllerPlayable)
{
    // The write pass is working with the bindings at this moment, so they must not be replaced
    // under it. The request is dropped, not queued.
    if ((m_BusyFlags & kBusyWriting) != 0)
        return;
    const int32_t id = GetInstanceID();
    if (discardControllerPlayable)
    {
        // The defaults go out while the old playable and bindings still exist; both are replaced
        // further down.
        WriteDefaultValues();
        DestroyControllerPlayable();
    }
    CreateBindings();
    if (Object::IDToPointer(id) == this)
        InitializeVisibilityCulling();
}

void Animator::ReinitializeAll()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // The IDs are a snapshot: reinitialising one animator may destroy others, and those then
    // resolve to null and are skipped.
    Object::FindInstanceIDsOfType(GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        auto* animator = static_cast<Animator*>(Object::IDToPointer(id));
        if (animator == nullptr)
            continue;
        // Set for the whole call so that code reached from Reinitialize can see it. It is cleared
        // only if the animator survived, and the inverted mask leaves the other busy bits alone.
        animator->m_BusyFlags |= kBusyReinitializing;
        animator->Reinitialize(false);
        if (Object::IDToPointer(id) == animator)
            animator->m_BusyFlags &= ~uint32_t(kBusyReinitializing);
    }
}

void Animator::CleanupOnUnregister()
{
    ClearBindings();
    m_StreamHandles.Destroy();
    DropSavedDefaults();
    // Before the outputs let go: the own output's removal would make this animator forget the
    // playable, which would then live on until the graph goes.
    DestroyControllerPlayable();
    // Every output lets go of this animator before any graph goes: a graph destroyed at the next
    // flush would otherwise report its outputs to an animator that is gone.
    const dynamic_array<AnimatorBoundOutput> outputs = m_BoundOutputs;
    // Walks a copy, since an output that lets go of its target makes the animator erase its record
    // from m_BoundOutputs, which would upset a loop over the member.
    for (const AnimatorBoundOutput& bound : outputs)
    {
        auto* output = static_cast<AnimationPlayableOutput*>(bound.output.GetObject());
        // An output that has since been pointed at another animator is left alone.
        if (output != nullptr && output->GetTarget() == this)
            output->SetTarget(nullptr);
    }
    m_BoundOutputs.clear();
    if (GetGraph() != nullptr)
        GetDirectorManager().DestroyGraph(m_Graph);
    m_Graph = PlayableHandle();
    m_Output = PlayableHandle();
    m_ControllerPlayables.clear();
    m_Users.Clear();
    m_ClipUsers.Clear();
    m_ControllerUsers.Clear();
    m_AvatarLink.Detach();
    StopWatchingRenderers();
    Super::CleanupOnUnregister();
}

void Animator::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The material property blocks are the renderers' own: forgetting them is all that is left.
    m_MaterialRendererIDs.clear();
    // The graph and the controller playable are not destroyed on deactivation; only what was bound
    // to the scene is let go.
    ClearBindings();
    StopWatchingRenderers();
}

void Animator::AddToManager()
{
    // Without a controller there is nothing to play, so no graph is made.
    if (m_Controller.Get() == nullptr)
        return;
    const int32_t id = GetInstanceID();
    // The order matters: CreateControllerPlayable does nothing while there is no graph. Both calls
    // return early if their object already exists.
    CreateGraph();
    CreateControllerPlayable();
    if (Object::IDToPointer(id) != this)
        return;
    // Needed although CreateControllerPlayable can start the graph too: with a playable kept from
    // before, that method returns early, and the graph stopped by RemoveFromManager would stay
    // stopped.
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && Object::IsWorldPlaying())
        graph->Play();
}

void Animator::RemoveFromManager()
{
    if (PlayableGraph* graph = GetGraph())
        graph->Stop();
}

// Only the physics mode moves the graph to stage 0; the other modes run at stage 3. Unscaled time
// is not a matter of stage and is set through the time mode in CreateGraph.
void Animator::SetGraphUpdateStage()
{
    if (PlayableGraph* graph = GetGraph())
        graph->SetUpdateStage(m_UpdateMode == kUpdateAnimatePhysics ? kPhysicsStage : kAnimationBeginStage);
}

// The result points into the controller playable's own list, so it must not be kept beyond the
// life of that playable. It is null while the animator is not valid.
const dynamic_array<PPtr<MonoBehaviour>>* Animator::GetStateMachineBehaviours() const
{
    return IsValid() ? &GetControllerPlayable()->GetBehaviours() : nullptr;
}

// --- Graph ----------------------------------------------------------------------------------------

PlayableGraph* Animator::GetGraph() const
{
    // A handle whose graph is gone gives null, and the static_cast keeps it null, so callers test
    // the result instead of tracking the graph's life themselves.
    return static_cast<PlayableGraph*>(m_Graph.GetObject());
}

AnimationPlayableOutput* Animator::GetOutput() const
{
    return static_cast<AnimationPlayableOutput*>(m_Output.GetObject());
}

AnimatorControllerPlayable* Animator::GetControllerPlayable() const
{
    return static_cast<AnimatorControllerPlayable*>(m_ControllerPlayable.Resolve());
}

// Asks for an active game object, an assigned controller and a live playable. Whether the
// component itself is enabled is not part of the test.
bool Animator::IsValid() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && m_Controller.Get() != nullptr && GetControllerPlayable() != nullptr;
}

void Animator::CreateGraph()
{
    RuntimeAnimatorController* controller = m_Controller.Get();
    if (GetGraph() != nullptr || controller == nullptr)
        return;
    PlayableGraph* graph = GetDirectorManager().CreateGraph(Format("%s.Animator", GetName()).c_str());
    m_Graph = graph->GetHandle();
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("AnimatorOuput");
    m_Output = output->GetHandle();
    output->SetTarget(this);
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        output->SetSourcePlayable(playable);
    graph->SetTimeUpdateMode(m_UpdateMode == kUpdateUnscaledTime ? PlayableGraph::kTimeUnscaledGameTime : PlayableGraph::kTimeGameTime);
    SetGraphUpdateStage();
    // Controller playables of other graphs that lost their controller's data bind it again.
    RefreshControllerPlayables();
    // Copied because rebinding may lead to a rebuild of m_ControllerPlayables during the loop.
    const dynamic_array<AnimatorControllerPlayable*> playables = m_ControllerPlayables;
    for (AnimatorControllerPlayable* playable : playables)
        if (playable->GetAnimatorController() != controller && !playable->IsValid())
            playable->Rebind();
}

void Animator::CreateControllerPlayable()
{
    PlayableGraph* graph = GetGraph();
    RuntimeAnimatorController* controller = m_Controller.Get();
    if (GetControllerPlayable() != nullptr || graph == nullptr || controller == nullptr)
        return;
    const int32_t id = GetInstanceID();
    AnimatorControllerPlayable* playable = graph->CreatePlayable<AnimatorControllerPlayable>(0);
    // Stored before the controller is bound, so that code run by the behaviours' Awake already
    // finds the playable, and a nested call to this method returns at the guard above instead of
    // creating a second one.
    m_ControllerPlayable = playable->GetHandle();
    // Binding instantiates the controller's behaviours, whose Awake may destroy this animator.
    playable->SetAnimatorController(controller);
    // The first test must come first, as the second reads a member. It catches a callback that
    // left the animator alive but destroyed or replaced its playable.
    if (Object::IDToPointer(id) != this || GetControllerPlayable() != playable)
        return;
    if (AnimationPlayableOutput* output = GetOutput())
        output->SetSourcePlayable(playable);
    // Links both sides, so the controller can reach this animator when it changes.
    // DestroyControllerPlayable clears the animator's side again.
    DependentsList::AddMutual(controller->GetUsers(), m_ControllerUsers);
    if (IsAddedToManager() && Object::IsWorldPlaying())
        graph->Play();
}

void Animator::DestroyControllerPlayable()
{
    // Taken first: the output's removal makes this animator forget the playable.
    const PlayableHandle playable = m_ControllerPlayable;
    if (PlayableGraph* graph = GetGraph())
    {
        if (playable.Resolve() != nullptr)
            graph->DestroyPlayable(playable);
        // The output outlives the playable when the graph is kept, so it must stop naming it as
        // its source.
        if (AnimationPlayableOutput* output = GetOutput())
            output->SetSourcePlayable(nullptr);
    }
    m_ControllerPlayable = PlayableHandle();
    m_ControllerUsers.Clear();
    // The list holds raw pointers, so it is rebuilt at once to drop the playable just destroyed.
    RebuildControllerPlayables();
    // With a controller still assigned, the graph stays for the next playable. Without one,
    // CreateGraph would not make a graph either, so this one goes too, after its output has let go
    // of the animator.
    if (m_Controller.Get() == nullptr && GetGraph() != nullptr)
    {
        if (AnimationPlayableOutput* output = GetOutput(); output != nullptr && output->GetTarget() == this)
            output->SetTarget(nullptr);
        GetDirectorManager().DestroyGraph(m_Graph);
        m_Graph = PlayableHandle();
        m_Output = PlayableHandle();
    }
}

// --- Outputs --------------------------------------------------------------------------------------

void Animator::AddPlayableOutput(AnimationPlayableOutput& output)
{
    const PlayableHandle handle = output.GetHandle();
    for (const AnimatorBoundOutput& bound : m_BoundOutputs)
        if (bound.output == handle)
            return;
    Playable* source = output.GetSourcePlayable();
    // A negative port is stored as 0, so -1 becomes the first port while 2 stays 2.
    AnimatorBoundOutput record{ handle, source != nullptr ? source->GetHandle() : PlayableHandle(), std::max(output.GetSourceOutputPort(), 0) };
    // An output without a source brings nothing to evaluate, so it is recorded and the existing
    // bindings stay.
    if (source == nullptr)
    {
        m_BoundOutputs.push_back(record);
        return;
    }
    // The output of the animator's own controller goes to the front, so its playables are gathered
    // first: with A and B bound, the list becomes own, A, B.
    if (source == GetControllerPlayable())
        m_BoundOutputs.insert(m_BoundOutputs.begin(), record);
    else
        m_BoundOutputs.push_back(record);
    // The old bindings were made for the set of outputs without this one.
    ClearControllerBindings();
    ApplyCullingPause();
    RebuildControllerPlayables();
}

void Animator::RemovePlayableOutput(AnimationPlayableOutput& output)
{
    const PlayableHandle handle = output.GetHandle();
    auto found = std::find_if(m_BoundOutputs.begin(), m_BoundOutputs.end(), [&](const AnimatorBoundOutput& bound) { return bound.output == handle; });
    if (found == m_BoundOutputs.end())
        return;
    // Copied out because the erase invalidates found.
    const PlayableHandle source = found->source;
    m_BoundOutputs.erase(found);
    // The null test keeps an output without a source from matching an empty m_ControllerPlayable.
    if (!source.IsNull() && source == m_ControllerPlayable)
    {
        m_ControllerPlayable = PlayableHandle();
        m_ControllerUsers.Clear();
    }
    if (!source.IsNull())
        RebuildControllerPlayables();
}

namespace
{
// Whether a playable of the tree below root reports a new connection; each playable once.
bool TreeHasChangedInputs(AnimationPlayable& root)
{
    dynamic_array<AnimationPlayable*> pending(kMemTempAlloc);
    dynamic_array<AnimationPlayable*> seen(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        AnimationPlayable* playable = pending.back();
        pending.pop_back();
        // Tested when taken off the stack and not when pushed, because a playable shared by two
        // parents can be waiting there twice. It also ends the walk if the connections form a
        // loop.
        if (std::find(seen.begin(), seen.end(), playable) != seen.end())
            continue;
        seen.push_back(playable);
        if (playable->HasInputsChanged())
            return true;
        for (int32_t i = 0; i < playable->GetInputCount(); ++i)
            if (AnimationPlayable* input = playable->GetEffectiveInput(i))
                pending.push_back(input);
    }
    return false;
}
} // namespace

void Animator::OnOutputSourceChanged(AnimationPlayableOutput& output, int32_t)
{
    const GameObject* gameObject = GetGameObjectPtr();
    AnimationPlayable* source = output.GetEffectiveSource();
    if (gameObject == nullptr || !gameObject->IsActive() || output.GetSourcePlayable() == nullptr)
        return;
    if (source != nullptr && TreeHasChangedInputs(*source))
    {
        // Nothing is bound yet, so there are no defaults to write and no bindings to replace; only
        // the list of playables has to follow the new source.
        if (m_Initialized == 0)
        {
            RebuildControllerPlayables();
            return;
        }
        // The defaults need the old bindings, so they are written before those are cleared.
        // Otherwise properties that the new tree no longer animates would keep their last animated
        // value.
        WriteDefaultValues();
        ClearControllerBindings();
        BindOutputs();
    }
    // Tested again because the rebinding above may have changed the state.
    if (m_Initialized != 0)
        FillEvaluationConstant();
    RebuildControllerPlayables();
}

// Appends in the order of m_BoundOutputs and does not clear the list it is given;
// RefreshControllerPlayables empties it first.
void Animator::GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) const
{
    for (const AnimatorBoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* source = FindAnimationSource(bound.source.Resolve(), bound.sourcePort))
            source->GatherControllerPlayables(playables);
}

void Animator::RebuildControllerPlayables()
{
    // The largest 64-bit value serves as a mark that the director's count will not reach in
    // practice, so the comparison in the refresh fails and the list is gathered anew.
    m_ControllerPlayablesAt = ~uint64_t(0);
    RefreshControllerPlayables();
}

void Animator::RefreshControllerPlayables()
{
    // The playables found depend only on the bound outputs (each change of them rebuilds) and on
    // the graphs' shape, which the director counts.
    const uint64_t changes = DirectorManager::GetTopologyChangeCount();
    // If the list was gathered at count 7 and the count is still 7, it is reused; at 8 it is
    // gathered again.
    if (m_ControllerPlayablesAt != changes)
    {
        m_ControllerPlayablesAt = changes;
        m_ControllerPlayables.clear();
        GatherControllerPlayables(m_ControllerPlayables);
    }
    // Counted every time: a controller's asset may change under its playable.
    m_MaxLayerCount = 0;
    // Playables with 2, 3 and 1 layers give 3; an empty list leaves 0.
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
        m_MaxLayerCount = std::max(m_MaxLayerCount, playable->GetLayerCount());
}

// --- Messages -------------------------------------------------------------------------------------

void Animator::OnControllerModified()
{
    // Nothing is created again here. If the controller reference no longer resolves,
    // DestroyControllerPlayable takes the graph down as well.
    DropSavedDefaults();
    ClearBindings();
    DestroyControllerPlayable();
}

void Animator::OnOverrideClipModified()
{
    // Brings the list up to date before it is used, as the graphs may have changed shape since it
    // was gathered. The playables are kept and only bind their clips again.
    RefreshControllerPlayables();
    const dynamic_array<AnimatorControllerPlayable*> playables = m_ControllerPlayables;
    for (AnimatorControllerPlayable* playable : playables)
        playable->RebindClips();
    DropSavedDefaults();
    ClearControllerBindings();
    // The avatar data survives the clearing of controller bindings, so the outputs can be bound
    // again straight away if it is valid.
    if (m_AvatarDataSet.valid)
        BindOutputs();
}

void Animator::OnMotionModified(const MessageIdentifier& message)
{
    const int32_t id = GetInstanceID();
    DropSavedDefaults();
    ClearBindings();
    // Dropping the bindings may have destroyed this animator, and m_Users with it, so the message
    // is passed on only if it is still there.
    if (Object::IDToPointer(id) == this)
        m_Users.SendMessageToAll(message, nullptr);
}

void Animator::OnMotionEventsChanged(AnimationClip* clip)
{
    // The flag is only raised here. A clip left without events does not lower it, since that says
    // nothing about the other clips.
    if (clip != nullptr && !clip->GetEvents().empty())
        m_HasEvents = 1;
}

void Animator::OnAvatarModified()
{
    // A new avatar affects more than the controller's part, so all bindings go, not just those
    // dropped for a changed override clip.
    ClearBindings();
}

void Animator::OnComponentAdded(Object* component)
{
    // Visibility culling depends on the renderers, so other kinds of component need no new set-up.
    if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
        InitializeVisibilityCulling();
}
