#pragma once
// The data builder's baker of a scene's baked lights. Irradiance at a point with a normal is
// the flat ambient plus each light's colour times max(0, n.l) times its attenuation (1 for a
// directional light, BakedLightFalloff at d² / r² for a point light) times its visibility: with
// occluders given, 0 where one of their triangles stands between the point and the light.
// Light probes get the ambient as their constant term and each light they see, attenuated at
// the probe, as a directional term towards it. Lightmaps hold the irradiance at the texel centres of a
// mesh's second UV set, laid out here one chart to a tile; texels no triangle covers take the
// mean of their covered neighbours, so bilinear sampling at a chart's edge reads its own light.
// Stored RGBM (range 5, the gamma-space decode of lightmap format kBakedLightmapFormat).
// Deterministic: the same input bakes the same bytes. Main thread.

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PrimitiveGeometry;
struct Quaternionf;

// RGBM: decoded as range × alpha × rgb.
constexpr int32_t kBakedLightmapFormat = 2;
constexpr float kBakedLightmapRange = 5.0f;

struct BakedLight
{
    enum class Kind
    {
        Directional,
        Point,
    };
    Kind kind = Kind::Point;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    // Directional: the unit direction the light travels in.
    Vector3f direction = Vector3f(0.0f, -1.0f, 0.0f);
    // Colour times intensity.
    Vector3f color = Vector3f(1.0f, 1.0f, 1.0f);
    float range = 10.0f;
};

class BakedOccluders;

struct BakedLightingInput
{
    Vector3f ambient = Vector3f(0.0f, 0.0f, 0.0f);
    std::vector<BakedLight> lights;
    // What casts the lights' shadows (outlives the input); none: every light reaches every point.
    const BakedOccluders* occluders = nullptr;
};

// 1 / (1 + 25 x), faded to 0 between x = 0.64 and 1: x is the squared distance over the squared
// range. The curve the runtime's attenuation table holds.
float BakedLightFalloff(float x);
Vector3f BakeIrradiance(const BakedLightingInput& input, const Vector3f& position, const Vector3f& normal);
SphericalHarmonicsL2 BakeProbe(const BakedLightingInput& input, const Vector3f& position);
// Every colour of the input turned from gamma to linear space (what harmonics hold).
BakedLightingInput LinearLightingInput(const BakedLightingInput& input);

// The second UV set of geometry in [0, 1]: its charts (triangles joined through shared
// vertices) one to a tile of a grid over a tileWidth x tileHeight texel region, each chart's
// first-set UVs stretched over its tile less padding texels on each side. Empty when the
// geometry has no triangles or the padding leaves no texels.
std::vector<Vector2f> LayOutLightmapUVs(const PrimitiveGeometry& geometry, int32_t width, int32_t height, int32_t padding);

// A region of a lightmap, in texels from its lower left.
struct LightmapRegion
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

class BakedLightmap
{
public:
    // Zero texels, none covered; false dimensions (not 1..4096) leave it empty.
    BakedLightmap(int32_t width, int32_t height);

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }

    // The irradiance at every texel centre of region that a triangle of geometry covers, the
    // geometry placed in the world by its object-to-world rotation and position and unwrapped
    // by uvs (its second UV set in [0, 1] of the region). False with error when the region lies
    // outside the lightmap or the UVs do not match the vertices.
    bool Bake(const BakedLightingInput& input, const PrimitiveGeometry& geometry, const std::vector<Vector2f>& uvs, const Quaternionf& rotation,
              const Vector3f& position, const LightmapRegion& region, std::string& error);
    // The same with each covered texel the value texel gives for its world point and unit
    // normal (a shadow mask's visibility, say).
    using TexelFunction = std::function<Vector3f(const Vector3f& world, const Vector3f& normal)>;
    bool BakeTexels(const PrimitiveGeometry& geometry, const std::vector<Vector2f>& uvs, const Quaternionf& rotation, const Vector3f& position,
                    const LightmapRegion& region, std::string& error, const TexelFunction& texel);
    // Each uncovered texel with a covered neighbour (of eight) takes their mean and counts as
    // covered: passes rings of texels around the charts.
    void Dilate(int passes);

    const Vector3f& Texel(int32_t x, int32_t y) const { return m_Texels[size_t(y) * size_t(m_Width) + size_t(x)]; }
    bool Covered(int32_t x, int32_t y) const { return m_Covered[size_t(y) * size_t(m_Width) + size_t(x)] != 0; }
    // RGBA32 pixels, rows bottom first: RGBM of range kBakedLightmapRange, the multiplier rounded
    // up so that no channel clips below the range.
    std::vector<uint8_t> EncodeRGBM() const;
    // RGBA32 pixels of the texels clamped to 0..1, alpha 1 (a shadow mask).
    std::vector<uint8_t> EncodeUnorm() const;
    // What a renderer's lightmap scale-offset is for its UVs to land in region.
    Vector4f ScaleOffset(const LightmapRegion& region) const;

private:
    int32_t m_Width = 0, m_Height = 0;
    std::vector<Vector3f> m_Texels;
    std::vector<uint8_t> m_Covered;
};

// The RGBM texel of a colour (range kBakedLightmapRange) and its decoded value.
void EncodeRGBMTexel(const Vector3f& color, uint8_t out[4]);
Vector3f DecodeRGBMTexel(const float rgba[4]);
