// The solver's kernels on records built from test constraints: the five kinds against numpy
// (tools/constraint-reference.py) on one scene with a rotated, non-uniformly scaled parent, then
// the degenerate and edge cases of each kind, and the helpers (the power polynomials, the
// shortest arc, the Euler conversion) against exact values.

#include "Modules/Animation/Constraints/ConstraintMath.h"
#include "Modules/Animation/Constraints/ConstraintSolveJob.h"
#include "Modules/Animation/Constraints/ConstraintTestScene.h"
#include "Modules/Animation/orvane/EulerToQuaternion.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Runtime/Math/EulerAngles.h"

#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"

#include <cstring>
#include <limits>
#include <random>

using orvane::float4;

namespace
{
// Compares two quaternions as rotations: q and -q turn a vector the same way, so when the dot
// product is negative the actual one is negated before the comparison by component.
void ExpectSameRotation(const float4& expected, const float4& actual, float tolerance)
{
    const float sign = orvane::Dot4(expected, actual) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((&expected.x)[i], sign * (&actual.x)[i], tolerance) << "component " << i;
}

// Compares x, y and z and leaves w out, so a w of 0 or 1 in either vector makes no difference.
void ExpectNear3(const float4& expected, const float4& actual, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((&expected.x)[i], (&actual.x)[i], tolerance) << "component " << i;
}

float4 Q(const Quaternionf& q)
{
    return float4{ q.x, q.y, q.z, q.w };
}

// Flags start at -1, a value no combination of the three result bits gives, so a solve that left
// them untouched would not pass for one that wrote 0.
struct Solved
{
    ConstraintResultTRS result;
    int32_t flags = -1;
};

// Runs the kernel directly on the calling thread, without a job, into a fresh default result.
Solved Solve(const ConstraintJobRecord& record)
{
    Solved solved;
    SolveConstraintRecord(record, solved.result, solved.flags);
    return solved;
}

// Keeps one target with a parent and two sources ready for each test. The record is a member, so
// it is built again before each solve that needs another constraint.
class ConstraintSolveJobTests : public ConstraintScene
{
protected:
    // The reference scene of tools/constraint-reference.py.
    void SetUp() override
    {
        // The parent is both rotated and unevenly scaled, so a solver that skipped either step on
        // the way into the target's space, or took them in the wrong order, would miss the
        // reference values.
        parent = &Make("P", nullptr, Vector3f(1, 2, 3), AxisAngle(Vector3f(0.3f, 0.8f, 0.5f), 40), Vector3f(2, 1.5f, 0.5f));
        target = &Make("T", parent, Vector3f(0.5f, -1, 2), AxisAngle(Vector3f(0, 0, 1), 30));
        s1 = &Make("S1", nullptr, Vector3f(4, -2, 1), AxisAngle(Vector3f(1, 0, 0), 70), Vector3f(2, 3, 0.5f));
        Transform& r = Make("R", nullptr, Vector3f(-1, 0, 2), AxisAngle(Vector3f(0, 1, 0), 90));
        // S2 hangs below R, so its world values have to be composed: R's turn about y leaves (0,
        // 1, 0) as it is, and the world position is (-1, 0, 2) + (0, 1, 0) = (-1, 1, 2).
        s2 = &Make("S2", &r, Vector3f(0, 1, 0), AxisAngle(Vector3f(1, 1, 0), 50), Vector3f(4, 1, 2));
    }

    template<class T>
    T& Constrain(float w1, float w2)
    {
        // S1 always goes in before S2. The order matters for rotations, which are folded in source
        // order, and for the per-source offsets, which are matched by index.
        T& constraint = AddConstraint<T>(*target);
        constraint.AddSource(s1, w1);
        constraint.AddSource(s2, w2);
        return constraint;
    }

    Transform* parent = nullptr;
    Transform* target = nullptr;
    Transform* s1 = nullptr;
    Transform* s2 = nullptr;
    ConstraintJobRecord record;
};

TEST_F(ConstraintSolveJobTests, TheFiveKindsMatchTheReference)
{
    TestPositionConstraint& position = Constrain<TestPositionConstraint>(0.25f, 0.75f);
    position.slots.weight = 0.6f;
    position.m_TranslationAtRest = Vector3f(0.1f, 0.2f, 0.3f);
    position.m_TranslationOffset = Vector3f(0.5f, 0, -0.5f);
    // The sources blend to 0.25 * (4, -2, 1) + 0.75 * (-1, 1, 2) = (0.25, 0.25, 1.75) in world
    // space. That point is taken into the parent's space, the offset is added there, and the sum
    // is mixed with the rest position, 0.6 to 0.4. Adding the offset in world space would give
    // other numbers.
    Solved solved = Solve(BuildPositionConstraintRecord(record, position));
    EXPECT_EQ(kConstraintResultPosition, solved.flags);
    ExpectNear3(float4{ 0.1436464f, -0.6281168f, -1.709791f }, solved.result.position, 2e-5f);

    TestRotationConstraint& rotation = Constrain<TestRotationConstraint>(0.25f, 0.75f);
    rotation.slots.weight = 0.8f;
    rotation.m_RotationAtRest = Vector3f(10, 20, 30);
    rotation.m_RotationOffset = Vector3f(0, 45, 0);
    solved = Solve(BuildRotationConstraintRecord(record, rotation));
    EXPECT_EQ(kConstraintResultRotation, solved.flags);
    ExpectSameRotation(float4{ 0.4432745f, 0.6138456f, -0.005253457f, 0.6532026f }, solved.result.rotation, 2e-5f);

    TestParentConstraint& parentConstraint = Constrain<TestParentConstraint>(0.4f, 0.6f);
    // The offsets are parallel to the sources: the first entry of both arrays belongs to S1, the
    // second to S2.
    parentConstraint.m_TranslationOffsets.push_back(Vector3f(1, 0, 0));
    parentConstraint.m_TranslationOffsets.push_back(Vector3f(0, 0, 2));
    parentConstraint.m_RotationOffsets.push_back(Vector3f(0, 90, 0));
    parentConstraint.m_RotationOffsets.push_back(Vector3f(30, 0, 0));
    solved = Solve(BuildParentConstraintRecord(record, parentConstraint));
    EXPECT_EQ(kConstraintResultPosition | kConstraintResultRotation, solved.flags);
    ExpectNear3(float4{ 0.4126861f, -2.351295f, -1.518671f }, solved.result.position, 2e-5f);
    ExpectSameRotation(float4{ 0.4759865f, 0.5068857f, -0.1542301f, 0.7019379f }, solved.result.rotation, 2e-5f);

    TestAimConstraint& aim = AddConstraint<TestAimConstraint>(*target);
    // One source and the default aim and up vectors; the blend of directions plays no part in this
    // value.
    aim.AddSource(s1, 1.0f);
    solved = Solve(BuildAimConstraintRecord(record, aim));
    EXPECT_EQ(kConstraintResultRotation, solved.flags);
    ExpectSameRotation(float4{ 0.3556948f, 0.6731443f, -0.4925976f, 0.4215513f }, solved.result.rotation, 2e-5f);

    // The powers are polynomial approximations: the quadratic 2^f is up to 0.5% high, twice here.
    TestScaleConstraint& scale = Constrain<TestScaleConstraint>(1.0f, 3.0f);
    // For x the sources give 2^0.25 * 4^0.75 = 3.364, the parent's scale of 2 halves it to 1.682,
    // and the offset 1.5 enters as its square root 1.2247, which makes 2.0598. For y it is 3^0.25
    // / 1.5 = 0.877.
    scale.m_ScaleOffset = Vector3f(1.5f, 1, 1);
    solved = Solve(BuildScaleConstraintRecord(record, scale));
    EXPECT_EQ(kConstraintResultScale, solved.flags);
    const float4 expected{ 2.059767f, 0.8773827f, 2.828427f, 0 };
    // The tolerance is relative, 1.5% of each component, because the polynomial error grows with
    // the value.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((&expected.x)[i], (&solved.result.scale.x)[i], 0.015f * (&expected.x)[i]) << i;
}

// With no source weight there is nothing to blend, so the rest values must come out unchanged. The
// comparisons are exact, which a rest value that had gone through a blend or an axis mask might
// not pass.
TEST_F(ConstraintSolveJobTests, AllWeightsZeroGiveTheRestValuesOfEachKind)
{
    // Whatever the weight and the axis masks.
    const Vector3f rest(1, 2, 3);
    const Vector3f restAngles(0, 90, 0);
    // The same angles as restAngles, in degrees, through the quaternion conversion the result is
    // compared with bit by bit.
    const float4 restRotation = orvane::EulerToQuaternion(float4{ 0, 90, 0, 0 }, kOrderZXY);
    const struct
    {
        const char* kind;
        int32_t flags;
        bool position, rotation, scale;
    } rows[] = {
        { "position", kConstraintResultPosition, true, false, false }, { "rotation", kConstraintResultRotation, false, true, false },
        { "scale", kConstraintResultScale, false, false, true },      { "parent", kConstraintResultPosition | kConstraintResultRotation, true, true, false },
        { "aim", kConstraintResultRotation, false, true, false },
    };
    // Entry i belongs to row i of the table above, so the builds below have to keep the order
    // position, rotation, scale, parent, aim.
    ConstraintJobRecord built[5];
    TestPositionConstraint& position = Constrain<TestPositionConstraint>(0, 0);
    position.m_TranslationAtRest = rest;
    // With just x affected, y and z of the rest position must still arrive; the rotation below
    // goes further and affects no axis at all.
    position.m_AffectAxes = kConstraintAxisX;
    TestRotationConstraint& rotation = Constrain<TestRotationConstraint>(0, 0);
    rotation.m_RotationAtRest = restAngles;
    rotation.m_AffectAxes = 0;
    TestScaleConstraint& scale = Constrain<TestScaleConstraint>(0, 0);
    scale.m_ScaleAtRest = rest;
    TestParentConstraint& parentConstraint = Constrain<TestParentConstraint>(0, 0);
    parentConstraint.m_TranslationAtRest = rest;
    parentConstraint.m_RotationAtRest = restAngles;
    TestAimConstraint& aim = Constrain<TestAimConstraint>(0, 0);
    aim.m_RotationAtRest = restAngles;
    for (ConstraintTestSlots* slots : { &position.slots, &rotation.slots, &scale.slots, &parentConstraint.slots, &aim.slots })
        slots->weight = 0.25f;
    // Built after the weights are set, since a build reads the weight through GetWeight and a
    // later change would not reach the record.
    BuildPositionConstraintRecord(built[0], position);
    BuildRotationConstraintRecord(built[1], rotation);
    BuildScaleConstraintRecord(built[2], scale);
    BuildParentConstraintRecord(built[3], parentConstraint);
    BuildAimConstraintRecord(built[4], aim);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(rows[i].kind);
        const Solved solved = Solve(built[i]);
        // The flags also show that a kind claims no more than its own parts, for instance that the
        // parent kind leaves the scale bit clear.
        EXPECT_EQ(rows[i].flags, solved.flags);
        if (rows[i].position)
        {
            EXPECT_EQ((float4{ 1, 2, 3, 0 }), solved.result.position);
        }
        if (rows[i].rotation)
        {
            EXPECT_EQ(restRotation, solved.result.rotation);
        }
        if (rows[i].scale)
        {
            EXPECT_EQ((float4{ 1, 2, 3, 0 }), solved.result.scale);
        }
    }
}

// An unhandled kind must clear the flags, not just leave them: Solve hands in -1, so the expected
// 0 has to be written by the solver.
TEST_F(ConstraintSolveJobTests, KindFiveAndUnknownKindsWriteNothing)
{
    TestPositionConstraint& position = Constrain<TestPositionConstraint>(1, 1);
    BuildPositionConstraintRecord(record, position);
    for (int32_t kind : { 5, 0, 7, -1 })
    {
        // Only the kind changes; the rest of the record stays a valid position record, so nothing
        // but the kind can be what stops the result.
        record.kind = kind;
        EXPECT_EQ(0, Solve(record).flags) << kind;
        record.sourceWeights[0] = record.sourceWeights[1] = 0; // the rest path too
        EXPECT_EQ(0, Solve(record).flags) << kind;
        // Restores the weights so that the next kind starts on the weighted path again.
        record.sourceWeights[0] = record.sourceWeights[1] = 1;
    }
}

// No common scene here: the tests of this suite place their own transforms, with values simple
// enough to work out by hand.
class ConstraintSourceWeightTests : public ConstraintScene
{
};

TEST_F(ConstraintSourceWeightTests, ASingleSourceKeepsItsRawWeightInPositionButNotInRotationOrScale)
{
    Transform& target = Make("Target");
    Transform& source = Make("Source", nullptr, Vector3f(2, 4, 6), AxisAngle(Vector3f(0, 1, 0), 90), Vector3f(2, 3, 4));
    ConstraintJobRecord record;

    // Half the source's world position measured from the origin, then the offset.
    TestPositionConstraint& position = AddConstraint<TestPositionConstraint>(target);
    position.AddSource(&source, 0.5f);
    position.m_TranslationOffset = Vector3f(1, 0, 0);
    // 0.5 * (2, 4, 6) = (1, 2, 3), plus the offset (1, 0, 0), is (2, 2, 3). The target has no
    // parent, and these floats are exact, so equality is allowed. A normalised weight would give
    // (3, 4, 6).
    EXPECT_EQ((float4{ 2, 2, 3, 0 }), Solve(BuildPositionConstraintRecord(record, position)).result.position);

    // The first accepted source is taken whole.
    TestRotationConstraint& rotation = AddConstraint<TestRotationConstraint>(target);
    // A weight of 0.2 must still give the full 90 degrees, not a fifth of the turn.
    rotation.AddSource(&source, 0.2f);
    ExpectSameRotation(Q(AxisAngle(Vector3f(0, 1, 0), 90)), Solve(BuildRotationConstraintRecord(record, rotation)).result.rotation, 2e-6f);

    // Exponent 1: the source's lossy scale up to the power polynomials.
    TestScaleConstraint& scale = AddConstraint<TestScaleConstraint>(target);
    scale.AddSource(&source, 0.3f);
    const float4 s = Solve(BuildScaleConstraintRecord(record, scale)).result.scale;
    EXPECT_NEAR(2.0f, s.x, 1e-3f);
    // 2 and 4 have whole logarithms, where the polynomials are nearly exact; 3 falls between two
    // powers of two and collects the error of both, hence the wider tolerance.
    EXPECT_NEAR(3.0f, s.y, 0.02f);
    EXPECT_NEAR(4.0f, s.z, 1e-3f);
}

TEST_F(ConstraintSourceWeightTests, RotationBlendsNormalisedHalvesAndSkipsNegligibleSources)
{
    Transform& target = Make("Target");
    Transform& still = Make("Still");
    Transform& turned = Make("Turned", nullptr, Vector3f(10, 0, 0), AxisAngle(Vector3f(0, 1, 0), 90));
    ConstraintJobRecord record;

    TestRotationConstraint& halves = AddConstraint<TestRotationConstraint>(target);
    halves.AddSource(&still, 0.5f);
    halves.AddSource(&turned, 0.5f);
    // Equal halves of no turn and a 90 degree turn about y meet at 45 degrees.
    ExpectSameRotation(Q(AxisAngle(Vector3f(0, 1, 0), 45)), Solve(BuildRotationConstraintRecord(record, halves)).result.rotation, 2e-6f);

    // Three of equal weight: the first whole, each later one at 1/3 (numpy, the reference's
    // "fold"; the plain mean would be (0.184, 0.260, 0, 0.948)).
    Transform& tilted = Make("Tilted", nullptr, Vector3f::zero, AxisAngle(Vector3f(1, 0, 0), 60));
    // A second rotation constraint needs a game object of its own, because the target already
    // carries one.
    TestRotationConstraint& thirds = AddConstraint<TestRotationConstraint>(Make("Thirds"));
    for (Transform* source : { &still, &turned, &tilted })
        thirds.AddSource(source, 1.0f);
    // The fold in numbers: identity and 1/3 of (0, 0.707, 0, 0.707) normalise to (0, 0.253, 0,
    // 0.968). Two thirds of that plus 1/3 of (0.5, 0, 0, 0.866) is (0.167, 0.168, 0, 0.934), which
    // normalises to the expected value. Another order of sources would give another rotation.
    ExpectSameRotation(float4{ 0.173015f, 0.1749007f, 0, 0.9692655f }, Solve(BuildRotationConstraintRecord(record, thirds)).result.rotation, 2e-5f);

    // 1e-7 of the total is below 1e-6: the turned source takes no part in the rotation, but the
    // parent kind still counts it in its position.
    TestParentConstraint& negligible = AddConstraint<TestParentConstraint>(target);
    negligible.AddSource(&still, 1.0f);
    negligible.AddSource(&turned, 1e-7f);
    const Solved solved = Solve(BuildParentConstraintRecord(record, negligible));
    ExpectSameRotation(orvane::kIdentityQuaternion, solved.result.rotation, 2e-6f);
    // The turned source stands at x = 10, so its share is about 10 * 1e-7 = 1e-6: above zero,
    // which proves it was counted, and well under the upper bound.
    EXPECT_GT(solved.result.position.x, 0.0f);
    EXPECT_LT(solved.result.position.x, 1e-5f);
}

TEST_F(ConstraintSourceWeightTests, ScaleZeroAndInfiniteComponentsAndTheOffsetSign)
{
    // One scale constraint per game object (the add rules refuse a second of a class).
    Transform& flat = Make("Flat", nullptr, Vector3f::zero, Quaternionf::identity, Vector3f(0, 2, 2));
    Transform& unit = Make("Unit");
    ConstraintJobRecord record;

    TestScaleConstraint& zero = AddConstraint<TestScaleConstraint>(Make("Zero"));
    zero.AddSource(&flat, 1.0f);
    // Zero has to come through exactly. The helpers' limits fit this: Log2Approx(0) is -127 and
    // Exp2Approx(-127) is 0.
    EXPECT_EQ(0.0f, Solve(BuildScaleConstraintRecord(record, zero)).result.scale.x);

    TestScaleConstraint& infinite = AddConstraint<TestScaleConstraint>(Make("Infinite"));
    infinite.AddSource(&unit, 1.0f);
    infinite.m_ScaleOffset = Vector3f(std::numeric_limits<float>::infinity(), 1, 1);
    // An infinite component is replaced by exactly 1 and does not reach the result.
    EXPECT_EQ(1.0f, Solve(BuildScaleConstraintRecord(record, infinite)).result.scale.x);

    // A negative offset flips the sign with an odd count of sources only.
    const struct
    {
        // The sign acts once for each source: two sources give (-1) * (-1) = 1, three give -1. The
        // sources all have scale one, so the magnitude stays 1.
        int sources;
        float sign;
    } rows[] = { { 1, -1.0f }, { 2, 1.0f }, { 3, -1.0f } };
    for (const auto& row : rows)
    {
        TestScaleConstraint& offset = AddConstraint<TestScaleConstraint>(Make("Offset"));
        // The same transform is added several times, and each entry counts as a source of its own.
        for (int i = 0; i < row.sources; ++i)
            offset.AddSource(&unit, 1.0f);
        offset.m_ScaleOffset = Vector3f(-1, 1, 1);
        EXPECT_NEAR(row.sign, Solve(BuildScaleConstraintRecord(record, offset)).result.scale.x, 1e-3f) << row.sources;
    }
}

// Covers an aim direction of zero length and an up direction taken from a position when there is
// no up object.
TEST_F(ConstraintSourceWeightTests, AimDegenerateDirectionsAndWorldUp)
{
    // The parent's turn puts the target's local (3, 0, 0) at (0, 3, 0) in the world, up to
    // rounding.
    Transform& parent = Make("Parent", nullptr, Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 0, 1), 90));
    Transform& target = Make("Target", &parent, Vector3f(3, 0, 0));
    Transform& atTarget = Make("AtTarget", &parent, Vector3f(3, 0, 0)); // the target's world position, bit for bit
    ConstraintJobRecord record;

    // Identity aim, then into the parent's space and offset.
    TestAimConstraint& same = AddConstraint<TestAimConstraint>(target);
    same.AddSource(&atTarget, 1.0f);
    same.m_RotationOffset = Vector3f(0, 30, 0);
    // The turn of -90 degrees undoes the parent's 90, and the offset stands on the right, so it
    // acts first, in the target's own axes. Swapping the factors would give a different rotation.
    const float4 expected = orvane::QuaternionMultiply(Q(AxisAngle(Vector3f(0, 0, 1), -90)), Q(AxisAngle(Vector3f(0, 1, 0), 30)));
    ExpectSameRotation(expected, Solve(BuildAimConstraintRecord(record, same)).result.rotation, 2e-5f);

    // World-up type 1 without an object: the up axis turns towards the origin. Target at
    // (0, 5, 0) aiming along +x: up ends at -y.
    Transform& high = Make("High", nullptr, Vector3f(0, 5, 0));
    Transform& ahead = Make("Ahead", nullptr, Vector3f(10, 5, 0));
    TestAimConstraint& towardsOrigin = AddConstraint<TestAimConstraint>(high);
    towardsOrigin.AddSource(&ahead, 1.0f);
    // The aim direction is (10, 5, 0) - (0, 5, 0) = (10, 0, 0), and the way to the origin is (0,
    // -5, 0). They are perpendicular, so both axes can be met exactly.
    towardsOrigin.m_WorldUpType = 1;
    const float4 q = Solve(BuildAimConstraintRecord(record, towardsOrigin)).result.rotation;
    // High has no parent, so the local rotation is also the world one and can be checked by
    // turning the aim axis z and the up axis y directly.
    ExpectNear3(float4{ 1, 0, 0, 0 }, orvane::QuaternionRotate(q, float4{ 0, 0, 1, 0 }), 2e-5f);
    ExpectNear3(float4{ 0, -1, 0, 0 }, orvane::QuaternionRotate(q, float4{ 0, 1, 0, 0 }), 2e-5f);

    // The look-at kind with its up-object flag and nothing to resolve does the same.
    TestLookAtConstraint& lookAt = AddConstraint<TestLookAtConstraint>(high);
    lookAt.AddSource(&ahead, 1.0f);
    // A value other than 1, to show that any set bit of this one turns the flag on: the record
    // below must still get type 1.
    lookAt.m_UseUpObject = 0x80;
    lookAt.m_WorldUpObject = PPtr<Transform>(-424242); // registered nowhere
    BuildLookAtConstraintRecord(record, lookAt);
    // The record is checked before the solve, so a wrong build is told apart from a wrong solve.
    EXPECT_EQ(1, record.worldUpType);
    EXPECT_EQ(nullptr, record.worldUpObject.hierarchy);
    ExpectSameRotation(q, Solve(record).result.rotation, 2e-6f);
}

TEST(ConstraintMathTests, PowerPolynomialsAgainstExactValues)
{
    // The fits are coarse: log2 within 3e-3 (the cubic in the mantissa), 2^y within 0.6% (the
    // quadratic in the fraction); the limits are exact.
    for (float x : { 0.001f, 0.3f, 1.0f, 1.5f, 2.0f, 7.0f, 1000.0f })
        EXPECT_NEAR(std::log2(x), Log2Approx(x), 3e-3f) << x;
    // Zero has no logarithm; the approximation gives the finite -127 instead of minus infinity, so
    // later products with a weight stay finite.
    EXPECT_EQ(-127.0f, Log2Approx(0.0f));
    // The ratio is compared, not the difference: the values run from about 1e-6 at -20 to about
    // 1e9 at 30, and no single absolute tolerance would suit both.
    for (float y : { -20.0f, -1.5f, -0.25f, 0.0f, 0.5f, 3.7f, 30.0f })
        EXPECT_NEAR(1.0f, Exp2Approx(y) / std::exp2(y), 6e-3f) << y;
    // From -127 down the result is exactly 0 and from 128 up it is infinity, since 2^128 is just
    // past the float range. The huge arguments check that the exponent is limited before it is
    // turned into bits.
    EXPECT_EQ(0.0f, Exp2Approx(-127.0f));
    EXPECT_EQ(0.0f, Exp2Approx(-1e30f));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Exp2Approx(128.0f));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Exp2Approx(1e30f));
    // A NaN must pass through the limits and not come out as 0 or infinity.
    EXPECT_TRUE(std::isnan(Exp2Approx(std::numeric_limits<float>::quiet_NaN())));
}

// Inputs need not have unit length. The result must be a unit quaternion and carry the direction
// of one vector onto the other.
TEST(ConstraintMathTests, RotationBetweenVectorsTurnsFromOntoTo)
{
    // The opposite pairs are the hard rows: their cross product is zero and gives no axis, so some
    // perpendicular axis has to be found for the half turn.
    const struct
    {
        float4 from, to;
    } rows[] = {
        { { 1, 0, 0, 0 }, { 0, 1, 0, 0 } },      { { 0, 0, 2, 0 }, { 3, 4, 0, 0 } },  { { 1, 2, 3, 0 }, { -1, 0.5f, 2, 0 } },
        { { 1, 0, 0, 0 }, { -1, 0, 0, 0 } },     { { 0, 0, 1, 0 }, { 0, 0, -5, 0 } }, // opposite: half turns
    };
    for (const auto& row : rows)
    {
        const float4 q = RotationBetweenVectors(row.from, row.to);
        EXPECT_NEAR(1.0f, orvane::Dot4(q, q), 1e-6f);
        // Both vectors are normalised for the check because a rotation keeps length: (0, 0, 2)
        // could never be turned onto (3, 4, 0) itself.
        ExpectNear3(NormalizeOrZero(row.to), orvane::QuaternionRotate(q, NormalizeOrZero(row.from)), 1e-5f);
    }
    // Parallel vectors need no turn, whatever their lengths, and a target without a direction also
    // gives the identity, not NaN.
    EXPECT_EQ(orvane::kIdentityQuaternion, RotationBetweenVectors(float4{ 0, 1, 0, 0 }, float4{ 0, 3, 0, 0 }));
    EXPECT_EQ(orvane::kIdentityQuaternion, RotationBetweenVectors(float4{ 0, 1, 0, 0 }, float4{}));
}

TEST(ConstraintMathTests, EulerRoundTripInOrderFour)
{
    // The axis mask's conversion: radians back through the polynomial quaternion.
    for (const Quaternionf& q : { AxisAngle(Vector3f(1, 2, 3), 70), AxisAngle(Vector3f(0, 1, 0), -120), AxisAngle(Vector3f(-1, 0, 0.2f), 10) })
    {
        // The angles are in radians, so the way back uses the radian conversion; the one in
        // degrees would shrink every turn. The rotations are compared, as the quaternion may come
        // back with the opposite sign.
        const Vector4f angles = QuaternionToEuler4(Vector4f(q.x, q.y, q.z, q.w), kOrderZXY);
        ExpectSameRotation(Q(q), orvane::EulerRadiansToQuaternion(float4{ angles.x, angles.y, angles.z, 0 }, kOrderZXY), 2e-6f);
    }
}

// The same records solved by the job over its batches and one at a time agree bit for bit:
// batches write only their own entries and share nothing.
TEST_F(ConstraintSourceWeightTests, TwoThousandRecordsInOneJobMatchOneAtATime)
{
    // The fixed seed repeats the same sequence of engine values on each run, so a failing index
    // can be looked at again.
    std::mt19937 random(20261231);
    auto uniform = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    // C++ leaves the order of the three calls open, so the components may be drawn in another
    // order with another compiler. Both solves read the same records, so this does not affect the
    // comparison.
    auto vector = [&uniform](float low, float high) { return Vector3f(uniform(low, high), uniform(low, high), uniform(low, high)); };
    // Three chains of five transforms, turned and scaled (one negative scale).
    std::vector<Transform*> made;
    for (int chain = 0; chain < 3; ++chain)
    {
        // Null at the start of a chain makes its first transform a root; after that each new
        // transform becomes the parent of the next.
        Transform* parent = nullptr;
        for (int depth = 0; depth < 5; ++depth)
        {
            Vector3f scale = vector(0.5f, 2.0f);
            // The mirrored scale sits in the middle of its chain, so the two transforms below it
            // inherit the mirroring.
            if (chain == 1 && depth == 2)
                scale.y = -scale.y;
            parent = &Make("Pooled", parent, vector(-3, 3), AxisAngle(vector(-1, 1), uniform(-180, 180)), scale);
            made.push_back(parent);
        }
    }
    // Taken once the chains are whole: a new child may move its hierarchy.
    std::vector<TransformAccess> pool;
    for (Transform* transform : made)
        pool.push_back(transform->GetTransformAccess());
    // Picks freely among the 15 transforms: a record may name its own target, one of its ancestors
    // or the same transform twice as a source. That is no conflict, since solving writes no
    // transform.
    auto pick = [&] { return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)]; };
    const int32_t kinds[] = { kConstraintPosition, kConstraintRotation, kConstraintScale, kConstraintParent, kConstraintAim };

    ConstraintJobData data;
    ConstraintJobRecord record;
    for (int i = 0; i < 2000; ++i)
    {
        // Kind, axis mask and zero weights repeat every 5, 8 and 7 records. These periods share no
        // factor, so all 280 combinations occur within the 2000 records.
        record.kind = kinds[i % 5];
        record.target = pick();
        record.restTranslation = vector(-1, 1);
        record.restRotation = vector(-90, 90);
        record.restScale = vector(0.5f, 2);
        record.translationOffset = vector(-1, 1);
        record.rotationOffset = vector(-45, 45);
        record.scaleOffset = vector(0.5f, 2);
        record.weight = uniform(0, 1);
        record.translationAxes = record.rotationAxes = record.scaleAxes = uint32_t(i % 8);
        record.aimVector = orvane::float4{ 0, 0, 1, 0 };
        record.upVector = orvane::float4{ 0, 1, 0, 0 };
        record.worldUpVector = orvane::float4{ 1, 0, 0, 0 };
        record.worldUpType = i % 5;
        record.worldUpObject = i % 3 == 0 ? TransformAccess{ nullptr, 0 } : pick();
        // The scratch record is reused, so the sources of the previous pass must go first or the
        // lists would keep growing.
        record.sources.clear();
        record.sourceWeights.clear();
        record.sourceTranslationOffsets.clear();
        record.sourceRotationOffsets.clear();
        // One to four sources, with one entry in all four arrays for each, so that an index means
        // the same source everywhere.
        for (int n = 1 + i % 4; n > 0; --n)
        {
            record.sources.push_back(pick());
            // The choice depends on i and not on n, so a seventh of the records have every weight
            // at zero and take the rest path.
            record.sourceWeights.push_back(i % 7 == 0 ? 0.0f : uniform(0, 1));
            record.sourceTranslationOffsets.push_back(vector(-1, 1));
            record.sourceRotationOffsets.push_back(vector(-90, 90));
        }
        CopyConstraintJobRecord(data.records, record);
    }
    // Sized before scheduling, because the batches write by index and the arrays must not move
    // meanwhile. The default values matter too: a kind leaves some parts unwritten, and these must
    // equal the defaults in the single solve below.
    data.results.resize_initialized(data.records.size(), ConstraintResultTRS());
    data.resultFlags.resize_initialized(data.records.size(), 0);
    const int batches = ConfigureBatchRanges(data.batches, int(data.records.size()), 1);
    // With a single batch the comparison would say nothing about sharing between batches. The test
    // main sets four processors.
    EXPECT_GT(batches, 1);
    JobFence fence;
    ScheduleJobForEach(fence, &ConstraintSolveJob, &data, batches, nullptr);
    // Until the fence is passed, data belongs to the workers; reading the results or changing a
    // transform earlier would be a race.
    SyncFence(fence);

    for (size_t i = 0; i < data.records.size(); ++i)
    {
        ConstraintResultTRS alone;
        int32_t flags = -1;
        SolveConstraintRecord(data.records[i], alone, flags);
        ASSERT_EQ(flags, data.resultFlags[i]) << i;
        // Every kind used here writes something, so two solves that both did nothing cannot count
        // as agreement.
        ASSERT_NE(0, flags) << i;
        // Comparing bytes is stricter than comparing floats: 0 and -0 differ, and a NaN equals
        // itself when its bits are the same.
        ASSERT_EQ(0, std::memcmp(&alone, &data.results[i], sizeof(alone))) << i;
    }
}
} // namespace
