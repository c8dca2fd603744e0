/*
 * Checks the local and world transform functions on small hierarchies built from parent index
 * lists, where -1 marks a root. Outside the last test, starting values are written straight into
 * m_Local, which raises no change bits; the queries still see them because world values are
 * recomputed from the parent slots at each call. Expected results come from a scalar walk, from
 * matrices, from inverse functions or from numbers simple enough to work out by hand. The last
 * test goes through the setters and reads the raised bits, which needs systems that registered
 * interest first.
 */
#include "Runtime/Transform/TransformValues.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // The tolerance is absolute and applies to each component alone, so it suits the small
    // coordinates used here; pass a larger epsilon where rounding builds up.
    void ExpectNearWithin(const Vector3f& a, const Vector3f& b, float epsilon = 1e-4f)
    {
        EXPECT_NEAR(a.x, b.x, epsilon);
        EXPECT_NEAR(a.y, b.y, epsilon);
        EXPECT_NEAR(a.z, b.z, epsilon);
    }

    // q and -q describe the same rotation, so the sign of the dot product is dropped. For unit
    // quaternions it is the cosine of half the angle between them: 1e-4 lets about 0.028 radians
    // pass.
    void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon = 1e-4f)
    {
        EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, epsilon) << a.x << " " << a.y << " " << a.z << " " << a.w;
    }

    // The axis may have any length except zero, as it is normalised first; (1, 1, 0) is passed as
    // it stands. The half angle makes the result a unit quaternion.
    Quaternionf AxisAngle(const Vector3f& axis, float radians)
    {
        Vector3f n = Normalize(axis) * std::sin(radians * 0.5f);
        return Quaternionf(n.x, n.y, n.z, std::cos(radians * 0.5f));
    }

    // root -> middle -> leaf with rotations, non-uniform scales and a mirror.
    class TransformValuesChain : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The list holds each slot's parent: slot 0 is the root, slot 1 hangs under 0 and slot
            // 2, the leaf, under 1.
            h = MakeTestHierarchy({ -1, 0, 1 });
            h->m_Local[0] = TransformTRS{ Vector3f(1, 2, 3), 0, AxisAngle(Vector3f(0, 1, 0), 0.7f), Vector3f(2, 2, 2), 0 };
            h->m_Local[1] = TransformTRS{ Vector3f(-1, 0.5f, 2), 0, AxisAngle(Vector3f(1, 1, 0), 1.1f), Vector3f(1, 3, 0.5f), 0 };
            h->m_Local[2] = TransformTRS{ Vector3f(0.25f, -2, 1), 0, AxisAngle(Vector3f(0, 0, 1), -0.4f), Vector3f(1.5f, 1.5f, 1.5f), 0 };
        }
        void TearDown() override { TransformHierarchy::Destroy(h); }

        TransformAccess Leaf() const { return TransformAccess{ h, 2 }; }
        TransformHierarchy* h = nullptr;
    };
}

// The four-lane walk runs the formula's operations in its order: the results are the scalar
// formula's to the last bit (a NaN's sign aside), also with NaN and infinite lanes.
TEST_F(TransformValuesChain, WorldPointsEqualTheScalarFormulaBitForBit)
{
    // The reference result: starts in the space of the given slot and applies that slot and each
    // ancestor in turn, ending after the root.
    auto scalar = [this](int32_t slot, Vector3f p) {
        for (int32_t i = slot; i != -1; i = h->m_Parent[i])
        {
            const TransformTRS& x = h->m_Local[i];
            // Scale, then rotation, then translation. Another order, or a regrouped sum, would
            // round differently and break the bit comparison.
            p = x.t + RotateVectorByQuat(x.q, Scale(p, x.s));
        }
        return p;
    };
    // Compares bytes, not values, so +0 and -0 count as different, which a plain float comparison
    // would let through.
    auto expectSameBits = [](const Vector3f& a, const Vector3f& b) {
        const float* x = &a.x;
        const float* y = &b.x;
        for (int i = 0; i < 3; ++i)
        {
            // Two NaNs may differ in sign or payload, so it is enough that both sides have one in
            // the same component.
            if (std::isnan(x[i]) && std::isnan(y[i]))
                continue;
            EXPECT_EQ(0, std::memcmp(&x[i], &y[i], sizeof(float))) << "component " << i << ": " << x[i] << " / " << y[i];
        }
    };
    // Mixed magnitudes such as -3e7 beside 4e-20 make a changed order of operations show up in the
    // last bits; the infinite component covers non-finite input.
    const Vector3f points[] = { Vector3f(0, 0, 0), Vector3f(1e-3f, -2.5f, 7.125f), Vector3f(-3e7f, 4e-20f, 0.1f), Vector3f(INFINITY, 1, 2) };
    for (int variant = 0; variant < 2; ++variant)
    {
        // Slot 1 lies on the path from the leaf to the root, so its NaN enters both the position
        // and the point results.
        if (variant == 1)
            h->m_Local[1].t.y = NAN;
        // A slot's own rotation and scale do not move its origin, so the walk starts at the parent
        // with the leaf's local position. TransformPoint below starts at the leaf itself.
        expectSameBits(GetWorldPosition(Leaf()), scalar(h->m_Parent[2], h->m_Local[2].t));
        for (const Vector3f& p : points)
            expectSameBits(TransformPoint(Leaf(), p), scalar(2, p));
    }
}

// Compares separate routes to the same result: slot walk, matrix, combined getter and inverse. The
// inverse checks need the fixture's scales to be non-zero, since a zero axis could not be
// recovered.
TEST_F(TransformValuesChain, WorldGettersAgreeWithTheMatrices)
{
    Matrix4x4f localToWorld, worldToLocal;
    GetLocalToWorldMatrix(Leaf(), localToWorld);
    GetWorldToLocalMatrix(Leaf(), worldToLocal);
    ExpectNearWithin(GetWorldPosition(Leaf()), localToWorld.GetPosition());
    const Vector3f points[] = { Vector3f(0, 0, 0), Vector3f(1, -2, 0.5f), Vector3f(-3, 4, 7) };
    for (const Vector3f& p : points)
    {
        Vector3f world = TransformPoint(Leaf(), p);
        ExpectNearWithin(world, localToWorld.MultiplyPoint3x4(p));
        ExpectNearWithin(InverseTransformPoint(Leaf(), world), p);
        ExpectNearWithin(worldToLocal.MultiplyPoint3x4(world), p);
    }
    Vector3f position;
    Quaternionf rotation;
    GetWorldPositionAndRotation(Leaf(), position, rotation);
    ExpectNearWithin(position, GetWorldPosition(Leaf()));
    ExpectSameRotation(rotation, GetWorldRotation(Leaf()));
    // Without scale: the world rotation carries the directions.
    Matrix4x4f noScale, noScaleInverse;
    GetLocalToWorldMatrixNoScale(Leaf(), noScale);
    GetWorldToLocalMatrixNoScale(Leaf(), noScaleInverse);
    Vector3f d = Normalize(Vector3f(1, 2, 3));
    ExpectNearWithin(noScale.MultiplyVector3x3(d), RotateVectorByQuat(rotation, d));
    // d is used as a point here, so the translation has to cancel as well as the rotation.
    ExpectNearWithin(noScaleInverse.MultiplyPoint3x4(noScale.MultiplyPoint3x4(d)), d);
    ExpectNearWithin(InverseTransformDirection(Leaf(), TransformDirection(Leaf(), d)), d);
}

// Each setter has to solve for a local value under a rotated and scaled parent chain, and the
// getter must then give the requested world value back.
TEST_F(TransformValuesChain, WorldSettersRoundTrip)
{
    const Vector3f target(4, -1, 2.5f);
    const Quaternionf turn = AxisAngle(Vector3f(1, -2, 0.5f), 2.0f);
    EXPECT_TRUE(SetWorldPosition(Leaf(), target));
    ExpectNearWithin(GetWorldPosition(Leaf()), target);
    EXPECT_TRUE(SetWorldRotation(Leaf(), turn));
    ExpectSameRotation(GetWorldRotation(Leaf()), turn);
    EXPECT_TRUE(SetWorldPositionAndRotation(Leaf(), Vector3f(0, 0, 0), Quaternionf::identity));
    ExpectNearWithin(GetWorldPosition(Leaf()), Vector3f(0, 0, 0));
    ExpectSameRotation(GetWorldRotation(Leaf()), Quaternionf::identity);

    // Keeping the world pose under a new parent (the middle slot re-parented to the root's place).
    Vector3f position = GetWorldPosition(Leaf());
    // Position, rotation and scale are all read before the parent changes; a later read would
    // already give the moved pose.
    Quaternionf rotation = GetWorldRotation(Leaf());
    Matrix3x3f scale;
    GetWorldScaleMatrix(Leaf(), scale);
    // Writing the middle slot leaves the leaf's local values alone, so the leaf's world pose is
    // now wrong until the next setter restores it.
    h->m_Local[1].q = AxisAngle(Vector3f(0, 0, 1), 0.3f);
    h->m_Local[1].s = Vector3f(2, 2, 2);
    SetWorldValuesKeepingScale(Leaf(), position, rotation, scale);
    ExpectNearWithin(GetWorldPosition(Leaf()), position);
    ExpectSameRotation(GetWorldRotation(Leaf()), rotation);
    // Only the diagonal is compared: the non-uniform middle scale left shear in the captured
    // matrix, and three local scale numbers cannot hold it.
    ExpectNearWithin(GetWorldScaleLossy(Leaf()), Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2)), 1e-3f);
}

TEST(TransformValuesTests, MirroredAndDegenerateScales)
{
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0 });
    TransformAccess child{ h, 1 };
    // A parent mirrored in x flips the child's y and z rotation components and directions in x.
    h->m_Local[0].s = Vector3f(-1, 1, 1);
    // Unit length to float precision: 0.01 + 0.04 + 0.09 + 0.86 = 1.
    h->m_Local[1].q = Quaternionf(0.1f, 0.2f, 0.3f, 0.927362f);
    Quaternionf world = GetWorldRotation(child);
    EXPECT_FLOAT_EQ(world.x, 0.1f);
    EXPECT_FLOAT_EQ(world.y, -0.2f);
    EXPECT_FLOAT_EQ(world.z, -0.3f);
    // With the child's own rotation gone, the parent's mirror alone decides the direction.
    h->m_Local[1].q = Quaternionf::identity;
    ExpectNearWithin(TransformDirection(child, Vector3f(1, 0, 0)), Vector3f(-1, 0, 0));

    // A parent with x scale 0: no infinity, a zero first row.
    h->m_Local[0].s = Vector3f(0, 1, 1);
    // Dividing 5 by the zero scale would give infinity; the x component must come out as exactly 0
    // while y is still inverted normally.
    Vector3f local = InverseTransformPoint(child, Vector3f(5, 1, 2));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_FLOAT_EQ(local.y, 1.0f);
    Matrix4x4f worldToLocal;
    GetWorldToLocalMatrix(child, worldToLocal);
    // The row includes the translation column, so no point can bring back an x value through this
    // matrix.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(worldToLocal.Get(0, column), 0.0f) << column;
    EXPECT_EQ(worldToLocal.Get(3, 3), 1.0f);

    // Lossy scale multiplies down the chain.
    h->m_Local[0].s = Vector3f(1, 3, 1);
    h->m_Local[1].s = Vector3f(2, 2, 2);
    // Without rotations the scales multiply per axis: (1 * 2, 3 * 2, 1 * 2) = (2, 6, 2).
    ExpectNearWithin(GetWorldScaleLossy(child), Vector3f(2, 6, 2));
    TransformHierarchy::Destroy(h);
}

TEST(TransformValuesTests, RotationSettersNormalise)
{
    TransformHierarchy* h = MakeTestHierarchy({ -1 });
    TransformAccess root{ h, 0 };
    // Starts away from the identity, so that the fallback for the zero quaternion below is a real
    // change and returns true.
    h->m_Local[0].q = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(SetLocalRotation(root, Quaternionf(0, 0, 0, 0)));
    EXPECT_EQ(h->m_Local[0].q, Quaternionf::identity);
    // (0, 0, 0, 2) becomes (0, 0, 0, 1) before the comparison, so a different input length alone
    // is no change.
    EXPECT_FALSE(SetLocalRotation(root, Quaternionf(0, 0, 0, 2))) << "already the identity";
    // Length 5, hence 3 / 5 = 0.6 and 4 / 5 = 0.8.
    EXPECT_TRUE(SetLocalRotation(root, Quaternionf(0, 3, 0, 4)));
    EXPECT_FLOAT_EQ(h->m_Local[0].q.y, 0.6f);
    EXPECT_FLOAT_EQ(h->m_Local[0].q.w, 0.8f);
    // A NaN always counts as a change.
    float nan = std::nanf("");
    EXPECT_TRUE(SetLocalPosition(root, Vector3f(nan, 0, 0)));
    // The same value again: a NaN is unequal even to itself, so this write must report a change
    // too.
    EXPECT_TRUE(SetLocalPosition(root, Vector3f(nan, 0, 0)));
    TransformHierarchy::Destroy(h);
}

TEST(TransformValuesTests, LookAt)
{
    TransformHierarchy* h = MakeTestHierarchy({ -1 });
    TransformAccess root{ h, 0 };
    h->m_Local[0].t = Vector3f(1, 1, 1);
    // From (1, 1, 1) the direction is (2, 0, 0), so the local z axis must end up along world x.
    EXPECT_TRUE(LookAt(root, Vector3f(3, 1, 1), Vector3f(0, 1, 0)));
    ExpectNearWithin(TransformDirection(root, Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
    EXPECT_TRUE(LookAt(root, Vector3f(1, 1, 5), Vector3f(0, 1, 0)));
    ExpectNearWithin(TransformDirection(root, Vector3f(0, 0, 1)), Vector3f(0, 0, 1));
    // Straight up with up = y: the look rotation fails, the from-to rotation serves.
    EXPECT_TRUE(LookAt(root, Vector3f(1, 4, 1), Vector3f(0, 1, 0)));
    ExpectNearWithin(TransformDirection(root, Vector3f(0, 0, 1)), Vector3f(0, 1, 0));
    const Quaternionf before = h->m_Local[0].q;
    // The target is the slot's own position, which gives no direction; the stored rotation must
    // stay exactly as it was.
    EXPECT_FALSE(LookAt(root, Vector3f(1, 1, 1), Vector3f(0, 1, 0)));
    EXPECT_EQ(h->m_Local[0].q, before);
    TransformHierarchy::Destroy(h);
}

TEST(TransformValuesTests, ChangeMasksPerWriteKind)
{
    // One system per kind of change, so each bit in m_Changed tells which kind was raised.
    ScopedChangeSystem local("TestLocal", TransformChangeDispatch::kChangeLocal);
    ScopedChangeSystem translation("TestT", TransformChangeDispatch::kChangeTranslation);
    ScopedChangeSystem rotation("TestR", TransformChangeDispatch::kChangeRotation);
    ScopedChangeSystem scale("TestS", TransformChangeDispatch::kChangeScale);
    const uint64_t L = local.Mask(), T = translation.Mask(), R = rotation.Mask(), S = scale.Mask();

    // own is the mask expected in the written slot, subtree the one in its descendants; own == 0
    // also means that the write must return false.
    struct Case
    {
        const char* name;
        bool (*write)(TransformAccess);
        uint64_t own;
        uint64_t subtree;
    };
    // The local bit stays in the written slot, as descendants keep their local values. Turning a
    // slot can also move its descendants, hence T | R below it; scaling can move, mirror and
    // resize them, hence all three. A pose write raises bits only for the half that changed.
    const Case cases[] = {
        { "local position", [](TransformAccess a) { return SetLocalPosition(a, Vector3f(1, 0, 0)); }, L | T, T },
        { "world position", [](TransformAccess a) { return SetWorldPosition(a, Vector3f(1, 0, 0)); }, L | T, T },
        { "local rotation", [](TransformAccess a) { return SetLocalRotation(a, Quaternionf(0, 1, 0, 0)); }, L | R, T | R },
        { "world rotation", [](TransformAccess a) { return SetWorldRotation(a, Quaternionf(0, 1, 0, 0)); }, L | R, T | R },
        { "local scale", [](TransformAccess a) { return SetLocalScale(a, Vector3f(2, 1, 1)); }, L | S, T | R | S },
        { "position only of a pose", [](TransformAccess a) { return SetWorldPositionAndRotation(a, Vector3f(1, 0, 0), Quaternionf::identity); }, L | T, T },
        { "rotation only of a pose", [](TransformAccess a) { return SetWorldPositionAndRotation(a, Vector3f(0, 0, 0), Quaternionf(0, 1, 0, 0)); }, L | R, T | R },
        { "same value", [](TransformAccess a) { return SetLocalPosition(a, Vector3f(0, 0, 0)); }, 0, 0 },
    };
    // A new hierarchy per case keeps the bits of one write from showing up in the next.
    for (const Case& c : cases)
    {
        // root { A { C }, B }: write A.
        TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 0 });
        // Bits are raised only for systems interested in a slot, so without this step the masks
        // would stay 0.
        for (const ScopedChangeSystem* system : { &local, &translation, &rotation, &scale })
            system->InterestAll(*h);
        EXPECT_EQ(c.write(TransformAccess{ h, 1 }), c.own != 0) << c.name;
        EXPECT_EQ(h->m_Changed[1], c.own) << c.name;
        EXPECT_EQ(h->m_Changed[2], c.subtree) << c.name;
        // Slot 0 is the parent and slot 3 the sibling: a write must go neither up nor sideways.
        EXPECT_EQ(h->m_Changed[0], 0u) << c.name;
        EXPECT_EQ(h->m_Changed[3], 0u) << c.name;
        EXPECT_EQ(h->m_ChangedAny, c.own | c.subtree) << c.name;
        TransformHierarchy::Destroy(h);
    }

    // Excluded and extra systems; a slot without interest gets nothing.
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0 });
    translation.InterestAll(*h);
    local.InterestAll(*h);
    // Without the exclusion this would raise L | T in slot 0 and T in slot 1; taking T out leaves
    // L and 0.
    SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(0, 5, 0), T, 0);
    EXPECT_EQ(h->m_Changed[0], L);
    EXPECT_EQ(h->m_Changed[1], 0u);
    // The child would get T | R plus the extra S, but only the translation and local systems
    // registered here, so T alone remains.
    SetLocalRotation(TransformAccess{ h, 0 }, Quaternionf(1, 0, 0, 0), 0, S);
    EXPECT_EQ(h->m_Changed[1], T) << "extra systems are raised only where interested";
    TransformHierarchy::Destroy(h);
}
