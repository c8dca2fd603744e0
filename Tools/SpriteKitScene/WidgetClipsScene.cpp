// The widget-clips kit scene: clipping by nested and turned soft rectangles and by a mask page, at
// a pixel a unit. An outer soft-edged panel (100 x 100, softness 10) holds an inner one turned
// 30 degrees about z (160 x 40, softness 6), whose green swatch covers both: it shows where both
// rectangles let it through, faded by the nearer of their edges (the draw call's two-clip
// variant, the outer rectangle met through the inner panel's turn). Beside them a mask panel
// (60 x 60) shows its green swatch through the alpha of a 2 x 2 mask page, opaque in its lower
// left and upper right quarters. The probes compute each pixel's alpha from the same numbers.

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 200, kHeight = 150;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr KitTexel kGreen = {0, 255, 0, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 3;
constexpr float kPi = 3.14159265358979f;

// A soft-edged clip: the panel's place (world, for the outer; local to the outer, for the
// inner), its turn about z in degrees, the rectangle's size and the softness.
struct Clip
{
    float x, y, degrees, width, height, softness;
};
constexpr Clip kOuter = {-40, 0, 0, 100, 100, 10};
constexpr Clip kInner = {10, 0, 30, 160, 40, 6};
// The mask panel: its place and rectangle; the mask page's texels (alpha) from the lower left.
constexpr float kMaskX = 60, kMaskY = 0, kMaskSize = 60;
constexpr uint8_t kMaskAlpha[2][2] = {{255, 0}, {0, 255}};

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

KitTexel MaskTexel(int x, int y)
{
    return {255, 255, 255, kMaskAlpha[y][x]};
}

Oxbel::UIPanel* AddPanel(KitSceneBuilder& builder, const char* name, float x, float y, float degrees, int32_t depth, TrelmEngine::GameObject* parent)
{
    TrelmEngine::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    object->GetTransform()->SetLocalEulerAngles({0, 0, degrees});
    auto* panel = builder.AddScript<Oxbel::UIPanel>(object);
    if (panel != nullptr)
        panel->depth = depth;
    return panel;
}

bool AddSwatch(KitSceneBuilder& builder, Oxbel::UIPanel* panel, TrelmEngine::Material* material, int size)
{
    TrelmEngine::GameObject* object = builder.AddGameObject("Green", Vector3f(0, 0, 0), {}, panel->GetGameObject());
    auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
    if (swatch == nullptr)
        return false;
    swatch->width = swatch->height = size;
    swatch->color = {kGreen.r / 255.0f, kGreen.g / 255.0f, kGreen.b / 255.0f, 1.0f};
    Collector::StoreReference(&swatch->material, material);
    return true;
}

void SoftClip(Oxbel::UIPanel* panel, const Clip& clip)
{
    panel->clipping = int32_t(Oxbel::UIPanel::ClipMode::SoftEdges);
    panel->baseClipRegion = {0, 0, clip.width, clip.height};
    panel->clipSoftness = {clip.softness, clip.softness};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error);
    Texture2D* mask = page != nullptr ? builder.AddAtlasPage("mask page", 2, 2, &MaskTexel, error) : nullptr;
    Material* material = mask != nullptr ? builder.AddMaterial("widgets", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* materialWrapper = static_cast<TrelmEngine::Material*>(Scripting::ScriptingWrapperFor(material));
    Oxbel::UIPanel* outer = AddPanel(builder, "Outer", kOuter.x, kOuter.y, kOuter.degrees, 0, nullptr);
    Oxbel::UIPanel* inner = outer != nullptr ? AddPanel(builder, "Inner", kInner.x, kInner.y, kInner.degrees, 1, outer->GetGameObject()) : nullptr;
    Oxbel::UIPanel* masked = AddPanel(builder, "Masked", kMaskX, kMaskY, 0, 2, nullptr);
    if (inner == nullptr || masked == nullptr)
    {
        error = "a panel could not be added";
        return false;
    }
    SoftClip(outer, kOuter);
    SoftClip(inner, kInner);
    masked->clipping = int32_t(Oxbel::UIPanel::ClipMode::TextureMask);
    masked->baseClipRegion = {0, 0, kMaskSize, kMaskSize};
    Collector::StoreReference(&masked->clipTexture, static_cast<TrelmEngine::Texture2D*>(Scripting::ScriptingWrapperFor(mask)));
    if (!AddSwatch(builder, inner, materialWrapper, 300) || !AddSwatch(builder, masked, materialWrapper, 100))
    {
        error = "a swatch could not be added";
        return false;
    }
    return true;
}

// How far inside a rectangle of the clip a point of its own space is, over the softness.
float Inside(const Clip& clip, float x, float y)
{
    return std::min((clip.width / 2 - std::fabs(x)) / clip.softness, (clip.height / 2 - std::fabs(y)) / clip.softness);
}

// The green's alpha at a world point: the nearer edge of either rectangle.
float NestedAlpha(float worldX, float worldY)
{
    const float ox = worldX - kOuter.x, oy = worldY - kOuter.y;
    const float a = kInner.degrees * kPi / 180.0f;
    const float dx = ox - kInner.x, dy = oy - kInner.y;
    const float ix = dx * std::cos(a) + dy * std::sin(a), iy = -dx * std::sin(a) + dy * std::cos(a);
    return std::clamp(std::min(Inside(kOuter, ox, oy), Inside(kInner, ix, iy)), 0.0f, 1.0f);
}

KitTexel Blend(float alpha)
{
    auto channel = [alpha](uint8_t top, uint8_t bottom) { return uint8_t(std::lround(top * alpha + bottom * (1.0f - alpha))); };
    return {channel(kGreen.r, kBackground.r), channel(kGreen.g, kBackground.g), channel(kGreen.b, kBackground.b),
            uint8_t(std::lround(255.0f * (alpha * alpha + 1.0f - alpha)))};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // A grid over the nested clips, every 6 pixels, and a line across the turned rectangle's
    // long axis at every pixel (both ends fade).
    for (int py = 10; py < kHeight - 10; py += 6)
        for (int px = 4; px < 110; px += 6)
        {
            const float x = float(px) + 0.5f - kWidth / 2.0f, y = float(py) + 0.5f - kHeight / 2.0f;
            const KitTexel t = Blend(NestedAlpha(x, y));
            probes.push_back({kFrames, px, py, t.r, t.g, t.b, t.a, 3, "the nested clips at (" + std::to_string(px) + ", " + std::to_string(py) + ")"});
        }
    // The mask's quarters: their middles.
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx)
        {
            const float x = kMaskX + (float(qx) - 0.5f) * kMaskSize / 2, y = kMaskY + (float(qy) - 0.5f) * kMaskSize / 2;
            const KitTexel t = Blend(kMaskAlpha[qy][qx] / 255.0f);
            probes.push_back({kFrames, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 1,
                              std::string("the mask's ") + (qy == 0 ? "lower " : "upper ") + (qx == 0 ? "left" : "right") + " quarter"});
        }
    return probes;
}
} // namespace

extern const KitScene kWidgetClipsScene = {
    "widget-clips",
    "the widget kit's clips: a green swatch through two nested soft rectangles, the inner turned 30 degrees, and one through a 2 x 2 mask page",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
