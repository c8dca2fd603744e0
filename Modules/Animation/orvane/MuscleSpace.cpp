/*
 * Converts bone rotations to muscle values and back, and builds the per-bone axes both directions
 * rely on. SetupBoneAxes writes limits, signs, type and the m_PreQ and m_PostQ frames into the
 * skeleton. BoneRotationToMuscles carries a local rotation into that frame, splits it into three
 * angles by type and scales them by the limits, while MusclesToBoneRotation builds a rotation in
 * the frame and carries it back out. The axes must therefore be filled before either conversion or
 * KeepBoneMainAxis uses them; nodes without axes take a separate path. The bone tables and the
 * subtree masses stand on their own.
 */
#include "Modules/Animation/orvane/MuscleSpace.h"

#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Runtime/Math/EulerAngles.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// Each parent has a smaller index than its child, which ComputeSubtreeMass relies on. The hips are
// the root, with -1.
const int32_t kBoneParents[kHumanBoneCount] = { -1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 10, 9, 9, 12, 13, 14, 15, 16, 17, 5, 6, 11, 11, 11 };
const float kBoneMasses[kHumanBoneCount] = { 12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 12, 12, 1, 4, 0.5f, 0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0 };

// Scales an angle so that the lower limit becomes -1 and the upper 1, each side by its own limit:
// with limits -80 and 40, -40 gives -0.5 and 20 gives 0.5. A limit of zero yields 0, and a limit
// on the wrong side of zero passes the angle through. Angles beyond a limit are not clamped and go
// past 1.
float Project(float a, float lower, float upper)
{
    if (a < 0.0f)
        return lower < 0.0f ? -a / lower : (lower > 0.0f ? a : 0.0f);
    return upper > 0.0f ? a / upper : (upper < 0.0f ? a : 0.0f);
}

// Inverse of Project for limits on their proper sides: -0.5 with a lower limit of -80 gives -40. A
// side whose limit is zero stays 0.
float Unproject(float m, float lower, float upper)
{
    if (m < 0.0f)
        return lower < 0.0f ? -m * lower : (lower > 0.0f ? m : 0.0f);
    return upper > 0.0f ? m * upper : (upper < 0.0f ? m : 0.0f);
}

// Components whose sign has its sign bit set are negated.
float4 ApplySign(const float4& v, const float4& sign)
{
    // Tests the sign bit instead of multiplying, so a sign component of 0 leaves the value as it
    // is and does not erase it.
    auto s = [](float value, float sgn) { return std::signbit(sgn) ? -value : value; };
    return float4{ s(v.x, sign.x), s(v.y, sign.y), s(v.z, sign.z), s(v.w, sign.w) };
}

const Axes* AxesOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t index = skeleton.m_Node[size_t(node)].m_AxesId;
    return index < 0 ? nullptr : &skeleton.m_AxesArray[size_t(index)];
}

// The half-angle tangent of a muscle's angle: wrapped, halved, clamped short of a quarter turn.
float HalfAngleTangent(float angle)
{
    // A full half turn would put the tangent at its pole, so the clamp keeps the result finite.
    return PolynomialTan(std::clamp(WrapAngle(angle) * 0.5f, -1.5707954f, 1.5707954f));
}

// The rotated x axis, that is the first column of the rotation matrix; this form needs a unit
// quaternion.
float4 XAxisOf(const float4& q)
{
    return float4{ 1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y), 0 };
}

// Needs a vector that is not zero; SetupBoneAxes tests the length before it calls this.
float4 Normalize3(const float4& v)
{
    return v * (1.0f / Length3(v));
}

// The unit quaternion of the rotation whose matrix columns are x, y and z.
float4 FrameQuaternion(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // The signs of the diagonal pick the component to build from, so that its term, such as 1 +
    // m00 + m11 + m22, is at least 1. Building from a component near zero would lose precision in
    // the normalisation.
    if (m00 >= 0.0f)
        q = m11 + m22 >= 0.0f ? float4{ m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22 } : float4{ 1 + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12 };
    else
        q = m11 - m22 >= 0.0f ? float4{ m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20 } : float4{ m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01 };
    return QuaternionNormalize(q);
}

float4 CodedAxis(int32_t code)
{
    switch (code)
    {
        case 1: return float4{ 1, 0, 0, 0 };
        case 2: return float4{ 0, 1, 0, 0 };
        case 3: return float4{ 0, 0, 1, 0 };
        case -1: return float4{ -1, 0, 0, 0 };
        case -2: return float4{ 0, -1, 0, 0 };
        // Reached by every code not listed, so 0 must be sorted out by the caller.
        default: return float4{ 0, 0, -1, 0 };
    }
}
} // namespace

int32_t GetHumanBoneParent(int32_t bone) { return kBoneParents[bone]; }
float GetHumanBoneMass(int32_t bone) { return kBoneMasses[bone]; }

float ComputeSubtreeMass(int32_t bone, float* output)
{
    float mass = kBoneMasses[bone];
    // Starts after the bone because children have larger indices. For the left upper leg the sum
    // is 10 + 4 + 0.8 + 0.2 = 15, and output also receives 5, 1 and 0.2 for the bones below it.
    // Entries outside the subtree are not written.
    for (int32_t child = bone + 1; child < kHumanBoneCount; ++child)
        if (kBoneParents[child] == bone)
            mass += ComputeSubtreeMass(child, output);
    output[bone] = mass;
    return mass;
}

float4 LimitProject(const float4& a, const float4& lower, const float4& upper)
{
    return float4{ Project(a.x, lower.x, upper.x), Project(a.y, lower.y, upper.y), Project(a.z, lower.z, upper.z), Project(a.w, lower.w, upper.w) };
}

float4 LimitUnproject(const float4& m, const float4& lower, const float4& upper)
{
    return float4{ Unproject(m.x, lower.x, upper.x), Unproject(m.y, lower.y, upper.y), Unproject(m.z, lower.z, upper.z), Unproject(m.w, lower.w, upper.w) };
}

float4 BoneRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const float4& q = local.m_X[size_t(node)].q;
    const Axes* axes = AxesOf(skeleton, node);
    // Without axes the muscles are the quaternion divided by w, which MusclesToBoneRotation undoes
    // by normalising (x, y, z, 1). A w near zero is replaced to keep the division finite.
    if (axes == nullptr)
        return q * (1.0f / (std::fabs(q.w) < 1e-6f ? 1e-6f : q.w));
    // Undoes the m_PreQ * r * conjugate(m_PostQ) product of MusclesToBoneRotation, leaving the
    // rotation within the muscle frame.
    const float4 p = QuaternionNormalize(QuaternionMultiply(QuaternionMultiply(QuaternionConjugate(axes->m_PreQ), q), axes->m_PostQ));
    float4 angles;
    if (axes->m_Type == 3)
    {
        const Vector4f euler = QuaternionToEuler4(Vector4f{ p.x, p.y, p.z, p.w }, kOrderXYZ);
        angles = float4{ euler.x, euler.y, euler.z, 0 };
    }
    else
    {
        const float4 v = QuaternionTangentForm(p);
        // At least 1, so the divisions below cannot fail. They solve the type's product for its
        // tangents: for type 1 the tangents (1, 0.5, 0) compose to (1, 0.5, -0.5), and with d = 2
        // this returns y = (0.5 + 0.5) / 2 = 0.5 and z = (-0.5 + 0.5) / 2 = 0.
        const float d = 1.0f + v.x * v.x;
        float4 t = v;
        if (axes->m_Type == 1)
            t = float4{ v.x, (v.y - v.x * v.z) / d, (v.z + v.x * v.y) / d, 0 };
        else if (axes->m_Type == 2)
            t = float4{ v.x, (v.y + v.x * v.z) / d, (v.z - v.x * v.y) / d, 0 };
        // The tangent is odd, so flipping its sign flips the angle. The same flip on the way back
        // cancels this one.
        t = ApplySign(t, axes->m_Sgn);
        angles = float4{ 2.0f * std::atan(t.x), 2.0f * std::atan(t.y), 2.0f * std::atan(t.z), 0 };
    }
    const float4 muscles = LimitProject(angles, axes->m_LimitMin, axes->m_LimitMax);
    return float4{ muscles.x, muscles.y, muscles.z, 0 };
}

void MusclesToBoneRotation(const Skeleton& skeleton, SkeletonPose& local, const float4& m, int32_t node)
{
    float4& q = local.m_X[size_t(node)].q;
    const Axes* axes = AxesOf(skeleton, node);
    if (axes == nullptr)
    {
        q = QuaternionNormalize(float4{ m.x, m.y, m.z, 1 });
        return;
    }
    float4 r;
    if (axes->m_Type == 3)
    {
        const float kTurnsPerRadian = 0.15915494f;
        // Half of each angle, in turns, as the sine and cosine helpers expect; the line below
        // composes z * y * x, so x acts first.
        const float hx = m.x * 0.5f * kTurnsPerRadian, hy = m.y * 0.5f * kTurnsPerRadian, hz = m.z * 0.5f * kTurnsPerRadian;
        const float cx = CosTurns(hx), sx = SinTurns(hx), cy = CosTurns(hy), sy = SinTurns(hy), cz = CosTurns(hz), sz = SinTurns(hz);
        r = float4{ sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz };
    }
    else
    {
        const float4 a = LimitUnproject(m, axes->m_LimitMin, axes->m_LimitMax);
        const float4 t = ApplySign(float4{ HalfAngleTangent(a.x), HalfAngleTangent(a.y), HalfAngleTangent(a.z), 0 }, axes->m_Sgn);
        // Type 1 is the swing (0, y, z, 1) times the twist (x, 0, 0, 1), type 2 the reverse order,
        // which changes only the sign of the cross terms. Other types use the three tangents
        // directly.
        if (axes->m_Type == 1)
            r = QuaternionNormalize(float4{ t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1 });
        else if (axes->m_Type == 2)
            r = QuaternionNormalize(float4{ t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1 });
        else
            r = QuaternionNormalize(float4{ t.x, t.y, t.z, 1 });
    }
    q = QuaternionNormalize(QuaternionMultiply(QuaternionMultiply(axes->m_PreQ, r), QuaternionConjugate(axes->m_PostQ)));
}

// Fills the axes of one node from its setup and the given global pose, and returns the new m_PreQ,
// or lengthFactor unchanged for a node without axes. Only the x component of lengthFactor is used.
float4 SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& global, const AxesSetup& setup, int32_t node, int32_t child, bool isLeft,
                     const float4& lengthFactor)
{
    const int32_t index = skeleton.m_Node[size_t(node)].m_AxesId;
    if (index < 0)
        return lengthFactor;
    Axes& axes = skeleton.m_AxesArray[size_t(index)];
    const float kRadiansPerDegree = 0.017453292f;
    axes.m_LimitMin = float4{ setup.m_LimitMinDegrees.x, setup.m_LimitMinDegrees.y, setup.m_LimitMinDegrees.z, 0 } * kRadiansPerDegree;
    axes.m_LimitMax = float4{ setup.m_LimitMaxDegrees.x, setup.m_LimitMaxDegrees.y, setup.m_LimitMaxDegrees.z, 0 } * kRadiansPerDegree;
    axes.m_LimitMin.w = axes.m_LimitMax.w = 0;
    const float4 sign{ setup.m_Sign.x, setup.m_Sign.y, setup.m_Sign.z, setup.m_Sign.w };
    // The right side mirrors the x and z angles and keeps y, so equal muscle values move both
    // sides symmetrically.
    axes.m_Sgn = sign * (isLeft ? float4{ 1, 1, 1, 1 } : float4{ -1, 1, -1, 0 });
    axes.m_Type = setup.m_Type;
    axes.m_Length = 1;
    float4 seed = setup.m_Seed;
    if (!isLeft)
        seed.w = -seed.w;

    // The frame: toward the child, else along the coded axis; without either, the identity (the
    // axes of no rotation at all would give every muscle a meaningless frame).
    const float4 hint = ToFloat4(setup.m_MainAxisHint);
    float4 x{ 1, 0, 0, 0 }, y{ 0, 1, 0, 0 }, z{ 0, 0, 1, 0 };
    const xform& at = global.m_X[size_t(node)];
    const float4 o = child >= 0 ? (ToFloat4(global.m_X[size_t(child)].t) - ToFloat4(at.t)) * lengthFactor.x : float4();
    // A child at the same position, or one straight along the hint, leaves a cross product without
    // direction; the frame then stays the identity.
    if (child >= 0 && Length3(o) > 1e-15f && Length3(Cross3(hint, o)) > 1e-15f)
    {
        x = Normalize3(o);
        y = Normalize3(Cross3(hint, o));
        // This order keeps the frame right-handed, which a quaternion requires. A child along y
        // with a hint along z gives x = (0, 1, 0), y = (-1, 0, 0) and z = (0, 0, 1).
        z = Cross3(x, y);
        axes.m_Length = std::fabs(lengthFactor.x) * Length3(o);
    }
    else
        axes.m_Length = std::fabs(lengthFactor.x);
    // A coded axis replaces the direction to the child but leaves the length found above.
    if (setup.m_AxisCode != 0)
    {
        const float4 u = CodedAxis(setup.m_AxisCode);
        if (Length3(Cross3(hint, u)) > 1e-15f)
        {
            x = u;
            y = Normalize3(Cross3(hint, u));
            z = Cross3(u, y);
        }
    }
    const float4 frame = FrameQuaternion(x, y, z);
    // The frame as seen from the node's own global rotation.
    axes.m_PostQ = QuaternionNormalize(QuaternionMultiply(QuaternionConjugate(at.q), frame));
    const int32_t parent = skeleton.m_Node[size_t(node)].m_ParentId;
    const float4 parentQ = parent < 0 ? kIdentityQuaternion : global.m_X[size_t(parent)].q;
    // With all muscles at zero the local rotation becomes m_PreQ * conjugate(m_PostQ), in which
    // the frame cancels: conjugate(parentQ) * seed * at.q. With an identity seed that is the
    // node's local rotation in the given pose.
    axes.m_PreQ = QuaternionNormalize(QuaternionMultiply(QuaternionMultiply(QuaternionConjugate(parentQ), seed), frame));
    return axes.m_PreQ;
}

// Turns current by the shortest arc that brings the bone's main axis back to where previous had
// it, so current only contributes its roll about that axis.
float4 KeepBoneMainAxis(const Skeleton& skeleton, const float4& previous, const float4& current, int32_t node)
{
    const Axes* axes = AxesOf(skeleton, node);
    if (axes == nullptr)
        return current;
    const float4 k = XAxisOf(QuaternionNormalize(QuaternionMultiply(previous, axes->m_PostQ)));
    const float4 y = XAxisOf(QuaternionNormalize(QuaternionMultiply(current, axes->m_PostQ)));
    const float4 axis = Cross3(y, k);
    // Cross product and 1 + cosine form a quaternion of twice the half angle's cosine in length,
    // so no arc cosine is needed. From (1, 0, 0) to (0, 1, 0) it is (0, 0, 1, 1), normalised a
    // quarter turn about z.
    const float4 arc = QuaternionNormalize(float4{ axis.x, axis.y, axis.z, Dot3(y, k) + Length3(y) * Length3(k) });
    return QuaternionNormalize(QuaternionMultiply(arc, current));
}
} // namespace orvane
