// The tile-map kit scene: a kit camera over a 16 x 16 kit tile map of unit tiles with two
// layers: "ground" (every tile, drawn with the map's corner colours) and "marks" (a few tiles
// over it, drawn without them). Corners are painted through the colour channel; the map builds
// its chunk meshes when it wakes, and nothing of it runs per frame, so every frame is the same.
//
// Tiles are 8 x 8 texels at 8 pixels a unit (a texel a pixel); probes sit at four tile centres:
// a tile whose corners vary in x and y (the colour across a tile is affine in both, so either
// triangle of the quad interpolates it alike), one of four equal painted corners, an unpainted
// one (the clear colour, white) and a mark over painted ground (the mark's layer takes no colour).

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <iterator>

namespace
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

constexpr int kWidth = 128, kHeight = 128;
constexpr float kPixelsPerUnit = 8.0f;
constexpr KitTexel kBackground = {20, 20, 30, 255};
constexpr int kPageWidth = 16, kPageHeight = 8;
constexpr float kTexelsPerUnit = 8.0f;
const KitSpriteRegion kRegions[] = {{"ground", 0, 0, 8, 8}, {"mark", 8, 0, 8, 8}};
constexpr int kGround = 0, kMark = 1;
constexpr int kMapSize = 16;
// The map's object: tile (x, y) is centred at (kMapX + x, kMapY + y).
constexpr float kMapX = -7.5f, kMapY = -7.5f;
constexpr int kFrames = 2;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

// The marks' layer tiles.
struct Cell
{
    int x, y;
};
const Cell kMarks[] = {{8, 8}, {9, 8}, {3, 12}};

// Painted corners: corner (x, y) is the lower left corner of tile (x, y).
struct Corner
{
    int x, y;
    KitTexel colour;
};
const Corner kCorners[] = {
    // Tile (2, 2): red grows with x, green with y.
    {2, 2, {64, 64, 255, 255}},
    {3, 2, {192, 64, 255, 255}},
    {2, 3, {64, 192, 255, 255}},
    {3, 3, {192, 192, 255, 255}},
    // Tile (12, 3): one colour.
    {12, 3, {255, 128, 64, 255}},
    {13, 3, {255, 128, 64, 255}},
    {12, 4, {255, 128, 64, 255}},
    {13, 4, {255, 128, 64, 255}},
    // Under the mark at (8, 8).
    {8, 8, {255, 0, 255, 255}},
    {9, 8, {255, 0, 255, 255}},
    {8, 9, {255, 0, 255, 255}},
    {9, 9, {255, 0, 255, 255}},
};
constexpr KitTexel kClearColour = {255, 255, 255, 255};

KitTexel PageTexel(int x, int y)
{
    return {uint8_t(100 + 9 * x), uint8_t(120 + 12 * y), uint8_t(x < 8 ? 240 : 60), 255};
}

KitTexel CornerColour(int x, int y)
{
    for (const Corner& corner : kCorners)
        if (corner.x == x && corner.y == y)
            return corner.colour;
    return kClearColour;
}

TE::Color ToColour(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    using namespace Pennaro;
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("tile page", kPageWidth, kPageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("tile page", *page, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    pnroSpriteCollectionData* collection =
        builder.AddCollection("tiles", *material, *page, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
    auto* map = builder.AddScript<pnroTileMap>(builder.AddGameObject("Map", Vector3f(kMapX, kMapY, 0)));
    auto* data = builder.AddScriptAsset<pnroTileMapData>();
    if (collection == nullptr || map == nullptr || data == nullptr)
    {
        error = "a kit component could not be added";
        return false;
    }
    data->tileSize = {1, 1, 0};
    data->colorMode = pnroTileColorMode::Interpolated;
    auto* layers = Tarnix::List<pnroTileLayerInfo*>::New();
    for (const char* name : {"ground", "marks"})
    {
        pnroTileLayerInfo* layer = pnroTileLayerInfo::New();
        Collector::StoreReference(&layer->name, Tarnix::String::New(name));
        layer->hash = int32_t(layers->Count()) + 1;
        layer->z = 0.1f;
        layer->useColor = layers->Count() == 0;
        layers->Add(layer);
    }
    Collector::StoreReference(&data->layerInfos, layers);
    Collector::StoreReference(&map->mapData, data);
    map->set_spriteCollection(collection);
    map->width = kMapSize;
    map->height = kMapSize;
    pnroTileBuildUtil::SyncLayers(map);
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            map->SetTile(x, y, 0, kGround);
    for (const Cell& mark : kMarks)
        map->SetTile(mark.x, mark.y, 1, kMark);
    for (const Corner& corner : kCorners)
        map->get_colorChannel()->SetColor(corner.x, corner.y, ToColour(corner.colour));
    // Built against no stamp: the map builds its meshes when the player wakes it.
    map->spriteCollectionStamp = 0;
    return true;
}

// Texel times colour as the 8-bit target stores it.
uint8_t Times(uint8_t texel, float colour)
{
    return uint8_t(std::lround(texel * colour));
}

// The probe at the centre pixel of tile (x, y) of that region, the tile's corner colours
// interpolated there when its layer takes them.
KitProbe TileCentre(int frame, const char* what, int x, int y, const KitSpriteRegion& region, bool coloured)
{
    const int pixelX = KitPixelX(kView, kMapX + x - 0.5f) + int(kPixelsPerUnit) / 2;
    const int pixelY = KitPixelY(kView, kMapY + y - 0.5f) + int(kPixelsPerUnit) / 2;
    // Where the pixel's centre lies in the tile, 0 to 1.
    const float fx = 0.5f + 0.5f / kPixelsPerUnit, fy = fx;
    const KitTexel texel = PageTexel(region.x + int(fx * region.width), region.y + int(fy * region.height));
    float colour[4] = {1, 1, 1, 1};
    int tolerance = 0;
    if (coloured)
    {
        const KitTexel c00 = CornerColour(x, y), c10 = CornerColour(x + 1, y), c01 = CornerColour(x, y + 1), c11 = CornerColour(x + 1, y + 1);
        const uint8_t KitTexel::*channels[4] = {&KitTexel::r, &KitTexel::g, &KitTexel::b, &KitTexel::a};
        for (int c = 0; c < 4; ++c)
        {
            const float bottom = c00.*channels[c] + (c10.*channels[c] - c00.*channels[c]) * fx;
            const float top = c01.*channels[c] + (c11.*channels[c] - c01.*channels[c]) * fx;
            colour[c] = (bottom + (top - bottom) * fy) / 255.0f;
        }
        // Vertex colours reach the target through 8-bit attributes and the driver's rounding.
        tolerance = 2;
    }
    return {frame, pixelX, pixelY, Times(texel.r, colour[0]), Times(texel.g, colour[1]), Times(texel.b, colour[2]), Times(texel.a, colour[3]), tolerance,
            "frame " + std::to_string(frame) + ": " + what + " (tile " + std::to_string(x) + ", " + std::to_string(y) + ")"};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        probes.push_back(TileCentre(frame, "ground under corners varying in x and y", 2, 2, kRegions[kGround], true));
        probes.push_back(TileCentre(frame, "ground under four equal corners", 12, 3, kRegions[kGround], true));
        probes.push_back(TileCentre(frame, "unpainted ground (the clear colour)", 5, 13, kRegions[kGround], true));
        probes.push_back(TileCentre(frame, "a mark over painted ground, uncoloured", 8, 8, kRegions[kMark], false));
    }
    return probes;
}
} // namespace

extern const KitScene kTileMapScene = {
    "tile-map",
    "a kit camera over a 16 x 16 kit tile map with two layers and painted corner colours",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
