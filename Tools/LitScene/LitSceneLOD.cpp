#include "Tools/LitScene/LitSceneLOD.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/StepMover.h"
#include "Tools/DataBuilder/LODGroupWriter.h"
#include "Tools/DataBuilder/LightWriter.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace TE = TrelmEngine;

// The camera looks along -x at the origin and moves along +x, away from the group.
constexpr float kFieldOfView = 60.0f;
constexpr float kStartDistance = 0.5f;
constexpr float kStep = 0.25f;
constexpr float kSphereRadius = 0.5f;
constexpr float kCubeEdge = 1.0f;
// LOD 0 down to 0.3 of the screen, cross-fading over half its band; LOD 1 down to 0.1.
constexpr float kHeights[2] = { 0.3f, 0.1f };
constexpr float kFadeWidth = 0.5f;

::GameObject& NativeOf(TE::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic()));
}

KitTexel White(int, int)
{
    return { 255, 255, 255, 255 };
}

Renderer* AddShape(KitSceneBuilder& builder, const char* name, const PrimitiveGeometry& geometry, const ColorRGBAf& color, Texture2D& white, std::string& error)
{
    Material* material = builder.AddMaterial(name, white, KitShader::LitDiffuse, error);
    if (material == nullptr)
        return nullptr;
    FastPropertyName colorName;
    colorName.Init("_Color");
    material->GetSavedProperties().m_Colors[colorName.index] = color;
    Mesh* mesh = MakePrimitiveMesh(name, geometry);
    builder.AddAsset(*mesh);
    TE::GameObject* object = builder.AddGameObject(name, Vector3f::zero, { "MeshFilter", "MeshRenderer" });
    MeshFilter* filter = object != nullptr ? ComponentOf<MeshFilter>(object) : nullptr;
    MeshRenderer* renderer = object != nullptr ? ComponentOf<MeshRenderer>(object) : nullptr;
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the shape ") + name + " could not be made";
        return nullptr;
    }
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return renderer;
}

// The camera's distance at capture c: the start-up frame and c more Updates each moved it.
float DistanceAt(int capture)
{
    return kStartDistance + kStep * float(capture + 1);
}

// What the manager computes for a group of world size 1 at distance d with LOD bias 1.
struct Expected
{
    // 0 the sphere, 1 the cross-fade, 2 the cube, 3 culled.
    int state;
    // The sphere's weight during the cross-fade.
    float fade;
};

Expected ExpectedAt(float d)
{
    const float b = 2.0f * std::tan(kFieldOfView * 0.5f * float(M_PI) / 180.0f) * d;
    const float d0 = 1.0f / kHeights[0], d1 = 1.0f / kHeights[1];
    const float band = d0 - 1.0f / (kHeights[0] + kFadeWidth * (1.0f - kHeights[0]));
    if (b >= d1)
        return { 3, 0.0f };
    if (b >= d0)
        return { 2, 0.0f };
    if (band > d0 - b)
        return { 1, (d0 - b) / band };
    return { 0, 0.0f };
}

// The dither keeps this share of a fading LOD's pixels: its fade in sixteenths of the 4 x 4
// pattern, off 0, 0.5 and 1 as the renderer fade is.
float Coverage(float fade)
{
    const float v = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    int shown = 0;
    for (int i = 0; i < 16; ++i)
    {
        const float t = (float(i) + 0.5f) / 16.0f;
        shown += v < 0.5f ? (t < v ? 1 : 0) : (t >= 1.0f - v ? 1 : 0);
    }
    return float(shown) / 16.0f;
}
}

bool WriteLitLODScene(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(kStartDistance, 0.0f, 0.0f), { "Camera" });
    ::Camera* camera = cameraObject != nullptr ? ComponentOf<::Camera>(cameraObject) : nullptr;
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    NativeOf(cameraObject).GetTransformPtr()->SetLocalRotation(LitAxisAngle(Vector3f(0.0f, 1.0f, 0.0f), -90.0f));
    camera->SetOrthographic(false);
    camera->SetFieldOfView(kFieldOfView);
    camera->SetNear(0.05f);
    camera->SetFar(100.0f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
    auto* mover = builder.AddScript<Game::StepMover>(cameraObject);
    if (mover == nullptr)
    {
        error = "the camera's mover could not be added";
        return false;
    }
    mover->step = kStep;

    Texture2D* white = builder.AddAtlasPage("lod white", 2, 2, &White, error);
    if (white == nullptr)
        return false;
    Renderer* sphere = AddShape(builder, "LOD0 Sphere", MakeSphereGeometry(kSphereRadius, 24, 16), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), *white, error);
    Renderer* cube = sphere != nullptr ? AddShape(builder, "LOD1 Cube", MakeCubeGeometry(kCubeEdge), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), *white, error) : nullptr;
    if (cube == nullptr)
        return false;
    TE::GameObject* groupObject = builder.AddGameObject("Group", Vector3f::zero);
    LODGroupSettings settings;
    settings.fadeMode = 1;
    settings.lods.resize(2);
    settings.lods[0] = LODLevelSettings{ kHeights[0], kFadeWidth, { sphere } };
    settings.lods[1] = LODLevelSettings{ kHeights[1], 0.0f, { cube } };
    if (groupObject == nullptr || AddLODGroup(NativeOf(groupObject), settings) == nullptr)
    {
        error = "the LOD group could not be made";
        return false;
    }
    // A light along the view: the faces towards the camera are lit.
    TE::GameObject* sunObject = builder.AddGameObject("Sun", Vector3f(5.0f, 0.0f, 0.0f));
    if (sunObject == nullptr)
    {
        error = "the light could not be made";
        return false;
    }
    NativeOf(sunObject).GetTransformPtr()->SetLocalRotation(LitAxisAngle(Vector3f(0.0f, 1.0f, 0.0f), -90.0f));
    LightSettings light;
    light.type = 1;
    light.renderMode = 1;
    if (AddLight(NativeOf(sunObject), light) == nullptr)
    {
        error = "the light was refused";
        return false;
    }
    return true;
}

std::vector<KitCountProbe> LitLODCountProbes()
{
    const float f = float(kLitSceneHeight) * 0.5f / std::tan(kFieldOfView * 0.5f * float(M_PI) / 180.0f);
    const KitPixelRect screen{ 0, 0, kLitSceneWidth, kLitSceneHeight };
    std::vector<KitCountProbe> probes;
    for (int capture = 1; capture <= kLitLODFrames; ++capture)
    {
        const float d = DistanceAt(capture);
        const Expected e = ExpectedAt(d);
        // The sphere's disc and the cube's front face, on screen.
        const float radius = f * kSphereRadius / std::sqrt(d * d - kSphereRadius * kSphereRadius);
        const float side = std::min(f * kCubeEdge / (d - kCubeEdge * 0.5f), float(kLitSceneHeight));
        const float sphereArea = float(M_PI) * radius * radius;
        const float cubeArea = side * std::min(side, float(kLitSceneWidth));
        const std::string at = " at distance " + std::to_string(d);
        const auto around = [](float expected, float share) {
            return std::pair<int, int>{ int(expected * (1.0f - share)) - 20, int(expected * (1.0f + share)) + 20 };
        };
        const int all = kLitSceneWidth * kLitSceneHeight;
        switch (e.state)
        {
            case 0:
                probes.push_back({ capture, screen, 0, 2000, all, "the red sphere alone" + at });
                probes.push_back({ capture, screen, 1, 0, 0, "no green cube" + at });
                break;
            case 1:
            {
                const float coverage = Coverage(e.fade);
                const auto red = around(sphereArea * coverage, 0.15f);
                const auto green = around(cubeArea * (1.0f - coverage), 0.15f);
                probes.push_back({ capture, screen, 0, std::max(red.first, 1), red.second, "the sphere's share of the cross-fade " + std::to_string(coverage) + at });
                probes.push_back({ capture, screen, 1, std::max(green.first, 1), green.second, "the cube's share of the cross-fade" + at });
                break;
            }
            case 2:
            {
                const auto green = around(cubeArea, 0.1f);
                probes.push_back({ capture, screen, 0, 0, 0, "no red sphere" + at });
                probes.push_back({ capture, screen, 1, green.first, green.second, "the green cube alone" + at });
                break;
            }
            default:
                probes.push_back({ capture, screen, 0, 0, 0, "culled: no sphere" + at });
                probes.push_back({ capture, screen, 1, 0, 0, "culled: no cube" + at });
                break;
        }
    }
    return probes;
}
