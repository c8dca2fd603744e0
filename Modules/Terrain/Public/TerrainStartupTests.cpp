// The terrain module's start-up state read back through the engine's registries: every
// property name of the node renderers, batched node renderers, tree billboards and tree wind
// interned before any test (found by hash without interning it again), the markers in the
// profiler's registry, the two record pools' geometry, the splat utilities' ids against the
// keyword and tag registries, and the index generator's 16 empty entries. The expected names and
// figures are written out here, not taken from the module.
#include "Modules/Terrain/Public/SplatUtilities.h"
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Modules/Terrain/Public/TerrainRendererStartup.h"

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Found without interning: the id the registry holds for the name, or -1.
int32_t InternedId(const char* name)
{
    int32_t id = -1;
    FindPropertyIdByNameHash(ComputePropertyNameHash(name), id);
    return id;
}

TEST(TerrainStartup, EveryRendererAndWindPropertyNameIsInternedBeforeTheFirstTerrain)
{
    const char* const names[] = {
        // node renderers
        "_Cutoff", "_TerrainNormalmapGenSize", "_TerrainTilesScaleOffsets", "_SpecColor", "_Shininess", "_TerrainHeightmapTexture",
        "_TerrainNormalmapTexture", "_MainTex", "_Wind", "_WindQuality", "_WindEnabled", "_GlobalWindTime",
        // batched node renderers
        "_TerrainPatchInstanceData", "_TerrainHeightmapRecipSize", "_TerrainHeightmapScale",
        // tree wind manager
        "_maxDistanceSqr", "_CameraPosition", "_WaveAndDistance", "_WavingTint", "_CameraRight", "_CameraUp", "_ST_WindVector",
        "_ST_WindAnimation",
        // tree billboards
        "_TerrainTreeLightDirections", "_TerrainTreeLightColors", "_TreeBillboardCameraRight", "_TreeBillboardCameraUp",
        "_TreeBillboardCameraFront", "_TreeBillboardCameraPos", "_TreeBillboardDistances",
        // splat utilities
        "_Control", "_DstBlend",
    };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const int32_t id = InternedId(name);
        ASSERT_NE(-1, id) << "not interned at start-up";
        EXPECT_STREQ(name, FastPropertyName{id}.GetName());
        // Names several files intern ("_MainTex", "_Cutoff", "_WindQuality") keep one id.
        EXPECT_EQ(id, GetPropertyId(name));
    }
    EXPECT_EQ(-1, InternedId("_TerrainNameNobodyInterns"));
}

TEST(TerrainStartup, TheRenderersMarkersAreInTheProfilersRegistry)
{
    ProfilerManager* profiler = GetProfilerManager();
    ASSERT_NE(nullptr, profiler);
    for (const char* name : {"Terrain.UpdateTreeBillboardTexture", "QuadTreeNode.Render", "Terrain.UpdateMaterials",
                             "QuadTreeBatchNode.Render", "Terrain.GenerateBasemap", "Terrain.UpdateTreeBillboardTexture2"})
    {
        SCOPED_TRACE(name);
        const ProfilerMarker* marker = profiler->GetMarker(name);
        ASSERT_NE(nullptr, marker);
        EXPECT_STREQ(name, marker->name);
        EXPECT_EQ(0, marker->category);
        EXPECT_EQ(8, marker->flags);
        EXPECT_NE(-1, marker->id);
    }
}

TEST(TerrainStartup, TheRecordPoolsRoundTheirBubblesToPages)
{
    struct Expected
    {
        MemoryPool* pool;
        int elementSize, chunkSize, blocksPerChunk;
    };
    // 3600 bytes to one page; 50 records of 352 bytes (17,600) to five pages.
    const Expected rows[] = {
        {GetQuadTreeNodeRendererPool(), 296, 4096, 13},
        {GetQuadTreeBatchedNodeRendererPool(), 352, 20480, 58},
    };
    for (const Expected& row : rows)
    {
        ASSERT_NE(nullptr, row.pool);
        EXPECT_EQ(row.elementSize, row.pool->GetElementSize());
        EXPECT_EQ(row.chunkSize, row.pool->GetChunkSize());
        EXPECT_EQ(row.blocksPerChunk, row.pool->GetBlocksPerChunk());
        EXPECT_EQ(0u, row.pool->GetChunkCount()) << "nothing taken from it yet";
    }
    EXPECT_NE(GetQuadTreeNodeRendererPool(), GetQuadTreeBatchedNodeRendererPool());
}

TEST(TerrainStartup, TheSplatUtilitiesHoldTheRegistriesIds)
{
    const SplatUtilitiesState* splat = GetSplatUtilities();
    ASSERT_NE(nullptr, splat);
    EXPECT_EQ(GetPropertyId("_Control"), splat->controlProperty);
    EXPECT_EQ(GetPropertyId("_DstBlend"), splat->dstBlendProperty);
    EXPECT_NE(splat->controlProperty, splat->dstBlendProperty);

    const ShaderGlobalKeywordMap* keywords = GetShaderGlobalKeywordMap();
    ASSERT_NE(nullptr, keywords);
    EXPECT_NE(splat->normalMapKeyword, splat->maskMapKeyword);
    for (auto [id, name] : {std::pair{splat->normalMapKeyword, "_NORMALMAP"}, std::pair{splat->maskMapKeyword, "_MASKMAP"}})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(id, keywords->Find(name));
        EXPECT_STREQ(name, keywords->GetName(id));
        EXPECT_EQ(6, keywords->GetType(id));
    }

    for (auto [id, name] : {std::pair{splat->splatCountTag, "SplatCount"}, std::pair{splat->nameTag, "Name"},
                            std::pair{splat->formatTag, "Format"}, std::pair{splat->sizeTag, "Size"}})
    {
        SCOPED_TRACE(name);
        EXPECT_NE(0, id);
        EXPECT_EQ(ShaderTags::FindTagID(name), id);
        EXPECT_STREQ(name, ShaderTags::GetTagName(id).c_str());
    }

    for (int i = 0; i < kSplatWorkArrayCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(splat->workArrays[i].empty());
        EXPECT_EQ(i == 3 ? 75 : 68, splat->workArrays[i].get_memory_label().identifier);
    }
}

TEST(TerrainStartup, TheIndexGeneratorsSixteenEntriesStartEmpty)
{
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        const TerrainIndexCacheEntry* entry = GetTerrainIndexCacheEntry(i);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(0, entry->indexCount);
        EXPECT_EQ(nullptr, entry->indices);
        if (i > 0)
            EXPECT_NE(GetTerrainIndexCacheEntry(i - 1), entry);
    }
    EXPECT_EQ(nullptr, GetTerrainIndexCacheEntry(-1));
    EXPECT_EQ(nullptr, GetTerrainIndexCacheEntry(16));
}
} // namespace
