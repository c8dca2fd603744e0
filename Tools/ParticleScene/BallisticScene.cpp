// The ballistic particle scene: an orthographic camera over one particle system that plays once
// (3 s, a fixed seed): 20 particles a second and a burst of 12 at the start leave a circle of
// radius 1 in the camera's plane, spread evenly around it per batch, at 4 units a second, live
// 1.5 to 2.5 s and fall under half gravity, drawn as opaque squares of one colour. Its probe logs
// every particle after particle frames 1, 10, 30 and 90, which the capture test checks against an
// independent computation (reference.py).

#include "Tools/ParticleScene/BallisticScene.h"

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
constexpr int kWidth = kBallisticWidth, kHeight = kBallisticHeight;
// 32 x 24 units, from x -16 to 16 and y -17 to 7: the particles fall about 15 units at most.
const KitView kView = {kWidth, kHeight, 0.0f, -5.0f, 10.0f};
constexpr KitTexel kBackground = {16, 24, 40, 255};
constexpr KitTexel kParticleColour = {255, 160, 40, 255};
constexpr int kFrames = kBallisticFrames;

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

} // namespace

ParticleSystemSettings BallisticSettings(Material& material)
{
    static const ParticleBurstSettings kBursts[] = {{0.0f, {12.0f, 12.0f}, 1, 0.01f, 1.0f}};
    ParticleSystemSettings settings;
    settings.lengthInSec = 3.0f;
    settings.looping = false;
    settings.autoRandomSeed = false;
    settings.randomSeed = 12345;
    settings.rateOverTime = 20.0f;
    settings.bursts = kBursts;
    settings.burstCount = 1;
    settings.startLifetime = {1.5f, 2.5f};
    settings.startSpeed = {4.0f, 4.0f};
    settings.startSize = {0.2f, 0.2f};
    settings.startColor = ColorRGBAf(kParticleColour.r / 255.0f, kParticleColour.g / 255.0f, kParticleColour.b / 255.0f, 1.0f);
    settings.gravityModifier = 0.5f;
    settings.shape.type = kShapeCircle;
    settings.shape.radius = 1.0f;
    settings.shape.arcMode = kMultiModeBurstSpread;
    settings.renderer.material = &material;
    return settings;
}

namespace
{
bool Write(KitSceneBuilder& builder, std::string& error)
{
    return WriteBallisticScene(builder, "Ballistic", Vector3f(0.0f, 0.0f, 0.0f), nullptr, error);
}
} // namespace

Material* AddBallisticCamera(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return nullptr;
    Texture2D* white = builder.AddAtlasPage("particle square", 1, 1, &White, error);
    return white != nullptr ? AddParticleMaterial(builder, "ballistic particles", *white, false, error) : nullptr;
}

bool WriteBallisticScene(KitSceneBuilder& builder, const char* name, const Vector3f& position, void (*adjust)(ParticleSystemSettings&),
                         std::string& error)
{
    Material* material = AddBallisticCamera(builder, error);
    if (material == nullptr)
        return false;
    ParticleSystemSettings settings = BallisticSettings(*material);
    if (adjust != nullptr)
        adjust(settings);
    return AddProbedParticleSystem(builder, name, position, settings, error) != nullptr;
}

std::vector<KitProbe> BallisticProbes()
{
    // The upper left corner, where no particle goes: the camera's clear, first frame and last.
    const int x = KitPixelX(kView, -15.5f), y = KitPixelY(kView, 6.5f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}

extern const KitScene kBallisticScene = {
    "ballistic",
    "one particle system played once with a fixed seed: a burst and a steady rate leaving a circle evenly spread, falling under half gravity as opaque squares, its particles logged after particle frames 1, 10, 30 and 90",
    // One draw a frame: the system's particles, far below a chunk's 16,384 quads.
    kFrames, kWidth, kHeight, &Write, &BallisticProbes, {"draws: frame 1, 1 draw calls", "draws: frame 29, 1 draw calls", "draws: frame 89, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
