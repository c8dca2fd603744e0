#pragma once
// The game's art, painted by code at data-build time: every texel a function of its sprite's name
// and place, so captures are checked against probes computed from the same functions. One atlas
// page holds the pieces (3 colours: the single piece, and the linked half of each of the four
// directions in skins 0 to 4, named as the piece look asks), the monsters' clip frames (4 a
// colour) and the three pop effects' frames (6 each); the background tile is its own small
// texture for an engine sprite.
#include "Tools/SpriteKitScene/KitScene.h"

#include <string>
#include <vector>

namespace GameArt
{
// Every sprite is kCell x kCell texels, kTexelsPerUnit a world unit: one board cell of 0.84.
constexpr int kCell = 21;
constexpr float kTexelsPerUnit = 25.0f;
constexpr int kPageWidth = 512, kPageHeight = 128;
constexpr int kColumns = kPageWidth / kCell;
constexpr int kMonsterFrames = 4;
constexpr int kPopFrames = 6;
constexpr int kSkins = 5;
constexpr float kMonsterFps = 4.0f;
constexpr float kPopFps = 20.0f;
// The tile: kTile x kTile texels over one cell, centred on the cell's point as the pieces are.
constexpr int kTile = 8;

// The regions of the page in page order: singles, linked halves, monster frames, pop frames.
const std::vector<KitSpriteRegion>& PageRegions();
// The page's texel at (x, y), y up; transparent between regions.
KitTexel PageTexel(int x, int y);
// The texel at (u, v) of the sprite of that name (u, v from its lower left, 0 to kCell - 1);
// transparent for a name the page does not hold.
KitTexel SpriteTexel(const std::string& name, int u, int v);
// The monster frame and pop frame sprite names.
std::string MonsterFrameName(int colour, int frame);
std::string PopFrameName(int colour, int frame);
// The clip names: "<key>_monster" and the pop effect's own name.
std::string MonsterClipName(int colour);
std::string PopClipName(int colour);
// The background tile's texel (the tile's renderer colour and the column's alpha tint it).
KitTexel TileTexel(int x, int y);
// A colour key's body colour.
KitTexel BodyColour(int colour);
} // namespace GameArt
