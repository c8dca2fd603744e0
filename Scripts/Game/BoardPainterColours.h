#pragma once
// What Game.BoardPainter does to the board scene, shared by the behaviour (the player's), the
// board scene's writer and the checks of its pictures: the game's board of 10 columns by 20
// rows, its tiles coloured as a checkerboard (dark where column + row is even), and one cell,
// the top right one, tinted.
namespace GameNames
{
inline constexpr int kBoardColumns = 10;
inline constexpr int kBoardRows = 20;
struct BoardColour
{
    float r, g, b, a;
};
inline constexpr BoardColour kBoardDarkTile = {0.2f, 0.2f, 0.3f, 1.0f};
inline constexpr BoardColour kBoardLightTile = {0.8f, 0.8f, 0.9f, 1.0f};
inline constexpr BoardColour kBoardTint = {1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr int kBoardTintedColumn = 9;
inline constexpr int kBoardTintedRow = 19;
}
