// The scene-culling filters over plain node and box arrays: the prefilter's mask, removal, LOD
// and shadow-only rules, the four-planes-at-a-time frustum test against a one-plane-at-a-time
// brute force, both layer-distance modes and the bounds of a list; the shadow-caster filters
// (casting bits, lightmaps, layers, per-layer distances, the light's sphere and planes with
// the renderer's turned box) against brute force.
#include "Runtime/Rendering/Culling/CullingFilters.h"

#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    // Filters only test the renderer pointer for null.
    BaseRenderer* SomeRenderer()
    {
        static int stand_in;
        return reinterpret_cast<BaseRenderer*>(&stand_in);
    }

    SceneNode Node(uint32_t layer, uint32_t lodWord = 0, uint8_t lodMask = 0)
    {
        SceneNode node;
        node.renderer = SomeRenderer();
        node.layer = layer;
        node.lodWord = lodWord;
        node.lodMask = lodMask;
        return node;
    }

    struct IndexStorage
    {
        explicit IndexStorage(size_t n) : indices(n) { list.indices = indices.data(); list.capacity = int32_t(n); }
        std::vector<int32_t> Kept() const { return std::vector<int32_t>(list.indices, list.indices + list.count); }
        std::vector<int32_t> indices;
        VisibleIndexList list;
    };

    // The box x in [-10, 10], y and z unbounded by the four side planes, z in [0, 100] by the
    // near and far planes (far plane's normal -z).
    void BoxPlanes(SceneCullingParameters& p)
    {
        p.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 10);
        p.cullingPlanes[1] = Plane(Vector3f(-1, 0, 0), 10);
        p.cullingPlanes[2] = Plane(Vector3f(0, 1, 0), 10);
        p.cullingPlanes[3] = Plane(Vector3f(0, -1, 0), 10);
        p.cullingPlanes[4] = Plane(Vector3f(0, 0, 1), 0);
        p.cullingPlanes[5] = Plane(Vector3f(0, 0, -1), 100);
        p.cullingPlaneCount = 6;
    }
}

TEST(CullingFiltersTests, ThePrefilterKeepsCandidatesThatAreNotShadowOnly)
{
    uint8_t activeMasks[4] = { 0, 0, 0x2, 0 };
    LODDataSet set;
    set.activeMasks = activeMasks;
    set.groupCount = 4;
    CullingLODData lod;
    lod.sets = &set;
    lod.setCount = 1;

    SceneCullingParameters p;
    p.cullingMask = ~(1u << 5);
    p.lodData = &lod;
    SceneNode empty;
    empty.renderer = nullptr;
    const SceneNode nodes[] = {
        Node(0),                                  // 0 kept
        Node(5),                                  // layer masked out
        Node(0, SceneNode::kRemovedWhileLocked),  // removed while locked
        Node(0, 3u << 30),                        // shadows only
        Node(0, 1u << 30),                        // casts shadows: kept
        Node(0, 2, 0x2),                          // group 2, mask meets: kept
        Node(0, 2, 0x1),                          // group 2, mask misses
        Node(0, 0, 0x0),                          // no group, any mask: kept
        empty,                                    // no renderer
        Node(0, 9, 0xFF),                         // a group beyond the data
    };
    // No planes and no layer distances: only the node rules.
    const AABB boxes[10] = {};
    IndexStorage storage(10);
    CullSceneNodeRange(p, nodes, boxes, 0, 10, storage.list);
    EXPECT_EQ((std::vector<int32_t>{ 0, 4, 5, 7 }), storage.Kept());

    CullSceneNodeRange(p, nodes, boxes, 3, 6, storage.list);
    EXPECT_EQ((std::vector<int32_t>{ 4, 5 }), storage.Kept());
    EXPECT_TRUE(IsSceneNodeCandidate(nodes[3], p, &lod)) << "a shadow-only node is still a candidate";
}

TEST(CullingFiltersTests, TheFrustumTestKeepsTouchingBoxesAndDropsBoxesBehindAnyPlane)
{
    SceneCullingParameters p;
    BoxPlanes(p);
    const AABB boxes[] = {
        AABB(Vector3f(0, 0, 50), Vector3f(1, 1, 1)),    // inside
        AABB(Vector3f(11, 0, 50), Vector3f(1, 1, 1)),   // touches x = 10 from outside
        AABB(Vector3f(11.01f, 0, 50), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, 101.5f), Vector3f(1, 1, 1)),  // behind the far plane (group 2)
        AABB(Vector3f(0, 0, -0.5f), Vector3f(1, 1, 1)),   // crosses the near plane
    };
    p.cullingMask = ~0;
    const SceneNode nodes[5] = { Node(0), Node(0), Node(0), Node(0), Node(0) };
    IndexStorage storage(5);
    CullSceneNodeRange(p, nodes, boxes, 0, 5, storage.list);
    EXPECT_EQ((std::vector<int32_t>{ 0, 1, 4 }), storage.Kept());
}

TEST(CullingFiltersTests, TheFrustumTestAgreesWithPlaneByPlaneTestsOnRandomBoxes)
{
    Random random;
    random.SetSeed(7);
    SceneCullingParameters p;
    p.cullingMask = ~0;
    const int planeCounts[] = { 1, 4, 5, 6, 9, 10 };
    for (int planeCount : planeCounts)
    {
        for (int i = 0; i < planeCount; ++i)
        {
            Vector3f n(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
            p.cullingPlanes[i] = Plane(n, random.Range(-1.0f, 1.0f) * 20.0f);
        }
        p.cullingPlaneCount = planeCount;
        std::vector<AABB> boxes(2000);
        // Every seventh node on a layer the mask leaves out.
        p.cullingMask = ~2u;
        std::vector<SceneNode> nodes;
        for (size_t i = 0; i < boxes.size(); ++i)
            nodes.push_back(Node(i % 7 == 0 ? 1 : 0));
        IndexStorage storage(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = AABB(Vector3f(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)) * 30.0f,
                            Vector3f(random.GetFloat(), random.GetFloat(), random.GetFloat()) * 3.0f);
        // The whole list, and a range that starts and ends inside a step of four boxes.
        for (const auto& [first, end] : { std::pair<int32_t, int32_t>{ 0, 2000 }, std::pair<int32_t, int32_t>{ 3, 1998 } })
        {
            std::vector<int32_t> expected;
            for (int32_t i = first; i < end; ++i)
                if (i % 7 != 0 && BoxPlanesVisible(boxes[size_t(i)], p.cullingPlanes, planeCount))
                    expected.push_back(i);
            CullSceneNodeRange(p, nodes.data(), boxes.data(), first, end, storage.list);
            EXPECT_EQ(expected, storage.Kept()) << planeCount << " planes, from " << first << " to " << end;
        }
    }
}

TEST(CullingFiltersTests, LayerDistancesInBothModesAfterTheFrustum)
{
    SceneCullingParameters p;
    BoxPlanes(p);
    p.cullingMask = ~0;
    p.position = Vector3f(0, 0, 0);
    p.layerCullDistances[1] = 0.0f;
    p.layerCullDistances[2] = 20.0f;
    const SceneNode nodes[] = { Node(1), Node(2), Node(2), Node(1) };
    const AABB boxes[] = {
        AABB(Vector3f(0, 0, 500), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, 19), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, 21.5f), Vector3f(1, 1, 1)),
        AABB(Vector3f(-20, 0, 5), Vector3f(1, 1, 1)),
    };
    IndexStorage storage(4);
    auto run = [&](uint32_t mode, int planeCount) {
        p.layerCull = mode;
        p.cullingPlaneCount = planeCount;
        CullSceneNodeRange(p, nodes, boxes, 0, 4, storage.list);
        return storage.Kept();
    };
    // Layer distances alone (the planes only lend the far plane's normal). Spherical: distance
    // 0 never culls; 21.5 > 20 is culled by its centre, -20 is not past 0.
    EXPECT_EQ((std::vector<int32_t>{ 0, 1, 3 }), run(kLayerCullSpherical, 0));
    // Planar: the far plane's normal -z with the layer's distance; 0 puts the plane at z = 0.
    EXPECT_EQ((std::vector<int32_t>{ 1 }), run(kLayerCullPlanar, 0));
    EXPECT_EQ((std::vector<int32_t>{ 0, 1, 2, 3 }), run(kLayerCullNone, 0));
    // With the planes the frustum drops the far box and the one beside it first.
    EXPECT_EQ((std::vector<int32_t>{ 1 }), run(kLayerCullSpherical, 6));
    EXPECT_EQ((std::vector<int32_t>{ 1, 2 }), run(kLayerCullNone, 6));
    // The single-node test used by the shadow-caster culling agrees.
    for (uint32_t mode : { kLayerCullSpherical, kLayerCullPlanar, kLayerCullNone })
    {
        p.layerCull = mode;
        const std::vector<int32_t> kept = run(mode, 0);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(std::count(kept.begin(), kept.end(), i) == 1, PassesLayerCull(nodes[i], boxes[i], p)) << mode << " " << i;
    }
}

TEST(CullingFiltersTests, TheBoundsOfAList)
{
    const AABB boxes[] = { AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), AABB(Vector3f(-5, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)) };
    int32_t indices[] = { 0, 1 };
    VisibleIndexList list;
    list.indices = indices;
    list.count = 1;
    MinMaxAABB one = CalculateBoundsOfList(boxes, list);
    EXPECT_EQ(Vector3f(0, 1, 2), one.m_Min);
    EXPECT_EQ(Vector3f(2, 3, 4), one.m_Max);

    list.count = 2;
    MinMaxAABB two = CalculateBoundsOfList(boxes, list);
    EXPECT_EQ(Vector3f(-5.5f, -0.5f, -0.5f), two.m_Min);
    EXPECT_EQ(Vector3f(2, 3, 4), two.m_Max);

    list.count = 0;
    MinMaxAABB none = CalculateBoundsOfList(boxes, list);
    EXPECT_TRUE(std::isinf(none.m_Min.x) && none.m_Min.x > 0);
    EXPECT_TRUE(std::isinf(none.m_Max.z) && none.m_Max.z < 0);
}

namespace
{
    class CasterRenderer : public CullingTestRenderer
    {
    public:
        CasterRenderer() : CullingTestRenderer(kRendererMesh, 0) {}
        void SetLightmapIndices(uint16_t lightmap, uint16_t realtime)
        {
            m_LightmapIndex = lightmap;
            m_LightmapIndexDynamic = realtime;
        }
        // The local box carried to the world by matrix, and the world box that holds it.
        AABB Place(const AABB& local, const Matrix4x4f& matrix)
        {
            TransformInfo& transform = GetWritableTransformInfo();
            transform.worldMatrix = matrix;
            transform.localAABB = local;
            const Vector3f center = matrix.MultiplyPoint3x4(local.m_Center);
            Vector3f extent;
            for (int axis = 0; axis < 3; ++axis)
                extent.GetPtr()[axis] = std::fabs(matrix.Get(axis, 0)) * local.m_Extent.x + std::fabs(matrix.Get(axis, 1)) * local.m_Extent.y +
                               std::fabs(matrix.Get(axis, 2)) * local.m_Extent.z;
            transform.worldAABB = AABB(center, extent);
            return transform.worldAABB;
        }
    };

    SceneNode CasterNode(BaseRenderer* renderer, uint32_t layer, uint32_t shadowBits)
    {
        SceneNode node;
        node.renderer = renderer;
        node.layer = layer;
        node.lodWord = shadowBits << SceneNode::kShadowCastingShift;
        return node;
    }

    // Every corner of the box (centre c, axes scaled by the half extents) lies outside the plane.
    bool CornersAllOutside(const Vector3f& c, const Vector3f axes[3], const Plane& plane)
    {
        for (int corner = 0; corner < 8; ++corner)
        {
            Vector3f p = c;
            for (int axis = 0; axis < 3; ++axis)
                p += axes[axis] * (corner & (1 << axis) ? 1.0f : -1.0f);
            if (plane.GetDistanceToPoint(p) >= 0.0f)
                return false;
        }
        return true;
    }
}

TEST(CullingFiltersTests, WhatMakesAShadowCaster)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CasterRenderer plain, lightmapped, realtimeLightmapped;
    lightmapped.SetLightmapIndices(3, 0xFFFF);
    realtimeLightmapped.SetLightmapIndices(0xFFFF, 0);
    // Layer 2 limited to 50, layer 3 to NaN; the limit plane through the camera at the origin
    // faces back along +z (depth at most s).
    float distances[32] = {};
    distances[2] = 50.0f;
    distances[3] = nan;
    ShadowCasterCameraData camera;
    camera.layerCullPlane = Plane(Vector3f(0, 0, -1), 0);
    ShadowCasterCullingInfo info;
    info.camera = &camera;
    info.shadowCullDistances = distances;
    info.casterLayerMask = ~(1u << 7);

    struct Case
    {
        const char* what;
        BaseRenderer* renderer;
        uint32_t layer, shadowBits;
        uint8_t skip, spherical;
        Vector3f center;
        bool caster;
    };
    const AABB unit(Vector3f::zero, Vector3f(1, 1, 1));
    const Case cases[] = {
        { "casts no shadows", &plain, 0, 0, 0, 0, Vector3f::zero, false },
        { "casts shadows", &plain, 0, 1, 0, 0, Vector3f::zero, true },
        { "two-sided", &plain, 0, 2, 0, 0, Vector3f::zero, true },
        { "shadows only", &plain, 0, 3, 0, 0, Vector3f::zero, true },
        { "layer not in the caster mask", &plain, 7, 1, 0, 0, Vector3f::zero, false },
        { "layer beyond 31", &plain, 40, 1, 0, 0, Vector3f::zero, false },
        { "lightmapped, skipped", &lightmapped, 0, 1, 1, 0, Vector3f::zero, false },
        { "realtime-lightmapped, skipped", &realtimeLightmapped, 0, 1, 1, 0, Vector3f::zero, false },
        { "lightmapped, any skip byte", &lightmapped, 0, 1, 0x80, 0, Vector3f::zero, false },
        { "lightmapped, not skipped", &lightmapped, 0, 1, 0, 0, Vector3f::zero, true },
        { "unlightmapped, skipped", &plain, 0, 1, 1, 0, Vector3f::zero, true },
        { "within the layer's depth", &plain, 2, 1, 0, 0, Vector3f(0, 0, 40), true },
        { "touching the layer's depth", &plain, 2, 1, 0, 0, Vector3f(0, 0, 51), true },
        { "beyond the layer's depth", &plain, 2, 1, 0, 0, Vector3f(0, 0, 60), false },
        { "unlimited layer far away", &plain, 1, 1, 0, 0, Vector3f(0, 0, 1e6f), true },
        { "at the layer's distance", &plain, 2, 1, 0, 1, Vector3f(30, 0, 40), true },
        { "beyond the layer's distance", &plain, 2, 1, 0, 1, Vector3f(30, 0, 41), false },
        { "NaN distance, planar", &plain, 3, 1, 0, 0, Vector3f::zero, false },
        { "NaN distance, spherical", &plain, 3, 1, 0, 1, Vector3f::zero, false },
    };
    for (const Case& c : cases)
    {
        info.skipLightmapped = c.skip;
        camera.layerCullSpherical = c.spherical;
        const SceneNode node = CasterNode(c.renderer, c.layer, c.shadowBits);
        EXPECT_EQ(c.caster, IsShadowCaster(info, node, AABB(c.center, unit.m_Extent))) << c.what;
    }
}

TEST(CullingFiltersTests, TheShadowFiltersAgreeWithBruteForceOnRandomCasters)
{
    Random random;
    random.SetSeed(31);
    const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
    const int count = 3000;
    std::vector<std::unique_ptr<CasterRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    for (int i = 0; i < count; ++i)
    {
        renderers.emplace_back(new CasterRenderer());
        CasterRenderer& renderer = *renderers.back();
        if (random.Get() % 5 == 0)
            renderer.SetLightmapIndices(uint16_t(random.Get() % 4), 0xFFFF);
        Matrix4x4f matrix;
        const Quaternionf rotation = Normalize(Quaternionf(signedFloat(), signedFloat(), signedFloat(), signedFloat() + 0.01f));
        matrix.SetTRS(Vector3f(signedFloat() * 80.0f, signedFloat() * 80.0f, signedFloat() * 80.0f), rotation,
                      Vector3f(0.5f + random.GetFloat(), 0.5f + random.GetFloat(), 0.5f + random.GetFloat()));
        const AABB local(Vector3f(signedFloat(), signedFloat(), signedFloat()), Vector3f(0.1f + random.GetFloat() * 6.0f, 0.1f + random.GetFloat() * 3.0f, 0.1f + random.GetFloat()));
        bounds.push_back(renderer.Place(local, matrix));
        nodes.push_back(CasterNode(&renderer, random.Get() % 8, random.Get() % 4));
    }
    float distances[32] = {};
    distances[1] = 60.0f;
    ShadowCasterCameraData camera;
    camera.layerCullPlane = Plane(Vector3f(0, 0, -1), 10);
    ShadowCasterCullingInfo info;
    info.camera = &camera;
    info.shadowCullDistances = distances;
    info.casterLayerMask = ~(1u << 6);
    info.skipLightmapped = 1;
    info.sphereCenter = Vector3f(10, -5, 20);
    info.sphereRadius = 45.0f;
    // A light's planes that lie askew to the axes, so that turned boxes and their world boxes
    // part: a perspective frustum from the middle of the casters, turned off every axis.
    Matrix4x4f projection, view, worldToClip;
    projection.SetPerspective(50.0f, 1.3f, 1.0f, 200.0f);
    view.SetTRInverse(Vector3f(5, -3, 2), Normalize(Quaternionf(-0.28f, 0.36f, 0.11f, 0.88f)));
    MultiplyMatrices4x4(projection, view, worldToClip);
    ExtractProjectionPlanes(worldToClip, info.planes);
    IndexStorage all(size_t(count) + 0);
    const auto reset = [&](IndexStorage& storage) {
        storage.list.count = count;
        for (int i = 0; i < count; ++i)
            storage.indices[size_t(i)] = i;
    };
    std::vector<int32_t> casters, inSphere, directional;
    for (int i = 0; i < count; ++i)
    {
        if (!IsShadowCaster(info, nodes[size_t(i)], bounds[size_t(i)]))
            continue;
        casters.push_back(i);
        const AABB& box = bounds[size_t(i)];
        float distanceSquared = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float v = info.sphereCenter.GetPtr()[axis], lo = box.m_Center.GetPtr()[axis] - box.m_Extent.GetPtr()[axis], hi = box.m_Center.GetPtr()[axis] + box.m_Extent.GetPtr()[axis];
            const float outside = v < lo ? lo - v : (v > hi ? v - hi : 0.0f);
            distanceSquared += outside * outside;
        }
        if (distanceSquared < info.sphereRadius * info.sphereRadius)
            inSphere.push_back(i);
        const TransformInfo& transform = renderers[size_t(i)]->GetTransformInfo();
        const Matrix4x4f& m = transform.worldMatrix;
        const Vector3f& e = transform.localAABB.m_Extent;
        const Vector3f axes[3] = { m.GetAxisX() * e.x, m.GetAxisY() * e.y, m.GetAxisZ() * e.z };
        const Vector3f worldAxes[3] = { Vector3f(box.m_Extent.x, 0, 0), Vector3f(0, box.m_Extent.y, 0), Vector3f(0, 0, box.m_Extent.z) };
        bool visible = true;
        for (const Plane& plane : info.planes)
            visible = visible && !CornersAllOutside(box.m_Center, worldAxes, plane) &&
                      !CornersAllOutside(m.MultiplyPoint3x4(transform.localAABB.m_Center), axes, plane);
        if (visible)
            directional.push_back(i);
    }
    reset(all);
    FilterShadowCasters(all.list, nodes.data(), bounds.data(), info);
    EXPECT_EQ(casters, all.Kept());
    reset(all);
    FilterShadowCastersInSphere(all.list, nodes.data(), bounds.data(), info);
    EXPECT_EQ(inSphere, all.Kept());
    reset(all);
    FilterDirectionalShadowCasters(all.list, nodes.data(), bounds.data(), info);
    EXPECT_EQ(directional, all.Kept());
    // Each rule took some away, and each filter kept some.
    EXPECT_LT(casters.size(), size_t(count) * 3 / 4);
    EXPECT_LT(inSphere.size(), casters.size());
    EXPECT_LT(directional.size(), casters.size());
    EXPECT_GT(inSphere.size(), 50u);
    EXPECT_GT(directional.size(), 50u);

    // Against the scene half: the directional casters are frustum-visible casters.
    PlanesSoA packed[2];
    const int padded = PackPlanesSoA(info.planes, 6, packed);
    for (int32_t index : directional)
        EXPECT_TRUE(BoxPlanesSoAVisible(bounds[size_t(index)], packed, padded)) << index;
}

TEST(CullingFiltersTests, ADirectionalCasterWhoseTurnedBoxIsOutsideIsDropped)
{
    CasterRenderer renderer;
    // A long thin box turned 45 degrees about z lies along (1, 1): its world box reaches 8.1
    // along (1, -1) / sqrt 2, the box itself 0.1.
    Matrix4x4f matrix;
    matrix.SetTR(Vector3f::zero, Quaternionf(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    const AABB local(Vector3f::zero, Vector3f(8, 0.1f, 0.1f));
    const AABB world = renderer.Place(local, matrix);
    const SceneNode nodes[] = { CasterNode(&renderer, 0, 1) };
    ShadowCasterCameraData camera;
    ShadowCasterCullingInfo info;
    info.camera = &camera;
    info.casterLayerMask = ~0u;
    for (Plane& plane : info.planes)
        plane = Plane(Vector3f(0, 1, 0), 1000);
    // Inside: at least 1 along (1, -1) / sqrt 2.
    info.planes[0] = Plane(Vector3f(0.70710678f, -0.70710678f, 0), -1.0f);
    ASSERT_TRUE(BoxPlanesVisible(world, info.planes, 6));
    IndexStorage storage(1);
    storage.indices[0] = 0;
    storage.list.count = 1;
    FilterDirectionalShadowCasters(storage.list, nodes, &world, info);
    EXPECT_TRUE(storage.Kept().empty());
    // Not turned, it reaches 5.7 along that direction and is kept.
    const AABB straight = renderer.Place(local, Matrix4x4f::identity);
    storage.list.count = 1;
    FilterDirectionalShadowCasters(storage.list, nodes, &straight, info);
    EXPECT_EQ(std::vector<int32_t>{ 0 }, storage.Kept());
}
