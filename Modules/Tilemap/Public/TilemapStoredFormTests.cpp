// The tile map's stored form: write, read by both readers, and what a load refuses or repairs.
#include "Modules/Tilemap/Public/TilemapTestFixture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <cstring>
#include <map>

namespace
{
// After the behaviour part (16 bytes): the tile count, then 48 bytes per tile (cell 12, four
// indices 16, reference 12, flags 4, collider type 4).
const size_t kTilesAt = 16;
const size_t kTileBytes = 48;
// The extra 4 steps over the tile count itself: the colour index of tile 1 lies at 16 + 4 + 48 +
// 24 = 92.
size_t TileFieldAt(size_t tile, size_t offsetInTile) { return kTilesAt + 4 + tile * kTileBytes + offsetInTile; }
// Offsets within one tile: the cell's x comes first, the four indices sit at 12, 16, 20 and 24,
// the reference fills 28 to 39, and the flags follow at 40.
const size_t kCellX = 0, kColorIndex = 24, kFlags = 40;

// Overwrites four bytes in place and leaves the length alone. The caller keeps at + 4 within the
// buffer; memcpy lets at be unaligned.
void Patch(dynamic_array<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

class TilemapStoredFormTest : public TilemapTest
{
protected:
    // Two tiles ((0,0,0) white, (3,0,0) red), a colour-owned flag on the second, an animation
    // record, changed scalars.
    Tilemap& MakeFilled()
    {
        Tilemap& tilemap = MakeTilemap();
        Object& asset = MakeAsset();
        PlaceTile(tilemap, Vector3Int(0, 0, 0), asset, kWhite);
        // Inserted bare instead of through PlaceTile, because this tile's data also carries a flag
        // and a collider type. Both tiles use the same asset, so they share one asset entry with a
        // count of 2.
        TilemapTestAccess::InsertTile(tilemap, Vector3Int(3, 0, 0), asset);
        TileData red;
        red.color = kRed;
        red.flags = kTileFlagLockColor;
        red.colliderType = 2;
        tilemap.ApplyTileData(Vector3Int(3, 0, 0), red);
        TileAnimationData animation;
        animation.m_AnimatedSprites.push_back(PPtr<Sprite>(77));
        animation.m_AnimationSpeed = 1.5f;
        animation.m_AnimationTimeOffset = 0.5f;
        tilemap.SetTileAnimationData(Vector3Int(3, 0, 0), std::move(animation));
        return tilemap;
    }

    // Loads into a new tile map that has no game object. Its ID is noted before the load, so
    // TearDown destroys it even when the test stops at a failed assertion.
    Tilemap& Read(dynamic_array<uint8_t>& bytes)
    {
        Tilemap& read = *CreateObjectFromCode<Tilemap>();
        m_Loose.push_back(read.GetInstanceID());
        DeserializeObjectFromBytes(read, bytes, 0);
        return read;
    }

    // Objects are looked up by ID, so one that is already gone is skipped. The base class then
    // destroys the game objects made through the fixture.
    void TearDown() override
    {
        for (int32_t id : m_Loose)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
        TilemapTest::TearDown();
    }

    // Instance IDs of the tile maps created without a game object, which m_Made does not list.
    std::vector<int32_t> m_Loose;
};

// Walks both tile maps in step; the size check comes first so that r cannot run past the end. The
// animation is compared with the literal values from MakeFilled, so expected has to come from
// there. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSameRecords(Tilemap& expected, Tilemap& read)
{
    ASSERT_EQ(expected.GetTiles().size(), read.GetTiles().size());
    auto r = read.GetTiles().begin();
    for (const auto& e : expected.GetTiles())
    {
        EXPECT_EQ(e.first, r->first);
        EXPECT_EQ(e.second.m_TileIndex, r->second.m_TileIndex);
        EXPECT_EQ(e.second.m_TileColorIndex, r->second.m_TileColorIndex);
        EXPECT_EQ(e.second.m_TileMatrixIndex, r->second.m_TileMatrixIndex);
        EXPECT_EQ(e.second.m_TileFlags, r->second.m_TileFlags);
        EXPECT_EQ(e.second.m_ColliderType, r->second.m_ColliderType);
        ++r;
    }
    ASSERT_EQ(expected.GetTileColorArray().size(), read.GetTileColorArray().size());
    for (size_t i = 0; i < expected.GetTileColorArray().size(); ++i)
    {
        EXPECT_EQ(expected.GetTileColorArray()[i].m_RefCount, read.GetTileColorArray()[i].m_RefCount);
        // Green alone tells the two colours apart: it is 1 in white and 0 in red.
        EXPECT_EQ(expected.GetTileColorArray()[i].m_Data.g, read.GetTileColorArray()[i].m_Data.g);
    }
    ASSERT_EQ(1u, read.GetAnimatedTiles().size());
    const TileAnimationData& animation = read.GetAnimatedTiles().begin()->second;
    EXPECT_EQ(77, animation.m_AnimatedSprites[0].GetInstanceID());
    EXPECT_EQ(1.5f, animation.m_AnimationSpeed);
    EXPECT_EQ(0.5f, animation.m_AnimationTimeOffset);
    // Playback state has to be at its start after a load: time 0 and no current frame.
    EXPECT_EQ(0.0f, animation.animationTime);
    EXPECT_EQ(TilemapIndex::kNone, animation.currentFrame);
    EXPECT_EQ(expected.GetOrigin(), read.GetOrigin());
    EXPECT_EQ(expected.GetSize(), read.GetSize());
    EXPECT_EQ(expected.GetTileAssetArray()[0].m_Data, read.GetTileAssetArray()[0].m_Data);
}

TEST_F(TilemapStoredFormTest, WrittenTilemapReadsBackByBothReaders)
{
    Tilemap& tilemap = MakeFilled();
    const std::string tree = DescribeObjectTypeTree(tilemap);
    for (const char* line : { "map m_Tiles", "int3_storage first", "Tile second", "unsigned int m_TileColorIndex", "PPtr<GameObject> m_ObjectToInstantiate",
             "map m_AnimatedTiles", "TileAnimationData second", "vector m_TileAssetArray", "TilemapRefCountedData data", "vector m_TileMatrixArray",
             "Matrix4x4f m_Data", "ColorRGBA m_Data", "float m_AnimationFrameRate", "int3_storage m_Origin", "Vector3f m_TileAnchor",
             "int m_TileOrientation", "Matrix4x4f m_TileOrientationMatrix" })
        EXPECT_NE(std::string::npos, tree.find(line)) << line << " in\n" << tree;
    // The behaviour part has to precede the tiles, which is what puts the tile count at the fixed
    // offset kTilesAt.
    EXPECT_LT(tree.find("m_Enabled"), tree.find("m_Tiles"));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(tilemap, bytes, 0);
    int32_t count = 0;
    // Confirms that kTilesAt really is the count; the tests that patch bytes depend on it.
    std::memcpy(&count, bytes.data() + kTilesAt, 4);
    EXPECT_EQ(2, count);
    Tilemap& streamed = Read(bytes);
    // The second reader fills a tile map of its own, so values left by the first cannot hide
    // something it failed to read.
    Tilemap& checked = *CreateObjectFromCode<Tilemap>();
    m_Loose.push_back(checked.GetInstanceID());
    Stored stored = Store(tilemap, "Tilemap");
    CheckedReadInto(checked, stored);
    ExpectSameRecords(tilemap, streamed);
    ExpectSameRecords(tilemap, checked);
}

// Flag 8 stored is cleared; of two equal cells the first record is kept.
TEST_F(TilemapStoredFormTest, LoadClearsTheFrameFlagAndKeepsTheFirstOfEqualCells)
{
    Tilemap& tilemap = MakeFilled();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(tilemap, bytes, 0);
    // The 0x20 bit is a bystander: 8 | 0x20 = 0x28 goes in and 0x20 has to come out, which shows
    // that the load clears just the frame flag.
    Patch(bytes, TileFieldAt(0, kFlags), kTileFlagAnimationFrame | 0x20);
    // Moves the second tile from x = 3 to x = 0, so both records name cell (0,0,0).
    Patch(bytes, TileFieldAt(1, kCellX), 0);
    Tilemap& read = Read(bytes);
    ASSERT_EQ(1u, read.GetTiles().size());
    const Tile& kept = read.GetTiles().begin()->second;
    EXPECT_EQ(0x20, kept.m_TileFlags);
    EXPECT_EQ(0, kept.m_ColliderType) << "the first record, not the second (collider 2)";
    // Counts follow the tiles kept: white once, red by nobody.
    EXPECT_EQ(1u, read.GetTileColorArray()[0].m_RefCount);
    // The red entry stays in the array with a count of 0 instead of being removed, so the
    // positions of the entries still match the stored indices.
    EXPECT_EQ(0u, read.GetTileColorArray()[1].m_RefCount);
    // Both stored records pointed at this asset entry; with one dropped, the count is 1 and not 2.
    EXPECT_EQ(1u, read.GetTileAssetArray()[0].m_RefCount);
}

// Stores one count too low, one too high and one at the largest signed 32-bit value. The load has
// to count from zero over the tiles, since adding to the stored numbers would give 1, 10 and an
// enormous asset count.
TEST_F(TilemapStoredFormTest, InconsistentCountsAreRecomputed)
{
    Tilemap& tilemap = MakeFilled();
    TilemapTestAccess::Colors(tilemap)[0].m_RefCount = 0;
    TilemapTestAccess::Colors(tilemap)[1].m_RefCount = 9;
    TilemapTestAccess::Assets(tilemap)[0].m_RefCount = 0x7FFFFFFF;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(tilemap, bytes, 0);
    Tilemap& read = Read(bytes);
    EXPECT_EQ(1u, read.GetTileColorArray()[0].m_RefCount);
    EXPECT_EQ(1u, read.GetTileColorArray()[1].m_RefCount);
    EXPECT_EQ(2u, read.GetTileAssetArray()[0].m_RefCount);
}

// Each row breaks one index of the second tile. With two colours the valid indices are 0 and 1, so
// 2 is the first one past the end; with one asset, 1 is. The -1 row shows that a tile without an
// asset is refused as well.
TEST_F(TilemapStoredFormTest, IndexPastItsArrayIsRefused)
{
    const struct Row
    {
        const char* what;
        size_t offset;
        int32_t value;
    } rows[] = {
        { "colour index", kColorIndex, 2 },
        { "asset index", 0 + 12, 1 },
        { "asset index none", 0 + 12, -1 },
        { "matrix index", 20, 5 },
    };
    Tilemap& tilemap = MakeFilled();
    dynamic_array<uint8_t> written(kMemTempAlloc);
    SerializeObjectToBytes(tilemap, written, 0);
    for (const Row& row : rows)
    {
        // A fresh copy for each row keeps the damage of one row out of the next.
        dynamic_array<uint8_t> bytes(written);
        Patch(bytes, TileFieldAt(1, row.offset), row.value);
        TestLogCapture log;
        Tilemap& read = Read(bytes);
        // Has to be an ASSERT, because the next line reads the first message.
        ASSERT_EQ(1u, log.Count()) << row.what;
        EXPECT_NE(std::string::npos, log.Messages()[0].find("Tilemap data refused")) << row.what;
        // The first tile is intact in the bytes, yet it goes too: one bad index empties the whole
        // tile map, down to its colours and size.
        EXPECT_TRUE(read.GetTiles().empty()) << row.what;
        EXPECT_TRUE(read.GetTileColorArray().empty()) << row.what;
        EXPECT_EQ(Vector3Int(0, 0, 1), read.GetSize()) << row.what;
    }
}

TEST_F(TilemapStoredFormTest, CountAboveTheBytesLeftIsRefused)
{
    Tilemap& tilemap = MakeFilled();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(tilemap, bytes, 0);
    // A million tiles of 48 bytes would need 48 MB, far more than the buffer holds, so the count
    // alone has to stop the read.
    Patch(bytes, kTilesAt, 1000000);
    TestLogCapture log;
    Tilemap& read = Read(bytes);
    // At least one message is required; the exact number is left open.
    EXPECT_LE(1u, log.Count());
    EXPECT_TRUE(read.GetTiles().empty());
}
}

namespace
{
// Maps IDs through a table and records the references it was shown, in order.
class TableFunctor : public GenerateIDFunctor
{
public:
    // Notes the ID before the lookup, so seen also holds IDs that the table lacks, such as 0.
    // Those are returned unchanged.
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        auto found = table.find(instanceID);
        return found != table.end() ? found->second : instanceID;
    }
    std::map<int32_t, int32_t> table;
    std::vector<int32_t> seen;
};

// The remap visits the tiles' objects, the animation sprites, then the asset and sprite entries,
// and writes the new IDs back into the live records.
TEST_F(TilemapStoredFormTest, ReferenceRemapVisitsAndRewritesTheRecords)
{
    Tilemap& tilemap = MakeFilled();
    // Gives the second tile a frame flag and a frame sprite entry, so that the last two checks
    // have something to see cleared.
    TilemapTestAccess::ShowFrameEntry(tilemap, Vector3Int(3, 0, 0), 77);
    const int32_t assetID = tilemap.GetTileAssetArray()[0].m_Data.GetInstanceID();
    TableFunctor functor;
    // Only the asset and sprite 77 get new IDs; the objects' 0 is not in the table and stays 0.
    functor.table = { { assetID, 9001 }, { 77, 78 } };
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    tilemap.TransferRemap(remapper);
    // After the component part's game object: two tiles' objects (none), the sprite 77, the
    // asset; the sprite array is empty (sprites never resolve here).
    ASSERT_LE(4u, functor.seen.size());
    // Compares just the last four references, which leaves open how many the component part shows
    // first. The check above keeps end() - 4 inside the vector.
    const std::vector<int32_t> tail(functor.seen.end() - 4, functor.seen.end());
    EXPECT_EQ((std::vector<int32_t>{ 0, 0, 77, assetID }), tail);
    EXPECT_EQ(9001, tilemap.GetTileAssetArray()[0].m_Data.GetInstanceID());
    EXPECT_EQ(78, tilemap.GetAnimatedTiles().begin()->second.m_AnimatedSprites[0].GetInstanceID());
    EXPECT_EQ(2u, tilemap.GetTiles().size());
    // The transfer clears the frame flags in the records, so the frame entries go with them.
    EXPECT_EQ(0, tilemap.GetTiles().rbegin()->second.m_TileFlags & kTileFlagAnimationFrame);
    EXPECT_TRUE(tilemap.GetAnimationFrameSprites().empty());
}
}
