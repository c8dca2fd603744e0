/*
 * Plays a component's legacy clips: each usable clip becomes an AnimationState, and the play calls
 * change those states' weights, fades and flags rather than posing anything themselves. States are
 * built lazily by EnsureStates from m_Animations, and building them links the component to
 * AnimationManager. UpdateAnimation then advances the enabled states, starts queued fades that are
 * due and samples when some state contributes. Changes to the state list are recorded in
 * m_DirtyMask, so bindings and order are redone later instead of at the call. With renderer-based
 * culling, renderer events drive m_Visible, which decides whether the component stays linked.
 */
#include "Modules/Animation/Animation.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationFrameBlock.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StoredBool.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/Animation/Animation"

// Components and their states from arenas: a scene's lie side by side in the order it made them,
// whatever holes the blocks a game freed before left in the heap, so a frame's walk reads pages
// in order.
TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(Animation)

namespace
{
ObjectArena& StateArena()
{
    static ImmortalObjectArena arena(sizeof(AnimationState), alignof(AnimationState));
    return arena.Get();
}

// Falls back to the tracked heap when the arena gives no slot, so a state can come from either
// place and has to be freed through DeleteState.
AnimationState* NewState()
{
    if (void* slot = StateArena().Allocate())
        return new (slot) AnimationState();
    return TRELM_NEW(AnimationState, kMemAnimation)();
}

// Asks the arena who owns the pointer, since nothing in the state tells. An arena state needs its
// destructor run by hand before its slot is given back; a heap state gets both from TRELM_DELETE.
void DeleteState(AnimationState* state)
{
    if (!StateArena().Owns(state))
    {
        TRELM_DELETE(state, kMemAnimation);
        return;
    }
    state->~AnimationState();
    StateArena().Free(state);
}

constexpr float kWeightThreshold = 0.0001f;
// Has to stay above kWeightThreshold: UpdateAnimation gives this weight to a state that has just
// faded out, and at 0.0001 or less Contributes would reject it and its last pose would not count.
constexpr float kFinalSampleWeight = 0.0001001f;
constexpr const char* kQueuedCloneSuffix = " - Queued Clone";

// The test for whether sampling is worth running. The weight comparison is strict, so a state
// exactly at the threshold does not count.
bool Contributes(const AnimationState& state)
{
    return state.m_Clip != nullptr && state.IsEnabled() && state.m_Weight > kWeightThreshold;
}

// Tests a bit, not equality, so a play mode that carries other bits beside kStopAll still reaches
// every layer.
bool AllLayers(int32_t playMode)
{
    return (playMode & Animation::kStopAll) != 0;
}
} // namespace

Animation::Animation(MemLabelId label)
    : Behaviour(label)
    , m_PlayAutomatically(true)
    , m_Visible(0)
    , m_WrapMode(0)
    , m_CullingType(kAlwaysAnimate)
    , m_FrameBlock(nullptr)
    , m_ManagerNode(this)
    , m_States(label)
    , m_DirtyMask(0)
    , m_AnimatePhysics(false)
    , m_Queued(0)
    , m_ActiveStateCount(0)
    , m_TargetsCheckedAt(0)
    , m_BoundCurves(label)
    , m_InlineStates{}
    , m_ActiveStates{}
    , m_Queue(label)
    , m_AffectedTransforms(label)
    , m_CullingRenderers(label)
    , m_Animations(label)
{
    // Puts the state array on the slots inside the component, then empties it, because those slots
    // hold no states yet and walks over m_States must not meet them.
    m_States.assign_external(m_InlineStates, m_InlineStates + 2);
    m_States.clear();
}

Animation::~Animation()
{
    // After CleanupBeforeDestroy the list is already empty and this does nothing; it matters for a
    // component destroyed without that step.
    DeleteStates();
    FreeAnimationFrameBlock(m_FrameBlock);
}

void Animation::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<Animation>("Animation", "", "Animation", kClassID);
    registration.initCallback = &Animation::InitializeClass;
    registration.cleanupCallback = &Animation::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

void Animation::InitializeClass()
{
    // Lets clip changes reach the states through a static hook; CleanupClass clears it again, so
    // clips do not call into a class that has been shut down.
    AnimationClip::SetClipStateHook(&AnimationState::NotifyClipChanged);
    AnimationManager::Initialize();
    // Older data used other field names. These pairs let it be read into today's names; the second
    // one serves the bool that Transfer reads for version 2.
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationClip::SetClipStateHook(nullptr);
    AnimationManager::Cleanup();
}

// --- Stored form --------------------------------------------------------------------------------

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Align();
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    // Version 2 stored a bool where later versions store a culling type. True becomes
    // kBasedOnRenderers and false kAlwaysAnimate. This comes before the m_CullingType transfer, so
    // a stored type is read after it and not overwritten by it.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsOldVersion(2))
        {
            bool onlyIfVisible = false;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            NormalizeStoredBools(&onlyIfVisible, 1);
            m_CullingType = onlyIfVisible ? kBasedOnRenderers : kAlwaysAnimate;
        }
    }
    transfer.Transfer(m_CullingType, "m_CullingType");
    if constexpr (TransferFunction::kIsReading)
    {
        // A bool holding a byte other than 0 or 1 is undefined in C++, so the flags are normalised
        // as soon as they are read.
        NormalizeStoredBools(&m_PlayAutomatically, 1);
        NormalizeStoredBools(&m_AnimatePhysics, 1);
        // Stored types 2 and 3 are folded into kBasedOnRenderers, so the rest of the class
        // compares against that one value for visibility culling.
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kBasedOnRenderers;
    }
}
TRELM_IMPLEMENT_SERIALIZE(Animation)

// --- Object -------------------------------------------------------------------------------------

void Animation::Reset()
{
    Super::Reset();
    Stop();
    m_CullingType = kAlwaysAnimate;
    m_WrapMode = 0;
    m_PlayAutomatically = true;
    m_AnimatePhysics = false;
    m_Animation = PPtr<AnimationClip>();
    m_Animations.clear();
}

// The ID is taken first because the base call may destroy this component. Afterwards the registry
// is asked whether the ID still leads here, and no member is touched if it does not.
void Animation::AwakeFromLoad(int mode)
{
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (Object::IDToPointer(id) != this)
        return;
    // Registrations from an earlier load are dropped before new ones are made. Without states
    // there is nothing to cull, so the renderers are collected later by EnsureStates.
    ClearCullingRenderers();
    if (m_CullingType == kBasedOnRenderers && !m_States.empty())
        RebuildCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    if ((mode & (1 | 4 | 8)) != 0 && m_PlayAutomatically && gameObject != nullptr && gameObject->IsActive() && Object::IsWorldPlaying())
        PlayDefault(kStopAll);
}

// Undoes what others hold on this component: the manager's link and the renderer events that carry
// this as their user data. Left in place, either would lead back into a destroyed object.
// CleanupOnUnregister runs it before the base class does its own part.
void Animation::CleanupBeforeDestroy()
{
    DeleteStates();
    m_ManagerNode.RemoveFromList();
    ClearCullingRenderers();
    m_BoundCurves.clear();
    m_DirtyMask |= kRebuildBoundCurves;
}

void Animation::CleanupOnUnregister()
{
    CleanupBeforeDestroy();
    Super::CleanupOnUnregister();
}

// States survive deactivation, stopped, while the bound curves with their raw target pointers are
// dropped. The dirty flag asks for them to be bound again before they are next used.
void Animation::Deactivate(int operation)
{
    Super::Deactivate(operation);
    Stop();
    m_BoundCurves.clear();
    m_DirtyMask |= kRebuildBoundCurves;
}

// Re-evaluates the link from scratch: it unlinks first and links again only if each condition
// holds, so it also serves to remove a component that no longer qualifies. With kBasedOnRenderers
// and m_Visible 0 it ends unlinked; with kAlwaysAnimate m_Visible is ignored.
void Animation::AddToManager()
{
    m_ManagerNode.RemoveFromList();
    GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || (m_Visible == 0 && m_CullingType != kAlwaysAnimate) || gameObject == nullptr || !gameObject->IsActive() || m_States.empty())
        return;
    AnimationManager::Get().Add(*this, m_AnimatePhysics);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool physics)
{
    // The manager is told the physics flag when the component is added, so a linked component must
    // be added again for a change to count. An unlinked one picks it up at its next AddToManager.
    m_AnimatePhysics = physics;
    if (m_ManagerNode.IsInList())
        AddToManager();
}

void Animation::SetCullingType(int32_t type)
{
    m_CullingType = type;
    ClearCullingRenderers();
    if (m_CullingType == kBasedOnRenderers && !m_States.empty())
        RebuildCullingRenderers();
    // Needed even after a rebuild: a switch to kAlwaysAnimate must link a component that was
    // hidden, and outside a playing world SetVisible returns before linking.
    AddToManager();
}

// Drops the states along with the old list. EnsureStates builds new ones from the new clips at the
// next lookup by name, index or count, so state pointers held by callers are dead after this call.
void Animation::SetClips(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    m_Animations = clips;
    DeleteStates();
}

double Animation::CurrentTime() const
{
    return GetTimeSource().GetCurTime();
}

// --- States -------------------------------------------------------------------------------------

void Animation::DeleteStates()
{
    for (AnimationState* state : m_States)
        DeleteState(state);
    m_States.clear();
    m_Queue.clear();
    m_Queued = 0;
    m_ActiveStateCount = 0;
    m_DirtyMask |= kRebuildBoundCurves;
}

// Later states move down one index, so a caller walking m_States must look at the same index
// again. The active count is zeroed because the active list may still name the deleted state.
void Animation::DestroyState(size_t index)
{
    DeleteState(m_States[index]);
    m_States.erase(m_States.begin() + index);
    m_DirtyMask |= kResortStates;
    m_ActiveStateCount = 0;
}

bool Animation::CheckLegacyClip(const AnimationClip& clip) const
{
    if (clip.IsLegacy())
        return true;
    TRELM_WARNING_OBJECT(GetInstanceID(), "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip.GetName(), GetName());
    return false;
}

// Does nothing once states exist, so the lookups can call it freely. Null and non-legacy clips are
// skipped, which means state indices need not match clip indices: with three clips and the second
// one null, state 1 belongs to the third clip.
void Animation::EnsureStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DeleteStates();
    m_States.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr || !CheckLegacyClip(*clip))
            continue;
        AnimationState* state = NewState();
        // The clip's own wrap mode wins; 0 means it has none, and the component's m_WrapMode is
        // used instead.
        state->Init(clip->GetName(), clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false, now);
        m_States.push_back(state);
    }
    if (m_CullingType == kBasedOnRenderers)
        RebuildCullingRenderers();
    m_DirtyMask |= kRebuildBoundCurves;
    AddToManager();
}

// Returns the first state with exactly this name, or null. A queued clone carries a suffix in its
// name, so asking for the source name does not find the clone.
AnimationState* Animation::GetState(const char* name)
{
    EnsureStates();
    for (AnimationState* state : m_States)
        if (std::strcmp(state->m_Name.c_str(), name) == 0)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    EnsureStates();
    return int(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    EnsureStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[index] : nullptr;
}

bool Animation::IsPlaying(const char* name)
{
    if (AnimationState* state = GetState(name))
        if (state->IsEnabled())
            return true;
    // Clones are matched by the name of the state they were made from: while "run - Queued Clone"
    // is enabled, "run" counts as playing even if its own state has stopped.
    for (AnimationState* state : m_States)
        if (state->HasFlag(AnimationState::kQueuedClone) && state->IsEnabled() && std::strcmp(state->m_ParentName.c_str(), name) == 0)
            return true;
    return false;
}

// Looks at existing states without building them, so a component whose states were never asked for
// answers false.
bool Animation::IsPlayingAny() const
{
    for (const AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

// --- Playing ------------------------------------------------------------------------------------

void Animation::ReportMissingState(const char* name) const
{
    TRELM_ERROR_OBJECT(GetInstanceID(),
                       "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip with the name '%s' or call this function only for existing animations.",
                       name, name);
}

void Animation::ReportForeignState(const AnimationState& state) const
{
    TRELM_ERROR_OBJECT(GetInstanceID(),
                       "The animation state %s could not be played because it is not attached to the animation component!\nYou have to provide an animation state that is attached to the same animation component.",
                       state.m_Name.c_str());
}

// Playing is a cross-fade of length zero. In queue mode the zero length means the clone starts
// when nothing enabled on its layer has time left.
bool Animation::Play(const char* name, int32_t playMode)
{
    if (playMode == kQueue)
        return QueueCrossFadeByName(name, false, kStopSameLayer, 0.0f);
    return CrossFadeByName(name, playMode, 0.0f);
}

bool Animation::PlayDefault(int32_t playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    EnsureStates();
    // Compares clip pointers, not names, so another clip of the same name is not taken for the
    // default one.
    for (AnimationState* state : m_States)
    {
        if (state->m_Clip == clip)
        {
            PlayState(*state, playMode);
            return true;
        }
    }
    TRELM_LOG_OBJECT(GetInstanceID(), "Default clip could not be found in attached animations list.");
    return false;
}

void Animation::PlayState(AnimationState& state, int32_t playMode)
{
    if (playMode == kQueue)
        QueueCrossFade(state, false, kStopSameLayer, 0.0f);
    else
        CrossFade(state, playMode, true, 0.0f);
}

bool Animation::CrossFadeByName(const char* name, int32_t playMode, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportMissingState(name);
        return false;
    }
    return CrossFade(*state, playMode, true, fadeLength);
}

bool Animation::QueueCrossFadeByName(const char* name, bool startNow, int32_t playMode, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportMissingState(name);
        return false;
    }
    return QueueCrossFade(*state, startNow, playMode, fadeLength);
}

// Raises the target to full weight and lowers the states it replaces: those on its layer, or on
// every layer with kStopAll. A length of 0.3 sets up gradual fades both ways; 0.001 or less
// switches weights at once. States on other layers are otherwise left alone. Returns false when
// the target is not in m_States.
bool Animation::CrossFade(AnimationState& target, int32_t playMode, bool dropQueued, float fadeLength)
{
    bool found = false;
    const bool allLayers = AllLayers(playMode);
    for (AnimationState* state : m_States)
    {
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
            {
                state->SetupFade(false, 1.0f, fadeLength);
            }
            else
            {
                state->m_Weight = 1.0f;
                // Ends a fade left from an earlier call, which would otherwise go on working on
                // the weight just set to 1.
                state->ClearFlags(AnimationState::kFadeRunning | AnimationState::kStopWhenFaded | AnimationState::kAutoFadeStarted);
            }
            state->m_FadeLength = fadeLength;
        }
        else if (allLayers || state->m_Layer == target.m_Layer)
        {
            if (fadeLength > 0.001f)
            {
                state->SetupFade(true, 0.0f, fadeLength);
            }
            else
            {
                state->Stop();
                state->m_Weight = 0.0f;
            }
        }
    }
    if (dropQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->m_Layer == target.m_Layer)
            {
                clone->Stop();
                // The clone is only marked here and stays in m_States until UpdateAnimation
                // reaches it. Deleting it now would shift the list under that loop when an event
                // handler calls this.
                clone->SetFlags(AnimationState::kDestroyWhenStopped | AnimationState::kPendingDestruction);
                m_Queue.erase(m_Queue.begin() + i);
            }
            else
            {
                ++i;
            }
        }
        // m_Queued mirrors whether m_Queue holds entries, so the frame update can test one field
        // instead of reading the queue. Each change to the queue has to keep the two in step.
        m_Queued = !m_Queue.empty();
    }
    if (!found)
        ReportForeignState(target);
    return found;
}

// Plays a copy, so the same state can be queued while it is still playing, or several times over.
// The flag set on the clone lets it go away once it has stopped.
bool Animation::QueueCrossFade(AnimationState& state, bool startNow, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneQueuedState(state);
    if (clone == nullptr)
    {
        ReportForeignState(state);
        return false;
    }
    clone->SetFlags(AnimationState::kDestroyWhenStopped);
    // The clone is not in m_Queue yet, so the drop of queued entries inside CrossFade cannot hit
    // the clone being started.
    if (startNow)
        return CrossFade(*clone, playMode, true, fadeLength);
    m_Queue.push_back(QueuedAnimation{playMode, 0, fadeLength, clone});
    m_Queued = 1;
    return true;
}

AnimationState* Animation::CloneQueuedState(AnimationState& state)
{
    EnsureStates();
    bool listed = false;
    for (AnimationState* candidate : m_States)
        listed = listed || candidate == &state;
    if (!listed)
        return nullptr;
    core::string name(state.m_Name);
    name.append(kQueuedCloneSuffix);
    AnimationState* clone = NewState();
    clone->Init(name.c_str(), state.m_Clip, state.m_WrapMode, true, CurrentTime());
    clone->m_ParentName = state.m_Name;
    clone->m_Layer = state.m_Layer;
    clone->m_Curves = state.m_Curves;
    // The curves were just copied from the source, so what Init marked as dirty is cleared. The
    // component itself still needs its states sorted again, as the list has grown.
    clone->m_DirtyMask = 0;
    m_States.push_back(clone);
    m_DirtyMask |= kResortStates;
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
    m_Queued = 0;
}

// --- Frame --------------------------------------------------------------------------------------

void Animation::PrefetchObject() const
{
    // The fields a frame reads, from the manager link up to the first active state; the header
    // and the rest stay cold.
    const char* end = reinterpret_cast<const char*>(&m_ActiveStates[1]);
    // Relies on m_ManagerNode being declared before m_ActiveStates; moving members changes which
    // lines are fetched.
    for (const char* line = reinterpret_cast<const char*>(&m_ManagerNode); line < end; line += 64)
        __builtin_prefetch(line);
}

void Animation::PrefetchUpdateData() const
{
    __builtin_prefetch(m_States.data());
    // The binding block from its start: the bound curves and their masks, the animated roots
    // (their count and, taken as one, the roots: the roots' array lies in a line a frame leaves
    // cold) and the states' curve tables (up to eight lines).
    const size_t bytes = m_BoundCurves.size() * (sizeof(BoundCurve) + sizeof(uint32_t) + m_States.size() * sizeof(void*)) + sizeof(uint64_t) + sizeof(Transform*);
    // With no bound curves this pointer may be null. A prefetch of an invalid address does not
    // fault, so no check is needed.
    const char* block = reinterpret_cast<const char*>(m_BoundCurves.data());
    for (size_t line = 0; line < std::min<size_t>(bytes, 512); line += 64)
        __builtin_prefetch(block + line);
}

void Animation::PrefetchTargets() const
{
    // A state's per-frame fields fill its first two lines; a field's target may span two too.
    for (const AnimationState* state : m_States)
    {
        __builtin_prefetch(state);
        __builtin_prefetch(reinterpret_cast<const char*>(state) + 64);
    }
    const Object* last = nullptr;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        // Curves of one target that follow each other are fetched once. A target that comes back
        // later in the list is simply fetched again.
        if (bound.targetObject == last)
            continue;
        last = bound.targetObject;
        // A transform's writes read only its hierarchy link and slot, one line past its header.
        if (bound.bindType >= kBindTransformPosition && bound.bindType <= kBindTransformEuler)
        {
            __builtin_prefetch(Transform::AccessAddressOf(last));
            continue;
        }
        __builtin_prefetch(last);
        __builtin_prefetch(reinterpret_cast<const char*>(last) + 64);
    }
}

void Animation::PrefetchHierarchies() const
{
    // A target destroyed since the last check must not be read; the frame finds it out.
    if (Object::GetUnregistrationCount() != m_TargetsCheckedAt)
        return;
    const TransformHierarchy* last = nullptr;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        // The cast below holds only for transform bindings. The test needs the transform bind
        // types to stay contiguous in the enum, from kBindTransformPosition to
        // kBindTransformEuler.
        if (bound.bindType < kBindTransformPosition || bound.bindType > kBindTransformEuler)
            continue;
        const TransformHierarchy* hierarchy = static_cast<const Transform*>(bound.targetObject)->GetHierarchy();
        if (hierarchy == last || hierarchy == nullptr)
            continue;
        last = hierarchy;
        for (int line = 0; line < 4; ++line)
            __builtin_prefetch(reinterpret_cast<const char*>(hierarchy) + 64 * line);
    }
}

// One frame in a fixed order: advance the states and delete those marked, start queued fades, then
// sample. The queue comes after the advance because its wait times use the new state times, and
// before sampling so a fade started now shows in the same frame.
void Animation::UpdateAnimation(double time)
{
    // Only a state's events call out (and may destroy this component): the ID, in the header's
    // line, is read before the first state with events advances. Nothing unregistered since:
    // this component lives, without a registry lookup.
    int32_t id = 0;
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    bool needsSampling = false;
    dynamic_array<AnimationState*> finished(kMemTempAlloc);
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled())
        {
            if (id == 0 && state->HasFlag(AnimationState::kHasEvents))
                id = GetInstanceID();
            const AnimationState::UpdateResult result = state->UpdateAnimationState(time, *this);
            // An event handler may have destroyed this component and its states.
            if (result == AnimationState::kOwnerDestroyed || (Object::GetUnregistrationCount() != unregistrations && Object::IDToPointer(id) != this))
                return;
            // A state marked for destruction is deleted further down in this same pass, so keeping
            // its pointer in the list would leave it dangling.
            if (result == AnimationState::kFadeStopped && !state->HasFlag(AnimationState::kPendingDestruction))
                finished.push_back(state);
        }
        needsSampling = needsSampling || Contributes(*state);
        // Written only when set: a line left clean is not written back to memory.
        if (state->m_DirtyMask != 0)
        {
            m_DirtyMask = uint16_t(m_DirtyMask | state->m_DirtyMask);
            state->m_DirtyMask = 0;
        }
        if (state->HasFlag(AnimationState::kPendingDestruction))
        {
            DestroyState(i);
            // The index stays, since the next state has moved into this slot.
            continue;
        }
        ++i;
    }
    UpdateQueuedAnimations(needsSampling);

    // A state that faded out and stopped is sampled once more at its last pose, just above the
    // contribution threshold.
    for (AnimationState* state : finished)
    {
        // Lends the state its saved time, a just-sufficient weight and the enabled flag for one
        // sample. The loop after sampling swaps the time back, restores the weight and disables
        // the state again, so none of this lasts beyond the frame.
        std::swap(state->m_WrappedTime, state->m_SavedWrappedTime);
        state->m_SavedWeight = state->m_Weight;
        state->m_Weight = kFinalSampleWeight;
        state->SetFlags(AnimationState::kEnabled);
        needsSampling = true;
    }
    if (needsSampling)
        SampleInternal();
    for (AnimationState* state : finished)
    {
        std::swap(state->m_WrappedTime, state->m_SavedWrappedTime);
        state->m_Weight = state->m_SavedWeight;
        state->ClearFlags(AnimationState::kEnabled);
    }
}

void Animation::UpdateQueuedAnimations(bool& needsSampling)
{
    if (m_Queued == 0)
        return;
    // Negative means not computed yet, as real waits are never below 0. The all-layers wait holds
    // for every entry, while the same-layer wait is good only for cachedLayer.
    float allLayersWait = -1.0f;
    float sameLayerWait = -1.0f;
    int32_t cachedLayer = 0;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the entry is erased from the queue before its values are used for the
        // fade.
        const QueuedAnimation entry = m_Queue[i];
        const int32_t layer = entry.state->m_Layer;
        const bool allLayers = AllLayers(entry.playMode);
        if ((allLayers ? allLayersWait : sameLayerWait) < 0.0f || (!allLayers && cachedLayer != layer))
        {
            ComputeQueueWaitTimes(layer, allLayersWait, sameLayerWait);
            cachedLayer = layer;
        }
        // Starts the fade once the time left fits inside it. With a clip stop of 2.0 and a time of
        // 1.8, 0.2 remains: a fade of 0.3 starts now, one of 0.1 waits.
        if (entry.fadeLength >= (allLayers ? allLayersWait : sameLayerWait))
        {
            m_Queue.erase(m_Queue.begin() + i);
            m_Queued = !m_Queue.empty();
            // Passes false for dropQueued, so starting one entry does not throw away the entries
            // queued behind it.
            CrossFade(*entry.state, entry.playMode, false, entry.fadeLength);
            needsSampling = true;
            // The state just started has time of its own left to play, so waits computed before it
            // are stale. Without this, a second entry on the layer could start in the same frame
            // and cut off the first.
            allLayersWait = sameLayerWait = -1.0f;
            continue;
        }
        ++i;
    }
}

// Gives the longest time left among the enabled states, overall and on one layer. Starting from 0
// means an idle layer has no wait and a state past its end counts as 0. Looping modes give
// infinity, so an entry behind a loop waits until the loop is stopped.
void Animation::ComputeQueueWaitTimes(int32_t layer, float& allLayers, float& sameLayer) const
{
    allLayers = 0.0f;
    sameLayer = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled())
            continue;
        const bool onLayer = state->m_Layer == layer;
        const float remaining = state->m_WrapMode >= AnimationState::kWrapLoop ? INFINITY : state->m_ClipStop - float(state->m_Time);
        allLayers = std::fmax(allLayers, remaining);
        if (onLayer)
            sameLayer = std::fmax(sameLayer, remaining);
    }
}

// Applies the states as they stand, without advancing time, firing events or starting queued
// fades. Dirty flags are gathered first, so changes made to a state since the last frame are known
// before sampling.
void Animation::Sample()
{
    bool any = false;
    for (AnimationState* state : m_States)
    {
        // Written only when set: a line left clean is not written back to memory.
        if (state->m_DirtyMask != 0)
        {
            m_DirtyMask = uint16_t(m_DirtyMask | state->m_DirtyMask);
            state->m_DirtyMask = 0;
        }
        any = any || Contributes(*state);
    }
    if (any)
        SampleInternal();
}

// --- Culling ------------------------------------------------------------------------------------

namespace
{
// Walks the hierarchy depth first, taking at most one renderer from each object. Inactive objects
// are included, as nothing here tests for them.
void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& renderers)
{
    if (Trelm::Component* renderer = transform.GetGameObject().FindComponentByTypeIndex(Renderer::GetTypeStatic()))
        renderers.push_back(static_cast<Renderer*>(renderer));
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), renderers);
}
} // namespace

// Clears first, so no renderer ends up registered twice. In a playing world the visibility check
// at the end can link the component and run an update at once, so callers should have their states
// ready before this.
void Animation::RebuildCullingRenderers()
{
    ClearCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform != nullptr)
        CollectRenderers(*transform, m_CullingRenderers);
    for (Renderer* renderer : m_CullingRenderers)
        Object::AddEvent(renderer, &Animation::OnRendererVisibilityEvent, this);
    RecomputeVisibility();
}

void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        Object::RemoveEvent(renderer, &Animation::OnRendererVisibilityEvent, this);
    m_CullingRenderers.clear();
}

void Animation::OnRendererVisibilityEvent(void* userData, Object* sender, int event)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (event)
    {
        // One visible renderer is enough, so event 0 needs no scan. Event 1 does, since other
        // renderers may still be visible.
        case 0:
            animation.SetVisible(true);
            break;
        case 1:
            animation.RecomputeVisibility();
            break;
        case 2:
            for (size_t i = 0; i < animation.m_CullingRenderers.size(); ++i)
            {
                if (animation.m_CullingRenderers[i] == sender)
                {
                    // The sender leaves the list before visibility is computed again, so it is not
                    // asked. The last entry fills its slot; order does not matter in this list.
                    animation.m_CullingRenderers[i] = animation.m_CullingRenderers.back();
                    animation.m_CullingRenderers.pop_back();
                    break;
                }
            }
            animation.RecomputeVisibility();
            break;
        default:
            break;
    }
}

void Animation::RecomputeVisibility()
{
    bool visible = false;
    for (const Renderer* renderer : m_CullingRenderers)
        visible = visible || (renderer->IsInScene() && renderer->IsVisibleInScene());
    // An empty list gives false, so a component culled by renderers but without any beneath it
    // counts as hidden.
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible ? 1 : 0;
    if (!Object::IsWorldPlaying())
        return;
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    // Only on the change from unlinked to linked: the pose is brought up to date right away,
    // instead of showing the one from before it was hidden.
    if (!wasLinked && m_ManagerNode.IsInList())
        UpdateAnimation(CurrentTime());
}
