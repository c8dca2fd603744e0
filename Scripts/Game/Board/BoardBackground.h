#pragma once
// The checkerboard behind the bottle. BoardBackground lays sprite tiles over a 3W x 3H area
// centred on the board: every other tile at half brightness, the alpha falling off with the
// column's distance d from the middle as b^d (b 0.9 up to four columns away, 0.85 beyond).
// Building again first removes the tiles built before. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GridLayout;
class Transform;
} // namespace TrelmEngine

namespace Game
{
class BoardBackground : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BoardBackground, TrelmEngine::MonoBehaviour)
public:
    // Columns and rows of the board, the neck's rows included.
    void Build(TrelmEngine::GridLayout* grid, int32_t columns, int32_t rows);
    // The alpha of a tile in column j of a board `columns` wide.
    static float ColumnAlpha(int32_t j, int32_t columns);

    TrelmEngine::Transform* parent;
    TrelmEngine::GameObject* tilePrefab;
};

void RegisterBoardBackground(Tarnix::Image* game);
} // namespace Game
