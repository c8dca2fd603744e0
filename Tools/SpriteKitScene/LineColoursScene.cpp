// The line-colours kit scene: a script colours a stored line. A kit camera of 8 pixels a unit
// looks at a white line renderer from (-3, 0) to (3, 0), a unit wide, drawn with the particles'
// shader over a white page (the vertex colour); Game.LineColourSetter on it sets the line's
// start colour red and its end colour blue as it starts. The probes: along the line's centre row
// the colour blended from red to blue by the pixel's share of the length (the ribbon's vertices
// at its ends carry the gradient's end keys), and the background past each end and beside it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/LineColourSetter.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/DataBuilder/LineRendererWriter.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cmath>
#include <string>
#include <tuple>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 64, kHeight = 32;
constexpr float kPixelsPerUnit = 8.0f;
constexpr KitTexel kBackground = {30, 30, 40, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 3;
constexpr float kHalfLength = 3.0f, kLineWidth = 1.0f;
constexpr KitTexel kStart = {255, 0, 0, 255};
constexpr KitTexel kEnd = {0, 0, 255, 255};

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight) == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    Texture2D* page = builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("vertex colour", *page, KitShader::Particles, error) : nullptr;
    if (material == nullptr)
        return false;
    LineRendererSettings settings;
    settings.ribbon.widthMultiplier = kLineWidth;
    settings.ribbon.material = material;
    settings.positions = {Vector3f(-kHalfLength, 0.0f, 0.0f), Vector3f(kHalfLength, 0.0f, 0.0f)};
    TE::GameObject* object = builder.AddGameObject("Line", Vector3f(0.0f, 0.0f, 0.0f));
    if (object == nullptr || AddLineRenderer(*static_cast<::GameObject*>(object->GetNativePointer()), settings) == nullptr)
    {
        error = "the line renderer was refused";
        return false;
    }
    auto* setter = builder.AddScript<Game::LineColourSetter>(object);
    if (setter == nullptr)
    {
        error = "the colour setter could not be added";
        return false;
    }
    setter->startColor = KitColour(kStart);
    setter->endColor = KitColour(kEnd);
    return true;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const int x0 = KitPixelX(kView, -kHalfLength), x1 = KitPixelX(kView, kHalfLength), row = KitPixelY(kView, 0.0f);
    for (int x : {x0, x0 + 1, (x0 + x1) / 2, x1 - 2, x1 - 1})
    {
        const float t = (float(x) + 0.5f - float(x0)) / float(x1 - x0);
        auto blend = [t](uint8_t from, uint8_t to) { return uint8_t(std::lround(float(from) + (float(to) - float(from)) * t)); };
        probes.push_back({kFrames, x, row, blend(kStart.r, kEnd.r), blend(kStart.g, kEnd.g), blend(kStart.b, kEnd.b), 255, 3,
                          "the line at column " + std::to_string(x)});
    }
    const int half = int(kLineWidth * kPixelsPerUnit * 0.5f);
    for (const auto& [x, y, what] : {std::tuple<int, int, const char*>{x0 - 1, row, "before the start"},
                                     {x1, row, "past the end"},
                                     {(x0 + x1) / 2, row + half + 1, "above the line"},
                                     {(x0 + x1) / 2, row - half - 2, "below the line"}})
        probes.push_back({kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, what});
    return probes;
}
} // namespace

extern const KitScene kLineColoursScene = {
    "line-colours",
    "a script colours a stored white line: red at its start, blue at its end, blended along it",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
