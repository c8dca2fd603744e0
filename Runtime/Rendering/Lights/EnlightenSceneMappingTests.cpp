// The realtime-GI scene mapping: its lookups, and scenes appended and cut out again with the
// indices inside the entries kept pointing at the right records.
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"

#include <gtest/gtest.h>

namespace
{
    // Different numbers give different hashes, so a test can name the record it expects by its
    // number alone.
    Hash128 H(uint64_t n)
    {
        Hash128 hash;
        hash.first = n;
        hash.second = n * 31;
        return hash;
    }

    // One scene's mapping: per system its renderer count; renderer IDs from firstRendererID,
    // one atlas per system, hashes from hashBase.
    EnlightenSceneMapping MakeScene(std::initializer_list<int> renderersPerSystem, int32_t firstRendererID, uint64_t hashBase, int probeSets)
    {
        EnlightenSceneMapping mapping;
        int32_t rendererID = firstRendererID;
        for (int count : renderersPerSystem)
        {
            EnlightenSystemInformation system;
            // Taken before the inner loop pushes this system's renderers, so it is the offset of
            // the first one: { 2, 1 } gives offsets 0 and 2.
            system.rendererIndex = uint32_t(mapping.m_Renderers.size());
            system.rendererSize = uint32_t(count);
            system.atlasIndex = int32_t(mapping.m_SystemAtlases.size());
            // The added offsets keep the kinds of hash apart. With hashBase 1000 the second system
            // has input hash H(1001), radiosity hash H(1101) and atlas hash H(1201), and the first
            // probe set is H(1300).
            system.inputSystemHash = H(hashBase + mapping.m_Systems.size());
            system.radiositySystemHash = H(hashBase + 100 + mapping.m_Systems.size());
            for (int i = 0; i < count; ++i)
            {
                EnlightenRendererInformation renderer;
                renderer.renderer = PPtr<Object>(rendererID++);
                // The system itself is pushed last, so the size is still the index it is about to
                // get; pushing it earlier would shift every index and hash below by one.
                renderer.systemId = int32_t(mapping.m_Systems.size());
                mapping.m_Renderers.push_back(renderer);
            }
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasHash = H(hashBase + 200 + mapping.m_Systems.size());
            atlas.firstSystemId = int32_t(mapping.m_Systems.size());
            mapping.m_SystemAtlases.push_back(atlas);
            mapping.m_Systems.push_back(system);
        }
        for (int i = 0; i < probeSets; ++i)
            mapping.m_Probesets.push_back(H(hashBase + 300 + uint64_t(i)));
        mapping.RebuildRendererIndex();
        return mapping;
    }

    // Every index inside the mapping names a record that holds it back.
    void ExpectConsistent(const EnlightenSceneMapping& mapping)
    {
        for (size_t s = 0; s < mapping.m_Systems.size(); ++s)
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[s];
            // An ASSERT ends only this helper, before the loop could read past the renderers; the
            // calling test carries on.
            ASSERT_LE(system.rendererIndex + system.rendererSize, mapping.m_Renderers.size());
            for (uint32_t r = 0; r < system.rendererSize; ++r)
                EXPECT_EQ(int32_t(s), mapping.m_Renderers[system.rendererIndex + r].systemId);
            // The cast turns a negative index into a huge one, so a single comparison rejects both
            // -1 and an index past the end.
            ASSERT_LT(size_t(system.atlasIndex), mapping.m_SystemAtlases.size());
            // This holds because MakeScene gives each system its own atlas; of several systems
            // sharing one, only the first would match.
            EXPECT_EQ(int32_t(s), mapping.m_SystemAtlases[system.atlasIndex].firstSystemId);
        }
    }
}

TEST(EnlightenSceneMappingTests, LookupsFindRenderersSystemsAndAtlases)
{
    // Renderers 10 and 11 belong to system 0, renderer 12 to system 1.
    EnlightenSceneMapping mapping = MakeScene({ 2, 1 }, 10, 1000, 2);
    // A second record for renderer 10 behind the others: the lookup keeps the first.
    EnlightenRendererInformation duplicate;
    duplicate.renderer = PPtr<Object>(10);
    duplicate.systemId = 1;
    mapping.m_Renderers.push_back(duplicate);
    mapping.RebuildRendererIndex();

    ASSERT_NE(nullptr, mapping.GetRendererInformation(10));
    EXPECT_EQ(&mapping.m_Renderers[0], mapping.GetRendererInformation(10));
    // The duplicate names system 1, so this would be H(1001) if the later record had won.
    EXPECT_EQ(H(1000), mapping.GetInputSystemHash(10));
    EXPECT_EQ(H(1001), mapping.GetInputSystemHash(12));
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(99));
    // An unknown renderer yields a default hash, not an error.
    EXPECT_EQ(Hash128(), mapping.GetInputSystemHash(99));

    // The slice comes from the system's rendererIndex and rendererSize, not from a search by
    // systemId: the duplicate also names system 1, yet the count stays 1.
    EXPECT_EQ(&mapping.m_Renderers[2], mapping.GetRenderersOfSystem(1));
    EXPECT_EQ(1, mapping.GetRendererCountOfSystem(1));
    // One index below the two systems and the first one past them.
    for (int bad : { -1, 2 })
    {
        EXPECT_EQ(nullptr, mapping.GetRenderersOfSystem(bad));
        EXPECT_EQ(0, mapping.GetRendererCountOfSystem(bad));
    }
    EXPECT_EQ(1, mapping.FindSystemIndex(H(1001)));
    EXPECT_EQ(-1, mapping.FindSystemIndex(H(5)));
    EXPECT_EQ(nullptr, mapping.FindSystem(H(5)));
    ASSERT_NE(nullptr, mapping.GetSystemAtlas(H(1001)));
    EXPECT_EQ(H(1201), mapping.GetSystemAtlas(H(1001))->atlasHash);
    EXPECT_EQ(nullptr, mapping.GetSystemAtlas(H(5)));

    dynamic_array<Hash128> hashes;
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(2u, hashes.size());
    EXPECT_EQ(H(1101), hashes[1]);
    // The array still holds the two radiosity hashes; a size of 2 with H(1300) in front shows that
    // the call replaces the content and does not append.
    mapping.GetProbesetHashes(hashes);
    ASSERT_EQ(2u, hashes.size());
    EXPECT_EQ(H(1300), hashes[0]);
}

TEST(EnlightenSceneMappingTests, TerrainChunksAreFoundByTheirFirstRendererAndSystemHash)
{
    // A 2 x 2 terrain of four systems whose first renderer is instance 50.
    EnlightenSceneMapping mapping = MakeScene({ 1, 1, 1, 1 }, 50, 1, 0);
    // The grid starts at system 0 and is 2 wide and 2 high, so it covers the input hashes H(1) to
    // H(4).
    mapping.m_TerrainChunks.push_back({ 0, 2, 2 });
    mapping.RebuildRendererIndex();

    int first = -1, nx = 0, ny = 0;
    ASSERT_TRUE(mapping.GetTerrainChunksForRenderer(50, first, nx, ny));
    EXPECT_EQ(0, first);
    EXPECT_EQ(2, nx);
    EXPECT_EQ(2, ny);
    // Renderer 51 lies inside the grid, but in its second system, and only the first one
    // identifies a terrain.
    EXPECT_FALSE(mapping.GetTerrainChunksForRenderer(51, first, nx, ny));
    EXPECT_TRUE(mapping.GetTerrainChunks(H(1), nx, ny));
    EXPECT_FALSE(mapping.GetTerrainChunks(H(2), nx, ny)) << "only the grid's first system names it";

    Vector4f st;
    // H(4) is the grid's system 3: column 3 % 2 = 1 and row 3 / 2 = 1. The scale is 1/2 each way
    // and the offset (0.5, 0.5). H(3) below is system 2, column 0 and row 1, hence the offset (0,
    // 0.5).
    ASSERT_TRUE(mapping.GetTerrainChunkST(50, H(4), st));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), st);
    ASSERT_TRUE(mapping.GetTerrainChunkST(50, H(3), st));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.0f, 0.5f), st);
    EXPECT_FALSE(mapping.GetTerrainChunkST(50, H(90), st));

    // A grid larger than the systems left is searched only as far as they go.
    mapping.m_TerrainChunks[0] = { 0, 1000000, 1000000 };
    // A million squared does not fit in 32 bits, so the search has to be bounded by the four
    // systems and not by the product.
    EXPECT_FALSE(mapping.GetTerrainChunkST(50, H(90), st));
}

TEST(EnlightenSceneMappingTests, AppendingASceneMovesItsIndicesPastTheCurrentEntries)
{
    EnlightenSceneMapping current = MakeScene({ 2, 2 }, 1, 0, 1);
    // Records what is already there as scene 7, which is why the appended scene becomes range 1.
    current.InitializeSceneRange(7);
    EnlightenSceneMapping loaded = MakeScene({ 3, 1 }, 100, 500, 2);
    loaded.m_TerrainChunks.push_back({ 1, 1, 1 });

    current.AppendScene(8, loaded);

    ASSERT_EQ(2u, current.m_SceneRanges.size());
    const LightmapSceneRange& range = current.m_SceneRanges[1];
    EXPECT_EQ(8, range.sceneHandle);
    // The first pair counts records that come one per system here, the second pair probe sets: two
    // systems and one probe set stand before the loaded scene.
    EXPECT_EQ(2, range.firstA);
    EXPECT_EQ(2, range.countA);
    EXPECT_EQ(1, range.firstB);
    EXPECT_EQ(2, range.countB);
    ASSERT_EQ(4u, current.m_Systems.size());
    EXPECT_EQ(4u, current.m_Systems[2].rendererIndex) << "the earlier scene's 4 renderers come first";
    EXPECT_EQ(7u, current.m_Systems[3].rendererIndex);
    EXPECT_EQ(3, current.m_TerrainChunks[0].firstSystemId);
    ExpectConsistent(current);
    ASSERT_NE(nullptr, current.GetRendererInformation(103));
    // Renderer 103 is the loaded scene's fourth, in its system 1; the two earlier systems make
    // that 3.
    EXPECT_EQ(3, current.GetRendererInformation(103)->systemId);
    EXPECT_EQ(3u, current.m_Probesets.size());
}

TEST(EnlightenSceneMappingTests, RemovingAScenesRangeCutsItsSlicesOut)
{
    // After both appends scene 1 owns system 0, scene 2 systems 1 and 2, and scene 3 systems 3 and
    // 4, with 1, 3 and 4 renderers.
    EnlightenSceneMapping mapping = MakeScene({ 1 }, 1, 0, 1);
    mapping.InitializeSceneRange(1);
    mapping.AppendScene(2, MakeScene({ 2, 1 }, 10, 100, 2));
    EnlightenSceneMapping third = MakeScene({ 1, 3 }, 20, 200, 1);
    third.m_TerrainChunks.push_back({ 0, 1, 1 });
    mapping.AppendScene(3, third);
    // The middle scene's terrain entry goes with its systems.
    mapping.m_TerrainChunks.push_back({ 1, 1, 1 });

    // The removed atlases are 1 and 2, so an index of 3 or more has to drop by 2.
    const LightmapIndexShift shift = mapping.RemoveScene(mapping.FindSceneRange(2));
    EXPECT_EQ(3u, shift.threshold) << "the atlases after the removed ones";
    EXPECT_EQ(-2, shift.shift);
    ASSERT_EQ(3u, mapping.m_Systems.size());
    ASSERT_EQ(5u, mapping.m_Renderers.size());
    EXPECT_EQ(3u, mapping.m_SystemAtlases.size());
    EXPECT_EQ(2u, mapping.m_Probesets.size());
    ExpectConsistent(mapping);
    ASSERT_EQ(1u, mapping.m_TerrainChunks.size());
    // Scene 3's entry became 3 on appending and comes back to 1 here.
    EXPECT_EQ(1, mapping.m_TerrainChunks[0].firstSystemId);
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(10));
    ASSERT_NE(nullptr, mapping.GetRendererInformation(21));
    // Renderer 21 sits in scene 3's second system, which was 4 and is now 2.
    EXPECT_EQ(2, mapping.GetRendererInformation(21)->systemId);
    ASSERT_EQ(2u, mapping.m_SceneRanges.size());
    EXPECT_EQ(1, mapping.m_SceneRanges[1].firstA);
    EXPECT_EQ(1, mapping.m_SceneRanges[1].firstB);

    // The last range leaves nothing behind it to move.
    const LightmapIndexShift last = mapping.RemoveScene(mapping.FindSceneRange(3));
    // No index in use reaches this threshold, and the shift is 0, so applying the result changes
    // nothing.
    EXPECT_EQ(0xFFFFFFFFu, last.threshold);
    EXPECT_EQ(0, last.shift);
    // The range is looked up again by its handle, because a removal moves the positions of those
    // behind it.
    const LightmapIndexShift only = mapping.RemoveScene(mapping.FindSceneRange(1));
    EXPECT_EQ(0xFFFFFFFFu, only.threshold);
    EXPECT_EQ(0, only.shift);
    EXPECT_TRUE(mapping.m_Systems.empty());
    EXPECT_TRUE(mapping.m_Renderers.empty());
    EXPECT_TRUE(mapping.m_SystemAtlases.empty());
    EXPECT_TRUE(mapping.m_Probesets.empty());
    EXPECT_TRUE(mapping.m_SceneRanges.empty());
    EXPECT_EQ(-1, mapping.FindSceneRange(1));
}

TEST(EnlightenSceneMappingTests, StoredIndicesOutsideTheirArraysAreNeverFollowed)
{
    EnlightenSceneMapping mapping = MakeScene({ 2 }, 1, 0, 0);
    // Index and size add up to 0xFFFFFFE0, which is -32 as a signed 32-bit number: an end check in
    // int32_t would let it pass.
    mapping.m_Systems[0].rendererIndex = 0x7FFFFFF0u;
    mapping.m_Systems[0].rendererSize = 0x7FFFFFF0u;
    mapping.m_Systems[0].atlasIndex = -40;
    mapping.m_Renderers[0].systemId = 12345;
    mapping.m_TerrainChunks.push_back({ -3, 4, 4 });
    mapping.RebuildRendererIndex();

    EXPECT_EQ(nullptr, mapping.GetRenderersOfSystem(0));
    EXPECT_EQ(nullptr, mapping.GetSystemAtlas(mapping.m_Systems[0]));
    EXPECT_EQ(Hash128(), mapping.GetInputSystemHash(1));
    Vector4f st;
    EXPECT_FALSE(mapping.GetTerrainChunkST(1, H(0), st));

    // The range has handle 1 and slices that do not fit the arrays, one from -5 over 1000 entries
    // and one from 3 over 70. The cut still takes the one system that exists.
    mapping.m_SceneRanges.push_back({ 1, -5, 1000, 3, 70 });
    mapping.RemoveScene(0);
    EXPECT_TRUE(mapping.m_Systems.empty());
    EXPECT_EQ(-1, mapping.FindSceneRange(1));
    EXPECT_EQ(LightmapIndexShift().threshold, mapping.RemoveScene(4).threshold) << "no such range";
}

TEST(EnlightenSceneMappingTests, AnAppendedScenesIndicesOutsideItsRecordsStayInvalid)
{
    EnlightenSceneMapping mapping = MakeScene({ 1, 1 }, 1, 0, 0);
    mapping.InitializeSceneRange(1);
    EnlightenSceneMapping loaded = MakeScene({ 1 }, 10, 100, 0);
    loaded.m_Renderers[0].systemId = -1;
    // Adding the two earlier entries to this index would overflow int32_t, so it has to be checked
    // against the loaded scene before it is moved.
    loaded.m_Systems[0].atlasIndex = 0x7FFFFFFF;
    loaded.m_SystemAtlases[0].firstSystemId = 5;
    loaded.m_TerrainChunks.push_back({ 0x7FFFFFFF, 1, 1 });
    // A valid entry next to the invalid one shows that each is judged by itself: 0 becomes 2.
    loaded.m_TerrainChunks.push_back({ 0, 1, 1 });

    mapping.AppendScene(2, loaded);
    EXPECT_EQ(-1, mapping.m_Renderers[2].systemId) << "not the first scene's last system";
    EXPECT_EQ(2u, mapping.m_Systems[2].rendererIndex);
    EXPECT_EQ(-1, mapping.m_Systems[2].atlasIndex);
    EXPECT_EQ(-1, mapping.m_SystemAtlases[2].firstSystemId);
    EXPECT_EQ(-1, mapping.m_TerrainChunks[0].firstSystemId);
    EXPECT_EQ(2, mapping.m_TerrainChunks[1].firstSystemId);

    // Cutting the first scene moves the valid indices down and leaves the invalid ones alone.
    mapping.RemoveScene(mapping.FindSceneRange(1));
    ASSERT_EQ(1u, mapping.m_Systems.size());
    // Moved down blindly, this would be -3.
    EXPECT_EQ(-1, mapping.m_Renderers[0].systemId);
    EXPECT_EQ(0u, mapping.m_Systems[0].rendererIndex);
    EXPECT_EQ(-1, mapping.m_Systems[0].atlasIndex);
    // The entry with -1 lies in no removed system, so it is kept and not cut with the scene.
    ASSERT_EQ(2u, mapping.m_TerrainChunks.size());
    EXPECT_EQ(-1, mapping.m_TerrainChunks[0].firstSystemId);
    EXPECT_EQ(0, mapping.m_TerrainChunks[1].firstSystemId);
}
