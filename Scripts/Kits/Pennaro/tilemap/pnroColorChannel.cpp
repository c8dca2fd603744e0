/*
 * Stores a tile map's corner colours in lazily filled chunks. A write goes through SetColor, which
 * makes the chunk records if there are none and lets StoreInChunk allocate, fill and mark each
 * chunk that shares the corner. A read goes through FindChunkAndCoordinate and falls back to
 * clearColor where nothing is allocated. Clear and Optimize release chunks that hold nothing but
 * the clear colour, so clearColor must be current before either compares against it.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"

#include <algorithm>
#include <limits>

namespace Pennaro
{
using Tarnix::Collector;
using ColorList = Tarnix::List<TE::Color32>;

namespace ColorChannelParts
{
// Compares stored bytes, so two float colours that round to the same bytes count as equal.
bool SameBytes(TE::Color32 a, TE::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace ColorChannelParts

void pnroColorChunk::Ctor()
{
    Collector::StoreReference(&colors, ColorList::New());
}

pnroColorChunk* pnroColorChunk::New()
{
    auto* chunk = static_cast<pnroColorChunk*>(StaticClass()->NewObject());
    chunk->Ctor();
    return chunk;
}

// A null list and an empty one both mean that no colours are allocated and the corners read as the
// clear colour.
bool pnroColorChunk::IsEmpty()
{
    return colors == nullptr || colors->Count() == 0;
}

void pnroColorChannel::Ctor()
{
    clearColor = TE::Color::GetWhite();
    Collector::StoreReference(&chunks, Tarnix::List<pnroColorChunk*>::New());
}

pnroColorChannel* pnroColorChannel::New(int32_t width, int32_t height, int32_t newChunkWidth, int32_t newChunkHeight)
{
    auto* channel = static_cast<pnroColorChannel*>(StaticClass()->NewObject());
    channel->Ctor();
    channel->Create(width, height, newChunkWidth, newChunkHeight);
    return channel;
}

// Existing records are laid out for the old grid, so they are dropped together with their colours;
// the clear colour stays.
void pnroColorChannel::Create(int32_t width, int32_t height, int32_t newChunkWidth, int32_t newChunkHeight)
{
    numColumns = TileGrid::ChunkCount(width, newChunkWidth);
    numRows = TileGrid::ChunkCount(height, newChunkHeight);
    TileGrid::Require("pnroColorChannel", TileGrid::GridRefusal(numColumns, numRows, newChunkWidth, newChunkHeight));
    Collector::StoreReference(&chunks, Tarnix::List<pnroColorChunk*>::New());
    chunkWidth = newChunkWidth;
    chunkHeight = newChunkHeight;
}

// Tells whether there are chunk records, not whether there are colours: after Optimize has
// released every chunk this is still false, while NumActiveChunks gives 0.
bool pnroColorChannel::IsEmpty()
{
    return chunks == nullptr || chunks->Count() == 0;
}

void pnroColorChannel::CreateChunks()
{
    // The sizes are public fields that can change without Create, so they are checked again before
    // the count is multiplied out.
    TileGrid::Require("pnroColorChannel", TileGrid::GridRefusal(numColumns, numRows, chunkWidth, chunkHeight));
    const int32_t count = std::max(numColumns, 0) * std::max(numRows, 0);
    // Records are made for the whole grid at once, without colours: 3 columns and 2 rows give 6.
    // The list is stored once it is full and replaces any earlier one.
    auto* made = Tarnix::List<pnroColorChunk*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        made->Add(pnroColorChunk::New());
    Collector::StoreReference(&chunks, made);
}

pnroColorChunk* pnroColorChannel::PeekChunk(int32_t column, int32_t row)
{
    if (IsEmpty() || column < 0 || row < 0 || column >= numColumns || row >= numRows)
        return nullptr;
    // Records lie row by row: with 3 columns, column 1 of row 2 is at 1 + 2 * 3 = 7. The sum is
    // taken in 64 bits so the product cannot overflow first.
    return (*chunks)[TileGrid::Index(column + int64_t(row) * numColumns)];
}

// Unlike PeekChunk, this allocates the chunk's colours, so even a caller that just looks makes the
// chunk active.
pnroColorChunk* pnroColorChannel::GetChunk(int32_t column, int32_t row)
{
    pnroColorChunk* chunk = PeekChunk(column, row);
    if (chunk != nullptr)
        InitChunk(chunk);
    return chunk;
}

void pnroColorChannel::InitChunk(pnroColorChunk* chunk)
{
    if (chunk == nullptr)
        RaiseNullReference();
    // A chunk that already has colours is left alone; filling it again would wipe what was
    // written.
    if (!chunk->IsEmpty())
        return;
    TileGrid::Require("pnroColorChannel", TileGrid::ChunkRefusal(chunkWidth, chunkHeight));
    // A corner at each end of a chunk's rows and columns.
    const int32_t count = (chunkWidth + 1) * (chunkHeight + 1);
    // Every corner starts as the clear colour, so allocating a chunk for one write does not change
    // how its other corners read.
    const TE::Color32 clear = TE::ToColor32(clearColor);
    ColorList* made = ColorList::New(count);
    for (int32_t i = 0; i < count; ++i)
        made->Add(clear);
    Collector::StoreReference(&chunk->colors, made);
}

bool pnroColorChannel::HoldsCorner(int32_t x, int32_t y)
{
    if (chunkWidth <= 0 || chunkHeight <= 0 || numColumns <= 0 || numRows <= 0)
        return false;
    // The upper bounds are inclusive because there is one more corner than tiles: 2 columns of 4
    // tiles hold x from 0 to 8. The limit is that of the whole chunk grid.
    return x >= 0 && y >= 0 && int64_t(x) <= int64_t(numColumns) * chunkWidth && int64_t(y) <= int64_t(numRows) * chunkHeight;
}

pnroColorChunk* pnroColorChannel::FindChunkAndCoordinate(int32_t x, int32_t y, int32_t& offset)
{
    if (IsEmpty() || !HoldsCorner(x, y))
        return nullptr;
    // Without the clamp the last corner would fall past the grid: with 2 columns of 4, x = 8
    // divides to column 2, is pulled back to 1 and gets the local place 4. A corner on an inner
    // border, such as x = 4, is read from the chunk to its right.
    const int32_t column = std::clamp(x / chunkWidth, 0, numColumns - 1);
    const int32_t row = std::clamp(y / chunkHeight, 0, numRows - 1);
    // Each row has chunkWidth + 1 corners. With chunks of 4 x 4, corner (5, 2) is in column 1 at
    // (5 - 4) + 2 * 5 = 11. The offset is written only when the corner is inside the grid.
    offset = TileGrid::Index((x - int64_t(column) * chunkWidth) + (y - int64_t(row) * chunkHeight) * (int64_t(chunkWidth) + 1));
    return PeekChunk(column, row);
}

TE::Color pnroColorChannel::GetColor(int32_t x, int32_t y)
{
    int32_t offset = 0;
    pnroColorChunk* chunk = FindChunkAndCoordinate(x, y, offset);
    // Reading never allocates. The fallback is the float clear colour, whereas a stored colour
    // comes back from its bytes.
    if (chunk == nullptr || chunk->IsEmpty())
        return clearColor;
    return TE::ToColor((*chunk->colors)[offset]);
}

void pnroColorChannel::StoreInChunk(int32_t column, int32_t row, int32_t x, int32_t y, TE::Color32 color)
{
    // GetChunk allocates the colours, which the indexing below relies on.
    pnroColorChunk* chunk = GetChunk(column, row);
    if (chunk == nullptr)
        return;
    (*chunk->colors)[TileGrid::Index((x - int64_t(column) * chunkWidth) + (y - int64_t(row) * chunkHeight) * (int64_t(chunkWidth) + 1))] = color;
    chunk->dirty = true;
}

void pnroColorChannel::SetColor(int32_t x, int32_t y, TE::Color color)
{
    // Comes first so that a write outside the grid creates no records, and so that the divisions
    // below have positive chunk sizes.
    if (!HoldsCorner(x, y))
        return;
    if (IsEmpty())
        CreateChunks();
    // A corner on a chunk border goes first into the chunk to its lower left.
    const int32_t column = std::max(x - 1, 0) / chunkWidth;
    // With chunks of 4 x 4, corner (4, 4) starts in chunk (0, 0) because 3 / 4 is 0, and then goes
    // to the right, upper and diagonal neighbours too. Corner (5, 4) starts in column 1 and has
    // just the upper neighbour.
    const int32_t row = std::max(y - 1, 0) / chunkHeight;
    const TE::Color32 stored = TE::ToColor32(color);
    StoreInChunk(column, row, x, y, stored);
    // Zero also divides evenly but belongs to the first chunk alone, so it is excluded. At the
    // grid's far edge there is no next column to write to.
    const bool right = x != 0 && x % chunkWidth == 0 && column + 1 < numColumns;
    const bool up = y != 0 && y % chunkHeight == 0 && row + 1 < numRows;
    if (right)
        StoreInChunk(column + 1, row, x, y, stored);
    if (up)
        StoreInChunk(column, row + 1, x, y, stored);
    if (right && up)
        StoreInChunk(column + 1, row + 1, x, y, stored);
}

// Overwrites the colours in place and keeps the list; OptimizeChunk is what releases it.
void pnroColorChannel::ClearChunk(pnroColorChunk* chunk)
{
    if (chunk == nullptr)
        RaiseNullReference();
    if (chunk->colors == nullptr)
        return;
    const TE::Color32 clear = TE::ToColor32(clearColor);
    for (int32_t i = 0; i < chunk->colors->Count(); ++i)
        (*chunk->colors)[i] = clear;
}

void pnroColorChannel::Clear(TE::Color color)
{
    // Set first, because both the fill and the comparison in Optimize take their colour from here.
    clearColor = color;
    if (chunks != nullptr)
        for (pnroColorChunk* chunk : *chunks)
            ClearChunk(chunk);
    Optimize();
}

// A single differing corner keeps the whole chunk allocated. Otherwise the list is swapped for an
// empty one, and reads give the clear colour as before.
void pnroColorChannel::OptimizeChunk(pnroColorChunk* chunk)
{
    if (chunk == nullptr)
        RaiseNullReference();
    if (chunk->colors == nullptr)
        return;
    const TE::Color32 clear = TE::ToColor32(clearColor);
    for (int32_t i = 0; i < chunk->colors->Count(); ++i)
        if (!ColorChannelParts::SameBytes((*chunk->colors)[i], clear))
            return;
    Collector::StoreReference(&chunk->colors, ColorList::New());
}

void pnroColorChannel::Optimize()
{
    if (chunks != nullptr)
        for (pnroColorChunk* chunk : *chunks)
            OptimizeChunk(chunk);
}

// Drops the records but keeps the sizes and the clear colour, so the next SetColor can build the
// grid again.
void pnroColorChannel::Delete()
{
    Collector::StoreReference(&chunks, Tarnix::List<pnroColorChunk*>::New());
}

void pnroColorChannel::ClearDirtyFlag()
{
    if (chunks != nullptr)
        for (pnroColorChunk* chunk : *chunks)
            if (chunk != nullptr)
                chunk->dirty = false;
}

// Counts chunks with allocated colours, whatever those colours are; one filled by GetChunk alone
// counts as well.
int32_t pnroColorChannel::NumActiveChunks()
{
    int32_t active = 0;
    if (chunks != nullptr)
        for (pnroColorChunk* chunk : *chunks)
            if (chunk != nullptr && !chunk->IsEmpty())
                ++active;
    return active;
}

void RegisterColorChannel(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroColorChunk>(game, "", "pnroColorChunk", kRecord)
        .Field("dirty", &pnroColorChunk::dirty, FieldAttributes::Private)
        .Field("colors", &pnroColorChunk::colors)
        .Constructor<&pnroColorChunk::Ctor>()
        .Method("get_dirty", &pnroColorChunk::get_dirty, RH::kAccessor)
        .Method("set_dirty", &pnroColorChunk::set_dirty, RH::kAccessor)
        .Method("IsEmpty", &pnroColorChunk::IsEmpty);
    using Self = pnroColorChannel;
    // Out(2) marks the third parameter of FindChunkAndCoordinate, the offset, as an output.
    // HoldsCorner and StoreInChunk are left unregistered and stay internal to the class.
    ClassBuilder<Self>(game, "", "pnroColorChannel", kRecord)
        .Field("clearColor", &Self::clearColor)
        .Field("chunks", &Self::chunks)
        .Field("numColumns", &Self::numColumns)
        .Field("numRows", &Self::numRows)
        .Field("chunkWidth", &Self::chunkWidth)
        .Field("chunkHeight", &Self::chunkHeight)
        .Constructor<&Self::Ctor>()
        .Method("Create", &Self::Create)
        .Method("IsEmpty", &Self::IsEmpty)
        .Method("CreateChunks", &Self::CreateChunks)
        .Method("PeekChunk", &Self::PeekChunk)
        .Method("GetChunk", &Self::GetChunk)
        .Method("InitChunk", &Self::InitChunk)
        .Method("FindChunkAndCoordinate", &Self::FindChunkAndCoordinate)
        .Out(2)
        .Method("GetColor", &Self::GetColor)
        .Method("SetColor", &Self::SetColor)
        .Method("ClearChunk", &Self::ClearChunk)
        .Method("Clear", &Self::Clear)
        .Method("OptimizeChunk", &Self::OptimizeChunk)
        .Method("Optimize", &Self::Optimize)
        .Method("Delete", &Self::Delete)
        .Method("ClearDirtyFlag", &Self::ClearDirtyFlag)
        .Method("NumActiveChunks", &Self::NumActiveChunks);
}
} // namespace Pennaro
