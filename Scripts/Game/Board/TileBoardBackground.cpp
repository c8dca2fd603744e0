/*
 * Fills a tile map with a two-colour checkerboard that fades towards its left and right edges.
 * Start finds the tile map, works out the middle and moves the object, then calls Build, which
 * checks the size, clears the map and sets each cell. Build reads the tile map and middle that
 * Start stored, so Start has to run first.
 */
#include "Scripts/Game/Board/TileBoardBackground.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"
#include "Scripts/Game/GameNames.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// The background covers three boards a side: nine boards' slots at most.
constexpr int64_t kMaxTiles = 9 * int64_t(GameNames::kMaxBoardSlots);
} // namespace

float TileBoardBackground::ColumnAlpha(int32_t x, float middle)
{
    // The added half measures from the column's centre, which keeps the fade symmetric: with 10
    // columns and middle 5, columns 0 and 9 both get d = 4.5 and alpha 0.9^4.5, about 0.62.
    const float d = std::fabs(float(x) - middle + 0.5f);
    return TE::Mathf::Pow(d < 5.5f ? 0.9f : 0.85f, d);
}

void TileBoardBackground::Start()
{
    Tarnix::Collector::StoreReference(&tilemap, GetComponent<TE::Tilemaps::Tilemap>());
    centreX = float(size.x) * 0.5f;
    TE::Transform* transform = GetTransform();
    const TE::Vector3 position = transform->GetPosition();
    transform->SetPosition(TE::Vector3{-float(size.x) * 0.5f, -float(size.y) * 0.5f, position.z});
    Build();
}

void TileBoardBackground::Build()
{
    // Negative sides need their own test because -3 by -3 would pass as 9, and the product is
    // 64-bit because 65536 by 65536 wraps to 0 in 32 bits. Refusing before the clear leaves
    // earlier tiles in place; a side of 0 passes and sets no tile.
    if (size.x < 0 || size.y < 0 || int64_t(size.x) * int64_t(size.y) > kMaxTiles)
    {
        TE::Debug::LogError(Tarnix::String::New(GameNames::kLogBadBackgroundSize));
        return;
    }
    if (tilemap == nullptr)
        Tarnix::Raise(nullptr);
    tilemap->ClearAllTiles();
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x)
        {
            const TE::Vector3Int cell{x, y, 0};
            tilemap->SetTile(cell, tile);
            TE::Color colour = (std::abs(x) + std::abs(y)) % 2 == 1 ? oddColour : evenColour;
            // Replaces whatever alpha the chosen colour had, so only its red, green and blue
            // matter.
            colour.a = ColumnAlpha(x, centreX);
            tilemap->SetColor(cell, colour);
        }
}

void RegisterTileBoardBackground(Tarnix::Image* game)
{
    using Self = TileBoardBackground;
    Tarnix::ClassBuilder<Self>(game, GameNames::kNamespace, "TileBoardBackground")
        .Field("tile", &Self::tile)
        .Field("size", &Self::size)
        .Field("oddColour", &Self::oddColour)
        .Field("evenColour", &Self::evenColour)
        .Field("tilemap", &Self::tilemap, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("centreX", &Self::centreX, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Method("Start", &Self::Start, Tarnix::MethodAttributes::Private)
        .Method("Build", &Self::Build);
}
} // namespace Game
