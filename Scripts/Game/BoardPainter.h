#pragma once
// Game.BoardPainter, the behaviour on the board scene's "Board" (the object with the grid): its
// Start lays the board out through the script API. The sprite cells, the board's children after
// its tile map, go in child order to cells (i % 10, i / 10), each placed at its cell's world
// point (GridLayout.CellToWorld); the tile map's tiles take the checkerboard's colours
// (Tilemap.SetColor); the top right cell is tinted (SpriteRenderer.color). It writes the world
// points of the first and last cells to standard output ("BoardPainter: cell (0, 0, 0) at
// (-4.2, -8.4, 0)"), or what it did not find.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class BoardPainter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BoardPainter, TrelmEngine::MonoBehaviour)
public:
    void Start();
};

void RegisterBoardPainter(Tarnix::Image* game);
} // namespace Game
