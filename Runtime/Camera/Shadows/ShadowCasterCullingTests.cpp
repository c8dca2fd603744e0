// The camera's shadow-culling record (the stable-fit sphere, the fade vectors) and the caster
// planes of directional, spot and point lights: the facing and validity rules, the tenth
// plane, degenerate edges, and random points of the shadowed frustum moved towards the light.
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // A perspective camera (fov 60, aspect 1, near 1, far 100) at the origin looking down -z,
    // or wherever view puts it.
    struct TestFrustum
    {
        // World-space matrices and planes of one camera, in the form the culling functions take
        // them.
        Matrix4x4f worldToClip, clipToWorld;
        Plane planes[6];
        Vector3f position;

        // The planes and the inverse come from the same worldToClip, so corners unprojected
        // through clipToWorld lie on the planes. The orthographic variant is a box 20 units wide
        // and high over the same depths, 1 to 100.
        explicit TestFrustum(const Vector3f& at = Vector3f::zero, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), bool orthographic = false)
            : position(at)
        {
            Matrix4x4f projection, view;
            if (orthographic)
                projection.SetOrtho(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 100.0f);
            else
                projection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
            // The view matrix is the inverse of the camera's placement; multiplied by the
            // projection it takes world points straight to clip space.
            view.SetTRInverse(at, rotation);
            MultiplyMatrices4x4(projection, view, worldToClip);
            Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
            ExtractProjectionPlanes(worldToClip, planes);
        }
    };

    // All six flags are false, so each plane may add itself and its edges.
    const bool kNoSkip[6] = {};

    // The tests' own route from clip to world space, separate from the one in the culling code. It
    // has no guard for w = 0, so it suits only invertible matrices and points of the clip volume.
    Vector3f Unproject(const Matrix4x4f& clipToWorld, const Vector3f& clip)
    {
        Vector4f r;
        for (int row = 0; row < 4; ++row)
            r.GetPtr()[row] = clipToWorld.Get(row, 0) * clip.x + clipToWorld.Get(row, 1) * clip.y + clipToWorld.Get(row, 2) * clip.z + clipToWorld.Get(row, 3);
        return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
    }

    // Distances get ten times the tolerance of the normals, by default 0.001 against 0.0001. That
    // is still fine enough to tell a plane from the same one shifted by 0.005, which the point
    // light test depends on.
    bool SamePlane(const Plane& a, const Plane& b, float tolerance = 1e-4f)
    {
        return std::fabs(a.normal.x - b.normal.x) < tolerance && std::fabs(a.normal.y - b.normal.y) < tolerance &&
               std::fabs(a.normal.z - b.normal.z) < tolerance && std::fabs(a.distance - b.distance) < tolerance * 10.0f;
    }

    // Finds a plane at any position in the list, for checks where the order does not matter.
    bool Contains(const Plane* planes, int count, const Plane& plane)
    {
        for (int i = 0; i < count; ++i)
            if (SamePlane(planes[i], plane))
                return true;
        return false;
    }
}

TEST(ShadowCullDataTests, TheStableFitSphereAndTheFadeVectors)
{
    SceneCullingParameters parameters;
    parameters.position = Vector3f(1, 2, 3);
    parameters.camera.viewDirection = Vector3f(0, 0, 1);
    parameters.camera.nearClip = 0.3f;
    parameters.camera.farClip = 200.0f;
    parameters.lodParameters.fieldOfView = 60.0f;
    parameters.camera.layerCullDistances[4] = 12.0f;
    ShadowCullData record;
    SetupShadowCullData(parameters, nullptr, nullptr, true, record, 50.0f);
    // The factor 0.266667 is 0.4 x (1 - 60 / 180), so the centre lies 13.33 ahead of the camera's
    // z of 3. The radius takes the remaining 0.733333 of the distance, 36.67.
    EXPECT_NEAR(3.0f + 0.266667f * 50.0f, record.cullingSphereCenter.z, 1e-4f);
    EXPECT_EQ(1.0f, record.cullingSphereCenter.x);
    EXPECT_NEAR(0.733333f * 50.0f, record.cullingSphereRadius, 1e-4f);
    EXPECT_NEAR(record.cullingSphereRadius * record.cullingSphereRadius, record.cullingSphereRadiusSquared, 1e-2f);
    EXPECT_EQ(1, record.useCullingSphere);
    // 50 / 200 is exact in floating point, so plain equality holds.
    EXPECT_EQ(0.25f, record.farFactor);
    EXPECT_EQ(12.0f, record.layerCullDistances[4]);
    // The layer limit plane through the camera facing back: depth 5 ahead is 5 inside.
    EXPECT_NEAR(-5.0f, record.casterCamera.layerCullPlane.GetDistanceToPoint(Vector3f(1, 2, 8)), 1e-5f);

    Vector4f centerAndType;
    float distance = 0.0f, fadeRadius = 0.0f;
    GetShadowFadeCenterAndType(record, centerAndType, distance, fadeRadius);
    EXPECT_EQ(1.0f, centerAndType.w);
    EXPECT_EQ(record.cullingSphereCenter.z, centerAndType.z);
    EXPECT_EQ(50.0f, distance);
    EXPECT_EQ(record.cullingSphereRadius, fadeRadius);

    // The same record is filled again without stable fit, which shows that a second setup replaces
    // the sphere left by the first.
    SetupShadowCullData(parameters, nullptr, nullptr, false, record, 50.0f);
    EXPECT_EQ(0, record.useCullingSphere);
    EXPECT_EQ(Vector3f::zero, record.cullingSphereCenter);
    EXPECT_EQ(1e15f, record.cullingSphereRadius);
    EXPECT_FLOAT_EQ(1e30f, record.cullingSphereRadiusSquared);
    GetShadowFadeCenterAndType(record, centerAndType, distance, fadeRadius);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), centerAndType);
    EXPECT_EQ(50.0f, fadeRadius);

    struct Factor { bool orthographic; float fov, factor; };
    // The last case, 200 degrees, would give a negative factor without the clamp; the orthographic
    // case ignores its field of view.
    for (const Factor& f : { Factor{ true, 60.0f, 0.4f }, Factor{ false, 60.0f, 0.266667f }, Factor{ false, 0.0f, 0.4f }, Factor{ false, 200.0f, 0.0f } })
        EXPECT_NEAR(f.factor, GetShadowSphereOffsetFactor(f.orthographic, f.fov), 1e-6f) << f.orthographic << " " << f.fov;

    Vector4f fade;
    // Strength 0.75 leaves 0.25 in x, and 1000 / 50 gives 20 in y. The band is 0.2 x 50 = 10, so z
    // is 0.1 and w is -(50 - 10) / 10 = -4.
    CalculateShadowFadeVector(1000.0f, fade, 0.75f, 50.0f, 50.0f);
    EXPECT_EQ(0.25f, fade.x);
    EXPECT_EQ(20.0f, fade.y);
    EXPECT_NEAR(0.1f, fade.z, 1e-7f);
    EXPECT_NEAR(-4.0f, fade.w, 1e-6f);
    // Fading starts at 40 and completes at 50.
    EXPECT_NEAR(0.0f, 40.0f * fade.z + fade.w, 1e-5f);
    EXPECT_NEAR(1.0f, 50.0f * fade.z + fade.w, 1e-5f);
    // A zero radius takes the early exit: x still carries the strength, while z and w give a
    // constant fade of 1.
    CalculateShadowFadeVector(1000.0f, fade, 0.75f, 50.0f, 0.0f);
    EXPECT_EQ(0.25f, fade.x);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), fade.y);
    EXPECT_EQ(0.0f, fade.z);
    EXPECT_EQ(1.0f, fade.w);
}

TEST(ShadowCasterPlanesTests, FacingAndValidityDecideThePlanesAndEdges)
{
    // Orthographic, axis-aligned planes; light along -z, at right angles to the side planes.
    {
        const TestFrustum box(Vector3f::zero, Quaternionf(0, 0, 0, 1), true);
        Plane planes[10];
        // The side normals are perpendicular to the light, so their dot product is 0 and they do
        // not face it; nor does the near plane. Near and sides thus agree and form no edge, which
        // leaves the far plane and its four edges.
        const int count = CalculateShadowCasterCullingPlanes(true, box.planes, box.clipToWorld, box.position, kLightDirectional, Vector3f(0, 0, -1), planes,
                                                             kNoSkip, 1.0f, 1.0f);
        // Only the far plane faces the light; its four edges with the sides are the silhouettes.
        ASSERT_EQ(5, count);
        EXPECT_TRUE(SamePlane(box.planes[kFrustumFar], planes[0]));
        // Each silhouette plane contains the light direction, here the z axis, so its normal has
        // no z part.
        for (int i = 1; i < 5; ++i)
            EXPECT_NEAR(0.0f, planes[i].normal.z, 1e-5f) << i;
    }

    // A point light at depth 0.5 (before the near plane at 1), just outside the left plane.
    const TestFrustum camera;
    const Plane& left = camera.planes[kFrustumLeft];
    struct Case { const char* what; float behind; int count; bool leftShifted; bool leftEdges; };
    // The offsets lie on either side of the 0.01 limit. The near plane is dropped in both cases,
    // as the light is 0.5 in front of it. At 0.005 the five other planes are taken and near forms
    // edges with bottom, right and top: 5 + 3 = 8. At 0.02 left is dropped as well, leaving four
    // planes, plus its edges with bottom, top and far and the same three near edges: 4 + 3 + 3 =
    // 10.
    const Case cases[] = {
        { "0.005 behind: kept, shifted, in no edge", 0.005f, 8, true, false },
        { "0.02 behind: dropped, in its edges", 0.02f, 10, false, true },
    };
    for (const Case& c : cases)
    {
        // On the left plane at depth 0.5, then out along its normal.
        const Vector3f onPlane(-(0.5f * -left.normal.z) / left.normal.x, 0.0f, -0.5f);
        ASSERT_NEAR(0.0f, left.GetDistanceToPoint(onPlane), 1e-5f);
        // The normal points inwards, so stepping against it gives the light a signed distance of
        // minus c.behind from the left plane.
        const Vector3f light = onPlane - left.normal * c.behind;
        Plane planes[10];
        const int count = CalculateShadowCasterCullingPlanes(false, camera.planes, camera.clipToWorld, camera.position, kLightPoint, light, planes, kNoSkip,
                                                             1.0f, 1.0f);
        EXPECT_EQ(c.count, count) << c.what;
        // Adding the offset to the distance moves the plane outwards until it passes through the
        // light, which the last check of the loop confirms.
        const Plane shifted(left.normal, left.distance + c.behind);
        EXPECT_EQ(c.leftShifted, Contains(planes, count, shifted)) << c.what;
        // The unmoved left plane is absent in both cases: once it is replaced by the shifted one,
        // once it is dropped.
        EXPECT_FALSE(Contains(planes, count, left)) << c.what;
        // An edge of the left plane's: the silhouette through the left-bottom edge and the light.
        Plane edge;
        // The expected plane comes from the same function the list is built with, so this checks
        // which edges are chosen, not how their planes are computed.
        ASSERT_TRUE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, camera.clipToWorld, false, camera.position,
                                             kLightPoint, light, 1.0f, 1.0f, edge));
        EXPECT_EQ(c.leftEdges, Contains(planes, count, edge)) << c.what;
        if (c.leftShifted)
            EXPECT_NEAR(0.0f, shifted.GetDistanceToPoint(light), 1e-5f);
    }
}

TEST(ShadowCasterPlanesTests, TheTenthPlaneEndsTheList)
{
    // Planes no frustum has (left, right and near face the light along +z, the others not), so
    // that eleven would qualify: three planes, four side edges, two near edges, two far edges.
    const TestFrustum camera;
    // 1 / sqrt(2), which gives the slanted normals below unit length.
    const float h = 0.70710678f;
    // The normals decide only which planes face the light and which way the silhouettes point. The
    // edges themselves are unprojected through the real camera's matrix, so these made-up planes
    // still yield well-defined silhouettes.
    const Plane planes[6] = {
        Plane(Vector3f(h, 0, -h), 0), Plane(Vector3f(-h, 0, -h), 0), Plane(Vector3f(0, h, h), 0),
        Plane(Vector3f(0, -h, h), 0), Plane(Vector3f(0, 0, -1), -1), Plane(Vector3f(0, 0, 1), 100),
    };
    const Vector3f light(0, 0, 1);
    Plane out[10];
    const int count = CalculateShadowCasterCullingPlanes(false, planes, camera.clipToWorld, camera.position, kLightDirectional, light, out, kNoSkip, 1.0f,
                                                         0.5f);
    ASSERT_EQ(10, count);
    // The expected edges in the order they are added. The third index is the side that follows in
    // the cycle left, bottom, right, top, as the culling code picks it: near with bottom is cut by
    // right, near with top by left.
    const int edges[7][3] = {
        { kFrustumLeft, kFrustumBottom, kFrustumFar }, { kFrustumBottom, kFrustumRight, kFrustumFar }, { kFrustumRight, kFrustumTop, kFrustumFar },
        { kFrustumTop, kFrustumLeft, kFrustumFar }, { kFrustumNear, kFrustumBottom, kFrustumRight }, { kFrustumNear, kFrustumTop, kFrustumLeft },
        { kFrustumFar, kFrustumLeft, kFrustumBottom },
    };
    EXPECT_TRUE(SamePlane(planes[0], out[0]));
    EXPECT_TRUE(SamePlane(planes[1], out[1]));
    EXPECT_TRUE(SamePlane(planes[4], out[2]));
    // The three planes that face the light fill slots 0 to 2, so edge e is expected in slot 3 + e.
    // The near and far factors must match those of the call above, or the edges that reach the far
    // plane would differ.
    for (int e = 0; e < 7; ++e)
    {
        Plane expected;
        ASSERT_TRUE(CalculateSilhouettePlane(edges[e][0], edges[e][1], edges[e][2], planes, camera.clipToWorld, false, camera.position, kLightDirectional,
                                             light, 1.0f, 0.5f, expected));
        EXPECT_TRUE(SamePlane(expected, out[3 + e])) << e;
    }
    // The eleventh, far with right, is left out.
    Plane eleventh;
    ASSERT_TRUE(CalculateSilhouettePlane(kFrustumFar, kFrustumRight, kFrustumTop, planes, camera.clipToWorld, false, camera.position, kLightDirectional,
                                         light, 1.0f, 0.5f, eleventh));
    EXPECT_FALSE(Contains(out, count, eleventh) && !SamePlane(eleventh, out[9]));
}

TEST(ShadowCasterPlanesTests, DegenerateEdgesAddNothing)
{
    const TestFrustum camera;
    Plane plane;
    // Both ends at the origin: a clip-to-world matrix whose w is always 0.
    Matrix4x4f flat;
    // With w at 0, both edge ends fall back to the world origin. The edge then has no length and
    // its cross product with any vector is zero.
    for (float& v : flat.m_Data)
        v = 0.0f;
    // Directional and local lights take separate branches with separate limits, so both are tried.
    for (int type : { int(kLightDirectional), int(kLightPoint) })
        EXPECT_FALSE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, flat, true, camera.position, type,
                                              Vector3f(0.3f, 0.2f, 1.0f), 1.0f, 1.0f, plane))
            << type;
    // A directional light along the left-bottom edge itself.
    const Vector3f nearCorner = Unproject(camera.clipToWorld, Vector3f(-1, -1, -1));
    const Vector3f farCorner = Unproject(camera.clipToWorld, Vector3f(-1, -1, 1));
    // The edge's own unit direction used as the light direction makes the cross product vanish up
    // to rounding, well under the 0.001 limit.
    const Vector3f along = Normalize(farCorner - nearCorner);
    EXPECT_FALSE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, camera.clipToWorld, false, camera.position,
                                          kLightDirectional, along, 1.0f, 1.0f, plane));
    // A point light on the edge's line.
    EXPECT_FALSE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, camera.clipToWorld, false, camera.position, kLightPoint,
                                          nearCorner - along * 3.0f, 1.0f, 1.0f, plane));
}

// A point on the way from a lit spot to the light is where a caster could stand and shade that
// spot. If a plane cut such a point off, a caster there could be culled and its shadow lost, so
// all returned planes must keep it.
TEST(ShadowCasterPlanesTests, PointsOfTheShadowedFrustumMovedTowardsTheLightStayInside)
{
    Random random;
    // The fixed seed repeats the same sequence on each run, so a failure reported by round and
    // plane can be reproduced.
    random.SetSeed(2027);
    // Stretches the range 0 to 1 over -1 to 1, which spans the clip volume in x and y.
    const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
    const float shadowDistance = 40.0f;
    for (int round = 0; round < 12; ++round)
    {
        const TestFrustum camera(Vector3f(signedFloat() * 20.0f, signedFloat() * 20.0f, signedFloat() * 20.0f),
                                 Normalize(Quaternionf(signedFloat(), signedFloat(), signedFloat(), signedFloat() + 0.01f)));
        const int types[3] = { kLightDirectional, kLightSpot, kLightPoint };
        // Twelve rounds over three types give each type four random cameras and lights.
        const int type = types[round % 3];
        // A direction, or a position anywhere around the camera (inside its frustum too).
        const Vector3f light = type == kLightDirectional ? Normalize(Vector3f(signedFloat(), signedFloat(), signedFloat()))
                                                         : camera.position + Vector3f(signedFloat(), signedFloat(), signedFloat()) * 60.0f;
        Plane planes[10];
        // 40 / 100 = 0.4, the shadow distance over the test camera's far plane. The silhouettes
        // then enclose the frustum only down to depth 40, which is why the sample points below
        // stop there.
        const float farFactor = shadowDistance / 100.0f;
        const int count = CalculateShadowCasterCullingPlanes(false, camera.planes, camera.clipToWorld, camera.position, type, light, planes, kNoSkip, 1.0f,
                                                             farFactor);
        // An empty list would let the point checks pass without testing anything.
        ASSERT_GT(count, 0);
        ASSERT_LE(count, 10);
        // The integer division gives 833 points a round, 9996 in all.
        for (int i = 0; i < 10000 / 12; ++i)
        {
            // A point of the frustum between the near plane and the shadow distance.
            const Vector3f onFar = Unproject(camera.clipToWorld, Vector3f(signedFloat(), signedFloat(), 1.0f));
            // Depth runs from the near plane at 1 to the shadow distance of 40.
            const float depth = 1.0f + random.GetFloat() * (shadowDistance - 1.0f);
            // onFar lies at depth 100, so scaling its offset from the camera by depth / 100 puts
            // the point on the same ray at the chosen depth. Depth 25, for example, is a quarter
            // of the way.
            const Vector3f p = camera.position + (onFar - camera.position) * (depth / 100.0f);
            const float t = random.GetFloat();
            // For a directional light the point moves up to 200 units against the light's travel.
            // For a local light it moves a fraction t of the way to the position and so does not
            // pass it, since a caster behind the light throws no shadow on p.
            const Vector3f moved = type == kLightDirectional ? p - light * (t * 200.0f) : p + (light - p) * t;
            // The small negative limit allows for rounding, as points on or near a plane may come
            // out slightly outside.
            for (int k = 0; k < count; ++k)
                ASSERT_GE(planes[k].GetDistanceToPoint(moved), -2e-3f) << "round " << round << " type " << type << " plane " << k << " of " << count;
        }
    }
}
