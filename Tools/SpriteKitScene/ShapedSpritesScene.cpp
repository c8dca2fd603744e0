// The shaped-sprites kit scene: a kit camera of one pixel a unit over three sprites of one atlas
// page at one texel a unit, so that each texel is one pixel: a sliced panel of 200 x 150 texels
// from a 10 x 10 sprite with margins of 3 texels, a 16 x 8 sprite clipped to (0, 0)-(0.5, 1),
// and an area of 20 x 12 texels tiled with an 8 x 8 sprite (2.5 x 1.5 tiles). Each is placed on
// whole pixels; the probes sit on both sides of the panel's four slice lines, of the clip edge
// and of the tiles' seams and cut edges, each the texel point sampling gives there.

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSlicedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroTiledSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <iterator>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 480, kHeight = 320;
constexpr float kPixelsPerUnit = 1.0f;
constexpr float kTexelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr int kPageWidth = 34, kPageHeight = 10;
const KitSpriteRegion kPanel = {"panel", 0, 0, 10, 10};
const KitSpriteRegion kWindow = {"window", 10, 0, 16, 8};
const KitSpriteRegion kTile = {"tile", 26, 0, 8, 8};
const KitSpriteRegion kRegions[] = {kPanel, kWindow, kTile};
constexpr int kFrames = 2;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

// The panel: its lower left corner, its area and its margins (a fraction of the sprite's size).
constexpr float kPanelX = -230.0f, kPanelY = -140.0f;
constexpr int kPanelWidth = 200, kPanelHeight = 150;
constexpr float kMargin = 0.3f;
constexpr int kMarginTexels = 3;
// The clipped sprite's centre (the sprite's anchor); the clip keeps its left half.
constexpr float kWindowX = 40.0f, kWindowY = 60.0f;
// The tiled area's lower left corner and size in texels.
constexpr float kTilesX = 40.0f, kTilesY = -100.0f;
constexpr int kTilesWidth = 20, kTilesHeight = 12;

KitTexel PageTexel(int x, int y)
{
    return {uint8_t(20 + 6 * x), uint8_t(20 + 20 * y), uint8_t(x < 10 ? 80 : x < 26 ? 160 : 240), 255};
}

// Along one axis of the panel: the sprite texel (from its edge) under pixel p (from the panel's
// edge) of a panel length pixels long: the margins as they are, the middle stretched.
int SlicedTexel(int p, int length, int texels)
{
    if (p < kMarginTexels)
        return p;
    if (p >= length - kMarginTexels)
        return texels - (length - p);
    const int middle = texels - 2 * kMarginTexels;
    return kMarginTexels + int(std::floor((p + 0.5f - kMarginTexels) * middle / float(length - 2 * kMarginTexels)));
}

template<class T>
T* AddShaped(KitSceneBuilder& builder, const char* name, Pennaro::pnroSpriteCollectionData* collection, int32_t index, const Vector3f& position)
{
    TrelmEngine::GameObject* object = builder.AddGameObject(name, position, {"MeshFilter", "MeshRenderer"});
    T* sprite = builder.AddScript<T>(object);
    if (sprite != nullptr)
    {
        Collector::StoreReference(&sprite->spriteCollection, collection);
        sprite->spriteIndex = index;
    }
    return sprite;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("shapes page", kPageWidth, kPageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("shapes page", *page, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* shapes =
        builder.AddCollection("shapes", *material, *page, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
    auto* panel = AddShaped<Pennaro::pnroSlicedSprite>(builder, "Panel", shapes, 0, Vector3f(kPanelX, kPanelY, 0));
    auto* window = AddShaped<Pennaro::pnroClippedSprite>(builder, "Window", shapes, 1, Vector3f(kWindowX, kWindowY, 0));
    auto* tiles = AddShaped<Pennaro::pnroTiledSprite>(builder, "Tiles", shapes, 2, Vector3f(kTilesX, kTilesY, 0));
    if (shapes == nullptr || panel == nullptr || window == nullptr || tiles == nullptr)
    {
        error = "a kit component could not be added";
        return false;
    }
    panel->areaSize = {float(kPanelWidth), float(kPanelHeight)};
    panel->marginLeft = panel->marginRight = panel->marginBottom = panel->marginTop = kMargin;
    window->clipMin = {0.0f, 0.0f};
    window->clipMax = {0.5f, 1.0f};
    tiles->areaSize = {float(kTilesWidth), float(kTilesHeight)};
    return true;
}

KitProbe Probe(int x, int y, KitTexel t, const std::string& what)
{
    return {kFrames, x, y, t.r, t.g, t.b, t.a, 0, what};
}

void AddPanelProbes(std::vector<KitProbe>& probes)
{
    const int left = KitPixelX(kView, kPanelX), bottom = KitPixelY(kView, kPanelY);
    const int middleX = kPanelWidth / 3, middleY = kPanelHeight / 3;
    auto at = [&](int px, int py, const std::string& where) {
        const int tx = kPanel.x + SlicedTexel(px, kPanelWidth, kPanel.width), ty = kPanel.y + SlicedTexel(py, kPanelHeight, kPanel.height);
        probes.push_back(Probe(left + px, bottom + py, PageTexel(tx, ty),
                               "the panel " + where + " (texel " + std::to_string(tx) + ", " + std::to_string(ty) + ")"));
    };
    // Both sides of each slice line, across the middle of the other axis.
    for (int px : {kMarginTexels - 1, kMarginTexels, kPanelWidth - kMarginTexels - 1, kPanelWidth - kMarginTexels})
        at(px, middleY, "at x " + std::to_string(px));
    for (int py : {kMarginTexels - 1, kMarginTexels, kPanelHeight - kMarginTexels - 1, kPanelHeight - kMarginTexels})
        at(middleX, py, "at y " + std::to_string(py));
    at(0, 0, "lower left corner");
    at(kPanelWidth - 1, kPanelHeight - 1, "upper right corner");
    probes.push_back(Probe(left - 1, bottom + middleY, kBackground, "left of the panel (background)"));
    probes.push_back(Probe(left + kPanelWidth, bottom + middleY, kBackground, "right of the panel (background)"));
    probes.push_back(Probe(left + middleX, bottom + kPanelHeight, kBackground, "above the panel (background)"));
}

void AddWindowProbes(std::vector<KitProbe>& probes)
{
    const int left = KitPixelX(kView, kWindowX - kWindow.width * 0.5f / kTexelsPerUnit);
    const int bottom = KitPixelY(kView, kWindowY - kWindow.height * 0.5f / kTexelsPerUnit);
    const int row = kWindow.height / 2, shown = kWindow.width / 2;
    probes.push_back(Probe(left, bottom + row, PageTexel(kWindow.x, kWindow.y + row), "the clipped sprite's left edge"));
    probes.push_back(Probe(left + shown - 1, bottom + row, PageTexel(kWindow.x + shown - 1, kWindow.y + row), "the last column inside the clip"));
    probes.push_back(Probe(left + shown, bottom + row, kBackground, "the first column past the clip (background)"));
    probes.push_back(Probe(left + 2, bottom + kWindow.height - 1, PageTexel(kWindow.x + 2, kWindow.y + kWindow.height - 1), "the clipped sprite's top row"));
    probes.push_back(Probe(left - 1, bottom + row, kBackground, "left of the clipped sprite (background)"));
}

void AddTileProbes(std::vector<KitProbe>& probes)
{
    const int left = KitPixelX(kView, kTilesX), bottom = KitPixelY(kView, kTilesY);
    auto at = [&](int px, int py, const std::string& where) {
        const int tx = kTile.x + px % kTile.width, ty = kTile.y + py % kTile.height;
        probes.push_back(Probe(left + px, bottom + py, PageTexel(tx, ty), "the tiles " + where));
    };
    const int row = 2, column = 2;
    at(kTile.width - 1, row, "before the first seam");
    at(kTile.width, row, "after the first seam");
    at(kTilesWidth - 1, row, "at the cut right edge (half a tile)");
    probes.push_back(Probe(left + kTilesWidth, bottom + row, kBackground, "past the cut right edge (background)"));
    at(column, kTile.height - 1, "below the row seam");
    at(column, kTile.height, "above the row seam");
    at(column, kTilesHeight - 1, "at the cut top edge (half a tile)");
    probes.push_back(Probe(left + column, bottom + kTilesHeight, kBackground, "past the cut top edge (background)"));
    at(kTilesWidth - 1, kTilesHeight - 1, "in the cut corner tile");
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    AddPanelProbes(probes);
    AddWindowProbes(probes);
    AddTileProbes(probes);
    return probes;
}
} // namespace

extern const KitScene kShapedSpritesScene = {
    "shaped-sprites",
    "a kit camera of one pixel a texel over a sliced panel of 200 x 150 texels, a sprite clipped to its left half and an area of 2.5 x 1.5 tiles",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
