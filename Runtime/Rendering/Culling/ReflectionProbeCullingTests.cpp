// Reflection probes in a camera's cull and per renderer: the culling jobs (planes in the probe's
// own frame, every candidate stored with its visible byte), the overlap weight and blend rule,
// the selection of a renderer's two probes, and the per-object lists (their job split and equal
// output whatever the worker count).
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"

#include "Runtime/Rendering/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Probes/ReflectionProbeSelection.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    // 0.70710678 is both the sine and the cosine of 45 degrees, half of the 90 degree turn.
    Quaternionf QuarterTurnAboutY() { return Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f); }

    AABB Box(float cx, float cy, float cz, float ex, float ey, float ez) { return AABB(Vector3f(cx, cy, cz), Vector3f(ex, ey, ez)); }

    // The texture is 100 + index, so a test can tell from a slot's texture which probe filled it:
    // index 1 gives 101. The matrix is a pure translation to the box centre, so culling planes are
    // not turned for such a probe.
    VisibleReflectionProbe Probe(const AABB& box, int64_t index, int32_t importance = 1, bool boxProjection = false)
    {
        VisibleReflectionProbe probe{};
        probe.data.importance = importance;
        probe.data.textureID = uint32_t(100 + index);
        probe.data.boxProjection = boxProjection;
        probe.data.probeMatrix = Matrix4x4f::identity;
        probe.data.probeMatrix.SetTranslate(box.GetCenter());
        probe.box = box;
        probe.index = index;
        probe.visible = 1;
        return probe;
    }

    // The six planes of an orthographic box x, y in -1..1, z in 0..10 looking down +z.
    void BoxPlanes(SceneCullingParameters& parameters)
    {
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f);
        // Negates z before the projection is applied: a point at z = 5 reaches it as -5, which is
        // in front of a projection that looks down -z.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f clip;
        MultiplyMatrices4x4(projection, flip, clip);
        ExtractProjectionPlanes(clip, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
    }

    // Texture 7 cannot come from Probe, whose textures start at 100 for the indices used here, so
    // a 7 in a slot shows that the default was kept.
    ReflectionProbeSample Defaults()
    {
        ReflectionProbeSample sample;
        sample.slots[0].texture = sample.slots[1].texture = 7;
        sample.blend = 0.25f;
        return sample;
    }
}

TEST(ReflectionProbeCullingTests, APlaneInTheProbesFrameKeepsItsDistanceAtThePosition)
{
    // A probe turned 90 degrees about y at (5, 0, 0): the world plane x = 6 (normal -x) is, in
    // its frame about the position, the plane through (6,0,0) with its normal turned back.
    Matrix4x4f m;
    // The offset position matters: with the probe at the origin the distance correction would be
    // zero and go untested.
    m.SetTR(Vector3f(5.0f, 0.0f, 0.0f), QuarterTurnAboutY());
    // The signed distance is 6 - x, so the probe's position at x = 5 is 1 inside.
    const Plane world(Vector3f(-1.0f, 0.0f, 0.0f), 6.0f);
    const Plane local = TransformPlaneToProbeFrame(world, m);
    EXPECT_NEAR(1.0f, Magnitude(local.normal), 1e-5f);
    // The position keeps its distance to the plane.
    EXPECT_NEAR(world.GetDistanceToPoint(m.GetPosition()), local.GetDistanceToPoint(m.GetPosition()), 1e-5f);
    // The normal is the world normal in the probe's axes.
    EXPECT_NEAR(0.0f, local.normal.x, 1e-5f);
    // Only the axis is checked, not the sign. With x turned to -z, the code gives the normal (0,
    // 0, -1) and distance 1.
    EXPECT_NEAR(1.0f, std::fabs(local.normal.z), 1e-5f);
}

TEST(ReflectionProbeCullingTests, EveryCandidateIsStoredWithItsVisibleByte)
{
    // Declared first, so the job queue outlives everything the jobs use in this test.
    CullingTestJobQueue jobs(2);
    ReflectionProbes probes;
    SceneCullingParameters parameters;
    BoxPlanes(parameters);
    // The manager's arrays are filled by its probes; here they are written as culling reads them.
    {
        // The lock has to be released before the fence is synced: every CullingJob takes this
        // mutex, and waiting for the jobs while holding it would never end.
        Mutex::AutoLock lock(probes.GetMutex());
        auto& boxes = const_cast<dynamic_array<AABB>&>(probes.GetProbeBoxes());
        auto& data = const_cast<dynamic_array<ReflectionProbeData>&>(probes.GetProbeData());
        // The first box is wholly inside, the second is far out at x = 20, and the third reaches z
        // = 11 and x = 2, past the planes at 10 and 1, but still overlaps the volume and must
        // pass.
        for (const AABB& box : { Box(0, 0, 5, 0.5f, 0.5f, 0.5f), Box(20, 0, 5, 0.5f, 0.5f, 0.5f), Box(0, 0, 9, 2, 2, 2) })
        {
            // Boxes and records are pushed in pairs, because an index counts only when it lies
            // within both arrays.
            boxes.push_back(box);
            ReflectionProbeData record;
            record.probeMatrix.SetTranslate(box.GetCenter());
            data.push_back(record);
        }
    }
    const int32_t candidates[] = { 0, 1, 2 };
    int32_t visible[3] = {};
    // Starts at -1 so that a count that was never written cannot pass for a result.
    int32_t visibleCount = -1;
    JobFence fence = ScheduleReflectionProbeCullingJobs(JobFence(), parameters, probes, candidates, 3, visible, &visibleCount);
    SyncFence(fence);
    ASSERT_EQ(2, visibleCount);
    EXPECT_EQ(0, visible[0]);
    EXPECT_EQ(2, visible[1]);

    CullResults results;
    // Called directly, since the store job would take its probes from GetReflectionProbes() and
    // not from this local manager.
    StoreVisibleReflectionProbes(results, probes, candidates, 3, visible, visibleCount);
    ASSERT_EQ(3u, results.visibleReflectionProbes.size());
    const uint8_t expected[] = { 1, 0, 1 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(int64_t(i), results.visibleReflectionProbes[i].index);
        EXPECT_EQ(expected[i], results.visibleReflectionProbes[i].visible) << i;
    }

    // No candidates: nothing scheduled.
    visibleCount = -1;
    // The count is reset to -1 above, so the 0 checked below must have been written before the
    // early return.
    fence = ScheduleReflectionProbeCullingJobs(JobFence(), parameters, probes, candidates, 0, visible, &visibleCount);
    EXPECT_TRUE(fence.IsNull());
    EXPECT_EQ(0, visibleCount);
}

// The same box is culled twice and only the probe's rotation changes, so a different result can
// come only from turning the planes.
TEST(ReflectionProbeCullingTests, ARotatedProbeIsCulledInItsOwnFrame)
{
    CullingTestJobQueue jobs(1);
    ReflectionProbes probes;
    SceneCullingParameters parameters;
    BoxPlanes(parameters);
    // A long thin box along x at the frustum's edge: axis-aligned it reaches into the frustum,
    // turned 90 degrees about y (so its long side runs along z) it stays outside.
    const AABB box = Box(2.5f, 0, 5, 2.0f, 0.2f, 0.2f);
    for (bool turned : { false, true })
    {
        {
            Mutex::AutoLock lock(probes.GetMutex());
            auto& boxes = const_cast<dynamic_array<AABB>&>(probes.GetProbeBoxes());
            auto& data = const_cast<dynamic_array<ReflectionProbeData>&>(probes.GetProbeData());
            // Both arrays are emptied so that index 0 is this pass's record. The previous pass's
            // fence has been synced, so no job is still using them.
            boxes.clear();
            data.clear();
            boxes.push_back(box);
            ReflectionProbeData record;
            record.probeMatrix.SetTR(box.GetCenter(), turned ? QuarterTurnAboutY() : Quaternionf::identity);
            data.push_back(record);
        }
        const int32_t candidates[] = { 0 };
        int32_t visible[1];
        int32_t count = -1;
        JobFence fence = ScheduleReflectionProbeCullingJobs(JobFence(), parameters, probes, candidates, 1, visible, &count);
        SyncFence(fence);
        EXPECT_EQ(turned ? 0 : 1, count) << turned;
    }
}

// The weight is the overlap volume, with a small positive minimum for contact and -1 for no
// overlap, so a test for weight > 0 accepts touching boxes.
TEST(ReflectionProbeSelectionTests, OverlapWeightAndBlendFactor)
{
    // Touching boxes overlap with the minimum weight; apart ones do not; NaN is inside nothing.
    EXPECT_EQ(1e-5f, ComputeProbeOverlapWeight(Box(0, 0, 0, 1, 1, 1), Box(2, 0, 0, 1, 1, 1)));
    EXPECT_EQ(-1.0f, ComputeProbeOverlapWeight(Box(0, 0, 0, 1, 1, 1), Box(2.01f, 0, 0, 1, 1, 1)));
    EXPECT_EQ(-1.0f, ComputeProbeOverlapWeight(Box(0, 0, 0, 1, 1, 1), Box(std::nanf(""), 0, 0, 1, 1, 1)));
    // The overlap is 1 wide along x and 2 along both y and z, which makes 4.
    EXPECT_FLOAT_EQ(4.0f, ComputeProbeOverlapWeight(Box(0, 0, 0, 1, 1, 1), Box(1, 0, 0, 1, 1, 1)));

    const AABB renderer = Box(0, 0, 0, 1, 1, 1); // volume 8
    const AABB half = Box(1, 0, 0, 1, 1, 1);     // covers 4 of it
    // i0 and i1 are importances, and -1 stands for no second probe. The weights are free inputs,
    // not computed from the boxes, which lets the clamped case pass 16 for a renderer of volume 8.
    const struct { const char* what; int i0; AABB b0; int i1; AABB b1; uint32_t usage; float w0, w1, expected; } cases[] = {
        { "one probe, usage 2, half cover", 1, half, -1, AABB(), 2, 4.0f, 0.0f, 0.5f },
        { "one probe, usage 1", 1, half, -1, AABB(), 1, 4.0f, 0.0f, 1.0f },
        { "one probe, usage 2, clamped", 1, half, -1, AABB(), 2, 16.0f, 0.0f, 1.0f },
        { "second less important", 2, half, 1, Box(0, 0, 0, 5, 5, 5), 1, 4.0f, 8.0f, 0.5f },
        { "first inside second", 1, Box(0, 0, 0, 1, 1, 1), 1, Box(0, 0, 0, 5, 5, 5), 1, 8.0f, 8.0f, 1.0f },
        { "neither inside the other", 1, half, 1, Box(-1, 0, 0, 1, 1, 1), 1, 4.0f, 4.0f, 0.5f },
        { "second inside first", 1, Box(0, 0, 0, 5, 5, 5), 1, Box(0.5f, 0, 0, 0.5f, 1, 1), 1, 8.0f, 2.0f, 0.75f },
    };
    // The expected values follow from the renderer's volume of 8: a half cover is 4 / 8 = 0.5, the
    // clamped case is 16 / 8 cut to 1, and a second probe inside the first leaves 1 - 2 / 8 =
    // 0.75.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, ComputeProbeBlendFactor(c.i0, c.b0, c.i1, c.b1, renderer, c.usage, c.w0, c.w1)) << c.what;
}

// The blocks share one renderer, so each that changes usage or the preselected probe puts it back
// for those after it.
TEST(ReflectionProbeSelectionTests, TheTwoSlotsFollowImportanceCoverAndDistance)
{
    const ReflectionProbeSample defaults = Defaults();
    ReflectionProbeRenderer renderer;
    renderer.bounds = Box(0, 0, 0, 1, 1, 1);
    renderer.usage = 1;
    ReflectionProbeSample out;

    // No candidates, or none overlapping: the defaults.
    SampleReflectionProbesForRenderer(defaults, nullptr, renderer, nullptr, 0, out);
    // Compares the whole sample, so both slots and the blend must equal the defaults.
    EXPECT_EQ(0, std::memcmp(&defaults, &out, sizeof(out)));
    const VisibleReflectionProbe far[] = { Probe(Box(10, 0, 0, 1, 1, 1), 0) };
    // Candidates are positions in the probe array, not the probes' index values.
    const int32_t one[] = { 0 };
    SampleReflectionProbesForRenderer(defaults, far, renderer, one, 1, out);
    EXPECT_EQ(0, std::memcmp(&defaults, &out, sizeof(out)));

    // Importance first, whatever the cover.
    {
        // The first probe covers the whole renderer, weight 8. The second covers x from 0.5 to 1,
        // weight 0.5 * 2 * 2 = 2, but its importance of 3 beats 1.
        const VisibleReflectionProbe probes[] = { Probe(Box(0, 0, 0, 5, 5, 5), 0, 1), Probe(Box(1.5f, 0, 0, 1, 1, 1), 1, 3) };
        const int32_t candidates[] = { 0, 1 };
        SampleReflectionProbesForRenderer(defaults, probes, renderer, candidates, 2, out);
        EXPECT_EQ(101u, out.slots[0].texture);
        EXPECT_EQ(100u, out.slots[1].texture);
    }
    // Equal importance, weights within 0.00316 of each other: the nearer centre first.
    {
        // Probe 0 overlaps 1.1 along x, weight 4.4; probe 1 overlaps 1.1005, weight 4.402. The
        // difference of 0.002 is within the tolerance, so the centre distances 0.9 and 0.95
        // decide.
        const VisibleReflectionProbe probes[] = { Probe(Box(0.9f, 0, 0, 1, 1, 1), 0), Probe(Box(-0.95f, 0, 0, 1.0505f, 1, 1), 1),
                                                  Probe(Box(0.1f, 0, 0, 0.9f, 1, 1), 2) };
        // The farther probe is listed first, so merely keeping the list order would fail the test.
        const int32_t candidates[] = { 1, 0 };
        SampleReflectionProbesForRenderer(defaults, probes, renderer, candidates, 2, out);
        EXPECT_EQ(100u, out.slots[0].texture) << "weights 4.4 and 4.402 are equal within the tolerance: the nearer first";
        EXPECT_EQ(101u, out.slots[1].texture);
        // A clearly larger cover wins over distance.
        const int32_t others[] = { 0, 2 };
        // Probe 2 overlaps 1.8 along x, weight 7.2 against 4.4, far beyond the tolerance.
        SampleReflectionProbesForRenderer(defaults, probes, renderer, others, 2, out);
        EXPECT_EQ(102u, out.slots[0].texture);
    }
    // One probe: slot 1 is the default's; usage 3 does not blend.
    {
        const VisibleReflectionProbe probes[] = { Probe(Box(1, 0, 0, 1, 1, 1), 0) };
        renderer.usage = 2;
        SampleReflectionProbesForRenderer(defaults, probes, renderer, one, 1, out);
        EXPECT_EQ(100u, out.slots[0].texture);
        EXPECT_EQ(7u, out.slots[1].texture);
        // The probe covers 4 of the renderer's volume of 8. Usage 3 below gives 1 for the same
        // cover.
        EXPECT_FLOAT_EQ(0.5f, out.blend);
        renderer.usage = 3;
        SampleReflectionProbesForRenderer(defaults, probes, renderer, one, 1, out);
        EXPECT_EQ(1.0f, out.blend);
        renderer.usage = 1;
    }
    // A preselected probe is the only candidate, even beside a better one.
    {
        // The indices 4 and 6 differ from the positions 0 and 1, so the match has to be made on
        // the probe's index. The wanted probe has lower importance and covers only 0.1 * 2 * 2 =
        // 0.4, so it would lose a normal ranking.
        const VisibleReflectionProbe probes[] = { Probe(Box(0, 0, 0, 5, 5, 5), 4, 9), Probe(Box(3, 0, 0, 2.1f, 1, 1), 6, 0) };
        const int32_t candidates[] = { 0, 1 };
        renderer.preselectedProbe = 6;
        renderer.preselectedImportance = 0;
        SampleReflectionProbesForRenderer(defaults, probes, renderer, candidates, 2, out);
        EXPECT_EQ(106u, out.slots[0].texture);
        EXPECT_EQ(7u, out.slots[1].texture);
        EXPECT_EQ(1.0f, out.blend);
        // Back to no preselection; otherwise the next block's probe would not be chosen by
        // overlap.
        renderer.preselectedProbe = -1;
    }
    // Box projection grows the slot's box over the renderer.
    {
        // The box spans x from -0.1 to 1.1 and y, z from -0.5 to 0.5. Joined with the renderer's
        // -1 to 1, it becomes -1 to 1.1 along x and -1 to 1 along the others.
        const VisibleReflectionProbe probes[] = { Probe(Box(0.5f, 0, 0, 0.6f, 0.5f, 0.5f), 0, 1, true) };
        SampleReflectionProbesForRenderer(defaults, probes, renderer, one, 1, out);
        const AABB grown(out.slots[0].center, out.slots[0].extents);
        const Vector3f low = grown.GetMin(), high = grown.GetMax();
        EXPECT_NEAR(-1.0f, low.x, 1e-6f);
        EXPECT_NEAR(-1.0f, low.y, 1e-6f);
        EXPECT_NEAR(1.1f, high.x, 1e-6f);
        EXPECT_NEAR(1.0f, high.z, 1e-6f);
        EXPECT_EQ(1.0f, out.slots[0].boxProjection);
    }
}

namespace
{
    // The usage is packed into the renderer flags at kReflectionProbeShift, and the anchor goes
    // into probeIndices[2] as 16 bits.
    RenderNode Node(const AABB& bounds, uint32_t usage, int16_t preselected = -1)
    {
        RenderNode node;
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        node.reflectionProbeBounds = bounds;
        node.rendererFlags = usage << BaseRenderer::kReflectionProbeShift;
        // Written even when there is no anchor: -1 is stored as 65535, whereas the 0 left by the
        // memset would be a valid probe index.
        node.probeIndices[2] = uint16_t(preselected);
        return node;
    }

    // The entry at node + 1 ends the slice, so the last node relies on the extra total at the end
    // of the offsets. Equal neighbouring offsets give an empty list.
    std::vector<int32_t> CandidatesOf(const PerObjectReflectionProbeCullingOutput& output, size_t node)
    {
        return std::vector<int32_t>(output.probeCandidateIndices.begin() + output.nodeProbeOffsets[node],
                                    output.probeCandidateIndices.begin() + output.nodeProbeOffsets[node + 1]);
    }
}

TEST(PerObjectReflectionProbeCullingTests, ListsFollowUsageAnchorsAndOverlap)
{
    CullingTestJobQueue jobs(2);
    // Indices 10 to 12 differ from positions 0 to 2: anchors name a probe by index, while the
    // resulting lists hold positions.
    const VisibleReflectionProbe probes[] = { Probe(Box(0, 0, 0, 1, 1, 1), 10), Probe(Box(2, 0, 0, 1, 1, 1), 11), Probe(Box(20, 0, 0, 1, 1, 1), 12) };
    // The third node's anchor is at x = 20, far from its bounds, which shows that an anchor needs
    // no overlap. The fourth node's anchor 40 is not listed, so it falls back to the overlap test.
    // The last node spans x from 3 to 4 and meets the second probe only at x = 3.
    const RenderNode nodes[] = {
        Node(Box(1, 0, 0, 0.5f, 0.5f, 0.5f), 1),     // inside both of the first two
        Node(Box(1, 0, 0, 0.5f, 0.5f, 0.5f), 0),     // usage 0: nothing
        Node(Box(1, 0, 0, 0.5f, 0.5f, 0.5f), 1, 12), // anchored to a listed probe
        Node(Box(1, 0, 0, 0.5f, 0.5f, 0.5f), 2, 40), // anchored to an unlisted one
        Node(Box(3.5f, 0, 0, 0.5f, 0.5f, 0.5f), 3),  // touching the second only
    };
    PerObjectReflectionProbeCullingOutput output;
    PerObjectReflectionProbeCulling::Schedule(nodes, 5, probes, 3, output);
    SyncFence(output.fence);
    // Five nodes and the total: the lists below make the offsets 0, 2, 2, 3, 5, 6.
    ASSERT_EQ(6u, output.nodeProbeOffsets.size());
    EXPECT_EQ((std::vector<int32_t>{ 0, 1 }), CandidatesOf(output, 0));
    EXPECT_EQ(std::vector<int32_t>{}, CandidatesOf(output, 1));
    EXPECT_EQ(std::vector<int32_t>{ 2 }, CandidatesOf(output, 2));
    EXPECT_EQ((std::vector<int32_t>{ 0, 1 }), CandidatesOf(output, 3));
    EXPECT_EQ(std::vector<int32_t>{ 1 }, CandidatesOf(output, 4));
    EXPECT_EQ(int32_t(output.probeCandidateIndices.size()), output.nodeProbeOffsets[5]);

    // Nothing to cull: nothing scheduled.
    PerObjectReflectionProbeCullingOutput empty;
    // Either count being zero is enough. Both calls share one output, which must stay untouched by
    // each.
    PerObjectReflectionProbeCulling::Schedule(nodes, 5, probes, 0, empty);
    PerObjectReflectionProbeCulling::Schedule(nodes, 0, probes, 3, empty);
    EXPECT_TRUE(empty.fence.IsNull());
    EXPECT_TRUE(empty.nodeProbeOffsets.empty());
}

TEST(PerObjectReflectionProbeCullingTests, JobsTakeAboutTwoThousandPairsAndAgreeAtAnyWorkerCount)
{
    // 300 * 20 = 6000 pairs make (6000 + 1999) / 2000 = 3 jobs, and 300 / 3 = 100 nodes each. In
    // the next case 1 node over 3 jobs would round down to 0, so the result is held at 1.
    EXPECT_EQ(100, PerObjectReflectionProbeCulling::MinimumNodesPerJob(300, 20));
    EXPECT_EQ(1, PerObjectReflectionProbeCulling::MinimumNodesPerJob(1, 5000));

    // The scene is generated once, before the loop over worker counts, so every pass culls
    // identical input.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-20.0f, 20.0f), size(0.2f, 4.0f);
    std::vector<VisibleReflectionProbe> probes;
    for (int p = 0; p < 20; ++p)
        probes.push_back(Probe(Box(position(random), position(random), 0, size(random), size(random), 1), p));
    std::vector<RenderNode> nodes;
    // Usage cycles through 0 to 3, so every fourth node must get an empty list between its
    // neighbours.
    for (int n = 0; n < 300; ++n)
        nodes.push_back(Node(Box(position(random), position(random), 0, size(random), size(random), 1), uint32_t(n % 4)));
    std::vector<int32_t> firstOffsets, firstIndices;
    for (int workers : { 0, 1, 8 })
    {
        CullingTestJobQueue jobs(workers);
        PerObjectReflectionProbeCullingOutput output;
        PerObjectReflectionProbeCulling::Schedule(nodes.data(), uint32_t(nodes.size()), probes.data(), uint32_t(probes.size()), output);
        SyncFence(output.fence);
        const std::vector<int32_t> offsets(output.nodeProbeOffsets.begin(), output.nodeProbeOffsets.end());
        const std::vector<int32_t> indices(output.probeCandidateIndices.begin(), output.probeCandidateIndices.end());
        // True only in the first pass, as the offsets hold at least the total afterwards. That
        // pass becomes the reference for the other worker counts.
        if (firstOffsets.empty())
        {
            firstOffsets = offsets;
            firstIndices = indices;
            // The direct double loop of the same tests.
            size_t at = 0;
            for (size_t n = 0; n < nodes.size(); ++n)
            {
                // Checked before nodes of usage 0 are skipped, because they too need an offset,
                // equal to the one after it.
                ASSERT_EQ(int32_t(at), offsets[n]);
                if (n % 4 == 0)
                    continue;
                // Probes are walked in ascending order, so this also checks that each node's
                // candidates keep the list order after the jobs' arrays are joined.
                for (size_t p = 0; p < probes.size(); ++p)
                    if (ComputeProbeOverlapWeight(nodes[n].reflectionProbeBounds, probes[p].box) > 0.0f)
                        ASSERT_EQ(int32_t(p), indices[at++]);
            }
            EXPECT_EQ(int32_t(at), offsets.back());
        }
        // The offsets alone would not reveal jobs joined in the wrong order when their counts
        // agree, so the indices are compared too.
        EXPECT_EQ(firstOffsets, offsets) << workers;
        EXPECT_EQ(firstIndices, indices) << workers;
    }
}
