// The gl-lines kit scene: immediate-mode drawing from a script. A kit camera of a pixel a unit
// carries Game.GLLines, which after the camera rendered sets its material's pass (the particles'
// shader over a white page: the vertex colour) and draws, through the script GL class, a line
// strip of two red and two blue vertices and a quadrilateral green-teal on its left edge and
// pink on its right (Scripts/Game/GLLinesShapes.h). The probes: the strip's two horizontal runs
// in their vertices' colour, the quadrilateral's colour interpolated at pixel centres across it,
// and the background beside and between them.

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/GLLines.h"
#include "Scripts/Game/GLLinesShapes.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <string>

namespace
{
namespace TE = TrelmEngine;
using namespace GameNames;

constexpr int kWidth = 64, kHeight = 48;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 30, 40, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kFrames = 3;

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Pennaro::pnroCamera* camera = builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    auto* lines = camera != nullptr ? builder.AddScript<Game::GLLines>(camera->GetGameObject()) : nullptr;
    if (lines == nullptr)
    {
        error = "the GL lines behaviour could not be added";
        return false;
    }
    Texture2D* page = builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("vertex colour", *page, KitShader::Particles, error) : nullptr;
    if (material == nullptr)
        return false;
    Tarnix::Collector::StoreReference(&lines->material,
                                      static_cast<TE::Material*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(material))));
    return true;
}

uint8_t Byte(float channel)
{
    return uint8_t(std::lround(channel * 255.0f));
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // The middle of each horizontal run: its two vertices' colour.
    for (int run = 0; run < kGLStripVertexCount; run += 2)
    {
        const GLLinesVertex& from = kGLStrip[run];
        const GLLinesVertex& to = kGLStrip[run + 1];
        const int x = KitPixelX(kView, (from.x + to.x) * 0.5f), y = int(std::floor(kHeight * 0.5f + from.y));
        probes.push_back({kFrames, x, y, Byte(from.r), Byte(from.g), Byte(from.b), 255, 0, "the strip's run " + std::to_string(run / 2 + 1)});
        // A pixel off the run: untouched.
        probes.push_back({kFrames, x, y - 3, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0,
                          "below the strip's run " + std::to_string(run / 2 + 1)});
    }
    // Across the quadrilateral's middle row: the edge colours blended at each pixel centre.
    const int x0 = KitPixelX(kView, kGLQuadX0), x1 = KitPixelX(kView, kGLQuadX1);
    const int row = (KitPixelY(kView, kGLQuadY0) + KitPixelY(kView, kGLQuadY1)) / 2;
    for (int x : {x0, (x0 + x1) / 2, x1 - 1})
    {
        const float t = (float(x) + 0.5f - float(x0)) / float(x1 - x0);
        uint8_t c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = Byte(kGLQuadLeftColour[i] + (kGLQuadRightColour[i] - kGLQuadLeftColour[i]) * t);
        probes.push_back({kFrames, x, row, c[0], c[1], c[2], 255, 2, "the quadrilateral at column " + std::to_string(x)});
    }
    probes.push_back({kFrames, x0 - 1, row, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "left of the quadrilateral"});
    probes.push_back({kFrames, x1, row, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "right of the quadrilateral"});
    return probes;
}
} // namespace

extern const KitScene kGLLinesScene = {
    "gl-lines",
    "immediate-mode drawing from a script after its camera rendered: a line strip and a quadrilateral with a colour per vertex",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
