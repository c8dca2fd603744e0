// The animator's bindings: its avatar data set, the clips of its bound outputs merged into set
// bindings, their binding data against the hierarchy, the evaluation constant every bound tree is
// allocated against, and the default values written back.

#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/AnimatorParameterCurves.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/AvatarTransformBindings.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

using namespace orvane;

namespace
{
// The object event listeners hear before the bindings go.
constexpr int kBindingsClearedEvent = 3;
// The renderer material-property binding's custom kind.
constexpr int32_t kMaterialPropertyBinding = 22;
// Temporary maps of up to this many entries live on the stack.
constexpr uint32_t kStackMapEntries = 499;

// One node at the identity: the skeleton of an animator without a usable avatar.
AvatarConstant* CreateIdentityRootAvatar(RuntimeBaseAllocator& allocator)
{
    // Both poses are built from this skeleton, so it comes first. A null result returns at once,
    // with nothing yet to free.
    Skeleton* skeleton = CreateSkeleton(1, 0, allocator);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Node[0] = SkeletonNode{};
    skeleton->m_ID[0] = 0; // the root's path hash
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* defaultPose = CreateSkeletonPose(*skeleton, allocator);
    // The constant is made only when both poses exist. If a pose or the constant itself fails, the
    // block below destroys what was made, the poses before the skeleton they were built from. On
    // success the caller owns the result and keeps it in ownedConstant.
    AvatarConstant* constant = pose != nullptr && defaultPose != nullptr
        ? CreateAvatarConstant(skeleton, pose, defaultPose, nullptr, nullptr, -1, xform(), allocator)
        : nullptr;
    if (constant == nullptr)
    {
        DestroySkeletonPose(defaultPose, allocator);
        DestroySkeletonPose(pose, allocator);
        DestroySkeleton(skeleton, allocator);
    }
    return constant;
}

// Every animation playable of the tree below root once, parents first; a cyclic graph ends after
// as many visits as it has playables.
template<class F>
void ForEachTreePlayable(AnimationPlayable& root, F&& function)
{
    // A queue gives breadth-first order: inputs join the back while the front is visited. The seen
    // test is made on leaving the queue, so a playable with two parents is queued twice but
    // visited once. With root A, inputs B and C, and D below both, the queue runs A, then B C,
    // then C D, then D D, and the second D is skipped.
    dynamic_array<AnimationPlayable*> pending(kMemTempAlloc);
    dynamic_array<AnimationPlayable*> seen(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        AnimationPlayable* playable = pending.front();
        pending.erase(pending.begin());
        if (std::find(seen.begin(), seen.end(), playable) != seen.end())
            continue;
        seen.push_back(playable);
        function(*playable);
        // The inputs are read after the function has run, so a change it makes to them is
        // followed. Null inputs are not queued.
        for (int32_t i = 0; i < playable->GetInputCount(); ++i)
            if (AnimationPlayable* input = playable->GetEffectiveInput(i))
                pending.push_back(input);
    }
}

// The fourth components are filler, 0 for the translation and 1 for the scale; the rotation uses
// all four.
xform WorldXform(Transform& transform)
{
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetWorldScaleLossy();
    xform x;
    x.t = float3{ position.x, position.y, position.z, 0.0f };
    x.q = float4{ rotation.x, rotation.y, rotation.z, rotation.w };
    x.s = float3{ scale.x, scale.y, scale.z, 1.0f };
    return x;
}
} // namespace

// --- Avatar data set ------------------------------------------------------------------------------

Transform* Animator::GetAvatarRoot()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (own == nullptr)
        return nullptr;
    // The root is cached by instance ID rather than by pointer, so a root that has since been
    // destroyed fails the lookup and is searched for again. An ID of 0 means no search has been
    // made since the last DropBindings.
    if (m_AvatarRootID != 0)
        if (auto* cached = dynamic_cast<Transform*>(Object::IDToPointer(m_AvatarRootID)))
            return cached;
    Transform* root = own;
    const Avatar* avatar = m_Avatar.Get();
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    // The name IDs are handed over as an array with one entry for each skeleton node, so the
    // search runs only when the two counts agree. Otherwise, or when nothing is found, the
    // animator's own transform is the root.
    if (skeleton != nullptr && skeleton->m_Count != 0 && constant->m_NodeNameIDCount == skeleton->m_Count)
        if (Transform* found = FindAvatarRoot(*skeleton, constant->m_NodeNameIDArray.Get(), *own, m_HasTransformHierarchy))
            root = found;
    // The fallback is cached too, so a failed search is not repeated until DropBindings sets the
    // ID back to 0.
    m_AvatarRootID = root->GetInstanceID();
    return root;
}

// Builds the set in order of need: first a constant, borrowed from the avatar or owned, then the
// memory, output, workspace and transform bindings made for it. On failure the parts made so far
// stay in place with valid still false; CreateBindings clears them before its next attempt.
bool Animator::CreateAvatarDataSet()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (own == nullptr)
        return false;
    AnimatorAvatarDataSet& set = m_AvatarDataSet;
    Avatar* avatar = m_Avatar.Get();
    if (avatar != nullptr)
    {
        avatar->GetUsers().AttachLink(m_AvatarLink);
        set.constant = avatar->GetAvatarConstant();
    }
    // When a stream handle asks for a transform the avatar's skeleton cannot give, a constant is
    // built from the live objects below the avatar root and used instead. It goes into
    // ownedConstant because DestroyAvatarDataSet frees only that field; the avatar's own constant
    // is borrowed.
    if (set.constant != nullptr && m_StreamHandles.HasUnresolvableTransform(set.constant->m_AvatarSkeleton.Get()))
    {
        set.ownedConstant = AvatarBuilder::BuildAvatarFromGameObject(avatar, *GetAvatarRoot()->GetGameObjectPtr(), m_Allocator);
        set.constant = set.ownedConstant;
    }
    if (set.constant == nullptr)
    {
        if (!m_HasTransformHierarchy)
            return false;
        set.ownedConstant = CreateIdentityRootAvatar(m_Allocator);
        set.constant = set.ownedConstant;
        if (set.constant == nullptr)
            return false;
    }
    set.human = AvatarIsHuman(*set.constant);
    set.memory = CreateAvatarMemory(m_Allocator);
    set.input = CreateAvatarInput(m_Allocator);
    set.output = CreateAvatarOutput(*set.constant, m_Allocator);
    set.workspace = CreateAvatarWorkspace(*set.constant, m_HasTransformHierarchy, m_Allocator);
    // The root is not null here: own was found above, and GetAvatarRoot falls back to it.
    Transform& root = *GetAvatarRoot();
    set.transforms = m_HasTransformHierarchy ? CreateAvatarTransformBindings(root, set.constant, m_Allocator)
                                             : CreateExposedTransformBindings(root, set.constant, m_Allocator);
    // One missing part makes the whole set invalid, so code that sees valid need not test the five
    // pointers again.
    set.valid = set.memory != nullptr && set.input != nullptr && set.output != nullptr && set.workspace != nullptr && set.transforms != nullptr;
    if (set.valid)
        set.memory->m_AvatarX = WorldXform(*own);
    return set.valid;
}

// The workspace's values go before the workspace that holds them, and the owned constant goes last
// because the other parts were made from it. The final assignment nulls every pointer and clears
// valid, so a second call finds nothing left to free.
void Animator::DestroyAvatarDataSet()
{
    AnimatorAvatarDataSet& set = m_AvatarDataSet;
    if (set.workspace != nullptr)
        ReleaseAvatarWorkspaceValues(*set.workspace, m_Allocator);
    DestroyAvatarTransformBindings(set.transforms, m_Allocator);
    DestroyAvatarWorkspace(set.workspace, m_Allocator);
    DestroyAvatarOutput(set.output, m_Allocator);
    DestroyAvatarInput(set.input, m_Allocator);
    DestroyAvatarMemory(set.memory, m_Allocator);
    DestroyAvatarConstant(set.ownedConstant, m_Allocator);
    set = AnimatorAvatarDataSet();
}

// --- Binding --------------------------------------------------------------------------------------

bool Animator::Prepare()
{
    // Bound and nothing to redo, nothing calls out: an unregistered object's ID is 0, so the
    // registry's table (as large as the scene, a cache miss a search) is not asked.
    if (IsPrepared())
        return GetInstanceID() != 0;
    // The listeners of the dropped bindings and the behaviours binding wakes may destroy this.
    const int32_t id = GetInstanceID();
    // DropBindings returns false either when it is refused during a write or when a listener has
    // destroyed this object. The two cannot be told apart here, so no member is read after a false
    // result.
    if (m_RebindPending && !DropBindings())
        return false;
    if (m_Initialized == 0)
        CreateBindings();
    // The ID lookup has to come before m_Initialized: if binding destroyed this object, the member
    // must not be read. The comparison uses the local copy of the ID for the same reason.
    return Object::IDToPointer(id) == this && m_Initialized != 0;
}

// Goes from nothing to a full binding: clear, avatar data set, graph, controller playable,
// outputs. It returns nothing; callers read m_Initialized, which stays 0 when a step gives up.
void Animator::CreateBindings()
{
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive object is not bound, and neither is one in the middle of writing, since clearing
    // would free the values being written.
    if ((m_BusyFlags & kBusyWriting) != 0 || gameObject == nullptr || !gameObject->IsActive())
        return;
    const int32_t id = GetInstanceID();
    // Clearing calls listeners, which may destroy this object, so the lookup below comes before
    // any member is used. Short-circuiting keeps CreateAvatarDataSet from running on a destroyed
    // animator.
    ClearBindings();
    if (Object::IDToPointer(id) != this || !CreateAvatarDataSet())
        return;
    CreateGraph();
    CreateControllerPlayable();
    if (Object::IDToPointer(id) != this)
        return;
    BindOutputs();
}

// Turns the bound outputs into a binding constant and allocates their trees against it. An early
// false leaves m_Initialized unset and the pieces made so far in their members, where
// ClearControllerBindings finds them.
bool Animator::BindOutputs()
{
    GatherClips();
    RuntimeAnimatorController* controller = m_Controller.Get();
    // With a controller and exactly one output, the controller's cached set bindings are borrowed,
    // so animators playing the same controller share them. With no controller, no output, or two
    // or more outputs, this animator merges the gathered clips itself and owns the result.
    if (controller != nullptr && m_BoundOutputs.size() == 1)
    {
        m_SetBindings = controller->GetAnimationSetBindings();
        m_OwnsSetBindings = false;
    }
    else
    {
        m_SetBindings = CreateAnimationSetBindings(m_GatheredClips.data(), uint32_t(m_GatheredClips.size()), m_Allocator);
        m_OwnsSetBindings = true;
        // Every controller the outputs play, each linked once.
        m_ControllerUsers.Clear();
        for (const AnimatorBoundOutput& bound : m_BoundOutputs)
            if (AnimationPlayable* source = FindAnimationSource(bound.source.Resolve(), bound.sourcePort))
                source->RegisterUsers(m_ControllerUsers);
    }
    Transform* root = GetAvatarRoot();
    if (m_SetBindings == nullptr || root == nullptr)
        return false;

    const AvatarConstant* avatar = m_AvatarDataSet.constant;
    const bool trim = m_AllowConstantClipSamplingOptimization;
    // The optimized form also takes the set's transform bindings, since its bones are reached
    // through those rather than through a full transform hierarchy.
    m_BindingConstant = m_HasTransformHierarchy
        ? CreateAnimatorBindingConstant(*m_SetBindings, *root, avatar, trim, m_Allocator)
        : CreateOptimizedAnimatorBindingConstant(*m_SetBindings, *root, avatar, *m_AvatarDataSet.transforms, trim, m_Allocator);
    m_HasPropertyBindings = m_BindingConstant != nullptr &&
        (m_BindingConstant->floatBindingCount != 0 || m_BindingConstant->discreteBindingCount != 0 || m_BindingConstant->objectBindingCount != 0);
    if (m_BindingConstant == nullptr || m_BindingConstant->valueArrays.defaults == nullptr)
        return false;
    // Kept across re-binding: the scene's values before the first binding animated them.
    if (m_KeepAnimatorControllerStateOnDisable && controller != nullptr && GetControllerPlayable() != nullptr)
    {
        ValueArray& defaults = *m_BindingConstant->valueArrays.defaults;
        // The first binding saves its defaults; a later one has its own defaults overwritten with
        // the saved ones, because the scene may by then hold animated values. If the copy cannot
        // be allocated, this binding uses its own defaults and the next one tries again.
        if (m_SavedDefaults == nullptr)
        {
            m_SavedDefaults = CreateValueArray(*m_BindingConstant->valueArrays.constant, m_Allocator);
            if (m_SavedDefaults != nullptr)
                CopyValueArray(defaults, *m_SavedDefaults);
        }
        else
            CopyValueArray(*m_SavedDefaults, defaults);
    }
    // Each binding gets a new generation, which makes FillEvaluationConstant refill the context.
    // The generation is never 0 or 1 after this line: 0 becomes 2, 2 becomes 3, and the largest
    // value wraps to 0 and is raised to 2.
    m_BindingGeneration = std::max(m_BindingGeneration + 1, 2u);

    // The constant is filled before the trees are allocated, because each playable's Allocate is
    // given it.
    FillEvaluationConstant();
    AllocateBoundTrees();
    // A playable below an output may have gone since the list was gathered.
    RefreshControllerPlayables();
    m_HasBehaviours = 0;
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (playable->HasBehaviours())
            m_HasBehaviours = 1;
    CollectMaterialRenderers();
    m_Initialized = m_AvatarDataSet.valid ? 1 : 0;
    return true;
}

// Collects the clips in output order, repeats included; only the links to the clips' user lists
// are made once for each clip. The clip pointers stay in m_GatheredClips until the next gathering
// or ClearControllerBindings.
void Animator::GatherClips()
{
    m_GatheredClips.clear();
    for (const AnimatorBoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* source = FindAnimationSource(bound.source.Resolve(), bound.sourcePort))
            source->GatherAnimationClips(m_GatheredClips);
    // The internal clip goes last, so the positions of the outputs' clips do not depend on whether
    // there is one.
    if (AnimationClip* internal = m_StreamHandles.GetInternalClip())
        m_GatheredClips.push_back(internal);
    m_HasEvents = 0;
    m_ClipUsers.Clear();
    dynamic_array<AnimationClip*> linked(kMemTempAlloc);
    for (AnimationClip* clip : m_GatheredClips)
    {
        if (!clip->GetEvents().empty())
            m_HasEvents = 1;
        // A clip several states play is linked once: it tells this animator once.
        if (std::find(linked.begin(), linked.end(), clip) != linked.end())
            continue;
        linked.push_back(clip);
        clip->RegisterUser(m_ClipUsers);
    }
}

void Animator::FillEvaluationConstant()
{
    AnimationPlayableBindingContext& context = m_EvaluationConstant;
    // A context already filled for this generation is kept, so a repeated call does not throw away
    // the pass mask and the workspace values made for it.
    if (context.generation == m_BindingGeneration || m_BindingConstant == nullptr || m_SetBindings == nullptr)
        return;
    context = AnimationPlayableBindingContext();
    context.generation = m_BindingGeneration;
    context.valueConstant = m_BindingConstant->valueArrays.constant;
    context.defaultValues = m_BindingConstant->valueArrays.defaults;
    context.avatar = m_AvatarDataSet.constant;
    context.animationSet = m_SetBindings->m_AnimationSet;
    context.setBindings = m_SetBindings;
    // A negative ordinal means the value is not bound. The cast turns -1 into 4294967295, so the
    // indices are meaningful only when hasRootTransformValues is true, and that needs all three
    // ordinals to be 0 or more.
    context.rootIndex.m_TIndex = uint32_t(m_BindingConstant->rootPositionOrdinal);
    context.rootIndex.m_QIndex = uint32_t(m_BindingConstant->rootRotationOrdinal);
    context.rootIndex.m_SIndex = uint32_t(m_BindingConstant->rootScaleOrdinal);
    context.hasRootTransformValues = m_BindingConstant->rootPositionOrdinal >= 0 && m_BindingConstant->rootRotationOrdinal >= 0 &&
                                     m_BindingConstant->rootScaleOrdinal >= 0;
    context.isHuman = m_AvatarDataSet.constant != nullptr && m_AvatarDataSet.human;
    context.hasRootMotionCurves = m_SetBindings->m_AnimationSet != nullptr && m_SetBindings->m_AnimationSet->m_HasRootMotion != 0;
    context.animator = this;
    context.streamHandles = &m_StreamHandles;
    // The passes' mask and the workspace's values follow the binding's values.
    ReleasePassInput();
    if (m_AvatarDataSet.workspace != nullptr)
        ReleaseAvatarWorkspaceValues(*m_AvatarDataSet.workspace, m_Allocator);
    if (context.valueConstant != nullptr)
    {
        m_PassMask = CreateValueArrayMask(*context.valueConstant, m_Allocator);
        // A failed initialisation is undone at once, so the workspace holds either all of its
        // values or none.
        if (m_AvatarDataSet.workspace != nullptr && !InitAvatarWorkspaceValues(*m_AvatarDataSet.workspace, *context.valueConstant, m_Allocator))
            ReleaseAvatarWorkspaceValues(*m_AvatarDataSet.workspace, m_Allocator);
    }
    // Handles are resolved last because they read the context, which has to be complete by then.
    m_StreamHandles.ResolveAll(context);
}

void Animator::AllocateBoundTrees()
{
    // A playable is visited once within each output's tree, but one reached from two outputs is
    // allocated once for each, both times with the same constant. Outputs whose source no longer
    // resolves are skipped.
    for (const AnimatorBoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* source = FindAnimationSource(bound.source.Resolve(), bound.sourcePort))
            ForEachTreePlayable(*source, [&](AnimationPlayable& playable) { playable.Allocate(m_EvaluationConstant); });
}

void Animator::DeallocateBoundTrees()
{
    for (const AnimatorBoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* source = FindAnimationSource(bound.source.Resolve(), bound.sourcePort))
            ForEachTreePlayable(*source, [](AnimationPlayable& playable) { playable.Deallocate(); });
}

void Animator::CollectMaterialRenderers()
{
    // The list is rebuilt from nothing at each binding. It stays empty when there is no binding
    // constant.
    m_MaterialRendererIDs.clear();
    if (m_BindingConstant == nullptr)
        return;
    const AnimatorBindingConstant& constant = *m_BindingConstant;
    for (uint32_t i = 0; i < constant.floatBindingCount; ++i)
    {
        const BoundCurve& bound = constant.floatBindings[i];
        if (bound.bindType != kMaterialPropertyBinding || bound.targetObject == nullptr)
            continue;
        const int32_t renderer = bound.targetObject->GetInstanceID();
        // Only the previous entry is compared, which folds a run of curves on one renderer into
        // one ID. Targets 7, 7, 9, 7 give 7, 9, 7, so users of the list must accept a repeat.
        if (m_MaterialRendererIDs.empty() || m_MaterialRendererIDs.back() != renderer)
            m_MaterialRendererIDs.push_back(renderer);
    }
}

// --- Clearing -------------------------------------------------------------------------------------

void Animator::DropSavedDefaults()
{
    // Without the saved copy, the next binding that keeps state saves its own fresh defaults.
    DestroyValueArray(m_SavedDefaults, m_Allocator);
    m_SavedDefaults = nullptr;
}

// Undoes BindOutputs but leaves the avatar data set and the saved defaults alone. Dependents go
// before what they were made from: the trees first, then the binding constant they were allocated
// against, then the set bindings it was created from.
void Animator::ClearControllerBindings()
{
    m_Initialized = 0;
    m_GatheredClips.clear();
    DeallocateBoundTrees();
    ReleasePassInput();
    if (m_AvatarDataSet.workspace != nullptr)
        ReleaseAvatarWorkspaceValues(*m_AvatarDataSet.workspace, m_Allocator);
    DestroyAnimatorBindingConstant(m_BindingConstant, m_Allocator);
    m_BindingConstant = nullptr;
    m_HasPropertyBindings = false;
    // Borrowed set bindings belong to the controller and are only forgotten here.
    if (m_OwnsSetBindings)
        DestroyAnimationSetBindings(m_SetBindings, m_Allocator);
    m_SetBindings = nullptr;
    m_OwnsSetBindings = false;
    // The reset drops every pointer into the freed binding. The animator and the stream handles
    // outlive a binding, so they are put back at once.
    m_EvaluationConstant = AnimationPlayableBindingContext();
    m_EvaluationConstant.animator = this;
    m_EvaluationConstant.streamHandles = &m_StreamHandles;
    m_ClipUsers.Clear();
}

bool Animator::DropBindings()
{
    if ((m_BusyFlags & kBusyWriting) != 0)
        return false;
    const int32_t id = GetInstanceID();
    // Listeners are called while the bindings still exist, so they can still read them. One may
    // destroy this object, hence the lookup before the next member access.
    Object::InvokeEvent(this, kBindingsClearedEvent);
    if (Object::IDToPointer(id) != this)
        return false;
    // Jobs may still be reading the buffers freed below, so they have to finish first.
    SyncFence(m_JobFence);
    m_AvatarRootID = 0;
    DestroyAvatarDataSet();
    ClearControllerBindings();
    m_AvatarLink.Detach();
    m_RebindPending = false;
    return true;
}

// Drops the bindings and, for an animator no longer with the manager, stops its graph. The
// controller playable goes too unless its state is to survive being disabled. After a false result
// nothing more is touched, as this object may be gone.
void Animator::ClearBindings()
{
    if (!DropBindings())
        return;
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && !IsAddedToManager())
    {
        graph->Stop();
        if (!m_KeepAnimatorControllerStateOnDisable)
            DestroyControllerPlayable();
    }
}

void Animator::OnHierarchyChanged()
{
    // Nothing bound yet: the first Prepare binds the hierarchy as it is then.
    if (!m_AvatarDataSet.valid && m_BindingConstant == nullptr)
        return;
    // Set before the drop: if DropBindings refuses because a write is running, the flag stays and
    // the next Prepare drops the bindings then. A successful drop clears it, and m_Initialized of
    // 0 brings the rebinding. Nothing follows the call, since a listener may have destroyed this
    // object.
    m_RebindPending = true;
    DropBindings();
}

// --- Default values -------------------------------------------------------------------------------

void Animator::WriteDefaultValues()
{
    if (m_BindingConstant == nullptr || m_BindingConstant->valueArrays.defaults == nullptr || m_SetBindings == nullptr)
        return;
    const AnimatorBindingConstant& constant = *m_BindingConstant;
    ValueArray& defaults = *constant.valueArrays.defaults;
    AnimatorControllerPlayable* own = GetControllerPlayable();
    if (m_Controller.Get() != nullptr && own != nullptr && own->IsValid())
    {
        // Curves that drive controller parameters have no scene value to go back to, so the
        // controller's present parameter values are copied over their defaults. The copy goes into
        // the binding's own array and remains there after this call.
        const ValueArrayConstant& parameters = *own->GetMemory().constant->m_Values;
        const ValueArray* values = own->GetMemory().memory->m_Values.Get();
        const uint32_t count = parameters.m_Count;
        int32_t stackMap[kStackMapEntries];
        // A count of 499 uses the stack array of 1996 bytes; 500 takes 2000 bytes from the
        // temporary allocator. If that allocation fails, the copy is skipped and the defaults are
        // written as they stand.
        int32_t* map = count <= kStackMapEntries ? stackMap : static_cast<int32_t*>(TRELM_MALLOC(kMemTempAlloc, sizeof(int32_t) * count));
        if (map != nullptr && values != nullptr)
        {
            MapParameterCurves(parameters, *m_SetBindings, map);
            CopyValuesToMap(parameters, *values, *constant.valueArrays.constant, defaults, map);
        }
        if (map != stackMap)
            TRELM_FREE(kMemTempAlloc, map);
    }
    WriteFloatBindings(constant, defaults);
    WriteDiscreteBindings(constant, defaults);
    WriteObjectBindings(constant, defaults);
    GameObject* gameObject = GetGameObjectPtr();
    // Null unless root motion is applied; otherwise it names the animator's own transform to the
    // transform write below.
    const Transform* rootMotion = m_ApplyRootMotion && gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // An optimized hierarchy's transforms are written from its skeleton pose by the passes.
    if (m_HasTransformHierarchy)
        WriteTransformBindings(constant, defaults, rootMotion, 0);
}
