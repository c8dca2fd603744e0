#pragma once
// TileBoardBackground: the checkerboard on a tile map, `size` columns by rows centred on the
// object: odd and even colours alternating, the alpha falling off with the distance d of a
// column's centre from the middle as b^d (b 0.9 below 5.5 columns, 0.85 beyond). A size from
// scene data past nine boards' slots (or below 0) is refused with one error. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorInt.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::Tilemaps
{
class TileBase;
class Tilemap;
} // namespace TrelmEngine::Tilemaps

namespace Game
{
class TileBoardBackground : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TileBoardBackground, TrelmEngine::MonoBehaviour)
public:
    // The tile map found, the object centred on the area, then Build.
    void Start();
    void Build();
    // The alpha of column x of an area whose middle is centreX.
    static float ColumnAlpha(int32_t x, float centreX);

    TrelmEngine::Tilemaps::TileBase* tile;
    TrelmEngine::Vector2Int size;
    TrelmEngine::Color oddColour;
    TrelmEngine::Color evenColour;
    TrelmEngine::Tilemaps::Tilemap* tilemap;
    float centreX;
};

void RegisterTileBoardBackground(Tarnix::Image* game);
} // namespace Game
