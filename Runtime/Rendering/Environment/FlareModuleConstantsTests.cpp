// The flare and intermediate-renderer module's load-time state: "_FlareTexture" interned before
// any flare draws (found by hash without interning it), the three intermediate-renderer pools
// made at start-up, and the four-wide Euler sign pairs the module's math reads (one table for
// every unit here) against the six pairs as published. The expected figures are written out.
#include "Runtime/Rendering/Environment/ColorUVVertexFormat.h"
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

namespace
{
TEST(FlareModuleConstants, TheFlareTextureNameIsInternedAtLoad)
{
    int32_t id = -1;
    FindPropertyIdByNameHash(ComputePropertyNameHash("_FlareTexture"), id);
    ASSERT_NE(-1, id);
    EXPECT_STREQ("_FlareTexture", FastPropertyName{id}.GetName());
    EXPECT_EQ(id, GetPropertyId("_FlareTexture"));
    // Position, colour and the first texture coordinate.
    EXPECT_EQ(25u, kColorUVChannelMask);
}

TEST(FlareModuleConstants, StartUpMakesTheThreeIntermediateRendererPools)
{
    const IntermediateRendererPool kinds[] = {kMeshIntermediateRendererPool, kProceduralIntermediateRendererPool,
                                              kProceduralIndirectIntermediateRendererPool};
    MemoryPool* seen[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        MemoryPool* pool = GetIntermediateRendererPool(kinds[i]);
        ASSERT_NE(nullptr, pool);
        EXPECT_EQ(32768, pool->GetChunkSize());
        EXPECT_EQ(32768 / pool->GetElementSize(), pool->GetBlocksPerChunk());
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[j], pool);
        seen[i] = pool;
    }
    // Nothing takes blocks from the procedural kinds.
    EXPECT_EQ(0u, GetIntermediateRendererPool(kProceduralIntermediateRendererPool)->GetChunkCount());
    EXPECT_EQ(0u, GetIntermediateRendererPool(kProceduralIndirectIntermediateRendererPool)->GetChunkCount());
}

TEST(FlareModuleConstants, TheSixSignVectorPairsAreThePublishedOnes)
{
    const float expected[6][2][4] = {
        {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
        {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
    };
    for (int order = 0; order < 6; ++order)
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(expected[order][half][c], kEulerSigns[order][half][c]) << order << " " << half << " " << c;
}
} // namespace
