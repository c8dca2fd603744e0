// The camera's shadow-culling record (the stable-fit sphere, the fade vectors), the caster
// planes of directional, spot and point lights (the facing and validity rules, the tenth
// plane, degenerate edges, random points of the shadowed frustum moved towards the light) and
// the caster lists against brute force with 0, 1 and 8 workers, with the static-caster and
// per-layer rules.
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"

#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // A perspective camera (fov 60, aspect 1, near 1, far 100) at the origin looking down -z,
    // or wherever view puts it.
    struct TestFrustum
    {
        // Both directions of the same matrix are kept because the caster-plane functions take the
        // frustum planes and the clip-to-world matrix side by side. The two must describe the same
        // camera, or the edge ends would not lie on the planes.
        Matrix4x4f worldToClip, clipToWorld;
        Plane planes[6];
        Vector3f position;

        // The view matrix is the inverse of the camera's placement, so the product maps world
        // space to clip space and the planes extracted from it are in world space. The
        // orthographic variant is a box 20 units wide and high that keeps near 1 and far 100, so
        // depths mean the same in both.
        explicit TestFrustum(const Vector3f& at = Vector3f::zero, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), bool orthographic = false)
            : position(at)
        {
            Matrix4x4f projection, view;
            if (orthographic)
                projection.SetOrtho(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 100.0f);
            else
                projection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
            view.SetTRInverse(at, rotation);
            MultiplyMatrices4x4(projection, view, worldToClip);
            Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
            ExtractProjectionPlanes(worldToClip, planes);
        }
    };

    // All false, so every frustum plane may add itself and form edges.
    const bool kNoSkip[6] = {};

    // Takes a clip-space point with w = 1 and divides by the resulting w, which must not be 0.
    // Clip z of -1 gives a point on the near plane and 1 one on the far plane.
    Vector3f Unproject(const Matrix4x4f& clipToWorld, const Vector3f& clip)
    {
        Vector4f r;
        for (int row = 0; row < 4; ++row)
            r.GetPtr()[row] = clipToWorld.Get(row, 0) * clip.x + clipToWorld.Get(row, 1) * clip.y + clipToWorld.Get(row, 2) * clip.z + clipToWorld.Get(row, 3);
        return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
    }

    // The distance may differ by ten times the normal's tolerance, 1e-3 by default, since it
    // carries world-space magnitudes while the normal's components stay within 1. Planes with
    // opposite normals are different, so a plane facing the wrong way does not match.
    bool SamePlane(const Plane& a, const Plane& b, float tolerance = 1e-4f)
    {
        return std::fabs(a.normal.x - b.normal.x) < tolerance && std::fabs(a.normal.y - b.normal.y) < tolerance &&
               std::fabs(a.normal.z - b.normal.z) < tolerance && std::fabs(a.distance - b.distance) < tolerance * 10.0f;
    }

    // Looks at the first count entries only, because the output arrays are not filled beyond the
    // returned count. The position of the match does not matter here; order is checked by direct
    // indexing instead.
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
    // The field of view of 60 gives an offset factor of 0.4 x (1 - 60 / 180) = 0.266667. The
    // centre therefore lies 13.333 ahead of the camera, at z = 16.333, and the radius is the
    // remaining 0.733333 x 50 = 36.667. The view direction is +z, so x keeps the camera's value.
    EXPECT_NEAR(3.0f + 0.266667f * 50.0f, record.cullingSphereCenter.z, 1e-4f);
    EXPECT_EQ(1.0f, record.cullingSphereCenter.x);
    EXPECT_NEAR(0.733333f * 50.0f, record.cullingSphereRadius, 1e-4f);
    EXPECT_NEAR(record.cullingSphereRadius * record.cullingSphereRadius, record.cullingSphereRadiusSquared, 1e-2f);
    EXPECT_EQ(1, record.useCullingSphere);
    // The quotient 50 / 200 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(0.25f, record.farFactor);
    EXPECT_EQ(12.0f, record.layerCullDistances[4]);
    // The layer limit plane through the camera facing back: depth 5 ahead is 5 inside.
    EXPECT_NEAR(-5.0f, record.casterCamera.layerCullPlane.GetDistanceToPoint(Vector3f(1, 2, 8)), 1e-5f);

    Vector4f centerAndType;
    float distance = 0.0f, fadeRadius = 0.0f;
    // With the sphere in use the two outputs part: the distance stays the shadow distance of 50,
    // while the fade radius becomes the sphere's 36.667.
    GetShadowFadeCenterAndType(record, centerAndType, distance, fadeRadius);
    EXPECT_EQ(1.0f, centerAndType.w);
    EXPECT_EQ(record.cullingSphereCenter.z, centerAndType.z);
    EXPECT_EQ(50.0f, distance);
    EXPECT_EQ(record.cullingSphereRadius, fadeRadius);

    // The same record is filled again on purpose: without stable fit the sphere fields must go
    // back to their unused values and not keep the sphere of the first call.
    SetupShadowCullData(parameters, nullptr, nullptr, false, record, 50.0f);
    EXPECT_EQ(0, record.useCullingSphere);
    EXPECT_EQ(Vector3f::zero, record.cullingSphereCenter);
    EXPECT_EQ(1e15f, record.cullingSphereRadius);
    // Squaring 1e15 in single precision need not round to the same float as the literal 1e30, so
    // this comparison allows a few units in the last place.
    EXPECT_FLOAT_EQ(1e30f, record.cullingSphereRadiusSquared);
    GetShadowFadeCenterAndType(record, centerAndType, distance, fadeRadius);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), centerAndType);
    EXPECT_EQ(50.0f, fadeRadius);

    struct Factor { bool orthographic; float fov, factor; };
    // A field of view of 200 would give 1 - 200 / 180 = -0.11, which the clamp turns into 0. The
    // orthographic case has the same 60 degrees as the second one and still gets the full 0.4, so
    // the angle must be ignored there.
    for (const Factor& f : { Factor{ true, 60.0f, 0.4f }, Factor{ false, 60.0f, 0.266667f }, Factor{ false, 0.0f, 0.4f }, Factor{ false, 200.0f, 0.0f } })
        EXPECT_NEAR(f.factor, GetShadowSphereOffsetFactor(f.orthographic, f.fov), 1e-6f) << f.orthographic << " " << f.fov;

    Vector4f fade;
    // The fade range is 0.2 x 50 = 10 units, which gives z = 1 / 10 and w = -(50 - 10) / 10 = -4.
    // The first two parts are 1 - 0.75 = 0.25 and 1000 / 50 = 20.
    CalculateShadowFadeVector(1000.0f, fade, 0.75f, 50.0f, 50.0f);
    EXPECT_EQ(0.25f, fade.x);
    EXPECT_EQ(20.0f, fade.y);
    EXPECT_NEAR(0.1f, fade.z, 1e-7f);
    EXPECT_NEAR(-4.0f, fade.w, 1e-6f);
    // Fading starts at 40 and completes at 50.
    EXPECT_NEAR(0.0f, 40.0f * fade.z + fade.w, 1e-5f);
    EXPECT_NEAR(1.0f, 50.0f * fade.z + fade.w, 1e-5f);
    // With z = 0 and w = 1 the fade expression is 1 at every distance, so the shadows count as
    // fully faded everywhere and nothing is divided by a zero radius.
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
        // The side planes' normals are at right angles to the light, a dot product of 0, which
        // must count as not facing it. The near plane faces away, so the far plane alone is kept
        // and each of its four edges separates a kept plane from a dropped one.
        const TestFrustum box(Vector3f::zero, Quaternionf(0, 0, 0, 1), true);
        Plane planes[10];
        const int count = CalculateShadowCasterCullingPlanes(true, box.planes, box.clipToWorld, box.position, kLightDirectional, Vector3f(0, 0, -1), planes,
                                                             kNoSkip, 1.0f, 1.0f);
        // Only the far plane faces the light; its four edges with the sides are the silhouettes.
        ASSERT_EQ(5, count);
        EXPECT_TRUE(SamePlane(box.planes[kFrustumFar], planes[0]));
        // A silhouette plane contains the light's direction, so with light along z its normal can
        // have no z part.
        for (int i = 1; i < 5; ++i)
            EXPECT_NEAR(0.0f, planes[i].normal.z, 1e-5f) << i;
    }

    // A point light at depth 0.5 (before the near plane at 1), just outside the left plane.
    const TestFrustum camera;
    // The light is behind the near plane in both cases, so that plane is always dropped. At 0.005
    // five planes stay and near forms edges with bottom, right and top: 5 + 3 = 8. At 0.02 left
    // goes too, leaving four planes, two side edges, three near edges and one between far and
    // left: 4 + 2 + 3 + 1 = 10.
    const Plane& left = camera.planes[kFrustumLeft];
    struct Case { const char* what; float behind; int count; bool leftShifted; bool leftEdges; };
    const Case cases[] = {
        { "0.005 behind: kept, shifted, in no edge", 0.005f, 8, true, false },
        { "0.02 behind: dropped, in its edges", 0.02f, 10, false, true },
    };
    for (const Case& c : cases)
    {
        // On the left plane at depth 0.5, then out along its normal.
        const Vector3f onPlane(-(0.5f * -left.normal.z) / left.normal.x, 0.0f, -0.5f);
        // The left plane passes through the camera at the origin, so the point solves normal.x * x
        // + normal.z * z = 0 for z = -0.5. With a half angle of 30 degrees the normal is about
        // (0.866, 0, -0.5), which gives x = -0.289.
        ASSERT_NEAR(0.0f, left.GetDistanceToPoint(onPlane), 1e-5f);
        // The normals face inwards, so subtracting one moves the light out of the frustum.
        const Vector3f light = onPlane - left.normal * c.behind;
        Plane planes[10];
        const int count = CalculateShadowCasterCullingPlanes(false, camera.planes, camera.clipToWorld, camera.position, kLightPoint, light, planes, kNoSkip,
                                                             1.0f, 1.0f);
        EXPECT_EQ(c.count, count) << c.what;
        // Adding the light's distance behind the plane moves the plane outwards until it passes
        // through the light. Without that shift, casters right beside the light could fall outside
        // a plane that was kept.
        const Plane shifted(left.normal, left.distance + c.behind);
        EXPECT_EQ(c.leftShifted, Contains(planes, count, shifted)) << c.what;
        // The original left plane must be missing in both cases: it is either replaced by its
        // shifted copy or dropped.
        EXPECT_FALSE(Contains(planes, count, left)) << c.what;
        // An edge of the left plane's: the silhouette through the left-bottom edge and the light.
        Plane edge;
        // The edge plane exists for both light positions, so this call only supplies the plane to
        // look for. Whether it belongs in the list depends on one of left and bottom being kept
        // and the other dropped.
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
    // The square root of one half, which makes the slanted normals below unit length.
    const float h = 0.70710678f;
    // Against the light direction +z the dot products are -h, -h, h, h, -1 and 1. The negative
    // ones face the light, so neighbours in the cyclic order left, bottom, right, top always
    // differ and all four side edges are silhouettes.
    const Plane planes[6] = {
        Plane(Vector3f(h, 0, -h), 0), Plane(Vector3f(-h, 0, -h), 0), Plane(Vector3f(0, h, h), 0),
        Plane(Vector3f(0, -h, h), 0), Plane(Vector3f(0, 0, -1), -1), Plane(Vector3f(0, 0, 1), 100),
    };
    const Vector3f light(0, 0, 1);
    // Exactly as long as the limit, so the function must stop before it writes an eleventh plane.
    Plane out[10];
    const int count = CalculateShadowCasterCullingPlanes(false, planes, camera.clipToWorld, camera.position, kLightDirectional, light, out, kNoSkip, 1.0f,
                                                         0.5f);
    ASSERT_EQ(10, count);
    // In the order the planes are expected: side edges, near edges, then the first far edge. The
    // third index names a plane that cuts off the edge's ends together with its opposite: far for
    // an edge between two sides, a neighbouring side for an edge of the near or far plane.
    const int edges[7][3] = {
        { kFrustumLeft, kFrustumBottom, kFrustumFar }, { kFrustumBottom, kFrustumRight, kFrustumFar }, { kFrustumRight, kFrustumTop, kFrustumFar },
        { kFrustumTop, kFrustumLeft, kFrustumFar }, { kFrustumNear, kFrustumBottom, kFrustumRight }, { kFrustumNear, kFrustumTop, kFrustumLeft },
        { kFrustumFar, kFrustumLeft, kFrustumBottom },
    };
    // Kept frustum planes come first and in frustum order, so near, index 4, lands in slot 2
    // directly after left and right.
    EXPECT_TRUE(SamePlane(planes[0], out[0]));
    EXPECT_TRUE(SamePlane(planes[1], out[1]));
    EXPECT_TRUE(SamePlane(planes[4], out[2]));
    for (int e = 0; e < 7; ++e)
    {
        Plane expected;
        // The factors must equal those of the call above, since farFactor moves the far ends of
        // the edges. The seven edges fill slots 3 to 9.
        ASSERT_TRUE(CalculateSilhouettePlane(edges[e][0], edges[e][1], edges[e][2], planes, camera.clipToWorld, false, camera.position, kLightDirectional,
                                             light, 1.0f, 0.5f, expected));
        EXPECT_TRUE(SamePlane(expected, out[3 + e])) << e;
    }
    // The eleventh, far with right, is left out.
    Plane eleventh;
    ASSERT_TRUE(CalculateSilhouettePlane(kFrustumFar, kFrustumRight, kFrustumTop, planes, camera.clipToWorld, false, camera.position, kLightDirectional,
                                         light, 1.0f, 0.5f, eleventh));
    // A match with slot 9 is let through, because a plane that coincides with the accepted tenth
    // one does not show that an eleventh was added.
    EXPECT_FALSE(Contains(out, count, eleventh) && !SamePlane(eleventh, out[9]));
}

TEST(ShadowCasterPlanesTests, DegenerateEdgesAddNothing)
{
    const TestFrustum camera;
    Plane plane;
    // Both ends at the origin: a clip-to-world matrix whose w is always 0.
    Matrix4x4f flat;
    // With every element 0, any clip-space point comes out with w = 0, so neither end of the edge
    // can be divided into a world position. The function has to report this instead of returning a
    // plane of infinities or NaNs.
    for (float& v : flat.m_Data)
        v = 0.0f;
    for (int type : { int(kLightDirectional), int(kLightPoint) })
        EXPECT_FALSE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, flat, true, camera.position, type,
                                              Vector3f(0.3f, 0.2f, 1.0f), 1.0f, 1.0f, plane))
            << type;
    // A directional light along the left-bottom edge itself.
    const Vector3f nearCorner = Unproject(camera.clipToWorld, Vector3f(-1, -1, -1));
    // The left-bottom edge is the line where clip x and y are both -1; its two ends differ only in
    // clip z.
    const Vector3f farCorner = Unproject(camera.clipToWorld, Vector3f(-1, -1, 1));
    const Vector3f along = Normalize(farCorner - nearCorner);
    // A light parallel to the edge spans no plane with it: the cross product of the two directions
    // is zero and cannot be normalised.
    EXPECT_FALSE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, camera.clipToWorld, false, camera.position,
                                          kLightDirectional, along, 1.0f, 1.0f, plane));
    // A point light on the edge's line.
    EXPECT_FALSE(CalculateSilhouettePlane(kFrustumLeft, kFrustumBottom, kFrustumFar, camera.planes, camera.clipToWorld, false, camera.position, kLightPoint,
                                          nearCorner - along * 3.0f, 1.0f, 1.0f, plane));
}

TEST(ShadowCasterPlanesTests, PointsOfTheShadowedFrustumMovedTowardsTheLightStayInside)
{
    Random random;
    // A fixed seed repeats the same cameras, lights and points on every run, so a failing round
    // can be reproduced.
    random.SetSeed(2027);
    const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
    const float shadowDistance = 40.0f;
    for (int round = 0; round < 12; ++round)
    {
        // Cameras sit up to 20 units from the origin on each axis with arbitrary rotations, so the
        // planes are also checked away from the axis-aligned case.
        const TestFrustum camera(Vector3f(signedFloat() * 20.0f, signedFloat() * 20.0f, signedFloat() * 20.0f),
                                 Normalize(Quaternionf(signedFloat(), signedFloat(), signedFloat(), signedFloat() + 0.01f)));
        const int types[3] = { kLightDirectional, kLightSpot, kLightPoint };
        // Twelve rounds over three types give four cameras and lights for each type.
        const int type = types[round % 3];
        // A direction, or a position anywhere around the camera (inside its frustum too).
        const Vector3f light = type == kLightDirectional ? Normalize(Vector3f(signedFloat(), signedFloat(), signedFloat()))
                                                         : camera.position + Vector3f(signedFloat(), signedFloat(), signedFloat()) * 60.0f;
        Plane planes[10];
        // The planes passed in still end at the far plane of 100. The factor of 40 / 100 = 0.4 is
        // what pulls the far ends of the silhouette edges back to the shadow distance.
        const float farFactor = shadowDistance / 100.0f;
        const int count = CalculateShadowCasterCullingPlanes(false, camera.planes, camera.clipToWorld, camera.position, type, light, planes, kNoSkip, 1.0f,
                                                             farFactor);
        ASSERT_GT(count, 0);
        ASSERT_LE(count, 10);
        // Integer division gives 833 points a round, 9,996 in all.
        for (int i = 0; i < 10000 / 12; ++i)
        {
            // A point of the frustum between the near plane and the shadow distance.
            const Vector3f onFar = Unproject(camera.clipToWorld, Vector3f(signedFloat(), signedFloat(), 1.0f));
            const float depth = 1.0f + random.GetFloat() * (shadowDistance - 1.0f);
            // The point on the far plane has view depth 100, so scaling its ray by depth / 100
            // gives exactly the wanted depth. For example, depth 25 lies a quarter of the way
            // along.
            const Vector3f p = camera.position + (onFar - camera.position) * (depth / 100.0f);
            const float t = random.GetFloat();
            // The directional vector points the way the light travels, so moving towards the light
            // subtracts it. For a local light the point stops short of the light's position, since
            // nothing beyond it can cast a shadow back onto p.
            const Vector3f moved = type == kLightDirectional ? p - light * (t * 200.0f) : p + (light - p) * t;
            // An object at any of these places could shade a visible point, so a plane that
            // excludes one would lose a shadow. Only this direction is checked, not how tightly
            // the planes fit. The small negative limit absorbs rounding at these coordinates.
            for (int k = 0; k < count; ++k)
                ASSERT_GE(planes[k].GetDistanceToPoint(moved), -2e-3f) << "round " << round << " type " << type << " plane " << k << " of " << count;
        }
    }
}

namespace
{
    class ListRenderer final : public CullingTestRenderer
    {
    public:
        ListRenderer() : CullingTestRenderer(kRendererMesh, 0) {}
        void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    };

    // Three node lists of random boxes (some lightmapped, casting or not, on layers 0-7) seen
    // by a camera at the origin looking down -z (fov 60, near 0.5, far 300, shadows to 120).
    struct CasterScene
    {
        // Owns the renderers that the nodes refer to by raw pointer. Each is allocated on its own,
        // so its address holds when the vector grows. The scene has to outlive every cull record
        // prepared from it.
        std::vector<std::unique_ptr<ListRenderer>> renderers;
        std::vector<SceneNode> nodes[3];
        std::vector<AABB> bounds[3];
        RendererCullList lists[3];

        explicit CasterScene(const int (&counts)[3])
        {
            Random random;
            random.SetSeed(515);
            const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
            for (int l = 0; l < 3; ++l)
            {
                for (int i = 0; i < counts[l]; ++i)
                {
                    renderers.emplace_back(new ListRenderer());
                    // About one renderer in six gets a lightmap index from 0 to 2; the others keep
                    // the renderer's default.
                    if (random.Get() % 6 == 0)
                        renderers.back()->SetLightmapIndex(uint16_t(random.Get() % 3));
                    SceneNode node;
                    node.renderer = renderers.back().get();
                    // Layers 0 to 7 cover every layer rule used below: 5 is masked out by the
                    // camera, 6 by the lights, and 3 and 4 have distance limits.
                    node.layer = random.Get() % 8;
                    // The two random bits cover all four values of the shadow-casting field,
                    // including those that cast nothing.
                    node.lodWord = (random.Get() % 4) << SceneNode::kShadowCastingShift;
                    nodes[l].push_back(node);
                    bounds[l].push_back(AABB(Vector3f(signedFloat() * 70.0f, signedFloat() * 70.0f, signedFloat() * 70.0f - 40.0f),
                                             Vector3f(0.2f + random.GetFloat() * 3.0f, 0.2f + random.GetFloat() * 3.0f, 0.2f + random.GetFloat() * 3.0f)));
                }
                // The pointers are taken only once the list is filled, because growing the vectors
                // moves their storage. Nodes and bounds are parallel arrays: the same index means
                // the same renderer.
                lists[l].nodes = nodes[l].data();
                lists[l].bounds = bounds[l].data();
                lists[l].count = nodes[l].size();
            }
        }

        // A cull record over the lists: the camera part, the record, the switches.
        void Prepare(CullResults& results) const
        {
            SceneCullingParameters& p = results.sceneCullingParameters;
            p.renderers = lists;
            p.rendererCount = 3;
            p.cullingMask = ~(1u << 5);
            p.cullShadowCasters = 1;
            p.computeShadowCasterBounds = 1;
            p.useShadowmask = 1;
            p.lodParameters.fieldOfView = 60.0f;
            Matrix4x4f projection;
            projection.SetPerspective(60.0f, 1.5f, 0.5f, 300.0f);
            // The camera sits at the origin without rotation, so its view matrix is the identity
            // and the projection alone maps world space to clip space.
            p.camera.worldToClip = projection;
            p.camera.cullingMatrix = projection;
            Matrix4x4f::Invert_Full(projection, p.camera.clipToWorld);
            p.camera.viewDirection = Vector3f(0, 0, -1);
            p.camera.nearClip = 0.5f;
            p.camera.farClip = 300.0f;
            p.camera.layerCullDistances[3] = 80.0f;
            ExtractProjectionPlanes(projection, p.cullingPlanes);
            p.cullingPlaneCount = 6;
            // Comes last because it reads the camera part of the parameters, which has to be
            // complete. The shadow distance of 120 with a far plane of 300 gives a farFactor of
            // 0.4.
            SetupShadowCullData(p, nullptr, &results, false, results.GetOrCreateShadowCullData(), 120.0f);
        }
    };

    // Adds the visible light and its shadow entry together, so the entry's index is always that of
    // the light just added. The returned record is allocated apart from both arrays, so callers
    // can go on changing it after adding more lights.
    SharedLightData& AddLight(CullResults& results, int type, const Vector3f& position, const Quaternionf& rotation)
    {
        SharedLightData* record = SharedLightData::Create(kMemDefault);
        record->m_Type = type;
        record->m_Range = 60.0f;
        record->m_SpotAngle = 50.0f;
        // The cotangent of half the spot angle, here 25 degrees, about 2.14. It has to agree with
        // m_SpotAngle, since the cone's projection is built from the cotangent.
        record->m_SpotCotangent = 1.0f / std::tan(25.0f * 3.14159265f / 180.0f);
        record->m_CullingMask = ~(1 << 6);
        Matrix4x4f localToWorld, worldToLocal;
        localToWorld.SetTR(position, rotation);
        worldToLocal.SetTRInverse(position, rotation);
        record->SetTransform(localToWorld, worldToLocal);
        ActiveLight& entry = results.activeLights.lights.emplace_back();
        entry.light = record;
        entry.type = type;
        AppendShadowedLight(results.shadowedLights, int32_t(results.activeLights.lights.size() - 1));
        return *record;
    }

    // Each bit of the corner number picks the sign on one axis. One corner on or inside the plane
    // is enough to keep the box, so a box that straddles the plane is not outside.
    bool BoxOutsidePlane(const AABB& box, const Plane& plane)
    {
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f p(box.m_Center.x + (corner & 1 ? box.m_Extent.x : -box.m_Extent.x), box.m_Center.y + (corner & 2 ? box.m_Extent.y : -box.m_Extent.y),
                             box.m_Center.z + (corner & 4 ? box.m_Extent.z : -box.m_Extent.z));
            if (plane.GetDistanceToPoint(p) >= 0.0f)
                return false;
        }
        return true;
    }

    // What a light's lists must hold, node by node.
    std::vector<int32_t> BruteForce(const CullResults& results, const ShadowedLightCullData& shadowed, int list, const SharedLightData& light, bool local)
    {
        const ShadowCullData& record = *results.shadowCullData;
        // These are the light's own parameters, whose planes are the caster planes computed by the
        // code under test. The reference thus checks how the planes are applied; whether they are
        // the right planes is left to the plane tests above.
        const SceneCullingParameters& p = shadowed.cullingParameters;
        const RendererCullList& nodes = p.renderers[list];
        float distances[32];
        CombineLayerShadowCullDistances(record.layerCullDistances, light.GetLayerShadowCullDistances(), distances);
        ShadowCasterCullingInfo info;
        info.camera = &record.casterCamera;
        info.shadowCullDistances = distances;
        // A layer has to be in both masks, which leaves out layer 5 through the camera and layer 6
        // through the light.
        info.casterLayerMask = p.cullingMask & uint32_t(light.m_CullingMask);
        info.skipLightmapped = ExcludesStaticShadowCasters(light, p.useShadowmask != 0);
        Plane cone[6];
        if (light.m_Shadows.m_UseCullingMatrixOverride || light.m_Type == kLightSpot)
        {
            Matrix4x4f projection, flip, view, m;
            if (light.m_Shadows.m_UseCullingMatrixOverride)
                projection = light.m_Shadows.m_CullingMatrixOverride;
            else
                projection.SetPerspectiveCotan(light.m_SpotCotangent, 0.0001f, light.m_Range);
            // A light shines along its local +z while the projection looks down -z, so z is
            // mirrored between the light's transform and the projection. Without it the volume
            // would lie behind the light.
            flip.SetScale(Vector3f(1, 1, -1));
            MultiplyMatrices4x4(flip, light.m_WorldToLocal, view);
            MultiplyMatrices4x4(projection, view, m);
            ExtractProjectionPlanes(m, cone);
        }
        std::vector<int32_t> kept;
        for (size_t i = 0; i < nodes.count; ++i)
        {
            const SceneNode& node = nodes.nodes[i];
            const AABB& box = nodes.bounds[i];
            if (!IsSceneNodeCandidate(node, p, nullptr) || !PassesLayerCull(node, box, p) || !IsShadowCaster(info, node, box))
                continue;
            // The box has to pass the caster planes and the light's own volume. It is tested
            // against each plane by itself, so a box near a corner may be kept although it misses
            // the volume; the culling has to make the same choice for the lists to match.
            bool inside = true;
            for (int k = 0; k < p.cullingPlaneCount; ++k)
                inside = inside && !BoxOutsidePlane(box, p.cullingPlanes[k]);
            if (local && (light.m_Shadows.m_UseCullingMatrixOverride || light.m_Type == kLightSpot))
                for (const Plane& plane : cone)
                    inside = inside && !BoxOutsidePlane(box, plane);
            else if (local && light.m_Type == kLightPoint)
            {
                // Clamping the light's position to the box gives the box's nearest point, which is
                // the light itself when it is inside. The comparison is strict: a box exactly 60
                // away is left out.
                const Vector3f c = light.m_LocalToWorld.GetPosition();
                const Vector3f nearest(std::clamp(c.x, box.m_Center.x - box.m_Extent.x, box.m_Center.x + box.m_Extent.x),
                                       std::clamp(c.y, box.m_Center.y - box.m_Extent.y, box.m_Center.y + box.m_Extent.y),
                                       std::clamp(c.z, box.m_Center.z - box.m_Extent.z, box.m_Center.z + box.m_Extent.z));
                inside = inside && SqrMagnitude(nearest - c) < light.m_Range * light.m_Range;
            }
            if (inside)
                kept.push_back(int32_t(i));
        }
        // The indices are ascending, and the caller compares whole vectors, so the culling has to
        // keep node order however the work was split among jobs.
        return kept;
    }

    // May be called only after the light's done fence has completed, since the jobs write the
    // indices and the count until then.
    std::vector<int32_t> Listed(const VisibleIndexList& list)
    {
        return std::vector<int32_t>(list.indices, list.indices + list.count);
    }
}

TEST(ShadowCasterListTests, EachLightsListsAreTheCastersItsPlanesAndVolumeKeep)
{
    const CasterScene scene({ 6000, 3000, 1000 });
    std::vector<std::vector<int32_t>> runs;
    std::vector<float> boundsRuns;
    for (int workers : { 0, 1, 8 })
    {
        // Declared before the results, so it is destroyed after them.
        CullingTestJobQueue jobs(workers);
        CullResults results;
        scene.Prepare(results);
        // Room for all the lights up front, so the four additions below never move the entries.
        results.activeLights.lights.reserve(8);
        results.shadowedLights.reserve(8);
        SharedLightData& sun = AddLight(results, kLightDirectional, Vector3f::zero, Normalize(Quaternionf(0.35f, 0.1f, 0.05f, 0.93f)));
        float own[32] = {};
        // Layer 3 already has a camera limit of 80, so the smaller 30 wins. Layer 4 has none, so
        // the light's 50 applies alone.
        own[3] = 30.0f;
        own[4] = 50.0f;
        sun.SetLayerShadowCullDistances(own);
        // Baked, with bake type 1 in mixed mode 1: the combination that leaves lightmapped casters
        // out of the light's lists.
        sun.m_BakingOutput.isBaked = true;
        sun.m_BakingOutput.lightmapBakeType = 1;
        sun.m_BakingOutput.mixedLightingMode = 1;
        AddLight(results, kLightSpot, Vector3f(10, 5, -40), Normalize(Quaternionf(0.2f, 0.9f, 0.1f, 0.3f)));
        SharedLightData& overridden = AddLight(results, kLightSpot, Vector3f(-20, 0, -60), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)));
        // With the override set, the custom frustum replaces the spot cone, so the spot angle and
        // range no longer bound this light's casters.
        overridden.m_Shadows.m_UseCullingMatrixOverride = true;
        overridden.m_Shadows.m_CullingMatrixOverride.SetPerspective(60.0f, 1.5f, 1.0f, 80.0f);
        SharedLightData& point = AddLight(results, kLightPoint, Vector3f(0, -10, -30), Quaternionf(0, 0, 0, 1));
        point.m_BakingOutput.occlusionMaskChannel = 1;

        CullDirectionalShadowCasters(1, results);
        // The empty fence means there is nothing to wait for: the node lists were complete before
        // any culling started. Entry 0 is the directional light and entries 1 to 3 are the local
        // ones.
        CullLocalShadowCasters(1, 4, results, JobFence());
        std::vector<int32_t> all;
        for (size_t s = 0; s < results.shadowedLights.size(); ++s)
        {
            ShadowedLightCullData& shadowed = results.shadowedLights[s];
            // Lists and bounds are written by jobs, so nothing of the entry's results may be read
            // before this.
            SyncFence(shadowed.doneFence);
            const SharedLightData& light = *results.activeLights.lights[size_t(shadowed.visibleLightIndex)].light;
            ASSERT_EQ(3, shadowed.listCount);
            MinMaxAABB expectedBounds = MinMaxAABB(Vector3f(1e30f, 1e30f, 1e30f), Vector3f(-1e30f, -1e30f, -1e30f));
            size_t total = 0;
            for (int l = 0; l < 3; ++l)
            {
                const std::vector<int32_t> expected = BruteForce(results, shadowed, l, light, s > 0);
                EXPECT_EQ(expected, Listed(shadowed.visible[l])) << "light " << s << " list " << l << " workers " << workers;
                for (int32_t index : expected)
                {
                    const AABB& box = scene.bounds[l][size_t(index)];
                    expectedBounds.m_Min = Vector3f(std::min(expectedBounds.m_Min.x, box.GetMin().x), std::min(expectedBounds.m_Min.y, box.GetMin().y),
                                                    std::min(expectedBounds.m_Min.z, box.GetMin().z));
                    expectedBounds.m_Max = Vector3f(std::max(expectedBounds.m_Max.x, box.GetMax().x), std::max(expectedBounds.m_Max.y, box.GetMax().y),
                                                    std::max(expectedBounds.m_Max.z, box.GetMax().z));
                }
                total += expected.size();
                const std::vector<int32_t> listed = Listed(shadowed.visible[l]);
                all.insert(all.end(), listed.begin(), listed.end());
                // Marks the end of each list, so that an index moving from one list to the next
                // would still change the sequence compared between worker counts.
                all.push_back(-1);
            }
            // Guards against an empty comparison: the random scene must leave each light a real
            // number of casters.
            EXPECT_GT(total, 20u) << "light " << s;
            // Exact equality is possible because minimum and maximum give the same floats in
            // whatever order the jobs' boxes are merged.
            EXPECT_EQ(expectedBounds.m_Min, shadowed.casterBounds.m_Min) << s;
            EXPECT_EQ(expectedBounds.m_Max, shadowed.casterBounds.m_Max) << s;
            boundsRuns.push_back(shadowed.casterBounds.m_Min.x);
            boundsRuns.push_back(shadowed.casterBounds.m_Max.z);
        }
        runs.push_back(all);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
    // Each run adds two values for each of the four lights, so every worker count owns a block of
    // eight.
    EXPECT_EQ(std::vector<float>(boundsRuns.begin(), boundsRuns.begin() + 8), std::vector<float>(boundsRuns.begin() + 8, boundsRuns.begin() + 16));
    EXPECT_EQ(std::vector<float>(boundsRuns.begin(), boundsRuns.begin() + 8), std::vector<float>(boundsRuns.begin() + 16, boundsRuns.end()));
}

TEST(ShadowCasterListTests, ALightWithOnlyEmptyListsIsDoneAtOnce)
{
    const CasterScene scene({ 0, 0, 0 });
    CullingTestJobQueue jobs(2);
    CullResults results;
    scene.Prepare(results);
    results.activeLights.lights.reserve(2);
    results.shadowedLights.reserve(2);
    AddLight(results, kLightDirectional, Vector3f::zero, Quaternionf(0, 0, 0, 1));
    AddLight(results, kLightPoint, Vector3f::zero, Quaternionf(0, 0, 0, 1));
    CullDirectionalShadowCasters(1, results);
    CullLocalShadowCasters(1, 2, results, JobFence());
    for (const ShadowedLightCullData& shadowed : results.shadowedLights)
    {
        // With no nodes there is no job to schedule, and the fence has to stay null. The bounds
        // then keep the inverted infinite box they were appended with, which merges with any other
        // box without changing it.
        EXPECT_TRUE(shadowed.doneFence.IsNull());
        EXPECT_TRUE(std::isinf(shadowed.casterBounds.m_Min.x) && shadowed.casterBounds.m_Min.x > 0);
        EXPECT_TRUE(std::isinf(shadowed.casterBounds.m_Max.y) && shadowed.casterBounds.m_Max.y < 0);
        for (int32_t l = 0; l < shadowed.listCount; ++l)
            EXPECT_EQ(0, shadowed.visible[l].count);
    }
}

TEST(ShadowCasterListTests, StaticCasterExclusionAndTheLayerMinimum)
{
    SharedLightData* light = SharedLightData::Create(kMemDefault);
    struct Case
    {
        const char* what;
        bool baked;
        int32_t bakeType, mixedMode, channel, casterMode;
        bool shadowmask, excluded;
    };
    // Channel -1 means none, while channel 0 is a real one, so the rule must not treat 0 as
    // missing. The fourth case has caster mode 1 and the shadow mask on and is still not excluded,
    // because both count only together with a channel.
    const Case cases[] = {
        { "realtime, no channel", false, 4, 2, -1, 1, true && false, false },
        { "baked", true, 2, 2, -1, 0, false, true },
        { "mixed in mode 1", true, 1, 1, -1, 2, false, true },
        { "mixed in mode 2, no channel", true, 1, 2, -1, 1, true, false },
        { "channel, caster mode 1", false, 4, 2, 0, 1, false, true },
        { "channel, caster mode 2", false, 4, 2, 0, 2, true, false },
        { "channel, caster mode 0, shadow mask", false, 4, 2, 3, 0, true, true },
        { "channel, caster mode 0, no shadow mask", false, 4, 2, 3, 0, false, false },
    };
    // One light serves all the cases, so every field the rule reads is written again each time and
    // nothing carries over from the case before.
    for (const Case& c : cases)
    {
        light->m_BakingOutput.isBaked = c.baked;
        light->m_BakingOutput.lightmapBakeType = c.bakeType;
        light->m_BakingOutput.mixedLightingMode = c.mixedMode;
        light->m_BakingOutput.occlusionMaskChannel = c.channel;
        light->m_LightShadowCasterMode = c.casterMode;
        EXPECT_EQ(c.excluded, ExcludesStaticShadowCasters(*light, c.shadowmask)) << c.what;
    }
    light->Release();

    // The entries cover each mix of limits: both sides, the camera only, the light only and
    // neither. A plain minimum would turn 30 and 0 into 0 and so remove the camera's limit on
    // layer 1.
    float camera[32] = {}, own[32] = {}, out[32];
    camera[0] = 10.0f;
    own[0] = 20.0f;
    camera[1] = 30.0f;
    own[2] = 15.0f;
    camera[3] = 40.0f;
    own[3] = 25.0f;
    CombineLayerShadowCullDistances(camera, own, out);
    EXPECT_EQ(10.0f, out[0]) << "the smaller";
    EXPECT_EQ(30.0f, out[1]) << "the camera's alone";
    EXPECT_EQ(15.0f, out[2]) << "the light's alone";
    EXPECT_EQ(25.0f, out[3]);
    EXPECT_EQ(0.0f, out[4]) << "no limit on either side";
    // The output array is reused, so layer 2 has to be overwritten: its 15 came from the light
    // alone and must go back to 0, no limit.
    CombineLayerShadowCullDistances(camera, nullptr, out);
    EXPECT_EQ(10.0f, out[0]);
    EXPECT_EQ(0.0f, out[2]);
}
