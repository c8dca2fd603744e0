// The sparks particle scene: an orthographic camera over three looping systems drawn as
// alpha-blended soft dots, sorted by distance so the nearer dots blend over the farther: a
// fountain and a spray of sparks from cones and a globe of sparks from a sphere, each particle
// taking a random colour of its system's gradient and a random size.

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/DataBuilder/ParticleMaterial.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 480, kHeight = 320;
// 48 x 32 units around the origin.
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 10.0f};
constexpr KitTexel kBackground = {8, 8, 20, 255};
constexpr int kFrames = 60;
constexpr int kDotSize = 32;
constexpr int kSortByDistance = 1;

KitTexel SoftDot(int x, int y)
{
    return {255, 255, 255, ParticleSoftDotAlpha(kDotSize, x, y)};
}

const GradientAlphaKey kOpaque[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
const GradientColorKey kFire[] = {{ColorRGBAf(1.0f, 0.95f, 0.5f, 1.0f), 0.0f},
                                  {ColorRGBAf(1.0f, 0.55f, 0.1f, 1.0f), 0.5f},
                                  {ColorRGBAf(0.9f, 0.15f, 0.05f, 1.0f), 1.0f}};
const GradientColorKey kIce[] = {{ColorRGBAf(0.6f, 1.0f, 1.0f, 1.0f), 0.0f}, {ColorRGBAf(0.2f, 0.4f, 1.0f, 1.0f), 1.0f}};
const GradientColorKey kMagic[] = {{ColorRGBAf(1.0f, 0.3f, 0.9f, 1.0f), 0.0f}, {ColorRGBAf(0.5f, 1.0f, 0.3f, 1.0f), 1.0f}};

// A looping system of random sizes and random colours of the gradient, sorted by distance.
ParticleSystemSettings SparkSettings(Material& material, uint32_t seed, const GradientColorKey* colours, int colourCount)
{
    static const ParticleBurstSettings kStart[] = {{0.0f, {10.0f, 10.0f}, 1, 0.01f, 1.0f}};
    ParticleSystemSettings settings;
    settings.lengthInSec = 2.0f;
    settings.autoRandomSeed = false;
    settings.randomSeed = seed;
    settings.rateOverTime = 60.0f;
    settings.bursts = kStart;
    settings.burstCount = 1;
    settings.startLifetime = {1.0f, 2.0f};
    settings.startSize = {0.4f, 1.2f};
    settings.startColor.mode = kGradientModeRandomColor;
    settings.startColor.maxGradient = {colours, colourCount, kOpaque, 2};
    settings.renderer.sortMode = kSortByDistance;
    settings.renderer.material = &material;
    return settings;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* dot = builder.AddAtlasPage("particle soft dot", kDotSize, kDotSize, &SoftDot, error);
    Material* material = dot != nullptr ? AddParticleMaterial(builder, "spark dots", *dot, true, error) : nullptr;
    if (material == nullptr)
        return false;

    // Up from the lower left, falling back under gravity.
    ParticleSystemSettings fountain = SparkSettings(*material, 101, kFire, 3);
    fountain.startSpeed = {12.0f, 16.0f};
    fountain.gravityModifier = 1.0f;
    fountain.shape.type = kShapeCone;
    fountain.shape.angle = 15.0f;
    fountain.shape.radius = 0.5f;
    fountain.shape.rotation = Vector3f(-90.0f, 0.0f, 0.0f);

    // A globe of sparks in the upper middle, leaving the sphere's volume outwards.
    ParticleSystemSettings globe = SparkSettings(*material, 202, kIce, 2);
    globe.startSpeed = {2.0f, 5.0f};
    globe.shape.type = kShapeSphere;
    globe.shape.radius = 2.0f;

    // Up and to the left from the lower right, the cone's particles leaving from its base's rim.
    ParticleSystemSettings spray = SparkSettings(*material, 303, kMagic, 2);
    spray.startSpeed = {8.0f, 11.0f};
    spray.gravityModifier = 0.5f;
    spray.shape.type = kShapeCone;
    spray.shape.angle = 30.0f;
    spray.shape.radius = 1.0f;
    spray.shape.radiusThickness = 0.0f;
    spray.shape.rotation = Vector3f(-60.0f, -90.0f, 0.0f);

    return AddProbedParticleSystem(builder, "Fountain", Vector3f(-14.0f, -13.0f, 0.0f), fountain, error) != nullptr &&
           AddProbedParticleSystem(builder, "Globe", Vector3f(0.0f, 6.0f, 0.0f), globe, error) != nullptr &&
           AddProbedParticleSystem(builder, "Spray", Vector3f(16.0f, -13.0f, 0.0f), spray, error) != nullptr;
}

std::vector<KitProbe> Probes()
{
    // The lower middle, below every system's reach: the camera's clear, first frame and last.
    const int x = KitPixelX(kView, 0.0f), y = KitPixelY(kView, -15.5f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}
} // namespace

extern const KitScene kSparksScene = {
    "sparks",
    "three looping particle systems of alpha-blended soft dots sorted by distance, random sizes and random colours of a gradient: a fountain and a spray from cones, a globe from a sphere",
    // One draw a system a frame, far below a chunk's 16,384 quads.
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 1, 3 draw calls", "draws: frame 59, 3 draw calls", "draws: frame 60, 3 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
