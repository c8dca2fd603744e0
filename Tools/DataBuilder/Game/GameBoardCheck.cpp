// GameBoardCheck: checks a captured early frame of the game's board scene (the data writer's
// --game-board) against probes computed from the scene's layout and the game's art, and
// against its reviewed reference image pixel for pixel (llvmpipe renders deterministically).
// The probes, point-sampled and exact up to one step of blending's rounding:
//   - the background tiles above the board, a row of each visible column: the tile's texel,
//     darkened on odd cells, at its column's alpha over the camera's clear colour;
//   - the waiting capsule's two halves above the neck: each centre a piece colour;
//   - every cell of the bottle: its centre the background's tile there, a piece colour, or a
//     monster's first clip frame in one of the colours, with at least one monster shown.
//
//     GameBoardCheck <capture.png> <reference.png>
//
// Exit 0 when all hold; 1 with the wrong pixels on standard error; 2 on bad arguments.

#include "Scripts/Game/Board/BoardBackground.h"
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/Game/GameBoardScene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace GameBoard;
constexpr int kTolerance = 1;

struct Picture
{
    std::vector<uint8_t> rows;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return &rows[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// The pixel whose lower left corner the world point shows at.
int PixelX(float x) { return int(std::floor(float(kScreenWidth) / 2.0f + (x - kCameraX) * kPixelsPerUnit)); }
int PixelY(float y) { return int(std::floor(float(kScreenHeight) / 2.0f + (y - kCameraY) * kPixelsPerUnit)); }
float CellX(int column) { return kBoardX + kCellSize * float(column); }
float CellY(int row) { return kBoardY + kCellSize * float(row); }

bool Near(const uint8_t* pixel, KitTexel expected)
{
    return std::abs(pixel[0] - expected.r) <= kTolerance && std::abs(pixel[1] - expected.g) <= kTolerance &&
           std::abs(pixel[2] - expected.b) <= kTolerance;
}

// The background tile at the cell over the clear colour, as BoardBackground tints it.
KitTexel TileAt(int column, int row)
{
    const KitTexel texel = GameArt::TileTexel(0, 0);
    const float shade = (std::abs(column) + std::abs(row)) % 2 == 1 ? 0.5f : 1.0f;
    const float alpha = Game::BoardBackground::ColumnAlpha(column, kColumns);
    auto blend = [&](uint8_t tile, uint8_t clear) { return uint8_t(std::lround(float(tile) * shade * alpha + float(clear) * (1.0f - alpha))); };
    return {blend(texel.r, kBackground.r), blend(texel.g, kBackground.g), blend(texel.b, kBackground.b), 255};
}

KitTexel MonsterCentre(int colour)
{
    return GameArt::SpriteTexel(GameArt::MonsterFrameName(colour, 0), GameArt::kCell / 2, GameArt::kCell / 2);
}

int PieceColour(const uint8_t* pixel)
{
    for (int c = 0; c < 3; ++c)
        if (Near(pixel, GameArt::BodyColour(c)))
            return c;
    return -1;
}

int MonsterColour(const uint8_t* pixel)
{
    for (int c = 0; c < 3; ++c)
        if (Near(pixel, MonsterCentre(c)))
            return c;
    return -1;
}

std::string Describe(const uint8_t* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

int CheckProbes(const Picture& picture)
{
    int wrong = 0;
    auto fail = [&](const std::string& what, const uint8_t* p) {
        if (wrong++ < 12)
            std::fprintf(stderr, "GameBoardCheck: %s shows %s\n", what.c_str(), Describe(p).c_str());
    };
    const int rows = kRows + kNeckHeight;
    // The tiles above the board.
    for (int row = rows; row <= rows + 1; ++row)
        for (int column = -1; column <= kColumns; ++column)
        {
            const uint8_t* p = picture.At(PixelX(CellX(column)), PixelY(CellY(row)));
            const KitTexel tile = TileAt(column, row);
            if (!Near(p, tile))
                fail("the tile of column " + std::to_string(column) + ", row " + std::to_string(row) + " (expected " + std::to_string(tile.r) + "," +
                         std::to_string(tile.g) + "," + std::to_string(tile.b) + ")",
                     p);
        }
    // The waiting capsule, one row above the entry cells.
    const int entry = kColumns / 2 - 1;
    for (int column = entry; column <= entry + 1; ++column)
    {
        const uint8_t* p = picture.At(PixelX(CellX(column)), PixelY(CellY(rows - 1)));
        if (PieceColour(p) < 0)
            fail("the waiting capsule's half in column " + std::to_string(column), p);
    }
    // The bottle's cells.
    int monsters = 0;
    for (int row = 0; row < rows - 1; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const uint8_t* p = picture.At(PixelX(CellX(column)), PixelY(CellY(row)));
            if (MonsterColour(p) >= 0)
                ++monsters;
            else if (!Near(p, TileAt(column, row)) && PieceColour(p) < 0)
                fail("the cell " + std::to_string(column) + ", " + std::to_string(row) + " (neither its tile, a piece nor a monster)", p);
        }
    if (monsters == 0)
    {
        std::fprintf(stderr, "GameBoardCheck: no monster shows on the board\n");
        ++wrong;
    }
    return wrong;
}

bool Read(const char* what, const char* path, Picture& picture)
{
    picture.rows = ReadPNGRows(path, picture.width, picture.height);
    if (picture.rows.empty() || picture.width != kScreenWidth || picture.height != kScreenHeight)
    {
        std::fprintf(stderr, "GameBoardCheck: the %s %s is not a readable %d x %d PNG\n", what, path, kScreenWidth, kScreenHeight);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: GameBoardCheck <capture.png> <reference.png>\n");
        return 2;
    }
    Picture capture, reference;
    if (!Read("capture", argv[1], capture) || !Read("reference", argv[2], reference))
        return 1;
    const int wrongCapture = CheckProbes(capture);
    const int wrongReference = CheckProbes(reference);
    int different = 0;
    for (size_t i = 0; i < capture.rows.size(); i += 4)
        if (std::memcmp(&capture.rows[i], &reference.rows[i], 4) != 0 && different++ < 8)
            std::fprintf(stderr, "GameBoardCheck: pixel %zu, %zu differs from the reference\n", (i / 4) % size_t(kScreenWidth), (i / 4) / size_t(kScreenWidth));
    if (wrongCapture != 0 || wrongReference != 0 || different != 0)
    {
        std::fprintf(stderr, "GameBoardCheck: %d probes of the capture and %d of the reference wrong, %d pixels differ\n", wrongCapture, wrongReference, different);
        return 1;
    }
    std::printf("GameBoardCheck: %s holds the board's probes and is the reference\n", argv[1]);
    return 0;
}
