// The primitive shapes: every triangle's front face turns the way its vertices' normals point
// (cross(b - a, c - a) along them, the engine's clockwise-from-outside front), normals of unit
// length, the sphere's points on its radius and the counts each tessellation gives.
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    Vector3f PrimitiveCross(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    float PrimitiveDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // The triangles that have an area, each facing along its normals.
    int ExpectFrontFacesOutward(const PrimitiveGeometry& geometry, const char* what)
    {
        int faces = 0;
        for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
        {
            const uint16_t i0 = geometry.indices[t], i1 = geometry.indices[t + 1], i2 = geometry.indices[t + 2];
            const Vector3f& a = geometry.positions[i0];
            const Vector3f face = PrimitiveCross(geometry.positions[i1] - a, geometry.positions[i2] - a);
            if (PrimitiveDot(face, face) < 1e-12f)
                continue;
            ++faces;
            const Vector3f normal = geometry.normals[i0] + geometry.normals[i1] + geometry.normals[i2];
            EXPECT_GT(PrimitiveDot(face, normal), 0.0f) << what << " triangle " << t / 3;
        }
        for (const Vector3f& normal : geometry.normals)
            EXPECT_NEAR(1.0f, std::sqrt(PrimitiveDot(normal, normal)), 1e-5f) << what;
        EXPECT_EQ(geometry.positions.size(), geometry.normals.size()) << what;
        EXPECT_EQ(geometry.positions.size(), geometry.uvs.size()) << what;
        return faces;
    }
}

TEST(PrimitiveMeshesTests, FrontFacesTurnOutwardAndTheTessellationsCount)
{
    const PrimitiveGeometry plane = MakePlaneGeometry(10.0f, 4);
    EXPECT_EQ(25u, plane.positions.size());
    EXPECT_EQ(32, ExpectFrontFacesOutward(plane, "plane"));
    EXPECT_FLOAT_EQ(-5.0f, plane.positions.front().x);
    EXPECT_FLOAT_EQ(5.0f, plane.positions.back().z);

    const PrimitiveGeometry cube = MakeCubeGeometry(2.0f);
    EXPECT_EQ(24u, cube.positions.size());
    EXPECT_EQ(12, ExpectFrontFacesOutward(cube, "cube"));
    for (const Vector3f& p : cube.positions)
        EXPECT_FLOAT_EQ(1.0f, std::max({ std::fabs(p.x), std::fabs(p.y), std::fabs(p.z) }));

    const PrimitiveGeometry sphere = MakeSphereGeometry(0.5f, 8, 4);
    EXPECT_EQ(45u, sphere.positions.size());
    // The pole rows' triangles that touch a pole twice have no area.
    EXPECT_EQ(8 * 4 * 2 - 2 * 8, ExpectFrontFacesOutward(sphere, "sphere"));
    for (const Vector3f& p : sphere.positions)
        EXPECT_NEAR(0.5f, std::sqrt(PrimitiveDot(p, p)), 1e-6f);
}
