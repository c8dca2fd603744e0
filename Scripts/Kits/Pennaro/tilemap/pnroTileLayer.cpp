/*
 * Stores a tile layer as a row-major grid of chunks and gives the cell reads and writes, the
 * clean-up of what a build made, and the registration of these types with the scripting runtime. A
 * cell access is bounds-checked, turned into a chunk and an offset, and then reads or writes one
 * raw value that packs sprite id and flags. Writes create the chunk's storage on demand and set
 * its dirty flag; the optimize passes take the storage back once all its cells are empty. Init
 * must have set the sizes and the chunk list before cells can be used.
 */
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"

namespace Pennaro
{
using Tarnix::Collector;

// Both lists start empty but not null. An empty tileIds list is the mark of a chunk without
// storage.
void pnroTileChunk::Ctor()
{
    Collector::StoreReference(&tileIds, TileIdList::New());
    Collector::StoreReference(&edgeColliders, Tarnix::List<TE::EdgeCollider2D*>::New());
}

pnroTileChunk* pnroTileChunk::New()
{
    auto* chunk = static_cast<pnroTileChunk*>(StaticClass()->NewObject());
    chunk->Ctor();
    return chunk;
}

// Asks about storage, not about tiles: a chunk whose cells have all been cleared is not empty
// until OptimizeChunk has run on it.
bool pnroTileChunk::IsEmpty()
{
    return tileIds == nullptr || tileIds->Count() == 0;
}

// The objects count only while they are live, but the edge list counts by its length, so entries
// whose colliders are already destroyed still call for a clean-up.
bool pnroTileChunk::HasGameData()
{
    return IsLive(chunkObject) || IsLive(renderMesh) || IsLive(meshCollider) || IsLive(colliderMesh) ||
           (edgeColliders != nullptr && edgeColliders->Count() > 0);
}

void pnroTileChunk::DestroyGameData(pnroTileMap* map)
{
    if (IsLive(renderMesh))
        map->DestroyMesh(renderMesh);
    if (IsLive(chunkObject))
        pnroUtil::DestroyImmediate(chunkObject);
    // Cleared even when the objects were already dead, so that no stale reference stays behind.
    Collector::StoreReference(&renderMesh, nullptr);
    Collector::StoreReference(&chunkObject, nullptr);
    DestroyColliderData(map);
}

// Can run again at once: the second call finds null references and an empty list.
void pnroTileChunk::DestroyColliderData(pnroTileMap* map)
{
    if (IsLive(colliderMesh))
        map->DestroyMesh(colliderMesh);
    // The 3-D collider's own shared mesh is not reachable without a 3-D physics class; the
    // collider mesh the kit made is the one destroyed above.
    if (IsLive(meshCollider))
        pnroUtil::DestroyImmediate(meshCollider);
    Collector::StoreReference(&colliderMesh, nullptr);
    Collector::StoreReference(&meshCollider, nullptr);
    if (edgeColliders == nullptr)
        return;
    // Taken out of the list first: a destroyed collider's callbacks may reach this chunk.
    Tarnix::List<TE::EdgeCollider2D*>* colliders = edgeColliders;
    // A callback that looks at the chunk now sees an empty list, and the loop below walks a list
    // that the chunk no longer holds.
    Collector::StoreReference(&edgeColliders, Tarnix::List<TE::EdgeCollider2D*>::New());
    for (int32_t i = 0; i < colliders->Count(); ++i)
        pnroUtil::DestroyImmediate((*colliders)[i]);
}

void pnroTileChannel::Ctor()
{
    Collector::StoreReference(&chunks, Tarnix::List<pnroTileChunk*>::New());
}

void pnroTileLayer::Ctor()
{
    auto* made = static_cast<pnroTileChannel*>(pnroTileChannel::StaticClass()->NewObject());
    made->Ctor();
    Collector::StoreReference(&channel, made);
}

pnroTileLayer* pnroTileLayer::New(int32_t hash, int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight)
{
    auto* layer = static_cast<pnroTileLayer*>(StaticClass()->NewObject());
    layer->Ctor();
    layer->Init(hash, width, height, chunkWidth, chunkHeight);
    return layer;
}

// Replaces all chunk records without destroying the scene objects and meshes that old ones refer
// to; on a layer already built, DestroyGameData has to come first.
void pnroTileLayer::Init(int32_t newHash, int32_t newWidth, int32_t newHeight, int32_t newChunkWidth, int32_t newChunkHeight)
{
    hash = newHash;
    width = newWidth;
    height = newHeight;
    chunkWidth = newChunkWidth;
    chunkHeight = newChunkHeight;
    // A part-filled last chunk counts as a whole one: a width of 33 with chunks 32 wide gives 2
    // columns.
    numColumns = TileGrid::ChunkCount(width, chunkWidth);
    numRows = TileGrid::ChunkCount(height, chunkHeight);
    // The counts are checked before they are multiplied and before that many records are made.
    TileGrid::Require("pnroTileLayer", TileGrid::GridRefusal(numColumns, numRows, chunkWidth, chunkHeight));
    const int32_t count = numColumns * numRows;
    auto* chunks = Tarnix::List<pnroTileChunk*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        chunks->Add(pnroTileChunk::New());
    // Covers a layer whose Ctor has not run. The finished list is stored last, so the channel does
    // not hold a half-filled one.
    if (channel == nullptr)
        Ctor();
    Collector::StoreReference(&channel->chunks, chunks);
}

int32_t pnroTileLayer::TileIdOf(int32_t raw)
{
    return raw == kEmptyTile ? kEmptyTile : raw & kTileIdMask;
}

// The empty value -1 has all bits set, so without the first test an empty cell would seem to carry
// every flag.
bool pnroTileLayer::IsRawTileFlagSet(int32_t raw, pnroTileFlags flag)
{
    return raw != kEmptyTile && (raw & static_cast<int32_t>(flag)) != 0;
}

// Sprite 5 with FlipX switched on becomes 0x01000005, and switching it off gives 5 again. Clearing
// a bit of -1 would turn an empty cell into a tile, hence the early return.
void pnroTileLayer::SetRawTileFlag(int32_t& raw, pnroTileFlags flag, bool on)
{
    if (raw == kEmptyTile)
        return;
    raw = on ? raw | static_cast<int32_t>(flag) : raw & ~static_cast<int32_t>(flag);
}

void pnroTileLayer::ToggleRawTileFlag(int32_t& raw, pnroTileFlags flag)
{
    if (raw != kEmptyTile)
        raw ^= static_cast<int32_t>(flag);
}

bool pnroTileLayer::IsEmpty()
{
    return channel == nullptr || channel->chunks == nullptr || channel->chunks->Count() == 0;
}

// Row by row: with 3 columns, column 1 of row 2 is index 7. Only the combined index is formed, so
// the column must be below numColumns; column 3 of row 0 would name the first chunk of row 1. The
// sum is 64-bit so that the product cannot overflow before Index takes it.
pnroTileChunk* pnroTileLayer::GetChunk(int32_t column, int32_t row)
{
    if (channel == nullptr || channel->chunks == nullptr)
        RaiseNullReference();
    return (*channel->chunks)[TileGrid::Index(column + int64_t(row) * numColumns)];
}

TileIdList* pnroTileLayer::GetChunkTileIds(int32_t column, int32_t row)
{
    return GetChunk(column, row)->tileIds;
}

// The chunk sizes are tested too, because the caller divides by them.
bool pnroTileLayer::Contains(int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < width && y < height && chunkWidth > 0 && chunkHeight > 0;
}

// With 32 x 32 chunks, cell (37, 5) is in column 1, row 0, at offset 5 + 5 * 32 = 165. The offset
// is left untouched when null is returned.
pnroTileChunk* pnroTileLayer::FindChunkAndCoordinate(int32_t x, int32_t y, int32_t& offset)
{
    if (!Contains(x, y))
        return nullptr;
    const int32_t column = x / chunkWidth;
    const int32_t row = y / chunkHeight;
    offset = TileGrid::Index((x - column * chunkWidth) + int64_t(y - row * chunkHeight) * chunkWidth);
    return GetChunk(column, row);
}

// True means that the chunk has storage; the value may still be -1, so callers test for both.
bool pnroTileLayer::GetRawTileValue(int32_t x, int32_t y, int32_t& raw)
{
    int32_t offset = 0;
    pnroTileChunk* chunk = FindChunkAndCoordinate(x, y, offset);
    if (chunk == nullptr || chunk->IsEmpty())
        return false;
    raw = (*chunk->tileIds)[offset];
    return true;
}

int32_t pnroTileLayer::GetTile(int32_t x, int32_t y)
{
    int32_t raw = kEmptyTile;
    return GetRawTileValue(x, y, raw) && raw != kEmptyTile ? raw & kTileIdMask : kEmptyTile;
}

int32_t pnroTileLayer::GetTileFlags(int32_t x, int32_t y)
{
    int32_t raw = kEmptyTile;
    return GetRawTileValue(x, y, raw) && raw != kEmptyTile ? raw & kTileFlagMask : 0;
}

// The result of the read can be ignored, because raw keeps its -1 when there is no value.
int32_t pnroTileLayer::GetRawTile(int32_t x, int32_t y)
{
    int32_t raw = kEmptyTile;
    GetRawTileValue(x, y, raw);
    return raw;
}

// Any write inside the layer marks the chunk dirty, even one that repeats the old value. Writing
// -1 also makes storage if there was none.
void pnroTileLayer::SetRawTile(int32_t x, int32_t y, int32_t raw)
{
    int32_t offset = 0;
    pnroTileChunk* chunk = FindChunkAndCoordinate(x, y, offset);
    if (chunk == nullptr)
        return;
    InitChunk(chunk);
    (*chunk->tileIds)[offset] = raw;
    chunk->dirty = true;
}

// Sprite 7 over 0x01000003 gives 0x01000007. An id of -1 needs no case of its own, since -1
// combined with any flags is still -1.
void pnroTileLayer::SetTile(int32_t x, int32_t y, int32_t id)
{
    int32_t old = kEmptyTile;
    if (GetRawTileValue(x, y, old) && old != kEmptyTile)
        SetRawTile(x, y, id | (old & kTileFlagMask));
    else
        SetRawTile(x, y, id);
}

// Replaces all the flags and does not add to them: 0x01000000 on 0x04000005 gives 0x01000005. The
// argument may use bits 24 to 31 only, as lower bits would mix into the sprite id.
void pnroTileLayer::SetTileFlags(int32_t x, int32_t y, int32_t flags)
{
    int32_t old = kEmptyTile;
    if (GetRawTileValue(x, y, old) && old != kEmptyTile)
        SetRawTile(x, y, flags | (old & kTileIdMask));
}

void pnroTileLayer::ClearTile(int32_t x, int32_t y)
{
    SetTile(x, y, kEmptyTile);
}

// Leaves a chunk that already has storage alone, so it can be called before each write.
void pnroTileLayer::InitChunk(pnroTileChunk* chunk)
{
    if (chunk == nullptr)
        RaiseNullReference();
    if (!chunk->IsEmpty())
        return;
    TileGrid::Require("pnroTileLayer", TileGrid::ChunkRefusal(chunkWidth, chunkHeight));
    // Chunks at the layer's edge get full storage as well, because offsets count chunkWidth cells
    // to a row everywhere.
    const int32_t count = chunkWidth * chunkHeight;
    TileIdList* ids = TileIdList::New(count);
    // Zero is a valid sprite id, so new cells must be filled with -1.
    for (int32_t i = 0; i < count; ++i)
        ids->Add(kEmptyTile);
    Collector::StoreReference(&chunk->tileIds, ids);
}

// Stops at the first cell that holds a tile. The dirty flag stays as it is, so the change can
// still be seen afterwards.
void pnroTileLayer::OptimizeChunk(pnroTileChunk* chunk)
{
    if (chunk == nullptr)
        RaiseNullReference();
    if (chunk->tileIds == nullptr)
        return;
    for (int32_t i = 0; i < chunk->tileIds->Count(); ++i)
        if ((*chunk->tileIds)[i] != kEmptyTile)
            return;
    Collector::StoreReference(&chunk->tileIds, TileIdList::New());
}

void pnroTileLayer::Optimize()
{
    if (IsEmpty())
        return;
    for (pnroTileChunk* chunk : *channel->chunks)
        OptimizeChunk(chunk);
}

// Looks at dirty chunks only, so it has to run before ClearDirtyFlag. Null records are skipped
// here, while Optimize raises on them.
void pnroTileLayer::OptimizeIncremental()
{
    if (IsEmpty())
        return;
    for (pnroTileChunk* chunk : *channel->chunks)
        if (chunk != nullptr && chunk->dirty)
            OptimizeChunk(chunk);
}

void pnroTileLayer::ClearDirtyFlag()
{
    if (IsEmpty())
        return;
    for (pnroTileChunk* chunk : *channel->chunks)
        if (chunk != nullptr)
            chunk->dirty = false;
}

// Counts chunks with storage, including those whose cells are all empty but which have not been
// optimized yet.
int32_t pnroTileLayer::NumActiveChunks()
{
    int32_t active = 0;
    if (!IsEmpty())
        for (pnroTileChunk* chunk : *channel->chunks)
            if (chunk != nullptr && !chunk->IsEmpty())
                ++active;
    return active;
}

void pnroTileLayer::DestroyGameData(pnroTileMap* map)
{
    if (IsEmpty())
        return;
    // By index over the list as it stands: a destroyed object's callbacks may replace it.
    for (int32_t i = 0; channel != nullptr && channel->chunks != nullptr && i < channel->chunks->Count(); ++i)
    {
        pnroTileChunk* chunk = (*channel->chunks)[i];
        if (chunk == nullptr || !chunk->HasGameData())
            continue;
        // The colliders go while their chunk object is still alive. The second call repeats this
        // step, finds nothing left, and removes the render mesh and the object.
        chunk->DestroyColliderData(map);
        chunk->DestroyGameData(map);
    }
}

void pnroTileIdList::Ctor()
{
    Collector::StoreReference(&ids, TileIdList::New());
}

// Out(2) marks the third parameter, counted from zero, as an output: the offset or the raw value
// that the native method takes by reference.
void RegisterTileLayer(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroTileFlags>(game, "", "pnroTileFlags");
    ClassBuilder<pnroTileChunk>(game, "", "pnroTileChunk", kRecord)
        .Field("dirty", &pnroTileChunk::dirty, FieldAttributes::Private)
        .Field("tileIds", &pnroTileChunk::tileIds)
        .Field("chunkObject", &pnroTileChunk::chunkObject)
        .Field("renderMesh", &pnroTileChunk::renderMesh)
        .Field("meshCollider", &pnroTileChunk::meshCollider)
        .Field("colliderMesh", &pnroTileChunk::colliderMesh)
        .Field("edgeColliders", &pnroTileChunk::edgeColliders)
        .Constructor<&pnroTileChunk::Ctor>()
        .Method("get_dirty", &pnroTileChunk::get_dirty, RH::kAccessor)
        .Method("set_dirty", &pnroTileChunk::set_dirty, RH::kAccessor)
        .Method("IsEmpty", &pnroTileChunk::IsEmpty)
        .Method("HasGameData", &pnroTileChunk::HasGameData);
    ClassBuilder<pnroTileChannel>(game, "", "pnroTileChannel", kRecord)
        .Field("chunks", &pnroTileChannel::chunks)
        .Constructor<&pnroTileChannel::Ctor>();
    using Layer = pnroTileLayer;
    ClassBuilder<Layer>(game, "", "pnroTileLayer", kRecord)
        .Field("hash", &Layer::hash)
        .Field("channel", &Layer::channel)
        .Field("width", &Layer::width)
        .Field("height", &Layer::height)
        .Field("numColumns", &Layer::numColumns)
        .Field("numRows", &Layer::numRows)
        .Field("chunkWidth", &Layer::chunkWidth)
        .Field("chunkHeight", &Layer::chunkHeight)
        .Field("layerObject", &Layer::layerObject)
        .Constructor<&Layer::Ctor>()
        .Method("Init", &Layer::Init)
        .Method("TileIdOf", &Layer::TileIdOf)
        .Method("IsRawTileFlagSet", &Layer::IsRawTileFlagSet)
        .Method("SetRawTileFlag", &Layer::SetRawTileFlag)
        .Method("ToggleRawTileFlag", &Layer::ToggleRawTileFlag)
        .Method("IsEmpty", &Layer::IsEmpty)
        .Method("GetChunk", &Layer::GetChunk)
        .Method("GetChunkTileIds", &Layer::GetChunkTileIds)
        .Method("FindChunkAndCoordinate", &Layer::FindChunkAndCoordinate)
        .Out(2)
        .Method("GetRawTileValue", &Layer::GetRawTileValue)
        .Out(2)
        .Method("GetTile", &Layer::GetTile)
        .Method("GetTileFlags", &Layer::GetTileFlags)
        .Method("GetRawTile", &Layer::GetRawTile)
        .Method("SetRawTile", &Layer::SetRawTile)
        .Method("SetTile", &Layer::SetTile)
        .Method("SetTileFlags", &Layer::SetTileFlags)
        .Method("ClearTile", &Layer::ClearTile)
        .Method("InitChunk", &Layer::InitChunk)
        .Method("OptimizeChunk", &Layer::OptimizeChunk)
        .Method("Optimize", &Layer::Optimize)
        .Method("OptimizeIncremental", &Layer::OptimizeIncremental)
        .Method("ClearDirtyFlag", &Layer::ClearDirtyFlag)
        .Method("NumActiveChunks", &Layer::NumActiveChunks);
    ClassBuilder<pnroTileIdList>(game, "", "pnroTileIdList", kRecord)
        .Field("ids", &pnroTileIdList::ids)
        .Constructor<&pnroTileIdList::Ctor>();
}

// Extends the classes that RegisterTileLayer has built, so it must run after it.
void RegisterTileLayerMapMethods(Tarnix::Image*)
{
    using Tarnix::ClassBuilder;
    ClassBuilder<pnroTileChunk>::Extend(pnroTileChunk::StaticClass())
        .Method("DestroyGameData", &pnroTileChunk::DestroyGameData)
        .Method("DestroyColliderData", &pnroTileChunk::DestroyColliderData);
    ClassBuilder<pnroTileLayer>::Extend(pnroTileLayer::StaticClass()).Method("DestroyGameData", &pnroTileLayer::DestroyGameData);
}
} // namespace Pennaro
