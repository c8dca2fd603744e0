// The clip's runtime build: its curves into a new muscle constant through the clip builder, the
// settings and the derived start/stop values, speeds and additive reference pose.

#include "Modules/Animation/AnimationClip.h"

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipMuscleConstantBlob.h"
#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/EulerToQuaternion.h"
#include "Modules/Animation/orvane/OrvaneClipBuilder.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr MemLabelId kMemBlobScratch = { 75 };
constexpr MemLabelId kMemSetBindingScratch = { 31 };
constexpr int32_t kAverageSpeedSteps = 20;

// The length comes from size(), so the terminator is not hashed. FindHumanoidBindingIndex looks
// the attribute up by this value.
uint32_t CurveAttributeHash(const core::string& text)
{
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), text.c_str(), text.size()));
}

// The null test comes first: a curve without a type counts as not the Animator's instead of being
// dereferenced.
bool IsAnimatorFloatCurve(const FloatCurve& curve)
{
    return curve.type != nullptr && curve.type->classID == GenericAnimationBindingCache::kAnimatorClassID;
}

// Baking adds a key per frame between weighted keys: at most this many frames over a curve.
constexpr double kMostBakedFrames = 1 << 17;

// Whether the frames a bake makes are whole and few: a sample rate or key times read from
// damaged data may make them infinite, NaN or countless.
template<class T>
bool IsBakeable(const AnimationCurveTpl<T>& curve, float sampleRate)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused together with zero and negative rates. An empty curve is refused too, as the scan
    // below would leave first and last at their infinities.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || curve.GetKeyCount() == 0)
        return false;
    // Reversed infinities, so the first key sets both ends. Each key is scanned, which makes the
    // span independent of key order.
    double first = INFINITY, last = -INFINITY;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        // Multiplied as double, so a large finite time stays finite: 1e30 s at 30 Hz is 3e31
        // frames, which passes this test and is refused by the span instead.
        const double frame = double(curve.GetKey(i).time) * sampleRate;
        if (!std::isfinite(frame))
            return false;
        first = std::min(first, frame);
        last = std::max(last, frame);
    }
    // Keys at 0 s and 1 s at 30 Hz span 30 frames and pass. The limit of 131072 frames is about
    // 4369 s at that rate.
    return last - first <= kMostBakedFrames;
}

// A curve as the builder gets it: itself, or its copy baked at the sample rate when it has
// weighted keys (unless the bake would make no whole frames, or too many). The copies live until
// the build ends.
template<class T>
class BakedCurves
{
public:
    // The result refers either to the caller's curve or to a copy owned by this object, so it is
    // good only while both live. Curves without weighted keys are never copied.
    const AnimationCurveTpl<T>& Get(const AnimationCurveTpl<T>& curve, float sampleRate)
    {
        if (!curve.HasWeightedKeys() || !IsBakeable(curve, sampleRate))
            return curve;
        auto baked = std::make_unique<AnimationCurveTpl<T>>();
        // A failed conversion drops the copy and hands the builder the curve as it stands.
        if (!ConvertWeightedToSampled(curve, *baked, sampleRate))
            return curve;
        m_Curves.push_back(std::move(baked));
        return *m_Curves.back();
    }

private:
    // Held by pointer so that references already returned by Get stay valid when the vector grows.
    std::vector<std::unique_ptr<AnimationCurveTpl<T>>> m_Curves;
};

// Marks a slot or humanoid binding that a clip has no curve for. Being negative, it also fails
// ReferenceWriter::Inside.
const int32_t kNoCurve = -1;
// Euler curves hold degrees.
const float kDegreesPerRadian = 57.29578f;

// Values of the reference clip into the constant's reference pose, each index range checked
// against its array.
struct ReferenceWriter
{
    // pose is indexed by the curves of the clip being built, values by the curves of the reference
    // clip; the two counts bound them separately.
    float* pose;
    uint32_t poseCount;
    const float* values;
    uint32_t valueCount;

    // The sum is taken in 64 bits so that a large index cannot wrap round to a small one. With
    // count 6, three values from 3 fit (3 + 3 = 6), while four from 3 do not.
    static bool Inside(int32_t first, uint32_t n, uint32_t count) { return first >= 0 && uint64_t(first) + n <= count; }
    // n values from k into n slots from h.
    void Copy(int32_t h, int32_t k, uint32_t n) const
    {
        // All or nothing: if either range falls outside, the pose slots keep the value they had.
        if (Inside(h, n, poseCount) && Inside(k, n, valueCount))
            std::copy(values + k, values + k + n, pose + h);
    }
    // The four (or three) values from k, converted, into three (or four) slots from h.
    template<class Conversion>
    void Convert(int32_t h, uint32_t to, int32_t k, uint32_t from, Conversion convert) const
    {
        // Each side is checked with its own width, since a quaternion takes four floats and an
        // Euler triple three.
        if (!Inside(h, to, poseCount) || !Inside(k, from, valueCount))
            return;
        const float* v = values + k;
        // With three source values, v[3] is not read: it would belong to the next curve or lie
        // past the end.
        const Vector4f result = convert(Vector4f{ v[0], v[1], v[2], from == 4 ? v[3] : 0.0f });
        const float r[4] = { result.x, result.y, result.z, result.w };
        // Only the first `to` components are written, so an Euler result does not spill its w into
        // the following curve's slot.
        std::copy(r, r + to, pose + h);
    }
};

// Only when neither clip drives the slot by both a quaternion and an Euler curve.
void WriteReferenceRotation(const ReferenceWriter& out, const orvane::AnimationSetClip& c, const orvane::AnimationSetClip& r, uint32_t slot)
{
    // Indices from c are places in the pose, those from r places in the reference's values. The
    // pairing of forms picks a plain copy or a conversion; a slot that one of the clips does not
    // rotate is left alone.
    const int32_t qc = c.m_QuaternionMap[slot], ec = c.m_EulerMap[slot];
    const int32_t qr = r.m_QuaternionMap[slot], er = r.m_EulerMap[slot];
    if ((qc != kNoCurve && ec != kNoCurve) || (qr != kNoCurve && er != kNoCurve))
        return;
    if (qc != kNoCurve && qr != kNoCurve)
        out.Copy(qc, qr, 4);
    else if (ec != kNoCurve && er != kNoCurve)
        out.Copy(ec, er, 3);
    else if (ec != kNoCurve && qr != kNoCurve)
        out.Convert(ec, 3, qr, 4, [&](const Vector4f& q) {
            // The angles must be in the order of the curve they are stored for, hence the clip's
            // own rotation order. The opposite conversion below reads the reference's angles and
            // so takes the reference's order.
            const Vector4f radians = QuaternionToEuler4(q, RotationOrder(c.m_RotationOrders[slot]));
            return Vector4f{ radians.x * kDegreesPerRadian, radians.y * kDegreesPerRadian, radians.z * kDegreesPerRadian, 0 };
        });
    else if (qc != kNoCurve && er != kNoCurve)
        out.Convert(qc, 4, er, 3, [&](const Vector4f& degrees) {
            const orvane::float4 q = orvane::EulerToQuaternion(orvane::float4{ degrees.x, degrees.y, degrees.z, 0 }, RotationOrder(r.m_RotationOrders[slot]));
            return Vector4f{ q.x, q.y, q.z, q.w };
        });
}
} // namespace

// A null constant is the sole trigger, so a built clip is not rebuilt until its data is dropped. A
// legacy clip keeps a null constant and goes through GenerateMuscleClip on each call, which
// returns early.
AnimationClip& AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip == nullptr)
        GenerateMuscleClip();
    return *this;
}

// Drops the old data, feeds the curves to the builder, then ends with either a built constant and
// its image size or the default constant and size 0. Legacy clips end with no constant.
void AnimationClip::GenerateMuscleClip()
{
    // Cleanup comes first so that legacy clips lose their old data too. When it returns false
    // nothing more of this object is read, not even IsLegacy, because a listener may have
    // destroyed the clip.
    if (!CleanupRuntimeData() || IsLegacy())
        return;

    orvane::OrvaneClipBuilder builder;
    // Invalidated first so that GetRange does not answer with a range kept from before the curves
    // changed.
    InvalidateRange();
    const std::pair<float, float> range = GetRange();
    builder.m_StartTime = range.first;
    builder.m_StopTime = range.second;
    // Lets a clip with events but no curves get a built constant instead of the default one.
    builder.m_HasEvents = !m_Events.empty();
    builder.m_SampleRate = m_SampleRate;

    // Reset on each build, since the loops below only ever turn these flags on.
    m_HasGenericRootTransform = false;
    m_HasMotionFloatCurves = false;
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (!IsAnimatorFloatCurve(curve))
            continue;
        const int32_t index = orvane::FindHumanoidBindingIndex(CurveAttributeHash(curve.attribute));
        // The range is half open: MotionQ.w falls inside it and sets the flag, RootQ.w does not.
        if (index >= orvane::kBindingMotion && index < orvane::kBindingRoot)
        {
            m_HasMotionFloatCurves = true;
            break;
        }
    }

    // Kept at function scope because the builder is handed references into them and is used again
    // after the loops, in Prepare and the build itself. Positions, Euler angles and scales share
    // one store.
    BakedCurves<Vector3f> bakedVectors;
    BakedCurves<Quaternionf> bakedRotations;
    BakedCurves<float> bakedFloats;
    const bool high = m_UseHighQualityCurve;
    for (const Vector3Curve& record : m_PositionCurves)
    {
        // An empty path means the curve drives the clip's root. Positions, rotations and Euler
        // angles count towards this flag; scales, added further down, do not.
        m_HasGenericRootTransform |= record.path.empty();
        builder.AddPositionCurve(bakedVectors.Get(record.curve, m_SampleRate), record.path, high);
    }
    for (const QuaternionCurve& record : m_RotationCurves)
    {
        m_HasGenericRootTransform |= record.path.empty();
        builder.AddRotationCurve(bakedRotations.Get(record.curve, m_SampleRate), record.path, high);
    }
    for (const Vector3Curve& record : m_EulerCurves)
    {
        m_HasGenericRootTransform |= record.path.empty();
        builder.AddEulerCurve(bakedVectors.Get(record.curve, m_SampleRate), record.path, high);
    }
    for (const Vector3Curve& record : m_ScaleCurves)
        builder.AddScaleCurve(bakedVectors.Get(record.curve, m_SampleRate), record.path, high);
    const GenericAnimationBindingCache& cache = GenericAnimationBindingCache::Get();
    for (const FloatCurve& record : m_FloatCurves)
    {
        GenericBinding binding;
        // The flag before the result tells the kinds of curve apart: false here, true for the
        // object reference curves below.
        cache.CreateGenericBinding(record.path.c_str(), record.type, record.script.GetInstanceID(), record.attribute.c_str(), false, binding);
        builder.AddGenericCurve(bakedFloats.Get(record.curve, m_SampleRate), binding, high);
    }
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        GenericBinding binding;
        cache.CreateGenericBinding(record.path.c_str(), record.type, record.script.GetInstanceID(), record.attribute.c_str(), true, binding);
        // Object reference curves are passed as they are: they are neither baked nor given the
        // quality flag.
        builder.AddPPtrCurve(record.curve, binding);
    }

    // False when there is nothing to build from, such as a clip with neither curves nor events, or
    // one whose curves the builder all refused.
    if (builder.Prepare())
    {
        m_MuscleClip = builder.BuildClipMuscleConstant(m_ClipBindingConstant, m_RuntimeAllocator);
        if (m_MuscleClip != nullptr)
        {
            // The image is written just to learn its size, and the buffer is then discarded.
            dynamic_array<uint8_t> image(kMemBlobScratch);
            orvane::WriteClipMuscleConstantBlob(*m_MuscleClip, image);
            m_MuscleClipSize = uint32_t(image.size());
            // Must come last, after m_MuscleClip and the size are stored: building the reference
            // clip in here may destroy this clip, so no member is touched afterwards.
            ApplyMuscleSettings(m_MuscleSettings, IsHumanMotion(), *m_MuscleClip, m_RuntimeAllocator);
            return;
        }
        // Out of memory: the clip answers from the default constant, as one without curves.
        m_RuntimeAllocator.Release();
        // The bindings describe curves the default constant does not have, so they go together
        // with the released memory.
        m_ClipBindingConstant.genericBindings.clear_dealloc();
        m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    }
    m_MuscleClip = orvane::CreateClipMuscleConstant(m_RuntimeAllocator);
    m_MuscleClipSize = 0;
}

// Copies the settings, derives values from them, then fills the additive reference pose. It may
// return with this clip destroyed, so callers must not touch the clip or the constant after it
// without checking.
void AnimationClip::ApplyMuscleSettings(const ClipMuscleSettings& settings, bool isHuman, orvane::ClipMuscleConstant& constant,
                                        RuntimeBaseAllocator& allocator)
{
    constant.m_StartTime = settings.m_StartTime;
    constant.m_StopTime = settings.m_StopTime;
    constant.m_OrientationOffsetY = settings.m_OrientationOffsetY;
    constant.m_Level = settings.m_Level;
    constant.m_CycleOffset = settings.m_CycleOffset;
    constant.m_LoopTime = settings.m_LoopTime;
    constant.m_LoopBlend = settings.m_LoopBlend;
    constant.m_LoopBlendOrientation = settings.m_LoopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.m_LoopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.m_LoopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.m_KeepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.m_KeepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.m_KeepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.m_HeightFromFeet;
    constant.m_Mirror = settings.m_Mirror;
    // Both precomputations receive the constant and not the settings, so the copies above have to
    // be in place first.
    orvane::PrecomputeClipStartStop(constant, isHuman);
    orvane::PrecomputeClipAverageSpeed(constant, kAverageSpeedSteps);

    if (!settings.m_HasAdditiveReferencePose)
        return;
    // Null also when the clip named in the settings has been destroyed; the pose then stays empty.
    AnimationClip* reference = settings.m_AdditiveReferencePoseClip;
    if (reference == nullptr)
        return;
    // Both IDs are taken before the build, as afterwards neither pointer may be dereferenced until
    // it is known to be alive.
    const int32_t id = GetInstanceID();
    const int32_t referenceID = reference->GetInstanceID();
    // This clip's own constant is already set at this point, so a clip that names itself, or two
    // clips that name each other, do not recurse without end: the second visit finds a constant
    // and goes on.
    if (reference->m_MuscleClip == nullptr)
    {
        // Its listeners hear its old data go: either clip may be gone after, or this clip's data
        // (and the constant) with it.
        reference->GenerateMuscleClip();
        // The order matters: m_MuscleClip is a member and is read only once this clip is known to
        // exist. A different pointer means the constant passed in was released meanwhile.
        if (!Object::StillExists(id, this) || !Object::StillExists(referenceID, reference) || m_MuscleClip != &constant)
            return;
    }
    const orvane::ClipMuscleConstant* runtime = reference->GetRuntimeAsset();
    orvane::memory::HeapAllocator scratch(kMemSetBindingScratch);
    // ComputeReferencePoseValues relies on this order: clip 0 is the one being built, clip 1 the
    // reference.
    AnimationClip* const clips[2] = { this, reference };
    orvane::AnimationSetBindings* bindings = orvane::CreateAnimationSetBindings(clips, 2, scratch);
    if (runtime != nullptr && bindings != nullptr)
        ComputeReferencePoseValues(constant, *runtime, *bindings, allocator, settings.m_AdditiveReferencePoseTime);
    orvane::DestroyAnimationSetBindings(bindings, scratch);
}

// Samples the reference clip at the given time and stores one float per curve of the clip being
// built. The binding set matches the two clips' transform and generic curves slot by slot;
// humanoid curves are matched through the index arrays.
void AnimationClip::ComputeReferencePoseValues(orvane::ClipMuscleConstant& constant, const orvane::ClipMuscleConstant& reference,
                                               const orvane::AnimationSetBindings& bindings, RuntimeBaseAllocator& allocator, float time)
{
    using namespace orvane;
    const uint32_t count = constant.m_ValueArrayDeltaSize;
    // Emptied before the checks so that each early return leaves a null pose of size 0.
    constant.m_ValueArrayReferencePose.Set(nullptr);
    constant.m_ValueArrayReferencePoseSize = 0;
    const AnimationSet* set = bindings.m_AnimationSet;
    if (count == 0 || reference.m_Clip.IsNull() || set == nullptr || set->m_ClipCount < 2 || set->m_Constant == nullptr)
        return;
    // Taken from the clip's runtime allocator, not the scratch one, because the constant keeps it
    // after this call.
    float* pose = static_cast<float*>(allocator.Allocate(sizeof(float) * count, alignof(float)));
    if (pose == nullptr)
        return;
    // Curves without a counterpart in the reference are not written below and so stay at 0. The
    // same holds for all of them if a scratch allocation fails.
    std::fill(pose, pose + count, 0.0f);
    constant.m_ValueArrayReferencePose.Set(pose);
    constant.m_ValueArrayReferencePoseSize = count;

    memory::HeapAllocator scratch(kMemTempAlloc);
    const Clip& clip = *reference.m_Clip.Get();
    ClipMemory* memory = CreateClipMemory(clip, scratch);
    ClipOutput* output = CreateClipOutput(clip, scratch);
    ValueArray* slots = CreateValueArray(*set->m_Constant, scratch);
    if (memory != nullptr && output != nullptr && slots != nullptr)
    {
        // One evaluation yields the values of all the reference's curves, laid out by curve index,
        // which is what the reference's maps index.
        EvaluateClip(clip, time, *memory, *output);
        const ReferenceWriter out{ pose, count, output->m_Values, clip.GetCurveCount() };
        const AnimationSetClip& c = set->m_Clips[0];
        const AnimationSetClip& r = set->m_Clips[1];
        if (c.m_PositionMap != nullptr && r.m_PositionMap != nullptr)
        {
            // A map entry is the index of the first of three consecutive floats. If either clip
            // lacks the slot, its entry is negative and Copy writes nothing.
            for (uint32_t i = 0; i < slots->m_PositionCount; ++i)
                out.Copy(c.m_PositionMap[i], r.m_PositionMap[i], 3);
            for (uint32_t i = 0; i < slots->m_QuaternionCount; ++i)
                WriteReferenceRotation(out, c, r, i);
            for (uint32_t i = 0; i < slots->m_ScaleCount; ++i)
                out.Copy(c.m_ScaleMap[i], r.m_ScaleMap[i], 3);
            for (uint32_t i = 0; i < slots->m_FloatCount; ++i)
                out.Copy(c.m_FloatMap[i], r.m_FloatMap[i], 1);
        }
        // Humanoid curves are single floats, so each component, such as RootT.x, is matched and
        // copied by itself.
        for (int32_t i = 0; i < kHumanoidBindingCount; ++i)
            if (constant.m_IndexArray[i] != kNoCurve && reference.m_IndexArray[i] != kNoCurve)
                out.Copy(constant.m_IndexArray[i], reference.m_IndexArray[i], 1);
    }
    DestroyValueArray(slots, scratch);
    DestroyClipOutput(output, scratch);
    DestroyClipMemory(memory, scratch);
}
