/*
 * Checks the shadow map table: lookup by light, the first record winning, and clearing that both
 * empties the table and returns textures to the temporary pool.
 */
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

TEST(PersistentShadowMapsTests, FirstRecordOfALightStaysAndClearingEmptiesTheTable)
{
    DestroyPersistentShadowMaps(nullptr);
    PersistentShadowMaps* table = CreatePersistentShadowMaps();
    EXPECT_EQ(nullptr, FindPersistentShadowMap(*table, 7));

    CachedShadowMap first;
    first.cascadeCount = 2;
    first.worldToShadow[3].SetTranslate(Vector3f(1, 2, 3));
    AddPersistentShadowMap(*table, first, 7);
    CachedShadowMap second;
    second.cascadeCount = 4;
    // Same light, other cascade count: the 2 checked below shows that this record was turned away,
    // not swapped in.
    AddPersistentShadowMap(*table, second, 7);
    // Negative instance IDs are ordinary keys, so the table ends with two records, 7 and -3.
    AddPersistentShadowMap(*table, second, -3);

    const CachedShadowMap* found = FindPersistentShadowMap(*table, 7);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(2, found->cascadeCount);
    // Looks at the last of the four matrices, so a copy that stopped short would show.
    EXPECT_EQ(Vector3f(1, 2, 3), found->worldToShadow[3].GetPosition());
    ASSERT_NE(nullptr, FindPersistentShadowMap(*table, -3));
    EXPECT_EQ(nullptr, FindPersistentShadowMap(*table, 6));
    EXPECT_EQ(2u, GetPersistentShadowMapCount(*table));

    // No render textures: nothing to release, the table still empties.
    ClearPersistentShadowMaps(*table);
    EXPECT_EQ(0u, GetPersistentShadowMapCount(*table));
    EXPECT_EQ(nullptr, FindPersistentShadowMap(*table, 7));
    DestroyPersistentShadowMaps(table);
}

TEST(PersistentShadowMapsTests, ClearingReturnsTheCachedTexturesToThePool)
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
    RenderTexture* shadowMap = GetRenderBufferManager().GetTempBuffer(64, 64, kRTDepth24Stencil, kFormatRGBA8_UNorm, 0);
    ASSERT_NE(nullptr, shadowMap);
    // Taken after the buffer was handed out, so the count includes it and clearing must bring it
    // down by exactly one.
    const int inUse = pool.GetInUseCount();
    PersistentShadowMaps* table = CreatePersistentShadowMaps();
    CachedShadowMap record;
    record.shadowMap = shadowMap;
    AddPersistentShadowMap(*table, record, 1);
    ClearPersistentShadowMaps(*table);
    EXPECT_EQ(inUse - 1, pool.GetInUseCount());
    DestroyPersistentShadowMaps(table);
    pool.GarbageCollect(0);
}
