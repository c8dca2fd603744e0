/*
 * Fills a scene with ten looping particle systems that together hold exactly the requested number
 * of particles. One camera and one blended material are made first, since every system draws with
 * that material. Each system then gets its share of the count, its own seed and its own place on
 * the screen, and the first failure ends the write with error set.
 */
#include "Tools/ParticleScene/ParticleField.h"

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>

using namespace ParticleField;

namespace
{
constexpr int kScreen = 512;
// Centred on (256, 256) at one pixel a unit, so world x and y run from 0 to 512 across the screen
// and positions below can be read as pixels.
const KitView kView = {kScreen, kScreen, kScreen / 2.0f, kScreen / 2.0f, 1.0f};
constexpr KitTexel kBackground = {0, 0, 0, 255};
constexpr float kLifetime = 2.0f;

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}
} // namespace

bool WriteParticleField(KitSceneBuilder& builder, int particles, std::string& error)
{
    // Checked before anything is added to the builder, so a count out of range leaves the scene
    // untouched.
    if (particles < kMinimumParticles || particles > kMaximumParticles)
    {
        error = "the particle count must be " + std::to_string(kMinimumParticles) + " to " + std::to_string(kMaximumParticles);
        return false;
    }
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* white = builder.AddAtlasPage("particle", 1, 1, &White, error);
    Material* material = white != nullptr ? AddParticleMaterial(builder, "field particles", *white, true, error) : nullptr;
    if (material == nullptr)
        return false;
    for (int i = 0; i < kSystems; ++i)
    {
        // The first particles % kSystems systems take one more: 1003 particles give 101 to systems
        // 0 to 2 and 100 to the other seven.
        const int count = particles / kSystems + (i < particles % kSystems ? 1 : 0);
        ParticleSystemSettings settings;
        settings.lengthInSec = kLifetime;
        settings.looping = true;
        settings.prewarm = true;
        settings.autoRandomSeed = false;
        settings.randomSeed = uint32_t(1000 + i);
        settings.maxNumParticles = count;
        // Rate times lifetime gives back the count: 101 particles are born at 50.5 a second and
        // live 2 s, which just fills maxNumParticles.
        settings.rateOverTime = float(count) / kLifetime;
        settings.startLifetime = {kLifetime, kLifetime};
        settings.startSpeed = {40.0f, 40.0f};
        settings.startSize = {4.0f, 4.0f};
        settings.startColor = ColorRGBAf(1.0f, 0.6f, 0.2f, 0.8f);
        // About 40 units a second per second down.
        settings.gravityModifier = 4.0f;
        settings.shape.type = kShapeCircle;
        settings.shape.radius = 4.0f;
        settings.renderer.material = material;
        // i / 5 is an integer division that picks the row: columns stand at x 51.2, 153.6 and so
        // on to 460.8, rows at y 153.6 and 409.6.
        const Vector3f position(kScreen * (0.1f + 0.2f * float(i % 5)), kScreen * (0.3f + 0.5f * float(i / 5)), 0.0f);
        TrelmEngine::GameObject* object = builder.AddGameObject(("Particles " + std::to_string(i)).c_str(), position);
        if (object == nullptr || AddParticleSystem(*static_cast<::GameObject*>(object->GetNativePointer()), settings) == nullptr)
        {
            error = "particle system " + std::to_string(i) + " could not be added";
            return false;
        }
    }
    return true;
}
