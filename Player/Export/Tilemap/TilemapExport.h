#pragma once
// The internal calls of TrelmEngine.Tilemaps.Tilemap: set a tile's asset, refresh a cell, colour
// a tile, clear the whole map. Cells and colours cross by address; the asset as its wrapper.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTilemapBindings();
