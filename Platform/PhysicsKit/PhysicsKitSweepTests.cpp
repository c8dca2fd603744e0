// Sphere sweeps against each geometry, checked against closed-form contacts: faces, edges and
// corners, capsule sides and caps, a triangle's face and edge, hulls, and the separation of a
// sphere that starts inside.
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace SweepTests
{
constexpr uint16_t kFlags = kHitNormal | kHitDistance | kHitMTD;
constexpr float kRadius = 0.5f;
const Transform kIdentity = {{0, 0, 0, 1}, {0, 0, 0}};

struct Expected
{
    float distance;
    Vec3 normal;
};

void ExpectHit(const Expected& expected, const Geometry& geometry, const Transform& pose, const Vec3& origin, const Vec3& direction,
    float length = 10.0f, uint16_t flags = kFlags)
{
    SweepHit hit;
    ASSERT_EQ(1u, GeometrySweepSphere(kRadius, origin, direction, length, geometry, pose, flags, &hit));
    EXPECT_NEAR(expected.distance, hit.distance, 2e-6f);
    EXPECT_NEAR(expected.normal.x, hit.normal.x, 2e-6f);
    EXPECT_NEAR(expected.normal.y, hit.normal.y, 2e-6f);
    EXPECT_NEAR(expected.normal.z, hit.normal.z, 2e-6f);
}

class KitSweeps : public KitFixture
{
protected:
    ConvexMesh* UnitCubeHull()
    {
        const Vec3 corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
            {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
        MemoryStream bytes;
        EXPECT_EQ(ConvexCookResult::kOk, CookConvexMesh(corners, 8, bytes));
        return CreateConvexMesh(bytes);
    }
    // One triangle in the z = 0 plane: (0, 0), (4, 0), (0, 4).
    TriangleMesh* Triangle()
    {
        const Vec3 corners[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
        const uint32_t indices[3] = {0, 1, 2};
        MemoryStream bytes;
        EXPECT_TRUE(CookTriangleMesh(corners, 3, indices, 1, bytes));
        return CreateTriangleMesh(bytes);
    }
};

TEST_F(KitSweeps, BoxFacesEdgesAndCorners)
{
    const Geometry box = Geometry::Box({1, 1, 1});
    // Face: the sphere's surface meets x = -1.
    ExpectHit({3.5f, {-1, 0, 0}}, box, kIdentity, {-5, 0, 0}, {1, 0, 0});
    // Edge (x = -1, y = 1): the centre 0.5 from it at x = -1.4.
    ExpectHit({3.6f, {-0.8f, 0.6f, 0}}, box, kIdentity, {-5, 1.3f, 0}, {1, 0, 0});
    // Corner (-1, 1, 1): (x + 1)^2 + 2 * 0.09 = 0.25.
    const float dx = std::sqrt(0.07f);
    ExpectHit({4.0f - dx, {-dx / 0.5f, 0.6f, 0.6f}}, box, kIdentity, {-5, 1.3f, 1.3f}, {1, 0, 0});
    // The same face of a box turned a quarter about z and moved: hit in its own frame.
    const float h = std::sqrt(0.5f);
    const Transform turned = {{0, 0, h, h}, {10, 0, 0}};
    ExpectHit({3.5f, {0, -1, 0}}, Geometry::Box({1, 2, 1}), turned, {10, -5, 0}, {0, 1, 0}, 20.0f);

    SweepHit hit;
    EXPECT_EQ(0u, GeometrySweepSphere(kRadius, {-5, 0, 0}, {1, 0, 0}, 3.4f, box, kIdentity, kFlags, &hit)) << "short of it";
    EXPECT_EQ(0u, GeometrySweepSphere(kRadius, {-5, 1.6f, 0}, {1, 0, 0}, 10.0f, box, kIdentity, kFlags, &hit)) << "passing by";
    // Touching at the start is a contact at distance 0, not an overlap.
    ExpectHit({0.0f, {-1, 0, 0}}, box, kIdentity, {-1.5f, 0, 0}, {1, 0, 0});
}

TEST_F(KitSweeps, SpheresAndCapsuleSidesAndCaps)
{
    ExpectHit({3.5f, {-1, 0, 0}}, Geometry::Sphere(1.0f), kIdentity, {-5, 0, 0}, {1, 0, 0});
    const Geometry capsule = Geometry::Capsule(0.5f, 1.0f); // along local x
    ExpectHit({4.0f, {0, -1, 0}}, capsule, kIdentity, {0, -5, 0}, {0, 1, 0});
    ExpectHit({3.0f, {-1, 0, 0}}, capsule, kIdentity, {-5, 0, 0}, {1, 0, 0});
    // Past the side's end, at an angle onto the cap: the cap sphere at (1, 0, 0), radii 1.
    ExpectHit({5.0f - std::sqrt(1.0f - 0.36f), {0.6f, -std::sqrt(0.64f), 0}}, capsule, kIdentity, {1.6f, -5, 0}, {0, 1, 0});
}

TEST_F(KitSweeps, TriangleFaceAndEdge)
{
    TriangleMesh* mesh = Triangle();
    ASSERT_NE(nullptr, mesh);
    const Geometry triangle = Geometry::Triangles(mesh, {1, 1, 1});
    ExpectHit({4.5f, {0, 0, 1}}, triangle, kIdentity, {1, 1, 5}, {0, 0, -1});
    // From below, the other side.
    ExpectHit({4.5f, {0, 0, -1}}, triangle, kIdentity, {1, 1, -5}, {0, 0, 1});
    // Outside the edge y = 0 by 0.3: the centre 0.5 from it at z = 0.4.
    ExpectHit({4.6f, {0, -0.6f, 0.8f}}, triangle, kIdentity, {2, -0.3f, 5}, {0, 0, -1});
    mesh->Release();
}

TEST_F(KitSweeps, HullsAreSweptAsTheirScaledFaces)
{
    ConvexMesh* mesh = UnitCubeHull();
    ASSERT_NE(nullptr, mesh);
    const Geometry hull = Geometry::Convex(mesh, {2, 2, 2});
    ExpectHit({3.5f, {-1, 0, 0}}, hull, kIdentity, {-5, 0, 0}, {1, 0, 0});
    ExpectHit({3.6f, {-0.8f, 0.6f, 0}}, hull, kIdentity, {-5, 1.3f, 0}, {1, 0, 0});
    mesh->Release();
}

// A sphere already overlapping: with the translation asked for, a negative distance (the depth)
// along the normal that separates them; without, distance 0 against the direction.
TEST_F(KitSweeps, AStartInsideGivesTheMinimumTranslation)
{
    const Geometry box = Geometry::Box({1, 1, 1});
    ExpectHit({-0.3f, {0, 1, 0}}, box, kIdentity, {0, 1.2f, 0}, {1, 0, 0});
    ExpectHit({-0.7f, {0, 1, 0}}, box, kIdentity, {0, 0.8f, 0}, {1, 0, 0});
    ExpectHit({0.0f, {-1, 0, 0}}, box, kIdentity, {0, 1.2f, 0}, {1, 0, 0}, 10.0f, kHitNormal | kHitDistance);
    ExpectHit({-0.25f, {1, 0, 0}}, Geometry::Sphere(1.0f), kIdentity, {1.25f, 0, 0}, {0, 1, 0});
    ExpectHit({-0.5f, {0, 1, 0}}, Geometry::Capsule(0.5f, 1.0f), kIdentity, {0.5f, 0.5f, 0}, {1, 0, 0});

    TriangleMesh* triangles = Triangle();
    ExpectHit({-0.2f, {0, 0, 1}}, Geometry::Triangles(triangles, {1, 1, 1}), kIdentity, {1, 1, 0.3f}, {1, 0, 0});
    triangles->Release();
    ConvexMesh* cube = UnitCubeHull();
    ExpectHit({-0.7f, {0, 1, 0}}, Geometry::Convex(cube, {2, 2, 2}), kIdentity, {0, 0.8f, 0}, {1, 0, 0});
    ExpectHit({-0.3f, {0, 1, 0}}, Geometry::Convex(cube, {2, 2, 2}), kIdentity, {0, 1.2f, 0}, {1, 0, 0});
    cube->Release();
}

TEST_F(KitSweeps, BadArgumentsSweepNothing)
{
    const Geometry box = Geometry::Box({1, 1, 1});
    SweepHit hit;
    const float nan = std::nanf("");
    EXPECT_EQ(0u, GeometrySweepSphere(kRadius, {nan, 0, 0}, {1, 0, 0}, 10.0f, box, kIdentity, kFlags, &hit));
    EXPECT_EQ(0u, GeometrySweepSphere(kRadius, {-5, 0, 0}, {0, 0, 0}, 10.0f, box, kIdentity, kFlags, &hit));
    EXPECT_EQ(0u, GeometrySweepSphere(-1.0f, {-5, 0, 0}, {1, 0, 0}, 10.0f, box, kIdentity, kFlags, &hit));
    EXPECT_EQ(0u, GeometrySweepSphere(kRadius, {-5, 0, 0}, {1, 0, 0}, nan, box, kIdentity, kFlags, &hit));
    EXPECT_EQ(0u, GeometrySweepSphere(kRadius, {-5, 0, 0}, {1, 0, 0}, 10.0f, box, kIdentity, kFlags, nullptr));
}
} // namespace SweepTests
