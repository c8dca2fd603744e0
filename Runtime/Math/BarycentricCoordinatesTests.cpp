/*
 * Rebuilds points from chosen weights on triangles facing different axes and expects
 * BarycentricCoordinates to return those weights; a second test gives it collinear corners.
 */
#include "Runtime/Math/BarycentricCoordinates.h"

#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BarycentricCoordinatesTests, CornersCentroidAndEachProjectionPlane)
{
    struct Row { const char* what; Vector3f a, b, c; };
    const Row rows[] = {
        {"normal along x", {0, 0, 0}, {0, 2, 0}, {0, 0, 3}},
        {"normal along y", {1, 5, 1}, {4, 5, 1}, {1, 5, -2}},
        {"normal along z", {-1, -1, 2}, {3, 0, 2}, {0, 4, 2}},
        {"tilted", {0, 0, 0}, {1, 0.2f, 0.1f}, {0.3f, 1, 0.6f}},
    };
    // Each row must sum to 1, because the function derives the third weight as 1 - u - v. The last
    // row's negative weight puts the point outside the triangle.
    const Vector3f weights[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, {0.2f, 0.3f, 0.5f}, {-0.5f, 1.0f, 0.5f}};
    for (const Row& row : rows)
        for (const Vector3f& w : weights)
        {
            const Vector3f p = row.a * w.x + row.b * w.y + row.c * w.z;
            const Vector3f got = BarycentricCoordinates(row.a, row.b, row.c, p);
            EXPECT_NEAR(w.x, got.x, 1e-5f) << row.what;
            EXPECT_NEAR(w.y, got.y, 1e-5f) << row.what;
            EXPECT_NEAR(w.z, got.z, 1e-5f) << row.what;
        }
}

TEST(BarycentricCoordinatesTests, ADegenerateTriangleHasNoFiniteWeights)
{
    const Vector3f a(0, 0, 0), b(1, 1, 1), c(2, 2, 2);
    // The normal and both numerators are zero here, so u and v are 0 / 0.
    const Vector3f got = BarycentricCoordinates(a, b, c, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z));
}
