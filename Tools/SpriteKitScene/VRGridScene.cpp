// The VR grid scene: a grid of lines seen through the fake headset's lenses. Kit-free: a
// perspective camera at the origin looking down +z over five vertical and five horizontal lines
// 2 units ahead on dark grey, all white but the top one, red, so that a picture upside down
// shows; its stereo separation 0.064 and convergence 0 (each eye's symmetric frustum, 90 degrees
// high, 640 x 720, at its offset). Played with "FakeHMDDistorted" (WritePlayerData --vr-fake
// --vr-splash, the player's -vrmode; RunVRGridScene.cmake), the legacy device first shows the VR
// splash image for its 4.5 seconds while this scene loads, then mirrors both eyes side by side
// through the lenses' distortion meshes. The probes find each line where the lens puts it: a
// point of the eye image at (u, v) shows at the screen point the plug-in's barrel function
// (FakeHMDLens.h) maps there, which the probes find by inverting that function themselves
// (Newton's method), not through the engine's mesh.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/VRSplashImageWriter.h"
#include "Tools/FakeXRPlugin/FakeHMDLens.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 640, kHeight = 360;
constexpr int kHalfWidth = kWidth / 2;
// The splash stands for 4.5 s from the first frame; frame k is drawn (k - 1) / 60 s into the run,
// so 270 is its last and the scene, loaded behind it, shows from 271 on.
constexpr int kSplashFrame = 60;
constexpr int kLastSplashFrame = 270;
constexpr int kFirstSceneFrame = 271;
constexpr int kFrames = 300;
constexpr KitTexel kBackground = {32, 32, 32, 255};
constexpr KitTexel kWhite = {255, 255, 255, 255};
// The distortion pass's own clear, where the lens samples nothing drawn.
constexpr KitTexel kCleared = {0, 0, 0, 0};
constexpr KitTexel kRed = {255, 0, 0, 255};
constexpr float kGridDistance = 2.0f, kLineWidth = 0.08f;
// The top line is red, so that a picture upside down shows, and a little ahead of the vertical
// lines it crosses.
constexpr float kTopLineDistance = kGridDistance - 0.01f;
constexpr float kLines[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
// The fake device's eyes: 0.064 apart, 640 x 720, 90 degrees high.
constexpr float kEyeSeparation = 0.064f;
constexpr int kEyeWidth = 640, kEyeHeight = 720;
constexpr float kHalfWidthSlope = float(kEyeWidth) / float(kEyeHeight);

KitTexel White(int, int)
{
    return kWhite;
}

ColorRGBAf ColourOf(KitTexel texel)
{
    return ColorRGBAf(texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f, texel.a / 255.0f);
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return object != nullptr ? static_cast<T*>(static_cast<::GameObject*>(object->GetNativePointer())->FindComponentByExactType(T::GetTypeStatic())) : nullptr;
}

// Every line a thin quad facing the camera, in one mesh: the top one alone (top), or the others.
PrimitiveGeometry GridGeometry(bool top)
{
    PrimitiveGeometry grid;
    auto add = [&grid](float x, float y, float width, float height) {
        const PrimitiveGeometry quad = MakeQuadGeometry(1.0f);
        const uint16_t first = uint16_t(grid.positions.size());
        for (size_t i = 0; i < quad.positions.size(); ++i)
        {
            grid.positions.push_back(Vector3f(x + quad.positions[i].x * width, y + quad.positions[i].y * height, 0.0f));
            grid.normals.push_back(quad.normals[i]);
            grid.uvs.push_back(quad.uvs[i]);
        }
        for (uint16_t index : quad.indices)
            grid.indices.push_back(uint16_t(first + index));
    };
    const float span = 2.0f * kLines[4] + kLineWidth;
    if (top)
        add(0.0f, kLines[4], span, kLineWidth);
    else
        for (float at : kLines)
        {
            add(at, 0.0f, kLineWidth, span);
            if (at != kLines[4])
                add(0.0f, at, span, kLineWidth);
        }
    return grid;
}

bool AddLines(KitSceneBuilder& builder, const char* name, Material& material, bool top, float distance, std::string& error)
{
    Mesh* mesh = MakePrimitiveMesh(name, GridGeometry(top));
    builder.AddAsset(*mesh);
    TE::GameObject* lines = builder.AddGameObject(name, Vector3f(0.0f, 0.0f, distance), {"MeshFilter", "MeshRenderer"});
    MeshFilter* filter = ComponentOf<MeshFilter>(lines);
    MeshRenderer* renderer = ComponentOf<MeshRenderer>(lines);
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the ") + name + " could not be made";
        return false;
    }
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(&material), 0);
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    ::Camera* camera = ComponentOf<::Camera>(builder.AddGameObject("Camera", Vector3f(0.0f, 0.0f, 0.0f), {"Camera"}));
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(90.0f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColourOf(kBackground));
    camera->SetStereoSeparation(kEyeSeparation);
    camera->SetStereoConvergence(0.0f);

    Texture2D* white = builder.AddAtlasPage("white", 4, 4, &White, error);
    Material* material = white != nullptr ? builder.AddMaterial("lines", *white, KitShader::UnlitTexture, error) : nullptr;
    Material* red = white != nullptr ? builder.AddMaterial("top line", *white, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr || red == nullptr)
        return false;
    FastPropertyName color;
    color.Init("_Color");
    red->GetSavedProperties().m_Colors[color.index] = ColourOf(kRed);
    return AddLines(builder, "Grid", *material, false, kGridDistance, error) && AddLines(builder, "TopLine", *red, true, kTopLineDistance, error);
}

// Where an eye (0 left, 1 right) sees a point of the grid's plane: its image's (u, v), 0..1.
float EyeU(int eye, float x)
{
    const float eyeX = (eye == 0 ? -0.5f : 0.5f) * kEyeSeparation;
    return ((x - eyeX) / kGridDistance / kHalfWidthSlope + 1.0f) * 0.5f;
}
float EyeV(float y, float distance = kGridDistance)
{
    return (y / distance + 1.0f) * 0.5f;
}

// The point of an eye's half of the screen (0..1) the lens shows (u, v) at: Newton's method on
// the barrel function, its Jacobian by central differences.
void ThroughLens(float u, float v, float& x, float& y)
{
    x = u;
    y = v;
    const float h = 1e-3f;
    for (int step = 0; step < 20; ++step)
    {
        float su, sv, ax, ay, bx, by, cx, cy, dx, dy;
        FakeHMDLens::Sample(x, y, su, sv);
        FakeHMDLens::Sample(x + h, y, ax, ay);
        FakeHMDLens::Sample(x - h, y, bx, by);
        FakeHMDLens::Sample(x, y + h, cx, cy);
        FakeHMDLens::Sample(x, y - h, dx, dy);
        const float j00 = (ax - bx) / (2 * h), j10 = (ay - by) / (2 * h), j01 = (cx - dx) / (2 * h), j11 = (cy - dy) / (2 * h);
        const float ru = su - u, rv = sv - v, det = j00 * j11 - j01 * j10;
        x -= (j11 * ru - j01 * rv) / det;
        y -= (j00 * rv - j10 * ru) / det;
    }
}

void AddProbe(std::vector<KitProbe>& probes, int frame, int eye, float u, float v, KitTexel colour, int tolerance, const std::string& what)
{
    float x, y;
    ThroughLens(u, v, x, y);
    const int px = int(std::floor((float(eye) + x) * float(kHalfWidth))), py = int(std::floor(y * float(kHeight)));
    const std::string side = eye == 0 ? "left eye: " : "right eye: ";
    probes.push_back(KitProbe{frame, px, py, colour.r, colour.g, colour.b, colour.a, tolerance, side + what});
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // The splash: the image's blue field at each eye's centre as it is, nothing drawn at the
    // upper left (the splash camera's clear to nothing when a VR splash image is named).
    const KitTexel field = {kVRSplashField.r, kVRSplashField.g, kVRSplashField.b, kVRSplashField.a};
    for (int frame : {kSplashFrame, kLastSplashFrame})
        for (int eye = 0; eye < 2; ++eye)
        {
            AddProbe(probes, frame, eye, 0.5f, 0.5f, field, 2, "the splash image at the middle");
            AddProbe(probes, frame, eye, 0.1f, 0.9f, kCleared, 0, "nothing drawn by the splash's upper left");
        }
    for (int eye = 0; eye < 2; ++eye)
        AddProbe(probes, kFirstSceneFrame, eye, 0.1f, 0.9f, kBackground, 0, "the scene's background once the splash has ended");
    // The grid: each line at three heights (and each horizontal one at three columns), where the
    // lens shows it, and the middles of the cells between them.
    const float along[] = {0.3f, 0.5f, 0.7f};
    for (int eye = 0; eye < 2; ++eye)
    {
        for (float line : kLines)
            for (float t : along)
            {
                AddProbe(probes, kFrames, eye, EyeU(eye, line), t, kWhite, 2, "the vertical line at x " + std::to_string(line));
                const bool top = line == kLines[4];
                AddProbe(probes, kFrames, eye, t, top ? EyeV(line, kTopLineDistance) : EyeV(line), top ? kRed : kWhite, 2,
                         "the horizontal line at y " + std::to_string(line));
            }
        for (int i = 0; i + 1 < 5; ++i)
            for (int j = 0; j + 1 < 5; ++j)
            {
                const float x = 0.5f * (kLines[i] + kLines[i + 1]), y = 0.5f * (kLines[j] + kLines[j + 1]);
                AddProbe(probes, kFrames, eye, EyeU(eye, x), EyeV(y), kBackground, 2, "the cell's middle at " + std::to_string(x) + ", " + std::to_string(y));
            }
        // Without the lens the outer vertical line would stand where the lens shows the grey
        // between it and its neighbour.
        const float u = EyeU(eye, kLines[4]);
        const int px = int(std::floor((float(eye) + u) * float(kHalfWidth)));
        probes.push_back(KitProbe{kFrames, px, int(std::floor(EyeV(0.25f) * float(kHeight))), kBackground.r, kBackground.g, kBackground.b, kBackground.a, 2,
                                  std::string(eye == 0 ? "left eye: " : "right eye: ") + "grey where the outer line stands without the lens"});
    }
    return probes;
}
} // namespace

extern const KitScene kVRGridScene = {
    "vr-grid",
    "a grid of white lines seen through the fake headset's lenses after its VR splash (RunVRGridScene.cmake)",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
