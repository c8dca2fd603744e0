// Scene culling jobs and the grouping of visible renderers by type: block splits and the join
// of their slices, and random scenes of 10,000 boxes culled with several worker counts against
// a brute-force pass over the same filters.
#include "Runtime/Rendering/Culling/SceneCulling.h"

#include "Runtime/Rendering/Culling/CameraCullingJobs.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    void NoteVisible(BaseRenderer* const*, int, const CullingCameraInfo&)
    {
    }

    // Types 1 and 3 have callbacks for the test's duration.
    struct TypeCallbacks
    {
        TypeCallbacks()
        {
            GlobalCallbacks::Get().RendererTypeVisible(kRendererMesh).Register(NoteVisible);
            GlobalCallbacks::Get().RendererTypeVisible(kRendererSprite).Register(NoteVisible);
        }
        ~TypeCallbacks()
        {
            GlobalCallbacks::Get().RendererTypeVisible(kRendererMesh).Unregister(NoteVisible);
            GlobalCallbacks::Get().RendererTypeVisible(kRendererSprite).Unregister(NoteVisible);
        }
    };

    void SetParameters(SceneCullingParameters& p)
    {
        SetTestCullingPlanes(p);
        p.cullingMask = 0x7Fu;  // layer 7 is not drawn
        p.layerCull = kLayerCullSpherical;
        p.position = Vector3f(0, 0, 0);
        p.layerCullDistances[3] = 40.0f;
    }

    bool BruteForceVisible(const SceneNode& node, const AABB& box, const SceneCullingParameters& p)
    {
        if (node.renderer == nullptr || (p.cullingMask & (1u << node.layer)) == 0 || node.IsRemovedWhileLocked())
            return false;
        if ((node.lodWord & SceneNode::kShadowCastingMask) == SceneNode::kShadowCastingMask)
            return false;
        if (!BoxPlanesVisible(box, p.cullingPlanes, p.cullingPlaneCount))
            return false;
        const float d = p.layerCullDistances[node.layer];
        return d == 0.0f || SqrMagnitude(box.m_Center - p.position) <= d * d;
    }

    struct Outcome
    {
        std::vector<int32_t> visible;
        std::vector<BaseRenderer*> meshes;
        std::vector<BaseRenderer*> sprites;
        std::vector<BaseRenderer*> willRender;
        bool operator==(const Outcome& o) const { return visible == o.visible && meshes == o.meshes && sprites == o.sprites && willRender == o.willRender; }
    };

    Outcome Cull(const CullingTestScene& scene)
    {
        CullResults results;
        scene.WireInto(results);
        SetParameters(results.sceneCullingParameters);
        results.sceneCullingFence = CullScene(JobFence(), results.sceneCullingParameters, results.sceneCullingOutput);
        GroupVisibleRenderersByType(results);
        results.SyncJobs();
        const VisibleIndexList& list = results.sceneCullingOutput.visible[kDynamicRenderers];
        Outcome out;
        out.visible.assign(list.indices, list.indices + list.count);
        out.meshes.assign(results.renderersByType[kRendererMesh].begin(), results.renderersByType[kRendererMesh].end());
        out.sprites.assign(results.renderersByType[kRendererSprite].begin(), results.renderersByType[kRendererSprite].end());
        out.willRender.assign(results.willRenderRenderers.begin(), results.willRenderRenderers.end());
        for (int type = 0; type < CullResults::kRendererTypeCount; ++type)
        {
            if (type != kRendererMesh && type != kRendererSprite)
            {
                EXPECT_TRUE(results.renderersByType[type].empty()) << type;
            }
        }
        return out;
    }
}

TEST(SceneCullingTests, BlocksOfAtLeast256NodesAndAtMostTwicePlusTwoWorkers)
{
    BatchRange ranges[kMaxBatchJobCount];
    ASSERT_EQ(3, ComputeSceneCullingBlocks(ranges, 600, 2));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(uint64_t(200 * i), ranges[i].start);
        EXPECT_EQ(200u, ranges[i].count);
    }
    EXPECT_EQ(1, ComputeSceneCullingBlocks(ranges, 600, 0));
    EXPECT_EQ(600u, ranges[0].count);
    EXPECT_EQ(16, ComputeSceneCullingBlocks(ranges, 1000000, 7));
    EXPECT_EQ(0, ComputeSceneCullingBlocks(ranges, 0, 7));
}

TEST(SceneCullingTests, SlicesJoinInBlockOrder)
{
    std::vector<int32_t> indices(600, -1);
    for (int i = 0; i < 5; ++i)
        indices[size_t(i)] = i * 10;
    for (int i = 0; i < 7; ++i)
        indices[size_t(200 + i)] = 200 + i * 3;
    const BatchRange ranges[3] = { { 0, 5, 3 }, { 200, 7, 3 }, { 400, 0, 3 } };
    ASSERT_EQ(12, CombineSceneNodeBlockSlices(indices.data(), ranges, 3));
    EXPECT_EQ((std::vector<int32_t>{ 0, 10, 20, 30, 40, 200, 203, 206, 209, 212, 215, 218 }), std::vector<int32_t>(indices.begin(), indices.begin() + 12));
}

TEST(SceneCullingTests, RandomScenesMatchTheBruteForceForEveryWorkerCount)
{
    TestWatchdog watchdog("scene culling over random boxes");
    TypeCallbacks callbacks;
    CullingTestScene scene;
    scene.MakeRandom(10000, 11, { kRendererMesh, kRendererSprite, kRendererVFX });

    SceneCullingParameters p;
    SetParameters(p);
    Outcome expected;
    for (size_t i = 0; i < scene.nodes.size(); ++i)
    {
        const SceneNode& node = scene.nodes[i];
        if (!BruteForceVisible(node, scene.bounds[i], p))
            continue;
        expected.visible.push_back(int32_t(i));
        const RendererType type = node.renderer->GetRendererType();
        if (type == kRendererMesh)
            expected.meshes.push_back(node.renderer);
        if (type == kRendererSprite)
            expected.sprites.push_back(node.renderer);
        if (node.WantsWillRenderObject())
            expected.willRender.push_back(node.renderer);
    }
    ASSERT_GT(expected.visible.size(), 500u);
    ASSERT_LT(expected.visible.size(), 9000u);

    for (int workers : { 1, 2, 7 })
    {
        CullingTestJobQueue queue(workers);
        EXPECT_TRUE(Cull(scene) == expected) << workers << " workers";
    }
}

TEST(SceneCullingTests, NoRenderersGiveSixEmptyListsAndNoJob)
{
    CullingTestJobQueue queue(2);
    CullResults results;
    CullingTestScene empty;
    empty.WireInto(results);
    SetParameters(results.sceneCullingParameters);
    const JobFence fence = CullScene(JobFence(), results.sceneCullingParameters, results.sceneCullingOutput);
    EXPECT_TRUE(fence.IsNull());
    ASSERT_EQ(6, results.sceneCullingOutput.sourceCount);
    for (int source = 0; source < 6; ++source)
        EXPECT_EQ(0, results.sceneCullingOutput.visible[source].count);
}

TEST(SceneCullingTests, ACullingMaskOfZeroEmptiesEveryList)
{
    CullingTestJobQueue queue(2);
    TypeCallbacks callbacks;
    CullingTestScene scene;
    scene.MakeRandom(1000, 3, { kRendererMesh });
    CullResults results;
    scene.WireInto(results);
    SetParameters(results.sceneCullingParameters);
    results.sceneCullingParameters.cullingMask = 0;
    results.sceneCullingFence = CullScene(JobFence(), results.sceneCullingParameters, results.sceneCullingOutput);
    GroupVisibleRenderersByType(results);
    results.SyncJobs();
    EXPECT_EQ(0, results.sceneCullingOutput.visible[kDynamicRenderers].count);
    EXPECT_TRUE(results.renderersByType[kRendererMesh].empty());
    EXPECT_TRUE(results.willRenderRenderers.empty());
}
