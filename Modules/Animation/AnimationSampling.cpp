// The sampling half of the legacy Animation: bound curves rebuilt from the states' clips, the
// active states and their per-curve masks, the layer weight cascade, the blend of every bound
// curve (through the masks, or over all states beyond 32), the additive states, and the
// transform hierarchies queued for change dispatch.

#include "Modules/Animation/Animation.h"

#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationFrameBlock.h"
#include "Modules/Animation/CurveID.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Used at three points: a state at or below it takes no part, a cascade total at or below it
// yields all-zero weights, and the generic blend skips normalised weights that small.
constexpr float kWeightThreshold = 0.0001f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kMinimumRotationLength = 0.00001f;
constexpr uint32_t kPhysicsChangeKind = 64;
constexpr size_t kStackWeights = 500;

// Blend mode 0 goes through the layer cascade and mode 1 through the additive pass. A state in any
// other mode passes neither test and is not sampled.
bool IsBlended(const AnimationState& state)
{
    return state.m_Clip != nullptr && state.IsEnabled() && state.m_Weight > kWeightThreshold && state.m_BlendMode == 0;
}

bool IsAdditive(const AnimationState& state)
{
    return state.m_Clip != nullptr && state.IsEnabled() && state.m_Weight > kWeightThreshold && state.m_BlendMode == 1;
}

bool IsFieldKind(int32_t kind)
{
    return kind == kBindFloat || kind == kBindBool || kind == kBindInt || kind == kBindEnum;
}

// Object-reference fields reached by a float curve have no float write.
bool IsWritten(int32_t kind)
{
    return kind != kUnbound && kind != kBindMaterialPPtr && kind != kBindSpritePPtr;
}

// A scratch array of floats: on the stack below 500 entries, else from the temporary label.
class WeightScratch
{
public:
    explicit WeightScratch(size_t count) : m_Heap(kMemTempAlloc)
    {
        // 499 entries still use the stack array and 500 go to the heap. The stack array is left
        // unfilled, which works because ComputeWeights stores every entry before reading it.
        if (count >= kStackWeights)
            m_Heap.resize_initialized(count, 0.0f);
        m_Data = count >= kStackWeights ? m_Heap.data() : m_Stack;
    }
    float* Get() { return m_Data; }

private:
    float m_Stack[kStackWeights];
    dynamic_array<float> m_Heap;
    // May point into this very object, so an instance has to stay where it was constructed.
    float* m_Data;
};

// The layer cascade: groups of consecutive taking-part states of one layer share what the
// groups before them left; the result is normalised over all candidates.
template<class TakesPart>
void ComputeWeights(AnimationState* const* states, size_t count, TakesPart takesPart, float* weights)
{
    // The share still free for lower layers. Example: a layer 1 state of weight 0.5 followed by a
    // layer 0 state of weight 1 gives 0.5 to the first, leaves 0.5, and gives the second 1 * 0.5 =
    // 0.5.
    float remaining = 1.0f;
    float total = 0.0f;
    size_t groupStart = 0;
    bool inGroup = false;
    int32_t groupLayer = 0;
    float groupSum = 0.0f;
    auto closeGroup = [&](size_t end) {
        // A group is scaled down only when its sum exceeds 1. Weights 1 and 3 in one layer become
        // 0.25 and 0.75 and leave nothing for the layers below, while a sum of 0.4 keeps its
        // weights and leaves 0.6.
        const float scale = remaining / std::max(groupSum, 1.0f);
        for (size_t i = groupStart; i < end; ++i)
            if (weights[i] != 0.0f)
            {
                weights[i] *= scale;
                total += weights[i];
            }
        remaining = std::max(remaining - groupSum * remaining, 0.0f);
    };
    for (size_t i = 0; i < count; ++i)
    {
        weights[i] = 0.0f;
        if (!takesPart(i))
            continue;
        const AnimationState& state = *states[i];
        // Groups are found by comparing neighbours, so the states must arrive sorted by layer,
        // highest first. States that take no part keep weight 0 and do not split a group.
        if (inGroup && state.m_Layer != groupLayer)
        {
            closeGroup(i);
            groupStart = i;
            groupSum = 0.0f;
        }
        if (!inGroup)
            groupStart = i;
        inGroup = true;
        groupLayer = state.m_Layer;
        groupSum += state.m_Weight;
        // Marks the state as taking part; scaled when its group closes.
        weights[i] = state.m_Weight;
    }
    if (inGroup)
        closeGroup(count);
    // Stretches the result to a sum of 1, so a lone state of weight 0.3 ends at 1 and drives its
    // curve fully instead of pulling the value towards zero.
    for (size_t i = 0; i < count; ++i)
        weights[i] = total > kWeightThreshold ? weights[i] / total : 0.0f;
}

Vector3f SampleVector(const AnimationState& state, size_t curve)
{
    return static_cast<const AnimationCurveVec3*>(state.m_Curves[curve])->Evaluate(state.m_WrappedTime);
}

Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees)
{
    return EulerToQuaternion(degrees * kDegreesToRadians, kOrderZXY);
}

// Euler curves are converted to quaternions here, so both rotation kinds share the same blending
// code from this point on.
Quaternionf SampleRotation(const AnimationState& state, size_t curve, int32_t kind)
{
    if (kind == kBindTransformEuler)
        return EulerDegreesToQuaternion(SampleVector(state, curve));
    return static_cast<const AnimationCurveQuat*>(state.m_Curves[curve])->Evaluate(state.m_WrappedTime);
}

float SampleFloat(const AnimationState& state, size_t curve)
{
    return static_cast<const AnimationCurve*>(state.m_Curves[curve])->Evaluate(state.m_WrappedTime);
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // A sum of opposed rotations can come out near zero length, where dividing would blow up;
    // identity is used instead.
    return length < kMinimumRotationLength ? Quaternionf::identity : q * (1.0f / length);
}

// Collects one bound curve's blend over the given states and weights, and writes it.
class CurveBlend
{
public:
    CurveBlend(const BoundCurve& bound, uint64_t changeMask) : m_Bound(bound), m_Kind(bound.bindType), m_ChangeMask(changeMask) {}

    // Called once for each contributing state before Write. The weights are expected to be
    // normalised already, since positions, scales and plain floats are simple weighted sums: 2 at
    // 0.25 and 4 at 0.75 give 3.5.
    void Add(const AnimationState& state, size_t curve, float weight)
    {
        m_Contributed = true;
        switch (m_Kind)
        {
            case kBindTransformPosition:
            case kBindTransformScale:
                m_Vector = m_Vector + SampleVector(state, curve) * weight;
                break;
            case kBindTransformRotation:
            case kBindTransformEuler:
            {
                const Quaternionf q = SampleRotation(state, curve, m_Kind);
                // q and -q are the same rotation, so a sample facing away from the sum so far is
                // subtracted; otherwise the two would cancel. The sum starts at zero, where the
                // dot product is 0, so the first sample keeps its sign.
                m_Rotation = m_Rotation + q * (Dot(m_Rotation, q) < 0.0f ? -weight : weight);
                break;
            }
            case kBindEnum:
                // Enum values cannot be averaged, so the heaviest state wins outright: 1 at 0.4
                // and 3 at 0.6 give 3, not 2.2. On a tie the state added first stays.
                if (weight > kWeightThreshold && weight > m_Heaviest)
                {
                    m_Heaviest = weight;
                    m_Float = SampleFloat(state, curve);
                }
                break;
            default:
                m_Float += SampleFloat(state, curve) * weight;
                break;
        }
    }

    // False when nothing contributed (nothing written).
    bool Write() const
    {
        if (!m_Contributed)
            return false;
        switch (m_Kind)
        {
            case kBindTransformPosition: Target().SetLocalPositionAdding(m_Vector, m_ChangeMask); break;
            case kBindTransformScale: Target().SetLocalScaleAdding(m_Vector, m_ChangeMask); break;
            case kBindTransformRotation:
            // The weighted sum is not of unit length, so it is normalised before it reaches the
            // transform.
            case kBindTransformEuler: Target().SetLocalRotationAdding(NormalizeOrIdentity(m_Rotation), m_ChangeMask); break;
            default: AnimationBinder::SetFloatValue(m_Bound, m_Float); break;
        }
        return true;
    }

private:
    Transform& Target() const { return *static_cast<Transform*>(m_Bound.targetObject); }

    const BoundCurve& m_Bound;
    int32_t m_Kind;
    uint64_t m_ChangeMask;
    bool m_Contributed = false;
    Vector3f m_Vector = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_Rotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    float m_Float = 0.0f;
    float m_Heaviest = 0.0f;
};

// Objects whose fields animation wrote in place hear of it once per run of consecutive curves.
class FieldAwake
{
public:
    void Written(const BoundCurve& bound)
    {
        // Curves that are not fields are ignored without ending a run. For targets A, A, B, object
        // A is notified when B first appears; for A, B, A it is notified twice.
        if (!IsFieldKind(bound.bindType) || bound.targetObject == m_Last)
            return;
        Flush();
        m_Last = bound.targetObject;
    }
    // The last object of a run has no successor to trigger its notification, so the blend loops
    // must call this once after their final curve.
    void Flush()
    {
        if (m_Last != nullptr)
            AwakeAfterAnimation(*m_Last);
        m_Last = nullptr;
    }

private:
    Object* m_Last = nullptr;
};

// The clip's curve records as curve IDs (hash cached in the record), with the curve itself.
template<class Visit>
void ForEachClipCurve(const AnimationClip& clip, Visit visit)
{
    const TypeRecord* transformType = Transform::GetTypeStatic();
    auto visitTransform = [&](const auto& records, const char* attribute) {
        for (const auto& record : records)
        {
            CurveID id(record.path.c_str(), transformType, attribute, 0, record.hash);
            record.hash = id.hash;
            visit(id, record.curve, &record.curve);
        }
    };
    visitTransform(clip.GetRotationCurves(), "m_LocalRotation");
    visitTransform(clip.GetEulerCurves(), "m_LocalEuler");
    visitTransform(clip.GetPositionCurves(), "m_LocalPosition");
    visitTransform(clip.GetScaleCurves(), "m_LocalScale");
    for (const FloatCurve& record : clip.GetFloatCurves())
    {
        CurveID id(record.path.c_str(), record.type, record.attribute.c_str(), record.script.GetInstanceID(), record.hash);
        record.hash = id.hash;
        visit(id, record.curve, &record.curve);
    }
}

// Bit i of a curve's mask: the active state in slot i animates it. The masks follow the bound
// curves in their block.
uint32_t* ActiveStateMasks(dynamic_array<BoundCurve>& bound)
{
    return reinterpret_cast<uint32_t*>(bound.data() + bound.size());
}

size_t BoundBytes(size_t boundCount)
{
    // Masks take 4 bytes each and are padded to a multiple of 8, so that the 64-bit count and the
    // pointers behind them stay aligned: 3 curves need 12 bytes and occupy 16.
    return boundCount * sizeof(BoundCurve) + ((boundCount * sizeof(uint32_t) + 7) & ~size_t(7));
}

// After the masks: the count of animated roots, then the roots.
struct AffectedRoots
{
    uint64_t* count;
    Transform** first;
};

AffectedRoots RootsInBlock(char* block, size_t boundCount)
{
    char* at = block + BoundBytes(boundCount);
    return AffectedRoots{ reinterpret_cast<uint64_t*>(at), reinterpret_cast<Transform**>(at + sizeof(uint64_t)) };
}

template<class Curve>
bool HasFiniteKeys(const Curve& curve)
{
    // A rejected curve leaves its table slot null, so the state does not take part in that
    // binding. This is also what lets the additive pass read key 0 without checking the key count.
    if (curve.GetKeyCount() == 0)
        return false;
    const std::pair<float, float> range = curve.GetRange();
    return std::isfinite(range.first) && std::isfinite(range.second);
}
} // namespace

// The order matters: bindings are refreshed before the masks are built from them, states are
// sorted before the cascade groups them by layer, and the additive pass comes after the blend
// because it builds on the values just written.
void Animation::SampleInternal()
{
    if (ValidateBoundCurves())
        m_DirtyMask |= kRebuildBoundCurves;
    if ((m_DirtyMask & kRebuildBoundCurves) != 0)
        RebuildBoundCurves();
    if ((m_DirtyMask & kResortStates) != 0)
    {
        SortStates();
        m_DirtyMask &= ~uint32_t(kResortStates);
        m_ActiveStateCount = 0;
    }
    // Also covers a missing root or a failed block allocation, where there is no frame block for
    // the later steps to read masks, curve tables or roots from.
    if (m_BoundCurves.empty())
        return;
    if (!UpdateActiveStates())
        BlendGeneric();
    else if (m_ActiveStateCount > 0)
        BlendOptimized();
    BlendAdditive();
    QueueTransformChanges();
}

// True (and the bound curves emptied) when a target was destroyed or replaced.
// Nothing unregistered since the last check: every target still lives, and the registry (a
// lookup per curve, scattered through a table as large as the scene) is not asked.
bool Animation::ValidateBoundCurves()
{
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    if (unregistrations == m_TargetsCheckedAt)
        return false;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        // Comparing the looked-up pointer with the stored one catches both an ID that no longer
        // resolves and one that now belongs to another object. Unbound curves are skipped.
        if (bound.bindType != kUnbound && Object::IDToPointer(bound.targetInstanceID) != bound.targetObject)
        {
            m_BoundCurves.clear();
            return true;
        }
    }
    // Stored only after every curve has passed; when a target is lost, the rebuild that follows
    // stores the new count.
    m_TargetsCheckedAt = unregistrations;
    return false;
}

// Collects the curve IDs of all clips, binds them below the root, then gives each state a table of
// curve pointers. The lookup's index is the column in every table, and the blends use the same
// index into m_BoundCurves. Two states and three IDs need six pointers.
void Animation::RebuildBoundCurves()
{
    // Taken before binding starts, so an object unregistered during the rebuild still triggers a
    // check on the next sample.
    m_TargetsCheckedAt = Object::GetUnregistrationCount();
    CurveIDLookup lookup;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // The old block stays until every state has left it.
    void* const oldBlock = m_FrameBlock;
    m_FrameBlock = nullptr;
    m_BoundCurves.clear_dealloc();
    m_AffectedTransforms.clear_dealloc();
    for (AnimationState* state : m_States)
        state->m_Curves = nullptr;
    if (root != nullptr)
    {
        for (const AnimationState* state : m_States)
            if (state->m_Clip != nullptr)
                ForEachClipCurve(*state->m_Clip, [&](const CurveID& id, const auto&, const void*) { AnimationBinder::InsertCurveID(lookup, id); });
        dynamic_array<BoundCurve> bound(kMemTempAlloc);
        dynamic_array<Transform*> affected(kMemTempAlloc);
        AnimationBinder::BindCurves(lookup, *root, bound, affected);
        // What a frame reads of the bindings lies in one block, in the order it reads it: the
        // bound curves, their active-state masks, the animated roots (their count first), then
        // each state's curve table.
        const size_t count = std::max<size_t>(size_t(lookup.GetEntryCount()), 1);
        const size_t boundBytes = BoundBytes(bound.size());
        const size_t masksBytes = boundBytes - bound.size() * sizeof(BoundCurve);
        const size_t affectedBytes = sizeof(uint64_t) + affected.size() * sizeof(Transform*);
        char* block = static_cast<char*>(AllocateAnimationFrameBlock(boundBytes + affectedBytes + m_States.size() * count * sizeof(void*)));
        m_FrameBlock = block;
        // The arrays stay empty and the state tables null. The dirty bit is cleared too, so the
        // rebuild is not tried again until something sets it.
        if (block == nullptr)
        {
            FreeAnimationFrameBlock(oldBlock);
            m_ActiveStateCount = 0;
            m_DirtyMask &= ~uint32_t(kRebuildBoundCurves);
            return;
        }
        if (!bound.empty())
            std::memcpy(block, bound.data(), bound.size() * sizeof(BoundCurve));
        std::memset(block + bound.size() * sizeof(BoundCurve), 0, masksBytes);
        // The array views the block rather than a separate copy, which is why ActiveStateMasks can
        // find the masks right after its last element.
        m_BoundCurves.assign_external(reinterpret_cast<BoundCurve*>(block), reinterpret_cast<BoundCurve*>(block) + bound.size());
        const AffectedRoots roots = RootsInBlock(block, bound.size());
        *roots.count = affected.size();
        if (!affected.empty())
            std::memcpy(roots.first, affected.data(), affected.size() * sizeof(Transform*));
        m_AffectedTransforms.assign_external(roots.first, roots.first + affected.size());
        const void** table = reinterpret_cast<const void**>(block + boundBytes + affectedBytes);
        for (AnimationState* state : m_States)
        {
            state->m_Curves = table;
            std::fill(table, table + count, nullptr);
            table += count;
            if (state->m_Clip == nullptr)
                continue;
            // The table keeps addresses into the clip's records, so these must stay in place until
            // the next rebuild. If two records of a clip share an ID, the later one is used.
            ForEachClipCurve(*state->m_Clip, [&](const CurveID& id, const auto& curve, const void* address) {
                if (!HasFiniteKeys(curve))
                    return;
                const int index = lookup.Find(id);
                if (index >= 0)
                    state->m_Curves[index] = address;
            });
        }
    }
    FreeAnimationFrameBlock(oldBlock);
    // The new block's masks are all zero. Resetting the count makes UpdateActiveStates fill them
    // even when the same states sit in the same slots.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~uint32_t(kRebuildBoundCurves);
}

// Highest layer first, as the cascade requires, then names in descending order: layer 1 "wave",
// layer 0 "walk", layer 0 "run". Tables are reached through each state's own pointer, so
// reordering does not disturb them.
void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->m_Layer != b->m_Layer)
            return a->m_Layer > b->m_Layer;
        return std::strcmp(a->m_Name.c_str(), b->m_Name.c_str()) > 0;
    });
}

// Returns false as soon as one state too many for the slots is found, which sends the caller to
// the generic blend; a 32-bit mask has no bit for it.
bool Animation::UpdateActiveStates()
{
    int count = 0;
    bool changed = false;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        if (!IsBlended(*state))
            continue;
        if (count == kMaxActiveStates)
            return false;
        // Stored only when it differs, so a steady frame leaves the component's lines clean.
        if (m_ActiveStates[count] != state)
        {
            changed = true;
            m_ActiveStates[count] = state;
        }
        ++count;
    }
    // Masks depend on which states are active, not on their weights, so fading alone costs nothing
    // here. The count is compared as well because going from A, B to A changes no slot.
    if (!changed && count == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = count;
    uint32_t* masks = ActiveStateMasks(m_BoundCurves);
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        uint32_t mask = 0;
        // States in slots 0 and 2 that animate this curve give binary 101, which is 5.
        for (int k = 0; k < count; ++k)
            if (m_ActiveStates[k]->m_Curves[curve] != nullptr)
                mask |= 1u << k;
        masks[curve] = mask;
    }
    return true;
}

uint64_t Animation::TransformChangeMask() const
{
    return m_AnimatePhysics ? GetTransformChangeDispatch().GetSystemsForKinds(kPhysicsChangeKind) : 0;
}

void Animation::BlendOptimized()
{
    const uint64_t changeMask = TransformChangeMask();
    float weights[kMaxActiveStates];
    uint32_t weightsMask = 0;
    FieldAwake awake;
    const uint32_t* masks = ActiveStateMasks(m_BoundCurves);
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        const BoundCurve& bound = m_BoundCurves[curve];
        const uint32_t mask = masks[curve];
        // With no active state on the curve, its target keeps the value it had.
        if (mask == 0 || !IsWritten(bound.bindType))
            continue;
        // Neighbouring curves often share a mask, so the cascade is run again only when it
        // changes. Starting from 0 is enough, since curves with mask 0 never get this far.
        if (mask != weightsMask)
        {
            ComputeWeights(m_ActiveStates, size_t(m_ActiveStateCount), [&](size_t k) { return (mask & (1u << k)) != 0; }, weights);
            weightsMask = mask;
        }
        CurveBlend blend(bound, changeMask);
        for (int k = 0; k < m_ActiveStateCount; ++k)
            if ((mask & (1u << k)) != 0)
                blend.Add(*m_ActiveStates[k], curve, weights[k]);
        blend.Write();
        awake.Written(bound);
    }
    awake.Flush();
}

void Animation::BlendGeneric()
{
    const uint64_t changeMask = TransformChangeMask();
    WeightScratch scratch(m_States.size());
    float* weights = scratch.Get();
    FieldAwake awake;
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        const BoundCurve& bound = m_BoundCurves[curve];
        if (!IsWritten(bound.bindType))
            continue;
        // Taking part is tested per state and per curve here, as there is no mask to compare with,
        // so the weights are computed afresh for each written curve.
        ComputeWeights(m_States.data(), m_States.size(), [&](size_t i) { return IsBlended(*m_States[i]) && m_States[i]->m_Curves[curve] != nullptr; }, weights);
        CurveBlend blend(bound, changeMask);
        for (size_t i = 0; i < m_States.size(); ++i)
            if (weights[i] > kWeightThreshold)
                blend.Add(*m_States[i], curve, weights[i]);
        if (blend.Write())
            awake.Written(bound);
    }
    awake.Flush();
}

void Animation::BlendAdditive()
{
    bool any = false;
    for (const AnimationState* state : m_States)
        any = any || IsAdditive(*state);
    if (!any)
        return;
    const uint64_t changeMask = TransformChangeMask();
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        const BoundCurve& bound = m_BoundCurves[curve];
        const int32_t kind = bound.bindType;
        // Only transform curves can be additive. The range test relies on the transform kinds
        // being numbered consecutively from position to Euler.
        if (kind < kBindTransformPosition || kind > kBindTransformEuler)
            continue;
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        const bool rotation = kind == kBindTransformRotation || kind == kBindTransformEuler;
        Vector3f vector = kind == kBindTransformScale ? transform.GetLocalScale() : transform.GetLocalPosition();
        Quaternionf q = rotation ? transform.GetLocalRotation() : Quaternionf::identity;
        bool contributed = false;
        for (const AnimationState* state : m_States)
        {
            if (!IsAdditive(*state) || state->m_Curves[curve] == nullptr)
                continue;
            contributed = true;
            // Additive weights are clamped but not normalised, so every state adds its own share:
            // two states of weight 1 both apply in full.
            const float w = std::min(std::max(state->m_Weight, 0.0f), 1.0f);
            if (!rotation)
            {
                const AnimationCurveVec3& source = *static_cast<const AnimationCurveVec3*>(state->m_Curves[curve]);
                // The offset is measured from the curve's first key: a first key of 1, a sample of
                // 3 and a weight of 0.5 add 1.
                vector = vector + (SampleVector(*state, curve) - source.GetKey(0).value) * w;
                continue;
            }
            Quaternionf first;
            if (kind == kBindTransformEuler)
                first = EulerDegreesToQuaternion(static_cast<const AnimationCurveVec3*>(state->m_Curves[curve])->GetKey(0).value);
            else
                first = static_cast<const AnimationCurveQuat*>(state->m_Curves[curve])->GetKey(0).value;
            // The rotation leading from the first key to the current sample; the conjugate serves
            // as the inverse for unit quaternions.
            Quaternionf d = Conjugate(first) * SampleRotation(*state, curve, kind);
            // Picks the sign nearer to identity, so that the partial step below turns the short
            // way round.
            if (d.w < 0.0f)
                d = -d;
            // Moves from identity towards d by the weight, then normalises: a 90 degree turn at
            // weight 0.5 becomes 45 degrees.
            const Quaternionf partial = NormalizeOrIdentity(Quaternionf::identity + (d - Quaternionf::identity) * w);
            // Quaternion products depend on their order, so the sorted order of the states affects
            // the result when several are additive.
            q = q * partial;
        }
        if (!contributed)
            continue;
        if (kind == kBindTransformPosition)
            transform.SetLocalPositionAdding(vector, changeMask);
        else if (kind == kBindTransformScale)
            transform.SetLocalScaleAdding(vector, changeMask);
        else
            transform.SetLocalRotationAdding(NormalizeOrIdentity(q), changeMask);
    }
}

// Runs after both blend passes, so the hierarchies are queued with their values for this sample in
// place. It needs a valid frame block, which the early return in SampleInternal ensures.
void Animation::QueueTransformChanges()
{
    // The roots' list read from the binding block (read by the frame anyway), not through the
    // array's header in the component's cold lines.
    const AffectedRoots roots = RootsInBlock(reinterpret_cast<char*>(m_BoundCurves.data()), m_BoundCurves.size());
    for (uint64_t i = 0; i < *roots.count; ++i)
        if (TransformHierarchy* hierarchy = roots.first[i]->GetHierarchy())
            GetTransformChangeDispatch().QueueHierarchy(*hierarchy);
}
