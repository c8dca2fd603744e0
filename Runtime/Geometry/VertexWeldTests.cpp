/*
 * Runs welds on small hand-built meshes and compares what comes back with values worked out
 * beforehand. Three of the tests walk a table of named cases, and the last one fills 200 vertices
 * in a loop. ArrayOf and VectorOf carry data between initializer lists, dynamic_array and
 * std::vector. Welding works in place, so the inputs are built afresh for each case.
 */
#include "Runtime/Geometry/VertexWeld.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    template<typename T>
    dynamic_array<T> ArrayOf(std::initializer_list<T> values)
    {
        dynamic_array<T> array(kMemTempAlloc);
        for (const T& value : values)
            array.push_back(value);
        return array;
    }

    template<typename T>
    std::vector<T> VectorOf(const dynamic_array<T>& array)
    {
        return std::vector<T>(array.begin(), array.end());
    }

    // The two weights sum to one, the second on bone 1: Skin(0.5000004f, 0) gives about 0.5000004
    // on bone 0 and 0.4999996 on bone 1, so changing w0 moves both weights by the same amount.
    VertexSkinWeights Skin(float w0, int32_t bone0)
    {
        return VertexSkinWeights{{w0, 1.0f - w0, 0, 0}, {bone0, 1, 0, 0}};
    }
}

TEST(VertexWeldTests, MergesEqualPositionsAndRewritesIndices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<Vector3f> positions;
        bool merged;
        std::vector<int32_t> remap;
        size_t kept;
    };
    const Case cases[] = {
        // The sign of zero falls under the hash's mask and compares equal.
        {"signed zero", {Vector3f(0, 0, 0), Vector3f(-0.0f, 0, 0), Vector3f(1, 0, 0)}, true, {0, 0, 1}, 2},
        {"NaN never equal", {Vector3f(nan, 0, 0), Vector3f(nan, 0, 0), Vector3f(1, 2, 3)}, false, {0, 1, 2}, 3},
        {"later duplicates of earlier ones", {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(4, 5, 6), Vector3f(1, 2, 3)}, true, {0, 1, 1, 0}, 2},
        {"no duplicates", {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}, false, {0, 1, 2}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        for (const Vector3f& p : c.positions)
            positions.push_back(p);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        // Indices run backwards so that the rewrite shows: in the signed zero case they start as
        // {2, 1, 0} and, through remap {0, 0, 1}, become {1, 0, 0}.
        for (uint32_t i = 0; i < c.positions.size(); ++i)
            indices.push_back(uint32_t(c.positions.size()) - 1 - i);
        const std::vector<uint32_t> indicesBefore = VectorOf(indices);
        dynamic_array<int32_t> remap(kMemTempAlloc);

        EXPECT_EQ(c.merged, WeldVerticesByPosition(positions, indices, remap));
        // remap is filled even when nothing merges: the NaN case expects the identity {0, 1, 2}.
        EXPECT_EQ(c.remap, VectorOf(remap));
        EXPECT_EQ(c.kept, positions.size());
        for (size_t i = 0; i < indices.size(); ++i)
        {
            const uint32_t expected = c.merged ? uint32_t(c.remap[indicesBefore[i]]) : indicesBefore[i];
            EXPECT_EQ(expected, indices[i]);
        }
        // Every kept vertex keeps the position of the input vertex it stands for.
        for (size_t i = 0; i < c.positions.size() && !std::isnan(c.positions[i].x); ++i)
            EXPECT_EQ(c.positions[i].y, positions[size_t(c.remap[i])].y);
    }
}

TEST(VertexWeldTests, SkinWeightsMergeWithinTheToleranceOnTheSameBonesOnly)
{
    struct Case { const char* name; VertexSkinWeights second; bool merged; };
    // Each case is set against Skin(0.5f, 0) at the same position, so only the skin record
    // decides. The first differs by about 0.0000004 in both used weights, the last by 0.0001.
    const Case cases[] = {
        {"within tolerance", Skin(0.5000004f, 0), true},
        {"other bone", Skin(0.5f, 2), false},
        {"weight beyond tolerance", Skin(0.5001f, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> positions = ArrayOf({Vector3f(1, 1, 1), Vector3f(1, 1, 1)});
        dynamic_array<VertexSkinWeights> weights = ArrayOf({Skin(0.5f, 0), c.second});
        dynamic_array<uint32_t> indices = ArrayOf<uint32_t>({1, 0, 1});
        dynamic_array<int32_t> remap(kMemTempAlloc);
        EXPECT_EQ(c.merged, WeldVertices(positions, weights, indices, remap));
        EXPECT_EQ(c.merged ? 1u : 2u, positions.size());
        EXPECT_EQ(positions.size(), weights.size());
        const std::vector<uint32_t> expected = c.merged ? std::vector<uint32_t>{0, 0, 0} : std::vector<uint32_t>{1, 0, 1};
        EXPECT_EQ(expected, VectorOf(indices));
    }
}

TEST(VertexWeldTests, CorruptInputChangesNothingAndLogsOnce)
{
    struct Case { const char* name; std::vector<uint32_t> indices; size_t weightCount; };
    const Case cases[] = {
        {"index equal to the vertex count", {0, 1, 3}, 0},
        {"index far beyond", {0xFFFFFFFFu}, 0},
        {"skin records do not match the vertices", {0, 1}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Vertices 0 and 1 coincide, so a weld that went ahead would leave two positions instead
        // of three.
        dynamic_array<Vector3f> positions = ArrayOf({Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)});
        dynamic_array<VertexSkinWeights> weights(c.weightCount, Skin(1, 0), kMemTempAlloc);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        for (uint32_t index : c.indices)
            indices.push_back(index);
        // The single 7 is a marker that no weld of three vertices could produce, so finding it
        // afterwards shows remap was left alone.
        dynamic_array<int32_t> remap = ArrayOf<int32_t>({7});
        TestLogCapture log;
        EXPECT_FALSE(WeldVertices(positions, weights, indices, remap));
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ(3u, positions.size());
        EXPECT_EQ(c.indices, VectorOf(indices));
        EXPECT_EQ(std::vector<int32_t>{7}, VectorOf(remap));
    }
}

TEST(VertexWeldTests, ManyVerticesInOneBucketStillWeldExactly)
{
    // Positions that differ only in the sign of x all hash alike: the chain walk must compare.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (int i = 0; i < 200; ++i)
    {
        // Four runs of 50: x goes from 0 to 49, then from 0 to -49, then both again. Vertices 7
        // and 107 share x = 7, while 57 has -7 and must stay apart. That leaves 50 + 50 - 1 = 99
        // positions.
        const float x = float(i % 50);
        positions.push_back(Vector3f((i / 50) % 2 == 0 ? x : -x, 0, 0));
        indices.push_back(uint32_t(i));
    }
    dynamic_array<int32_t> remap(kMemTempAlloc);
    EXPECT_TRUE(WeldVerticesByPosition(positions, indices, remap));
    EXPECT_EQ(99u, positions.size()); // 0 and -0 are one vertex
    for (int i = 0; i < 200; ++i)
    {
        const float x = float(i % 50);
        // indices[i] started as i, so it leads from input vertex i to its kept vertex. For i = 50
        // the expected value is -0, which compares equal to 0 whichever was kept.
        EXPECT_EQ((i / 50) % 2 == 0 ? x : -x, positions[indices[size_t(i)]].x);
    }
}
