// The static-batch kit scene: four sprites of two collections (two atlas pages, a material
// each) drawn twice, in the upper row merged by one static batcher (its entries in the order
// page 1, page 1, page 2, page 1: three material runs), in the lower row as four plain sprites
// of their own. Every pixel of every sprite and a one-pixel border around it is probed in both
// rows against the same picture computed from the scene's data, so the batch and the unbatched
// sprites are pixel-equal. The engine counts five draw calls a frame: one per material run of
// the batch, and the unbatched sprites (sorted by material) dynamically batched, one draw a page.
//
// Each page is 16 x 8 texels, each its own colour; "a" is its left half, "b" its right half.
// At 2 texels a unit and 8 pixels a unit each texel covers 4 x 4 pixels, and every sprite edge
// falls on a pixel edge, so point sampling gives each pixel its texel exactly.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBatchEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <iterator>
#include <utility>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 8.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr int kPageWidth = 16, kPageHeight = 8;
constexpr float kTexelsPerUnit = 2.0f;
const KitSpriteRegion kRegions[] = {{"a", 0, 0, 8, 8}, {"b", 8, 0, 8, 8}};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 2;

// The sprites in the batcher's order: page (0 or 1), region, x; the batch's row and the
// unbatched row.
struct Placed
{
    int page;
    int region;
    float x;
};
const Placed kSprites[] = {{0, 0, -7.5f}, {0, 1, -2.5f}, {1, 0, 2.5f}, {0, 1, 7.5f}};
constexpr float kBatchY = 3.0f, kUnbatchedY = -3.0f;
// Pages 1, 1, 2, 1: the batch's material runs.
constexpr int kRuns = 3;
constexpr int kPages = 2;

KitTexel PageTexel(int page, int x, int y)
{
    return page == 0 ? KitTexel{uint8_t(30 + 14 * x), uint8_t(30 + 25 * y), uint8_t(x < 8 ? 90 : 210), 255}
                     : KitTexel{uint8_t(230 - 12 * x), uint8_t(200 - 20 * y), uint8_t(x < 8 ? 40 : 150), 255};
}

KitTexel FirstPageTexel(int x, int y)
{
    return PageTexel(0, x, y);
}

KitTexel SecondPageTexel(int x, int y)
{
    return PageTexel(1, x, y);
}

const KitTexelAt kPageTexels[2] = {&FirstPageTexel, &SecondPageTexel};

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Pennaro::pnroSpriteCollectionData* collections[2] = {};
    for (int page = 0; page < 2; ++page)
    {
        const std::string name = "page " + std::to_string(page + 1);
        Texture2D* texture = builder.AddAtlasPage(name.c_str(), kPageWidth, kPageHeight, kPageTexels[page], error);
        Material* material = texture != nullptr ? builder.AddMaterial(name.c_str(), *texture, KitShader::UnlitTexture, error) : nullptr;
        if (material == nullptr)
            return false;
        collections[page] = builder.AddCollection(name.c_str(), *material, *texture, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
        if (collections[page] == nullptr)
        {
            error = "a collection could not be added";
            return false;
        }
    }
    auto* batcher = builder.AddScript<Pennaro::pnroStaticSpriteBatcher>(builder.AddGameObject("Batch", Vector3f(0, kBatchY, 0), {"MeshFilter", "MeshRenderer"}));
    if (batcher == nullptr)
    {
        error = "the batcher could not be added";
        return false;
    }
    batcher->dataVersion = Pennaro::pnroStaticSpriteBatcher::currentDataVersion;
    Collector::StoreReference(&batcher->entries, Tarnix::List<Pennaro::pnroBatchEntry*>::New());
    int unbatched = 0;
    for (const Placed& placed : kSprites)
    {
        Pennaro::pnroBatchEntry* entry = Pennaro::pnroBatchEntry::New();
        entry->kind = Pennaro::pnroBatchKind::Plain;
        Collector::StoreReference(&entry->collection, collections[placed.page]);
        entry->spriteIndex = placed.region;
        entry->localPosition = {placed.x, 0, 0};
        entry->localToBatch = TrelmEngine::Matrix4x4::TRS(entry->localPosition, entry->localRotation, entry->localScale);
        batcher->entries->Add(entry);
        const std::string name = "Sprite " + std::to_string(++unbatched);
        if (builder.AddSprite(name.c_str(), collections[placed.page], placed.region, Vector3f(placed.x, kUnbatchedY, 0)) == nullptr)
        {
            error = "a sprite could not be added";
            return false;
        }
    }
    return true;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    int n = 0;
    for (const Placed& placed : kSprites)
    {
        const std::string which = " sprite " + std::to_string(++n) + " of page " + std::to_string(placed.page + 1);
        for (const auto& [row, y] : {std::pair<const char*, float>{"batched", kBatchY}, {"unbatched", kUnbatchedY}})
            AddEveryRegionPixel(probes, kFrames, "frame " + std::to_string(kFrames) + ": " + row + which, kView, placed.x, y, kRegions[placed.region],
                                kTexelsPerUnit, kPageTexels[placed.page], kBackground);
    }
    return probes;
}
} // namespace

extern const KitScene kStaticBatchScene = {
    "static-batch",
    "four sprites of two pages merged by a static batcher (three material runs) above the same four as plain sprites; both rows pixel-equal",
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame " + std::to_string(kFrames) + ", " + std::to_string(kRuns + kPages) + " draw calls"}, nullptr,
};
