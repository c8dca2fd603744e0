/*
 * Computes a constraint's result from its record: the local position, rotation or scale for the
 * target, and flags that say which of these were written. The job function walks one batch of
 * records and hands each to SolveConstraintRecord, which settles the source weights and picks the
 * solver for the kind, or the rest values when no weight is left. Each solver mixes its sources in
 * world space, brings the mix into the space of the target's parent, blends from the rest value by
 * the record's weight, and last puts the target's current local value back on undriven axes. The
 * hierarchies are only read here; results go to the output slots and are not applied to any
 * transform.
 */
#include "Modules/Animation/Constraints/ConstraintSolveJob.h"

#include "Modules/Animation/Constraints/ConstraintMath.h"
#include "Modules/Animation/orvane/EulerToQuaternion.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Transform/TransformValues.h"

#include <cmath>

using orvane::float4;

ConstraintJobData::ConstraintJobData()
    : batches{}, records(kMemDynamicArray), results(kMemDynamicArray), resultFlags(kMemDynamicArray)
{
}

namespace
{
// Record angles are Euler degrees in rotation order 4.
const RotationOrder kConstraintOrder = kOrderZXY;

float4 Vec4Of(const Vector3f& v) { return float4{ v.x, v.y, v.z, 0.0f }; }
float4 QuatOf(const Quaternionf& q) { return float4{ q.x, q.y, q.z, q.w }; }
// Indexes from x on, so it relies on the components lying next to each other in order; axis 0, 1,
// 2 gives x, y, z.
float ComponentOf(const float4& v, int axis) { return (&v.x)[axis]; }

float4 WorldPosition(const TransformAccess& t) { return Vec4Of(GetWorldPosition(t)); }
float4 WorldRotation(const TransformAccess& t) { return QuatOf(GetWorldRotation(t)); }
float4 RecordEuler(const Vector3f& degrees) { return orvane::EulerToQuaternion(Vec4Of(degrees), kConstraintOrder); }

// Slot 0 is the root of its hierarchy. For a root, world and local space are the same, so the
// inverse steps below return their input unchanged.
bool HasParent(const TransformAccess& target) { return target.index != 0; }
// Call only after HasParent has said yes: the parent entry is converted to an unsigned index
// without a check.
TransformAccess ParentOf(const TransformAccess& target) { return TransformAccess{ target.hierarchy, uint32_t(target.hierarchy->m_Parent[target.index]) }; }
const TransformTRS& TargetLocal(const TransformAccess& target) { return target.hierarchy->m_Local[target.index]; }

float4 InversePoint(const TransformAccess& target, const float4& p)
{
    if (!HasParent(target))
        return p;
    Vector3f point(p.x, p.y, p.z);
    TransformHierarchy::InverseTransformPoint(ParentOf(target), point);
    return Vec4Of(point);
}

float4 InverseRotation(const TransformAccess& target, const float4& q)
{
    if (!HasParent(target))
        return q;
    Quaternionf rotation(q.x, q.y, q.z, q.w);
    TransformHierarchy::InverseTransformRotation(ParentOf(target), rotation);
    return QuatOf(rotation);
}

// For each axis whose bit is clear, the value of current.
float4 MaskAxes(const float4& value, const float4& current, uint32_t axes)
{
    float4 r = value;
    for (int axis = 0; axis < 3; ++axis)
        if ((axes & (1u << axis)) == 0)
            (&r.x)[axis] = ComponentOf(current, axis);
    return r;
}

// A straight line with no clamp of its own: from rest 2 to value 6, weight 0.25 gives 3, weight 0
// gives 2 and weight 1 gives 6.
float4 BlendFromRest(const float4& rest, const float4& value, float weight)
{
    return rest + (value - rest) * weight;
}

// The rotation's blend from the rest rotation, then the axis mask over Euler angles.
float4 BlendAndMaskRotation(const ConstraintJobRecord& record, float4 q)
{
    const float4 rest = RecordEuler(record.restRotation);
    // q and -q are the same rotation, but a component-wise blend between opposite signs would pass
    // near zero and take the long way round. Flipping q keeps the two on the same side.
    if (orvane::Dot4(rest, q) < 0.0f)
        q = -q;
    q = orvane::QuaternionNormalize(BlendFromRest(rest, q, record.weight));
    // The mask works on single angles, so the solved and the current local rotation are both split
    // in the same rotation order; with different orders, angles from one could not stand in for
    // the other.
    const Vector4f solved = QuaternionToEuler4(Vector4f(q.x, q.y, q.z, q.w), kConstraintOrder);
    const Quaternionf& local = TargetLocal(record.target).q;
    const Vector4f current = QuaternionToEuler4(Vector4f(local.x, local.y, local.z, local.w), kConstraintOrder);
    const float4 angles = MaskAxes(float4{ solved.x, solved.y, solved.z, 0.0f }, float4{ current.x, current.y, current.z, 0.0f }, record.rotationAxes);
    // These angles come from the split above and are radians, unlike the degrees in the record,
    // hence a different conversion from RecordEuler's.
    return orvane::EulerRadiansToQuaternion(angles, kConstraintOrder);
}

// Folds rotations in order: the first accepted one whole, each later one at its weight, signs
// aligned with the running value, renormalised after each step.
struct RotationBlend
{
    float4 q = orvane::kIdentityQuaternion;
    bool first = true;

    void Add(float4 r, float weight)
    {
        // The first rotation is taken whole because q starts as the identity, which is no source
        // and must not pull on the result. As each step moves from the running value, order
        // counts: three sources at 1/3 end up with shares of 4/9, 2/9 and 3/9, leaving
        // renormalisation aside.
        const float t = first ? 1.0f : weight;
        first = false;
        if (orvane::Dot4(q, r) < 0.0f)
            r = -r;
        q = orvane::QuaternionNormalize(q + (r - q) * t);
    }
};

// Sources below this normalised weight, negative ones included, do not turn the target. If all are
// below it, the blend stays at the identity.
const float kRotationWeightThreshold = 1e-6f;

// Zero gives 0, and so does NaN, which fails both comparisons.
float SignOf(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// Uses base^e = 2^(e * log2 base), so the base must not be negative; callers pass a magnitude and
// multiply the sign back in. For 4 to the 0.5: log2 is 2, the product 1, the result about 2. A
// base of 0 counts as log2 -127, so with exponent 0.5 the power is tiny but not 0; SignOf's 0 is
// what makes the product exact.
float PowerApprox(float base, float exponent)
{
    return Exp2Approx(exponent * Log2Approx(base));
}

void SolvePosition(const ConstraintJobRecord& record, const float* w, ConstraintResultTRS& result, int32_t& flags)
{
    float4 t{};
    for (size_t i = 0; i < record.sources.size(); ++i)
        t = t + WorldPosition(record.sources[i]) * w[i];
    // The offset is added after the change into the parent's space, so it runs along the parent's
    // axes. Adding it earlier would make it a world-space offset.
    t = InversePoint(record.target, t) + Vec4Of(record.translationOffset);
    t = BlendFromRest(Vec4Of(record.restTranslation), t, record.weight);
    result.position = MaskAxes(t, Vec4Of(TargetLocal(record.target).t), record.translationAxes);
    flags = kConstraintResultPosition;
}

void SolveRotation(const ConstraintJobRecord& record, const float* w, ConstraintResultTRS& result, int32_t& flags)
{
    RotationBlend blend;
    for (size_t i = 0; i < record.sources.size(); ++i)
        if (w[i] >= kRotationWeightThreshold)
            blend.Add(WorldRotation(record.sources[i]), w[i]);
    float4 q = InverseRotation(record.target, NormalizeOrIdentity(blend.q));
    // Multiplying on the right turns the offset about the axes of the blended rotation, not about
    // the parent's.
    q = orvane::QuaternionMultiply(q, RecordEuler(record.rotationOffset));
    result.rotation = BlendAndMaskRotation(record, q);
    flags = kConstraintResultRotation;
}

// Scales mix as a weighted geometric mean, not as a sum: sources of 2 and 8 at equal weights give
// 2^0.5 * 8^0.5 = 4. The exponents come from the raw weights over their total, so a lone source
// always has exponent 1, whatever its weight.
void SolveScale(const ConstraintJobRecord& record, float totalWeight, ConstraintResultTRS& result, int32_t& flags)
{
    float4 s{ 1, 1, 1, 0 };
    for (size_t i = 0; i < record.sources.size(); ++i)
    {
        const float4 lossy = Vec4Of(GetWorldScaleLossy(record.sources[i]));
        const float exponent = record.sourceWeights[i] / totalWeight;
        for (int axis = 0; axis < 3; ++axis)
            (&s.x)[axis] *= SignOf(ComponentOf(lossy, axis)) * PowerApprox(std::fabs(ComponentOf(lossy, axis)), exponent);
    }
    // The walk starts at the target's parent, not at the target, whose own scale is the value
    // being solved.
    if (HasParent(record.target))
        s = MultiplyByInverseAncestorScales(*record.target.hierarchy, record.target.hierarchy->m_Parent[record.target.index], s);

    // The offset counts as if multiplied in once per source: its magnitude is raised to n / total,
    // and its sign survives only for an odd number of sources. An offset of -2 gives a factor of
    // -2 for one source of weight 1, but 2 for two such sources.
    const float n = float(record.sources.size());
    const bool odd = (record.sources.size() & 1) != 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = (&record.scaleOffset.x)[axis];
        float& c = (&s.x)[axis];
        c *= (odd ? SignOf(o) : 1.0f) * PowerApprox(std::fabs(o), n / totalWeight);
        // An overflow to infinity or a NaN on one axis becomes 1 before the blend, so it reaches
        // neither the rest blend nor the result; the other axes keep their values.
        if (!std::isfinite(c))
            c = 1.0f;
    }
    s = BlendFromRest(Vec4Of(record.restScale), s, record.weight);
    result.scale = MaskAxes(s, Vec4Of(TargetLocal(record.target).s), record.scaleAxes);
    flags = kConstraintResultScale;
}

struct SourceFrame
{
    float4 position;
    float4 rotation;
};

void SolveParent(const ConstraintJobRecord& record, const float* w, ConstraintResultTRS& result, int32_t& flags)
{
    const size_t n = record.sources.size();
    // Position and rotation of each source are fetched together in one pass and kept for the loop
    // below. The array lives in temporary job memory and is released when the function returns.
    dynamic_array<SourceFrame> frames(n, kMemTempJobAlloc);
    for (size_t i = 0; i < n; ++i)
    {
        Vector3f p;
        Quaternionf q;
        GetWorldPositionAndRotation(record.sources[i], p, q);
        frames[i] = SourceFrame{ Vec4Of(p), QuatOf(q) };
    }

    float4 t{};
    RotationBlend blend;
    for (size_t i = 0; i < n; ++i)
    {
        // The offset is turned by the source's rotation but not stretched by its scale: an offset
        // of (0, 1, 0) on an unrotated source of scale 2 still moves the target by 1.
        const float4 offset = orvane::QuaternionRotate(frames[i].rotation, Vec4Of(record.sourceTranslationOffsets[i]));
        t = t + (frames[i].position + offset) * w[i];
        // The rotation offset goes on the right, so it turns about the source's own axes. The
        // translation above has no such threshold and takes in every source.
        if (w[i] >= kRotationWeightThreshold)
            blend.Add(orvane::QuaternionMultiply(frames[i].rotation, NormalizeOrIdentity(RecordEuler(record.sourceRotationOffsets[i]))), w[i]);
    }
    t = BlendFromRest(Vec4Of(record.restTranslation), InversePoint(record.target, t), record.weight);
    result.position = MaskAxes(t, Vec4Of(TargetLocal(record.target).t), record.translationAxes);
    result.rotation = BlendAndMaskRotation(record, InverseRotation(record.target, NormalizeOrIdentity(blend.q)));
    flags = kConstraintResultPosition | kConstraintResultRotation;
}

// The result need not be unit length and may be zero; the caller normalises it and reads zero as
// "no roll". In case 1 a missing object counts as the world origin, in case 2 the vector is then
// used unturned, and case 4 asks for no roll at all.
float4 WorldUp(const ConstraintJobRecord& record, const float4& targetPosition)
{
    const bool hasObject = record.worldUpObject.hierarchy != nullptr;
    switch (record.worldUpType)
    {
        case 1:
            return (hasObject ? WorldPosition(record.worldUpObject) : float4{}) - targetPosition;
        case 2:
            return hasObject ? orvane::QuaternionRotate(WorldRotation(record.worldUpObject), record.worldUpVector) : record.worldUpVector;
        case 3:
            return record.worldUpVector;
        case 4:
            return float4{};
        default:
            return float4{ 0, 1, 0, 0 };
    }
}

// Works in two turns: q1 brings the aim vector onto the direction to the weighted source point,
// then q2 rolls about that direction until the up vector faces the world up as nearly as it can.
void SolveAim(const ConstraintJobRecord& record, const float* w, ConstraintResultTRS& result, int32_t& flags)
{
    float4 t{};
    for (size_t i = 0; i < record.sources.size(); ++i)
        t = t + WorldPosition(record.sources[i]) * w[i];
    const float4 p = WorldPosition(record.target);
    // Zero when the target already stands on the point; RotationBetweenVectors then returns the
    // identity, and with no direction there is no roll either.
    const float4 d = NormalizeOrZero(t - p);
    const float4 aim = NormalizeOrZero(record.aimVector);

    const float4 q1 = RotationBetweenVectors(aim, d);
    const float4 up = NormalizeOrZero(orvane::QuaternionRotate(q1, NormalizeOrZero(record.upVector)));
    const float4 worldUp = NormalizeOrZero(WorldUp(record, p));
    // The two up directions without their parts along the aim.
    const float4 worldUpPlane = NormalizeOrZero(orvane::Cross3(NormalizeOrZero(orvane::Cross3(worldUp, d)), d));
    // For unit d the double cross product gives the part of up across d, with its sign reversed: d
    // = (0, 0, 1) and up = (0, 1, 0) give (0, -1, 0). Both vectors are reversed alike, so the
    // angle between them is unchanged.
    const float4 upPlane = NormalizeOrZero(orvane::Cross3(NormalizeOrZero(orvane::Cross3(up, d)), d));
    // The world up's plane vector is either unit length or zero. Zero means the world up is
    // missing or parallel to the aim, where no roll is defined, so none is made. For opposite
    // vectors RotationBetweenVectors may pick an axis other than d, which would turn the aim away;
    // the step below puts d in its place.
    float4 q2 = orvane::Dot3(worldUpPlane, worldUpPlane) > 1e-12f ? RotationBetweenVectors(upPlane, worldUpPlane) : orvane::kIdentityQuaternion;
    // A half-turn roll turns about the aim direction.
    if (std::fabs(q2.w) <= 1e-6f)
        q2 = float4{ d.x, d.y, d.z, q2.w };

    // The right factor acts first, so q1 aims and q2 then rolls. The record's offset is added only
    // after the change to the parent's space and turns about the aimed target's own axes.
    float4 q = InverseRotation(record.target, NormalizeOrIdentity(orvane::QuaternionMultiply(q2, q1)));
    q = NormalizeOrIdentity(orvane::QuaternionMultiply(q, RecordEuler(record.rotationOffset)));
    result.rotation = BlendAndMaskRotation(record, q);
    flags = kConstraintResultRotation;
}

// Neither weight nor axis masks: the rest values of the kind's channels.
void SolveAtRest(const ConstraintJobRecord& record, ConstraintResultTRS& result, int32_t& flags)
{
    switch (record.kind)
    {
        case kConstraintPosition:
            result.position = Vec4Of(record.restTranslation);
            flags = kConstraintResultPosition;
            break;
        case kConstraintRotation:
        // Look-at records carry this kind as well, so they too rest through this case.
        case kConstraintAim:
            result.rotation = RecordEuler(record.restRotation);
            flags = kConstraintResultRotation;
            break;
        case kConstraintScale:
            result.scale = Vec4Of(record.restScale);
            flags = kConstraintResultScale;
            break;
        case kConstraintParent:
            result.position = Vec4Of(record.restTranslation);
            result.rotation = RecordEuler(record.restRotation);
            flags = kConstraintResultPosition | kConstraintResultRotation;
            break;
        default:
            break;
    }
}
} // namespace

// The flags are set to 0 first and result is written only for the channels they name afterwards.
// With no target or an unknown kind, flags stay 0 and result keeps its old content, so a caller
// must look at the flags before using it.
void SolveConstraintRecord(const ConstraintJobRecord& record, ConstraintResultTRS& result, int32_t& flags)
{
    flags = 0;
    if (record.target.hierarchy == nullptr)
        return;
    const size_t n = record.sources.size();
    float total = 0.0f;
    for (float weight : record.sourceWeights)
        total += weight;
    // Weights that cancel, such as 1 and -1, also count as none. This test keeps the division
    // below away from a zero total and lets the solvers rely on at least one source.
    if (record.sourceWeights.empty() || total == 0.0f || n == 0)
    {
        SolveAtRest(record, result, flags);
        return;
    }

    dynamic_array<float> normalized(n, kMemTempJobAlloc);
    // Several sources are scaled to a sum of 1: weights 1 and 3 become 0.25 and 0.75. A lone
    // source keeps its raw weight, so at 0.5 a source at x = 1 contributes 0.5 to the position
    // sum.
    for (size_t i = 0; i < n; ++i)
        normalized[i] = n == 1 ? record.sourceWeights[i] : record.sourceWeights[i] / total;
    switch (record.kind)
    {
        case kConstraintPosition:
            SolvePosition(record, normalized.data(), result, flags);
            break;
        case kConstraintRotation:
            SolveRotation(record, normalized.data(), result, flags);
            break;
        case kConstraintScale:
            // Scale takes the raw total instead of the normalised weights, because its offset's
            // exponent needs the total as well.
            SolveScale(record, total, result, flags);
            break;
        case kConstraintParent:
            SolveParent(record, normalized.data(), result, flags);
            break;
        case kConstraintAim:
            SolveAim(record, normalized.data(), result, flags);
            break;
        default:
            break;
    }
}

void ConstraintSolveJob(void* jobData, unsigned batchIndex)
{
    // Records, results and flags share one index, so both output arrays must be sized to the
    // records before the job runs. Each index writes only its own slots, so batches that do not
    // overlap never write the same entry.
    ConstraintJobData& data = *static_cast<ConstraintJobData*>(jobData);
    const BatchRange& batch = data.batches[batchIndex];
    // The end is exclusive: start 64 and count 64 cover records 64 to 127, and a count of 0 does
    // nothing.
    for (uint64_t i = batch.start; i < batch.start + batch.count; ++i)
        SolveConstraintRecord(data.records[i], data.results[i], data.resultFlags[i]);
}
