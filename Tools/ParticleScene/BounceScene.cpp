// The bounce particle scene: the ballistic system over a ground plane 6 units below it, which
// its particles bounce off (the normal motion halved, no dampen), losing a fifth of their life a
// hit and dying below 0.5 units a second; each one that dies bursts 3 sparks of its own system
// (world space, along the dying particle's motion at 1 to 3 units a second, half a second, half
// gravity). Their probes log the particles after particle frames 1, 10, 30 and 90, which the
// capture test checks against reference.py: the parents one by one, the sparks by their count.

#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/BallisticScene.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitScene.h"

#include <string>

namespace
{
constexpr float kGroundY = -6.0f;
constexpr KitTexel kSparkColour = {120, 200, 255, 255};

ParticleSystemSettings SparkSettings(Material& material)
{
    static const ParticleBurstSettings kBursts[] = {{0.0f, {3.0f, 3.0f}, 1, 0.01f, 1.0f}};
    ParticleSystemSettings settings;
    settings.lengthInSec = 1.0f;
    settings.looping = false;
    settings.playOnAwake = false;
    settings.autoRandomSeed = false;
    settings.randomSeed = 777;
    settings.moveWithTransform = 1;
    settings.rateOverTime = 0.0f;
    settings.bursts = kBursts;
    settings.burstCount = 1;
    settings.startLifetime = {0.5f, 0.5f};
    settings.startSpeed = {1.0f, 3.0f};
    settings.startSize = {0.3f, 0.3f};
    settings.startColor = ColorRGBAf(kSparkColour.r / 255.0f, kSparkColour.g / 255.0f, kSparkColour.b / 255.0f, 1.0f);
    settings.gravityModifier = 0.5f;
    settings.shape.enabled = false;
    settings.renderer.material = &material;
    return settings;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Material* material = AddBallisticCamera(builder, error);
    if (material == nullptr)
        return false;
    Transform* ground = AddParticlePlane(builder, "Ground", Vector3f(0.0f, kGroundY, 0.0f), error);
    ParticleSystem* sparks = ground != nullptr ? AddProbedParticleSystem(builder, "Sparks", Vector3f(0.0f, 0.0f, 0.0f), SparkSettings(*material), error)
                                               : nullptr;
    if (sparks == nullptr)
        return false;
    static const char* const kModules[] = {"CollisionModule", "SubModule"};
    const ParticleSubEmitterSettings deaths[] = {{sparks, 2, 0, 1.0f}};
    ParticleSystemSettings settings = BallisticSettings(*material);
    settings.enabledModules = kModules;
    settings.enabledModuleCount = 2;
    settings.collision.planes[0] = ground;
    settings.collision.bounce = 0.5f;
    settings.collision.dampen = 0.0f;
    settings.collision.lifetimeLoss = 0.2f;
    settings.collision.minKillSpeed = 0.5f;
    settings.subEmitters = deaths;
    settings.subEmitterCount = 1;
    return AddProbedParticleSystem(builder, "Bounce", Vector3f(0.0f, 0.0f, 0.0f), settings, error) != nullptr;
}
} // namespace

extern const KitScene kBounceScene = {
    "bounce",
    "the ballistic system bouncing off a ground plane, losing life at each hit and dying below a speed, each death bursting three sparks of a second system, the particles logged after particle frames 1, 10, 30 and 90",
    // Two draws a frame once sparks fly: the bouncing particles' and the sparks'.
    kBallisticFrames, kBallisticWidth, kBallisticHeight, &Write, &BallisticProbes,
    {"draws: frame 1, 1 draw calls", "draws: frame 89, 2 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
