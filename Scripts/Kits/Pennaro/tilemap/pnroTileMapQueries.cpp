// pnroTileMap's point queries: world positions to tile coordinates and back, and what lies
// under a point (the tile, its sprite id and info, the painted colour).
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <cmath>

namespace Pennaro
{
namespace TileQueryParts
{
TE::Vector3 ToLocal(pnroTileMap* map, TE::Vector3 world)
{
    // The matrix undoes the map's position, rotation and scale, so the callers can divide by
    // tileSize and subtract tileOrigin in the map's own space.
    return map->GetTransform()->GetWorldToLocalMatrix().MultiplyPoint(world);
}

// Truncated toward zero into int32, saturating where a float lies beyond it (NaN reads 0), so
// a far point stays outside every map instead of wrapping into one.
int32_t Truncate(float value)
{
    // NaN is the one value that differs from itself. It has to be caught first, since it would
    // fail both range tests below and reach the cast.
    if (!(value == value))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so >= catches the first value the cast could
    // not hold. Casting a float outside the int32 range is undefined in C++.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The diamond of an isometric map under (fx, fy) in tile units: the cell of its pair of rows,
// or a diagonal neighbour when the point lies beyond the diamond's edge.
void PickDiamond(pnroTileMapData* data, float fx, float fy, float& x, float& y)
{
    // The slope of a diamond's edge, against which the angles below are compared. A tileSize of
    // (4, 1) gives atan2(1, 2), about 26.6 degrees.
    const float angle = std::atan2(data->tileSize.y, data->tileSize.x * 0.5f);
    // Two rows make one pair: v is the height within it and u the place across the tile, both from
    // 0 to 1 for points in the map. The guess is the pair's even row, and the corners correct it.
    const float pair = std::trunc(fy * 0.5f);
    const float v = fy * 0.5f - pair;
    const float u = std::fmod(fx, 1.0f);
    x = std::trunc(fx);
    y = 2.0f * pair;
    if (u > 0.5f)
    {
        // With tileSize (4, 1), the point (2.9, 1.8) has u = 0.9 and v = 0.9. Its angle atan2(0.1,
        // 0.8) is about 7 degrees, below 26.6, so it belongs to tile (2, 1) and not (2, 0).
        if (v > 0.5f && std::atan2(1.0f - v, (u - 0.5f) * 2.0f) < angle)
            y += 1.0f;
        else if (v < 0.5f && std::atan2(v, (u - 0.5f) * 2.0f) < angle)
            y -= 1.0f;
    }
    else if (u < 0.5f)
    {
        // Odd rows are shifted right by half a tile, so the neighbours on the left have a column
        // one lower. The point (2.1, 1.8) gives atan2(0.4, 0.2), about 63 degrees, and moves from
        // (2, 0) to (1, 1).
        if (v > 0.5f && std::atan2(v - 0.5f, u * 2.0f) > angle)
        {
            y += 1.0f;
            x -= 1.0f;
        }
        else if (v < 0.5f && std::atan2(v, (0.5f - u) * 2.0f) < angle)
        {
            // Below the lowest diamonds this makes y -1, which the caller's range test then
            // reports as outside.
            y -= 1.0f;
            x -= 1.0f;
        }
    }
}
} // namespace TileQueryParts

TE::Vector3 pnroTileMap::GetTilePosition(int32_t x, int32_t y)
{
    if (mapData == nullptr)
        RaiseNullReference();
    const TE::Vector3 size = mapData->tileSize, origin = mapData->tileOrigin;
    // y & 1 also finds odd rows below zero. With tileSize (4, 1) and origin 0, the isometric tile
    // (1, 3) lies at local (6, 3).
    const float shift = mapData->tileType == pnroTileType::Isometric && (y & 1) != 0 ? 0.5f : 0.0f;
    const TE::Vector3 local{(float(x) + shift) * size.x + origin.x, float(y) * size.y + origin.y, 0.0f};
    return GetTransform()->GetLocalToWorldMatrix().MultiplyPoint(local);
}

bool pnroTileMap::GetTileFracAtPosition(TE::Vector3 position, float& x, float& y)
{
    using namespace TileQueryParts;
    if (mapData == nullptr)
        RaiseNullReference();
    const TE::Vector3 size = mapData->tileSize, origin = mapData->tileOrigin;
    switch (mapData->tileType)
    {
    case pnroTileType::Rectangular:
    {
        const TE::Vector3 local = ToLocal(this, position);
        x = (local.x - origin.x) / size.x;
        y = (local.y - origin.y) / size.y;
        // A zero tile size divides to infinity or NaN, and either one fails this test, so the
        // point counts as outside.
        return x >= 0.0f && y >= 0.0f && x < float(width) && y < float(height);
    }
    case pnroTileType::Isometric:
    {
        x = y = 0.0f;
        if (size.x == 0.0f)
            return false;
        const TE::Vector3 local = ToLocal(this, position);
        PickDiamond(mapData, (local.x - origin.x) / size.x, (local.y - origin.y) / size.y, x, y);
        return x >= 0.0f && x < float(width) && y >= 0.0f && y < float(height);
    }
    default:
        x = y = 0.0f;
        return false;
    }
}

bool pnroTileMap::GetTileAtPosition(TE::Vector3 position, int32_t& x, int32_t& y)
{
    float fx = 0.0f, fy = 0.0f;
    const bool inside = GetTileFracAtPosition(position, fx, fy);
    // The coordinates are written for outside points as well, and -0.4 truncates to 0, so only the
    // return value tells whether a tile was hit.
    x = TileQueryParts::Truncate(fx);
    y = TileQueryParts::Truncate(fy);
    return inside;
}

int32_t pnroTileMap::GetTileIdAtPosition(TE::Vector3 position, int32_t layer)
{
    if (layers == nullptr || layer < 0 || layer >= layers->Count())
        return kEmptyTile;
    int32_t x = 0, y = 0;
    if (!GetTileAtPosition(position, x, y))
        return kEmptyTile;
    pnroTileLayer* found = (*layers)[layer];
    return found != nullptr ? found->GetTile(x, y) : kEmptyTile;
}

pnroTileInfo* pnroTileMap::GetTileInfoForTileId(int32_t id)
{
    if (mapData == nullptr)
        RaiseNullReference();
    return mapData->GetTileInfoForSprite(id);
}

TE::Color pnroTileMap::GetInterpolatedColorAtPosition(TE::Vector3 position)
{
    using namespace TileQueryParts;
    if (mapData == nullptr)
        RaiseNullReference();
    const TE::Vector3 size = mapData->tileSize, origin = mapData->tileOrigin;
    const TE::Vector3 local = ToLocal(this, position);
    const int32_t x = Truncate((local.x - origin.x) / size.x);
    // A map without painted colours is white everywhere, even outside its bounds. Once there are
    // some, clearColor covers the outside and the unpainted chunks.
    if (colorChannel == nullptr || colorChannel->IsEmpty())
        return TE::Color::GetWhite();
    if (x >= 0)
    {
        const int32_t y = Truncate((local.y - origin.y) / size.y);
        if (y >= 0 && x < width && y < height)
        {
            int32_t offset = 0;
            pnroColorChunk* chunk = colorChannel->FindChunkAndCoordinate(x, y, offset);
            if (chunk != nullptr && !chunk->IsEmpty())
            {
                // Colours sit on tile corners, so a chunk 32 tiles wide has 33 per row. The tile
                // at offset 0 uses the entries 0, 1, 33 and 34.
                const int64_t stride = int64_t(partitionSizeX) + 1;
                auto corner = [&](int64_t index) { return TE::ToColor((*chunk->colors)[TileGrid::Index(index)]); };
                const TE::Color c00 = corner(offset), c10 = corner(offset + 1), c01 = corner(offset + stride), c11 = corner(offset + stride + 1);
                const float fx = (local.x - (size.x * float(x) + origin.x)) / size.x;
                const float fy = (local.y - (size.y * float(y) + origin.y)) / size.y;
                // Blends along x on the lower and upper edge, then between the two along y. With
                // fx = 0.25 and fy = 0.5, c00 weighs 0.375 and c11 0.125.
                return TE::Color::Lerp(TE::Color::Lerp(c00, c10, fx), TE::Color::Lerp(c01, c11, fx), fy);
            }
        }
    }
    return colorChannel->clearColor;
}
} // namespace Pennaro
