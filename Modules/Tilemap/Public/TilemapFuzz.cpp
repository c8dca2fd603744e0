// libFuzzer target: a tile map read from stored bytes by both readers. Whatever the bytes, the
// loaded map keeps its sharing invariant: every tile index names an entry of its array (or none)
// and every count equals the number of tiles naming the entry. Then a colour is set on every
// tile, exercising the shared arrays. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Grid/GridModule.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    template<class T>
    void CheckUsers(const Tilemap::SharedArray<T>& array, const Tilemap& tilemap, uint32_t Tile::*index, bool noneAllowed)
    {
        dynamic_array<uint32_t> users(kMemTempAlloc);
        users.resize_initialized(array.size(), 0u);
        for (const auto& entry : tilemap.GetTiles())
        {
            const uint32_t i = entry.second.*index;
            if (i == TilemapIndex::kNone && noneAllowed)
                continue;
            if (i >= array.size())
                __builtin_trap();
            users[i]++;
        }
        for (size_t i = 0; i < array.size(); ++i)
            if (users[i] != array[i].m_RefCount)
                __builtin_trap();
    }

    void CheckLoaded(Tilemap& tilemap)
    {
        CheckUsers(tilemap.GetTileAssetArray(), tilemap, &Tile::m_TileIndex, false);
        CheckUsers(tilemap.GetTileSpriteArray(), tilemap, &Tile::m_TileSpriteIndex, true);
        CheckUsers(tilemap.GetTileMatrixArray(), tilemap, &Tile::m_TileMatrixIndex, true);
        CheckUsers(tilemap.GetTileColorArray(), tilemap, &Tile::m_TileColorIndex, true);
        for (const auto& entry : tilemap.GetTiles())
            if ((entry.second.m_TileFlags & kTileFlagAnimationFrame) != 0)
                __builtin_trap();
        dynamic_array<Vector3Int> cells(kMemTempAlloc);
        for (const auto& entry : tilemap.GetTiles())
            cells.push_back(entry.first);
        for (size_t i = 0; i < cells.size(); ++i)
            tilemap.SetTileColor(cells[i], ColorRGBAf(float(i % 3), 0.0f, 0.0f, 1.0f));
        CheckUsers(tilemap.GetTileColorArray(), tilemap, &Tile::m_TileColorIndex, true);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterGridTypes();
        RegisterTilemapTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<Tilemap>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<Tilemap>(); }, [](Tilemap& tilemap) { CheckLoaded(tilemap); });
    return 0;
}
