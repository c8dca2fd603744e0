#include "Runtime/Geometry/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(PlaneTests, NormalizeScalesNormalAndDistanceByTheNormalsLength)
{
    Plane plane(Vector3f(0.0f, 3.0f, 4.0f), 10.0f);
    plane.Normalize(0.00001f);
    EXPECT_FLOAT_EQ(0.0f, plane.normal.x);
    EXPECT_FLOAT_EQ(0.6f, plane.normal.y);
    EXPECT_FLOAT_EQ(0.8f, plane.normal.z);
    EXPECT_FLOAT_EQ(2.0f, plane.distance);
    // The same point stays on the plane.
    EXPECT_NEAR(0.0f, plane.GetDistanceToPoint(Vector3f(0.0f, -1.2f, -1.6f)), 1e-6f);
}

TEST(PlaneTests, NormalizeGivesUpOnANormalWhoseComponentsAreAllWithinTheThreshold)
{
    struct Case
    {
        Vector3f normal;
        bool degenerate;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Vector3f(0.0f, 0.0f, 0.0f), true},
        {Vector3f(0.00001f, -0.00001f, 0.00001f), true},  // at the threshold: none
        {Vector3f(nan, nan, nan), true},
        {Vector3f(0.00002f, 0.0f, 0.0f), false},           // one component past it: scaled up
        {Vector3f(0.0f, 0.0f, -7.0f), false},
    };
    for (const Case& c : cases)
    {
        Plane plane(c.normal, 5.0f);
        plane.Normalize(0.00001f);
        if (c.degenerate)
        {
            EXPECT_EQ(0.0f, plane.normal.x);
            EXPECT_EQ(1.0f, plane.normal.y);
            EXPECT_EQ(0.0f, plane.normal.z);
            EXPECT_EQ(0.0f, plane.distance);
        }
        else
        {
            EXPECT_NEAR(1.0f, Magnitude(plane.normal), 1e-6f);
            EXPECT_NEAR(5.0f / Magnitude(c.normal), plane.distance, 5.0f / Magnitude(c.normal) * 1e-6f);
        }
    }
}
