// The baker of baked lights: irradiance by the formula (against values worked out by hand),
// probes whose harmonics give the ambient back and follow the light within the L2 bound, the
// lightmap layout's charts in tiles of their own, lightmap texels that hold the irradiance of
// the surface point their centre maps to, the dilation ring, RGBM within its step and a shadow
// mask's visibility under an occluder.
#include "Tools/DataBuilder/LightBaker.h"

#include "Tools/DataBuilder/LightBakerOcclusion.h"

#include "Runtime/Math/Quaternion.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    // The base pass's evaluation of a probe at the normal n (trelm_SHAr ... trelm_SHC).
    Vector3f EvaluateAsShader(const SphericalHarmonicsL2& probe, const Vector3f& n)
    {
        const SHShaderConstants c = probe.GetShaderConstants();
        const float b[4] = { n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x };
        float out[3];
        for (int k = 0; k < 3; ++k)
        {
            const Vector4f& a = c.vectors[k];
            const Vector4f& q = c.vectors[3 + k];
            const float quadratic = k == 0 ? c.vectors[6].x : (k == 1 ? c.vectors[6].y : c.vectors[6].z);
            out[k] = a.x * n.x + a.y * n.y + a.z * n.z + a.w + q.x * b[0] + q.y * b[1] + q.z * b[2] + q.w * b[3] + quadratic * (n.x * n.x - n.y * n.y);
        }
        return Vector3f(out[0], out[1], out[2]);
    }

    void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    }

    BakedLight PointLight(const Vector3f& position, const Vector3f& color, float range)
    {
        BakedLight light;
        light.kind = BakedLight::Kind::Point;
        light.position = position;
        light.color = color;
        light.range = range;
        return light;
    }
}

TEST(LightBakerTests, IrradianceIsTheAmbientPlusEachLightsCosineTimesItsFalloff)
{
    BakedLightingInput input;
    input.ambient = Vector3f(0.1f, 0.2f, 0.3f);
    BakedLight sun;
    sun.kind = BakedLight::Kind::Directional;
    sun.direction = Normalize(Vector3f(0.0f, -1.0f, -1.0f));
    sun.color = Vector3f(1.0f, 0.5f, 0.25f);
    const BakedLight lamp = PointLight(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0.8f, 0.8f, 0.4f), 4.0f);
    const Vector3f up(0.0f, 1.0f, 0.0f);
    struct Case
    {
        const char* what;
        std::vector<BakedLight> lights;
        Vector3f position, normal, expected;
    };
    // The lamp 2 units straight above: x = 4 / 16 = 0.25, 1 / (1 + 6.25); 3 units off to the
    // side at height 2: d² = 13, x = 0.8125 in the fade, cosine 2 / sqrt(13).
    const float fadeX = 13.0f / 16.0f;
    const float fade = 1.0f / (1.0f + 25.0f * fadeX) * (1.0f - (fadeX - 0.64f) / 0.36f) * (2.0f / std::sqrt(13.0f));
    const Case cases[] = {
        { "ambient alone", {}, Vector3f(0, 0, 0), up, input.ambient },
        { "the sun at 45 degrees", { sun }, Vector3f(5, 0, 5), up, input.ambient + sun.color * std::sqrt(0.5f) },
        { "the sun behind the surface", { sun }, Vector3f(0, 0, 0), -up, input.ambient },
        { "the lamp above", { lamp }, Vector3f(0, 0, 0), up, input.ambient + lamp.color * (1.0f / 7.25f) },
        { "the lamp in its fade", { lamp }, Vector3f(3, 0, 0), up, input.ambient + lamp.color * fade },
        { "the lamp out of range", { lamp }, Vector3f(4, 0, 0), up, input.ambient },
        { "both add", { sun, lamp }, Vector3f(0, 0, 0), up, input.ambient + sun.color * std::sqrt(0.5f) + lamp.color * (1.0f / 7.25f) },
    };
    for (const Case& c : cases)
    {
        input.lights = c.lights;
        ExpectNear(c.expected, BakeIrradiance(input, c.position, c.normal), 1e-5f, c.what);
    }
    EXPECT_EQ(0.0f, BakedLightFalloff(1.0f));
    EXPECT_EQ(0.0f, BakedLightFalloff(2.0f));
}

TEST(LightBakerTests, AProbeGivesTheAmbientBackEverywhereAndFollowsItsLightWithinTheL2Bound)
{
    BakedLightingInput input;
    input.ambient = Vector3f(0.2f, 0.3f, 0.4f);
    const Vector3f probeAt(0.0f, 1.0f, 0.0f);
    SphericalHarmonicsL2 ambient = BakeProbe(input, probeAt);
    for (const Vector3f& n : { Vector3f(1, 0, 0), Vector3f(0, -1, 0), Normalize(Vector3f(1, 2, 3)) })
        ExpectNear(input.ambient, EvaluateAsShader(ambient, n), 1e-6f, "ambient");

    input.lights.push_back(PointLight(Vector3f(1.0f, 3.0f, 0.5f), Vector3f(1.0f, 0.5f, 0.25f), 8.0f));
    const SphericalHarmonicsL2 lit = BakeProbe(input, probeAt);
    const Vector3f toLight = Normalize(input.lights[0].position - probeAt);
    // Three bands of the clamped cosine: within 0.1 of the exact irradiance at every normal,
    // brightest towards the light.
    float brightest = -1.0f;
    Vector3f brightestAt;
    for (int i = 0; i < 400; ++i)
    {
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 400.0f;
        const float angle = float(i) * 2.39996323f;
        const float r = std::sqrt(1.0f - z * z);
        const Vector3f n(r * std::cos(angle), r * std::sin(angle), z);
        const Vector3f exact = BakeIrradiance(input, probeAt, n);
        const Vector3f probe = EvaluateAsShader(lit, n);
        ASSERT_NEAR(exact.x, probe.x, 0.1f * input.lights[0].color.x) << i;
        if (probe.x > brightest)
        {
            brightest = probe.x;
            brightestAt = n;
        }
    }
    EXPECT_GT(Dot(brightestAt, toLight), 0.99f);
}

TEST(LightBakerTests, TheLayoutPutsEachChartInATileOfItsOwnInsideItsPadding)
{
    const PrimitiveGeometry cube = MakeCubeGeometry(1.0f);
    const std::vector<Vector2f> uvs = LayOutLightmapUVs(cube, 48, 32, 2);
    ASSERT_EQ(cube.positions.size(), uvs.size());
    // Six faces, 3 x 2 tiles of 16 x 16 texels: face f fills texels 2..14 of tile f.
    std::set<int> tiles;
    for (size_t face = 0; face < 6; ++face)
    {
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (size_t k = 0; k < 4; ++k)
        {
            const Vector2f texel(uvs[face * 4 + k].x * 48.0f, uvs[face * 4 + k].y * 32.0f);
            lowX = std::fmin(lowX, texel.x);
            highX = std::fmax(highX, texel.x);
            lowY = std::fmin(lowY, texel.y);
            highY = std::fmax(highY, texel.y);
        }
        const int column = int(lowX / 16.0f), row = int(lowY / 16.0f);
        tiles.insert(row * 3 + column);
        EXPECT_NEAR(float(column * 16 + 2), lowX, 1e-4f) << face;
        EXPECT_NEAR(float(column * 16 + 14), highX, 1e-4f) << face;
        EXPECT_NEAR(float(row * 16 + 2), lowY, 1e-4f) << face;
        EXPECT_NEAR(float(row * 16 + 14), highY, 1e-4f) << face;
    }
    EXPECT_EQ(6u, tiles.size());
    EXPECT_TRUE(LayOutLightmapUVs(cube, 8, 8, 4).empty()) << "padding that leaves no texels";
    EXPECT_TRUE(LayOutLightmapUVs(PrimitiveGeometry(), 8, 8, 1).empty());
}

TEST(LightBakerTests, LightmapTexelsHoldTheIrradianceOfTheSurfacePointUnderTheirCentre)
{
    // A 4 x 4 plane turned 90 degrees about y and moved, in a 16 x 16 region at (8, 4) of a
    // 32 x 32 lightmap, two texels of padding.
    const PrimitiveGeometry plane = MakePlaneGeometry(4.0f, 2);
    const std::vector<Vector2f> uvs = LayOutLightmapUVs(plane, 16, 16, 2);
    const Quaternionf turn(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    const Vector3f at(1.0f, 0.5f, -2.0f);
    BakedLightingInput input;
    input.ambient = Vector3f(0.05f, 0.05f, 0.05f);
    input.lights.push_back(PointLight(Vector3f(1.5f, 2.0f, -1.0f), Vector3f(1.0f, 0.9f, 0.6f), 5.0f));
    BakedLightmap lightmap(32, 32);
    const LightmapRegion region { 8, 4, 16, 16 };
    std::string error;
    ASSERT_TRUE(lightmap.Bake(input, plane, uvs, turn, at, region, error)) << error;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
        {
            // The plane's own (u, v) of the texel centre: texels 2..14 of the region span it.
            const float u = (float(x - region.x) + 0.5f - 2.0f) / 12.0f, v = (float(y - region.y) + 0.5f - 2.0f) / 12.0f;
            const bool inside = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
            ASSERT_EQ(inside, lightmap.Covered(x, y)) << x << " " << y;
            if (!inside)
            {
                ExpectNear(Vector3f(0, 0, 0), lightmap.Texel(x, y), 0.0f, "uncovered");
                continue;
            }
            const Vector3f local((u - 0.5f) * 4.0f, 0.0f, (v - 0.5f) * 4.0f);
            const Vector3f world = RotateVectorByQuat(turn, local) + at;
            ExpectNear(BakeIrradiance(input, world, Vector3f(0, 1, 0)), lightmap.Texel(x, y), 1e-5f, "covered");
        }
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0.125f), lightmap.ScaleOffset(region));

    // One ring around the chart: the mean of the covered neighbours; a corner texel has one.
    BakedLightmap dilated = lightmap;
    dilated.Dilate(1);
    ExpectNear(lightmap.Texel(region.x + 2, region.y + 2), dilated.Texel(region.x + 1, region.y + 1), 1e-6f, "corner");
    const Vector3f side = (lightmap.Texel(region.x + 4, region.y + 2) + lightmap.Texel(region.x + 5, region.y + 2) + lightmap.Texel(region.x + 6, region.y + 2)) / 3.0f;
    ExpectNear(side, dilated.Texel(region.x + 5, region.y + 1), 1e-6f, "edge");
    EXPECT_FALSE(dilated.Covered(region.x, region.y + 5)) << "two texels out";

    EXPECT_FALSE(lightmap.Bake(input, plane, uvs, turn, at, LightmapRegion { 20, 0, 16, 16 }, error)) << "past the right edge";
    EXPECT_FALSE(lightmap.Bake(input, plane, std::vector<Vector2f>(3), turn, at, region, error)) << "UVs short of the vertices";
}

TEST(LightBakerTests, RGBMTexelsDecodeWithinTheirStepAndClipAtTheRange)
{
    struct Case
    {
        Vector3f color;
        Vector3f expected;
    };
    const Case cases[] = {
        { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f) },
        { Vector3f(0.2f, 0.1f, 0.05f), Vector3f(0.2f, 0.1f, 0.05f) },
        { Vector3f(1.3f, 0.7f, 2.9f), Vector3f(1.3f, 0.7f, 2.9f) },
        { Vector3f(4.99f, 5.0f, 1.0f), Vector3f(4.99f, 5.0f, 1.0f) },
        { Vector3f(7.0f, 2.5f, 0.0f), Vector3f(5.0f, 2.5f, 0.0f) },
    };
    for (const Case& c : cases)
    {
        uint8_t texel[4];
        EncodeRGBMTexel(c.color, texel);
        const float rgba[4] = { texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f };
        // Half a step of the 8-bit colour at the texel's multiplier.
        const float step = kBakedLightmapRange * rgba[3] / 255.0f * 0.5f + 1e-6f;
        ExpectNear(c.expected, DecodeRGBMTexel(rgba), step, "decoded");
    }
}

TEST(LightBakerTests, AShadowMaskSeesTheLightOnlyWhereNothingStandsBetween)
{
    // A 2 x 2 roof at height 1 over a 4 x 4 ground, the sun straight down; a lamp beside it.
    const PrimitiveGeometry ground = MakePlaneGeometry(4.0f, 4);
    BakedOccluders occluders;
    ASSERT_TRUE(occluders.Add(ground, Quaternionf::identity, Vector3f(0, 0, 0)));
    ASSERT_TRUE(occluders.Add(MakePlaneGeometry(2.0f, 1), Quaternionf::identity, Vector3f(0, 1, 0)));
    PrimitiveGeometry broken = MakePlaneGeometry(1.0f, 1);
    broken.indices.push_back(9);
    EXPECT_FALSE(occluders.Add(broken, Quaternionf::identity, Vector3f(0, 0, 0))) << "a vertex past the geometry's";
    EXPECT_EQ(34u, occluders.TriangleCount());
    BakedLight sun;
    sun.kind = BakedLight::Kind::Directional;
    sun.direction = Vector3f(0, -1, 0);
    const BakedLight lamp = PointLight(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1, 1, 1), 1.5f);
    const Vector3f up(0, 1, 0);
    struct Case
    {
        const char* what;
        const BakedLight* light;
        Vector3f at;
        float expected;
    };
    const Case cases[] = {
        { "under the roof", &sun, Vector3f(0.5f, 0.0f, -0.5f), 0.0f },
        { "beside the roof", &sun, Vector3f(1.5f, 0.0f, 1.5f), 1.0f },
        { "the lamp under the roof", &lamp, Vector3f(0.5f, 0.0f, 0.5f), 1.0f },
        { "the lamp out of range", &lamp, Vector3f(1.9f, 0.0f, 1.9f), 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, BakedLightVisibility(occluders, *c.light, c.at, up)) << c.what;

    // Baked over the ground: the roof's square is dark, the rest lit.
    BakedLightmap mask(16, 16);
    std::string error;
    ASSERT_TRUE(mask.BakeTexels(ground, LayOutLightmapUVs(ground, 16, 16, 0), Quaternionf::identity, Vector3f(0, 0, 0), LightmapRegion { 0, 0, 16, 16 }, error,
                                [&](const Vector3f& world, const Vector3f& normal) {
                                    return Vector3f(BakedLightVisibility(occluders, sun, world, normal), 1.0f, 1.0f);
                                }))
        << error;
    const std::vector<uint8_t> bytes = mask.EncodeUnorm();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            const bool roofed = x >= 4 && x < 12 && y >= 4 && y < 12;
            ASSERT_EQ(roofed ? 0 : 255, bytes[size_t(y * 16 + x) * 4]) << x << " " << y;
            ASSERT_EQ(255, bytes[size_t(y * 16 + x) * 4 + 3]);
        }
}

// A baked lamp lit the ground on the far side of a wall as brightly as the near side: its light
// reaches a texel or probe only where nothing stands between them.
TEST(LightBakerTests, AWallBetweenABakedLampAndTheGroundLeavesTheFarSideToTheAmbient)
{
    // An 8 x 8 ground, a 4-high wall across it along x = 0 (facing -x), the lamp at x = -1.
    const PrimitiveGeometry ground = MakePlaneGeometry(8.0f, 8);
    const PrimitiveGeometry wall = MakePlaneGeometry(8.0f, 1);
    const Quaternionf upright(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)); // +y turned to -x
    BakedOccluders occluders;
    ASSERT_TRUE(occluders.Add(ground, Quaternionf::identity, Vector3f(0, 0, 0)));
    ASSERT_TRUE(occluders.Add(wall, upright, Vector3f(0, 0, 0)));
    BakedLightingInput input;
    input.ambient = Vector3f(0.1f, 0.1f, 0.1f);
    input.lights.push_back(PointLight(Vector3f(-1.0f, 1.0f, 0.0f), Vector3f(1, 1, 1), 6.0f));
    const std::vector<Vector2f> uvs = LayOutLightmapUVs(ground, 32, 32, 0);
    for (const bool shadowed : { false, true })
    {
        input.occluders = shadowed ? &occluders : nullptr;
        BakedLightmap lightmap(32, 32);
        std::string error;
        ASSERT_TRUE(lightmap.Bake(input, ground, uvs, Quaternionf::identity, Vector3f(0, 0, 0), LightmapRegion { 0, 0, 32, 32 }, error)) << error;
        int farLit = 0, nearLit = 0, farCount = 0, nearCount = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                const float worldX = (float(x) + 0.5f) / 32.0f * 8.0f - 4.0f;
                const bool lit = lightmap.Texel(x, y).x > 0.1f + 1e-4f;
                (worldX > 0.0f ? farCount : nearCount) += 1;
                (worldX > 0.0f ? farLit : nearLit) += lit ? 1 : 0;
            }
        // The lamp's range holds most of the ground either side of the wall.
        EXPECT_GT(nearLit, nearCount * 3 / 4) << "shadowed " << shadowed;
        if (shadowed)
            EXPECT_EQ(0, farLit);
        else
            EXPECT_GT(farLit, farCount / 2);
        // A probe beyond the wall gets the ambient alone, one before it the lamp too.
        const float beyond = EvaluateAsShader(BakeProbe(input, Vector3f(1.0f, 1.0f, 0.0f)), Vector3f(-1, 0, 0)).x;
        const float before = EvaluateAsShader(BakeProbe(input, Vector3f(-2.0f, 1.0f, 0.0f)), Vector3f(1, 0, 0)).x;
        if (shadowed)
            EXPECT_NEAR(0.1f, beyond, 1e-5f);
        else
            EXPECT_GT(beyond, 0.2f);
        EXPECT_GT(before, 0.2f) << "shadowed " << shadowed;
    }
}
