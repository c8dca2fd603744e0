// The widget-placement kit scene: the widget kit's layout tools run by Game.WidgetArranger in its
// Start, on Game.WidgetSwatch quads at a pixel a unit (the kit camera's origin in the middle of
// the screen, as a panel's pixels about the screen's centre are): a red swatch resized by a drag
// of its top-right handle (OxbelMath.ResizeWidget), a blue one moved by (10.5, -0.5), which is
// (11, 0) in whole pixels (OxbelMath.MoveRect), a green one sticking out 15 pixels past the left
// edge brought back onto the screen through an orthographic camera of a pixel a unit that draws
// nothing (OxbelTools.FitOnScreen) and a yellow popup placed at a screen point beyond the right
// and below the bottom edge, kept on the screen (OxbelTools.PlaceOnScreen). Probes: each swatch
// where the tool put it, and the background where it was or would have been.

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/WidgetArranger.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 200, kHeight = 150;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {20, 20, 30, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 2;
constexpr int32_t kTopLeft = 0, kTopRight = 2, kCenter = 4, kBottomLeft = 6;

struct Swatch
{
    const char* name;
    int32_t pivot;
    float x, y;
    int width, height;
    KitTexel colour;
};
// Red: bottom-left pivot, its top-right handle dragged by kDrag.
constexpr Swatch kRed = {"Red", kBottomLeft, -90, -60, 30, 20, {230, 40, 40, 255}};
constexpr float kDrag[2] = {20, 10};
// Blue: centred, moved by kMove (whole pixels: floor(x + 0.5)).
constexpr Swatch kBlue = {"Blue", kCenter, 0, 0, 20, 20, {40, 80, 230, 255}};
constexpr float kMove[2] = {10.5f, -0.5f};
constexpr float kMoved[2] = {11, 0};
// Green: centred, its left side 15 pixels past the screen's.
constexpr Swatch kGreen = {"Green", kCenter, -95, 40, 40, 40, {40, 200, 80, 255}};
// Yellow: a top-left pivoted popup asked at (190, 10) on the screen: its 40 pixels to the right
// and 20 below do not fit, so it lands at (160, 20).
constexpr Swatch kYellow = {"Yellow", kTopLeft, 0, 0, 40, 20, {240, 220, 40, 255}};
constexpr float kPlaceAt[2] = {190, 10};
const Swatch kSwatches[] = {kRed, kBlue, kGreen, kYellow};

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    // FitOnScreen's camera: a pixel a unit, the screen's middle on its axis; it draws nothing.
    TrelmEngine::GameObject* measureObject = builder.AddGameObject("Measuring camera", Vector3f(0, 0, -10), {"Camera"});
    TrelmEngine::Camera* measure = measureObject->GetComponent<TrelmEngine::Camera>();
    measure->SetOrthographic(true);
    measure->SetOrthographicSize(kHeight * 0.5f);
    measure->SetCullingMask(0);
    measure->SetEnabled(false);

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
    Game::WidgetSwatch* made[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        const Swatch& s = kSwatches[i];
        TrelmEngine::GameObject* object = builder.AddGameObject(s.name, Vector3f(s.x, s.y, 0), {}, panelObject);
        auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
        if (swatch == nullptr)
        {
            error = "the swatch could not be added";
            return false;
        }
        swatch->pivot = s.pivot;
        swatch->width = s.width;
        swatch->height = s.height;
        swatch->depth = i;
        swatch->color = {s.colour.r / 255.0f, s.colour.g / 255.0f, s.colour.b / 255.0f, 1.0f};
        Collector::StoreReference(&swatch->material, materialWrapper);
        made[i] = swatch;
    }
    auto* arranger = builder.AddScript<Game::WidgetArranger>(builder.AddGameObject("Arranger", Vector3f(0, 0, 0)));
    if (arranger == nullptr)
    {
        error = "the arranger could not be added";
        return false;
    }
    Collector::StoreReference(&arranger->resized, static_cast<Oxbel::UIWidget*>(made[0]));
    arranger->resizeHandle = kTopRight;
    arranger->resizeDrag = {kDrag[0], kDrag[1]};
    Collector::StoreReference(&arranger->moved, static_cast<Oxbel::UIRectBase*>(made[1]));
    arranger->move = {kMove[0], kMove[1]};
    Collector::StoreReference(&arranger->fitted, made[2]->GetTransform());
    Collector::StoreReference(&arranger->fitCamera, measure);
    Collector::StoreReference(&arranger->placed, made[3]->GetTransform());
    arranger->placeAt = {kPlaceAt[0], kPlaceAt[1]};
    return true;
}

KitProbe At(float x, float y, KitTexel t, const std::string& what)
{
    return {kFrames, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 1, what};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // Red: from (-90, -60), 30 x 20 grown by the drag to 50 x 30.
    const float redRight = kRed.x + kRed.width + kDrag[0], redTop = kRed.y + kRed.height + kDrag[1];
    probes.push_back(At(kRed.x + 1, kRed.y + 1, kRed.colour, "red's corner that stays"));
    probes.push_back(At(redRight - 2, redTop - 2, kRed.colour, "red where the drag took its top-right corner"));
    probes.push_back(At(redRight + 2, redTop - 2, kBackground, "beyond red's new right edge"));
    // Blue: 20 x 20 about (11, 0).
    probes.push_back(At(kMoved[0] + 8, kMoved[1], kBlue.colour, "blue's right edge, moved 11 pixels"));
    probes.push_back(At(kBlue.x - 8, kBlue.y, kBackground, "where blue's left edge was"));
    // Green: its left side at the screen's, 40 x 40 about y 40.
    const float greenLeft = -kWidth * 0.5f;
    probes.push_back(At(greenLeft, kGreen.y, kGreen.colour, "green at the screen's left edge"));
    probes.push_back(At(greenLeft + kGreen.width - 2, kGreen.y, kGreen.colour, "green's right edge, 15 pixels further right"));
    // Yellow: its top-left corner at (160, 20) of the screen: x 60..100, y -75..-55 of the world.
    const float yellowLeft = kWidth - kYellow.width - kWidth * 0.5f, yellowTop = kYellow.height - kHeight * 0.5f;
    probes.push_back(At(yellowLeft + 1, yellowTop - 1, kYellow.colour, "yellow's top-left corner"));
    probes.push_back(At(kWidth * 0.5f - 1, -kHeight * 0.5f, kYellow.colour, "yellow at the screen's bottom-right corner"));
    probes.push_back(At(yellowLeft - 2, yellowTop - 1, kBackground, "left of yellow"));
    return probes;
}
} // namespace

extern const KitScene kWidgetPlacementScene = {
    "widget-placement",
    "the widget kit's layout tools in the player: a swatch resized by a handle's drag, one moved by whole pixels, one brought back onto the screen and a popup kept on it",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
