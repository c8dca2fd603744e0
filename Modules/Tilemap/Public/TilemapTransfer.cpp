// The tile map's stored form, and the repair that makes a loaded map consistent with itself.
#include "Modules/Tilemap/Public/Tilemap.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#define TRELM_LOG_SOURCE "Modules/Tilemap/Public/Tilemap"

namespace
{
    // Numerically the container flag is the field flag with bit 0 added, and the field flag
    // combined with kFlowMappingStyle gives 0xA00000.
    const uint32_t kTilemapFieldMetaFlag = 0x800000;
    const uint32_t kTilemapContainerMetaFlag = 0x800001;
    const uint32_t kFlowMappingStyle = 0x200000;

    // A cell as stored: "int3_storage" of three "int".
    struct StoredCell
    {
        int32_t x = 0, y = 0, z = 0;

        StoredCell() = default;
        explicit StoredCell(const Vector3Int& cell) : x(cell.x), y(cell.y), z(cell.z) {}
        Vector3Int ToCell() const { return Vector3Int(x, y, z); }

        static const char* GetTypeString() { return "int3_storage"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Components are stored as x, y, z; the order of whole cells (y, then x, then z) comes
            // from the map's comparator and not from here.
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
        }
    };

    // Holds copies of the cell and its record, so what a transfer does to a pair reaches the live
    // map only where TransferCellMap puts it back.
    template<class V>
    struct StoredCellPair
    {
        StoredCell first;
        V second;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first", kFlowMappingStyle);
            transfer.Transfer(second, "second");
        }
    };

    // A map is walked as the array of its pairs in cell order. A read rebuilds it (of two equal
    // cells the first wins); the reference remap writes the remapped records back.
    template<class V, class TransferFunction>
    void TransferCellMap(TransferFunction& transfer, Tilemap::CellMap<V>& map, const char* name)
    {
        dynamic_array<StoredCellPair<V>> pairs(kMemTempAlloc);
        pairs.reserve(map.size());
        for (auto& entry : map)
            pairs.push_back(StoredCellPair<V>{ StoredCell(entry.first), entry.second });
        MapField<StoredCellPair<V>> field{ &pairs };
        transfer.Transfer(field, name, kTilemapContainerMetaFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            // Cleared first because emplace never overwrites: a cell left from before the read
            // would win over the loaded one. The pairs may come in any order, as the map sorts
            // them; with (1,0,0) twice in the array, the later record is dropped.
            map.clear();
            for (StoredCellPair<V>& pair : pairs)
                map.emplace(pair.first.ToCell(), std::move(pair.second));
        }
        else if constexpr (!TransferFunction::kIsWriting)
        {
            // The map was not touched since the copies were made, so the i-th pair still belongs
            // to the i-th entry. Whole records move back, which preserves the runtime fields that
            // their Transfer skips.
            size_t i = 0;
            for (auto& entry : map)
                entry.second = std::move(pairs[i++].second);
        }
    }
}

// Gives the sprite list its memory label; the other members keep their header initialisers, so a
// new record is looping, has speed 0 and no current frame.
TileAnimationData::TileAnimationData() : m_AnimatedSprites(kMemDynamicArray) {}

template<class TransferFunction>
void Tile::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_TileIndex, "m_TileIndex");
    transfer.Transfer(m_TileSpriteIndex, "m_TileSpriteIndex");
    transfer.Transfer(m_TileMatrixIndex, "m_TileMatrixIndex");
    transfer.Transfer(m_TileColorIndex, "m_TileColorIndex");
    transfer.Transfer(m_ObjectToInstantiate, "m_ObjectToInstantiate");
    // The flags are stored as they stand and masked afterwards: 12 (8 and 4) is written as 12 and
    // becomes 4 once read. On a write the mask falls on the pair's copy, so the live tile goes on
    // showing its frame.
    transfer.Transfer(m_TileFlags, "m_TileFlags");
    // The animation frame is runtime state: a load never keeps it.
    m_TileFlags &= ~int32_t(kTileFlagAnimationFrame);
    transfer.Transfer(m_ColliderType, "m_ColliderType");
}

// lastUpdateTime, animationTime and currentFrame are not transferred, so playback progress is not
// part of the stored map.
template<class TransferFunction>
void TileAnimationData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AnimatedSprites, "m_AnimatedSprites");
    transfer.Align();
    transfer.Transfer(m_AnimationSpeed, "m_AnimationSpeed");
    transfer.Transfer(m_AnimationTimeOffset, "m_AnimationTimeOffset");
    transfer.Transfer(m_IsLooping, "m_IsLooping");
    // The bool before this takes a single byte; aligning here keeps the next record in the array
    // from starting at an odd offset.
    transfer.Align();
}

// One body serves reading, writing and the reference remap, so the fields come in the same order
// in each. RepairLoadedTiles runs on reads only and after the tiles and all four shared arrays,
// since it checks one against the other.
template<class TransferFunction>
void Tilemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferCellMap(transfer, m_Tiles, "m_Tiles");
    // The tiles read or written back have lost their frame flags.
    if constexpr (!TransferFunction::kIsWriting)
        ForgetAnimationFrames();
    TransferCellMap(transfer, m_AnimatedTiles, "m_AnimatedTiles");
    // The shared arrays are stored whole, free entries included, because tiles refer to them by
    // position: dropping a free entry 0 would leave index 1 naming the wrong entry.
    transfer.Transfer(m_TileAssetArray, "m_TileAssetArray", kTilemapContainerMetaFlag);
    transfer.Align();
    transfer.Transfer(m_TileSpriteArray, "m_TileSpriteArray", kTilemapContainerMetaFlag);
    transfer.Align();
    transfer.Transfer(m_TileMatrixArray, "m_TileMatrixArray", kTilemapContainerMetaFlag);
    transfer.Align();
    transfer.Transfer(m_TileColorArray, "m_TileColorArray", kTilemapContainerMetaFlag);
    transfer.Align();
    transfer.Transfer(m_AnimationFrameRate, "m_AnimationFrameRate", kTilemapFieldMetaFlag);
    transfer.Transfer(m_Color, "m_Color");
    // StoredCell gives both vectors the same stored type as the map keys. Copying them back
    // matters after a read and changes nothing on a write.
    StoredCell origin(m_Origin);
    StoredCell size(m_Size);
    transfer.Transfer(origin, "m_Origin", kTilemapFieldMetaFlag | kFlowMappingStyle);
    transfer.Transfer(size, "m_Size", kTilemapFieldMetaFlag | kFlowMappingStyle);
    m_Origin = origin.ToCell();
    m_Size = size.ToCell();
    transfer.Transfer(m_TileAnchor, "m_TileAnchor", kTilemapFieldMetaFlag | kFlowMappingStyle);
    transfer.Transfer(m_TileOrientation, "m_TileOrientation", kTilemapFieldMetaFlag);
    transfer.Align();
    transfer.Transfer(m_TileOrientationMatrix, "m_TileOrientationMatrix", kTilemapFieldMetaFlag);
    if constexpr (TransferFunction::kIsReading)
        RepairLoadedTiles();
}
TRELM_IMPLEMENT_SERIALIZE(Tilemap)

namespace
{
    // Resets the count but leaves the data. An entry that no tile names afterwards stays at count
    // 0 and is free for reuse.
    template<class T>
    void ZeroCounts(Tilemap::SharedArray<T>& array)
    {
        for (TilemapRefCountedData<T>& entry : array)
            entry.m_RefCount = 0;
    }

    // Counts one user of index; false when the index names no entry.
    template<class T>
    bool CountUser(Tilemap::SharedArray<T>& array, uint32_t index, bool noneAllowed)
    {
        // None is tested before the range: being 0xFFFFFFFF, it would fail the size check even
        // where a tile may go without an entry. In an array of two, indices 0 and 1 are counted
        // and 2 is refused.
        if (index == TilemapIndex::kNone)
            return noneAllowed;
        if (index >= array.size())
            return false;
        array[index].m_RefCount++;
        return true;
    }
}

// The stored counts are not trusted: they are rebuilt from the tiles. An index past its array
// would make a tile name an entry that is not there, so such a file is refused as a whole.
void Tilemap::RepairLoadedTiles()
{
    // Counting has to start from zero: three tiles with colour index 0 then give entry 0 a count
    // of 3, whatever number was stored.
    ZeroCounts(m_TileAssetArray);
    ZeroCounts(m_TileSpriteArray);
    ZeroCounts(m_TileMatrixArray);
    ZeroCounts(m_TileColorArray);
    bool valid = true;
    for (TileMap::value_type& entry : m_Tiles)
    {
        const Tile& tile = entry.second;
        // A tile must name an asset entry, while sprite, matrix and colour may be none. The chain
        // stops at the first bad index and leaves the counts half built, which does no harm
        // because the arrays are emptied below.
        valid = CountUser(m_TileAssetArray, tile.m_TileIndex, false) && CountUser(m_TileSpriteArray, tile.m_TileSpriteIndex, true)
            && CountUser(m_TileMatrixArray, tile.m_TileMatrixIndex, true) && CountUser(m_TileColorArray, tile.m_TileColorIndex, true);
        if (!valid)
            break;
    }
    if (valid)
        return;
    TRELM_ERROR_OBJECT(GetInstanceID(), "Tilemap data refused: a tile names an entry past its shared array; the tile map is left empty.");
    // Tiles and arrays go together, so no index outlives its array, and the bounds return to those
    // of an empty map. Frame rate, colour, anchor and orientation stay as read.
    m_Tiles.clear();
    m_AnimatedTiles.clear();
    m_TileAssetArray.clear_dealloc();
    m_TileSpriteArray.clear_dealloc();
    m_TileMatrixArray.clear_dealloc();
    m_TileColorArray.clear_dealloc();
    m_Origin = Vector3Int(0, 0, 0);
    m_Size = Vector3Int(0, 0, 1);
}
