/*
 * Tests the light and ambient hashes by changing one input at a time and comparing the results.
 * Equal hashes show that an input is ignored or rounded away, different ones that it counts.
 * Lights are made through the fixture, which keeps a list of them and releases them after each
 * test.
 */
#include "Runtime/GI/GIInputHashes.h"

#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    class GIInputHashesTests : public TextureTestFixture
    {
    protected:
        void TearDown() override
        {
            // Each light still holds the reference it was created with, which is dropped here
            // before the base fixture is torn down.
            for (SharedLightData* light : m_Lights)
                light->Release();
            TextureTestFixture::TearDown();
        }
        SharedLightData& MakeLight(int32_t type)
        {
            SharedLightData* light = SharedLightData::Create(kMemDefault);
            light->m_Type = type;
            m_Lights.push_back(light);
            return *light;
        }
        std::vector<SharedLightData*> m_Lights;
    };

    // A turn of angle radians about +X.
    Quaternionf AboutX(float angle) { return Quaternionf(std::sin(angle / 2), 0, 0, std::cos(angle / 2)); }

    // Replaces the whole matrix, so each call gives the full placement and nothing remains of the
    // last one.
    void Place(SharedLightData& light, const Vector3f& position, const Quaternionf& rotation)
    {
        light.m_LocalToWorld.SetTR(position, rotation);
    }
}

TEST_F(GIInputHashesTests, LightHashesSeeRotationsAndThousandthsButNotADirectionalLightsPosition)
{
    SharedLightData& sun = MakeLight(kLightDirectional);
    const Quaternionf tilted = AboutX(0.5f);
    Place(sun, Vector3f(0, 0, 0), tilted);
    const Hash128 original = ComputeLightHash(sun);
    Place(sun, Vector3f(5, -3, 2), tilted);
    EXPECT_EQ(original, ComputeLightHash(sun)) << "moved, not rotated";
    // The position stays that of the previous step, so the rotation is the sole difference from a
    // hash already shown to equal the original.
    Place(sun, Vector3f(5, -3, 2), AboutX(0.6f));
    EXPECT_NE(original, ComputeLightHash(sun)) << "rotated";

    SharedLightData& point = MakeLight(kLightPoint);
    // 0.0001 scales to 0.1 and 0.0004 to 0.4; with 0.5 added both truncate to 0. The 0.002 used
    // further down becomes 2.
    Place(point, Vector3f(0.0001f, 0, 0), Quaternionf::identity);
    const Hash128 near = ComputeLightHash(point);
    Place(point, Vector3f(0.0004f, 0, 0), Quaternionf::identity);
    EXPECT_EQ(near, ComputeLightHash(point)) << "both are 0 in thousandths";
    Place(point, Vector3f(0.002f, 0, 0), Quaternionf::identity);
    EXPECT_NE(near, ComputeLightHash(point));
    point.m_BounceIntensity = 2.0f;
    EXPECT_NE(ComputeLightHash(MakeLight(kLightPoint)), ComputeLightHash(point));
}

TEST_F(GIInputHashesTests, TheFlatAmbientHashFollowsTheSkyColourAlphaIncludedAndABlackSkyHashesOnlyTheMode)
{
    RenderSettings* settings = Make<RenderSettings>();
    settings->SetAmbientMode(3);
    settings->SetAmbientColors(ColorRGBAf(0.5f, 0.4f, 0.3f, 1.0f), ColorRGBAf(), ColorRGBAf());
    const Hash128 opaque = ComputeAmbientHash(*settings);
    // Only the alpha differs from the opaque colour, 0.5 instead of 1.
    settings->SetAmbientColors(ColorRGBAf(0.5f, 0.4f, 0.3f, 0.5f), ColorRGBAf(), ColorRGBAf());
    EXPECT_NE(opaque, ComputeAmbientHash(*settings));

    // The equator and ground colours are not black here, which shows that a flat mode ignores
    // them, as it does the alpha of a black sky.
    settings->SetAmbientColors(ColorRGBAf(0, 0, 0, 0.7f), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0, 0, 1));
    // Repeats the expected input by hand: the mode, then the constant, each as an int32_t and in
    // that order. A change to the layout in ComputeAmbientHash has to be made here too.
    Hash128 expected;
    const int32_t mode = 3, constant = 0x0C02D526;
    expected.Append(&mode, sizeof(mode));
    expected.Append(&constant, sizeof(constant));
    EXPECT_EQ(expected, ComputeAmbientHash(*settings));

    // Trilight hashes all three colours: the ground alone changes it.
    settings->SetAmbientMode(1);
    const Hash128 trilight = ComputeAmbientHash(*settings);
    settings->SetAmbientColors(ColorRGBAf(0, 0, 0, 0.7f), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 1, 0, 1));
    EXPECT_NE(trilight, ComputeAmbientHash(*settings));
}
