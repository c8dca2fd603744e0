// The widget-panels kit scene: the widget kit's panels over a kit camera of one pixel a unit
// (widget units are pixels), its widgets Game.WidgetSwatch quads over a white page in the kit's
// shader. A plain panel (depth 0) holds a red swatch and, overlapping it and one deeper, a blue
// one: one draw call, blue on top. A soft-edged panel (depth 1) clips a green swatch larger than
// its 80 x 60 rectangle, its edges fading over 10 pixels; a third panel (depth 2) draws a yellow
// swatch over the green, its draw call queued after the clipped one. Probes: each colour alone,
// the overlap, the background beside the clip and the ramps across two of its edges (alpha =
// distance from the edge / softness at the pixel's centre, blended over the background, the
// frame's alpha blended the same way).

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 200, kHeight = 150;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 3;

struct Swatch
{
    const char* name;
    int panel;
    float x, y;
    int width, height, depth;
    KitTexel colour;
};
constexpr Swatch kRed = {"Red", 0, -60, 35, 60, 40, 0, {255, 0, 0, 255}};
constexpr Swatch kBlue = {"Blue", 0, -40, 15, 60, 40, 1, {0, 0, 255, 255}};
constexpr Swatch kGreen = {"Green", 1, 0, 0, 120, 100, 0, {0, 255, 0, 255}};
constexpr Swatch kYellow = {"Yellow", 2, 0, 0, 20, 20, 0, {255, 255, 0, 255}};
const Swatch kSwatches[] = {kRed, kBlue, kGreen, kYellow};
// The panels' places; the clipping one's rectangle (centre and size in its space) and softness.
constexpr float kPanelX[3] = {0, 50, 50}, kPanelY[3] = {0, -30, -30};
constexpr float kClipWidth = 80, kClipHeight = 60, kSoftness = 10;

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("widgets", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* materialWrapper = static_cast<TrelmEngine::Material*>(Scripting::ScriptingWrapperFor(material));
    TrelmEngine::GameObject* panelObjects[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "Panel " + std::to_string(i);
        panelObjects[i] = builder.AddGameObject(name.c_str(), Vector3f(kPanelX[i], kPanelY[i], 0));
        auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObjects[i]);
        if (panel == nullptr)
        {
            error = "the panel could not be added";
            return false;
        }
        panel->depth = i;
        if (i == 1)
        {
            panel->clipping = int32_t(Oxbel::UIPanel::ClipMode::SoftEdges);
            panel->baseClipRegion = {0, 0, kClipWidth, kClipHeight};
            panel->clipSoftness = {kSoftness, kSoftness};
        }
    }
    for (const Swatch& s : kSwatches)
    {
        TrelmEngine::GameObject* object = builder.AddGameObject(s.name, Vector3f(s.x, s.y, 0), {}, panelObjects[s.panel]);
        auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
        if (swatch == nullptr)
        {
            error = "the swatch could not be added";
            return false;
        }
        swatch->width = s.width;
        swatch->height = s.height;
        swatch->depth = s.depth;
        swatch->color = KitColour(s.colour);
        Collector::StoreReference(&swatch->material, materialWrapper);
    }
    return true;
}

KitProbe Probe(int x, int y, KitTexel t, int tolerance, const std::string& what)
{
    return {kFrames, x, y, t.r, t.g, t.b, t.a, tolerance, what};
}

// The probe at the pixel whose centre is the world point (x + 0.5, y + 0.5).
KitProbe At(float x, float y, KitTexel t, const std::string& what)
{
    return Probe(KitPixelX(kView, x), KitPixelY(kView, y), t, 1, what);
}

KitTexel Blend(KitTexel over, float alpha)
{
    auto channel = [alpha](uint8_t top, uint8_t bottom) { return uint8_t(std::lround(top * alpha + bottom * (1.0f - alpha))); };
    // The frame's alpha blends as the colour does: alpha over the opaque background's 1.
    return {channel(over.r, kBackground.r), channel(over.g, kBackground.g), channel(over.b, kBackground.b), uint8_t(std::lround(255.0f * (alpha * alpha + 1.0f - alpha)))};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    probes.push_back(At(-80, 45, kRed.colour, "red alone"));
    probes.push_back(At(-50, 25, kBlue.colour, "blue over red (one depth deeper, the same draw call)"));
    probes.push_back(At(-20, 0, kBlue.colour, "blue alone"));
    probes.push_back(At(0, 60, kBackground, "beside the plain panel's swatches (background)"));
    // The clip rectangle in world units.
    const float left = kPanelX[1] - kClipWidth / 2, right = kPanelX[1] + kClipWidth / 2;
    const float bottom = kPanelY[1] - kClipHeight / 2, top = kPanelY[1] + kClipHeight / 2;
    probes.push_back(At(left + 20, top - 15, kGreen.colour, "green well inside the clip"));
    probes.push_back(At(left - 5, kPanelY[1], kBackground, "green beyond the clip's left edge (background)"));
    probes.push_back(At(kPanelX[1], top + 5, kBackground, "green beyond the clip's top edge (background)"));
    probes.push_back(At(kPanelX[1], kPanelY[1], kYellow.colour, "yellow over the clipped green (the later panel)"));
    // The ramps: the pixel d inside an edge has its centre d + 0.5 from it.
    for (int d : {0, 2, 5, 8})
    {
        const float alpha = (float(d) + 0.5f) / kSoftness;
        const std::string ramp = std::to_string(d) + " pixels inside the clip's ";
        probes.push_back(Probe(KitPixelX(kView, left + float(d)), KitPixelY(kView, kPanelY[1]), Blend(kGreen.colour, alpha), 3, ramp + "left edge"));
        probes.push_back(Probe(KitPixelX(kView, kPanelX[1] - 20), KitPixelY(kView, top - 1.0f - float(d)), Blend(kGreen.colour, alpha), 3, ramp + "top edge"));
    }
    (void)bottom;
    (void)right;
    return probes;
}
} // namespace

extern const KitScene kWidgetPanelsScene = {
    "widget-panels",
    "the widget kit's panels: a red and a blue swatch in one draw call (blue deeper, on top), a green one clipped by a soft-edged panel, a yellow one of a later panel over it",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
