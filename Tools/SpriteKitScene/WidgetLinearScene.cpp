// The widget-linear kit scene: the widget kit's quads with the player rendering in linear colour
// space. The draw calls decode each vertex colour into linear space (the sRGB curve of IEC
// 61966-2-1); the headless player's frame keeps the values it is drawn with (its back buffer is
// not sRGB-encoded on present), so each swatch shows its colour decoded: 0.5 grey as 55, where
// colours uploaded as they are would show 128. Probes: the middle of each swatch, opaque, its
// colour decoded by the standard's formula.

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 160, kHeight = 60;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {0, 0, 0, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 2;

struct Swatch
{
    const char* name;
    float x;
    KitTexel colour;
};
const Swatch kSwatches[] = {
    {"Grey", -50, {128, 128, 128, 255}},
    {"Orange", 0, {204, 102, 51, 255}},
    {"Sky", 50, {77, 153, 230, 255}},
};
constexpr int kSide = 40;

// An 8-bit sRGB-encoded channel decoded to linear, as 8 bits.
uint8_t Decoded(uint8_t channel)
{
    const double c = channel / 255.0;
    const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return uint8_t(std::lround(linear * 255.0));
}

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
    TrelmEngine::GameObject* panelObject = builder.AddGameObject("Panel", Vector3f(0, 0, 0));
    if (builder.AddScript<Oxbel::UIPanel>(panelObject) == nullptr)
    {
        error = "the panel could not be added";
        return false;
    }
    for (const Swatch& s : kSwatches)
    {
        TrelmEngine::GameObject* object = builder.AddGameObject(s.name, Vector3f(s.x, 0, 0), {}, panelObject);
        auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
        if (swatch == nullptr)
        {
            error = "the swatch could not be added";
            return false;
        }
        swatch->width = swatch->height = kSide;
        swatch->color = {s.colour.r / 255.0f, s.colour.g / 255.0f, s.colour.b / 255.0f, 1.0f};
        Collector::StoreReference(&swatch->material, materialWrapper);
    }
    return true;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (const Swatch& s : kSwatches)
    {
        const KitTexel t = s.colour;
        probes.push_back({kFrames, KitPixelX(kView, s.x), KitPixelY(kView, 0.0f), Decoded(t.r), Decoded(t.g), Decoded(t.b), t.a, 2,
                          std::string(s.name) + " swatch, its colour decoded into linear space"});
    }
    return probes;
}
} // namespace

extern const KitScene kWidgetLinearScene = {
    "widget-linear",
    "the widget kit's quads in linear colour space: a grey, an orange and a sky-blue swatch drawn with their colours decoded into linear space",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr, true,
};
