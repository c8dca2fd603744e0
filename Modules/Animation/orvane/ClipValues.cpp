/*
 * Turns one clip's flat float data into typed animation values by following per-slot curve
 * indices, where -1 means no curve feeds the slot. Sampled values go through small per-slot
 * helpers shared by the whole-array and the single-transform entry points, so both treat defaults
 * and masks alike. Start, stop and reference values take a parallel path that reads the clip's
 * muscle constant with the same curve indices. Rotations can come from four quaternion curves or
 * three Euler curves, and leave here as quaternions either way. Results go only to the caller's
 * outputs, which must already be sized to match the maps.
 */
#include "Modules/Animation/orvane/ClipValues.h"

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/EulerToQuaternion.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace orvane
{
namespace
{
// Stands in wherever a rotation has no usable source: a near-zero sampled quaternion, an
// unanimated channel or absent clip deltas.
const float4 kIdentityRotation{ 0, 0, 0, 1 };

// Carries all four lanes across, so w survives the conversion too; vectors built by Vector3At
// arrive with w = 0.
float3 AsFloat3(const float4& v)
{
    return float3{ v.x, v.y, v.z, v.w };
}

// A map holds only the first curve of a group, and the remaining components follow it directly:
// curve 14 reads samples 14, 15 and 16. The caller must have ruled out -1 first.
float4 Vector3At(const float* values, int32_t curve)
{
    return float4{ values[curve], values[curve + 1], values[curve + 2], 0 };
}

float4 Vector4At(const float* values, int32_t curve)
{
    return float4{ values[curve], values[curve + 1], values[curve + 2], values[curve + 3] };
}

// The clip's start (or stop) values of the curves from curve on.
float4 DeltaVector(const ValueDelta* deltas, int32_t curve, int components, bool stop)
{
    // Components that are not read stay 0, so a three-component vector gets w = 0, the same as
    // Vector3At gives.
    float v[4] = { 0, 0, 0, 0 };
    // Stops at components because the entry after a three-curve group belongs to another binding
    // or lies past the end of the array.
    for (int i = 0; i < components; ++i)
        v[i] = stop ? deltas[curve + i].m_Stop : deltas[curve + i].m_Start;
    return float4{ v[0], v[1], v[2], v[3] };
}

// Normalises what the curves hold, as sampled components need not have unit length: (0, 0, 0, 2)
// becomes (0, 0, 0, 1).
float4 QuaternionFromSamples(const float* samples, int32_t curve)
{
    const float4 v = Vector4At(samples, curve);
    // The test is on the squared length, so it rejects lengths up to about 1e-15, which would
    // otherwise lead to a division by almost zero. A NaN component makes the comparison false and
    // so gives the identity as well.
    return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w > 1e-30f ? QuaternionNormalize(v) : kIdentityRotation;
}

// Rotation orders are indexed by quaternion slot, not by curve, so pass the slot and not the entry
// of m_EulerMap.
RotationOrder OrderOf(const AnimationSetClip& maps, uint32_t slot)
{
    return RotationOrder(maps.m_RotationOrders[slot]);
}

// Truncated toward zero; NaN gives 0 and the ends of the range saturate.
int32_t SampleToInt(float sample)
{
    // NaN is the only value unequal to itself. It must be handled before the cast, since
    // converting a float that does not fit the integer is undefined in C++.
    if (!(sample == sample))
        return 0;
    // The bound is 2^31 because INT32_MAX has no exact float; the largest float below it,
    // 2147483520, still converts safely. The test is >= so that 2^31 itself saturates.
    if (sample >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (sample <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(sample);
}

int32_t ObjectReferenceFromSample(const AnimationSetClip& maps, float sample, uint32_t stride)
{
    // Both tests are negated so that NaN, which fails every comparison, ends up here. -0.5 also
    // gives 0 instead of truncating to entry 0, while -0.0 passes and reads entry 0.
    if (!(sample >= 0.0f) || !(sample < float(maps.m_ObjectReferenceMappingCount)))
        return 0;
    int32_t instanceID;
    // With a stride of 4, sample 2.7 truncates to entry 2 and reads the four bytes at offset 8.
    // memcpy is used because a mapping reached through a byte stride need not be aligned or typed
    // as int32_t.
    std::memcpy(&instanceID, static_cast<const uint8_t*>(maps.m_ObjectReferenceMapping) + size_t(uint32_t(sample)) * stride, sizeof(instanceID));
    return instanceID;
}

// The member pointer picks which channel of the mask to look at, so one helper serves every slot
// type. A null filter lets every slot through.
bool Filtered(const ValueArrayMask* filter, const OffsetPtr<bool> ValueArrayMask::*values, uint32_t slot)
{
    return filter != nullptr && !(filter->*values)[slot];
}

void PositionValue(uint32_t slot, const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& mask,
                   bool defaultMask)
{
    const int32_t m = maps.m_PositionMap[slot];
    // A default is copied whole, w included, whereas a sampled position has w = 0.
    output.m_PositionValues[slot] = m == -1 ? defaults.m_PositionValues[slot] : Vector3At(samples, m);
    // A fed slot is marked true whatever defaultMask says; the flag decides only for slots that
    // fell back to their default.
    mask.m_PositionValues[slot] = m == -1 ? defaultMask : true;
}

void RotationValue(uint32_t slot, const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& mask,
                   bool defaultMask)
{
    const int32_t q = maps.m_QuaternionMap[slot];
    const int32_t e = maps.m_EulerMap[slot];
    // The default applies only when both maps are -1, since either kind of curve is enough to
    // animate the rotation.
    if (q == -1 && e == -1)
    {
        output.m_QuaternionValues[slot] = defaults.m_QuaternionValues[slot];
        mask.m_QuaternionValues[slot] = defaultMask;
        return;
    }
    // Quaternion curves win if both maps name a curve. Only that branch normalises here; the Euler
    // branch passes three angles and the slot's order to the conversion.
    output.m_QuaternionValues[slot] = q != -1 ? QuaternionFromSamples(samples, q) : EulerToQuaternion(Vector3At(samples, e), OrderOf(maps, slot));
    mask.m_QuaternionValues[slot] = true;
}

void ScaleValue(uint32_t slot, const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& mask,
                bool defaultMask)
{
    const int32_t m = maps.m_ScaleMap[slot];
    output.m_ScaleValues[slot] = m == -1 ? defaults.m_ScaleValues[slot] : Vector3At(samples, m);
    mask.m_ScaleValues[slot] = m == -1 ? defaultMask : true;
}

// Start, stop and reference of the rotation slot from its quaternion or Euler curve; false when
// neither feeds it.
bool RotationDeltas(uint32_t slot, const ClipMuscleConstant& constant, const AnimationSetClip& maps, float4& start, float4& stop, float4& reference)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const float* pose = constant.m_ValueArrayReferencePose.Get();
    const int32_t q = maps.m_QuaternionMap[slot];
    const int32_t e = maps.m_EulerMap[slot];
    if (q != -1)
    {
        // Quaternion deltas are passed on as stored, without the normalisation that
        // QuaternionFromSamples applies to samples.
        start = DeltaVector(deltas, q, 4, false);
        stop = DeltaVector(deltas, q, 4, true);
        reference = pose != nullptr ? Vector4At(pose, q) : start;
        return true;
    }
    if (e != -1)
    {
        const RotationOrder order = OrderOf(maps, slot);
        // Kept as angles because the reference falls back to them when there is no pose, and they
        // must go through the same conversion as the pose angles.
        const float4 startAngles = DeltaVector(deltas, e, 3, false);
        start = EulerToQuaternion(startAngles, order);
        stop = EulerToQuaternion(DeltaVector(deltas, e, 3, true), order);
        reference = EulerToQuaternion(pose != nullptr ? Vector3At(pose, e) : startAngles, order);
        return true;
    }
    return false;
}

// Start, stop and reference of a position or scale slot fed by curve.
void VectorDeltas(const ClipMuscleConstant& constant, int32_t curve, float4& start, float4& stop, float4& reference)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const float* pose = constant.m_ValueArrayReferencePose.Get();
    start = DeltaVector(deltas, curve, 3, false);
    stop = DeltaVector(deltas, curve, 3, true);
    reference = pose != nullptr ? Vector3At(pose, curve) : start;
}
} // namespace

// --- Values -------------------------------------------------------------------------------------

void ValuesFromClip(const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, uint32_t objectReferenceStride, ValueArray& output,
                    ValueArrayMask& outputMask, bool defaultMask, const ValueArrayMask* filter)
{
    // Loop bounds come from output, so defaults, outputMask, the maps and any filter must cover at
    // least as many slots. A filtered slot keeps both its old value and its old mask entry.
    for (uint32_t i = 0; i < output.m_PositionCount; ++i)
        if (!Filtered(filter, &ValueArrayMask::m_PositionValues, i))
            PositionValue(i, defaults, samples, maps, output, outputMask, defaultMask);
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
        if (!Filtered(filter, &ValueArrayMask::m_QuaternionValues, i))
            RotationValue(i, defaults, samples, maps, output, outputMask, defaultMask);
    for (uint32_t i = 0; i < output.m_ScaleCount; ++i)
        if (!Filtered(filter, &ValueArrayMask::m_ScaleValues, i))
            ScaleValue(i, defaults, samples, maps, output, outputMask, defaultMask);
    // Integer slots never consult the filter, so each is rewritten on every call.
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        // The flag is looked at only for a mapped slot. It decides whether the sample is a number
        // to truncate or an index into the object mapping: 2.7 gives 2 in the first case and the
        // ID held in entry 2 in the second.
        const int32_t m = maps.m_IntMap[i];
        if (m == -1)
            output.m_IntValues[i] = defaults.m_IntValues[i];
        else if (maps.m_ObjectReferenceFlags[i] != 0)
            output.m_IntValues[i] = ObjectReferenceFromSample(maps, samples[m], objectReferenceStride);
        else
            output.m_IntValues[i] = SampleToInt(samples[m]);
        outputMask.m_IntValues[i] = m == -1 ? defaultMask : true;
    }
    // Floats are handled by the public function, so a caller that needs only floats gets exactly
    // the same rules.
    FloatValuesFromClip(defaults, samples, maps, output, outputMask, defaultMask, filter);
}

void FloatValuesFromClip(const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& outputMask,
                         bool defaultMask, const ValueArrayMask* filter)
{
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        if (Filtered(filter, &ValueArrayMask::m_FloatValues, i))
            continue;
        const int32_t m = maps.m_FloatMap[i];
        output.m_FloatValues[i] = m == -1 ? defaults.m_FloatValues[i] : samples[m];
        outputMask.m_FloatValues[i] = defaultMask || m != -1;
    }
}

// --- Deltas ---------------------------------------------------------------------------------------

void DeltasFromClip(const ClipMuscleConstant& constant, const AnimationSetClip& maps, const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                    ValueArray& reference)
{
    // A clip without start and stop values has none to give.
    if (constant.m_ValueArrayDelta.IsNull())
        return;
    // The mask is read here, not written: a slot needs both a true mask entry and a curve,
    // otherwise start, stop and reference keep what they held. Stop and reference must have as
    // many slots as start.
    for (uint32_t i = 0; i < start.m_PositionCount; ++i)
        if (mask.m_PositionValues[i] && maps.m_PositionMap[i] != -1)
            VectorDeltas(constant, maps.m_PositionMap[i], start.m_PositionValues[i], stop.m_PositionValues[i], reference.m_PositionValues[i]);
    // No map test is needed here, as RotationDeltas checks both rotation maps itself and writes
    // nothing if neither has a curve; its result can therefore be ignored.
    for (uint32_t i = 0; i < start.m_QuaternionCount; ++i)
        if (mask.m_QuaternionValues[i])
            RotationDeltas(i, constant, maps, start.m_QuaternionValues[i], stop.m_QuaternionValues[i], reference.m_QuaternionValues[i]);
    for (uint32_t i = 0; i < start.m_ScaleCount; ++i)
        if (mask.m_ScaleValues[i] && maps.m_ScaleMap[i] != -1)
            VectorDeltas(constant, maps.m_ScaleMap[i], start.m_ScaleValues[i], stop.m_ScaleValues[i], reference.m_ScaleValues[i]);
    FloatDeltasFromClip(constant, maps, mask, start, stop, reference);
}

void FloatDeltasFromClip(const ClipMuscleConstant& constant, const AnimationSetClip& maps, const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                         ValueArray& reference)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    // Tested again because this function is also called on its own, not just through
    // DeltasFromClip.
    if (deltas == nullptr)
        return;
    const float* pose = constant.m_ValueArrayReferencePose.Get();
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        const int32_t m = maps.m_FloatMap[i];
        if (!mask.m_FloatValues[i] || m == -1)
            continue;
        start.m_FloatValues[i] = deltas[m].m_Start;
        stop.m_FloatValues[i] = deltas[m].m_Stop;
        // Without a reference pose the start value serves. For start 17, stop 117 and no pose, the
        // reference is 17.
        reference.m_FloatValues[i] = pose != nullptr ? pose[m] : deltas[m].m_Start;
    }
}

// --- One transform ----------------------------------------------------------------------------------

void TransformValuesFromClip(int32_t positionSlot, int32_t rotationSlot, int32_t scaleSlot, const ValueArray& defaults, const float* samples,
                             const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& outputMask, bool defaultMask)
{
    // A slot of -1 leaves that channel's output and mask entry untouched, which differs from a
    // slot without a curve, where the default is written.
    if (positionSlot != -1)
        PositionValue(uint32_t(positionSlot), defaults, samples, maps, output, outputMask, defaultMask);
    if (rotationSlot != -1)
        RotationValue(uint32_t(rotationSlot), defaults, samples, maps, output, outputMask, defaultMask);
    if (scaleSlot != -1)
        ScaleValue(uint32_t(scaleSlot), defaults, samples, maps, output, outputMask, defaultMask);
}

void TransformDeltasFromClip(int32_t positionSlot, int32_t rotationSlot, int32_t scaleSlot, const ClipMuscleConstant& constant, const AnimationSetClip& maps,
                             const ValueArrayMask& mask, xform& start, xform& stop, xform& reference)
{
    const bool deltas = !constant.m_ValueArrayDelta.IsNull();
    float4 a, b, r;
    // The order of the tests matters: the slot must be known not to be -1 before it indexes the
    // mask and the map. a, b and r are reused for each channel, so every branch has to set all
    // three.
    if (deltas && positionSlot != -1 && mask.m_PositionValues[positionSlot] && maps.m_PositionMap[positionSlot] != -1)
        VectorDeltas(constant, maps.m_PositionMap[positionSlot], a, b, r);
    else
        a = b = r = float4{ 0, 0, 0, 0 };
    start.t = AsFloat3(a);
    stop.t = AsFloat3(b);
    reference.t = AsFloat3(r);

    // RotationDeltas comes last because it needs the deltas and a real slot. If any test fails,
    // all three rotations become the identity, so nothing left from the position step can leak
    // through.
    if (!(deltas && rotationSlot != -1 && mask.m_QuaternionValues[rotationSlot] && RotationDeltas(uint32_t(rotationSlot), constant, maps, a, b, r)))
        a = b = r = kIdentityRotation;
    start.q = a;
    stop.q = b;
    reference.q = r;

    if (deltas && scaleSlot != -1 && mask.m_ScaleValues[scaleSlot] && maps.m_ScaleMap[scaleSlot] != -1)
        VectorDeltas(constant, maps.m_ScaleMap[scaleSlot], a, b, r);
    else
        a = b = r = float4{ 1, 1, 1, 1 };
    start.s = AsFloat3(a);
    stop.s = AsFloat3(b);
    reference.s = AsFloat3(r);
}

// Takes no mask: a channel counts as present purely by having a slot with a curve. Samples at the
// two times and the clip's stop and start are laid side by side in output.m_X.
void RootTransformFromClip(int32_t positionSlot, int32_t rotationSlot, const ClipMuscleConstant& constant, const float* samplesA, const float* samplesB,
                           const AnimationSetClip& maps, RootTransformValues& output)
{
    xform* x = output.m_X;
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    // -1 now covers both a missing slot and a slot without a curve, so the code below needs only
    // one test per channel.
    const int32_t p = positionSlot != -1 ? maps.m_PositionMap[positionSlot] : -1;
    const int32_t q = rotationSlot != -1 ? maps.m_QuaternionMap[rotationSlot] : -1;
    const int32_t e = rotationSlot != -1 ? maps.m_EulerMap[rotationSlot] : -1;
    output.m_HasPosition = p != -1;
    output.m_HasRotation = q != -1 || e != -1;
    for (int i = 0; i < 4; ++i)
        x[i].s = float3{ 1, 1, 1, 1 };

    if (p == -1)
        for (int i = 0; i < 4; ++i)
            x[i].t = float3{ 0, 0, 0, 0 };
    else
    {
        x[0].t = AsFloat3(Vector3At(samplesA, p));
        x[1].t = AsFloat3(Vector3At(samplesB, p));
        // Stop goes into index 2 and start into index 3, the reverse of the usual reading order. A
        // clip without deltas gets zero translations here while the two sampled entries stay
        // valid.
        x[2].t = deltas != nullptr ? AsFloat3(DeltaVector(deltas, p, 3, true)) : float3{};
        x[3].t = deltas != nullptr ? AsFloat3(DeltaVector(deltas, p, 3, false)) : float3{};
    }

    if (q != -1)
    {
        x[0].q = QuaternionFromSamples(samplesA, q);
        x[1].q = QuaternionFromSamples(samplesB, q);
        // Sampled rotations are normalised above, but the stop and start quaternions are copied as
        // the clip stores them.
        x[2].q = deltas != nullptr ? DeltaVector(deltas, q, 4, true) : kIdentityRotation;
        x[3].q = deltas != nullptr ? DeltaVector(deltas, q, 4, false) : kIdentityRotation;
    }
    else if (e != -1)
    {
        // The same order applies to all four variants. The slot cannot be -1 here, because e would
        // then be -1 too.
        const RotationOrder order = OrderOf(maps, uint32_t(rotationSlot));
        x[0].q = EulerToQuaternion(Vector3At(samplesA, e), order);
        x[1].q = EulerToQuaternion(Vector3At(samplesB, e), order);
        x[2].q = deltas != nullptr ? EulerToQuaternion(DeltaVector(deltas, e, 3, true), order) : kIdentityRotation;
        x[3].q = deltas != nullptr ? EulerToQuaternion(DeltaVector(deltas, e, 3, false), order) : kIdentityRotation;
    }
    else
        for (int i = 0; i < 4; ++i)
            x[i].q = kIdentityRotation;
}
} // namespace orvane
