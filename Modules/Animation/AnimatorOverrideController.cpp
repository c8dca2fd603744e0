/*
 * Answers controller queries by forwarding them to a base controller and swapping some of its
 * clips for overrides. ResolveBase guards each forward against missing bases and loops of override
 * controllers. The sorted original IDs, the effective IDs and the set bindings are caches filled
 * on demand from the base and the records, and ClearCaches drops them together. A change message
 * from the base or a clip reaches OnChanged, which clears the caches and tells this controller's
 * own users. After SetController or SetClips, AwakeFromLoad must run to link to the new base.
 */
#include "Modules/Animation/AnimatorOverrideController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(AnimatorOverrideController)

namespace
{
constexpr int32_t kAnimatorOverrideControllerClassID = 221;
// Bases are followed through at most this many override controllers: stored references may
// form a loop, which would otherwise forward every query for ever.
constexpr int kMaxOverrideChain = 32;

// The cast holds because the callback is registered for this type alone. The message data is
// ignored: each of the three messages invalidates the same caches.
void OnChangeMessage(Object* receiver, int, void*)
{
    static_cast<AnimatorOverrideController*>(receiver)->OnChanged();
}

void InitializeAnimatorOverrideController()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord* type = AnimatorOverrideController::GetTypeStatic();
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidModifyAnimatorControllerMessage, &OnChangeMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidModifyMotionMessage, &OnChangeMessage, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::kOnDidDeleteMotionMessage, &OnChangeMessage, nullptr);
}

// The first record whose original clip is alive and is the clip; null without one.
const AnimationClipOverride* FindRecord(const dynamic_array<AnimationClipOverride>& records, int32_t clipID)
{
    // With several records for one clip the first decides, even if its override is empty: for (10,
    // none) and (10, 20), clip 10 stays in place.
    for (const AnimationClipOverride& record : records)
        if (record.m_OriginalClip.GetInstanceID() == clipID && record.m_OriginalClip.Get() != nullptr)
            return &record;
    return nullptr;
}
} // namespace

template<class TransferFunction>
void AnimationClipOverride::Transfer(TransferFunction& transfer)
{
    // The names are part of the stored form.
    transfer.Transfer(m_OriginalClip, "m_OriginalClip");
    transfer.Transfer(m_OverrideClip, "m_OverrideClip");
}

// --- Object ----------------------------------------------------------------------------------

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label)
    : RuntimeAnimatorController(label)
    , m_Clips(kMemDynamicArray)
    , m_HeapAllocator(label)
    , m_BaseUser(this)
    , m_OriginalClips(label)
    , m_EffectiveClips(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Done in the body, while m_HeapAllocator, which the bindings were made from, still exists.
    DestroySetBindings();
}

void AnimatorOverrideController::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<AnimatorOverrideController>(
        "AnimatorOverrideController", "", "Animation", kAnimatorOverrideControllerClassID, kTypeIsSealed);
    registration.initCallback = &InitializeAnimatorOverrideController;
    GetTypeManager().RegisterType(registration);
}

void AnimatorOverrideController::CleanupOnUnregister()
{
    // Leaves the base's user list first, so the base no longer sends messages to an object being
    // unregistered.
    m_BaseUser.Clear();
    Super::CleanupOnUnregister();
}

void AnimatorOverrideController::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Awake can run again after SetController; without this the link to the former base would
    // remain.
    m_BaseUser.Clear();
    if (RuntimeAnimatorController* base = ResolveBase())
        DependentsList::AddMutual(base->GetUsers(), m_BaseUser);
    // Read before the message goes out, since no member may be touched afterwards until the lookup
    // has shown the object still exists. A user may also have asked for the bindings while hearing
    // the message, hence the null test before building.
    const int32_t id = GetInstanceID();
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyAnimatorControllerMessage, nullptr);
    // A user may have destroyed this controller on hearing it.
    if (Object::IDToPointer(id) == this && m_SetBindings == nullptr)
        BuildSetBindings();
}

// --- Base ------------------------------------------------------------------------------------

RuntimeAnimatorController* AnimatorOverrideController::ResolveBase() const
{
    // The walk only checks the chain; the answer is the direct base, not the controller at the
    // end. A over B over a plain controller gives B. A over B over A meets this object and gives
    // null, as does a chain that ends in a missing reference.
    RuntimeAnimatorController* base = m_Controller.Get();
    RuntimeAnimatorController* below = base;
    for (int step = 0; below != nullptr; ++step)
    {
        if (!below->IsDerivedFrom(GetTypeStatic()))
            return base;
        const AnimatorOverrideController* over = static_cast<const AnimatorOverrideController*>(below);
        // The step limit catches loops that do not pass through this object, such as A over B over
        // C over B. Up to 32 override controllers below this one are accepted; a 33rd gives null.
        if (over == this || step == kMaxOverrideChain)
            return nullptr;
        below = over->m_Controller.Get();
    }
    return nullptr;
}

// --- Controller interface --------------------------------------------------------------------

const orvane::ControllerConstant* AnimatorOverrideController::GetAsset(bool forPlaying)
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->GetAsset(forPlaying) : nullptr;
}

orvane::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // Without a playable base the pointer stays null after the build, so each later call tries
    // again. The bindings remain owned by this controller and last only until the caches are next
    // cleared.
    if (m_SetBindings == nullptr)
        BuildSetBindings();
    return m_SetBindings;
}

const dynamic_array<int32_t>& AnimatorOverrideController::GetOriginalClipIDs() const
{
    // Empty doubles as not yet built, so a base without clips is simply asked again. IDs 30, 10,
    // 30 become 10, 30; the sort has to come first because unique removes only neighbouring
    // repeats.
    if (m_OriginalClips.empty())
        if (RuntimeAnimatorController* base = ResolveBase())
        {
            m_OriginalClips = base->GetAnimationClipIDs();
            std::sort(m_OriginalClips.begin(), m_OriginalClips.end());
            m_OriginalClips.erase(std::unique(m_OriginalClips.begin(), m_OriginalClips.end()), m_OriginalClips.end());
        }
    return m_OriginalClips;
}

dynamic_array<int32_t> AnimatorOverrideController::GetAnimationClipIDs() const
{
    if (m_EffectiveClips.empty())
        if (RuntimeAnimatorController* base = ResolveBase())
        {
            // Order and repeats are kept, unlike in the original list: for base IDs 30, 10, 30 and
            // a record replacing 10 by 20 the result is 30, 20, 30.
            const dynamic_array<int32_t> ids = base->GetAnimationClipIDs();
            m_EffectiveClips.reserve(ids.size());
            for (int32_t id : ids)
            {
                // A record whose override is missing or no longer alive falls back to the original
                // clip.
                const AnimationClipOverride* record = FindRecord(m_Clips, id);
                if (record == nullptr)
                    m_EffectiveClips.push_back(id);
                else if (record->m_OverrideClip.Get() != nullptr)
                    m_EffectiveClips.push_back(record->m_OverrideClip.GetInstanceID());
                else
                    m_EffectiveClips.push_back(record->m_OriginalClip.GetInstanceID());
            }
        }
    return m_EffectiveClips;
}

dynamic_array<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClips() const
{
    // The result runs parallel to this list: for originals 10 and 30 with 10 replaced by 20 it
    // holds 20 and 0. The override's ID is given as stored, without checking that the clip is
    // alive.
    const dynamic_array<int32_t>& originals = GetOriginalClipIDs();
    dynamic_array<PPtr<AnimationClip>> overrides(kMemAnimation);
    overrides.reserve(originals.size());
    for (int32_t id : originals)
    {
        const AnimationClipOverride* record = FindRecord(m_Clips, id);
        overrides.emplace_back().SetInstanceID(record != nullptr ? record->m_OverrideClip.GetInstanceID() : 0);
    }
    return overrides;
}

core::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->StringFromID(id) : core::string(kMemString);
}

const dynamic_array<PPtr<MonoBehaviour>>& AnimatorOverrideController::GetBehaviours() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const dynamic_array<PPtr<MonoBehaviour>> s_None(kMemAnimation);
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->GetBehaviours() : s_None;
}

const StateMachineBehaviourDescription* AnimatorOverrideController::GetBehaviourRanges() const
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->GetBehaviourRanges() : nullptr;
}

bool AnimatorOverrideController::IsThreadSafe() const
{
    RuntimeAnimatorController* base = ResolveBase();
    // Without a base the answer is false.
    return base != nullptr && base->IsThreadSafe();
}

// --- Own operations --------------------------------------------------------------------------

void AnimatorOverrideController::BuildSetBindings()
{
    // Frees the old bindings and empties the ID lists, so that the clip IDs fetched below reflect
    // the present base and records.
    ClearCaches();
    RuntimeAnimatorController* base = ResolveBase();
    // A base that resolves but has no runtime data for playing is treated like a missing one.
    if (base == nullptr || base->GetAsset(true) == nullptr)
    {
        m_Clips.clear();
        return;
    }
    RegisterClipUsers();
    // One entry per clip of the base, in its order, so a position in the base's clip list names
    // the same position here.
    const dynamic_array<int32_t> ids = GetAnimationClipIDs();
    m_SetBindings = orvane::CreateAnimationSetBindingsFromPPtrs(ids.data(), uint32_t(ids.size()), m_HeapAllocator);
}

void AnimatorOverrideController::ClearCaches()
{
    // The records and the base reference stay. The bindings are built from the effective list, so
    // the lists and the bindings have to go together.
    m_OriginalClips.clear();
    m_EffectiveClips.clear();
    DestroySetBindings();
}

void AnimatorOverrideController::DestroySetBindings()
{
    orvane::DestroyAnimationSetBindings(m_SetBindings, m_HeapAllocator);
    // Null is what marks the bindings as not built and keeps a second call from freeing them
    // twice.
    m_SetBindings = nullptr;
}

void AnimatorOverrideController::OnChanged()
{
    // Must precede the message: a user that queries on hearing it would otherwise get the stale
    // lists and bindings. An override controller based on this one is among those users and passes
    // the message on in turn.
    ClearCaches();
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyAnimatorControllerMessage, nullptr);
}

// --- Building --------------------------------------------------------------------------------

void AnimatorOverrideController::SetController(PPtr<RuntimeAnimatorController> controller)
{
    // Only the reference changes here; the link in the former base's user list stays until
    // AwakeFromLoad.
    ClearCaches();
    m_Controller = controller;
}

void AnimatorOverrideController::SetClips(const dynamic_array<AnimationClipOverride>& clips)
{
    // Clears first, since the effective IDs and the bindings were made from the records being
    // replaced.
    ClearCaches();
    m_Clips = clips;
}

// --- Stored form -----------------------------------------------------------------------------

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    // Reads and remaps change what the caches were built from.
    if constexpr (!std::is_same_v<TransferFunction, BinaryStreamWrite> && !std::is_same_v<TransferFunction, TypeTreeBuilder>)
        ClearCaches();
    // The order of these calls is the order of the stored fields, the base class's first.
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(AnimatorOverrideController)
