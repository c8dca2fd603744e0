#pragma once
// A tile map of a scene, as the data builder writes it: a child game object of the grid's
// object with a Tilemap whose tiles name their assets and carry their colours. The scene file
// then takes the child with the grid's object. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3Int.h"

#include <cstdint>
#include <vector>

class GameObject;
class Tilemap;

struct TileSettings
{
    Vector3Int cell;
    int32_t assetID;  // an existing object; the asset's callbacks fill the tile's data
    ColorRGBAf color; // set after the asset's data
};

struct TilemapSettings
{
    const char* name = "Tilemap";
    std::vector<TileSettings> tiles;
};

// Empty when every tile names an existing asset at a distinct cell; else why not.
core::string CheckTilemapSettings(const TilemapSettings& settings);
// The new child of gridObject with the tile map; null (logged, nothing added) when the settings
// are refused, and null (logged) when a receiver of the tile map's messages or an asset's
// callback destroys it while it is filled.
Tilemap* AddTilemap(GameObject& gridObject, const TilemapSettings& settings);
