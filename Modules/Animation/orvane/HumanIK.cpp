/*
 * Bends a humanoid pose toward its look-at point and its four limb goals. The look-at turns spine,
 * head and eyes first; then each limb is stretched, solved for position and swung toward its hint,
 * and a second loop sets the end rotations. The local pose carries the result, while the global
 * pose is a working copy: a step turns a node there, writes the rotation back to local, and leaves
 * the nodes below stale until the chain is updated. The scratch pose serves the twist transfer
 * alone. Globals are not fully up to date on return, as the last step writes local rotations.
 */
#include "Modules/Animation/orvane/HumanIK.h"

#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// LookAtRotation subtracts the rotated axis from the eye, so these are the reverse of the look
// direction: a head looks along -y of its axes frame, an eye along +x.
const float4 kLookAlongY{ 0, 1, 0, 0 };
const float4 kLookAlongX{ -1, 0, 0, 0 };

// Null for a node without axes; otherwise a pointer into the skeleton's own array.
const Axes* AxesAt(const Skeleton& skeleton, int32_t node)
{
    const int32_t index = skeleton.m_Node[size_t(node)].m_AxesId;
    return index < 0 ? nullptr : &skeleton.m_AxesArray[size_t(index)];
}
// Identity stands in for missing axes, so such a node's axes frame is the node's own frame and the
// products below need no special case.
float4 PreOf(const Skeleton& skeleton, int32_t node)
{
    const Axes* axes = AxesAt(skeleton, node);
    return axes == nullptr ? kIdentityQuaternion : axes->m_PreQ;
}
float4 PostOf(const Skeleton& skeleton, int32_t node)
{
    const Axes* axes = AxesAt(skeleton, node);
    return axes == nullptr ? kIdentityQuaternion : axes->m_PostQ;
}
int32_t ParentNode(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[size_t(node)].m_ParentId;
}
float4 Position(const SkeletonPose& pose, int32_t node)
{
    return ToFloat4(pose.m_X[size_t(node)].t);
}
// The node's rotation in its axes frame.
float4 AxesRotation(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    // Multiplying by the conjugate of the same post rotation leads back to the node's rotation, as
    // the end of SolveHumanIK does.
    return QuaternionNormalize(QuaternionMultiply(global.m_X[size_t(node)].q, PostOf(skeleton, node)));
}

// The shortest turn taking direction from onto to; none when either is zero or they are opposite,
// which give no axis.
float4 ArcBetween(const float4& from, const float4& to)
{
    const float4 axis = Cross3(from, to);
    // Half-angle form without trigonometry: for unit vectors at 90 degrees the cross product has
    // length 1 and w is 0 + 1, which normalises to 0.707 and 0.707, a 90 degree turn.
    const float4 arc{ axis.x, axis.y, axis.z, Dot3(from, to) + Length3(from) * Length3(to) };
    return Dot4(arc, arc) > 1e-20f ? QuaternionNormalize(arc) : kIdentityQuaternion;
}

float4 Clamp01(const float4& v)
{
    return float4{ std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f), std::clamp(v.z, 0.0f, 1.0f), std::clamp(v.w, 0.0f, 1.0f) };
}

// a + (b - a) t, b taken in a's hemisphere, normalised.
float4 BlendRotation(const float4& a, const float4& b, float t)
{
    // q and -q are the same rotation; without the alignment the blend could run the long way round
    // or cancel to nearly zero.
    const float4 near = QuaternionAlign(b, a);
    return QuaternionNormalize(a + (near - a) * t);
}

// The arc cosine through the polynomial arc tangent.
float PolynomialAcos(float c)
{
    // The tangent is taken from |c| and negative cosines are mirrored afterwards: c = -0.5 gives
    // atan(0.866 / 0.5) = 60 degrees, then 180 - 60 = 120. The max keeps rounding from putting a
    // negative number under the root.
    const float a = PolynomialAtan(std::sqrt(std::max(0.0f, 1.0f - c * c)) / std::fabs(c));
    return c < 0.0f ? 3.14159265f - a : a;
}

// The interior angle at the middle of a triangle with sides u, v and the far side w.
float InteriorAngle(float u2, float v2, float w2, float uv)
{
    // Law of cosines on squared lengths, with uv the plain product of the two sides. Sides 1, 1
    // and 1 give 0.5, so 60 degrees. An unreachable far side of 3 gives -3.5, clamped to -1: a
    // straight limb.
    return PolynomialAcos(std::clamp((u2 + v2 - w2) / (2.0f * uv), -1.0f, 1.0f));
}

// The poses a step edits, with the chain updates and re-localisation it uses.
struct Chain
{
    // References only, so a Chain must not outlive the skeleton and poses it was made from.
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;
    // Globals from top down to node brought up to date.
    void Update(int32_t top, int32_t node) const { SkeletonPoseNodeLocalToGlobal(skeleton, local, global, node, top); }
    // The local rotation is derived against the parent's global one, which therefore has to be
    // current.
    void Relocal(int32_t node) const { SkeletonRotationGlobalToLocal(skeleton, global, local, node, node); }
    // r is a turn in global space, hence multiplied on the left. The nodes below keep their old
    // globals until Update runs.
    void Turn(int32_t node, const float4& r) const
    {
        float4& q = global.m_X[size_t(node)].q;
        q = QuaternionNormalize(QuaternionMultiply(r, q));
        Relocal(node);
    }
};

// Spreads the look-at over the body from the spine upward, each stage measuring afresh what the
// ones before it left over. The weight's lanes are x for the cone limit, y for the body, z for the
// head and w for the eyes.
class LookAtStage
{
public:
    LookAtStage(const Human& human, const Chain& chain) : m_Human(human), m_Chain(chain) {}

    // The globals from spine to head must be current on entry: the cone limit and the spine's turn
    // read them before any update is made here.
    void Run(const HumanPose& pose)
    {
        const int32_t head = Node(kHead), spine = Node(kSpine);
        if (head < 0 || spine < 0)
            return;
        const float4 w = Clamp01(pose.m_LookAtWeight);
        float4 target = ToFloat4(pose.m_LookAtPosition);
        if (w.x > 0.0f)
            target = ConeLimited(target, w.x);
        if (w.y > 0.0f)
            TurnBody(target, w.y);
        if (w.z > 0.0f)
            TurnHead(target, w.z);
        if (w.w > 0.0f)
            TurnEyes(target, w.w);
    }

private:
    int32_t Node(int32_t bone) const { return m_Human.m_BoneNode[bone]; }
    float4 HeadAxes() const { return AxesRotation(m_Chain.skeleton, m_Chain.global, Node(kHead)); }

    // Midway between the eyes, or the head's position without both.
    float4 EyePosition() const
    {
        const xform& head = m_Chain.global.m_X[size_t(Node(kHead))];
        const int32_t left = Node(kLeftEye), right = Node(kRightEye);
        const SkeletonPose* reference = m_Human.m_HumanSkeletonPose.Get();
        if (left < 0 || right < 0 || reference == nullptr)
            return ToFloat4(head.t);
        // These are local reference translations taken as offsets in the head's frame, so the
        // head's scale applies before its rotation.
        const float4 middle = (Position(*reference, left) + Position(*reference, right)) * 0.5f;
        return ToFloat4(head.t) + QuaternionRotate(head.q, middle * ToFloat4(head.s));
    }

    // A target outside the cone of (1 - weight) quarter turns about the look direction pulled
    // toward it.
    float4 ConeLimited(const float4& target, float weight) const
    {
        const float4 eye = EyePosition();
        const float4 f = target - eye;
        // The current look direction, made as long as the distance to the target so that the
        // limited target stays equally far away.
        const float4 v = QuaternionRotate(HeadAxes(), float4{ 0, -Length3(f), 0, 0 });
        float4 c = ArcBetween(v, f);
        // The same turn with w not negative, so that w can be compared as the cosine of half the
        // turn.
        if (c.w < 0.0f)
            c = -c;
        // Compared with a half-angle cosine: weight 0.5 gives 0.707, so targets more than 90
        // degrees off the look direction are pulled in, and weight 1 leaves no turn at all.
        const float d = std::cos((1.0f - weight) * 1.5707964f);
        if (d > c.w)
        {
            // d exceeds a c.w that is not negative, so the divisor is positive. At the rim g is 0
            // and the turn is unchanged; as c.w nears 0, g nears 1 and the turn fades to none, so
            // a target almost behind becomes one almost straight ahead.
            const float g = (d - c.w) / d;
            c = float4{ c.x * (1.0f - g), c.y * (1.0f - g), c.z * (1.0f - g), d + (1.0f - d) * g };
        }
        return eye + QuaternionRotate(c, v);
    }

    // The bone turned need not be the one that looks: spine and neck are turned by what the head's
    // eye point and axes require.
    void LookWith(int32_t node, const float4& eye, const float4& eyeAxes, const float4& axis, const float4& target, float weight) const
    {
        m_Chain.Turn(node, LookAtRotation(m_Chain.global.m_X[size_t(node)], eye, eyeAxes, axis, target, float4{ weight, 0, 0, 0 }));
    }

    void TurnBody(const float4& target, float weight) const
    {
        const struct
        {
            int32_t bone, above;
        } steps[] = { { kSpine, kChest }, { kChest, kUpperChest }, { kUpperChest, -1 } };
        for (const auto& step : steps)
        {
            const int32_t node = Node(step.bone);
            if (node < 0)
                continue;
            // Turning the bone below moved the head, so its position and axes must be rebuilt
            // before the next turn is measured. The spine comes first and uses the globals as they
            // arrived.
            if (step.bone != kSpine)
                m_Chain.Update(Node(kSpine), Node(kHead));
            // Half the weight while the next bone up is mapped, all of it otherwise. With all
            // three bones and weight 1 the shares are 0.5, 0.5 and 1, the last closing what
            // remains; a spine without a chest takes the full weight itself.
            const float share = step.above >= 0 && Node(step.above) >= 0 ? weight * 0.5f : weight;
            const int32_t head = Node(kHead);
            LookWith(node, Position(m_Chain.global, head), HeadAxes(), kLookAlongY, target, share);
        }
    }

    void TurnHead(const float4& target, float weight) const
    {
        const int32_t head = Node(kHead), neck = Node(kNeck);
        m_Chain.Update(Node(kSpine), head);
        if (neck >= 0)
            LookWith(neck, EyePosition(), HeadAxes(), kLookAlongY, target, weight * 0.5f);
        // Turning the head can also move the point between the eyes, so the aim is measured again
        // on each pass. The weight is squared: 0.5 gives a share of 0.25 per pass, 1 the full
        // turn.
        for (int i = 0; i < 3; ++i)
        {
            LookWith(head, EyePosition(), HeadAxes(), kLookAlongY, target, weight * weight);
            m_Chain.Update(head, head);
        }
    }

    void TurnEyes(const float4& target, float weight) const
    {
        for (int32_t bone : { kLeftEye, kRightEye })
        {
            const int32_t eye = Node(bone);
            if (eye < 0)
                continue;
            // Brings in the body and head turns, so an eye makes up just what they left.
            m_Chain.Update(Node(kSpine), eye);
            LookWith(eye, Position(m_Chain.global, eye), AxesRotation(m_Chain.skeleton, m_Chain.global, eye), kLookAlongX, target, weight);
        }
    }

    const Human& m_Human;
    const Chain& m_Chain;
};

struct LimbNodes
{
    int32_t top, middle, end;
};
// Fills limb even when it returns false, with -1 for the bones that are unmapped.
bool GoalLimb(const Human& human, int32_t goal, LimbNodes& limb)
{
    limb = LimbNodes{ human.m_BoneNode[kGoalBones[goal][1]], human.m_BoneNode[kGoalBones[goal][2]], human.m_BoneNode[kGoalBones[goal][3]] };
    return limb.top >= 0 && limb.middle >= 0 && limb.end >= 0;
}
} // namespace

// Returns a global turn to multiply onto the bone's rotation, not the new rotation itself; of
// weight, x alone is read.
float4 LookAtRotation(const xform& bone, const float4& eye, const float4& eyeAxes, const float4& lookAxis, const float4& target, const float4& weight)
{
    const float d = Length3(target - eye);
    // The point now looked at, at the target's distance. The arc is measured from the bone's
    // position rather than the eye because the bone turns about its own origin. With both at the
    // origin looking along +z and the target at (2, 0, 0), current is (0, 0, 2) and the turn is 90
    // degrees about y.
    const float4 current = eye - QuaternionRotate(eyeAxes, lookAxis * d);
    const float4 arc = ArcBetween(current - ToFloat4(bone.t), target - ToFloat4(bone.t));
    return QuaternionWeight(arc, weight.x);
}

// Needs current globals from top to end and changes local translations alone, so the caller must
// update the chain afterwards. The scaling is done in place: a second call on the same pose would
// stretch it further.
void StretchLimb(const Skeleton&, int32_t top, int32_t middle, int32_t end, const float4& target, const float4& stretch, SkeletonPose& local,
                 SkeletonPose& global)
{
    const float h = stretch.x;
    const float length = Length3(Position(global, middle) - Position(global, top)) + Length3(Position(global, end) - Position(global, middle));
    if (h <= 0.0f || length <= 0.0f)
        return;
    const float ratio = Length3(target - Position(global, top)) / length;
    // Written as a negated test so that a ratio that is not a number returns as well.
    if (!(ratio > 1.0f - h))
        return;
    // Eases in quadratically around full reach. With h = 0.05 it starts at ratio 0.95; ratio 1
    // gives k = 0.5 and factor 1.0125, and from 1.05 on the factor stays at 1.05.
    const float k = std::clamp((ratio - (1.0f - h)) / (2.0f * h), 0.0f, 1.0f);
    const float factor = 1.0f + h * k * k;
    for (int32_t node : { middle, end })
        local.m_X[size_t(node)].t = ToFloat3(ToFloat4(local.m_X[size_t(node)].t) * factor);
}

// Bends the middle joint until the limb spans the goal's distance, then turns the top so the end
// points at the goal. Globals from a to c must be current on entry; on return the local pose holds
// the result and the caller has to update the chain.
void SolveTwoBoneIK(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const xform& goal, SkeletonPose& local, SkeletonPose& global,
                    float weight)
{
    const Chain chain{ skeleton, local, global };
    // Kept because both rotations are overwritten below and the weighted blends need the
    // originals.
    const float4 topBefore = local.m_X[size_t(a)].q, middleBefore = local.m_X[size_t(b)].q;
    const float4 m = BoneRotationToMuscles(skeleton, local, b);
    // The solve starts from an altered middle joint: its y muscle is dropped and z cut to nine
    // tenths, so 0.5 becomes 0.45.
    MusclesToBoneRotation(skeleton, local, float4{ m.x, 0, 0.9f * m.z, 0 }, b);
    chain.Update(b, c);

    const float4 goalT = ToFloat4(goal.t);
    const float4 u = Position(global, b) - Position(global, a), v = Position(global, c) - Position(global, b);
    const float4 n = Cross3(u, v);
    // A straight limb has no plane to bend in: only the aim below turns it.
    if (Dot3(n, n) > 1e-12f)
    {
        const float u2 = Dot3(u, u), v2 = Dot3(v, v), uv = std::sqrt(u2 * v2);
        const float4 reach = Position(global, c) - Position(global, a), wanted = goalT - Position(global, a);
        // Both angles come from lengths alone; the goal's direction is left to the aim below. A
        // positive delta about u x v adds bend: 120 degrees now and 90 wanted turn the middle by
        // 30.
        const float delta = InteriorAngle(u2, v2, Dot3(reach, reach), uv) - InteriorAngle(u2, v2, Dot3(wanted, wanted), uv);
        const float4 axis = n * (1.0f / Length3(n));
        const float s = std::sin(0.5f * delta);
        float4& middleGlobal = global.m_X[size_t(b)].q;
        middleGlobal = QuaternionNormalize(QuaternionMultiply(float4{ axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * delta) }, middleGlobal));
        SkeletonPoseNodeGlobalToLocal(skeleton, global, local, b, b);
    }
    // The end has to be placed again from the blended bend, since the aim uses its position.
    local.m_X[size_t(b)].q = BlendRotation(middleBefore, local.m_X[size_t(b)].q, weight);
    chain.Update(b, c);

    float4& topGlobal = global.m_X[size_t(a)].q;
    topGlobal = QuaternionNormalize(QuaternionMultiply(ArcBetween(Position(global, c) - Position(global, a), goalT - Position(global, a)), topGlobal));
    SkeletonPoseNodeGlobalToLocal(skeleton, global, local, a, a);
    const float keep = 1.0f - weight;
    // The old rotation fades with the fourth power: at weight 0.5 just 0.0625 of it is kept, at
    // weight 0 all of it.
    local.m_X[size_t(a)].q = BlendRotation(local.m_X[size_t(a)].q, topBefore, keep * keep * keep * keep);
}

// Swings the limb about the line from top to end. Both arms of the turn are perpendicular to that
// line, so the end keeps its place while the middle moves toward the hint's side.
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint, SkeletonPose& local, SkeletonPose& global,
                   float weight, float threshold)
{
    const float4 origin = Position(global, top);
    const float4 span = Position(global, end) - origin;
    const float spanLength = Length3(span);
    if (spanLength <= 0.0f)
        return;
    const float4 axis = span * (1.0f / spanLength);
    auto across = [&](const float4& p) { return p - axis * Dot3(p, axis); };
    const float4 bend = across(Position(global, middle) - origin), toward = across(hint - origin);
    const float g = Length3(bend);
    if (g <= 0.0f || Length3(toward) <= 0.0f)
        return;
    const float limb = Length3(Position(global, middle) - origin) + Length3(Position(global, end) - Position(global, middle));
    const float l = limb * threshold;
    if (!(g > l))
        return;
    // Fades the hint in as the limb bends, because a nearly straight limb has no reliable bend
    // direction. For a limb of length 1 and threshold 0.05, a middle 0.04 off the line does
    // nothing, 0.075 gives half the weight, and beyond 0.1 the full weight applies.
    const float s = g > 2.0f * l ? weight : weight * (1.0f - (2.0f * l - g) / l);
    float4& q = global.m_X[size_t(top)].q;
    q = QuaternionNormalize(QuaternionMultiply(QuaternionWeight(ArcBetween(bend, toward), s), q));
    SkeletonPoseNodeGlobalToLocal(skeleton, global, local, top, top);
}

// target is the end node's global rotation, not one in its axes frame. The global rotation of the
// end's parent must be current, as the local one is derived from it.
void ApplyGoalRotation(const Human& human, const float4& target, int32_t goal, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    const int32_t end = human.m_BoneNode[kGoalBones[goal][3]];
    if (skeleton == nullptr || end < 0)
        return;
    const int32_t parent = ParentNode(*skeleton, end);
    const float4 parentQ = parent < 0 ? kIdentityQuaternion : global.m_X[size_t(parent)].q;
    local.m_X[size_t(end)].q = QuaternionNormalize(QuaternionMultiply(QuaternionConjugate(parentQ), target));
    MoveEndTwistToMiddle(human, local, scratch, kGoalBones[goal][2], kGoalBones[goal][3], 1, 0.05f);
}

// Lets the middle bone take over the end bone's twist while the end keeps its orientation in space
// and the middle its main axis. Both bones need axes. Threshold is in degrees, and scratch has its
// rotations overwritten.
void MoveEndTwistToMiddle(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int32_t middleBone, int32_t endBone, int32_t passes,
                          float threshold)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    const int32_t a = human.m_BoneNode[middleBone], b = human.m_BoneNode[endBone];
    if (skeleton == nullptr || a < 0 || b < 0 || AxesAt(*skeleton, a) == nullptr || AxesAt(*skeleton, b) == nullptr)
        return;
    const int32_t above = ParentNode(*skeleton, a), parentOfEnd = ParentNode(*skeleton, b);
    // The local rotation with no turn in the axes frame: pre times the conjugate of post makes the
    // product p below the identity.
    const float4 restA = QuaternionNormalize(QuaternionMultiply(PreOf(*skeleton, a), QuaternionConjugate(PostOf(*skeleton, a))));
    const float4 restB = QuaternionNormalize(QuaternionMultiply(PreOf(*skeleton, b), QuaternionConjugate(PostOf(*skeleton, b))));
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        // Makes the space above the middle bone the common frame, so the middle's scratch rotation
        // is relative to that node and d can be applied directly to the local one.
        if (above >= 0)
            scratch.m_X[size_t(above)].q = kIdentityQuaternion;
        SkeletonRotationLocalToGlobal(*skeleton, local, scratch, b, a);
        const float4 middleBefore = local.m_X[size_t(a)].q, endOrientation = scratch.m_X[size_t(b)].q;

        const float4 p = QuaternionNormalize(
            QuaternionMultiply(QuaternionMultiply(QuaternionConjugate(PreOf(*skeleton, b)), local.m_X[size_t(b)].q), PostOf(*skeleton, b)));
        // In tangent form x is the tangent of half the twist: 0.1 gives about 11.4 degrees. It is
        // measured again on each pass, so the loop ends early once little is left.
        const float twistDegrees = std::fabs(2.0f * std::atan(QuaternionTangentForm(p).x)) * 57.29578f;
        if (twistDegrees < threshold)
            return;

        local.m_X[size_t(a)].q = restA;
        local.m_X[size_t(b)].q = restB;
        SkeletonRotationLocalToGlobal(*skeleton, local, scratch, b, a);
        // The turn that would carry the end from rest to its wanted orientation; given to the
        // middle, it brings the twist along with unwanted swing.
        const float4 d = QuaternionMultiply(endOrientation, QuaternionConjugate(scratch.m_X[size_t(b)].q));
        local.m_X[size_t(a)].q = QuaternionNormalize(QuaternionMultiply(d, local.m_X[size_t(a)].q));
        // Takes the swing out again by restoring the old main axis direction; without it the limb
        // would point elsewhere and the end would leave its goal.
        local.m_X[size_t(a)].q = KeepBoneMainAxis(*skeleton, middleBefore, local.m_X[size_t(a)].q, a);
        SkeletonRotationLocalToGlobal(*skeleton, local, scratch, b, a);
        scratch.m_X[size_t(b)].q = endOrientation;
        const float4 parentQ = parentOfEnd < 0 ? kIdentityQuaternion : scratch.m_X[size_t(parentOfEnd)].q;
        // Relative to the end's direct parent, which may be a node between the two bones rather
        // than the middle itself.
        local.m_X[size_t(b)].q = QuaternionNormalize(QuaternionMultiply(QuaternionConjugate(parentQ), endOrientation));
    }
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr)
        return;
    const Chain chain{ *skeleton, local, global };
    LookAtStage(human, chain).Run(pose);

    const int32_t hips = human.m_BoneNode[kHips];
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        LimbNodes limb;
        if (!GoalLimb(human, goal, limb))
            continue;
        const HumanGoal& g = pose.m_GoalArray[goal];
        if (g.m_WeightT > 0.0f)
        {
            const float u = std::min(g.m_WeightT, 1.0f);
            // Starts at the hips because the look-at may have turned the spine, which carries the
            // arms.
            chain.Update(hips, limb.end);
            const float4 endT = Position(global, limb.end);
            // The weighted target decides the stretch alone; the solver gets the full goal and
            // applies the weight in its own blends.
            const float4 target = endT + (ToFloat4(g.m_X.t) - endT) * u;
            // Goals 0 and 1 are the legs. The factor is scaled by the weight too: 0.05 at half
            // weight allows a stretch of 2.5 percent at most.
            const float factor = goal < 2 ? human.m_LegStretch : human.m_ArmStretch;
            StretchLimb(*skeleton, limb.top, limb.middle, limb.end, target, float4{ u * factor, 0, 0, 0 }, local, global);
            chain.Update(limb.top, limb.end);
            SolveTwoBoneIK(*skeleton, limb.top, limb.middle, limb.end, g.m_X, local, global, u);
        }
        if (g.m_HintWeightT > 0.0f)
        {
            chain.Update(limb.top, limb.end);
            ApplyLimbHint(*skeleton, limb.top, limb.middle, limb.end, ToFloat4(g.m_HintT), local, global, std::min(g.m_HintWeightT, 1.0f), 0.05f);
        }
    }

    // A separate loop after the position solves, since turning a limb carries its end along and
    // would undo a rotation set earlier.
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        LimbNodes limb;
        const HumanGoal& g = pose.m_GoalArray[goal];
        if (!(g.m_WeightR > 0.0f) || !GoalLimb(human, goal, limb))
            continue;
        chain.Update(hips, limb.end);
        const float4 post = PostOf(*skeleton, limb.end);
        // Blended in the axes frame, in which the goal's rotation is given; the conjugate of post
        // then turns the result into the node rotation ApplyGoalRotation expects.
        const float4 blended = BlendRotation(AxesRotation(*skeleton, global, limb.end), g.m_X.q, std::min(g.m_WeightR, 1.0f));
        ApplyGoalRotation(human, QuaternionNormalize(QuaternionMultiply(blended, QuaternionConjugate(post))), goal, local, global, scratch);
    }
}
} // namespace orvane
