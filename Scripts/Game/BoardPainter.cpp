/*
 * Lays out the board once, in Start, by walking the object's children and giving each one that has
 * a sprite renderer the next cell number. That number decides the child's position, the colour of
 * the tile in the same cell and whether the sprite is tinted. The small helpers convert colours
 * and write progress or failure to standard output.
 */
#include "Scripts/Game/BoardPainter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"
#include "Scripts/Game/BoardPainterColours.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
TE::Color ToColor(const GameNames::BoardColour& colour)
{
    return TE::Color{colour.r, colour.g, colour.b, colour.a};
}

void WriteLine(const char* line)
{
    std::printf("BoardPainter: %s\n", line);
    // Flushed per line so that the text appears at once even when standard output is a buffered
    // pipe or file.
    std::fflush(stdout);
}

void WritePlacement(const TE::Vector3Int& cell, const TE::Vector3& world)
{
    char line[128];
    std::snprintf(line, sizeof(line), "cell (%d, %d, %d) at (%g, %g, %g)", cell.x, cell.y, cell.z, world.x, world.y, world.z);
    WriteLine(line);
}
} // namespace

void BoardPainter::Start()
{
    using namespace GameNames;
    TE::GridLayout* layout = GetComponent<TE::GridLayout>();
    TE::Tilemaps::Tilemap* tilemap = GetComponentInChildren<TE::Tilemaps::Tilemap>();
    if (TE::Object::op_Equality(layout, nullptr) || TE::Object::op_Equality(tilemap, nullptr))
    {
        WriteLine("no grid or no tile map on the board");
        return;
    }
    TE::Transform* board = GetTransform();
    const int32_t cellCount = kBoardColumns * kBoardRows;
    int32_t cell = 0;
    // Two counters run here: i counts children and cell counts sprites placed. A child without a
    // sprite renderer, such as the tile map's object, advances only i and so leaves no gap in the
    // cells. Children left over after cell 199 are not touched.
    for (int32_t i = 0; i < board->GetChildCount() && cell < cellCount; ++i)
    {
        TE::Transform* child = board->GetChild(i);
        TE::SpriteRenderer* renderer = child->GetComponent<TE::SpriteRenderer>();
        if (TE::Object::op_Equality(renderer, nullptr))
            continue;
        // Cells fill row by row: number 13 becomes column 3, row 1, and number 199 becomes column
        // 9, row 19.
        const TE::Vector3Int position{cell % kBoardColumns, cell / kBoardColumns, 0};
        const TE::Vector3 world = layout->CellToWorld(position);
        child->SetPosition(world);
        tilemap->SetColor(position, ToColor((position.x + position.y) % 2 == 0 ? kBoardDarkTile : kBoardLightTile));
        // The tint goes on the sprite, not the tile: the tile at (9, 19) keeps the dark colour, as
        // 28 is even.
        if (position.x == kBoardTintedColumn && position.y == kBoardTintedRow)
            renderer->SetColor(ToColor(kBoardTint));
        if (cell == 0 || cell == cellCount - 1)
            WritePlacement(position, world);
        ++cell;
    }
    // With too few sprites the cells not reached keep their tile colours, and this count stands in
    // for the last cell's placement line.
    if (cell < cellCount)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "only %d sprite cells on the board", int(cell));
        WriteLine(line);
    }
}

void RegisterBoardPainter(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<BoardPainter>(game, GameNames::kNamespace, GameNames::kBoardPainterClass).Method("Start", &BoardPainter::Start);
}
} // namespace Game
