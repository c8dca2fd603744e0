// The visualiser-lines kit scene: the networked transform visualiser's line material in the
// player. A kit camera of a pixel a unit carries Game.VisualiserLines, which after the camera
// rendered makes the material as the visualiser does (the built-in "Hidden/LineColours" found by
// name, depth writes off) and draws three horizontal lines in the visualiser's white, yellow and
// green (Scripts/Game/VisualiserLinesShapes.h). Without the shader the visualiser warns, which
// fails the run. The probes: each line near its ends and in its middle in its colour, and the background
// above and below it and past its ends.

#include "Scripts/Game/VisualiserLines.h"
#include "Scripts/Game/VisualiserLinesShapes.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <string>

namespace
{
using namespace GameNames;

constexpr int kWidth = 64, kHeight = 48;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 30, 40, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 3;

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Pennaro::pnroCamera* camera = builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    if (camera == nullptr || builder.AddScript<Game::VisualiserLines>(camera->GetGameObject()) == nullptr)
    {
        error = "the visualiser lines behaviour could not be added";
        return false;
    }
    return true;
}

uint8_t Byte(float channel)
{
    return uint8_t(std::lround(channel * 255.0f));
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (int i = 0; i < kVisualiserLineCount; ++i)
    {
        const VisualiserLine& line = kVisualiserLines[i];
        const std::string name = "line " + std::to_string(i + 1);
        const int y = int(std::floor(kHeight * 0.5f + line.y));
        const int x0 = KitPixelX(kView, line.x0), x1 = KitPixelX(kView, line.x1);
        // Inside its ends: the end pixels follow the rasteriser's diamond rule.
        for (int x : {x0 + 1, (x0 + x1) / 2, x1 - 2})
            probes.push_back({kFrames, x, y, Byte(line.r), Byte(line.g), Byte(line.b), 255, 0, name + " at column " + std::to_string(x)});
        for (int off : {-2, 2})
            probes.push_back({kFrames, (x0 + x1) / 2, y + off, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0,
                              "beside " + name + " (" + std::to_string(off) + ")"});
        probes.push_back({kFrames, x0 - 2, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "left of " + name});
        probes.push_back({kFrames, x1 + 1, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "right of " + name});
    }
    return probes;
}
} // namespace

extern const KitScene kVisualiserLinesScene = {
    "visualiser-lines",
    "the networked transform visualiser's line material (the built-in \"Hidden/LineColours\") drawing its three line colours from a script",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
