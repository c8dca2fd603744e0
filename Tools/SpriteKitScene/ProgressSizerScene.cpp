// The progress-sizer kit scene: a column sizer (inset 1, gap 1, weights 1, 1, 2) stacks three
// row layouts; each row carries, pinned to all four edges, a clipped bar of one atlas region
// that a progress bar shows at 0.25, 0.5 and 1. The sizer places the rows when the scene is
// made; the progress bars clip their bars at Start in the player. The probes look at each bar's
// two ends on both of its texel rows and at the background just beyond them.
//
// The bar is 16 x 2 texels, each its own colour, at 2 texels a unit: 8 x 1 units, 64 x 8
// pixels at 8 pixels a unit. The rows' centres and the clipped ends fall on pixel edges, so
// point sampling gives every probe its texel exactly.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayoutGroup.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIProgressBar.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 8.0f;
constexpr KitTexel kBackground = {20, 30, 40, 255};
constexpr int kPageWidth = 16, kPageHeight = 2;
constexpr float kTexelsPerUnit = 2.0f;
const KitSpriteRegion kBar = {"bar", 0, 0, kPageWidth, kPageHeight};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

// The sizer: its top-left corner, its size, inset and gap; the rows' weights and progress.
constexpr float kSizerX = -7.0f, kSizerY = 7.0f, kSizerWidth = 14.0f, kSizerHeight = 14.0f;
constexpr float kInsetX = 1.0f, kInsetY = 1.0f, kGap = 1.0f;
constexpr int kRows = 3;
constexpr float kWeights[kRows] = {1.0f, 1.0f, 2.0f};
constexpr float kProgress[kRows] = {0.25f, 0.5f, 1.0f};
constexpr int kFrames = 2;

KitTexel PageTexel(int x, int y)
{
    return {uint8_t(40 + 13 * x), uint8_t(70 + 120 * y), 200, 255};
}

// Row i's centre as the sizer lays it out: the inner height less the gaps shared by weight.
float RowCentreY(int row)
{
    float weights = 0.0f;
    for (float weight : kWeights)
        weights += weight;
    const float share = (kSizerHeight - 2.0f * kInsetY - float(kRows - 1) * kGap) / weights;
    float top = kSizerY - kInsetY;
    for (int i = 0; i < row; ++i)
        top -= kWeights[i] * share + kGap;
    return top - 0.5f * kWeights[row] * share;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("bar page", kPageWidth, kPageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("bar page", *page, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* collection = builder.AddCollection("bars", *material, *page, kTexelsPerUnit, {kBar});
    TrelmEngine::GameObject* sizerObject = builder.AddGameObject("Sizer", Vector3f(kSizerX, kSizerY, 0));
    auto* sizer = builder.AddScript<Pennaro::pnroUILayoutContainerSizer>(sizerObject);
    if (collection == nullptr || sizer == nullptr)
    {
        error = "the collection or the sizer could not be added";
        return false;
    }
    sizer->alongX = false;
    sizer->stretchAcross = true;
    sizer->inset = {kInsetX, kInsetY};
    sizer->gap = kGap;
    sizer->lowCorner = {0, -kSizerHeight, 0};
    sizer->highCorner = {kSizerWidth, 0, 0};
    for (int i = 0; i < kRows; ++i)
    {
        // A unit row at the sizer's corner, its bar at its centre: pinned to every edge, the bar
        // stays centred in the row the sizer makes of it.
        const std::string name = "Row " + std::to_string(i + 1);
        TrelmEngine::GameObject* rowObject = builder.AddGameObject(name.c_str(), Vector3f(0, 0, 0), {}, sizerObject);
        auto* row = builder.AddScript<Pennaro::pnroUILayout>(rowObject);
        TrelmEngine::GameObject* barObject = builder.AddGameObject(("Bar " + std::to_string(i + 1)).c_str(), Vector3f(0.5f, -0.5f, 0),
                                                          {"MeshFilter", "MeshRenderer"}, rowObject);
        auto* bar = builder.AddScript<Pennaro::pnroClippedSprite>(barObject);
        auto* progress = builder.AddScript<Pennaro::pnroUIProgressBar>(barObject);
        if (row == nullptr || bar == nullptr || progress == nullptr)
        {
            error = "a row, its bar or its progress bar could not be added";
            return false;
        }
        Collector::StoreReference(&bar->spriteCollection, collection);
        bar->spriteIndex = 0;
        auto* pinned = static_cast<Pennaro::pnroUILayoutSlot*>(Pennaro::pnroUILayoutSlot::StaticClass()->NewObject());
        pinned->Ctor();
        Collector::StoreReference(&pinned->target, barObject);
        pinned->pinLeft = pinned->pinRight = pinned->pinTop = pinned->pinBottom = true;
        row->slots->Add(pinned);
        Collector::StoreReference(&progress->clippedBar, bar);
        progress->progress = kProgress[i];

        auto* slot = static_cast<Pennaro::pnroUILayoutSlot*>(Pennaro::pnroUILayoutSlot::StaticClass()->NewObject());
        slot->Ctor();
        slot->growWeight = kWeights[i];
        sizer->AppendLayout(row, slot);
    }
    return true;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const float barWidth = float(kBar.width) / kTexelsPerUnit, barHeight = float(kBar.height) / kTexelsPerUnit;
    const float barLeft = kSizerX + 0.5f * kSizerWidth - 0.5f * barWidth;
    const int left = KitPixelX(kView, barLeft), fullRight = KitPixelX(kView, barLeft + barWidth);
    for (int row = 0; row < kRows; ++row)
    {
        const float centreY = RowCentreY(row);
        const int bottom = KitPixelY(kView, centreY - 0.5f * barHeight), top = KitPixelY(kView, centreY + 0.5f * barHeight);
        const int end = KitPixelX(kView, barLeft + kProgress[row] * barWidth);
        const std::string what = "frame " + std::to_string(kFrames) + ": bar " + std::to_string(row + 1) + " at " +
                                 std::to_string(int(std::lround(kProgress[row] * 100))) + " %";
        for (int y : {bottom, top - 1})
        {
            const int texelY = int(std::floor((float(y) + 0.5f - float(bottom)) * float(kBar.height) / float(top - bottom)));
            for (int x : {left, end - 1})
            {
                const int texelX = int(std::floor((float(x) + 0.5f - float(left)) * float(kBar.width) / float(fullRight - left)));
                const KitTexel t = PageTexel(texelX, texelY);
                probes.push_back({kFrames, x, y, t.r, t.g, t.b, t.a, 0,
                                  what + (x == left ? " left end" : " right end") + " (texel " + std::to_string(texelX) + ", " +
                                      std::to_string(texelY) + ")"});
            }
            for (int x : {left - 1, end})
                probes.push_back({kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0,
                                  what + (x < left ? " left of it (background)" : " beyond its end (background)")});
        }
    }
    return probes;
}
} // namespace

extern const KitScene kProgressSizerScene = {
    "progress-sizer",
    "a column sizer (inset 1, gap 1, weights 1, 1, 2) stacking three rows, each with a clipped bar that a progress bar shows at 0.25, 0.5 and 1",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
