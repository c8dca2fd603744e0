/*
 * Loads a controller's runtime data, decides whether it may be played, and hands it to the
 * animators using it. A read places the constant in the block allocator, sorts the names and then
 * runs the load check, whose result in m_Valid decides whether GetAsset returns the constant or
 * null. AwakeFromLoad follows, linking the clips and telling the users. Set bindings are built
 * from the clip list when first asked for and freed whenever a clip or the list changes, so a
 * pointer to them must not be kept past that message.
 */
#include "Modules/Animation/AnimatorController.h"

#include "Modules/Animation/AnimationClassIDs.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <new>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/Animation/AnimatorController"

TRELM_IMPLEMENT_OBJECT_CLASS(AnimatorController)

namespace
{
// Runtime data is small records: blocks of this size unless the stored size asks for one block.
constexpr size_t kRuntimeBlockSize = 4096;

// The cast holds because the callback is registered for this class alone.
void OnClipMessage(Object* receiver, int, void*)
{
    static_cast<AnimatorController*>(receiver)->OnClipChanged();
}

// A changed clip and a deleted one are handled alike: in both cases the cached set bindings no
// longer match.
void InitializeAnimatorController()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(AnimatorController::GetTypeStatic(), EngineMessages::kOnDidModifyMotionMessage, &OnClipMessage, nullptr);
    handler.RegisterMessageCallback(AnimatorController::GetTypeStatic(), EngineMessages::kOnDidDeleteMotionMessage, &OnClipMessage, nullptr);
}

// Compares IDs only. With the stable sorts below, names sharing an ID keep their given order, and
// StringFromID finds the first of them.
bool NameBefore(const AnimatorControllerName& a, const AnimatorControllerName& b)
{
    return a.m_ID < b.m_ID;
}

// The bytes a read has left of the object: what a stored size may claim at most (4 per byte).
template<class TransferFunction>
uint64_t RemainingBytes(TransferFunction& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    // Both values are unsigned, so a position past the end has to be caught before subtracting:
    // end 100 and position 120 give 0 rather than a huge count.
    const uint64_t end = reader.GetRangeEnd(), at = reader.GetPosition();
    return end > at ? end - at : 0;
}

template<class TransferFunction>
constexpr bool kIsRead = std::is_same_v<TransferFunction, BinaryStreamRead> || std::is_same_v<TransferFunction, SafeBinaryRead>;
} // namespace

template<class TransferFunction>
void AnimatorControllerName::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_Text, "m_Text");
}

// --- Object ----------------------------------------------------------------------------------

AnimatorController::AnimatorController(MemLabelId label)
    : RuntimeAnimatorController(label)
    , m_RuntimeAllocator(kRuntimeBlockSize, label)
    , m_Names(kMemAnimation)
    , m_Clips(kMemAnimation)
    , m_Behaviours(kMemAnimation)
{
}

// Both releases need their allocators, which are members and so still exist while this body runs.
AnimatorController::~AnimatorController()
{
    ReleaseSetBindings();
    ReleaseController();
}

void AnimatorController::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<AnimatorController>(
        "AnimatorController", "", "Animation", AnimationClassIDs::kAnimatorController, kTypeIsSealed);
    registration.initCallback = &InitializeAnimatorController;
    GetTypeManager().RegisterType(registration);
}

void AnimatorController::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // The clips are linked before the users are told, so the links are in place for whatever a
    // user does in answer.
    RegisterClipUsers();
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyAnimatorControllerMessage, nullptr);
}

// --- Controller interface --------------------------------------------------------------------

const orvane::ControllerConstant* AnimatorController::GetAsset(bool)
{
    // The argument is ignored: data that failed the check is withheld whatever it is asked for.
    return m_Valid ? m_Controller : nullptr;
}

orvane::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    // The controller keeps ownership, and callers borrow. A failed creation leaves null, so the
    // next call tries again.
    if (m_SetBindings == nullptr)
    {
        const dynamic_array<int32_t> ids = GetAnimationClipIDs();
        m_SetBindings = orvane::CreateAnimationSetBindingsFromPPtrs(ids.data(), uint32_t(ids.size()), m_HeapAllocator);
    }
    return m_SetBindings;
}

dynamic_array<int32_t> AnimatorController::GetAnimationClipIDs() const
{
    dynamic_array<int32_t> ids(kMemAnimation);
    ids.reserve(m_Clips.size());
    // Every entry gives one ID, in list order and with none skipped, so a position here is also
    // the clip index the runtime data uses.
    for (const PPtr<AnimationClip>& clip : m_Clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}

core::string AnimatorController::StringFromID(uint32_t id) const
{
    AnimatorControllerName key;
    key.m_ID = id;
    // The search relies on m_Names being sorted by ID. It returns the first entry not below the
    // ID, which may be a different one: with 3, 8 and 12 stored, asking for 10 lands on 12, and
    // the test below turns that into an empty string.
    const auto found = std::lower_bound(m_Names.begin(), m_Names.end(), key, &NameBefore);
    if (found == m_Names.end() || found->m_ID != id)
        return core::string(kMemString);
    return found->m_Text;
}

const StateMachineBehaviourDescription* AnimatorController::GetBehaviourRanges() const
{
    return m_BehaviourDescription.ranges.empty() ? nullptr : &m_BehaviourDescription;
}

void AnimatorController::OnClipChanged()
{
    // Dropped before the message goes out, so a user that asks for the bindings while handling it
    // gets newly built ones.
    ReleaseSetBindings();
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyAnimatorControllerMessage, nullptr);
}

// --- Building --------------------------------------------------------------------------------

void AnimatorController::SetControllerConstant(orvane::ControllerConstant* constant, uint32_t size)
{
    // Only the pointer is replaced. Memory of an earlier constant stays in the runtime allocator
    // until ReleaseController frees everything together.
    m_Controller = constant;
    m_ControllerSize = constant != nullptr ? size : 0;
    CheckLoadedData();
}

void AnimatorController::SetNames(const dynamic_array<AnimatorControllerName>& names)
{
    // Names take no part in the load check, so m_Valid is left as it is.
    m_Names = names;
    std::stable_sort(m_Names.begin(), m_Names.end(), &NameBefore);
}

void AnimatorController::SetAnimationClips(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    // The cached bindings were built from the old list. The check runs again because the runtime
    // data's clip indices are measured against the new count.
    ReleaseSetBindings();
    m_Clips = clips;
    CheckLoadedData();
}

void AnimatorController::SetBehaviours(const dynamic_array<PPtr<MonoBehaviour>>& behaviours, const StateMachineBehaviourDescription& description)
{
    m_Behaviours = behaviours;
    m_BehaviourDescription.ranges = description.ranges;
    m_BehaviourDescription.indices = description.indices;
    // The check uses whatever the other parts hold at this moment. With no constant set it returns
    // quietly, so setting clips and behaviours before the constant avoids an error about a
    // half-built controller.
    CheckLoadedData();
}

// --- Runtime data ----------------------------------------------------------------------------

void AnimatorController::ReleaseController()
{
    // m_ControllerSize is deliberately left alone: TransferController reads it just before calling
    // this and needs it afterwards to reserve memory.
    m_Controller = nullptr;
    m_Valid = false;
    m_RuntimeAllocator.Release();
}

void AnimatorController::ReleaseSetBindings()
{
    orvane::DestroyAnimationSetBindings(m_SetBindings, m_HeapAllocator);
    m_SetBindings = nullptr;
}

void AnimatorController::CheckLoadedData()
{
    // Cleared first, so every early return leaves the controller unplayable. The constant's own
    // structure is checked before the clip and behaviour indices, and the second check runs only
    // when the first finds nothing.
    m_Valid = false;
    if (m_Controller == nullptr)
        return;
    const char* fault = orvane::CheckControllerConstant(*m_Controller);
    if (fault == nullptr)
        fault = CheckAnimatorControllerData(*m_Controller, uint32_t(m_Clips.size()), m_BehaviourDescription, uint32_t(m_Behaviours.size()));
    if (fault != nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "The animator controller '%s' holds runtime data that cannot be played (%s); it will not play.", GetName(), fault);
        return;
    }
    m_Valid = true;
}

// --- Stored form -----------------------------------------------------------------------------

template<class TransferFunction>
void AnimatorController::TransferController(TransferFunction& transfer)
{
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    // The remapper skips the constant and goes on to the clip and behaviour lists in Transfer.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
        return;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        // Only the layout matters to the type tree, so an empty constant is enough.
        orvane::ControllerConstant shape;
        transfer.Transfer(shape, "m_Controller");
    }
    else
    {
        // Without a constant of its own (none to write, or no memory to read into) the
        // controller transfers an empty one over a scratch allocator.
        orvane::memory::ChainedAllocator scratch(256, kMemTempAlloc);
        orvane::ControllerConstant standIn;
        orvane::ControllerConstant* constant = m_Controller;
        if constexpr (kIsRead<TransferFunction>)
        {
            // The old bindings and constant go before anything new is read, so a failed read
            // cannot leave the former data in use.
            ReleaseSetBindings();
            ReleaseController();
            // The stored size is only a hint: it claims no more than the bytes left can hold.
            m_RuntimeAllocator.Reserve(size_t(std::min<uint64_t>(m_ControllerSize, 4 * RemainingBytes(transfer))));
            // The reservation above is bounded by the input: a stored size of 1000000 with 1000
            // bytes left reserves at most 4000.
            void* memory = m_RuntimeAllocator.Allocate(sizeof(orvane::ControllerConstant), alignof(orvane::ControllerConstant));
            constant = memory != nullptr ? new (memory) orvane::ControllerConstant() : nullptr;
        }
        RuntimeBaseAllocator* allocator = &m_RuntimeAllocator;
        if (constant == nullptr)
        {
            allocator = &scratch;
            constant = &standIn;
        }
        // The constant's transfer finds the allocator for its arrays through the user data. The
        // former value is put back so that the fields after it see what the caller had set.
        void* const userData = transfer.GetUserData();
        transfer.SetUserData(allocator);
        // This runs even with the empty constant, which keeps the stream in step so that the name
        // table and later fields are read from the right place.
        transfer.Transfer(*constant, "m_Controller");
        transfer.SetUserData(userData);
        if constexpr (kIsRead<TransferFunction>)
        {
            // The empty constant is a local and its arrays live in scratch, so it must not be kept
            // past this function.
            m_Controller = constant != &standIn ? constant : nullptr;
            if (m_Controller == nullptr)
                m_ControllerSize = 0;
        }
        scratch.Release();
    }
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferController(transfer);
    transfer.Transfer(m_Names, "m_NameTable");
    transfer.Transfer(m_Clips, "m_AnimationClips");
    transfer.Transfer(m_Behaviours, "m_StateMachineBehaviours");
    transfer.Transfer(m_BehaviourDescription.ranges, "m_StateMachineBehaviourRanges");
    transfer.Transfer(m_BehaviourDescription.indices, "m_StateMachineBehaviourIndices");
    if constexpr (kIsRead<TransferFunction>)
    {
        // StringFromID needs the order, so it is established here rather than taken from the
        // stored data.
        std::stable_sort(m_Names.begin(), m_Names.end(), &NameBefore);
        // Data cut short may still look whole to the check: it plays nothing.
        if (transfer.GetCachedReader().HasFailed())
            ReleaseController();
        // Runs after all the fields, since it needs the clip and behaviour counts. It is silent
        // for a null constant, so a load logs one error at most: its own for bad data, or the one
        // below for none.
        CheckLoadedData();
        if (m_Controller == nullptr)
            TRELM_ERROR_OBJECT(GetInstanceID(), "The animator controller '%s' holds no runtime data; it will not play.", GetName());
    }
}
TRELM_IMPLEMENT_SERIALIZE(AnimatorController)
