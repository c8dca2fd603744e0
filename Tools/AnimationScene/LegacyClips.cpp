/*
 * Supplies the legacy clips as plain data: a table of sprites, and clip definitions built from
 * keys by a few small helpers. The two are tied only by clip names, which the scene's writer
 * resolves through the lookup at the end, so a name changed in one table must change in the other.
 * The definitions are built afresh on each call, while the sprite table is built once and shared.
 */
#include "Tools/AnimationScene/LegacyClips.h"

#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"

#include <limits>

namespace
{
// An infinite slope marks a stepped key: the value holds until the next key instead of being
// interpolated.
constexpr float kStepped = std::numeric_limits<float>::infinity();
constexpr int32_t kOnce = 1, kLoop = 2, kPingPong = 4;

using Key = AnimationClipKeyDef;
using Curve = AnimationClipCurveDef;

// A key whose in and out slopes are the same.
Key Smooth(float time, std::array<float, 4> value, std::array<float, 4> slope)
{
    return Key{time, value, slope, slope};
}

// Sets no attribute or class, which a transform curve here goes without; RendererField adds both
// for a renderer's field.
Curve Vector(Curve::Kind kind, std::vector<Key> keys)
{
    Curve curve;
    curve.kind = kind;
    curve.keys = std::move(keys);
    return curve;
}

// A float curve of the sprite renderer's field.
Curve RendererField(const char* attribute, std::vector<Key> keys)
{
    Curve curve = Vector(Curve::kFloat, std::move(keys));
    curve.attribute = attribute;
    curve.classID = SpriteRenderer::kClassID;
    return curve;
}

AnimationClipDef Clip(const char* name, int32_t wrapMode, std::vector<Curve> curves)
{
    AnimationClipDef def;
    def.name = name;
    def.wrapMode = wrapMode;
    def.legacy = true;
    def.curves = std::move(curves);
    return def;
}

// A float key: value and slope in x.
Key Scalar(float time, float value, float slope)
{
    // The braces fill only element 0, so the other three components of value and slope are zero.
    return Smooth(time, {value}, {slope});
}
} // namespace

const std::vector<LegacySprite>& LegacySprites()
{
    // A local static, because the scene's constant calls this while globals are still being
    // initialised in another source file. A queued clip must also stand in its sprite's clips, as
    // C-second does, since only those are added to the Animation.
    static const std::vector<LegacySprite> sprites = {
        {"A", -3.0f, 2.0f, false, {"A-loop", nullptr}, nullptr, 0},
        {"B", 2.5f, 2.5f, true, {"B-pingpong", nullptr}, nullptr, 0},
        {"C", 0.0f, -3.5f, false, {"C-first", "C-second"}, "C-second", 5},
    };
    return sprites;
}

std::vector<AnimationClipDef> LegacyClipDefs()
{
    // A's y holds at 3.2 from 0.4 s (the stepped key) until the key at 0.7 s.
    Key held = Smooth(0.4f, {-1.2f, 3.2f, 0.0f}, {1.0f, 0.0f, 0.0f});
    // Only y is stepped: x keeps its slope of 1 and moves on from -1.2 to -1.6 while y stays at
    // 3.2, then y drops to 2.6 at 0.7 s.
    held.outSlope[1] = kStepped;
    // B's flip: off, then on from 0.5 s, each key stepped.
    Key flipOff = Scalar(0.0f, 0.0f, 0.0f), flipOn = Scalar(0.5f, 1.0f, 0.0f);
    flipOff.outSlope[0] = kStepped;
    // One assignment steps both sides of the key, so the flip is 0 or 1 and no fraction between.
    flipOn.inSlope[0] = flipOn.outSlope[0] = kStepped;
    // Each looping clip ends on its first key's value, so the wrap shows no jump; B-pingpong need
    // not, as it plays back. C-first ends at (0, -1.5), where C-second begins, which keeps the
    // queued change continuous.
    return {
        Clip("A-loop", kLoop,
             {Vector(Curve::kPosition, {Smooth(0.0f, {-3.0f, 2.0f, 0.0f}, {5.0f, 1.0f, 0.0f}), held,
                                        Smooth(0.7f, {-1.6f, 2.6f, 0.0f}, {-3.0f, -2.0f, 0.0f}), Smooth(1.0f, {-3.0f, 2.0f, 0.0f}, {5.0f, 1.0f, 0.0f})}),
              Vector(Curve::kEuler, {Smooth(0.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 200.0f}), Smooth(0.5f, {0.0f, 0.0f, 120.0f}, {0.0f, 0.0f, 0.0f}),
                                     Smooth(1.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -200.0f})})}),
        Clip("B-pingpong", kPingPong,
             {Vector(Curve::kScale, {Smooth(0.0f, {1.0f, 1.0f, 1.0f}, {0.5f, -0.5f, 0.0f}), Smooth(1.0f, {1.5f, 0.6f, 1.0f}, {0.5f, -0.5f, 0.0f})}),
              RendererField("m_Color.r", {Scalar(0.0f, 1.0f, -0.5f), Scalar(1.0f, 0.3f, -1.0f)}),
              RendererField("m_Color.g", {Scalar(0.0f, 1.0f, 0.0f), Scalar(1.0f, 0.7f, 0.0f)}),
              RendererField("m_Color.b", {Scalar(0.0f, 1.0f, -1.0f), Scalar(1.0f, 0.4f, 0.0f)}),
              RendererField("m_Color.a", {Scalar(0.0f, 1.0f, 0.0f), Scalar(1.0f, 0.6f, -0.2f)}),
              RendererField("m_FlipX", {flipOff, flipOn, Scalar(1.0f, 1.0f, 0.0f)})}),
        Clip("C-first", kOnce,
             {Vector(Curve::kPosition, {Smooth(0.0f, {0.0f, -3.5f, 0.0f}, {0.0f, 2.0f, 0.0f}), Smooth(0.8f, {0.0f, -1.5f, 0.0f}, {0.0f, 1.0f, 0.0f})})}),
        Clip("C-second", kLoop,
             {Vector(Curve::kPosition, {Smooth(0.0f, {0.0f, -1.5f, 0.0f}, {4.0f, 0.0f, 0.0f}), Smooth(0.5f, {2.0f, -1.5f, 0.0f}, {0.0f, 0.0f, 0.0f}),
                                        Smooth(1.0f, {0.0f, -1.5f, 0.0f}, {-4.0f, 0.0f, 0.0f})})}),
    };
}

// The result points into defs, so the vector must outlive it and stay unchanged; don't pass a
// temporary. With duplicate names the first wins.
const AnimationClipDef* FindLegacyClip(const std::vector<AnimationClipDef>& defs, const std::string& name)
{
    for (const AnimationClipDef& def : defs)
        if (def.name == name)
            return &def;
    return nullptr;
}
