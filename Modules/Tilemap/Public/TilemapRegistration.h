#pragma once
// The tile map's class, module "Tilemap". After the grid's types, before the type numbering.

void RegisterTilemapTypes();
