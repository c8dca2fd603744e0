// The animated particle scene: a legacy Animation on a particle system's game object plays a
// looping clip of two of the system's module settings, "VelocityModule.x.scalar" (a triangle
// wave, so the one particle swings right and left) and "ColorModule.enabled" (stepped: on for the
// middle second of each two, tinting the white particle red). The probe logs the particle and the
// clip's time every frame, from which animated.py checks both settings frame by frame.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Game/ParticleStateProbe.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimationWriter.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 240;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 10.0f};
constexpr KitTexel kBackground = {12, 16, 30, 255};
constexpr int kFrames = 90;
constexpr float kStepped = std::numeric_limits<float>::infinity();
// The colour over lifetime the clip switches on: white particles turn this red.
const ColorRGBAf kTint(1.0f, 0.25f, 0.25f, 1.0f);

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

AnimationClipKeyDef Key(float time, float value, float inSlope, float outSlope)
{
    AnimationClipKeyDef key;
    key.time = time;
    key.value[0] = value;
    key.inSlope[0] = inSlope;
    key.outSlope[0] = outSlope;
    return key;
}

AnimationClipCurveDef SystemField(const char* attribute, std::vector<AnimationClipKeyDef> keys)
{
    AnimationClipCurveDef curve;
    curve.kind = AnimationClipCurveDef::kFloat;
    curve.attribute = attribute;
    curve.classID = ParticleSystem::GetTypeStatic()->classID;
    curve.keys = std::move(keys);
    return curve;
}

// Two seconds, looped: x speed 16 -> -16 -> 16 units a second in straight lines (each key's slopes
// those of its segments); the tint off, on from 0.5 s, off from 1.5 s.
AnimationClipDef DriveClip()
{
    AnimationClipDef clip;
    clip.name = "particle drive";
    clip.wrapMode = 2;
    clip.legacy = true;
    clip.curves = {SystemField("VelocityModule.x.scalar", {Key(0.0f, 16.0f, -32.0f, -32.0f), Key(1.0f, -16.0f, -32.0f, 32.0f), Key(2.0f, 16.0f, 32.0f, 32.0f)}),
                   SystemField("ColorModule.enabled", {Key(0.0f, 0.0f, 0.0f, kStepped), Key(0.5f, 1.0f, kStepped, kStepped),
                                                       Key(1.5f, 0.0f, kStepped, kStepped), Key(2.0f, 0.0f, kStepped, 0.0f)})};
    return clip;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* white = builder.AddAtlasPage("particle square", 1, 1, &White, error);
    Material* material = white != nullptr ? AddParticleMaterial(builder, "animated particles", *white, false, error) : nullptr;
    if (material == nullptr)
        return false;

    // One particle at rest at the system's centre for the whole run, moved only by the velocity
    // module; the colour module's tint constant, so only its switch shows.
    static const char* const kModules[] = {"VelocityModule"};
    static const ParticleBurstSettings kBursts[] = {{0.0f, {1.0f, 1.0f}, 1, 0.01f, 1.0f}};
    static const ParticleColorSettings kTintSettings(kTint);
    ParticleSystemSettings settings;
    settings.lengthInSec = 5.0f;
    settings.looping = false;
    settings.autoRandomSeed = false;
    settings.randomSeed = 777;
    settings.enabledModules = kModules;
    settings.enabledModuleCount = 1;
    settings.rateOverTime = 0.0f;
    settings.bursts = kBursts;
    settings.burstCount = 1;
    settings.startLifetime = {100.0f, 100.0f};
    settings.startSpeed = {0.0f, 0.0f};
    settings.startSize = {2.0f, 2.0f};
    settings.shape.enabled = false;
    settings.colorOverLifetime = &kTintSettings;
    settings.renderer.material = material;

    TE::GameObject* object = builder.AddGameObject("Driven", Vector3f(0.0f, 0.0f, 0.0f));
    auto* gameObject = object != nullptr ? static_cast<::GameObject*>(object->GetNativePointer()) : nullptr;
    ::ParticleSystem* system = gameObject != nullptr ? AddParticleSystem(*gameObject, settings) : nullptr;
    AnimationClip* clip = system != nullptr ? AddAnimationClip(DriveClip(), &error) : nullptr;
    if (clip == nullptr)
    {
        error = "the driven particle system or its clip could not be made: " + error;
        return false;
    }
    builder.AddAsset(*clip);
    AnimationSettings animationSettings;
    animationSettings.clips = {clip};
    animationSettings.defaultClip = clip;
    ::Animation* animation = AddAnimation(*gameObject, animationSettings);
    auto* probe = animation != nullptr ? builder.AddScript<Game::ParticleStateProbe>(object) : nullptr;
    if (probe == nullptr)
    {
        error = "the animation or the probe of the driven particle system could not be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&probe->target, static_cast<TE::ParticleSystem*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(system))));
    Tarnix::Collector::StoreReference(&probe->animation, static_cast<TE::Animation*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(animation))));
    return true;
}

std::vector<KitProbe> Probes()
{
    // The upper left corner, out of the particle's swing: the camera's clear, first frame and last.
    const int x = KitPixelX(kView, -15.0f), y = KitPixelY(kView, 11.0f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}
} // namespace

extern const KitScene kAnimatedScene = {
    "animated",
    "a particle system whose legacy Animation clip drives two module settings: the velocity module's x speed, swinging the one particle right and left, and the colour module's switch, tinting it red for the middle second of every two",
    // One draw a frame: the particle.
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 2, 1 draw calls", "draws: frame 89, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
