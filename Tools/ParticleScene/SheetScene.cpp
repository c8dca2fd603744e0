// The sheet particle scene: eight particles at rest on a circle of radius 2.5 (one burst of 8
// spread evenly round the circle's edge), each a quad of a 4 x 2 texture sheet of eight distinct
// colours stepping at 4 frames a second, shrinking from size 1 to 0.5 over its life of 3 s,
// tinted from white to (255, 128, 0) over it and turning at 90 degrees a second. Its probes are
// computed from these settings: each particle's centre shows the colour of the tile its age
// selects times the tint at its age, points just inside each quad's edges (along its turned axes)
// the same colour and points just outside them the background.
//
// The sprites scene draws the same frames in sprite mode: eight sprites, one a cell of the sheet
// in frame order, over a material whose own texture is plain grey, so only the sprites' texture
// bound in its place gives the probes' colours (and the same pictures as the sheet scene).

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Tools/DataBuilder/ParticleMaterial.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/ParticleScene/ParticleSceneObjects.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 320, kHeight = 240;
// 320 x 240 pixels, 30 a unit, centred on the origin.
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 30.0f};
constexpr KitTexel kBackground = {40, 40, 72, 255};
constexpr int kFrames = 60;
constexpr int kTilesX = 4, kTilesY = 2, kCellTexels = 8;
constexpr int kParticles = 8;
constexpr float kRadius = 2.5f;
constexpr float kLifetime = 3.0f;
constexpr float kFramesPerSecond = 4.0f;
constexpr float kTurn = 1.5707964f;  // radians a second
const ColorRGBAf kTintEnd(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);

// The headless clock (Tools/ParticleScene/README.md): the first three updates last 0.02 s, each
// later one 1/30 s, which the maximum particle timestep of 0.03 s splits into two steps.
constexpr int kEarlyUpdates = 3;
constexpr float kEarlyDelta = 0.02f, kDelta = 1.0f / 30.0f, kMaxStep = 0.03f;

KitTexel SheetTexel(int x, int y)
{
    const ParticleSheetTexel t = ParticleSheetCellColor(ParticleSheetFrameAt(kTilesX, kTilesY, kCellTexels, x, y));
    return {t.r, t.g, t.b, t.a};
}

Keyframe ShrinkKey(float time, float value)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = -0.5f;
    return key;
}

const Keyframe kShrink[2] = {ShrinkKey(0.0f, 1.0f), ShrinkKey(1.0f, 0.5f)};
const GradientColorKey kTint[] = {{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f}, {kTintEnd, 1.0f}};
const GradientAlphaKey kOpaque[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};

KitTexel Grey(int, int)
{
    return {128, 128, 128, 255};
}

ParticleSystemSettings SheetSettings(Material& material)
{
    static const ParticleBurstSettings kBursts[] = {{0.0f, {float(kParticles), float(kParticles)}, 1, 0.01f, 1.0f}};
    static const char* const kModules[] = {"SizeModule", "RotationModule", "ColorModule", "UVModule"};
    static ParticleSizeSettings size;
    size.x.keys = kShrink;
    size.x.keyCount = 2;
    static ParticleColorSettings tint;
    tint.mode = kGradientModeGradient;
    tint.maxGradient = {kTint, 2, kOpaque, 2};
    ParticleSystemSettings settings;
    settings.lengthInSec = 5.0f;
    settings.looping = false;
    settings.autoRandomSeed = false;
    settings.randomSeed = 4242;
    settings.rateOverTime = 0.0f;
    settings.bursts = kBursts;
    settings.burstCount = 1;
    settings.startLifetime = {kLifetime, kLifetime};
    settings.startSpeed = {0.0f, 0.0f};
    settings.startSize = {1.0f, 1.0f};
    settings.gravityModifier = 0.0f;
    settings.enabledModules = kModules;
    settings.enabledModuleCount = 4;
    settings.shape.type = kShapeCircle;
    settings.shape.radius = kRadius;
    settings.shape.radiusThickness = 0.0f;
    settings.shape.arcMode = kMultiModeBurstSpread;
    settings.size = &size;
    settings.rotation.z = kTurn;
    settings.colorOverLifetime = &tint;
    settings.textureSheet.tilesX = kTilesX;
    settings.textureSheet.tilesY = kTilesY;
    settings.textureSheet.timeMode = 2;
    settings.textureSheet.fps = kFramesPerSecond;
    settings.renderer.material = &material;
    return settings;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* sheet = builder.AddAtlasPage("particle sheet", kTilesX * kCellTexels, kTilesY * kCellTexels, &SheetTexel, error);
    Material* material = sheet != nullptr ? AddParticleMaterial(builder, "sheet particles", *sheet, false, error) : nullptr;
    if (material == nullptr)
        return false;
    return AddProbedParticleSystem(builder, "Sheet", Vector3f(0.0f, 0.0f, 0.0f), SheetSettings(*material), error) != nullptr;
}

bool WriteSprites(KitSceneBuilder& builder, std::string& error)
{
    if (!AddParticleCamera(builder, kView, kBackground, error))
        return false;
    Texture2D* sheet = builder.AddAtlasPage("particle sheet", kTilesX * kCellTexels, kTilesY * kCellTexels, &SheetTexel, error);
    Texture2D* grey = sheet != nullptr ? builder.AddAtlasPage("plain grey", 4, 4, &Grey, error) : nullptr;
    Material* material = grey != nullptr ? AddParticleMaterial(builder, "sprite particles", *grey, false, error) : nullptr;
    if (material == nullptr)
        return false;
    // Sprite k is the cell the sheet scene shows as its frame k.
    Sprite* sprites[kTilesX * kTilesY] = {};
    for (int cy = 0; cy < kTilesY; ++cy)
        for (int cx = 0; cx < kTilesX; ++cx)
        {
            const int frame = ParticleSheetFrameAt(kTilesX, kTilesY, kCellTexels, cx * kCellTexels, cy * kCellTexels);
            const std::string name = "sheet cell " + std::to_string(frame);
            SpriteDef def;
            def.name = name.c_str();
            def.rect = Rectf(float(cx * kCellTexels), float(cy * kCellTexels), float(kCellTexels), float(kCellTexels));
            def.pixelsPerUnit = float(kCellTexels);
            def.extrude = 0;
            Sprite* sprite = frame >= 0 && frame < kTilesX * kTilesY && sprites[frame] == nullptr ? ::AddSprite(def, sheet, &error) : nullptr;
            if (sprite == nullptr)
            {
                if (error.empty())
                    error = "the sheet's cells are not one a frame";
                return false;
            }
            builder.AddAsset(*sprite);
            sprites[frame] = sprite;
        }
    ParticleSystemSettings settings = SheetSettings(*material);
    settings.textureSheet.sprites = sprites;
    settings.textureSheet.spriteCount = kTilesX * kTilesY;
    return AddProbedParticleSystem(builder, "Sprites", Vector3f(0.0f, 0.0f, 0.0f), settings, error) != nullptr;
}

// The particles' age in percent of their life after each update, as the system steps it: born at
// the end of the first update's step (a burst particle takes the smallest share of its step),
// then every step of every update.
std::vector<float> AgePercents(int updates)
{
    const float inverse = 1.0f / kLifetime;
    std::vector<float> ages(size_t(updates) + 1, 0.0f);
    float age = 0.0f, pending = 0.0f;
    bool born = false;
    for (int update = 0; update < updates; ++update)
    {
        const float dt = update < kEarlyUpdates ? kEarlyDelta : kDelta;
        const float step = dt > kMaxStep ? dt / std::ceil(dt / kMaxStep) : dt;
        pending += dt;
        while (pending >= 0.000001f)
        {
            const float c = std::min(pending, step);
            if (born)
                age = std::min(age + c * 100.0f * inverse, 100.00001f);
            else
            {
                age = 0.000001f * c * 100.0f * inverse;
                born = true;
            }
            pending -= c;
        }
        ages[size_t(update) + 1] = age;
    }
    return ages;
}

// The tint at the age by the colour kernel (the gradient baked to 8-bit keys and looked up),
// multiplied into the white start colour by the kernels' rule.
KitTexel Tint(float agePercent)
{
    Gradient gradient;
    gradient.SetColorKeys(kTint, 2);
    gradient.SetAlphaKeys(kOpaque, 2);
    SampledGradient sampled;
    BuildSampledGradient(gradient, sampled);
    const float t[4] = {agePercent * 0.01f, 0.0f, 0.0f, 0.0f};
    ColorRGBA32 g[4];
    LookupSampledGradientBlend4(sampled, t, g);
    const auto times = [](uint8_t c, uint8_t w) {
        const uint32_t x = uint32_t(c) * w + 128u;
        return uint8_t((x + (x >> 8)) >> 8);
    };
    return {times(255, g[0].r), times(255, g[0].g), times(255, g[0].b), times(255, g[0].a)};
}

// A cell's channels are 0 or 255, so the shader's product with the tint is exact.
KitTexel Shown(int frame, KitTexel tint)
{
    const ParticleSheetTexel cell = ParticleSheetCellColor(frame);
    return {uint8_t(cell.r != 0 ? tint.r : 0), uint8_t(cell.g != 0 ? tint.g : 0), uint8_t(cell.b != 0 ? tint.b : 0), uint8_t(cell.a != 0 ? tint.a : 0)};
}

std::vector<KitProbe> Probes()
{
    // The player updates the system once before the probe's first frame and once before the first
    // capture: captured frame k shows the particles after update k + 2.
    const std::vector<float> ages = AgePercents(kFrames + 2);
    std::vector<KitProbe> probes;
    const auto add = [&](int frame, float x, float y, KitTexel c, std::string what) {
        probes.push_back({frame, KitPixelX(kView, x), KitPixelY(kView, y), c.r, c.g, c.b, c.a, 0, std::move(what)});
    };
    // The last frame steps no particle: it gets no probes.
    for (int capture : {1, 5, 10, 15, 20, 25, 29, 30, 40, 50, 59})
    {
        const float agePercent = ages[size_t(capture) + 2];
        const double seconds = double(agePercent) * 0.01 * kLifetime;
        const double position = seconds * kFramesPerSecond / (kTilesX * kTilesY);
        const int frame = int(std::floor((position - std::floor(position)) * kTilesX * kTilesY));
        const KitTexel shown = Shown(frame, Tint(agePercent));
        const double t = double(agePercent) * 0.01;
        const double half = 0.5 * (1.0 - 0.5 * t);
        const double angle = kTurn * seconds;
        // Inside and outside by 3 pixels, clear of the edge's rounding and of the corners.
        const double in = half - 3.0 / kView.pixelsPerUnit, out = half + 3.0 / kView.pixelsPerUnit;
        const std::string at = "frame " + std::to_string(capture) + ", tile " + std::to_string(frame) + ", particle ";
        for (int k = 0; k < kParticles; ++k)
        {
            const double theta = double(k) / kParticles * 2.0 * M_PI;
            const double cx = kRadius * std::cos(theta), cy = kRadius * std::sin(theta);
            add(capture, float(cx), float(cy), shown, at + std::to_string(k) + "'s centre");
            // The quad turns clockwise on the screen as its rotation grows.
            for (int side = 0; side < 4; ++side)
            {
                const double a = -angle + side * 0.5 * M_PI;
                const double ux = std::cos(a), uy = std::sin(a);
                add(capture, float(cx + in * ux), float(cy + in * uy), shown, at + std::to_string(k) + " inside edge " + std::to_string(side));
                add(capture, float(cx + out * ux), float(cy + out * uy), kBackground, at + std::to_string(k) + " outside edge " + std::to_string(side));
            }
        }
    }
    return probes;
}
} // namespace

extern const KitScene kSheetScene = {
    "sheet",
    "eight particles at rest on a circle showing a 4 x 2 texture sheet at 4 frames a second, shrinking from 1 to 0.5, tinted from white to orange and turning at 90 degrees a second",
    // One draw a frame.
    kFrames, kWidth, kHeight, &Write, &Probes, {"draws: frame 1, 1 draw calls", "draws: frame 29, 1 draw calls", "draws: frame 59, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};

// Its frames, probes and draws are the sheet scene's.
extern const KitScene kSpritesScene = {
    "sprites",
    "the sheet scene's particles in sprite mode: eight sprites, one a cell of the sheet, over a material whose own texture is plain grey",
    kFrames, kWidth, kHeight, &WriteSprites, &Probes, {"draws: frame 1, 1 draw calls", "draws: frame 29, 1 draw calls", "draws: frame 59, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
