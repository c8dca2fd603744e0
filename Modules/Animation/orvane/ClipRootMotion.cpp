/*
 * Turns a clip's curve values at two times into the motion between them and a humanoid pose that
 * fits that motion. EvaluateClipRootMotion takes the motion frame from motion curves, else root
 * curves, else the bound root transform, then places the body root and feet in it and measures the
 * delta across loop boundaries. EvaluateClipHumanPose runs after it, because it hangs the pose on
 * the body root left in RootMotionState. Both must get the same input and loop setting, since each
 * works out the clip fraction for itself through ComputeClipTime.
 */
#include "Modules/Animation/orvane/ClipRootMotion.h"

#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/HumanPoseBlend.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr int32_t kLeftFootGoal = kBindingGoal, kRightFootGoal = kBindingGoal + 7;

// Whole cycles between two cycle counts; 0 for a count that is no number, saturated to int32.
int32_t CycleCount(float cycles)
{
    // Truncation is toward zero, so 1.7 gives 1 and -1.7 gives -1.
    const float whole = std::trunc(cycles);
    // 2147483520 is the largest float below 2^31, so the cast below cannot overflow. The negated
    // comparison also sends NaN and the infinities into this branch.
    if (!(std::fabs(whole) < 2147483520.0f))
        return std::isnan(whole) ? 0 : (whole > 0 ? 2147483520 : -2147483520);
    return int32_t(whole);
}

// x in the frame of p: T = rotate(conj(p.q), x.t - p.t), Q = conj(p.q) x.q, scale 1.
xform RelativeTo(const xform& p, const xform& x)
{
    // The conjugate stands in for the inverse, which holds only while p.q has unit length.
    const float4 conj = QuaternionConjugate(p.q);
    return XformOf(QuaternionRotate(conj, ToFloat4(x.t) - ToFloat4(p.t)), QuaternionMultiply(conj, x.q), float4{ 1, 1, 1, 1 });
}

// Keeps chained products rigid: XformMul would otherwise carry a scale from factor to factor and
// compound it with each squaring in XformPower.
xform WithUnitScale(xform x)
{
    x.s = float3{ 1, 1, 1, 1 };
    return x;
}

void Mirror(xform& x)
{
    x.t = ToFloat3(ToFloat4(x.t) * kMirrorPosition);
    x.q = x.q * kMirrorRotation;
}

struct ClipTimes
{
    float normalized, cycles, previousNormalized, previousCycles;
};

// The clip seconds that ComputeClipTime returns are dropped, as only fractions and cycle counts
// are needed here. The reverse flag comes from the current time alone and serves both calls.
ClipTimes TimesOf(const ClipMuscleConstant& constant, const ClipInput& input, bool loop)
{
    ClipTimes times;
    const bool reverse = input.m_NormalizedTime < 0.0f;
    const float offset = constant.m_CycleOffset + input.m_CycleOffset;
    ComputeClipTime(loop, times.normalized, times.cycles, reverse, input.m_NormalizedTime, constant.m_StartTime, constant.m_StopTime, offset,
                    input.m_Speed, input.m_SampleRate);
    ComputeClipTime(loop, times.previousNormalized, times.previousCycles, reverse, input.m_PrevNormalizedTime, constant.m_StartTime,
                    constant.m_StopTime, offset, input.m_Speed, input.m_SampleRate);
    return times;
}

// The motion frames at the clip's start and stop and at the previous and current times.
struct Frames
{
    xform start, stop, previous, current;
};

// A foot's position lowers the frame to it (the clip's root-height from feet).
void LowerToFeet(xform& frame, const xform& left, const xform& right)
{
    // The frame can only go down: at height 1.0 with feet at 0.1 and 0.3 it drops to 0.1, while
    // feet at 1.2 leave it at 1.0.
    frame.t.y = std::min({ frame.t.y, left.t.y, right.t.y });
}

// Root curves alone: their yaw, heights from the feet, the clip's offsets and loop-blend locks.
Frames RootCurveFrames(const ClipMuscleConstant& c, const xform& previousRoot, const xform& currentRoot, const xform (&previousFeet)[2],
                       const xform (&currentFeet)[2], bool humanoid, MotionOutput& motion)
{
    Frames f{ ReadStartXform(c, kBindingRoot), ReadStopXform(c, kBindingRoot), previousRoot, currentRoot };
    // The remaining rotation is not lost: the caller expresses the body root relative to these
    // frames, so whatever is taken out here shows up in the body.
    for (xform* frame : { &f.start, &f.stop, &f.previous, &f.current })
        frame->q = YawOf(frame->q);
    if (humanoid && c.m_HeightFromFeet)
    {
        const xform& left = c.m_LeftFootStartX;
        const xform& right = c.m_RightFootStartX;
        LowerToFeet(f.start, XformMul(c.m_StartX, left), XformMul(c.m_StartX, right));
        // No stop feet are stored, so they are derived. The goal delta takes a stop foot to its
        // start foot (stop * delta = start), hence stop = start * inverse(delta).
        LowerToFeet(f.stop, XformMul(c.m_StopX, XformMul(left, XformInverse(c.m_DeltaPose.m_GoalArray[0].m_X))),
                    XformMul(c.m_StopX, XformMul(right, XformInverse(c.m_DeltaPose.m_GoalArray[1].m_X))));
        // The foot goals are relative to the full root, so they are composed with the roots as
        // read and not with the yaw-only frames.
        LowerToFeet(f.previous, XformMul(previousRoot, previousFeet[0]), XformMul(previousRoot, previousFeet[1]));
        LowerToFeet(f.current, XformMul(currentRoot, currentFeet[0]), XformMul(currentRoot, currentFeet[1]));
    }
    float4 dT{ 0, c.m_Level, 0, 0 };
    // With this flag the start frame ends exactly at m_Level: a start height of 0.9 and a level of
    // 0.1 give dT.y = -0.8. Without it, the frames are just raised by m_Level.
    if (c.m_KeepOriginalPositionY)
        dT.y = c.m_Level - f.start.t.y;
    if (c.m_KeepOriginalPositionXZ)
    {
        dT.x = -f.start.t.x;
        dT.z = -f.start.t.z;
    }
    float4 dQ = OrientationOffsetQuaternion(c.m_OrientationOffsetY);
    // ApplyMotionOffset multiplies dQ from the left, so (offset * conj(start)) * start leaves the
    // start frame turned by the offset alone.
    if (c.m_KeepOriginalOrientation)
        dQ = QuaternionNormalize(QuaternionMultiply(dQ, QuaternionConjugate(f.start.q)));
    // The start goes first, because the loop below copies locked parts from it and must find it
    // already offset. It is its own reference here, which works because no lock is on.
    ApplyMotionOffset(f.start, dT, dQ, f.start, false, false, false);
    for (xform* frame : { &f.stop, &f.previous, &f.current })
        ApplyMotionOffset(*frame, dT, dQ, f.start, c.m_LoopBlendOrientation, c.m_LoopBlendPositionY, c.m_LoopBlendPositionXZ);
    // Written only for clips driven by root curves; for the other sources the value from
    // MotionOutputReset stands.
    motion.m_HorizontalWeight = c.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    return f;
}

// The body root's placement corrected toward the start by the loop's mismatch at fraction tau.
xform LoopBlendBody(const xform& body, const xform& mismatch, float tau)
{
    // The mismatch is inverse(stop) * start, so a fraction of 1 carries the body at the stop onto
    // the body at the start, and the loop closes without a jump.
    return XformMul(body, XformScale(mismatch, tau));
}

// A foot's change over the interval in its previous frame, and its speeds.
void FootDelta(const xform& before, const xform& after, const float4& deltaT, const float4& deltaQ, const float4& deltaS, float deltaTime, xform& delta,
               float& speedT, float& speedQ)
{
    // The result is inverse(before) * D * after, where D is the root's own delta. D brings the
    // later foot into the previous motion frame, so a planted foot under a moving root gives about
    // zero. deltaTime must not be 0, and its sign passes to both speeds.
    const float4 conj = QuaternionConjugate(before.q);
    const float4 inverseScale = SafeReciprocal(ToFloat4(before.s));
    const float4 moved = deltaT + QuaternionRotate(deltaQ, ToFloat4(after.t) * deltaS) - ToFloat4(before.t);
    delta = XformOf(QuaternionRotate(conj, moved) * inverseScale, QuaternionMultiply(QuaternionMultiply(conj, deltaQ), after.q),
                    deltaS * ToFloat4(after.s) * inverseScale);
    speedT = Length3(ToFloat4(delta.t)) / deltaTime;
    // The tangent form holds tan(angle / 2) per axis, so twice the arctangent is the angle. A
    // quarter turn about y gives a tangent of 1, hence 1.571 radians, or 15.7 per second over 0.1
    // s.
    const float4 q = QuaternionTangentForm(delta.q);
    const float4 angles{ 2.0f * PolynomialAtan(q.x), 2.0f * PolynomialAtan(q.y), 2.0f * PolynomialAtan(q.z), 0 };
    speedQ = Length3(angles) / deltaTime;
}
} // namespace

float ComputeClipTime(bool loop, float& normalizedOut, float& cyclesOut, bool reverse, float time, float start, float stop, float cycleOffset,
                      float speed, float sampleRate)
{
    const float d = stop - start;
    // A clip of no length is not snapped, since the fraction below divides by d.
    const bool quantise = sampleRate > 0.0f && d > 0.0f;
    float f;
    if (loop)
        f = std::modf(time + cycleOffset, &cyclesOut);
    else
    {
        // Without looping the cycle offset is ignored and time holds at either end.
        f = std::clamp(time, 0.0f, 1.0f);
        cyclesOut = 0;
    }
    // modf keeps the sign of its argument: -1.25 splits into -0.25 and -1 cycles, and adding 1
    // gives the fraction 0.75. Exactly -1 gives 1, the end of the clip and not its start.
    if (loop && reverse)
        f += 1.0f;
    // signbit also counts -0.0 as backwards, and AdvanceLoopCycles tests the speed in the same
    // way.
    const float n = std::signbit(speed) ? 1.0f - f : f;
    float t = start + d * n;
    // Frames are counted from second 0 and not from start: at 30 per second, 0.51 becomes 15.3,
    // then 15, then 0.5.
    if (quantise)
        t = std::round(t * sampleRate) / sampleRate;
    // The fraction is taken again from the snapped time so that loop blending matches the frame
    // shown. Snapping can step just outside [start, stop], hence the clamp.
    normalizedOut = quantise ? std::clamp((t - start) / d, 0.0f, 1.0f) : n;
    return t;
}

xform XformPower(const xform& d, int32_t n)
{
    // By squaring: a step over many cycles costs their binary digits, not their count.
    xform result;
    // For n = 5, binary 101, the result takes d and then d^4 while square runs through d, d^2 and
    // d^4. Powers of one transform commute, so the order of the products does not matter.
    xform square = WithUnitScale(d);
    for (uint32_t bits = n > 0 ? uint32_t(n) : 0u; bits != 0; bits >>= 1)
    {
        if (bits & 1u)
            result = WithUnitScale(XformMul(result, square));
        square = WithUnitScale(XformMul(square, square));
    }
    return result;
}

xform AdvanceLoopCycles(const xform& x, const xform& start, const xform& stop, int32_t n, float speed)
{
    if (n == 0)
        return x;
    // The frames run from start to stop when the cycle count and the speed have the same sign. One
    // more cycle at negative speed therefore moves from stop to start.
    const bool back = (n < 0) != std::signbit(speed);
    const xform& from = back ? stop : start;
    const xform& to = back ? start : stop;
    const float4 conj = QuaternionConjugate(from.q);
    const float4 toScale = ToFloat4(to.s);
    // An axis on which the target frame has practically no scale drops the source's offset on that
    // axis.
    const float4 kept{ std::fabs(toScale.x) < 1e-9f ? 0.0f : 1.0f, std::fabs(toScale.y) < 1e-9f ? 0.0f : 1.0f, std::fabs(toScale.z) < 1e-9f ? 0.0f : 1.0f,
                       std::fabs(toScale.w) < 1e-9f ? 0.0f : 1.0f };
    const float4 inner = QuaternionRotate(conj, -ToFloat4(from.t)) * kept;
    // This is to * inverse(from), the move that carries one end of the clip onto the other.
    const xform cycle = XformOf(ToFloat4(to.t) + QuaternionRotate(to.q, inner), QuaternionMultiply(to.q, conj), float4{ 1, 1, 1, 1 });
    // abs(INT32_MIN) would overflow, so that count is cut to INT32_MAX.
    const int32_t count = n == INT32_MIN ? INT32_MAX : std::abs(n);
    // The move is applied from the left, in the clip's root space: with z going from 0 to 2 over
    // the clip, x at 0.5 after 3 cycles is at 6.5.
    return XformMul(XformPower(cycle, count), x);
}

void ApplyMotionOffset(xform& x, const float4& dT, const float4& dQ, const xform& ref, bool lockRotation, bool lockY, bool lockXZ)
{
    // dQ turns only the rotation; the position is shifted by dT and not swung around the origin.
    // Locks come last and overwrite the offset result.
    x.t = ToFloat3(ToFloat4(x.t) + dT);
    x.q = QuaternionNormalize(QuaternionMultiply(dQ, x.q));
    if (lockRotation)
        x.q = ref.q;
    if (lockY)
        x.t.y = ref.t.y;
    if (lockXZ)
    {
        x.t.x = ref.t.x;
        x.t.z = ref.t.z;
    }
}

void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipInput& input, const float* previousValues, const float* currentValues,
                            const GenericRootInput* generic, MotionOutput& motion, RootMotionState& state, bool humanoid, uint32_t flags)
{
    // Both outputs are reset before the early return, so a clip with no motion source leaves no
    // values from an earlier call.
    MotionOutputReset(motion);
    state = RootMotionState();
    const bool readCurves = (flags & kRootMotionIgnoreCurves) == 0;
    const bool hasMotion = readCurves && HasMotionCurves(constant);
    const bool hasRoot = readCurves && HasRootCurves(constant);
    const bool fromCurves = hasMotion || hasRoot;
    // Past this point generic is not null whenever fromCurves is false, which the uses of it below
    // rely on.
    if (!fromCurves && generic == nullptr)
        return;
    const bool rootOnly = hasRoot && !hasMotion;
    // Mirroring in the clip and in the input cancel each other out.
    const bool mirrorDiffers = (constant.m_Mirror != 0) != (input.m_IsMirrored != 0);
    const bool loop = ((flags >> kRootMotionLoopShift) & 0xFFu) != 0;
    const ClipTimes times = TimesOf(constant, input, loop);

    const xform previousRoot = ReadXform(constant, previousValues, kBindingRoot);
    const xform currentRoot = ReadXform(constant, currentValues, kBindingRoot);
    xform previousFeet[2], currentFeet[2];
    if (humanoid)
    {
        previousFeet[0] = ReadXform(constant, previousValues, kLeftFootGoal);
        previousFeet[1] = ReadXform(constant, previousValues, kRightFootGoal);
        currentFeet[0] = ReadXform(constant, currentValues, kLeftFootGoal);
        currentFeet[1] = ReadXform(constant, currentValues, kRightFootGoal);
    }

    // The bound transform stores previous, current, stop and start in that order, while Frames
    // wants start, stop, previous and current, hence the indices 3, 2, 0, 1.
    Frames f;
    if (hasMotion)
        f = Frames{ ReadStartXform(constant, kBindingMotion), ReadStopXform(constant, kBindingMotion), ReadXform(constant, previousValues, kBindingMotion),
                    ReadXform(constant, currentValues, kBindingMotion) };
    else if (hasRoot)
        f = RootCurveFrames(constant, previousRoot, currentRoot, previousFeet, currentFeet, humanoid, motion);
    else
        f = Frames{ generic->m_X[3], generic->m_X[2], generic->m_X[0], generic->m_X[1] };

    // The body root in its motion frame, corrected toward the start when the loop is blended.
    xform previousBody = fromCurves ? XformInvMul(f.previous, previousRoot) : previousRoot;
    // Without curves the body root stays as read and is not made relative to the bound transform.
    xform currentBody = fromCurves ? XformInvMul(f.current, currentRoot) : currentRoot;
    if (loop && constant.m_LoopBlend)
    {
        // Both ends are taken in their own motion frames, so travel over the clip does not count
        // as mismatch; only the body's difference within the frame does.
        const xform atStart = WithUnitScale(XformInvMul(f.start, constant.m_StartX));
        const xform atStop = WithUnitScale(XformInvMul(f.stop, constant.m_StopX));
        const xform mismatch = RelativeTo(atStop, atStart);
        currentBody = LoopBlendBody(currentBody, mismatch, times.normalized);
        previousBody = LoopBlendBody(previousBody, mismatch, times.previousNormalized);
        if (humanoid)
            for (int foot = 0; foot < 2; ++foot)
            {
                // The goal deltas apply to feet still relative to the body, so this has to come
                // before the feet are moved into the motion frame below.
                const xform& goal = constant.m_DeltaPose.m_GoalArray[foot].m_X;
                currentFeet[foot] = XformMul(currentFeet[foot], XformScale(goal, times.normalized));
                previousFeet[foot] = XformMul(previousFeet[foot], XformScale(goal, times.previousNormalized));
            }
    }
    if (humanoid)
        for (int foot = 0; foot < 2; ++foot)
        {
            currentFeet[foot] = XformMul(currentBody, currentFeet[foot]);
            previousFeet[foot] = XformMul(previousBody, previousFeet[foot]);
        }

    // The motion over the interval, across the loop boundaries crossed.
    xform advanced = f.current;
    // Stays as constructed when a clip that does not loop is evaluated twice at one time.
    xform delta;
    if (loop)
    {
        // Going from 0.9 to 1.1 crosses one boundary. If z runs from 0 to 2, the frames are at 1.8
        // and 0.2; one cycle added makes 2.2 and a delta of 0.4 instead of -1.6.
        advanced = AdvanceLoopCycles(f.current, f.start, f.stop, CycleCount(times.cycles - times.previousCycles), input.m_Speed);
        delta = RelativeTo(f.previous, advanced);
    }
    else if (input.m_PrevNormalizedTime != input.m_NormalizedTime)
        delta = RelativeTo(f.previous, f.current);
    float4 r = QuaternionTangentForm(delta.q);
    // Root curves drive yaw only, and a locked part must give exactly zero whatever rounding the
    // cycle product left. Clearing x and z of the tangent form and normalizing again keeps just
    // the turn about y.
    if (rootOnly)
    {
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0;
        r = float4{ 0, constant.m_LoopBlendOrientation ? 0.0f : r.y, 0, 0 };
    }
    float4 deltaT = ToFloat4(delta.t);
    float4 deltaQ = QuaternionNormalize(float4{ r.x, r.y, r.z, 1 });

    // Saved here because the current frame is moved by whole cycles and the frames are mirrored
    // further down, and these three are meant as they lie within the clip.
    state.m_LocalMotionX = f.current;
    state.m_StopMotionX = f.stop;
    state.m_StartMotionX = f.start;
    state.m_HasPositionCurves = fromCurves ? 1 : generic->m_HasPosition;
    state.m_HasRotationCurves = fromCurves ? 1 : generic->m_HasRotation;
    // The delta is already taken, so this changes only the reported frame. A speed of 0 leaves the
    // direction to the sign of the cycle count.
    if (loop && input.m_AccumulateLoops)
        f.current = AdvanceLoopCycles(f.current, f.start, f.stop, CycleCount(times.cycles), 0.0f);

    // The delta and the feet have to flip together, or FootDelta would mix both sides. The
    // previous body is left out because its feet are already placed and it is not read again.
    if (humanoid && mirrorDiffers)
    {
        deltaT = deltaT * kMirrorPosition;
        deltaQ = deltaQ * kMirrorRotation;
        for (xform* x : { &f.current, &f.start, &f.stop, &currentBody, &currentFeet[0], &currentFeet[1], &previousFeet[0], &previousFeet[1] })
            Mirror(*x);
    }

    // Turns clip cycles into playback seconds: 0.1 of a cycle in a 2 s clip at speed 2 is 0.1 s.
    motion.m_DeltaTime = input.m_Speed == 0.0f
        ? 0.0f
        : (input.m_NormalizedTime - input.m_PrevNormalizedTime) * (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.m_Speed);
    motion.m_DeltaT = deltaT;
    motion.m_DeltaQ = deltaQ;
    state.m_BodyX = currentBody;
    motion.m_LeftFootGoalX = currentFeet[0];
    motion.m_RightFootGoalX = currentFeet[1];
    state.m_MotionX = input.m_RootRelativeToStart ? XformInvMul(f.start, f.current) : f.current;

    // FootDelta divides by the time step, so the feet get no deltas or speeds when it is 0.
    if (motion.m_DeltaTime != 0.0f && humanoid)
    {
        const float4 deltaS = loop ? ToFloat4(advanced.s) * SafeReciprocal(ToFloat4(f.previous.s)) : float4{ 1, 1, 1, 1 };
        FootDelta(previousFeet[0], currentFeet[0], deltaT, deltaQ, deltaS, motion.m_DeltaTime, motion.m_LeftFootDeltaX, motion.m_LeftFootSpeedT,
                  motion.m_LeftFootSpeedQ);
        FootDelta(previousFeet[1], currentFeet[1], deltaT, deltaQ, deltaS, motion.m_DeltaTime, motion.m_RightFootDeltaX, motion.m_RightFootSpeedT,
                  motion.m_RightFootSpeedQ);
    }
}

HumanPose& EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipInput& input, const float* currentValues, const RootMotionState& state,
                                 HumanPose& pose, bool loop)
{
    float normalized, cycles;
    ComputeClipTime(loop, normalized, cycles, input.m_NormalizedTime < 0.0f, input.m_NormalizedTime, constant.m_StartTime, constant.m_StopTime,
                    constant.m_CycleOffset + input.m_CycleOffset, input.m_Speed, input.m_SampleRate);
    ReadHumanPose(constant, currentValues, pose);
    if (loop && constant.m_LoopBlend)
    {
        HumanPose blend;
        HumanPoseClear(blend);
        // The fraction matches the one used for the body root, so pose and root reach the start
        // values together at the end of the loop.
        HumanPoseScale(blend, constant.m_DeltaPose, normalized);
        HumanPoseAdd(pose, pose, blend);
    }
    // Mirroring follows the blend because the delta pose is stored for the unmirrored clip.
    if ((constant.m_Mirror != 0) != (input.m_IsMirrored != 0))
        HumanPoseMirror(pose);
    // Set after the mirroring, since EvaluateClipRootMotion has already mirrored the body root and
    // a second flip would undo it.
    pose.m_RootX = state.m_BodyX;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = XformMul(state.m_BodyX, goal.m_X);
    return pose;
}
} // namespace orvane
