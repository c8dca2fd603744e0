/*
 * Computes baked lighting on the CPU: the light reaching a surface point, a spherical harmonics
 * probe, and lightmaps filled texel by texel. Lightmap UVs are laid out first, then a bake
 * rasterises the mesh's triangles in that UV space and evaluates the lighting at each covered
 * texel's world position and normal. Dilation spreads the results into uncovered neighbours, so it
 * belongs after the baking and before the encoding to bytes. The lightmap object holds the colours
 * and a parallel coverage array, which successive bakes into different regions share.
 */
#include "Tools/DataBuilder/LightBaker.h"

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/DataBuilder/LightBakerOcclusion.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    // Limit for each side, checked in the constructor before any memory is taken.
    constexpr int32_t kMaxLightmapSize = 4096;

    // The light's colour at the point and the unit direction towards it; false where it adds
    // nothing.
    bool LightAt(const BakedLight& light, const Vector3f& position, Vector3f& color, Vector3f& toLight)
    {
        // A directional light has the same colour and direction everywhere, so position is
        // ignored. Its stored direction points along the light's travel and is negated to point
        // towards the light.
        if (light.kind == BakedLight::Kind::Directional)
        {
            toLight = -light.direction;
            color = light.color;
            return true;
        }
        const Vector3f to = light.position - position;
        const float lengthSquared = Dot(to, to);
        // The negated test also refuses a NaN range. A point within about 1e-6 units of the light
        // is skipped because the direction to it could not be normalised.
        if (!(light.range > 0.0f) || lengthSquared <= 1e-12f)
            return false;
        // The falloff takes squared distance over squared range, so no root is needed yet. With
        // range 10 and distance 5, x is 0.25 and the factor is 1 / 7.25, about 0.138.
        const float attenuation = BakedLightFalloff(lengthSquared / (light.range * light.range));
        if (attenuation <= 0.0f)
            return false;
        toLight = to / std::sqrt(lengthSquared);
        color = light.color * attenuation;
        return true;
    }

    Vector3f Linear(const Vector3f& c) { return Vector3f(GammaToLinearSpace(c.x), GammaToLinearSpace(c.y), GammaToLinearSpace(c.z)); }

    // Returns the root of the vertex's set, a root being its own parent. Each step points the node
    // at its grandparent, which shortens the path for later lookups.
    int32_t Find(std::vector<int32_t>& parent, int32_t i)
    {
        while (parent[size_t(i)] != i)
        {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    }

    // Clamps before scaling, so values outside 0 to 1 saturate and do not wrap in the byte. Rounds
    // to nearest: 0.5 becomes 127.5 and then 128.
    uint8_t Quantize(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
}

// Inverse-square style curve over x, the squared distance divided by the squared range. From 0.64,
// which is 80% of the range, a linear fade brings it to zero at the range, avoiding a visible
// edge. At 0.82 the curve gives 1 / 21.5 and the fade 0.5, about 0.023 together.
float BakedLightFalloff(float x)
{
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64f)
        return a;
    return x > 1.0f ? 0.0f : a * (1.0f - (x - 0.64f) / 0.36f);
}

// Starts from ambient, which no occluder reduces, and adds each light's colour times the cosine at
// the surface. The normal must have unit length, or the sum scales with it.
Vector3f BakeIrradiance(const BakedLightingInput& input, const Vector3f& position, const Vector3f& normal)
{
    Vector3f sum = input.ambient;
    for (const BakedLight& light : input.lights)
    {
        Vector3f color, toLight;
        if (!LightAt(light, position, color, toLight))
            continue;
        const float cosine = Dot(normal, toLight);
        // The cosine comes first so the occlusion query is skipped for lights behind the surface.
        // Visibility acts as a yes or no: any value above zero adds the light in full.
        if (cosine > 0.0f && (input.occluders == nullptr || BakedLightVisibility(*input.occluders, light, position, normal) > 0.0f))
            sum += color * cosine;
    }
    return sum;
}

SphericalHarmonicsL2 BakeProbe(const BakedLightingInput& input, const Vector3f& position)
{
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    probe.AddAmbient(input.ambient.x, input.ambient.y, input.ambient.z);
    for (const BakedLight& light : input.lights)
    {
        Vector3f color, toLight;
        if (!LightAt(light, position, color, toLight))
            continue;
        // A probe has no surface, so a zero normal is passed and no cosine is applied; the
        // direction goes into the harmonics instead.
        if (input.occluders == nullptr || BakedLightVisibility(*input.occluders, light, position, Vector3f(0.0f, 0.0f, 0.0f)) > 0.0f)
            probe.AddDirectionalLight(toLight, color.x, color.y, color.z);
    }
    return probe;
}

// Converts the ambient and light colours on a copy, leaving ranges, positions and occluders as
// they were. Apply it once: a second pass would convert colours that are already linear.
BakedLightingInput LinearLightingInput(const BakedLightingInput& input)
{
    BakedLightingInput linear = input;
    linear.ambient = Linear(input.ambient);
    for (BakedLight& light : linear.lights)
        light.color = Linear(light.color);
    return linear;
}

// Gives each connected chart one tile of an even grid and stretches its first-set UVs to fill the
// tile inside the padding. Width, height and padding are in texels, the result in 0 to 1. An empty
// result means unusable input or tiles too small for the padding.
std::vector<Vector2f> LayOutLightmapUVs(const PrimitiveGeometry& geometry, int32_t width, int32_t height, int32_t padding)
{
    const size_t vertexCount = geometry.positions.size();
    if (geometry.indices.size() < 3 || geometry.uvs.size() != vertexCount || width <= 0 || height <= 0 || padding < 0)
        return {};
    // Charts: vertices joined by the triangles that share them.
    std::vector<int32_t> parent(vertexCount);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
        for (int k = 1; k < 3; ++k)
        {
            const int32_t a = Find(parent, geometry.indices[t]), b = Find(parent, geometry.indices[t + size_t(k)]);
            // The lower index always becomes the root, so a chart's root is its lowest vertex. The
            // numbering below relies on this; joining a set to itself changes nothing.
            parent[size_t(std::max(a, b))] = std::min(a, b);
        }
    // Charts numbered by their lowest vertex, each with the bounds of its first-set UVs.
    std::vector<int32_t> chartOf(vertexCount, -1), chartOfRoot(vertexCount, -1);
    std::vector<Vector2f> lower, upper;
    for (size_t v = 0; v < vertexCount; ++v)
    {
        const int32_t root = Find(parent, int32_t(v));
        // Vertices are visited in rising order, so a chart is first met at its root and its bounds
        // start from that vertex. A vertex no triangle uses forms a chart of its own and takes a
        // tile.
        if (chartOfRoot[size_t(root)] < 0)
        {
            chartOfRoot[size_t(root)] = int32_t(lower.size());
            lower.push_back(geometry.uvs[v]);
            upper.push_back(geometry.uvs[v]);
        }
        const int32_t chart = chartOfRoot[size_t(root)];
        chartOf[v] = chart;
        lower[size_t(chart)] = Vector2f(std::min(lower[size_t(chart)].x, geometry.uvs[v].x), std::min(lower[size_t(chart)].y, geometry.uvs[v].y));
        upper[size_t(chart)] = Vector2f(std::max(upper[size_t(chart)].x, geometry.uvs[v].x), std::max(upper[size_t(chart)].y, geometry.uvs[v].y));
    }
    const int32_t charts = int32_t(lower.size());
    // A nearly square grid: 6 charts give ceil(2.45) = 3 columns and (6 + 3 - 1) / 3 = 2 rows.
    const int32_t columns = int32_t(std::ceil(std::sqrt(double(charts))));
    const int32_t rows = (charts + columns - 1) / columns;
    const float tileWidth = float(width) / float(columns), tileHeight = float(height) / float(rows);
    if (tileWidth <= 2.0f * float(padding) || tileHeight <= 2.0f * float(padding))
        return {};
    std::vector<Vector2f> uvs(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v)
    {
        const int32_t chart = chartOf[v];
        const Vector2f low = lower[size_t(chart)], high = upper[size_t(chart)];
        // A chart with no extent along an axis would divide by zero, so it is centred on that
        // axis.
        const float su = high.x > low.x ? (geometry.uvs[v].x - low.x) / (high.x - low.x) : 0.5f;
        const float sv = high.y > low.y ? (geometry.uvs[v].y - low.y) / (high.y - low.y) : 0.5f;
        // With 6 charts on 60 x 40 texels and padding 2, tiles are 20 x 20. Chart 4 lies in column
        // 1, row 1, so its inner area starts at (22, 22) and is 16 wide; su = 0.5 gives x = 30, or
        // u = 0.5.
        const float x0 = float(chart % columns) * tileWidth + float(padding), y0 = float(chart / columns) * tileHeight + float(padding);
        const float x = x0 + su * (tileWidth - 2.0f * float(padding)), y = y0 + sv * (tileHeight - 2.0f * float(padding));
        uvs[v] = Vector2f(x / float(width), y / float(height));
    }
    return uvs;
}

BakedLightmap::BakedLightmap(int32_t width, int32_t height)
{
    // A size out of bounds leaves the map without texels.
    if (width < 1 || height < 1 || width > kMaxLightmapSize || height > kMaxLightmapSize)
        return;
    m_Width = width;
    m_Height = height;
    m_Texels.assign(size_t(width) * size_t(height), Vector3f(0.0f, 0.0f, 0.0f));
    m_Covered.assign(size_t(width) * size_t(height), 0);
}

// Evaluates BakeIrradiance at each texel. The lambda holds input by reference, and BakeTexels
// calls it only before returning.
bool BakedLightmap::Bake(const BakedLightingInput& input, const PrimitiveGeometry& geometry, const std::vector<Vector2f>& uvs, const Quaternionf& rotation,
                         const Vector3f& position, const LightmapRegion& region, std::string& error)
{
    return BakeTexels(geometry, uvs, rotation, position, region, error,
                      [&input](const Vector3f& world, const Vector3f& normal) { return BakeIrradiance(input, world, normal); });
}

// Rasterises the mesh into the region and stores what the callback returns for each covered texel.
// All checks precede the first write, so a false result leaves the map unchanged.
bool BakedLightmap::BakeTexels(const PrimitiveGeometry& geometry, const std::vector<Vector2f>& uvs, const Quaternionf& rotation, const Vector3f& position,
                               const LightmapRegion& region, std::string& error, const TexelFunction& texel)
{
    // Subtracting the region's size from the map's avoids the overflow that adding it to a large x
    // or y could cause.
    if (region.width <= 0 || region.height <= 0 || region.x < 0 || region.y < 0 || region.x > m_Width - region.width ||
        region.y > m_Height - region.height)
    {
        error = "the lightmap region lies outside the " + std::to_string(m_Width) + " x " + std::to_string(m_Height) + " lightmap";
        return false;
    }
    if (uvs.size() != geometry.positions.size() || geometry.normals.size() != geometry.positions.size())
    {
        error = "the lightmap UVs, normals and positions differ in count";
        return false;
    }
    for (uint16_t index : geometry.indices)
        if (index >= geometry.positions.size())
        {
            error = "a triangle names a vertex past the mesh's " + std::to_string(geometry.positions.size());
            return false;
        }
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
    {
        const size_t i[3] = { geometry.indices[t], geometry.indices[t + 1], geometry.indices[t + 2] };
        // The triangle in texels of the lightmap.
        double px[3], py[3];
        for (int k = 0; k < 3; ++k)
        {
            px[k] = double(region.x) + double(uvs[i[k]].x) * double(region.width);
            py[k] = double(region.y) + double(uvs[i[k]].y) * double(region.height);
        }
        // Twice the signed area. Triangles that collapse in UV space are skipped, as the weights
        // divide by it.
        const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        if (std::fabs(area) < 1e-12)
            continue;
        // The bounding box is clamped to the region, so UVs outside 0 to 1 cannot write into a
        // neighbouring region.
        const int32_t x0 = std::max(region.x, int32_t(std::floor(std::min({ px[0], px[1], px[2] }))));
        const int32_t x1 = std::min(region.x + region.width - 1, int32_t(std::ceil(std::max({ px[0], px[1], px[2] }))));
        const int32_t y0 = std::max(region.y, int32_t(std::floor(std::min({ py[0], py[1], py[2] }))));
        const int32_t y1 = std::min(region.y + region.height - 1, int32_t(std::ceil(std::max({ py[0], py[1], py[2] }))));
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
            {
                const double cx = x + 0.5, cy = y + 0.5;
                // Weights are taken at the texel's centre; dividing by the signed area makes
                // either winding work. For corners (0,0), (4,0), (0,4) the area is 16, and texel
                // (1,0) has centre (1.5, 0.5), giving w1 = 0.375, w2 = 0.125 and w0 = 0.5.
                const double w1 = ((cx - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (cy - py[0])) / area;
                const double w2 = ((px[1] - px[0]) * (cy - py[0]) - (cx - px[0]) * (py[1] - py[0])) / area;
                const double w0 = 1.0 - w1 - w2;
                // The small tolerance keeps rounding from opening gaps along shared edges. A
                // centre on such an edge can pass for both triangles, and the later one's value
                // stays.
                constexpr double kEdge = -1e-9;
                if (w0 < kEdge || w1 < kEdge || w2 < kEdge)
                    continue;
                const float w[3] = { float(w0), float(w1), float(w2) };
                Vector3f world(0.0f, 0.0f, 0.0f), normal(0.0f, 0.0f, 0.0f);
                for (int k = 0; k < 3; ++k)
                {
                    world += geometry.positions[i[k]] * w[k];
                    normal += geometry.normals[i[k]] * w[k];
                }
                world = RotateVectorByQuat(rotation, world) + position;
                normal = RotateVectorByQuat(rotation, normal);
                const float length = Magnitude(normal);
                // Opposed vertex normals can cancel out; such a texel stays as it was, since there
                // is no direction to light it by.
                if (!(length > 0.0f))
                    continue;
                const size_t at = size_t(y) * size_t(m_Width) + size_t(x);
                m_Texels[at] = texel(world, normal / length);
                m_Covered[at] = 1;
            }
    }
    return true;
}

// Each pass gives an uncovered texel the mean of its covered neighbours among the surrounding
// eight, growing the covered area by one texel. This keeps filtering at chart borders from mixing
// in unlit texels.
void BakedLightmap::Dilate(int passes)
{
    for (int pass = 0; pass < passes; ++pass)
    {
        // Results go into copies and are swapped in after the full sweep, so texels filled in this
        // pass do not feed others in the same pass.
        std::vector<Vector3f> texels = m_Texels;
        std::vector<uint8_t> covered = m_Covered;
        for (int32_t y = 0; y < m_Height; ++y)
            for (int32_t x = 0; x < m_Width; ++x)
            {
                if (Covered(x, y))
                    continue;
                Vector3f sum(0.0f, 0.0f, 0.0f);
                int count = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                    {
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= m_Width || ny >= m_Height || !Covered(nx, ny))
                            continue;
                        sum += Texel(nx, ny);
                        ++count;
                    }
                if (count == 0)
                    continue;
                const size_t at = size_t(y) * size_t(m_Width) + size_t(x);
                texels[at] = sum / float(count);
                covered[at] = 1;
            }
        m_Texels.swap(texels);
        m_Covered.swap(covered);
    }
}

std::vector<uint8_t> BakedLightmap::EncodeRGBM() const
{
    std::vector<uint8_t> pixels(m_Texels.size() * 4);
    for (size_t i = 0; i < m_Texels.size(); ++i)
        EncodeRGBMTexel(m_Texels[i], &pixels[i * 4]);
    return pixels;
}

// Stores colours directly, so anything above 1 is clipped; alpha is always opaque.
std::vector<uint8_t> BakedLightmap::EncodeUnorm() const
{
    std::vector<uint8_t> pixels(m_Texels.size() * 4);
    for (size_t i = 0; i < m_Texels.size(); ++i)
    {
        pixels[i * 4] = Quantize(m_Texels[i].x);
        pixels[i * 4 + 1] = Quantize(m_Texels[i].y);
        pixels[i * 4 + 2] = Quantize(m_Texels[i].z);
        pixels[i * 4 + 3] = 255;
    }
    return pixels;
}

// Scale in x and y, offset in z and w, taking a mesh's own lightmap UVs to its region just as
// BakeTexels places them. A 64 x 64 region at (128, 0) of a 256 x 128 map gives (0.25, 0.5, 0.5,
// 0). A map without size gives the identity.
Vector4f BakedLightmap::ScaleOffset(const LightmapRegion& region) const
{
    if (m_Width == 0 || m_Height == 0)
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    return Vector4f(float(region.width) / float(m_Width), float(region.height) / float(m_Height), float(region.x) / float(m_Width),
                    float(region.y) / float(m_Height));
}

// Alpha holds the shared multiplier as a fraction of the range, and rgb the colour divided by it.
// A largest channel at half the range gives 127.5, so m = 128 and that channel stores 254. Colours
// beyond the range are clipped.
void EncodeRGBMTexel(const Vector3f& color, uint8_t out[4])
{
    const float largest = std::max({ color.x, color.y, color.z, 0.0f });
    const float multiplier = std::min(1.0f, largest / kBakedLightmapRange);
    // Rounded up: rgb / (range x m) then stays within 1.
    const uint8_t m = uint8_t(std::clamp(std::ceil(multiplier * 255.0f), 1.0f, 255.0f));
    const float scale = kBakedLightmapRange * float(m) / 255.0f;
    out[0] = Quantize(color.x / scale);
    out[1] = Quantize(color.y / scale);
    out[2] = Quantize(color.z / scale);
    out[3] = m;
}

// Inverse of the encoder apart from rounding and clipping; it expects the channels as fractions
// from 0 to 1, not as bytes.
Vector3f DecodeRGBMTexel(const float rgba[4])
{
    const float scale = kBakedLightmapRange * rgba[3];
    return Vector3f(rgba[0] * scale, rgba[1] * scale, rgba[2] * scale);
}
