// Chunk meshes: each tile's quad at its cell, mirrored with its winding reversed by exactly one
// flip, turned a quarter about the tile centre, shifted on odd rows of isometric maps, tinted by
// the colour modes (or white, or the clear colour), with second texture coordinates, one
// sub-mesh per material slot in use, sorting settings on the renderer, and prefab tiles drawn
// only while editing.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMeshBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace PennaroTileMapTest
{
using namespace Pennaro;
using TE::Color;
using TE::Vector3;
using Tarnix::Collector;

constexpr int32_t kFlipX = int32_t(pnroTileFlags::FlipX);
constexpr int32_t kFlipY = int32_t(pnroTileFlags::FlipY);
constexpr int32_t kRotate90 = int32_t(pnroTileFlags::Rotate90);
// The quad's two triangles in entry order.
const std::vector<int32_t> kQuad = {0, 3, 1, 2, 3, 0};

// Allows one byte step, about 0.0039, per channel. The channels are compared separately so that a
// failure shows which one is off.
void ExpectNear(Color expected, Color actual, const char* what)
{
    // Vertex colours may be kept as bytes.
    EXPECT_NEAR(expected.r, actual.r, 1.0f / 255.0f) << what;
    EXPECT_NEAR(expected.g, actual.g, 1.0f / 255.0f) << what;
    EXPECT_NEAR(expected.b, actual.b, 1.0f / 255.0f) << what;
    EXPECT_NEAR(expected.a, actual.a, 1.0f / 255.0f) << what;
}

// The sheet has entries 0 to 3, so 4 is the first id without one. The map is built once while
// empty, and the tests then reach straight into its layers.
class pnroTileMeshBuilderTests : public TileMapFixture
{
protected:
    void SetUp() override
    {
        TileMapFixture::SetUp();
        NewSheet(4, 3);
        map = NewMap("map");
        map->Build();
    }
    // The mesh of chunk (0, 0) of layer 0 after a build with one raw tile at (x, y).
    TE::Mesh* BuildOne(int32_t x, int32_t y, int32_t raw)
    {
        (*map->layers)[0]->SetRawTile(x, y, raw);
        // Writing the same cell replaces the previous tile, and the build refills the live mesh,
        // so each call yields the geometry of a single tile.
        map->Build();
        return Chunk(map, 0, 0, 0)->renderMesh;
    }

    pnroTileMap* map = nullptr;
};

// Covers the flags one by one and combined, checking positions and index order together, since a
// wrong winding leaves the positions looking right.
TEST_F(pnroTileMeshBuilderTests, FlagsMirrorTurnAndReverseTheWinding)
{
    struct Case
    {
        const char* name;
        int32_t flags;
        std::vector<Vector3> vertices; // tile (2, 3): its quad's corners in entry order
        bool reversed;
    };
    // The tile's centre is (2.5, 3.5), so flip x swaps x = 2 and x = 3. In the last case the turn
    // comes first: the lower-left corner goes to (2, 4), and the mirror then moves it to (3, 4).
    // Mirroring first would have ended at (2, 3).
    const Case cases[] = {
        {"plain", 0, {{2, 3, 0}, {3, 3, 0}, {2, 4, 0}, {3, 4, 0}}, false},
        {"flip x", kFlipX, {{3, 3, 0}, {2, 3, 0}, {3, 4, 0}, {2, 4, 0}}, true},
        {"flip y", kFlipY, {{2, 4, 0}, {3, 4, 0}, {2, 3, 0}, {3, 3, 0}}, true},
        {"both flips", kFlipX | kFlipY, {{3, 4, 0}, {2, 4, 0}, {3, 3, 0}, {2, 3, 0}}, false},
        // A quarter turn clockwise: lower left goes to upper left.
        {"quarter turn", kRotate90, {{2, 4, 0}, {2, 3, 0}, {3, 4, 0}, {3, 3, 0}}, false},
        {"turn and flip x", kRotate90 | kFlipX, {{3, 4, 0}, {3, 3, 0}, {2, 4, 0}, {2, 3, 0}}, true},
    };
    for (const Case& c : cases)
    {
        // The low bits hold sprite id 1 and the flags are added above them, as in a stored tile.
        TE::Mesh* mesh = BuildOne(2, 3, 1 | c.flags);
        EXPECT_EQ(c.vertices, Vertices(mesh)) << c.name;
        std::vector<int32_t> expected = kQuad;
        // The whole list is reversed, not each triangle by itself, so the expected order is 0 3 2,
        // 1 3 0.
        if (c.reversed)
            expected.assign(kQuad.rbegin(), kQuad.rend());
        EXPECT_EQ(expected, Indices(mesh, 0)) << c.name;
    }

    // One unit right of the centre of a 2 x 2 tile ends one unit below it.
    map->mapData->tileSize = {2, 2, 0};
    map->mapData->tileOrigin = {0, 0, 0};
    const Vector3 turned = pnroTileBuildUtil::ApplyTileFlags(map, false, false, true, Vector3{2, 1, 0.25f});
    EXPECT_EQ((Vector3{1, 0, 0.25f}), turned);
    // The overload for flat points mirrors x = 2 about the centre 1 to 0 and leaves y alone.
    const TE::Vector2 flat = pnroTileBuildUtil::ApplyTileFlags(map, true, false, false, TE::Vector2{2, 1.5f});
    EXPECT_EQ((TE::Vector2{0, 1.5f}), flat);
}

TEST_F(pnroTileMeshBuilderTests, TilesFollowTheLoopOrderAndSkipWhatCannotBeDrawn)
{
    pnroTileLayer* layer = (*map->layers)[0];
    layer->SetTile(1, 0, 0);
    layer->SetTile(0, 1, 2);
    layer->SetTile(5, 5, 4);       // no such entry
    layer->SetTile(6, 6, 0xFFFFF); // nor this one
    // The tile in row 0 was set first, so only the sort method can put row 1 ahead of it.
    map->mapData->sortMethod = pnroTileSortMethod::TopLeft;
    map->Build();
    TE::Mesh* mesh = Chunk(map, 0, 0, 0)->renderMesh;
    const std::vector<Vector3> vertices = Vertices(mesh);
    // Two quads of four vertices; the two tiles without an entry add nothing and do not stop the
    // build.
    ASSERT_EQ(8u, vertices.size());
    EXPECT_EQ((Vector3{0, 1, 0}), vertices[0]) << "the top row comes first";
    EXPECT_EQ((Vector3{1, 0, 0}), vertices[4]);
    const std::vector<int32_t> indices = Indices(mesh, 0);
    ASSERT_EQ(12u, indices.size());
    EXPECT_EQ(4, indices[6]) << "the second tile's indices start at its first vertex";
}

TEST_F(pnroTileMeshBuilderTests, OddIsometricRowsShiftByHalfATile)
{
    map->mapData->tileType = pnroTileType::Isometric;
    map->mapData->tileSize = {2, 1, 0};
    // A chunk of the test's own, outside the layer's grid and never given a game object here, so
    // BuildForChunk can be called directly with any first row.
    pnroTileChunk* chunk = pnroTileChunk::New();
    pnroTileLayer* layer = (*map->layers)[0];
    layer->InitChunk(chunk);
    (*chunk->tileIds)[3 + 1 * 32] = 1;
    // Local row 1 becomes layer row 33, which is odd: (3 + 0.5) * 2 = 7. With first row 31 it
    // becomes row 32, which is even: 3 * 2 = 6. The y stays 1 in both, as the height is local to
    // the chunk.
    for (auto [firstRow, x] : {std::pair{32, 7.0f}, std::pair{31, 6.0f}})
    {
        pnroTileMeshBuilder::BuildForChunk(map, chunk, nullptr, false, false, firstRow);
        ASSERT_TRUE(IsLive(chunk->renderMesh));
        const std::vector<Vector3> vertices = Vertices(chunk->renderMesh);
        ASSERT_EQ(4u, vertices.size());
        EXPECT_EQ(x, vertices[0].x) << "first row " << firstRow;
        EXPECT_EQ(1.0f, vertices[0].y);
    }
    // The chunk belongs to no layer, so the test has to destroy the mesh it made.
    TE::Object::DestroyImmediate(chunk->renderMesh);
}

TEST_F(pnroTileMeshBuilderTests, ColourModesAndLayersWithoutColour)
{
    const Color red = Color::GetRed();
    const Color blue = Color::GetBlue();
    pnroColorChannel* channel = map->get_colorChannel();
    channel->SetColor(0, 0, red);
    // Together with (0, 0) these are the four corners of tile (0, 0). One red corner against three
    // blue ones shows which corner a vertex was tinted from.
    for (auto [x, y] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        channel->SetColor(x, y, blue);

    map->mapData->colorMode = pnroTileColorMode::Solid;
    std::vector<Color> colours = Colours(BuildOne(0, 0, 1));
    ASSERT_EQ(4u, colours.size());
    for (const Color& c : colours)
        ExpectNear(red, c, "solid: the lower-left corner's colour");

    map->mapData->colorMode = pnroTileColorMode::Interpolated;
    // Assigning the colour mode marks no chunk as changed, so a plain build would leave the old
    // mesh.
    map->ForceRebuild();
    colours = Colours(Chunk(map, 0, 0, 0)->renderMesh);
    ASSERT_EQ(4u, colours.size());
    ExpectNear(red, colours[0], "lower-left vertex");
    // This vertex is at (1, 0), which gives fractions 1 and 0 and so exactly the lower-right
    // corner.
    ExpectNear(blue, colours[1], "lower-right vertex");
    ExpectNear(blue, colours[3], "upper-right vertex");

    // A vertex beyond the tile takes the border colour.
    pnroSpriteEntry* entry = (*sheet->entries)[1];
    (*entry->vertexPositions)[0] = Vector3{-0.5f, -0.5f, 0};
    // The vertex at -0.5 gives a fraction of -0.5 on both axes. Without the clamp the blend would
    // run past red, away from blue.
    map->ForceRebuild();
    ExpectNear(red, Colours(Chunk(map, 0, 0, 0)->renderMesh)[0], "clamped");
    (*entry->vertexPositions)[0] = Vector3{0, 0, 0};

    LayerSetting(map, 0)->useColor = false;
    map->ForceRebuild();
    for (const Color& c : Colours(Chunk(map, 0, 0, 0)->renderMesh))
        ExpectNear(Color::GetWhite(), c, "a layer without colour is white");

    // Colour data elsewhere only: this chunk takes the clear colour.
    LayerSetting(map, 0)->useColor = true;
    channel->Clear(Color::GetGreen());
    // Keeps the channel from being empty. With no colour anywhere, Build would treat the layer as
    // uncoloured and the chunk would come out white instead of green.
    channel->SetColor(100, 100, red);
    map->ForceRebuild();
    for (const Color& c : Colours(Chunk(map, 0, 0, 0)->renderMesh))
        ExpectNear(Color::GetGreen(), c, "the clear colour");
}

TEST_F(pnroTileMeshBuilderTests, OneSubMeshPerMaterialSlotInUse)
{
    // Slot 1 stays unused on purpose, so sub-mesh numbers and slot numbers differ.
    SetEntrySlot(1, 0);
    SetEntrySlot(2, 2);
    pnroTileLayer* layer = (*map->layers)[0];
    layer->SetTile(0, 0, 2);
    layer->SetTile(1, 0, 1);
    layer->SetTile(2, 0, 2);
    map->ForceRebuild();
    pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
    TE::Mesh* mesh = chunk->renderMesh;
    ASSERT_EQ(2, mesh->GetSubMeshCount());
    // The tile at (1, 0) is the second one added, so its indices start from vertex 4: 0 3 1 2 3 0
    // becomes 4 7 5 6 7 4.
    EXPECT_EQ((std::vector<int32_t>{4, 7, 5, 6, 7, 4}), Indices(mesh, 0)) << "slot 0: the tile at (1, 0)";
    std::vector<int32_t> slot2 = Indices(mesh, 1);
    ASSERT_EQ(12u, slot2.size()) << "slot 2: the tiles at (0, 0) and (2, 0), in tile order";
    EXPECT_EQ(0, slot2[0]);
    // The third tile starts at vertex 8, and its six indices follow the first tile's six in the
    // same slot.
    EXPECT_EQ(8, slot2[6]);
    auto* renderer = static_cast<::Renderer*>(chunk->chunkObject->GetComponent<TE::MeshRenderer>()->GetNativePointer());
    ASSERT_EQ(2, renderer->GetMaterialCount());
    EXPECT_EQ(materials[0]->GetNativePointer(), static_cast<::Material*>(renderer->GetMaterial(0)));
    // The second material is that of slot 2, matching sub-mesh 1; the unused slot's material is
    // left out.
    EXPECT_EQ(materials[2]->GetNativePointer(), static_cast<::Material*>(renderer->GetMaterial(1)));
    EXPECT_EQ(mesh, chunk->chunkObject->GetComponent<TE::MeshFilter>()->GetSharedMesh());
}

TEST_F(pnroTileMeshBuilderTests, SecondUvsAndSortingSettings)
{
    map->mapData->generateSecondUvs = true;
    map->mapData->useSortingLayers = true;
    LayerSetting(map, 0)->sortingOrder = 12;
    // One uv for each of the quad's four vertices, with different x values so that a mixed-up
    // order would show. Only entry 1 gets them.
    auto* unit = Tarnix::ArrayOf<TE::Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*unit)[i] = TE::Vector2{0.25f * float(i), 0.5f};
    Collector::StoreReference(&(*sheet->entries)[1]->unitUvs, unit);
    pnroTileLayer* layer = (*map->layers)[0];
    layer->SetTile(0, 0, 1);
    layer->SetTile(1, 0, 2);
    map->Build();
    pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
    Tarnix::ArrayOf<TE::Vector2>* second = chunk->renderMesh->GetUV2();
    // Both tiles count, although entry 2 has no uvs: its four zeros keep the list as long as the
    // vertex list.
    ASSERT_EQ(8u, second->GetLength());
    EXPECT_EQ((TE::Vector2{0.75f, 0.5f}), (*second)[3]);
    EXPECT_EQ((TE::Vector2{0, 0}), (*second)[5]) << "an entry without them gives zeros";
    auto* renderer = static_cast<::Renderer*>(chunk->chunkObject->GetComponent<TE::MeshRenderer>()->GetNativePointer());
    EXPECT_EQ(12, renderer->GetSortingOrder());
}

TEST_F(pnroTileMeshBuilderTests, PrefabTilesAreDrawnOnlyWhileEditing)
{
    // Prefab slots are indexed by sprite id, so this makes id 2 a prefab tile while id 1 stays
    // plain.
    Collector::StoreReference(&(*map->mapData->tilePrefabs)[2], NewWrapped("prefab"));
    pnroTileLayer* layer = (*map->layers)[0];
    layer->SetTile(0, 0, 1);
    layer->SetTile(1, 0, 2);
    map->Build();
    EXPECT_EQ(4, Chunk(map, 0, 0, 0)->renderMesh->GetVertexCount());
    map->editMode = true;
    // Switching the edit mode changes no tile, so the chunk has to be rebuilt by force.
    map->ForceRebuild();
    EXPECT_EQ(8, Chunk(map, 0, 0, 0)->renderMesh->GetVertexCount());
}

TEST_F(pnroTileMeshBuilderTests, SkippedLayersAndEmptiedChunksLeaveEmptyMeshes)
{
    pnroTileLayer* layer = (*map->layers)[0];
    layer->SetTile(0, 0, 1);
    map->Build();
    // Kept to show that later rebuilds clear and refill this very object instead of replacing it.
    TE::Mesh* mesh = Chunk(map, 0, 0, 0)->renderMesh;
    LayerSetting(map, 0)->skipMeshGeneration = true;
    map->ForceRebuild();
    EXPECT_EQ(mesh, Chunk(map, 0, 0, 0)->renderMesh) << "the chunk keeps its mesh object";
    // The old tile must vanish even though no new geometry is made, which works because Build
    // clears the mesh before it looks at the skip setting.
    EXPECT_EQ(0, mesh->GetVertexCount());
    map->editMode = true;
    map->ForceRebuild();
    EXPECT_EQ(4, mesh->GetVertexCount()) << "editing ignores the skip";
}
} // namespace PennaroTileMapTest
