#pragma once
// The board scene's contents, shared by its writer and the check of its pictures: one
// orthographic camera over a 220 x 440 screen at 25 pixels per unit, the game's grid of
// 10 x 20 cells of 0.8 with a gap of 0.04 (21 pixels apart, so every cell edge lies on a pixel
// edge), its tile map, and a sprite cell per tile over one 4 x 4 texture drawn with point
// filtering (5 pixels a texel). What the board's behaviour does to it is in
// BoardPainterColours.h.

#include "Scripts/Game/BoardPainterColours.h"

#include <cstdint>

namespace BoardScene
{
    constexpr int kWidth = 220;
    constexpr int kHeight = 440;
    constexpr int kPixelsPerUnit = 25;
    constexpr float kCameraSize = float(kHeight) / 2 / kPixelsPerUnit;
    constexpr float kCameraZ = -10.0f;

    struct Texel
    {
        uint8_t r, g, b, a;
    };
    constexpr Texel kBackground = { 30, 40, 60, 255 };

    // The grid on "Board": its cell (0, 0, 0) has its lower left corner at the board's origin.
    constexpr float kCellSize = 0.8f;
    constexpr float kCellGap = 0.04f;
    constexpr float kBoardX = -4.2f, kBoardY = -8.4f;
    constexpr int kColumns = GameNames::kBoardColumns;
    constexpr int kRows = GameNames::kBoardRows;

    // The cell texture: a one-texel edge around a 2 x 2 face; the sprite covers it whole, its
    // pivot at the lower left corner (where CellToWorld puts it), at 5 texels a unit (one cell).
    constexpr int kTextureSize = 4;
    constexpr float kSpritePixelsPerUnit = 5.0f; // kTextureSize / kCellSize
    constexpr Texel kCellEdge = { 120, 130, 150, 255 };
    constexpr Texel kCellFace = { 235, 235, 240, 255 };
    inline Texel CellTexel(int x, int y)
    {
        const bool edge = x == 0 || y == 0 || x == kTextureSize - 1 || y == kTextureSize - 1;
        return edge ? kCellEdge : kCellFace;
    }

    // Names the tests and tools find the scene's objects by.
    constexpr const char* kBoardName = "Board";
    constexpr const char* kTilemapName = "Tiles";
    constexpr const char* kCellName = "Cell";
    constexpr const char* kCameraName = "Camera";
}
