// The meshes particle scene: particles born at rest on the vertices of a ring mesh of twelve
// coloured vertices, one vertex after the other in order, each drawn as a small cube mesh in
// the colour of the vertex it was born on. Its probes come from these settings: at each ring
// vertex the colour of that vertex once the emission count has reached it, else the background.

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/Renderer/ParticleRendererSettings.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 320, kHeight = 240;
// 320 x 240 pixels, 25 a unit, centred on the origin.
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 25.0f};
constexpr KitTexel kBackground = {20, 20, 40, 255};
constexpr int kFrames = 30;
constexpr int kVertices = 12;
constexpr float kRingRadius = 3.5f;
constexpr float kCubeSize = 0.6f;
constexpr float kRate = 15.0f;

// Twelve distinct colours of channels 0, 128 or 255, which the shader's product with a white
// texture keeps exactly.
constexpr KitTexel kVertexColors[kVertices] = {
    {255, 0, 0, 255},   {255, 128, 0, 255}, {255, 255, 0, 255}, {128, 255, 0, 255}, {0, 255, 0, 255},   {0, 255, 128, 255},
    {0, 255, 255, 255}, {0, 128, 255, 255}, {0, 0, 255, 255},   {128, 0, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255},
};

// The headless clock (Tools/ParticleScene/README.md): the first three updates last 0.02 s, each
// later one 1/30 s.
constexpr int kEarlyUpdates = 3;
constexpr float kEarlyDelta = 0.02f, kDelta = 1.0f / 30.0f;

Vector3f RingVertex(int j)
{
    const double a = 2.0 * M_PI * j / kVertices;
    return Vector3f(float(kRingRadius * std::cos(a)), float(kRingRadius * std::sin(a)), 0.0f);
}

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

// The ring: twelve coloured vertices joined by a closed line strip, readable on the CPU.
Mesh* MakeRingMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("particle ring");
    Vector3f positions[kVertices];
    ColorRGBA32 colors[kVertices];
    uint16_t indices[kVertices + 1];
    for (int j = 0; j < kVertices; ++j)
    {
        positions[j] = RingVertex(j);
        colors[j] = ColorRGBA32(kVertexColors[j].r, kVertexColors[j].g, kVertexColors[j].b, kVertexColors[j].a);
        indices[j] = uint16_t(j);
    }
    indices[kVertices] = 0;
    mesh->SetVertices(positions, kVertices);
    mesh->SetColors32(colors, kVertices);
    mesh->SetIndices(indices, kVertices + 1, 0, kPrimitiveLineStrip, Mesh::kIndices16Bit, 0);
    mesh->SetIsReadable(true);
    return mesh;
}

bool WriteScene(KitSceneBuilder& builder, bool instancing, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* white = builder.AddAtlasPage("mesh particles white", 4, 4, &White, error);
    Material* material = white != nullptr ? AddParticleMaterial(builder, "mesh particles", *white, false, error) : nullptr;
    if (material == nullptr)
        return false;
    Mesh* ring = MakeRingMesh();
    Mesh* cube = MakePrimitiveMesh("particle cube", MakeCubeGeometry(1.0f));
    builder.AddAsset(*ring);
    builder.AddAsset(*cube);

    ParticleSystemSettings settings;
    settings.lengthInSec = 5.0f;
    settings.autoRandomSeed = false;
    settings.randomSeed = 1212;
    settings.rateOverTime = kRate;
    settings.startLifetime = {10.0f, 10.0f};
    settings.startSpeed = {0.0f, 0.0f};
    settings.startSize = {kCubeSize, kCubeSize};
    settings.gravityModifier = 0.0f;
    settings.shape.type = kShapeMesh;
    settings.shape.mesh = ring;
    settings.shape.placementMode = kMeshPlacementVertex;
    settings.shape.meshSpawnMode = kMultiModeLoop;
    settings.renderer.renderMode = kParticleRenderMesh;
    settings.renderer.meshes[0] = cube;
    settings.renderer.material = material;
    settings.renderer.enableGPUInstancing = instancing;
    return AddProbedParticleSystem(builder, "Ring", Vector3f(0.0f, 0.0f, 0.0f), settings, error) != nullptr;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    return WriteScene(builder, true, error);
}

bool WriteCopies(KitSceneBuilder& builder, std::string& error)
{
    return WriteScene(builder, false, error);
}

// The particles born after each update: the rate over the headless clock's time so far.
std::vector<int> EmissionCounts(int updates)
{
    std::vector<int> counts(size_t(updates) + 1, 0);
    double time = 0.0;
    for (int update = 0; update < updates; ++update)
    {
        time += update < kEarlyUpdates ? kEarlyDelta : kDelta;
        counts[size_t(update) + 1] = int(std::floor(kRate * time + 1e-6));
    }
    return counts;
}

std::vector<KitProbe> Probes()
{
    // Captured frame k shows the particles after update k + 2 (as in the sheet scene).
    const std::vector<int> counts = EmissionCounts(kFrames + 2);
    std::vector<KitProbe> probes;
    for (int capture : {1, 5, 10, 20, 29})
    {
        const int born = counts[size_t(capture) + 2];
        for (int j = 0; j < kVertices; ++j)
        {
            const Vector3f p = RingVertex(j);
            const KitTexel c = j < born ? kVertexColors[j] : kBackground;
            probes.push_back({capture, KitPixelX(kView, p.x), KitPixelY(kView, p.y), c.r, c.g, c.b, c.a, 0,
                              "frame " + std::to_string(capture) + ", " + std::to_string(born) + " born, ring vertex " + std::to_string(j)});
        }
    }
    return probes;
}
} // namespace

extern const KitScene kMeshesScene = {
    "meshes",
    "particles born at rest on a ring mesh's twelve coloured vertices one after the other, each drawn as a small cube in its vertex's colour",
    // The copies of all particles in one draw a frame.
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 5, 1 draw calls", "draws: frame 29, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};

// The same cubes with instancing turned off on the renderer: every cube copied into one vertex
// buffer. Its frames are the meshes scene's, byte for byte.
extern const KitScene kMeshesCopiesScene = {
    "meshes-copies",
    "the meshes scene's cubes copied into one vertex buffer instead of drawn as instances",
    kFrames, kWidth, kHeight, &WriteCopies, &Probes, {"draws: frame 5, 1 draw calls", "draws: frame 29, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
