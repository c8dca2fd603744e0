// The turbulence particle scene: an orthographic camera over one looping system of alpha-blended
// soft dots leaving a sphere slowly, carried through a scrolling three-dimensional curl-noise
// field of two octaves, so the dots drift along smooth, changing swirls; to the right a sphere
// force field pulls the dots that reach it toward its centre and spins them about its axis,
// which faces the camera, into a vortex.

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
constexpr KitTexel kBackground = {6, 10, 24, 255};
constexpr int kFrames = 90;
constexpr int kDotSize = 32;

KitTexel SoftDot(int x, int y)
{
    return {255, 255, 255, ParticleSoftDotAlpha(kDotSize, x, y)};
}

const GradientAlphaKey kOpaque[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
const GradientColorKey kSea[] = {{ColorRGBAf(0.3f, 1.0f, 0.8f, 1.0f), 0.0f},
                                 {ColorRGBAf(0.2f, 0.5f, 1.0f, 1.0f), 0.5f},
                                 {ColorRGBAf(0.8f, 0.4f, 1.0f, 1.0f), 1.0f}};

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* dot = builder.AddAtlasPage("particle soft dot", kDotSize, kDotSize, &SoftDot, error);
    Material* material = dot != nullptr ? AddParticleMaterial(builder, "turbulence dots", *dot, true, error) : nullptr;
    if (material == nullptr)
        return false;

    static const char* const kModules[] = {"NoiseModule", "ExternalForcesModule"};
    static const ParticleBurstSettings kStart[] = {{0.0f, {60.0f, 60.0f}, 1, 0.01f, 1.0f}};
    ParticleSystemSettings settings;
    settings.lengthInSec = 3.0f;
    settings.autoRandomSeed = false;
    settings.randomSeed = 4242;
    settings.enabledModules = kModules;
    settings.enabledModuleCount = 2;
    settings.rateOverTime = 200.0f;
    settings.bursts = kStart;
    settings.burstCount = 1;
    settings.startLifetime = {2.5f, 3.5f};
    settings.startSpeed = {0.5f, 1.5f};
    settings.startSize = {0.3f, 0.6f};
    settings.startColor.mode = kGradientModeRandomColor;
    settings.startColor.maxGradient = {kSea, 3, kOpaque, 2};
    settings.shape.type = kShapeSphere;
    settings.shape.radius = 3.0f;
    // Two octaves of a field of about five units a cell, pushing at up to 4 x 5 = 20 units a second
    // (the strength over the frequency) and scrolling 2 units a second.
    settings.noise.strength = 4.0f;
    settings.noise.frequency = 0.2f;
    settings.noise.octaves = 2;
    settings.noise.scrollSpeed = 2.0f;
    settings.renderer.sortMode = 1;
    settings.renderer.material = material;
    if (AddProbedParticleSystem(builder, "Turbulence", Vector3f(0.0f, 0.0f, 0.0f), settings, error) == nullptr)
        return false;
    // Reaching from x 2 to 16: a pull of 0.3 units a second each step and a spin toward 6 units a
    // second, a fifth of the way each step, about the field's y axis, turned toward the camera.
    ParticleForceFieldSettings vortex;
    vortex.rangeEnd = 7.0f;
    vortex.gravityStrength = 0.3f;
    vortex.spinSpeed = 6.0f;
    vortex.spinAttraction = 0.2f;
    return AddParticleForceField(builder, "Vortex", Vector3f(9.0f, 0.0f, 0.0f), Quaternionf(-0.70710678f, 0.0f, 0.0f, 0.70710678f), vortex,
                                 error);
}

std::vector<KitProbe> Probes()
{
    // The lower left corner, beyond the swirls' reach: the camera's clear, first frame and last.
    const int x = KitPixelX(kView, -23.0f), y = KitPixelY(kView, -15.5f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}
} // namespace

extern const KitScene kTurbulenceScene = {
    "turbulence",
    "one looping particle system of alpha-blended soft dots from a sphere carried by a scrolling three-dimensional curl-noise field of two octaves, "
    "and a sphere force field beside it pulling and spinning them",
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 1, 1 draw calls", "draws: frame 89, 1 draw calls", "draws: frame 90, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
