// The trails particle scene: an orthographic camera over two looping systems of alpha-blended
// soft dots. On the left a fountain whose particles each leave a trail behind them: a striped
// texture tiled along the trail's length, the trail narrowing from the particle to its tail and
// fading over it. On the right particles leave a circle outwards a third of a turn apart, joined
// oldest first into three ribbons: three spirals.

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/AnimationCurve.h"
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
constexpr KitTexel kBackground = {10, 6, 18, 255};
constexpr int kFrames = 60;
constexpr int kDotSize = 32;
constexpr int kStripeSize = 16;

KitTexel SoftDot(int x, int y)
{
    return {255, 255, 255, ParticleSoftDotAlpha(kDotSize, x, y)};
}

// Across u: a light half and a dim half, so a tiled trail shows one stripe pair a unit.
KitTexel Stripes(int x, int)
{
    const uint8_t level = x < kStripeSize / 2 ? 255 : 96;
    return {level, level, level, 255};
}

Keyframe LineKey(float time, float value, float slope)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// From 1 at the particle to 0.1 at the tail.
const Keyframe kNarrowing[2] = {LineKey(0.0f, 1.0f, -0.9f), LineKey(1.0f, 0.1f, -0.9f)};

const GradientAlphaKey kFade[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
const GradientAlphaKey kOpaque[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
const GradientColorKey kWhite[] = {{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f}, {ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f}};
const GradientColorKey kEmber[] = {{ColorRGBAf(1.0f, 0.85f, 0.3f, 1.0f), 0.0f}, {ColorRGBAf(1.0f, 0.3f, 0.1f, 1.0f), 1.0f}};
const GradientColorKey kSea[] = {{ColorRGBAf(0.3f, 1.0f, 0.8f, 1.0f), 0.0f}, {ColorRGBAf(0.4f, 0.4f, 1.0f, 1.0f), 1.0f}};

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* dot = builder.AddAtlasPage("particle soft dot", kDotSize, kDotSize, &SoftDot, error);
    Texture2D* stripes = dot != nullptr ? builder.AddAtlasPage("trail stripes", kStripeSize, kStripeSize, &Stripes, error) : nullptr;
    Material* dots = stripes != nullptr ? AddParticleMaterial(builder, "trail dots", *dot, true, error) : nullptr;
    Material* trailMaterial = dots != nullptr ? AddParticleMaterial(builder, "trail stripes", *stripes, true, error) : nullptr;
    if (trailMaterial == nullptr)
        return false;
    static const char* const kModules[] = {"TrailModule"};

    // Up from the lower left, falling back under gravity, each particle with a trail.
    static const ParticleColorSettings kTrailFade = [] {
        ParticleColorSettings fade;
        fade.mode = kGradientModeGradient;
        fade.maxGradient = {kWhite, 2, kFade, 2};
        return fade;
    }();
    ParticleSystemSettings fountain;
    fountain.lengthInSec = 2.0f;
    fountain.autoRandomSeed = false;
    fountain.randomSeed = 515;
    fountain.enabledModules = kModules;
    fountain.enabledModuleCount = 1;
    fountain.rateOverTime = 12.0f;
    fountain.startLifetime = {1.5f, 2.0f};
    fountain.startSpeed = {13.0f, 16.0f};
    fountain.startSize = {0.8f, 1.2f};
    fountain.startColor.mode = kGradientModeRandomColor;
    fountain.startColor.maxGradient = {kEmber, 2, kOpaque, 2};
    fountain.gravityModifier = 1.0f;
    fountain.shape.type = kShapeCone;
    fountain.shape.angle = 20.0f;
    fountain.shape.radius = 0.5f;
    fountain.shape.rotation = Vector3f(-70.0f, 90.0f, 0.0f);
    fountain.trails.lifetime = 0.25f;
    fountain.trails.minVertexDistance = 0.3f;
    fountain.trails.textureMode = kTrailTextureTile;
    fountain.trails.widthOverTrail = ParticleCurveSettings{};
    fountain.trails.widthOverTrail.max = 1.0f;
    fountain.trails.widthOverTrail.min = 1.0f;
    fountain.trails.widthOverTrail.keys = kNarrowing;
    fountain.trails.widthOverTrail.keyCount = 2;
    fountain.trails.colorOverTrail = &kTrailFade;
    fountain.renderer.material = dots;
    fountain.renderer.trailMaterial = trailMaterial;

    // Out of a circle facing the camera, slowly, the particles dealt into three ribbons.
    ParticleSystemSettings ring;
    ring.lengthInSec = 3.0f;
    ring.autoRandomSeed = false;
    ring.randomSeed = 616;
    ring.enabledModules = kModules;
    ring.enabledModuleCount = 1;
    ring.rateOverTime = 15.0f;
    ring.startLifetime = {3.0f, 3.0f};
    ring.startSpeed = {2.0f, 2.0f};
    ring.startSize = {0.6f, 0.6f};
    ring.startColor.mode = kGradientModeRandomColor;
    ring.startColor.maxGradient = {kSea, 2, kOpaque, 2};
    ring.shape.type = kShapeCircle;
    ring.shape.radius = 3.0f;
    ring.shape.radiusThickness = 0.0f;
    // A third of a turn and a little more between particles: each track's every third particle
    // winds slowly round, three spirals apart.
    ring.shape.arcMode = 1;
    ring.shape.arcSpeed = 5.25f;
    ring.trails.mode = kTrailModeRibbon;
    ring.trails.ribbonCount = 3;
    ring.trails.textureMode = kTrailTextureStretch;
    ring.trails.widthOverTrail = 0.5f;
    ring.renderer.material = dots;
    ring.renderer.trailMaterial = trailMaterial;

    return AddProbedParticleSystem(builder, "Fountain", Vector3f(-16.0f, -12.0f, 0.0f), fountain, error) != nullptr &&
           AddProbedParticleSystem(builder, "Ribbons", Vector3f(11.0f, 0.0f, 0.0f), ring, error) != nullptr;
}

std::vector<KitProbe> Probes()
{
    // The upper right corner, out of both systems' reach: the camera's clear, first frame and last.
    const int x = KitPixelX(kView, 23.0f), y = KitPixelY(kView, 15.0f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}
} // namespace

extern const KitScene kTrailsScene = {
    "trails",
    "two looping particle systems with trails: a fountain whose particles leave striped trails tiled along their length, narrowing and fading to their tails, and a ring whose particles, a third of a turn apart, are joined oldest first into three spiral ribbons",
    // Each system draws its particles and its trails: two draws each a frame once both emit.
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 2, 4 draw calls", "draws: frame 45, 4 draw calls", "draws: frame 59, 4 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
