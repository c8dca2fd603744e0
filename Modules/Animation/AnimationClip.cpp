/*
 * Implements the animation clip: its curves and events, the muscle constant built for playback,
 * and reading and writing all of it. The constant lives in the clip's own chained allocator, so it
 * goes in one release through CleanupRuntimeData, which first warns holders of pointers into it.
 * Changes to the curves reach the outside in a fixed order: runtime data dropped, users messaged,
 * cached range invalidated, clip-state hook told. Listeners and message receivers may destroy the
 * clip, so code that calls them takes the instance ID beforehand and checks it before touching a
 * member again. Transfer runs the same field sequence for readers, writers, the type tree and the
 * reference remapper, branching at compile time where they differ.
 */
#include "Modules/Animation/AnimationClip.h"

#include "Modules/Animation/AnimationClassIDs.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/Animation/AnimationClip"

TRELM_IMPLEMENT_OBJECT_CLASS(Motion)
TRELM_IMPLEMENT_OBJECT_CLASS(AnimationClip)

namespace
{
// The animator's persistent class ID: its float curves feed the humanoid and root channels.
constexpr int32_t kAnimatorClassID = 95;
// Block size of a clip's runtime allocator.
constexpr size_t kRuntimeBlockSize = 4096;

// One hook serves all clips; while it is null, clip changes are simply not passed on.
AnimationClip::ClipStateHook s_ClipStateHook = nullptr;

// The clip's bounds as stored ("AABB", two flow-style vectors).
struct StoredBounds
{
    // Points at the clip's own bounds, so a read fills them in place and nothing has to be copied
    // back.
    AABB* bounds;
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds->m_Center, "m_Center", 0x200000);
        transfer.Transfer(bounds->m_Extent, "m_Extent", 0x200000);
    }
};

// A list whose type-checked read says whether it was stored.
template<class T>
struct ProbedList
{
    dynamic_array<T> items{ kMemTempAlloc };
    // Stays false unless the list's transfer runs, which lets the reader tell an absent list from
    // a stored empty one.
    bool present = false;
};

// Lists carry meta flag 1. The type tree's children inherit the flags their parent has when they
// open, so the list's node gets its flag after them.
template<class TransferFunction, class TList>
void TransferFlaggedList(TransferFunction& transfer, TList& list, const char* name)
{
    // The type tree builder opens and closes the node by hand; other transfers pass the flag along
    // with the field.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        transfer.OpenField(name, "vector", &list, 0);
        transfer.TransferSTLStyleArray(list);
        transfer.AddCurrentMetaFlags(1);
        transfer.CloseField();
    }
    else
        transfer.Transfer(list, name, 1);
    // Readers and writers both come through here, so the alignment after a list falls at the same
    // place in both.
    transfer.Align();
}

bool IsAnimatorCurve(const FloatCurve& curve)
{
    // A curve may carry no type, so the null test has to come first.
    return curve.type != nullptr && curve.type->classID == kAnimatorClassID;
}
} // namespace

template<class T>
struct SerializeTraits<ProbedList<T>>
{
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    static void Transfer(ProbedList<T>& value, TransferFunction& transfer)
    {
        // Set before the items are transferred, so an empty stored list counts as present.
        // DecompressRotationCurves then clears the rotation curves, while an absent list leaves
        // them alone.
        value.present = true;
        transfer.TransferSTLStyleArray(value.items);
    }
};

// --- Motion ---------------------------------------------------------------------------------------

Motion::Motion(MemLabelId label)
    : NamedObject(label)
    , m_Users(this)
{
}

// Must run after the deletion message has been sent: once m_Users is cleared, no user can be
// reached through it.
void Motion::CleanupMotion()
{
    m_Users.Clear();
    m_Handles.NotifyDestroyed();
}

// --- AnimationClip: object ------------------------------------------------------------------------

AnimationClip::AnimationClip(MemLabelId label)
    : Motion(label)
    , m_RuntimeAllocator(kRuntimeBlockSize, label)
    , m_RotationCurves(kMemAnimation)
    , m_EulerCurves(kMemAnimation)
    , m_PositionCurves(kMemAnimation)
    , m_ScaleCurves(kMemAnimation)
    , m_FloatCurves(kMemAnimation)
    , m_PPtrCurves(kMemAnimation)
    , m_Events(kMemAnimation)
{
    // The list is circular with the clip as its head. Empty means the head points at itself, so a
    // walk ends on reaching the head and needs no null test.
    m_LegacyStates.previous = m_LegacyStates.next = &m_LegacyStates;
}

AnimationClip::~AnimationClip()
{
    // Runs in the destructor's body, while the handle list, the allocator and the bindings are
    // still alive. The result can be ignored because nothing here touches the clip afterwards.
    CleanupRuntimeData();
}

void AnimationClip::RegisterClass()
{
    TypeManager& types = GetTypeManager();
    // The base class is registered before the clip that derives from it.
    types.RegisterType(MakeObjectTypeRegistration<Motion>("Motion", "", "Animation", AnimationClassIDs::kMotion, kTypeIsAbstract));
    TypeRegistration clip = MakeObjectTypeRegistration<AnimationClip>("AnimationClip", "", "Animation", AnimationClassIDs::kAnimationClip);
    // Has to be in the record before RegisterType receives it.
    clip.initCallback = &AnimationClip::InitializeClass;
    types.RegisterType(clip);
}

void AnimationClip::InitializeClass()
{
    // The message carries the clip whose events changed, a class the engine's message table cannot
    // name below this module. Set with the class, before any host resolves the message handlers
    // (which refuse a handler whose parameter type differs from the message's).
    EngineMessages::kOnDidChangeMotionEventsMessage.parameterType = GetTypeStatic();
}

void AnimationClip::SetClipStateHook(ClipStateHook hook)
{
    // Replaces the previous hook. Existing clips are not announced to the new one; it hears of
    // each at that clip's next change or end.
    s_ClipStateHook = hook;
}

void AnimationClip::TellClipStateHook(AnimationClip* clip)
{
    // The state list goes along in every call, so the hook can still find the states of an ending
    // clip, when the clip argument is null.
    if (s_ClipStateHook != nullptr)
        s_ClipStateHook(clip, m_LegacyStates);
}

void AnimationClip::CleanupOnUnregister()
{
    // Comes first, while the states are still linked, so the hook can walk them. The loop below
    // then detaches whatever is left.
    TellClipStateHook(nullptr);
    for (LegacyStateList* node = m_LegacyStates.next; node != &m_LegacyStates;)
    {
        // The successor is saved before the node's links are nulled, else the walk would lose its
        // way after the first state.
        LegacyStateList* next = node->next;
        node->previous = node->next = nullptr;
        node = next;
    }
    // Back to the empty ring, so the head keeps no pointer to a detached state.
    m_LegacyStates.previous = m_LegacyStates.next = &m_LegacyStates;
    // Sent while the users are still linked; CleanupMotion in the next step unlinks them.
    m_Users.SendMessageToAll(EngineMessages::kOnDidDeleteMotionMessage, nullptr);
    CleanupMotion();
    Super::CleanupOnUnregister();
}

void AnimationClip::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Taken before the message goes out, because the ID could not be read from a destroyed clip.
    const int32_t id = GetInstanceID();
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyMotionMessage, nullptr);
    // A user may have destroyed the clip.
    if (!Object::StillExists(id, this))
        return;
    // A load may have replaced curves, events and constant, so the cached range no longer holds.
    InvalidateRange();
    TellClipStateHook(this);
}

void AnimationClip::Reset()
{
    Super::Reset();
    m_WrapMode = 0;
}

void AnimationClip::SetName(const char* name)
{
    // A copy is needed: the base call replaces the name, and the comparison below is between old
    // and new text.
    const core::string old(GetName(), kMemTempAlloc);
    Super::SetName(name);
    if (old != GetName())
        m_Users.SendMessageToAll(EngineMessages::kOnDidModifyMotionMessage, nullptr);
}

// --- Motion queries -------------------------------------------------------------------------------

float AnimationClip::GetDuration() const
{
    // Comes from the constant alone: start 0.5 and stop 2.0 give 1.5. A clip that has curves but
    // no constant yet answers 0, whereas GetRange also looks at the curves.
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const orvane::float3& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const float length = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    const float half = GetAverageAngularSpeed() / 2.0f;
    // Turning raises the linear speed by the factor 1 + (w/2)², with w the average angular speed.
    // A velocity of (3, 0, 4) has length 5; with w = 1 the result is 5 * 1.25 = 6.25. Without a
    // constant both inputs are 0, and so is the result.
    return float(double(length) * (1.0 + double(half) * double(half)));
}

bool AnimationClip::IsHumanMotion() const
{
    // With a constant, one bound slot from kBindingGoal upward makes the motion human; -1 marks a
    // slot without a curve. Slots below kBindingGoal do not count, so root motion alone leaves the
    // clip generic.
    if (m_MuscleClip != nullptr)
        return std::any_of(m_MuscleClip->m_IndexArray + orvane::kBindingGoal, m_MuscleClip->m_IndexArray + orvane::kHumanoidBindingCount,
                           [](int32_t index) { return index != -1; });
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (!IsAnimatorCurve(curve))
            continue;
        // Without a constant the same question is put to the float curves: the attribute name is
        // hashed with CRC32 and looked up in the humanoid binding table. An index below
        // kBindingGoal does not qualify here either.
        const uint32_t hash = CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), curve.attribute.c_str(), curve.attribute.size()));
        if (orvane::FindHumanoidBindingIndex(hash) >= orvane::kBindingGoal)
            return true;
    }
    return false;
}

bool AnimationClip::IsLooping() const
{
    // Reads the flag in the constant, not the one in m_MuscleSettings; a changed setting shows
    // only once it has been copied into a constant.
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

dynamic_array<int32_t> AnimationClip::GetAnimationClipIDs() const
{
    dynamic_array<int32_t> ids(kMemAnimation);
    ids.push_back(GetInstanceID());
    return ids;
}

// --- Curves ---------------------------------------------------------------------------------------

void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path)
{
    // The record is appended empty and filled through the reference, which is valid only until the
    // list next grows.
    QuaternionCurve& record = m_RotationCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

void AnimationClip::AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    Vector3Curve& record = m_EulerCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    Vector3Curve& record = m_PositionCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    Vector3Curve& record = m_ScaleCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, int32_t scriptInstanceID)
{
    FloatCurve& record = m_FloatCurves.emplace_back();
    record.curve = curve;
    record.path = path;
    record.type = type;
    record.attribute = attribute;
    // The script is kept by instance ID, so no script object has to be at hand when the curve is
    // added.
    record.script.SetInstanceID(scriptInstanceID);
}

void AnimationClip::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const core::string& path, const TypeRecord* type, const core::string& attribute, int32_t scriptInstanceID)
{
    PPtrCurve& record = m_PPtrCurves.emplace_back();
    // The new elements hold no values until the copy below, which overwrites every one of them.
    record.curve.resize_uninitialized(keys.size());
    std::copy(keys.begin(), keys.end(), record.curve.begin());
    record.path = path;
    record.type = type;
    record.attribute = attribute;
    record.script.SetInstanceID(scriptInstanceID);
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    // Last on purpose: a listener may destroy the clip during this call. The constant built from
    // the old curves goes with it.
    ClipWasModified(true);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // upper_bound finds the first event later than the new one, so events with equal times keep
    // the order they were added in. With events at 0.5, 1.0 and 1.0, another at 1.0 goes to the
    // end. The search relies on the list being in time order already.
    auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time, [](float time, const AnimationEvent& e) { return time < e.time; });
    m_Events.insert(at, event);
}

// --- Runtime data ---------------------------------------------------------------------------------

bool AnimationClip::CleanupRuntimeData()
{
    const int32_t id = GetInstanceID();
    // Noted before the listeners run. A clip not yet in the registry would fail the test below
    // even if nobody destroyed it, and its data would then never be released.
    const bool registered = Object::IsRegistered(id, this);
    // Listeners are told while the old constant is still intact, so they can let go of their
    // pointers before the memory is released.
    m_Handles.NotifyAll(kCallbackDataChanging);
    // A listener may have destroyed the clip (its destruction released everything).
    if (registered && !Object::IsRegistered(id, this))
        return false;
    // The constant is not deleted by itself: its memory belongs to the allocator, whose Release
    // frees it. The pointer and size are cleared first so that neither outlives the blocks.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_RuntimeAllocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    return true;
}

void AnimationClip::ClipWasModified(bool cleanup)
{
    const int32_t id = GetInstanceID();
    // False means the clip was destroyed during the cleanup, so not even the user list may be
    // touched.
    if (cleanup && !CleanupRuntimeData())
        return;
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyMotionMessage, nullptr);
    // Checked a second time because the message receivers, like the listeners before them, can
    // destroy the clip.
    if (!Object::StillExists(id, this))
        return;
    InvalidateRange();
    TellClipStateHook(this);
}

orvane::ClipMuscleConstant* AnimationClip::GetRuntimeAsset() const
{
    // A constant of size 0 counts as no asset here, although GetMuscleClip still returns it.
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

orvane::ClipMuscleConstant* AnimationClip::CreateMuscleClip(uint32_t storedSize)
{
    // Must precede Reserve, since the cleanup releases the allocator's blocks and would take the
    // new reservation with them.
    if (!CleanupRuntimeData())
        return nullptr;
    m_RuntimeAllocator.Reserve(storedSize);
    m_MuscleClip = orvane::CreateClipMuscleConstant(m_RuntimeAllocator);
    // A failed allocation leaves the size at 0, so pointer and size agree that there is no
    // constant.
    m_MuscleClipSize = m_MuscleClip != nullptr ? storedSize : 0;
    return m_MuscleClip;
}

std::pair<float, float> AnimationClip::GetRange()
{
    // Only the pair (INFINITY, -INFINITY), as set by InvalidateRange, means not computed. Any
    // finite start is a cached result.
    if (m_CachedRange.first != INFINITY)
        return m_CachedRange;
    // A pair with only its start infinite is a result too and is returned as it stands.
    if (m_CachedRange.second != -INFINITY)
        return { INFINITY, m_CachedRange.second };
    // Starts as an inverted, empty interval, so the first time found sets both ends through min
    // and max.
    float lo = INFINITY, hi = -INFINITY;
    // A legacy clip's range comes from its curves and events alone, even if it holds a constant.
    if (!m_Legacy && m_MuscleClip != nullptr)
    {
        lo = m_MuscleClip->m_StartTime;
        hi = m_MuscleClip->m_StopTime;
    }
    auto widen = [&](const auto& curves) {
        for (const auto& record : curves)
        {
            // A curve without keys has no range and must not widen the result.
            if (record.curve.GetKeyCount() == 0)
                continue;
            const std::pair<float, float> range = record.curve.GetRange();
            lo = std::min(lo, range.first);
            hi = std::max(hi, range.second);
        }
    };
    widen(m_RotationCurves);
    widen(m_EulerCurves);
    widen(m_PositionCurves);
    widen(m_ScaleCurves);
    widen(m_FloatCurves);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        lo = std::min(lo, record.curve.front().time);
        // The last object reference is shown for one more frame, so the end moves by one sample: a
        // last key at 0.5 with 10 samples per second ends at 0.6. Keys are expected in time order,
        // as only the first and last are read.
        hi = std::max(hi, record.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Events are kept in time order, so the two ends suffice. Infinite and NaN times are left
        // out, as they would spoil the range.
        if (std::isfinite(m_Events.front().time))
            lo = std::min(lo, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            hi = std::max(hi, m_Events.back().time);
    }
    // Neither end moved, so there was no source of time; the one-second default is cached like any
    // other result.
    if (lo == INFINITY && hi == -INFINITY)
    {
        lo = 0.0f;
        hi = 1.0f;
    }
    m_CachedRange = { lo, hi };
    return m_CachedRange;
}

// --- Rotation storage -----------------------------------------------------------------------------

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const
{
    // One entry per rotation curve, including those without keys, so indices match between the two
    // lists.
    compressed.resize_initialized(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& record = m_RotationCurves[i];
        compressed[i].CompressQuatCurve(record.path, record.curve);
        // Looks at the first key only. The small tolerance lets rounding noise pass: -0.000001 is
        // accepted, -0.001 is reported.
        if (!reported && record.curve.GetKeyCount() > 0 && record.curve.GetKey(0).time < -1e-5f)
        {
            TRELM_LOG_AT_LINE(2436, GetInstanceID(),
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!",
                GetName());
            reported = true;
        }
    }
}

void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.clear();
    // The final count is known up to dropped curves, so the list need not grow while records are
    // filled.
    m_RotationCurves.reserve(compressed.size());
    for (const CompressedAnimationCurve& curve : compressed)
    {
        QuaternionCurve& record = m_RotationCurves.emplace_back();
        if (!curve.DecompressQuatCurve(record.path, record.curve))
        {
            TRELM_WARNING_OBJECT(GetInstanceID(),
                "The animation clip '%s' holds a compressed rotation curve for '%s' whose times, values and slopes disagree; the curve is dropped.",
                GetName(), curve.m_Path.c_str());
            // Removes the record just appended, which may be half filled. The loop goes on, so one
            // bad curve does not cost the others.
            m_RotationCurves.pop_back();
        }
    }
}

void AnimationClip::RenameMotionCurvesToRoot()
{
    static const char* const kRenames[][2] = {
        { "MotionT.x", "RootT.x" }, { "MotionT.y", "RootT.y" }, { "MotionT.z", "RootT.z" }, { "MotionQ.x", "RootQ.x" },
        { "MotionQ.y", "RootQ.y" }, { "MotionQ.z", "RootQ.z" }, { "MotionQ.w", "RootQ.w" },
    };
    for (FloatCurve& curve : m_FloatCurves)
    {
        // Other components may have attributes with the same names; those curves stay as they are.
        if (!IsAnimatorCurve(curve))
            continue;
        for (const auto& rename : kRenames)
            if (curve.attribute == rename[0])
            {
                curve.attribute = rename[1];
                break;
            }
    }
}

// --- Transfer -------------------------------------------------------------------------------------

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    // Omission takes both a compressed clip and the transfer's flag. m_Compressed must therefore
    // have been transferred before this is called.
    const bool omit = m_Compressed && (transfer.GetFlags() & kOmitCompressedAnimationCurves) != 0;
    // Rotation curves hold keys and a path but no object references, so the remapper has nothing
    // to visit.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        (void)omit;
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        TransferFlaggedList(transfer, m_RotationCurves, "m_RotationCurves");
        if (!omit)
        {
            // An empty list is enough to describe the element type to the type tree.
            dynamic_array<CompressedAnimationCurve> shape(kMemTempAlloc);
            TransferFlaggedList(transfer, shape, "m_CompressedRotationCurves");
        }
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        if (m_Compressed)
        {
            // A compressed clip writes an empty plain list, so the field keeps its place while the
            // rotations are stored only once.
            dynamic_array<QuaternionCurve> none(kMemTempAlloc);
            TransferFlaggedList(transfer, none, "m_RotationCurves");
            if (!omit)
            {
                CompressRotationCurves(compressed);
                TransferFlaggedList(transfer, compressed, "m_CompressedRotationCurves");
            }
        }
        else
        {
            TransferFlaggedList(transfer, m_RotationCurves, "m_RotationCurves");
            // Written empty for an uncompressed clip, so that both fields are there for the reader
            // to step through.
            TransferFlaggedList(transfer, compressed, "m_CompressedRotationCurves");
        }
    }
    else
    {
        ProbedList<CompressedAnimationCurve> compressed;
        if (m_Compressed)
        {
            // The plain list is still read, to move past its bytes, but its content is discarded:
            // a compressed clip takes its rotations from the second list.
            dynamic_array<QuaternionCurve> scratch(kMemTempAlloc);
            TransferFlaggedList(transfer, scratch, "m_RotationCurves");
            if (!omit)
            {
                TransferFlaggedList(transfer, compressed, "m_CompressedRotationCurves");
                if (compressed.present)
                    DecompressRotationCurves(compressed.items);
            }
        }
        else
        {
            TransferFlaggedList(transfer, m_RotationCurves, "m_RotationCurves");
            // Read only to reach the field that follows; an uncompressed clip does not use the
            // content.
            TransferFlaggedList(transfer, compressed, "m_CompressedRotationCurves");
        }
    }
}

namespace
{
// The bytes a read has left of the object: what a stored size may claim at most (4 per byte).
template<class TransferFunction>
uint64_t RemainingBytes(TransferFunction& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    const uint64_t end = reader.GetRangeEnd(), at = reader.GetPosition();
    // The comparison guards the unsigned subtraction: a position past the end gives 0 instead of
    // wrapping to a huge count.
    return end > at ? end - at : 0;
}
} // namespace

template<class TransferFunction>
bool AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
        return true;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        // A default constant serves to describe the layout; the clip's own is not touched.
        orvane::ClipMuscleConstant shape;
        transfer.Transfer(shape, "m_MuscleClip");
        return true;
    }
    else
    {
        // The constant's transfer needs the user data slot for an allocator, so the caller's value
        // is kept here and put back afterwards.
        void* const userData = transfer.GetUserData();
        if constexpr (!TransferFunction::kIsWriting)
        {
            // A constant the clip already holds is read into again. For a new one the reservation
            // is capped: a stored size of 10000 with 100 bytes left reserves only 400.
            if (m_MuscleClip == nullptr)
            {
                // The stored size is only a hint: it claims no more than the bytes left can hold.
                m_RuntimeAllocator.Reserve(size_t(std::min<uint64_t>(m_MuscleClipSize, 4 * RemainingBytes(transfer))));
                m_MuscleClip = orvane::CreateClipMuscleConstant(m_RuntimeAllocator);
            }
        }
        // Without a constant of its own (none made, or none to write) the clip transfers a
        // default one held in a scratch allocator.
        std::optional<orvane::memory::ChainedAllocator> scratch;
        std::optional<orvane::ClipMuscleConstant> standIn;
        orvane::ClipMuscleConstant* constant = m_MuscleClip;
        // The allocator passes through a void pointer. The cast to RuntimeBaseAllocator comes
        // first, so that the receiver can cast back to exactly that type.
        if (constant != nullptr)
            transfer.SetUserData(static_cast<RuntimeBaseAllocator*>(&m_RuntimeAllocator));
        else
        {
            transfer.SetUserData(static_cast<RuntimeBaseAllocator*>(&scratch.emplace(256, kMemTempAlloc)));
            constant = &standIn.emplace();
        }
        transfer.Transfer(*constant, "m_MuscleClip");
        transfer.SetUserData(userData);
        if constexpr (!TransferFunction::kIsWriting)
        {
            if (m_MuscleClip != nullptr)
            {
                // The check returns null for a usable constant, otherwise the text of the reason,
                // which goes into the message.
                if (const char* fault = orvane::CheckClipMuscleConstant(*m_MuscleClip))
                {
                    TRELM_ERROR_OBJECT(GetInstanceID(),
                        "The animation clip '%s' holds a muscle constant that cannot be played (%s); the constant is dropped.", GetName(), fault);
                    // Whoever held pointers into the old constant hears of it first, and may
                    // destroy the clip; else the rest of the clip is read as usual.
                    return CleanupRuntimeData();
                }
            }
        }
        return true;
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the calls below is the stored layout. Changing it, or adding a field, changes
    // the format and calls for a new version number with a conversion for older data.
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", 0x10);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 0x10);
    // The three flags before this take a byte each, so the position has to be aligned before the
    // lists begin.
    transfer.Align();
    TransferRotationCurves(transfer);
    // These curves hold only keys and paths. The float and object-reference curves below carry
    // references, so the remapper does visit those.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        TransferFlaggedList(transfer, m_EulerCurves, "m_EulerCurves");
        TransferFlaggedList(transfer, m_PositionCurves, "m_PositionCurves");
        TransferFlaggedList(transfer, m_ScaleCurves, "m_ScaleCurves");
    }
    TransferFlaggedList(transfer, m_FloatCurves, "m_FloatCurves");
    TransferFlaggedList(transfer, m_PPtrCurves, "m_PPtrCurves");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    StoredBounds bounds{ &m_Bounds };
    transfer.Transfer(bounds, "m_Bounds");
    // Old layouts are converted only by the type-checked reader. The rename has to follow the
    // float curves, because IsHumanMotion examines them when there is no constant yet.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 4 named the generic root channels "Motion".
        if (transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
            RenameMotionCurvesToRoot();
        // Version 5 kept the legacy flag as an animation type (1: legacy).
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // Starts at 1, so data without the field counts as legacy. A stored 2 gives false and
            // replaces the m_Legacy value from above.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    // The clip no longer exists at this point, so the remaining members must not be read into.
    if (!TransferMuscleClip(transfer))
        return;
    // Follows the muscle constant because dropping a faulty one clears the bindings; read earlier,
    // they would be lost in that case.
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_HasGenericRootTransform, "m_HasGenericRootTransform", 0x10);
    transfer.Transfer(m_HasMotionFloatCurves, "m_HasMotionFloatCurves", 0x10);
    // Aligns after the two single-byte flags, before the event list starts.
    transfer.Align();
    TransferFlaggedList(transfer, m_Events, "m_Events");
}
TRELM_IMPLEMENT_SERIALIZE(AnimationClip)
