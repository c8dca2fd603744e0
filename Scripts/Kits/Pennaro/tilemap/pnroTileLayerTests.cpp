// Tile layers and the corner-colour channel on their own: chunk addressing, the raw value's id
// and flags, storage made on the first write and given up again, cells and corners outside the
// grid, border corners shared by up to four chunks, and colours stored as bytes.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace PennaroTileLayerTest
{
using namespace Pennaro;
using PennaroTest::Raised;
using TE::Color;

// Kept as int32_t because the layer calls take and return flags in that type. The checks below
// place it at 0x01000000, in the top byte above the tile id.
constexpr int32_t kFlipX = int32_t(pnroTileFlags::FlipX);

class pnroTileLayerTests : public PennaroTest::PennaroFixture
{
protected:
    // Indexes the chunk's own list instead of going through GetTile, so id and flag bits are seen
    // together exactly as stored. The list is dereferenced untested, so call it only for a chunk
    // that has been written.
    static int32_t StoredAt(pnroTileLayer* layer, int32_t column, int32_t row, int32_t offset)
    {
        return (*layer->GetChunkTileIds(column, row))[offset];
    }
};

TEST_F(pnroTileLayerTests, ChunkGridAndAFreshLayer)
{
    // Partial chunks count as whole ones: 100 / 32 rounds up to 4 columns and 60 / 32 to 2 rows,
    // hence 8 chunks.
    pnroTileLayer* layer = pnroTileLayer::New(7, 100, 60, 32, 32);
    EXPECT_EQ(4, layer->numColumns);
    EXPECT_EQ(2, layer->numRows);
    ASSERT_EQ(8, layer->channel->chunks->Count());
    // Chunks lie row by row, so (3, 1) is at 3 + 1 * 4 = 7.
    EXPECT_EQ((*layer->channel->chunks)[7], layer->GetChunk(3, 1));
    // Starts at a value no cell has, so a call that fails to write the offset shows up.
    int32_t offset = -5;
    EXPECT_EQ(layer->GetChunk(3, 1), layer->FindChunkAndCoordinate(99, 59, offset)) << "last column and row have full size";
    // Cell (99, 59) is column 99 - 96 = 3 and row 59 - 32 = 27 of its chunk. The stride stays 32
    // even though just 4 columns of that chunk lie inside the layer.
    EXPECT_EQ(3 + 27 * 32, offset);
    // For a layer, empty means that it has no chunks. This one has chunks but no tiles yet.
    EXPECT_FALSE(layer->IsEmpty());

    EXPECT_EQ(-1, layer->GetTile(5, 5));
    // An empty cell is -1, which has all bits set, so its flags need their own case to read as 0.
    EXPECT_EQ(0, layer->GetTileFlags(5, 5));
    EXPECT_EQ(-1, layer->GetRawTile(5, 5));
    // The reads above must not have made storage.
    EXPECT_EQ(0, layer->NumActiveChunks());
    for (auto [width, height] : {std::pair{0, 60}, std::pair{100, 0}, std::pair{-3, 5}})
        EXPECT_TRUE(pnroTileLayer::New(0, width, height, 32, 32)->IsEmpty()) << width << " x " << height;
    EXPECT_TRUE(pnroTileLayer::New(0, 100, 60, 0, 32)->IsEmpty()) << "a zero chunk size makes no chunks, not a division fault";
}

TEST_F(pnroTileLayerTests, WritesAllocateOneChunkAndKeepFlags)
{
    pnroTileLayer* layer = pnroTileLayer::New(0, 100, 60, 32, 32);
    layer->SetTile(5, 5, 12);
    pnroTileChunk* chunk = layer->GetChunk(0, 0);
    // The first write allocates the whole chunk, 32 * 32 cells, not just the row or cell it needs.
    ASSERT_EQ(1024, chunk->tileIds->Count());
    // Offset 165 is 5 + 5 * 32.
    EXPECT_EQ(12, StoredAt(layer, 0, 0, 165));
    // New storage has to be filled with -1, since zeroed cells would read as tile id 0.
    EXPECT_EQ(-1, StoredAt(layer, 0, 0, 164));
    EXPECT_TRUE(chunk->get_dirty());
    EXPECT_EQ(1, layer->NumActiveChunks());
    EXPECT_TRUE(layer->GetChunk(1, 0)->IsEmpty());

    layer->SetTileFlags(5, 5, kFlipX);
    EXPECT_EQ(0x0100000C, StoredAt(layer, 0, 0, 165));
    // Writing an id replaces the low part alone: 0x0100000C becomes 0x01000007, and the flip
    // survives.
    layer->SetTile(5, 5, 7);
    EXPECT_EQ(0x01000007, StoredAt(layer, 0, 0, 165));
    EXPECT_EQ(7, layer->GetTile(5, 5));
    EXPECT_EQ(kFlipX, layer->GetTileFlags(5, 5));
    EXPECT_EQ(0x01000007, layer->GetRawTile(5, 5));

    // Flags on an empty cell, in an allocated chunk and in one without storage.
    layer->SetTileFlags(6, 5, kFlipX);
    // Masking the flag into -1 like any other value would give 0x01FFFFFF, which no longer reads
    // as empty.
    EXPECT_EQ(-1, layer->GetRawTile(6, 5));
    // Column 40 falls into chunk (1, 0), which nothing has written. Flags for an empty cell must
    // neither allocate it nor mark it for a rebuild.
    layer->SetTileFlags(40, 5, kFlipX);
    EXPECT_TRUE(layer->GetChunk(1, 0)->IsEmpty());
    EXPECT_FALSE(layer->GetChunk(1, 0)->get_dirty());

    // Cleared first, so that the dirty flag seen below can come only from ClearTile.
    layer->ClearDirtyFlag();
    layer->ClearTile(5, 5);
    EXPECT_EQ(-1, layer->GetRawTile(5, 5)) << "flags go with the tile";
    EXPECT_TRUE(chunk->get_dirty());
    EXPECT_EQ(1, layer->NumActiveChunks()) << "still allocated until optimised";
    // Both cells touched in this chunk are -1 again, so it holds no tiles and its storage can go.
    layer->Optimize();
    EXPECT_TRUE(chunk->IsEmpty());
    EXPECT_EQ(0, layer->NumActiveChunks());

    // Incremental optimising looks only at dirty chunks.
    layer->SetTile(40, 5, 3);
    // Leaves chunk (1, 0) allocated with only empty cells. Dropping the dirty flag next is what
    // hides it from the incremental pass, until the flag is set again by hand.
    layer->ClearTile(40, 5);
    layer->ClearDirtyFlag();
    layer->OptimizeIncremental();
    EXPECT_EQ(1, layer->NumActiveChunks());
    layer->GetChunk(1, 0)->set_dirty(true);
    layer->OptimizeIncremental();
    EXPECT_EQ(0, layer->NumActiveChunks());
}

TEST_F(pnroTileLayerTests, RawFlagHelpers)
{
    int32_t raw = 9;
    pnroTileLayer::SetRawTileFlag(raw, pnroTileFlags::FlipY, true);
    // The flag is added above the id: 9 | 0x02000000. Rotate90 then adds 0x04000000, which gives
    // 0x06000009.
    EXPECT_EQ(0x02000009, raw);
    pnroTileLayer::ToggleRawTileFlag(raw, pnroTileFlags::Rotate90);
    EXPECT_EQ(0x06000009, raw);
    pnroTileLayer::ToggleRawTileFlag(raw, pnroTileFlags::FlipY);
    pnroTileLayer::SetRawTileFlag(raw, pnroTileFlags::Rotate90, false);
    EXPECT_EQ(9, raw);
    // All bits of the top byte except the sign are set here, and none may leak into the id.
    EXPECT_EQ(9, pnroTileLayer::TileIdOf(0x7F000009));
    // The empty value has to be tested before masking, as the low 24 bits of -1 would read as id
    // 16777215.
    EXPECT_EQ(-1, pnroTileLayer::TileIdOf(-1));
    for (pnroTileFlags flag : {pnroTileFlags::FlipX, pnroTileFlags::FlipY, pnroTileFlags::Rotate90})
    {
        int32_t empty = -1;
        pnroTileLayer::SetRawTileFlag(empty, flag, true);
        pnroTileLayer::SetRawTileFlag(empty, flag, false);
        // Toggling is the risky call on an empty cell: flipping one bit of -1 would make a value
        // that is neither empty nor a real tile.
        pnroTileLayer::ToggleRawTileFlag(empty, flag);
        EXPECT_EQ(-1, empty);
        // A plain bit test would answer true here for every flag, because -1 has them all set.
        EXPECT_FALSE(pnroTileLayer::IsRawTileFlagSet(-1, flag));
        EXPECT_TRUE(pnroTileLayer::IsRawTileFlagSet(int32_t(flag) | 3, flag));
        EXPECT_FALSE(pnroTileLayer::IsRawTileFlagSet(3, flag));
    }
}

TEST_F(pnroTileLayerTests, CellsOutsideTheLayerReadEmptyAndIgnoreWrites)
{
    pnroTileLayer* layer = pnroTileLayer::New(0, 100, 60, 32, 32);
    // One real tile in the last cell gives the loop something to damage: the checks after it
    // expect still one active chunk, no dirty flag and an unchanged id 4.
    layer->SetTile(99, 59, 4);
    layer->ClearDirtyFlag();
    // (100, 0) lies inside chunk (3, 0)'s full-size cells, but outside the layer.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{100, 0}, std::pair{0, 60}, std::pair{1 << 20, 0}, std::pair{0, -1}})
    {
        // Each kind of write gets the same outside cell. For (100, 0) a check of the chunk index
        // alone would pass, as 100 / 32 = 3 is a valid column, so the cell must be compared with
        // the layer's width.
        layer->SetTile(x, y, 5);
        layer->SetRawTile(x, y, 5);
        layer->SetTileFlags(x, y, kFlipX);
        layer->ClearTile(x, y);
        EXPECT_EQ(-1, layer->GetTile(x, y)) << x << ", " << y;
        EXPECT_EQ(0, layer->GetTileFlags(x, y)) << x << ", " << y;
        EXPECT_EQ(-1, layer->GetRawTile(x, y)) << x << ", " << y;
        int32_t offset = 0;
        EXPECT_EQ(nullptr, layer->FindChunkAndCoordinate(x, y, offset)) << x << ", " << y;
    }
    EXPECT_EQ(1, layer->NumActiveChunks());
    for (pnroTileChunk* chunk : *layer->channel->chunks)
        EXPECT_FALSE(chunk->get_dirty());
    EXPECT_EQ(4, layer->GetTile(99, 59));
}

TEST_F(pnroTileLayerTests, ChunkGameDataIsOnlyLiveObjects)
{
    pnroTileChunk* chunk = pnroTileChunk::New();
    EXPECT_TRUE(chunk->IsEmpty());
    EXPECT_FALSE(chunk->HasGameData());
    TE::GameObject* object = TE::GameObject::New(PennaroTest::Text("chunk"));
    Tarnix::Collector::StoreReference(&chunk->chunkObject, object);
    EXPECT_TRUE(chunk->HasGameData());
    // Destroying the object does not null the chunk's pointer to it, so HasGameData has to ask
    // whether the object is live.
    TE::Object::DestroyImmediate(object);
    EXPECT_FALSE(chunk->HasGameData()) << "a destroyed object counts as none";
}

// Sizes read from stored data, under a 1 GiB heap: what would ask for gigabytes is refused with
// one exception naming the grid, before the request; the largest grids allowed are made.
TEST_F(pnroTileLayerTests, StoredSizesPastTheBoundsAreRefusedBeforeAllocating)
{
    // Holds the heap limit until the test ends, so an oversized request cannot quietly succeed.
    PennaroTest::HeapCap cap;
    const std::string refused = "System.ArgumentOutOfRangeException: ";
    // 46340 is the largest number whose square fits in int32_t, so the product is right and the
    // bound itself refuses it, not an overflow.
    EXPECT_EQ(refused + "pnroTileLayer: 46340 x 46340 chunks of 1 x 1 tiles are 2147395600 cells, more than the 1048576 a layer holds",
              Raised([] { pnroTileLayer::New(0, 46340, 46340, 1, 1); }));
    // This grid breaks both limits, being one chunk of 2147395600 cells. The chunk's own limit is
    // the one reported, so it is tested first.
    EXPECT_EQ(refused + "pnroTileLayer: a chunk of 46340 x 46340 tiles is 2147395600 cells, more than the 16384 one chunk mesh can index",
              Raised([] { pnroTileLayer::New(0, 46340, 46340, 46340, 46340); }));
    // One column too many: 1024 * 1024 = 1048576 cells is the limit, and this asks for 1024 more.
    EXPECT_EQ(refused + "pnroColorChannel: 1025 x 1024 chunks of 1 x 1 tiles are 1049600 cells, more than the 1048576 a layer holds",
              Raised([] { pnroColorChannel::New(1025, 1024, 1, 1); }));

    // A stored layer whose chunk size was changed after its chunks were made: the first write.
    pnroTileLayer* stored = pnroTileLayer::New(0, 64, 64, 32, 32);
    // Chunk storage is made on the first write, from the sizes held at that moment, so checking
    // them in New alone would not be enough.
    stored->chunkWidth = stored->chunkHeight = 46340;
    EXPECT_EQ(refused + "pnroTileLayer: a chunk of 46340 x 46340 tiles is 2147395600 cells, more than the 16384 one chunk mesh can index",
              Raised([&] { stored->SetTile(3, 3, 1); }));
    EXPECT_TRUE(stored->GetChunk(0, 0)->IsEmpty());
    pnroColorChannel* channel = pnroColorChannel::New(64, 64, 32, 32);
    channel->chunkWidth = -2;
    EXPECT_EQ(refused + "pnroColorChannel: a chunk of -2 x 32 tiles holds no cells", Raised([&] { channel->CreateChunks(); }));

    // Meets both limits exactly: 8 x 8 chunks of 128 * 128 = 16384 cells make 1048576.
    pnroTileLayer* widest = pnroTileLayer::New(0, 1024, 1024, 128, 128);
    EXPECT_EQ(64, widest->channel->chunks->Count());
    widest->SetTile(1023, 1023, 2);
    EXPECT_EQ(128 * 128, widest->GetChunk(7, 7)->tileIds->Count());
    EXPECT_EQ(1024 * 1024, pnroTileLayer::New(0, 1024, 1024, 1, 1)->channel->chunks->Count()) << "one chunk a cell, within the cap";
    EXPECT_TRUE(Errors().empty());
}

class pnroColorChannelTests : public PennaroTest::PennaroFixture
{
protected:
    // Reads the bytes as stored, without the conversion to float that GetColor makes, and widens
    // them to int for comparing.
    static std::vector<int> Bytes(pnroColorChunk* chunk, int32_t offset)
    {
        TE::Color32 c = (*chunk->colors)[offset];
        return {c.r, c.g, c.b, c.a};
    }
};

TEST_F(pnroColorChannelTests, AFreshChannelReadsWhite)
{
    pnroColorChannel* channel = pnroColorChannel::New(128, 128, 32, 32);
    EXPECT_TRUE(channel->IsEmpty());
    EXPECT_EQ(0, channel->NumActiveChunks());
    // The grid counts chunks, not corners: 128 / 32 = 4, although a row has 129 corners.
    EXPECT_EQ(4, channel->numColumns);
    EXPECT_EQ(4, channel->numRows);
    EXPECT_EQ(Color::GetWhite(), channel->GetColor(17, 100));
    // PeekChunk gives null for a chunk without storage, so the colour read above allocated
    // nothing.
    EXPECT_EQ(nullptr, channel->PeekChunk(0, 0));
}

TEST_F(pnroColorChannelTests, BorderCornersAreWrittenIntoEveryChunkSharingThem)
{
    const Color red = Color::GetRed();
    struct Case
    {
        int32_t x, y;
        std::vector<std::vector<int32_t>> writes; // column, row, offset
    };
    // A 32-tile chunk has 33 corners a side, so an offset is column + row * 33. Corner (32, 32) is
    // the last one of chunk (0, 0), at 32 + 32 * 33 = 1088, and the first of chunk (1, 1), at 0.
    // Corner (128, 128) has no chunk beyond it and is written once.
    const Case cases[] = {
        {32, 32, {{0, 0, 1088}, {1, 0, 1056}, {0, 1, 32}, {1, 1, 0}}},
        {0, 0, {{0, 0, 0}}},
        {128, 128, {{3, 3, 32 + 32 * 33}}},
        {32, 5, {{0, 0, 32 + 5 * 33}, {1, 0, 5 * 33}}},
        {5, 64, {{0, 1, 5 + 32 * 33}, {0, 2, 5}}},
    };
    for (const Case& c : cases)
    {
        // A new channel for each case, so that the active count belongs to this corner alone.
        pnroColorChannel* channel = pnroColorChannel::New(128, 128, 32, 32);
        channel->SetColor(c.x, c.y, red);
        EXPECT_EQ(int32_t(c.writes.size()), channel->NumActiveChunks()) << c.x << ", " << c.y;
        for (const std::vector<int32_t>& write : c.writes)
        {
            pnroColorChunk* chunk = channel->PeekChunk(write[0], write[1]);
            ASSERT_NE(nullptr, chunk);
            ASSERT_EQ(33 * 33, chunk->colors->Count());
            EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Bytes(chunk, write[2])) << c.x << ", " << c.y << " chunk " << write[0] << ", " << write[1];
            // Takes the corner before the written one, or offset 1 when there is none before it.
            EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Bytes(chunk, write[2] == 0 ? 1 : write[2] - 1)) << "the neighbour keeps white";
            EXPECT_TRUE(chunk->get_dirty());
        }
        EXPECT_EQ(red, channel->GetColor(c.x, c.y));
    }
}

TEST_F(pnroColorChannelTests, ReadsClampToTheLastChunkAndOutsideCornersAreIgnored)
{
    pnroColorChannel* channel = pnroColorChannel::New(128, 128, 32, 32);
    channel->SetColor(128, 5, Color::GetBlue());
    int32_t offset = -1;
    // 128 / 32 gives column 4, one past the end, so the lookup clamps to column 3 and the corner
    // becomes local column 128 - 96 = 32.
    EXPECT_EQ(channel->PeekChunk(3, 0), channel->FindChunkAndCoordinate(128, 5, offset)) << "the right border falls into the last column";
    EXPECT_EQ(32 + 5 * 33, offset);
    EXPECT_EQ(Color::GetBlue(), channel->GetColor(128, 5));
    EXPECT_EQ(Color::GetWhite(), channel->GetColor(127, 5));

    channel->ClearDirtyFlag();
    // Corner 128 is the last valid one, so 129 is the first outside.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{129, 0}, std::pair{0, 129}, std::pair{1 << 20, 3}, std::pair{3, -7}})
    {
        channel->SetColor(x, y, Color::GetRed());
        EXPECT_EQ(Color::GetWhite(), channel->GetColor(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(1, channel->NumActiveChunks());
    for (pnroColorChunk* chunk : *channel->chunks)
        EXPECT_FALSE(chunk->get_dirty());
}

TEST_F(pnroColorChannelTests, ClearAndOptimiseGiveStorageUp)
{
    pnroColorChannel* channel = pnroColorChannel::New(128, 128, 32, 32);
    // Neither corner lies on a border, so each fills one chunk: (1, 1) and (3, 0).
    channel->SetColor(40, 40, Color::GetRed());
    channel->SetColor(100, 3, Color::GetGreen());
    EXPECT_EQ(2, channel->NumActiveChunks());
    // Drops the storage and keeps the new colour for corners without any, which is why the reads
    // below give blue with no active chunk.
    channel->Clear(Color::GetBlue());
    EXPECT_EQ(0, channel->NumActiveChunks());
    for (auto [x, y] : {std::pair{40, 40}, std::pair{100, 3}, std::pair{0, 0}, std::pair{128, 128}})
        EXPECT_EQ(Color::GetBlue(), channel->GetColor(x, y));

    // A corner painted back to the clear colour leaves a chunk that optimising frees.
    channel->SetColor(5, 5, Color::GetRed());
    // The second write makes the chunk uniform but leaves it allocated; comparing it with the
    // clear colour is left to Optimize.
    channel->SetColor(5, 5, Color::GetBlue());
    EXPECT_EQ(1, channel->NumActiveChunks());
    channel->Optimize();
    EXPECT_EQ(0, channel->NumActiveChunks());
    channel->Delete();
    EXPECT_TRUE(channel->IsEmpty());
}

TEST_F(pnroColorChannelTests, ColoursAreStoredAsClampedTruncatedBytes)
{
    pnroColorChannel* channel = pnroColorChannel::New(128, 128, 32, 32);
    channel->SetColor(3, 4, Color{1.5f, -0.2f, 0.5f, 1.0f});
    // Channels are clamped to 0..1, scaled by 255 and cut: 0.5 * 255 = 127.5 is stored as 127,
    // where rounding would give 128.
    EXPECT_EQ((std::vector<int>{255, 0, 127, 255}), Bytes(channel->PeekChunk(0, 0), 3 + 4 * 33));
    const Color read = channel->GetColor(3, 4);
    EXPECT_EQ(1.0f, read.r);
    EXPECT_EQ(0.0f, read.g);
    EXPECT_FLOAT_EQ(127.0f / 255.0f, read.b);
    EXPECT_EQ(1.0f, read.a);
}
} // namespace PennaroTileLayerTest
