// Indices of meshes merged into one dynamic batch: quads as triangle pairs, strips joined by
// degenerate pairs and padded to even length, lists rebased; the counts match what is written.

#include "Runtime/GfxDevice/DynamicBatchIndices.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace DynamicBatchIndicesTestsDetail
{
    struct Mesh
    {
        std::vector<uint16_t> indices;
        int32_t shift;
    };

    // The meshes written one after another into one batch, checked against the counts.
    std::vector<uint16_t> Batch(int topology, const std::vector<Mesh>& meshes)
    {
        std::vector<uint16_t> out(256, 0xFFFF);
        uint16_t* cursor = out.data();
        uint32_t counted = 0;
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            const bool first = i == 0;
            counted += CountBatchedIndices(topology, uint32_t(meshes[i].indices.size()), first);
            cursor = WriteBatchedIndices(cursor, meshes[i].indices.data(), uint32_t(meshes[i].indices.size()), topology, meshes[i].shift, first);
        }
        EXPECT_EQ(counted, uint32_t(cursor - out.data()));
        out.resize(size_t(cursor - out.data()));
        return out;
    }

    TEST(DynamicBatchIndicesTests, EveryTopologyWritesWhatItCounts)
    {
        struct Case
        {
            const char* name;
            int topology;
            std::vector<Mesh> meshes;
            std::vector<uint16_t> expected;
        } cases[] = {
            { "lists rebased", kPrimitiveTriangles, { { { 0, 1, 2 }, 0 }, { { 5, 6, 7 }, -2 } }, { 0, 1, 2, 3, 4, 5 } },
            { "two quads", kPrimitiveQuads, { { { 0, 1, 2, 3, 4, 5, 6, 7 }, 0 } }, { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 } },
            { "a partial quad is dropped", kPrimitiveQuads, { { { 0, 1, 2, 3, 4, 5 }, 10 } }, { 10, 11, 12, 10, 12, 13 } },
            // Strips of 4 and 5: the first's 4, the join (3, 4), the second's 5 and its padding.
            { "joined strips", kPrimitiveTriangleStrip, { { { 0, 1, 2, 3 }, 0 }, { { 0, 1, 2, 3, 4 }, 4 } }, { 0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8 } },
            { "an odd first strip", kPrimitiveTriangleStrip, { { { 0, 1, 2 }, 0 }, { { 0, 1, 2 }, 3 } }, { 0, 1, 2, 2, 2, 3, 3, 4, 5, 5 } },
            { "lines", kPrimitiveLines, { { { 0, 1 }, 0 }, { { 0, 1 }, 2 } }, { 0, 1, 2, 3 } },
            { "no indices", kPrimitiveTriangleStrip, { { {}, 0 } }, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.expected, Batch(c.topology, c.meshes));
        }
    }
}
