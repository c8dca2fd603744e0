/*
 * Builds a constant around a clip, reads transforms through its binding table and derives its
 * start, stop and speed values by evaluating the clip in temporary memory. The binding table,
 * times and settings must be in place before either precompute pass. PrecomputeClipStartStop has
 * to come before PrecomputeClipAverageSpeed, because OrientationOffset and MotionFrame may read
 * the m_StartX it stores.
 */
#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"

#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// WriteClipMuscleConstantBlob repeats this layout by hand, so a change that trips this assert
// needs a matching change there.
static_assert(sizeof(ClipMuscleConstant) == 2400, "one 2,400-byte record");

namespace
{
// The range is half open, so kBindingRoot both ends the motion group and begins the root group.
bool AnyBound(const ClipMuscleConstant& constant, int32_t begin, int32_t end)
{
    return std::any_of(constant.m_IndexArray + begin, constant.m_IndexArray + end, [](int32_t index) { return index != -1; });
}

// Seven bindings from first through value(curve).
template<class Value>
xform ReadXformWith(const ClipMuscleConstant& constant, int32_t first, Value value)
{
    // Only -1 is treated as unbound; another entry goes to value as it is, so it must be a valid
    // curve index.
    auto v = [&](int32_t k) {
        const int32_t curve = constant.m_IndexArray[k];
        return curve == -1 ? 0.0f : value(curve);
    };
    xform x;
    x.t = float3{ v(first), v(first + 1), v(first + 2), 0 };
    // With no rotation curves bound this gives (0, 0, 0, 1), the identity, where a w of 0 would
    // leave a zero-length quaternion to normalise.
    const float w = constant.m_IndexArray[first + 6] != -1 ? v(first + 6) : 1.0f;
    x.q = QuaternionNormalize(float4{ v(first + 3), v(first + 4), v(first + 5), w });
    return x;
}

// The clip's memory and outputs for one pass, freed with it.
struct ClipEvaluation
{
    // m_Heap is declared before m_Memory because members initialise in that order and the clip
    // memory comes from the heap. outputs may be at most 2, the size of m_Outputs.
    ClipEvaluation(const Clip& clip, int outputs) : m_Clip(clip), m_Heap(kMemTempAlloc), m_Memory(CreateClipMemory(clip, m_Heap))
    {
        for (int i = 0; i < outputs; ++i)
            m_Outputs[i] = CreateClipOutput(clip, m_Heap);
    }
    // The body runs before the members are destroyed, so m_Heap still exists here. A one-output
    // pass hands over its null second slot as well.
    ~ClipEvaluation()
    {
        for (ClipOutput* output : m_Outputs)
            DestroyClipOutput(output, m_Heap);
        DestroyClipMemory(m_Memory, m_Heap);
    }
    // Asks for both outputs, so it suits a two-output pass only; a one-output pass tests its own
    // pointers.
    bool Ready() const { return m_Memory != nullptr && m_Outputs[0] != nullptr && m_Outputs[1] != nullptr; }
    // The result points into the chosen output and is overwritten by the next call for the same
    // slot, so values needed together take different slots.
    const float* Evaluate(float time, int output)
    {
        EvaluateClip(m_Clip, time, *m_Memory, *m_Outputs[output]);
        return m_Outputs[output]->m_Values;
    }

    const Clip& m_Clip;
    memory::HeapAllocator m_Heap;
    ClipMemory* m_Memory;
    ClipOutput* m_Outputs[2] = { nullptr, nullptr };
};

// Stands in for a null m_Clip with zero curves, so callers need no null test of their own.
const Clip kEmptyClip;
const Clip& ClipOf(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() ? kEmptyClip : *constant.m_Clip.Get();
}

// The frame the average speed follows: the motion curves, else the root's position with the
// offset yaw.
xform MotionFrame(const ClipMuscleConstant& constant, const float* values, bool motion, const float4& offset)
{
    if (motion)
        return ReadXform(constant, values, kBindingMotion);
    xform root = ReadXform(constant, values, kBindingRoot);
    // With m_LoopBlendOrientation each sample gets the start's yaw, so root.q stays constant and
    // the angular speed comes out as 0.
    const float4 yaw = YawOf(constant.m_LoopBlendOrientation ? constant.m_StartX.q : root.q);
    root.q = QuaternionNormalize(QuaternionMultiply(offset, yaw));
    return root;
}
} // namespace

// Links clip without copying it, so clip must outlive the constant. If the second allocation
// fails, the constant is destroyed and freed but clip is left alone.
ClipMuscleConstant* CreateClipMuscleConstant(Clip& clip, RuntimeBaseAllocator& allocator)
{
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    if (constant == nullptr)
        return nullptr;
    constant->m_Clip.Set(&clip);
    const uint32_t curves = clip.GetCurveCount();
    if (curves != 0)
    {
        void* memory = allocator.Allocate(sizeof(ValueDelta) * curves, alignof(ValueDelta));
        if (memory == nullptr)
        {
            constant->~ClipMuscleConstant();
            allocator.Deallocate(constant);
            return nullptr;
        }
        ValueDelta* deltas = static_cast<ValueDelta*>(memory);
        std::fill(deltas, deltas + curves, ValueDelta());
        constant->m_ValueArrayDelta.Set(deltas);
        constant->m_ValueArrayDeltaSize = curves;
    }
    return constant;
}

bool HasMotionCurves(const ClipMuscleConstant& constant) { return AnyBound(constant, kBindingMotion, kBindingRoot); }
bool HasRootCurves(const ClipMuscleConstant& constant) { return AnyBound(constant, kBindingRoot, kBindingGoal); }
bool HasHumanoidCurves(const ClipMuscleConstant& constant) { return AnyBound(constant, kBindingGoal, kHumanoidBindingCount); }

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    return ClipOf(constant).GetCurveCount();
}

xform ReadXform(const ClipMuscleConstant& constant, const float* values, int32_t first)
{
    return ReadXformWith(constant, first, [values](int32_t curve) { return values[curve]; });
}

xform ReadDeltaXform(const ClipMuscleConstant& constant, const ValueDelta* deltas, bool stop, int32_t first)
{
    return ReadXformWith(constant, first, [deltas, stop](int32_t curve) {
        return deltas == nullptr ? 0.0f : (stop ? deltas[curve].m_Stop : deltas[curve].m_Start);
    });
}

xform ReadStartXform(const ClipMuscleConstant& constant, int32_t first)
{
    return ReadDeltaXform(constant, constant.m_ValueArrayDelta.Get(), false, first);
}

xform ReadStopXform(const ClipMuscleConstant& constant, int32_t first)
{
    return ReadDeltaXform(constant, constant.m_ValueArrayDelta.Get(), true, first);
}

void PrecomputeClipStartStop(ClipMuscleConstant& constant, bool humanoid)
{
    ClipEvaluation evaluation(ClipOf(constant), 2);
    if (!evaluation.Ready())
        return;
    const float* a = evaluation.Evaluate(constant.m_StartTime, 0);
    const float* b = evaluation.Evaluate(constant.m_StopTime, 1);
    const uint32_t curves = GetClipCurveCount(constant);
    // The pairs are written only when the array matches the clip's curve count, as a longer clip
    // would overrun it. The transforms below read the fresh samples and do not depend on it.
    if (constant.m_ValueArrayDeltaSize == curves && !constant.m_ValueArrayDelta.IsNull())
        for (uint32_t i = 0; i < curves; ++i)
            constant.m_ValueArrayDelta[i] = ValueDelta{ a[i], b[i] };
    constant.m_StartX = ReadXform(constant, a, kBindingRoot);
    constant.m_StopX = ReadXform(constant, b, kBindingRoot);
    if (!humanoid)
        return;
    HumanPose start, stop;
    HumanPoseClear(start);
    HumanPoseClear(stop);
    ReadHumanPose(constant, a, start);
    ReadHumanPose(constant, b, stop);
    HumanPoseSub(constant.m_DeltaPose, start, stop);
    constant.m_LeftFootStartX = start.m_GoalArray[0].m_X;
    constant.m_RightFootStartX = start.m_GoalArray[1].m_X;
}

// Averages per-step velocities measured in the previous sample's own frame. The results are zeroed
// first, so each early return leaves zero speeds.
void PrecomputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount)
{
    constant.m_AverageSpeed = float3();
    constant.m_AverageAngularSpeed = 0;
    // From 0 to 2 seconds with a count of 20, dt is 0.1 and the loop takes 21 samples for 20
    // steps.
    const float dt = sampleCount > 0 ? (constant.m_StopTime - constant.m_StartTime) / float(sampleCount) : 0.0f;
    // A range of no length has no speed (the steps would divide by 0).
    if (!(dt != 0.0f) || !std::isfinite(dt))
        return;
    // One output is enough because MotionFrame copies what it needs into an xform before the next
    // evaluation.
    ClipEvaluation evaluation(ClipOf(constant), 1);
    if (evaluation.m_Memory == nullptr || evaluation.m_Outputs[0] == nullptr)
        return;
    const bool motion = HasMotionCurves(constant);
    const float4 offset = OrientationOffset(constant);
    float4 sumV{ 0, 0, 0, 0 };
    float sumA = 0;
    xform previous;
    float t = constant.m_StartTime;
    for (int32_t i = 0; i <= sampleCount; ++i, t += dt)
    {
        const xform m = MotionFrame(constant, evaluation.Evaluate(t, 0), motion, offset);
        if (i > 0)
        {
            const float4 conj = QuaternionConjugate(previous.q);
            // Turning the step into the previous frame keeps forward motion forward on a curved
            // path. Facing +x after a 90 degree yaw, a step of 0.1 along +x becomes 0.1 along
            // local +z, which is a speed of 1 when dt is 0.1.
            float4 v = QuaternionRotate(conj, ToFloat4(m.t) - ToFloat4(previous.t)) * SafeReciprocal(ToFloat4(previous.s));
            float4 d = QuaternionMultiply(conj, m.q);
            if (constant.m_Mirror)
            {
                v = v * kMirrorPosition;
                d = d * kMirrorRotation;
            }
            sumV = sumV + v * (1.0f / dt);
            // Twice the arctangent turns a half-angle tangent back into radians; a turn of 0.1 in
            // a step of 0.05 seconds adds 2 radians per second.
            sumA += 2.0f * PolynomialAtan(QuaternionTangentForm(d).y) / dt;
        }
        previous = m;
    }
    const float4 speed = sumV * (1.0f / float(sampleCount));
    constant.m_AverageAngularSpeed = sumA / float(sampleCount);
    // Axes whose loop blend flag is set report no travel: XZ clears x and z together, Y clears y.
    constant.m_AverageSpeed = float3{ constant.m_LoopBlendPositionXZ ? 0.0f : speed.x, constant.m_LoopBlendPositionY ? 0.0f : speed.y,
                                      constant.m_LoopBlendPositionXZ ? 0.0f : speed.z, 0 };
}

float4 OrientationOffsetQuaternion(float degrees)
{
    // 270 degrees wraps to -90, so h is about -0.785, its tangent -1 and the result (0, -0.707, 0,
    // 0.707). The clamp keeps a half turn's h off the tangent's pole.
    const float h = std::clamp(WrapAngle(degrees * 0.017453292f) * 0.5f, -1.5707954f, 1.5707954f);
    return QuaternionNormalize(float4{ 0, PolynomialTan(h), 0, 1 });
}

float4 OrientationOffset(const ClipMuscleConstant& constant)
{
    float4 offset = OrientationOffsetQuaternion(constant.m_OrientationOffsetY);
    // Uses the whole start rotation, not just its yaw, so m_StartX must already be computed.
    if (constant.m_KeepOriginalOrientation)
        offset = QuaternionNormalize(QuaternionMultiply(offset, QuaternionConjugate(constant.m_StartX.q)));
    return offset;
}

float4 YawOf(const float4& r)
{
    const float4 up{ 0, 1, 0, 0 };
    const float4 u = QuaternionRotate(r, up);
    const float4 axis = Cross3(u, up);
    // The cross product with dot plus length is an unnormalised quaternion for the shortest arc
    // from u to up. For a pure yaw, u equals up, the arc is the identity and r's own yaw comes
    // back.
    const float4 arc = QuaternionNormalize(float4{ axis.x, axis.y, axis.z, Dot3(u, up) + Length3(u) });
    const float4 q = QuaternionMultiply(arc, r);
    // After the arc q leaves up in place, so only y and w carry rotation; the threshold avoids
    // normalising a pair that is nearly zero.
    if (q.y * q.y + q.w * q.w > 1e-30f)
        return QuaternionNormalize(float4{ 0, q.y, 0, q.w });
    return kIdentityQuaternion;
}
} // namespace orvane
