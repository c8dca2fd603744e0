#pragma once
// The game's art, painted by code at data-build time: every texel a function of its sprite's name
// and place, so captures are checked against probes computed from the same functions. One atlas
// page holds the pieces (3 colours: the single piece, and the linked half of each of the four
// directions in skins 0 to 4, named as the piece look asks), the monsters' clip frames (4 a
// colour) and the three pop effects' frames (6 each); the background tile is its own small
// texture for an engine sprite. The UI page (GameArtUi.cpp) holds the popups' and the HUD's
// sprites; the flags are small textures of their own.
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

// --- the bottle -----------------------------------------------------------------------------
// The bottle's shape in cells: the body, and the neck centred on its top, open above.
constexpr int kBottleColumns = 10, kBottleRows = 20, kNeckColumns = 4, kNeckRows = 2;
// Its texture lies over the background tiles' whole area (three times the bottle's columns and
// rows, neck included, centred on it), kBottleTexels texels a cell; texel (0, 0) starts at the
// lower left corner of cell (-kBottleColumns, -(kBottleRows + kNeckRows)), cells centred on their
// points as the tiles and pieces are.
constexpr int kBottleTexels = 8;
constexpr int kBottleAreaColumns = 3 * kBottleColumns, kBottleAreaRows = 3 * (kBottleRows + kNeckRows);
constexpr int kBottleWidth = kBottleAreaColumns * kBottleTexels, kBottleHeight = kBottleAreaRows * kBottleTexels;
// Inside the bottle: clear, so the board's cells show as the background lays them; the walls: one
// texel around the inside, open above the neck's top; outside: the world dimmed.
constexpr KitTexel kBottleWall = {190, 205, 240, 255};
constexpr KitTexel kBottleOutside = {8, 9, 20, 200};
KitTexel BottleTexel(int x, int y);
// The bottle's texel at the centre of the board's cell (column, row).
KitTexel BottleAtCell(int column, int row);

// --- the UI page --------------------------------------------------------------------------------
// kUiCell x kUiCell texels a sprite, drawn stretched to its widget (point-sampled, so a solid
// sprite is its colour everywhere).
constexpr int kUiCell = 16;
constexpr int kUiPageWidth = 128, kUiPageHeight = 32;
inline constexpr char kUiPanel[] = "panel";
inline constexpr char kUiBackdrop[] = "backdrop";
inline constexpr char kUiButton[] = "button";
inline constexpr char kUiTrack[] = "switch_track";
inline constexpr char kUiIconPause[] = "icon_pause";
inline constexpr char kUiIconSettings[] = "icon_settings";
inline constexpr char kUiArrowLeft[] = "arrow_left";
inline constexpr char kUiArrowRight[] = "arrow_right";
inline constexpr char kUiArrowDown[] = "arrow_down";
inline constexpr char kUiIconRotate[] = "icon_rotate";
// The HUD's mark beside the monsters left.
inline constexpr char kUiIconMonster[] = "icon_monster";
constexpr KitTexel kUiPanelColour = {40, 48, 72, 255};
constexpr KitTexel kUiMonsterColour = {214, 64, 64, 255};
constexpr KitTexel kUiBackdropColour = {0, 0, 0, 170};
constexpr KitTexel kUiButtonColour = {64, 104, 196, 255};
constexpr KitTexel kUiTrackColour = {24, 28, 44, 255};
constexpr KitTexel kUiKnobOnColour = {96, 200, 120, 255};
constexpr KitTexel kUiKnobOffColour = {150, 150, 160, 255};
// The UI page's regions in page order, its texel at (x, y) (y up), and a sprite's texel at (u, v)
// from its lower left (transparent for a name the page lacks).
const std::vector<KitSpriteRegion>& UiPageRegions();
KitTexel UiPageTexel(int x, int y);
KitTexel UiSpriteTexel(const std::string& name, int u, int v);

// The flags: kFlagWidth x kFlagHeight texels each, the default ("" code) and a few countries
// (lower-case codes).
constexpr int kFlagWidth = 12, kFlagHeight = 8;
const std::vector<std::string>& FlagCodes();
KitTexel FlagTexel(const std::string& code, int x, int y);
} // namespace GameArt
