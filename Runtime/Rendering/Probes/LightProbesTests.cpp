// Light probes: the cell walk (hint reset, faces, outer cells, oscillation), the probe-set
// lookups, the load's refusal of indices outside their arrays, and sampling from the located
// cells (harmonics by mode, light occlusion, the shadow-mask vector) down to render nodes.
#include "Runtime/Rendering/Probes/LightProbes.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/LightProbeTestSupport.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // One tetrahedron (cell 0) at the origin's corner of the unit cube and its four outer cells:
    // 1 below z = 0, 2 behind y = 0, 3 behind x = 0, 4 beyond the slanted face.
    LightProbeData OneTetrahedron()
    {
        LightProbeData data;
        const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
        for (const Vector3f& p : positions)
            data.m_Positions.push_back(p);
        // Rays from the centroid through the corners all point outwards, and any three of them are
        // linearly independent, which MakeOuterCell needs for its division.
        const Vector3f centre(0.25f, 0.25f, 0.25f);
        for (const Vector3f& p : positions)
        {
            const Vector3f ray = p - centre;
            data.m_HullRays.push_back(ray / std::sqrt(Dot(ray, ray)));
        }
        LightProbeTetrahedron inner = MakeInnerCell(data, 0, 1, 2, 3);
        // Each face's corners ordered so that its outside is where the orientation test is >= 0.
        const int faces[4][3] = { { 0, 1, 2 }, { 0, 3, 1 }, { 0, 2, 3 }, { 1, 3, 2 } };
        // The inner cell has to go in first: the neighbours below count on it being cell 0 and on
        // face f becoming cell f + 1.
        data.m_Tetrahedra.push_back(inner);
        for (const auto& face : faces)
            data.m_Tetrahedra.push_back(MakeOuterCell(data, face[0], face[1], face[2]));
        // Inner cell: across the face opposite corner k.
        const int opposite[4] = { 4, 3, 2, 1 };
        for (int k = 0; k < 4; ++k)
            data.m_Tetrahedra[0].neighbors[k] = opposite[k];
        // The outer cells lean on each other along their edges; none of these cases crosses one.
        for (int c = 1; c <= 4; ++c)
            for (int k = 0; k < 3; ++k)
                data.m_Tetrahedra[c].neighbors[k] = 1 + (c + k) % 4;
        // Neighbour 3 of an outer cell leads back through its triangle, here to the inner cell.
        // The loop before it gives cell 1 the neighbours 2, 3, 4 and cell 4 the neighbours 1, 2,
        // 3, so every index lies in 0..4 and the set passes the check in SetData.
        for (int c = 1; c <= 4; ++c)
            data.m_Tetrahedra[c].neighbors[3] = 0;
        return data;
    }

    // Undoes the search for an inner cell: the weighted sum of its corners is the position again.
    // For an outer cell it would give a point on the hull triangle instead, so the caller uses it
    // for inner cells only.
    Vector3f Blend(const LightProbeData& data, const LightProbeTetrahedron& cell, const LightProbeWeights& w)
    {
        Vector3f sum(0, 0, 0);
        for (int k = 0; k < 4; ++k)
            if (cell.indices[k] >= 0)
                sum = sum + data.m_Positions[cell.indices[k]] * w.weights[k];
        return sum;
    }

    // The three channels get different values, so a mixed-up channel shows: Constant(0.5) reads
    // 0.5 in channel 0 and 1.0 in channel 1.
    SphericalHarmonicsL2 Constant(float value)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddAmbient(value, 2.0f * value, 3.0f * value);
        return sh;
    }
}

TEST(LightProbeSearchTests, TheWalkFindsTheCellAndWeightsOfAPosition)
{
    const LightProbeData data = OneTetrahedron();
    struct Case
    {
        const char* what;
        Vector3f position;
        int hint;
        bool found;
        int cell;
    };
    // In the inner cell the weights are (1 - x - y - z, x, y, z). (0.2, 0.3, -2) gives (2.5, 0.2,
    // 0.3, -2): corner 3 is negative and its neighbour is cell 1. (1, 1, 1) gives -2 for corner 0,
    // whose neighbour is cell 4. With five cells, 5 is the first hint past the end. From cell 2, a
    // point at y = 0.1 lies on the inner side of the y = 0 triangle, so neighbour 3 leads to cell
    // 0.
    const Case cases[] = {
        { "a hint below the cells starts at 0", Vector3f(0.1f, 0.2f, 0.3f), -5, true, 0 },
        { "a hint past the cells starts at 0", Vector3f(0.1f, 0.2f, 0.3f), 5, true, 0 },
        { "on a face shared with an outer cell: a zero weight is kept", Vector3f(0.25f, 0.25f, 0.0f), 0, true, 0 },
        { "below the tetrahedron: its outer cell", Vector3f(0.2f, 0.3f, -2.0f), 0, true, 1 },
        { "beyond the slanted face", Vector3f(1.0f, 1.0f, 1.0f), 0, true, 4 },
        { "inside, from an outer cell: behind its triangle, so inwards", Vector3f(0.1f, 0.1f, 0.1f), 2, true, 0 },
    };
    for (const Case& c : cases)
    {
        int hint = c.hint;
        LightProbeWeights w;
        EXPECT_EQ(c.found, data.FindTetrahedron(c.position, hint, w)) << c.what;
        EXPECT_EQ(c.cell, hint) << c.what;
        const LightProbeTetrahedron& cell = data.m_Tetrahedra[hint];
        float sum = 0.0f;
        for (float weight : w.weights)
        {
            EXPECT_GE(weight, 0.0f) << c.what;
            sum += weight;
        }
        EXPECT_NEAR(1.0f, sum, 1e-5f) << c.what;
        // Only an inner cell's weights rebuild the position; an outer cell is checked for its
        // fourth weight being exactly 0.
        if (cell.indices[3] >= 0)
        {
            const Vector3f back = Blend(data, cell, w);
            EXPECT_NEAR(c.position.x, back.x, 1e-5f) << c.what;
            EXPECT_NEAR(c.position.y, back.y, 1e-5f) << c.what;
            EXPECT_NEAR(c.position.z, back.z, 1e-5f) << c.what;
        }
        else
        {
            EXPECT_EQ(0.0f, w.weights[3]) << c.what;
        }
    }
    // An exact comparison is possible because the weights 0.5, 0.25, 0.25 and 0 have exact float
    // values. A tiny negative result instead of 0 would send the walk on to cell 1.
    EXPECT_EQ(0.0f, [&] {
        int hint = 0;
        LightProbeWeights w;
        data.FindTetrahedron(Vector3f(0.25f, 0.25f, 0.0f), hint, w);
        return w.weights[3];
    }()) << "the face's opposite corner weighs nothing";
}

TEST(LightProbeSearchTests, BehindAnOuterTriangleTheWalkLeavesThroughNeighbourThree)
{
    LightProbeData data = OneTetrahedron();
    // The outer cell alone, its neighbour 3 itself: one step, the weights of the behind test.
    data.m_Tetrahedra.erase(data.m_Tetrahedra.begin(), data.m_Tetrahedra.begin() + 1);
    // After the erase the former cell 1, over z = 0, is cell 0. Its neighbours 0 to 2 still hold
    // 2, 3 and 4, past the single cell left, so the case works only if the walk takes neighbour 3
    // and no other. The data goes straight to the search, not through SetData, which would drop
    // such a cell.
    data.m_Tetrahedra.resize_uninitialized(1);
    data.m_Tetrahedra[0].neighbors[3] = 0;
    int hint = 0;
    LightProbeWeights w;
    EXPECT_FALSE(data.FindTetrahedron(Vector3f(0.1f, 0.1f, 0.1f), hint, w));
    EXPECT_EQ(0.0f, w.weights[0]);
    EXPECT_EQ(0.0f, w.weights[1]);
    EXPECT_EQ(0.0f, w.weights[2]);
    // z = 0.1 is on the inner side of the triangle. The result is no blend but a marker: the one
    // negative weight stands in the slot of the neighbour to leave by.
    EXPECT_EQ(-1.0f, w.weights[3]);
}

TEST(LightProbeSearchTests, AWalkBouncingBetweenTwoCellsStops)
{
    LightProbeData data = OneTetrahedron();
    // Cell 2 leads only to itself and is not reachable from the other two; it raises the cell
    // count, and with it the limit of one step per cell, to three.
    data.m_Tetrahedra.resize_uninitialized(3);
    data.m_Tetrahedra[1] = data.m_Tetrahedra[0];
    data.m_Tetrahedra[2] = data.m_Tetrahedra[0];
    for (int k = 0; k < 4; ++k)
    {
        data.m_Tetrahedra[0].neighbors[k] = 1;
        data.m_Tetrahedra[1].neighbors[k] = 0;
        data.m_Tetrahedra[2].neighbors[k] = 2;
    }
    // At (5, 5, 5) the weights are (-14, 5, 5, 5) in each copy of the inner cell, so neither 0 nor
    // 1 can accept the position and each sends the walk to the other.
    int hint = 0;
    LightProbeWeights w;
    EXPECT_FALSE(data.FindTetrahedron(Vector3f(5.0f, 5.0f, 5.0f), hint, w));
    EXPECT_EQ(0, hint) << "the cell visited two steps before";
    EXPECT_LT(std::fmin(std::fmin(w.weights[0], w.weights[1]), std::fmin(w.weights[2], w.weights[3])), 0.0f);

    // Without cells no hint is valid, not even the 0 it is normally reset to, so the search has to
    // fail before touching a cell.
    LightProbeData empty;
    hint = 3;
    EXPECT_FALSE(empty.FindTetrahedron(Vector3f(0, 0, 0), hint, w));
}

TEST(LightProbeSearchTests, ProbeSetsAreFoundByTheirIds)
{
    LightProbeData data;
    data.m_Positions.resize_initialized(10, Vector3f(0, 0, 0));
    // The ids are out of order on purpose: (9,1) starts at probe 0, (2,1) at 3 and (5,1) at 6. The
    // lookup has to sort them, while the list keeps them as stored.
    const uint64_t firsts[3] = { 9, 2, 5 };
    for (int i = 0; i < 3; ++i)
    {
        LightProbeSetInfo set;
        set.m_Hash.first = firsts[i];
        set.m_Hash.second = 1;
        set.m_Offset = i * 3;
        set.m_Count = 3;
        data.m_ProbeSets.push_back(set);
    }
    LightProbeSetLookup lookup;
    lookup.Rebuild(data);
    Hash128 id;
    id.first = 5;
    id.second = 1;
    EXPECT_EQ(6, lookup.Find(id));
    id.second = 0;
    EXPECT_EQ(-1, lookup.Find(id)) << "the second half counts";
    id.first = 100;
    EXPECT_EQ(-1, lookup.Find(id)) << "past every id";

    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    // The last set ends at probe 9 of 10, so the check keeps all three sets; data without any
    // cells passes it as well.
    probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(), dynamic_array<LightProbeOcclusion>());
    dynamic_array<ProbeSetIndex> list;
    BuildProbeSetIndexList(*probes, list);
    ASSERT_EQ(3u, list.size());
    id.first = 2;
    id.second = 1;
    EXPECT_EQ(3, FindProbeSetBaseIndex(list, id));
    // An id between two stored ones, 2 and 5, must not be taken for either neighbour.
    id.first = 3;
    EXPECT_EQ(-1, FindProbeSetBaseIndex(list, id));
    Object::DestroyObject(probes);
}

TEST(LightProbesTests, ALoadWithIndicesOutsideTheirArraysKeepsNoCells)
{
    struct Case
    {
        const char* what;
        void (*corrupt)(LightProbeData&);
    };
    // Each case breaks one rule of the check, mostly by the smallest step: with four probes and
    // five cells, index 4 is the first bad corner and 5 the first bad neighbour. Two hull rays
    // leave probes 2 and 3 without one, and each outer triangle uses at least one of them. The
    // probe set ends at 2 + 3 = 5, past the four probes.
    const Case cases[] = {
        { "a corner past the probes", [](LightProbeData& d) { d.m_Tetrahedra[0].indices[2] = 4; } },
        { "a negative inner corner", [](LightProbeData& d) { d.m_Tetrahedra[0].indices[0] = -7; } },
        { "a neighbour past the cells", [](LightProbeData& d) { d.m_Tetrahedra[3].neighbors[1] = 5; } },
        { "no neighbour", [](LightProbeData& d) { d.m_Tetrahedra[0].neighbors[0] = -1; } },
        { "an outer corner without a hull ray", [](LightProbeData& d) { d.m_HullRays.resize_uninitialized(2); } },
        { "a probe set past the probes", [](LightProbeData& d) { d.m_ProbeSets.push_back({ Hash128(), 2, 3 }); } },
    };
    for (const Case& c : cases)
    {
        LightProbeData data = OneTetrahedron();
        c.corrupt(data);
        LightProbes* probes = CreateObjectFromCode<LightProbes>();
        probes->SetName("Hall");
        // The capture begins just before SetData, so the single message counted is the one from
        // the check.
        TestLogCapture log;
        probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(), dynamic_array<LightProbeOcclusion>());
        ASSERT_EQ(1u, log.Count()) << c.what;
        EXPECT_NE(std::string::npos, log.Messages()[0].find("'Hall'")) << c.what;
        EXPECT_EQ(0, probes->GetTetrahedronCount()) << c.what;
        // Only cells and probe sets are dropped; the four positions survive the refusal.
        EXPECT_EQ(4, probes->GetProbeCount()) << c.what;
        int hint = 0;
        LightProbeWeights w;
        EXPECT_FALSE(probes->GetData().FindTetrahedron(Vector3f(0.1f, 0.1f, 0.1f), hint, w)) << c.what;
        Object::DestroyObject(probes);
    }
}

TEST(LightProbesTests, TheStoredFormReadsBackThroughBothReaders)
{
    LightProbes* source = CreateObjectFromCode<LightProbes>();
    dynamic_array<SphericalHarmonicsL2> coefficients(4, Constant(0.5f), kMemDefault);
    dynamic_array<LightProbeOcclusion> occlusion(4, LightProbeOcclusion{ { 3, -1, -1, -1 }, { 0.25f, 1, 1, 1 }, { 1, -1, -1, -1 } }, kMemDefault);
    source->SetData(OneTetrahedron(), coefficients, occlusion);
    Stored stored = StoreObject(*source);

    LightProbes* streamed = CreateObjectFromCode<LightProbes>();
    DeserializeObjectFromBytes(*streamed, stored.bytes, 0);
    LightProbes* checked = CreateObjectFromCode<LightProbes>();
    // The checked reader must consume exactly the stored bytes; a field left out or read twice
    // would change the count.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*checked, stored));
    for (LightProbes* probes : { streamed, checked })
    {
        EXPECT_EQ(5, probes->GetTetrahedronCount());
        EXPECT_EQ(4, probes->GetProbeCount());
        ASSERT_EQ(4u, probes->GetBakedCoefficients().size());
        // Channel 1 of Constant(0.5) is 2 * 0.5 = 1.
        EXPECT_EQ(1.0f, probes->GetBakedCoefficients()[2].GetCoefficient(1, 0));
        ASSERT_EQ(4u, probes->GetBakedLightOcclusion().size());
        EXPECT_EQ(0.25f, probes->GetBakedLightOcclusion()[3].m_Occlusion[0]);
        EXPECT_EQ(1, probes->GetBakedLightOcclusion()[3].m_OcclusionMaskChannel[0]);
        // Entry 7 is row 1 of column 2. The value is compared exactly, since a stored float comes
        // back unchanged and nothing recomputes the matrix.
        EXPECT_EQ(source->GetData().m_Tetrahedra[4].matrix[7], probes->GetData().m_Tetrahedra[4].matrix[7]);
        Object::DestroyObject(probes);
    }
    Object::DestroyObject(source);
}

namespace
{
    class ProbeSamplingTests : public ::testing::Test
    {
    protected:
        ProbeSamplingTests()
        {
            m_Probes = CreateObjectFromCode<LightProbes>();
            dynamic_array<SphericalHarmonicsL2> coefficients;
            for (int i = 0; i < 4; ++i)
                coefficients.push_back(Constant(float(i + 1)));
            // Probe 0 sees light 7 on channel 2 at 0.5; probe 1 at 0.25; probes 2 and 3 record
            // light 9 on channel 0 fully visible.
            dynamic_array<LightProbeOcclusion> occlusion;
            occlusion.push_back({ { 7, -1, -1, -1 }, { 0.5f, 1, 1, 1 }, { 2, -1, -1, -1 } });
            occlusion.push_back({ { 7, -1, -1, -1 }, { 0.25f, 1, 1, 1 }, { 2, -1, -1, -1 } });
            occlusion.push_back({ { 9, -1, -1, -1 }, { 1.0f, 1, 1, 1 }, { 0, -1, -1, -1 } });
            occlusion.push_back({ { 9, -1, -1, -1 }, { 1.0f, 1, 1, 1 }, { 0, -1, -1, -1 } });
            m_Probes->SetData(OneTetrahedron(), coefficients, occlusion);
            m_Settings = CreateObjectFromCode<LightmapSettings>();
            m_Settings->SetLightProbes(m_Probes);
            // Init reads the probes through the settings, so they must be filled and assigned
            // before this.
            m_Context.Init(m_Settings, nullptr);
        }
        ~ProbeSamplingTests() override
        {
            // The settings refer to the probes and therefore go first.
            Object::DestroyObject(m_Settings);
            Object::DestroyObject(m_Probes);
        }
        LightProbeCoordinates Locate(const Vector3f& position)
        {
            LightProbeCoordinates location;
            // The check does not stop the test, so the location is returned even after a failed
            // search; callers that depend on the cell assert its index themselves.
            EXPECT_TRUE(FindProbeTetrahedron(m_Context, position, 0, location));
            return location;
        }

        LightProbes* m_Probes;
        LightmapSettings* m_Settings;
        ProbeSamplingContext m_Context;
    };
}

TEST_F(ProbeSamplingTests, TheContextTakesTheSettingsProbes)
{
    EXPECT_EQ(3, m_Context.flags);
    EXPECT_TRUE(m_Settings->HasLightProbes());
    EXPECT_TRUE(m_Settings->HasLightProbeExtraData());
    // Without settings there is nothing to search, and the failed search must leave -1 as the
    // cell, not a leftover index.
    ProbeSamplingContext none;
    none.Init(nullptr, nullptr);
    EXPECT_EQ(0, none.flags);
    LightProbeCoordinates location;
    EXPECT_FALSE(FindProbeTetrahedron(none, Vector3f(0, 0, 0), 0, location));
    EXPECT_EQ(-1, location.tetrahedronIndex);
}

TEST_F(ProbeSamplingTests, HarmonicsInterpolateOverTheCellsProbesByMode)
{
    // Below the tetrahedron: the outer cell over probes 0, 1, 2 alone.
    const LightProbeCoordinates outer = Locate(Vector3f(0.2f, 0.3f, -1.0f));
    ASSERT_EQ(1, outer.tetrahedronIndex);
    SphericalHarmonicsL2 sh;
    InterpolateProbeSH(m_Context, outer, kProbeSamplingBaked, sh);
    // Probe i holds the constant i + 1. Probe 3, with value 4, is no corner of this cell and must
    // not show in the sum.
    const float expected = outer.weights[0] * 1.0f + outer.weights[1] * 2.0f + outer.weights[2] * 3.0f;
    EXPECT_NEAR(expected, sh.GetCoefficient(0, 0), 1e-5f);
    EXPECT_NEAR(2.0f * expected, sh.GetCoefficient(1, 0), 1e-5f);

    // Mode 3 without realtime probes is nothing; with them, their share times the weight.
    InterpolateProbeSH(m_Context, outer, kProbeSamplingAdditional, sh);
    EXPECT_EQ(0.0f, sh.GetCoefficient(0, 0));
    // Every realtime probe holds 10, so the blend is 10 whatever the weights, and the additional
    // weight 0.5 makes it 5. A count of 3 is refused first, as there are four probes.
    dynamic_array<SphericalHarmonicsL2> realtime(4, Constant(10.0f), kMemDefault);
    EXPECT_FALSE(m_Probes->SetRealtimeCoefficients(realtime.data(), 3)) << "one per probe";
    ASSERT_TRUE(m_Probes->SetRealtimeCoefficients(realtime.data(), 4));
    m_Probes->SetAdditionalWeight(0.5f);
    // The context is initialised again after the probes' additional coefficients and weight have
    // changed, before it samples them.
    m_Context.Init(m_Settings, nullptr);
    InterpolateProbeSH(m_Context, outer, kProbeSamplingAdditional, sh);
    EXPECT_NEAR(5.0f, sh.GetCoefficient(0, 0), 1e-5f);
    InterpolateProbeSH(m_Context, outer, kProbeSamplingBoth, sh);
    EXPECT_NEAR(expected + 5.0f, sh.GetCoefficient(0, 0), 1e-5f);
    InterpolateProbeSH(m_Context, outer, 1, sh);
    EXPECT_EQ(0.0f, sh.GetCoefficient(0, 0)) << "no other mode samples";

    LightProbeCoordinates direct;
    // In a direct location the index names a probe, not a cell. Probe 3 gives its own value 4
    // without blending, so the comparison is exact; 4 is one past the last probe and samples as
    // zero, although a cell 4 exists.
    SetDirectProbeLocation(3, direct);
    InterpolateProbeSH(m_Context, direct, kProbeSamplingBaked, sh);
    EXPECT_EQ(4.0f, sh.GetCoefficient(0, 0));
    SetDirectProbeLocation(4, direct);
    InterpolateProbeSH(m_Context, direct, kProbeSamplingBaked, sh);
    EXPECT_EQ(0.0f, sh.GetCoefficient(0, 0)) << "no such probe";
}

TEST_F(ProbeSamplingTests, OcclusionBlendsTheProbesRecordsOfTheLight)
{
    const Vector3f inside(0.1f, 0.2f, 0.3f);
    const LightProbeCoordinates location = Locate(inside);
    ASSERT_EQ(0, location.tetrahedronIndex);
    const float* w = location.weights;
    // The weights are (0.4, 0.1, 0.2, 0.3), so light 7 gets 0.4 * 0.5 + 0.1 * 0.25 + 0.2 + 0.3 =
    // 0.725. Probes 2 and 3 have no record of it and count as fully visible.
    EXPECT_NEAR(w[0] * 0.5f + w[1] * 0.25f + w[2] + w[3], GetProbeOcclusion(m_Context, location, 7), 1e-5f);
    EXPECT_NEAR(1.0f, GetProbeOcclusion(m_Context, location, 12), 1e-5f) << "a light no probe records is visible";
    // -1 also marks the empty slots of a record, yet asking for it means "no light" and gives
    // exactly 1.
    EXPECT_EQ(1.0f, GetProbeOcclusion(m_Context, location, -1));

    const Vector4f vector = GetProbesOcclusionVector(m_Context, location);
    // Unlike the query for one light, a probe that does not use a channel adds 0 here, not 1: x is
    // 0.2 + 0.3 = 0.5 and z is 0.2 + 0.025 = 0.225. Only a channel that none of the cell's probes
    // use reads 1.
    EXPECT_NEAR(w[2] + w[3], vector.x, 1e-5f);
    EXPECT_EQ(1.0f, vector.y) << "a channel no light uses";
    EXPECT_NEAR(w[0] * 0.5f + w[1] * 0.25f, vector.z, 1e-5f);
    EXPECT_EQ(1.0f, vector.w);

    LightProbeCoordinates outside = location;
    // An index past the five cells answers fully visible, both for one light and for the vector.
    outside.tetrahedronIndex = 99;
    EXPECT_EQ(1.0f, GetProbeOcclusion(m_Context, outside, 7));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), GetProbesOcclusionVector(m_Context, outside));
    LightProbeCoordinates direct;
    SetDirectProbeLocation(1, direct);
    EXPECT_EQ(0.25f, GetProbeOcclusion(m_Context, direct, 7));
}

TEST_F(ProbeSamplingTests, NodesLocateTheirProbesFromTheRenderersCache)
{
    RenderNode node = {};
    node.reflectionProbeBounds = AABB(Vector3f(0.2f, 0.3f, -1.0f), Vector3f(1, 1, 1));
    // Both boxes are the same, so the expected cell does not hinge on which of them gives the
    // position.
    node.worldAABB = node.reflectionProbeBounds;
    struct Case
    {
        uint32_t usage;
        int32_t cacheBefore;
        int32_t cacheAfter;
        int32_t index;
        uint8_t isTetrahedron;
    };
    // The point (0.2, 0.3, -1) lies in cell 1. Usages 1 and 4 search from the cached cell and
    // write the result back: from 4 the walk goes inwards to 0 and out to 1, and -1 starts at 0.
    // Usage 3 takes the cached 2 as a direct index and leaves the cache alone. Usage 0 locates
    // nothing and leaves it alone too.
    const Case cases[] = {
        { 1, 4, 1, 1, 1 },
        { 4, -1, 1, 1, 1 },
        { 3, 2, 2, 2, 0 },
        { 0, 3, 3, -1, 1 },
    };
    for (const Case& c : cases)
    {
        node.rendererFlags = c.usage << BaseRenderer::kLightProbeShift;
        // The node is shared by all cases, so its coordinates are reset each round; otherwise the
        // last case would start from the 2 and 0 of the one before.
        node.lightProbeCoordinates = LightProbeCoordinates{ { 0, 0, 0, 0 }, -1, 1 };
        int32_t cache = c.cacheBefore;
        RenderNode::FillLightingData(0, &cache, -1, &m_Probes->GetData(), node);
        EXPECT_EQ(c.cacheAfter, cache) << c.usage;
        EXPECT_EQ(c.index, node.lightProbeCoordinates.tetrahedronIndex) << c.usage;
        EXPECT_EQ(c.isTetrahedron, node.lightProbeCoordinates.isTetrahedron) << c.usage;
    }
}
