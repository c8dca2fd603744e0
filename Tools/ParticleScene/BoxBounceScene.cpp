// The box-bounce particle scene: one particle, a burst at rest at the origin (no shape), falls
// under full gravity onto the top of a 3-D box collider (its top at y -3) and stays there: the collision module's world type in 3-D mode, bounce 0 (no
// normal motion kept), no dampen. Nothing draws the box. Its probes come from the settings: at
// frame 5 the particle still near its start; once fallen its square sitting on the top (its
// centre a radius above it), with nothing below the top, where it would fall without the box,
// nor where it started.

#include "Modules/Physics/Public/BoxCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 320, kHeight = 240, kFrames = 60;
// 20 pixels a unit, centred on (0, -1).
const KitView kView = {kWidth, kHeight, 0.0f, -1.0f, 20.0f};
constexpr KitTexel kBackground = {24, 24, 48, 255};
constexpr KitTexel kColour = {250, 200, 60, 255};
constexpr float kTop = -3.0f, kSize = 0.6f;

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* white = builder.AddAtlasPage("particle square", 1, 1, &White, error);
    Material* material = white != nullptr ? AddParticleMaterial(builder, "box-bounce particles", *white, false, error) : nullptr;
    if (material == nullptr)
        return false;
    // A box 20 wide and 2 high whose top is at kTop.
    TrelmEngine::GameObject* box = builder.AddGameObject("Box", Vector3f(0.0f, kTop - 1.0f, 0.0f), {"BoxCollider"});
    auto* collider = box != nullptr ? static_cast<BoxCollider*>(static_cast<::GameObject*>(box->m_CachedPtr)->FindComponentByExactType(BoxCollider::GetTypeStatic()))
                                    : nullptr;
    if (collider == nullptr)
    {
        error = "the box collider could not be added";
        return false;
    }
    collider->SetSize(Vector3f(20.0f, 2.0f, 2.0f));

    static const ParticleBurstSettings kBursts[] = {{0.0f, {1.0f, 1.0f}, 1, 0.01f, 1.0f}};
    static const char* const kModules[] = {"CollisionModule"};
    ParticleSystemSettings settings;
    settings.lengthInSec = 5.0f;
    settings.looping = false;
    settings.autoRandomSeed = false;
    settings.randomSeed = 2468;
    settings.rateOverTime = 0.0f;
    settings.bursts = kBursts;
    settings.burstCount = 1;
    settings.startLifetime = {100.0f, 100.0f};
    settings.startSpeed = {0.0f, 0.0f};
    settings.startSize = {kSize, kSize};
    settings.startColor = ColorRGBAf(kColour.r / 255.0f, kColour.g / 255.0f, kColour.b / 255.0f, 1.0f);
    settings.gravityModifier = 1.0f;
    settings.shape.enabled = false;
    settings.enabledModules = kModules;
    settings.enabledModuleCount = 1;
    settings.collision.type = 1;
    settings.collision.collisionMode = 0;
    settings.collision.bounce = 0.0f;
    settings.collision.dampen = 0.0f;
    settings.renderer.material = material;
    return AddProbedParticleSystem(builder, "BoxBounce", Vector3f(0.0f, 0.0f, 0.0f), settings, error) != nullptr;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const auto add = [&](int frame, float x, float y, KitTexel c, std::string what) {
        probes.push_back({frame, KitPixelX(kView, x), KitPixelY(kView, y), c.r, c.g, c.b, c.a, 0, std::move(what)});
    };
    {
        const float x = 0.0f;
        const std::string at = "the particle";
        // Frame 5: about 0.06 units down.
        add(5, x, 0.0f, kColour, at + " near its start at frame 5");
        // Fallen (3 units take 0.78 s, frame 25): its square on the top, from kTop to kTop + kSize.
        for (int frame : {40, 59})
        {
            const std::string when = " at frame " + std::to_string(frame);
            add(frame, x, kTop + 0.5f * kSize, kColour, at + " resting on the box" + when);
            add(frame, x, kTop - 0.4f, kBackground, at + ": nothing inside the box" + when);
            add(frame, x, kTop + kSize + 0.3f, kBackground, at + ": nothing above its square" + when);
            add(frame, x, 0.0f, kBackground, at + ": gone from its start" + when);
        }
    }
    return probes;
}
} // namespace

extern const KitScene kBoxBounceScene = {
    "box-bounce",
    "a particle falling under gravity onto a 3-D box collider's top, where the world collision in 3-D mode stops it (bounce 0)",
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 59, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
