// The rotation's script-side arithmetic: product identities, the vector rotation, the
// dot-product equality against exact Equals, Angle's absolute value, the Euler wrap and
// RotateTowards' shortcut. None of these may reach an internal call: this program binds none
// of the rotation's, so one that did would raise.
#include "Scripts/Engine/Core/Quaternion.h"

#include "Platform/Tarnix/Boxing.h"

#include <gtest/gtest.h>

#include <cmath>

using TrelmEngine::Placement;
using TrelmEngine::Quaternion;
using TrelmEngine::Vector3;

namespace
{
Quaternion Scaled(Quaternion q, float s)
{
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
} // namespace

TEST(QuaternionTests, ProductIdentities)
{
    const Quaternion identity = Quaternion::GetIdentity();
    const Quaternion q{0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
    EXPECT_TRUE((identity * q).Equals(q));
    EXPECT_TRUE((q * identity).Equals(q));
    // Hamilton's units: ij = k, ji = -k, ii = -1.
    const Quaternion i{1, 0, 0, 0};
    const Quaternion j{0, 1, 0, 0};
    EXPECT_TRUE((i * j).Equals(Quaternion{0, 0, 1, 0}));
    EXPECT_TRUE((j * i).Equals(Quaternion{0, 0, -1, 0}));
    EXPECT_TRUE((i * i).Equals(Quaternion{0, 0, 0, -1}));
    // A unit quaternion times its conjugate is the identity, up to rounding.
    EXPECT_TRUE((q * Quaternion{-q.x, -q.y, -q.z, q.w}) == identity);

    const Vector3 v{1, -2, 3};
    EXPECT_TRUE((identity * v).Equals(v));
    const float half = std::sqrt(0.5f);
    const Vector3 turned = Quaternion{0, 0, half, half} * Vector3{1, 0, 0};
    EXPECT_NEAR(0.0f, turned.x, 1e-6f);
    EXPECT_NEAR(1.0f, turned.y, 1e-6f);
    EXPECT_EQ(0.0f, turned.z);
}

TEST(QuaternionTests, DotEqualityAgainstExactEquals)
{
    const Quaternion q{0, 0, 0.6f, 0.8f};
    const Quaternion bigger = Scaled(q, 1.0000001f);
    const Quaternion negated = Scaled(q, -1.0f);
    EXPECT_TRUE(q == bigger);
    EXPECT_FALSE(q == negated);
    EXPECT_TRUE(q != negated);
    EXPECT_FALSE(q.Equals(Scaled(q, 1.0000002f)));
    EXPECT_FALSE(q.Equals(negated));
    EXPECT_TRUE(q.Equals(Tarnix::Box(q)));
    EXPECT_FALSE(Tarnix::Box(q)->Equals(Tarnix::Box(negated)));
    EXPECT_TRUE((Quaternion{-0.0f, 0, 0, 1}.Equals(Quaternion{0, 0, 0, 1})));
    EXPECT_EQ((Quaternion{-0.0f, 0, -0.0f, 1}.GetHashCode()), (Quaternion{0, 0, 0, 1}.GetHashCode()));

    EXPECT_EQ(0.0f, Quaternion::Angle(q, q));
    EXPECT_EQ(0.0f, Quaternion::Angle(q, negated)) << "q and -q are one rotation for Angle";
    EXPECT_FLOAT_EQ(90.0f, Quaternion::Angle(Quaternion::GetIdentity(), {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}));
}

TEST(QuaternionTests, EulerDegreesWrapOneStep)
{
    struct Case
    {
        float in, out;
    };
    const Case cases[] = {
        {-1.0f, 359.0f}, {-0.005f, -0.005f}, {359.99f, 359.99f}, {359.995f, 359.995f - 360.0f},
        {370.0f, 10.0f}, {-370.0f, -10.0f}, {720.5f, 360.5f}, {0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Vector3 wrapped = Quaternion::WrapEulerDegrees({c.in, c.in, c.in});
        EXPECT_EQ(c.out, wrapped.x) << c.in;
        EXPECT_EQ(c.out, wrapped.z) << c.in;
    }
}

TEST(QuaternionTests, RotateTowardsEqualRotationsSkipsTheInterpolation)
{
    const Quaternion to{0, 0, 0.6f, 0.8f};
    EXPECT_TRUE(Quaternion::RotateTowards(to, to, 10.0f).Equals(to));
    // Equal by the dot threshold returns the target exactly, not the start.
    const Quaternion from = Scaled(to, 1.0000001f);
    EXPECT_TRUE(Quaternion::RotateTowards(from, to, 10.0f).Equals(to));
}

TEST(QuaternionTests, PlacementComparesByTheToleranceEqualities)
{
    const Placement a{{1, 2, 3}, {0, 0, 0.6f, 0.8f}};
    const Placement near{{1, 2, 3.000001f}, {0, 0, -0.6f, -0.8f}};
    EXPECT_FALSE(a.Equals(near)) << "the negated rotation differs";
    const Placement close{{1, 2, 3.000001f}, {0, 0, 0.6f, 0.8f}};
    EXPECT_TRUE(a.Equals(close));
    EXPECT_TRUE(a.Equals(Tarnix::Box(close)));
    EXPECT_FALSE(a.Equals(Tarnix::Box(a.rotation)));
    EXPECT_EQ(a.position.GetHashCode() ^ static_cast<int32_t>(static_cast<uint32_t>(a.rotation.GetHashCode()) << 1), a.GetHashCode());
    EXPECT_TRUE(Placement::s_Identity.rotation.Equals(Quaternion::GetIdentity()));
}
