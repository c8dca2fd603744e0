// The scene-culling filters over plain node and box arrays: the prefilter's mask, removal, LOD
// and shadow-only rules, the four-planes-at-a-time frustum test against a one-plane-at-a-time
// brute force, both layer-distance modes and the bounds of a list.
#include "Runtime/Camera/CullingFilters.h"

#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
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
    IndexStorage storage(10);
    PrefilterSceneNodes(p, nodes, 0, 10, storage.list);
    EXPECT_EQ((std::vector<int32_t>{ 0, 4, 5, 7 }), storage.Kept());

    PrefilterSceneNodes(p, nodes, 3, 6, storage.list);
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
    IndexStorage storage(5);
    for (int i = 0; i < 5; ++i)
        storage.indices[size_t(i)] = i;
    storage.list.count = 5;
    CullSceneNodesByFrustum(p, boxes, storage.list);
    EXPECT_EQ((std::vector<int32_t>{ 0, 1, 4 }), storage.Kept());
}

TEST(CullingFiltersTests, TheFrustumTestAgreesWithPlaneByPlaneTestsOnRandomBoxes)
{
    Random random;
    random.SetSeed(7);
    SceneCullingParameters p;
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
        IndexStorage storage(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            boxes[i] = AABB(Vector3f(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)) * 30.0f,
                            Vector3f(random.GetFloat(), random.GetFloat(), random.GetFloat()) * 3.0f);
            storage.indices[i] = int32_t(i);
        }
        storage.list.count = int32_t(boxes.size());
        std::vector<int32_t> expected;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (BoxPlanesVisible(boxes[i], p.cullingPlanes, planeCount))
                expected.push_back(int32_t(i));
        CullSceneNodesByFrustum(p, boxes.data(), storage.list);
        EXPECT_EQ(expected, storage.Kept()) << planeCount << " planes";
    }
}

TEST(CullingFiltersTests, LayerDistancesInBothModes)
{
    SceneCullingParameters p;
    BoxPlanes(p);
    p.position = Vector3f(0, 0, 0);
    p.layerCullDistances[1] = 0.0f;
    p.layerCullDistances[2] = 20.0f;
    const SceneNode nodes[] = { Node(1), Node(2), Node(2) };
    const AABB boxes[] = {
        AABB(Vector3f(0, 0, 500), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, 19), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, 21.5f), Vector3f(1, 1, 1)),
    };
    IndexStorage storage(3);
    auto run = [&](uint32_t mode) {
        p.layerCull = mode;
        for (int i = 0; i < 3; ++i)
            storage.indices[size_t(i)] = i;
        storage.list.count = 3;
        CullSceneNodesByLayerDistance(p, nodes, boxes, storage.list);
        return storage.Kept();
    };
    // Spherical: distance 0 never culls; 21.5 > 20 is culled by its centre.
    EXPECT_EQ((std::vector<int32_t>{ 0, 1 }), run(kLayerCullSpherical));
    // Planar: the far plane's normal -z with the layer's distance; 0 puts the plane at z = 0.
    EXPECT_EQ((std::vector<int32_t>{ 1 }), run(kLayerCullPlanar));
    EXPECT_EQ((std::vector<int32_t>{ 0, 1, 2 }), run(kLayerCullNone));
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
