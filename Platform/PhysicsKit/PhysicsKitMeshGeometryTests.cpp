// Cooked meshes on shapes: the hull of a box answers rays, bounds and overlaps as the box does
// (at any scale, mirrored too), a closed triangle mesh is hit on its front faces only (back faces
// on request, a mirroring scale keeping the outside the front) and overlaps only what crosses
// its surface, bodies of hulls weigh and rest as boxes, and shapes keep their mesh alive.
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace MeshGeometryTests
{
const std::vector<Vec3> kCorners = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
// The unit cube's faces, counter-clockwise seen from outside.
const std::vector<uint32_t> kCubeTriangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

class KitMeshGeometry : public KitFixture
{
protected:
    ConvexMesh* CubeHull()
    {
        MemoryStream bytes;
        EXPECT_EQ(ConvexCookResult::kOk, CookConvexMesh(kCorners.data(), uint32_t(kCorners.size()), bytes));
        return CreateConvexMesh(bytes);
    }
    TriangleMesh* CubeTriangles()
    {
        MemoryStream bytes;
        EXPECT_TRUE(CookTriangleMesh(kCorners.data(), uint32_t(kCorners.size()), kCubeTriangles.data(), 12, bytes));
        return CreateTriangleMesh(bytes);
    }
};

Transform Turned(float x, float y, float z, float angle, Vec3 axis)
{
    const float s = std::sin(angle / 2), c = std::cos(angle / 2);
    Transform t = Pose(x, y, z);
    t.q = {axis.x * s, axis.y * s, axis.z * s, c};
    return t;
}

Vec3 Unit(float x, float y, float z)
{
    const float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}
}
using namespace MeshGeometryTests;

TEST_F(KitMeshGeometry, AHullOfABoxAnswersAsTheBoxAtAnyScale)
{
    ConvexMesh* hull = CubeHull();
    ASSERT_NE(hull, nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-3, 3), unit(-1, 1);
    const Transform pose = Turned(0.3f, -0.2f, 0.1f, 0.7f, Unit(1, 2, 3));
    for (const Vec3 scale : {Vec3 {1, 1, 1}, Vec3 {2, 0.5f, 3}, Vec3 {-2, 0.5f, 3}})
    {
        const Geometry mesh = Geometry::Convex(hull, scale);
        const Geometry box = Geometry::Box({std::abs(scale.x) * 0.5f, std::abs(scale.y) * 0.5f, std::abs(scale.z) * 0.5f});
        const Bounds3 a = GeometryWorldBounds(mesh, pose, 1), b = GeometryWorldBounds(box, pose, 1);
        EXPECT_NEAR(a.minimum.x, b.minimum.x, 1e-5);
        EXPECT_NEAR(a.maximum.y, b.maximum.y, 1e-5);
        EXPECT_NEAR(a.maximum.z, b.maximum.z, 1e-5);
        int hits = 0, overlaps = 0;
        for (int i = 0; i < 300; ++i)
        {
            // Aimed near the box, most rays hit it.
            const Vec3 origin {spread(random), spread(random), spread(random)};
            const Vec3 direction = Unit(pose.p.x + unit(random) - origin.x, pose.p.y + unit(random) - origin.y, pose.p.z + unit(random) - origin.z);
            RaycastHit onMesh, onBox;
            const uint32_t meshHit = GeometryRaycast(origin, direction, mesh, pose, 10, kHitDefault, &onMesh);
            ASSERT_EQ(meshHit, GeometryRaycast(origin, direction, box, pose, 10, kHitDefault, &onBox)) << i;
            if (meshHit)
            {
                ++hits;
                EXPECT_NEAR(onMesh.distance, onBox.distance, 1e-4) << i;
                EXPECT_NEAR(onMesh.normal.x * onBox.normal.x + onMesh.normal.y * onBox.normal.y + onMesh.normal.z * onBox.normal.z, 1, 1e-4) << i;
            }
            // Overlaps against the three primitives, where a slightly smaller and larger query agree.
            const Transform at = Turned(spread(random), spread(random), spread(random), unit(random) * 3, Unit(unit(random), 1, unit(random)));
            for (const Geometry query : {Geometry::Sphere(0.7f), Geometry::Capsule(0.3f, 0.8f), Geometry::Box({0.4f, 0.9f, 0.2f})})
            {
                Geometry smaller = query, larger = query;
                smaller.radius *= 0.999f, larger.radius *= 1.001f, smaller.halfHeight *= 0.999f, larger.halfHeight *= 1.001f;
                smaller.halfExtents = {query.halfExtents.x * 0.999f, query.halfExtents.y * 0.999f, query.halfExtents.z * 0.999f};
                larger.halfExtents = {query.halfExtents.x * 1.001f, query.halfExtents.y * 1.001f, query.halfExtents.z * 1.001f};
                const bool low = GeometryOverlap(smaller, at, box, pose), high = GeometryOverlap(larger, at, box, pose);
                if (low != high)
                    continue;
                ASSERT_EQ(low, GeometryOverlap(query, at, mesh, pose)) << i << " type " << int(query.type);
                ASSERT_EQ(low, GeometryOverlap(mesh, pose, query, at)) << i;
                overlaps += low ? 1 : 0;
            }
        }
        EXPECT_GT(hits, 30);
        EXPECT_GT(overlaps, 30);
    }
    // A ray starting inside: distance 0 at the origin, the normal against the ray.
    RaycastHit inside;
    ASSERT_EQ(1u, GeometryRaycast({0.1f, 0, 0}, {0, 1, 0}, Geometry::Convex(hull), Pose(0, 0, 0), 5, kHitDefault, &inside));
    EXPECT_EQ(inside.distance, 0);
    EXPECT_EQ(inside.normal.y, -1);
    hull->Release();
}

TEST_F(KitMeshGeometry, ATriangleMeshIsHitOnItsFrontFacesAndOverlapsOnlyAcrossItsSurface)
{
    TriangleMesh* cube = CubeTriangles();
    ASSERT_NE(cube, nullptr);
    struct Case
    {
        Vec3 scale;
        Vec3 origin, direction;
        float length;
        uint16_t flags;
        bool hit;
        float distance;
        Vec3 normal;
    };
    const Case cases[] = {
        // From outside onto the top (y = 0.5 · scale): front faces.
        {{1, 2, 1}, {0.1f, 5, 0.2f}, {0, -1, 0}, 20, kHitDefault, true, 4, {0, 1, 0}},
        // Mirrored in x: the outside is still the front.
        {{-1, 1, 1}, {3, 0.1f, 0.1f}, {-1, 0, 0}, 20, kHitDefault, true, 2.5f, {1, 0, 0}},
        {{-1, 2, -3}, {0.1f, 0.2f, 9}, {0, 0, -1}, 20, kHitDefault, true, 7.5f, {0, 0, 1}},
        // From inside: back faces, hit only when asked for.
        {{1, 1, 1}, {0.1f, 0, 0}, {0, 1, 0}, 20, kHitDefault, false, 0, {}},
        {{1, 1, 1}, {0.1f, 0, 0}, {0, 1, 0}, 20, uint16_t(kHitDefault | kHitMeshBothSides), true, 0.5f, {0, -1, 0}},
        {{-1, 1, 1}, {0, 0.1f, 0}, {1, 0, 0}, 20, kHitDefault, false, 0, {}},
        // Too short.
        {{1, 1, 1}, {0, 5, 0}, {0, -1, 0}, 4, kHitDefault, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        const uint32_t count = GeometryRaycast(c.origin, c.direction, Geometry::Triangles(cube, c.scale), Pose(0, 0, 0), c.length, c.flags, &hit);
        ASSERT_EQ(count, c.hit ? 1u : 0u) << c.origin.x << " " << c.origin.y;
        if (!c.hit)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-5);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-6);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-6);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-6);
        EXPECT_LT(hit.faceIndex, 12u);
    }
    // The face index names the input triangle: the top is triangles 6 and 7.
    RaycastHit top;
    ASSERT_EQ(1u, GeometryRaycast({0.25f, 3, 0.1f}, {0, -1, 0}, Geometry::Triangles(cube), Pose(0, 0, 0), 10, kHitDefault, &top));
    EXPECT_TRUE(top.faceIndex == 6 || top.faceIndex == 7) << top.faceIndex;
    // A ball across a face meets the mesh; one wholly inside meets nothing (no volume).
    const Geometry mesh = Geometry::Triangles(cube, {2, 2, 2});
    EXPECT_TRUE(GeometryOverlap(Geometry::Sphere(0.3f), Pose(0.9f, 0, 0), mesh, Pose(0, 0, 0)));
    EXPECT_FALSE(GeometryOverlap(Geometry::Sphere(0.3f), Pose(0.5f, 0, 0), mesh, Pose(0, 0, 0)));
    EXPECT_FALSE(GeometryOverlap(Geometry::Sphere(0.3f), Pose(1.31f, 0, 0), mesh, Pose(0, 0, 0)));
    EXPECT_TRUE(GeometryOverlap(mesh, Pose(0, 0, 0), Geometry::Box({0.1f, 0.1f, 3}), Pose(0.95f, 0.95f, 0)));
    cube->Release();
}

TEST_F(KitMeshGeometry, HullBodiesWeighAndRestAsBoxesOnATriangleGroundAndShapesKeepTheirMesh)
{
    ConvexMesh* hull = CubeHull();
    TriangleMesh* ground = CubeTriangles();
    ASSERT_TRUE(hull && ground);
    // A flat ground of the cube's triangles, 20 x 1 x 20 with its top at y = 0.
    Shape* floor = AddShape(Geometry::Triangles(ground, {20, 1, 20}), Pose(0, -0.5f, 0));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(ground->GetReferenceCount(), 2u);
    Actor* body = physics->CreateRigidDynamic(Turned(0, 1, 0, 0.2f, Unit(0, 1, 0)));
    actors.push_back(body);
    ASSERT_NE(body->CreateExclusiveShape(Geometry::Convex(hull, {1, 2, 1}), *material), nullptr);
    EXPECT_EQ(hull->GetReferenceCount(), 2u);
    // A 1 x 2 x 1 box of mass 2: (b² + c²) m / 12 about each axis, centred.
    ASSERT_TRUE(body->UpdateMassAndInertia(2));
    const Vec3 inertia = body->GetMassSpaceInertiaTensor();
    const float expected[3] = {(4 + 1) * 2 / 12.0f, (1 + 1) * 2 / 12.0f, (1 + 4) * 2 / 12.0f};
    const float got[3] = {inertia.x, inertia.y, inertia.z};
    std::vector<float> sortedExpected(expected, expected + 3), sortedGot(got, got + 3);
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::sort(sortedGot.begin(), sortedGot.end());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sortedGot[i], sortedExpected[i], 1e-5);
    EXPECT_NEAR(body->GetCMassLocalPose().p.y, 0, 1e-6);
    scene->AddActor(*body);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(scene->Simulate(0.02f, nullptr));
        ASSERT_TRUE(scene->FetchResults());
    }
    // Resting on its end: the centre a half height (1) above the top, within the hull's margin.
    EXPECT_NEAR(body->GetGlobalPose().p.y, 1.0f, 0.02f);
    // The caller's references go; the shapes keep the meshes until they are released.
    hull->Release();
    ground->Release();
    EXPECT_EQ(hull->GetReferenceCount(), 1u);
    HitBuffer<RaycastHit> closest;
    EXPECT_TRUE(scene->Raycast({5, 3, 5}, {0, -1, 0}, 10, closest));
    EXPECT_EQ(closest.block.shape, floor);
    EXPECT_NEAR(closest.block.distance, 3, 1e-5);
}
