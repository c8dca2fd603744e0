// Per-object light culling: the basic tests (bake classification against lightmapped nodes,
// layers), the importance order (shadowed directional lights, distance falloff, the render-mode
// bias), spot cones against boxes, the off-screen bit, rendering-path eligibility, the job split
// and equal output with 1 and 8 workers.
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"

#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Builds lights and nodes by hand and runs the real jobs on them. Lights must be added in the
    // order CullNode walks them, since the helpers just append an entry and raise the matching
    // count.
    class PerObjectLightCullingTests : public ::testing::Test
    {
    protected:
        // Entries are referenced while more are added.
        PerObjectLightCullingTests() { m_Lights.lights.reserve(64); }
        // The light entries point at the records, so the entries are released first.
        ~PerObjectLightCullingTests() override
        {
            m_Lights.Release();
            for (SharedLightData* record : m_Records)
                record->Release();
        }

        // The local box is centred on the origin and the matrix moves it to the centre, so both
        // boxes describe the same volume.
        static RenderNode MakeNode(const Vector3f& center, float halfSize = 0.5f, uint32_t layer = 0)
        {
            RenderNode node;
            // Zeroing leaves the node without materials and renderer flags, so on paths 2 and 3 it
            // is not eligible until a test changes something.
            std::memset(static_cast<void*>(&node), 0, sizeof(node));
            node.worldMatrix.SetTranslate(center);
            node.worldAABB = AABB(center, Vector3f(halfSize, halfSize, halfSize));
            node.localAABB = AABB(Vector3f::zero, Vector3f(halfSize, halfSize, halfSize));
            node.transformType = 0;
            node.layer = layer;
            // Must be set explicitly: the zero left by the memset would name a real lightmap.
            node.lightmapIndex = 0xFFFF;
            return node;
        }

        SharedLightData& MakeRecord(int type, const Vector3f& position, float range, float intensity)
        {
            SharedLightData* record = SharedLightData::Create(kMemDefault);
            // Kept so that the destructor can release the record after the entries are gone.
            m_Records.push_back(record);
            record->m_Type = type;
            record->m_Range = range;
            record->m_Intensity = intensity;
            Matrix4x4f localToWorld, worldToLocal;
            localToWorld.SetTranslate(position);
            // For a pure translation the inverse is the negated translation.
            worldToLocal.SetTranslate(-position);
            record->SetTransform(localToWorld, worldToLocal);
            // Comes after the fields and the transform are set, so that values derived from them
            // are current; AddLocal reads the spot cosine right after this.
            record->Precalc(false);
            return *record;
        }

        // Entries as light culling makes them, appended in the caller's (category) order.
        ActiveLight& AddDirectional(float intensity, bool shadows = false)
        {
            SharedLightData& record = MakeRecord(kLightDirectional, Vector3f::zero, 10.0f, intensity);
            // AddCandidate reads the shadow type through the entry's pointer to this record, so
            // this switch decides on the factor of 16.
            record.m_Shadows.m_Type = shadows ? 1 : 0;
            ActiveLight& entry = m_Lights.lights.emplace_back();
            SetupDirectionalActiveLight(record, entry);
            // CullNode takes this many entries from the front as directional, so these have to be
            // added before any local light.
            ++m_Lights.directionalCount;
            return entry;
        }
        // Callers add spots before points and on-screen lights before off-screen ones, or else
        // sort the entries afterwards.
        ActiveLight& AddLocal(int type, const Vector3f& position, float range, float intensity, bool onScreen = true)
        {
            SharedLightData& record = MakeRecord(type, position, range, intensity);
            // The sphere around a spot must reach the rim of the cone's far end, not just its
            // middle. With range 10 and half width 2.68 that is √(100 + 7.18), about 10.35.
            const float radius = type == kLightSpot ? range * record.m_SpotInverseCosine : range;
            LightCullingCameraData camera;
            camera.farPlane = 1000.0f;
            LightCullingView view;
            view.forwardPlane = Plane(Vector3f(0.0f, 0.0f, 1.0f), 100.0f);
            view.farPlane = 1000.0f;
            const Rectf rects[2] = { Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f) };
            ActiveLight& entry = m_Lights.lights.emplace_back();
            SetupLocalActiveLight(view, camera, rects, false, onScreen, record, Vector4f(position.x, position.y, position.z, radius), entry, 1.0f);
            const int kind = type == kLightSpot ? kActiveSpot : type == kLightPoint ? kActivePoint : kActiveArea;
            // The condition picks the count array and the kind picks the slot. A count that does
            // not match the entries would shift every later kind in CullNode's walk.
            ++(onScreen ? m_Lights.onScreenCounts : m_Lights.offScreenCounts)[kind];
            return entry;
        }

        // Runs the culling and answers node n's (light index, importance) list.
        std::vector<LightCandidate> Run(const std::vector<RenderNode>& nodes, size_t n, uint32_t path = 1)
        {
            // A new output for each run, so no offsets or candidates of an earlier run can pass
            // for results.
            m_Output = std::make_unique<PerObjectLightCullingOutput>();
            PerObjectLightCulling::Schedule(path, nodes.data(), uint32_t(nodes.size()), m_Lights, *m_Output);
            // The arrays are filled by the combine step, so nothing may be read before the fence
            // is done.
            SyncFence(m_Output->fence);
            return Candidates(n);
        }
        // Needs a run that had nodes and lights; otherwise the offset array stays empty and there
        // is no entry to read.
        std::vector<LightCandidate> Candidates(size_t n) const
        {
            const uint32_t begin = uint32_t(m_Output->nodeLightOffsets[n]) & PerObjectLightCullingOutput::kOffsetMask;
            // Entry n + 1 can carry the next node's off-screen flag, so the end must be masked as
            // well as the start.
            const uint32_t end = uint32_t(m_Output->nodeLightOffsets[n + 1]) & PerObjectLightCullingOutput::kOffsetMask;
            return std::vector<LightCandidate>(m_Output->lightCandidates.begin() + begin, m_Output->lightCandidates.begin() + end);
        }
        bool OffScreenBit(size_t n) const { return (uint32_t(m_Output->nodeLightOffsets[n]) & PerObjectLightCullingOutput::kOffScreenBit) != 0; }
        static std::vector<int32_t> Indices(const std::vector<LightCandidate>& candidates)
        {
            std::vector<int32_t> indices;
            for (const LightCandidate& c : candidates)
                indices.push_back(c.activeLightIndex);
            return indices;
        }

        // Declared first, so the queue exists before anything is scheduled and is destroyed after
        // the other members.
        std::unique_ptr<CullingTestJobQueue> m_Jobs { new CullingTestJobQueue(2) };
        ActiveLights m_Lights;
        std::vector<SharedLightData*> m_Records;
        std::unique_ptr<PerObjectLightCullingOutput> m_Output;
    };
}

// The lights get indices 0 to 3 in the order they are added, and the expected lists name them by
// those indices.
TEST_F(PerObjectLightCullingTests, ImportanceOrdersShadowsDistanceAndRenderMode)
{
    AddDirectional(10.0f);
    AddDirectional(1.0f, true);
    ActiveLight& first = AddLocal(kLightPoint, Vector3f(0.0f, 0.0f, 0.0f), 4.0f, 2.0f);
    AddLocal(kLightPoint, Vector3f(4.0f, 0.0f, 0.0f), 4.0f, 2.0f);
    // The second point light is exactly its range away from the node's centre, but the box reaches
    // 0.5 towards it, so it is still accepted.
    const std::vector<RenderNode> nodes{ MakeNode(Vector3f::zero) };
    // 1 × 16 > 10 > 2 (at the centre) > 2 / 26 (at the range).
    std::vector<LightCandidate> list = Run(nodes, 0);
    ASSERT_EQ((std::vector<int32_t>{ 1, 0, 2, 3 }), Indices(list));
    EXPECT_FLOAT_EQ(16.0f, list[0].importance);
    EXPECT_FLOAT_EQ(10.0f, list[1].importance);
    EXPECT_FLOAT_EQ(2.0f, list[2].importance);
    EXPECT_FLOAT_EQ(2.0f / 26.0f, list[3].importance);
    EXPECT_FALSE(OffScreenBit(0));
    // With a single node, entry 1 is also the closing total.
    EXPECT_EQ(4, m_Output->nodeLightOffsets[1]);

    // Render mode 1 of brightness 0.01 before everything of mode 0; mode 2 after it.
    first.renderMode = 1;
    first.brightness = 0.01f;
    m_Lights.lights[0].renderMode = 2;
    list = Run(nodes, 0);
    // The keys are now 1000.01, 16, 2 / 26 and 10 - 1000 = -990.
    ASSERT_EQ((std::vector<int32_t>{ 2, 1, 3, 0 }), Indices(list));
    EXPECT_FLOAT_EQ(1000.01f, list[0].importance);
    EXPECT_FLOAT_EQ(-990.0f, list[3].importance);
    // A light of NaN brightness (a NaN colour) sorts last without breaking the order.
    first.renderMode = 0;
    m_Lights.lights[0].renderMode = 0;
    // The importance becomes NaN too, and SortKey turns it into minus infinity for the comparison.
    m_Lights.lights[3].brightness = std::nanf("");
    list = Run(nodes, 0);
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(3, list[3].activeLightIndex);
    // The first point light still has brightness 0.01, so the rest sorts as 16, 10, 0.01.
    EXPECT_EQ((std::vector<int32_t>{ 1, 0, 2 }), Indices(std::vector<LightCandidate>(list.begin(), list.begin() + 3)));
}

// One run covers six nodes, each of which singles out one reason to accept or refuse a light.
// Lights 0 to 2 are on screen and light 3 is off screen.
TEST_F(PerObjectLightCullingTests, BakingLayersSpotConesAndTheOffScreenBit)
{
    ActiveLight& directional = AddDirectional(1.0f);
    // Matters for lightmapped nodes alone; the other nodes keep this light.
    directional.bakeMode = 1;
    // A spot at the origin along +z, range 10 (its pyramid box reaches x = ±2.68).
    AddLocal(kLightSpot, Vector3f::zero, 10.0f, 1.0f);
    ActiveLight& layered = AddLocal(kLightPoint, Vector3f(0.0f, 0.0f, 5.0f), 3.0f, 1.0f);
    // Just bit 3 is set, so nodes on layer 0 fail the mask even when they sit at the light's
    // centre.
    layered.cullingMask = 1u << 3;
    // Covers z from 20 to 30, so it cannot reach the nodes at z = 3 and z = 5.
    AddLocal(kLightSpot, Vector3f(0.0f, 0.0f, 20.0f), 10.0f, 1.0f, false);

    // The cone is about 0.268 × z wide to each side. At z = 3 that is 0.80, short of node 1's
    // nearest edge at x = 1.8, although the box with its 2.68 lets that node through.
    std::vector<RenderNode> nodes{
        MakeNode(Vector3f(0.0f, 0.0f, 5.0f), 0.2f),          // in the cone and the point light
        MakeNode(Vector3f(2.0f, 0.0f, 3.0f), 0.2f),          // in the spot's box, outside its cone
        MakeNode(Vector3f(0.0f, 0.0f, 5.0f), 0.2f, 3),       // layer 3: the point light too
        MakeNode(Vector3f(0.0f, 0.0f, 25.0f), 0.2f),         // the off-screen spot only
        MakeNode(Vector3f(0.0f, 0.0f, 5.0f), 0.2f),          // lightmapped: no mixed light
        MakeNode(Vector3f(0.0f, 0.0f, 5.0f), 0.2f),          // "not in a lightmap" (0xFFFE): lit
    };
    // Index 0 is a real lightmap, so the bake mode 1 light drops out and just the spot remains.
    nodes[4].lightmapIndex = 0;
    nodes[5].lightmapIndex = 0xFFFE;
    Run(nodes, 0);
    struct Expected { std::vector<int32_t> lights; bool offScreen; };
    const Expected expected[] = {
        { { 0, 1 }, false }, { { 0 }, false }, { { 0, 1, 2 }, false }, { { 0, 3 }, true }, { { 1 }, false }, { { 0, 1 }, false },
    };
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        std::vector<int32_t> lights = Indices(Candidates(n));
        // Sorted by index because this test checks which lights are accepted, not their order.
        std::sort(lights.begin(), lights.end());
        EXPECT_EQ(expected[n].lights, lights) << "node " << n;
        EXPECT_EQ(expected[n].offScreen, OffScreenBit(n)) << "node " << n;
    }
    // The closing entry must equal the number of candidates and carry no off-screen flag.
    EXPECT_EQ(int32_t(m_Output->lightCandidates.size()), m_Output->nodeLightOffsets[nodes.size()]);
}

// On paths 2 and 3 a node gets lights just when IsNodeEligible finds a reason; path 1 serves as
// the control where all three nodes are lit.
TEST_F(PerObjectLightCullingTests, PathsAboveForwardLightOnlyNodesThatNeedIt)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so the old value is put back at the end.
    const int32_t previousTargets = caps.maxRenderTargets;
    // More than four targets switches off the few-targets rule, which would otherwise make node 2
    // eligible in every case.
    caps.maxRenderTargets = 8;
    // Added first because IsNodeEligible looks for the main light in entry 0.
    ActiveLight& main = AddDirectional(1.0f);
    m_Lights.hasMainLight = true;
    // Reaches every node, lightmapped or not.
    AddLocal(kLightPoint, Vector3f::zero, 5.0f, 1.0f);
    std::vector<RenderNode> nodes{ MakeNode(Vector3f::zero), MakeNode(Vector3f::zero), MakeNode(Vector3f::zero) };
    // Sets the lowest bit of the three-bit light probe field; any non-zero value there makes the
    // node eligible.
    nodes[1].rendererFlags = 1u << BaseRenderer::kLightProbeShift;
    nodes[2].lightmapIndex = 3;
    struct Case { uint32_t path; int32_t mainBake; std::vector<size_t> lit; };
    const Case cases[] = {
        { 1, 0, { 0, 1, 2 } },
        // Opaque, no shader lacking the pass: only the probe-lit node.
        { 2, 0, { 1 } },
        // A lightmapped node under a mixed main light.
        { 2, 1, { 1, 2 } },
        { 3, 1, { 1, 2 } },
    };
    for (const Case& c : cases)
    {
        // Writing through the reference works because the reserve in the constructor keeps the
        // entries from moving.
        main.bakeMode = c.mainBake;
        Run(nodes, 0, c.path);
        // With the point light in reach of all three nodes, an empty list can only mean that the
        // node was not eligible.
        std::vector<size_t> lit;
        for (size_t n = 0; n < nodes.size(); ++n)
            if (!Candidates(n).empty())
                lit.push_back(n);
        EXPECT_EQ(c.lit, lit) << "path " << c.path << " main bake " << c.mainBake;
    }
    // Few render targets: any lightmap index other than -1 (0xFFFF) asks for lights.
    caps.maxRenderTargets = 4;
    main.bakeMode = 0;
    // Node 2 has index 3 and becomes eligible, while node 0 has 0xFFFF, which reads as -1 and does
    // not.
    Run(nodes, 0, 2);
    EXPECT_FALSE(Candidates(2).empty());
    EXPECT_TRUE(Candidates(0).empty());
    caps.maxRenderTargets = previousTargets;
}

// Checks the job size arithmetic, the early exit and then a random scene whose output must not
// depend on how many workers ran it.
TEST_F(PerObjectLightCullingTests, TheSplitAndTheOutputHoldForAnyWorkerCount)
{
    // 10000 pairs make 20 batches, and 1000 / 20 = 50.
    EXPECT_EQ(50, PerObjectLightCulling::MinimumNodesPerJob(1000, 10));
    // 3000 pairs make 6 batches; 3 / 6 is 0 and is raised to 1.
    EXPECT_EQ(1, PerObjectLightCulling::MinimumNodesPerJob(3, 1000));
    // 7 pairs fit in one batch, which takes all the nodes.
    EXPECT_EQ(7, PerObjectLightCulling::MinimumNodesPerJob(7, 1));

    // Nothing to do: the output is left as it was.
    std::vector<RenderNode> nodes;
    m_Output = std::make_unique<PerObjectLightCullingOutput>();
    m_Output->nodeLightOffsets.push_back(42);
    // No fence is waited for, since Schedule returns before it starts any job.
    PerObjectLightCulling::Schedule(1, nullptr, 0, m_Lights, *m_Output);
    EXPECT_EQ(1u, m_Output->nodeLightOffsets.size());

    Random random;
    // A fixed seed gives the same scene on every execution, so a failure can be repeated.
    random.SetSeed(77);
    // Maps 0 to 1 onto -1 to 1, so positions spread to both sides of the origin.
    const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
    AddDirectional(0.7f, true);
    // With the directional light this makes 32 entries, within the 64 reserved.
    for (int i = 0; i < 31; ++i)
    {
        const int type = i % 3 == 0 ? kLightSpot : kLightPoint;
        ActiveLight& light = AddLocal(type, Vector3f(signedFloat() * 30.0f, signedFloat() * 30.0f, signedFloat() * 30.0f), 3.0f + random.GetFloat() * 15.0f,
                                      0.2f + random.GetFloat(), i < 24);
        light.renderMode = int32_t(random.Get() % 3);
        // Bit 0 is forced on, so every light accepts at least the nodes on layer 0.
        light.cullingMask = random.Get() | 1u;
    }
    // Entries must keep the category order: sort them by (off screen, kind) as culling does.
    std::stable_sort(m_Lights.lights.begin() + 1, m_Lights.lights.end(), [](const ActiveLight& a, const ActiveLight& b) {
        // The keys are 0 and 1 on screen and 4 and 5 off screen. That gives 8 spots, 16 points, 3
        // spots and 4 points, matching the counts raised while the kinds were still mixed. The
        // directional light stays in front because the sort starts at entry 1.
        return (a.offScreen * 4 + (a.type == kLightSpot ? 0 : 1)) < (b.offScreen * 4 + (b.type == kLightSpot ? 0 : 1));
    });
    // 3000 nodes and 32 lights make 96000 pairs, or 192 batches, so a job may hold as few as 15
    // nodes and the work really is split.
    for (int i = 0; i < 3000; ++i)
    {
        nodes.push_back(MakeNode(Vector3f(signedFloat() * 40.0f, signedFloat() * 40.0f, signedFloat() * 40.0f), 0.2f + random.GetFloat() * 3.0f,
                                 random.Get() % 8));
        nodes.back().lightmapIndex = random.Get() % 4 == 0 ? 1 : 0xFFFF;
    }
    std::vector<std::vector<float>> runs;
    size_t lit = 0;
    for (int workers : { 1, 8 })
    {
        // The old queue goes before the new one is made; the second reset alone would build the
        // new queue while the old one still exists.
        m_Jobs.reset();
        m_Jobs.reset(new CullingTestJobQueue(workers));
        // The returned list is not needed; the loops below read the whole output.
        Run(nodes, 0);
        std::vector<float> values;
        lit = 0;
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            // Offsets, indices and importances go into one flat list, so a single comparison
            // covers the whole output.
            values.push_back(float(m_Output->nodeLightOffsets[n]));
            lit += Candidates(n).empty() ? 0 : 1;
        }
        for (const LightCandidate& c : m_Output->lightCandidates)
        {
            values.push_back(float(c.activeLightIndex));
            values.push_back(c.importance);
        }
        runs.push_back(values);
    }
    // Guards against a pass on nearly empty lists, which would agree whatever the jobs did.
    EXPECT_GT(lit, 1000u);
    // Exact equality is expected: a node's list depends on that node and the lights alone, and the
    // combine step joins the jobs in index order, not in the order they finish.
    EXPECT_TRUE(runs[0] == runs[1]) << "8 workers differ from 1";
}
