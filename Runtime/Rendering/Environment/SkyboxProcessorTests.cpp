/*
 * Checks the branches of ProcessSkybox that fill the cube from colours without drawing, on faces
 * of 2 by 2 texels. One settings object and one buffer serve both parts, so each part sets the
 * mode and colours before its call.
 */
#include "Runtime/Rendering/Environment/SkyboxProcessor.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SkyboxProcessorTests, TheSkyCubeIsTheFlatColourLinearisedOrTheTrilightColoursThroughBytes)
{
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    constexpr int32_t n = 2;
    std::vector<float> cube(6 * n * n * 4, -1.0f);
    EXPECT_FALSE(ProcessSkybox(*settings, n, nullptr));

    // Mode 3 is neither 0 nor 1, so it takes the flat branch, which keeps the alpha of 0.25.
    settings->SetAmbientMode(3);
    settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f), ColorRGBAf(), ColorRGBAf());
    ASSERT_TRUE(ProcessSkybox(*settings, n, cube.data()));
    for (size_t texel = 0; texel < cube.size() / 4; ++texel)
    {
        EXPECT_NEAR(0.21404f, cube[texel * 4 + 0], 1e-5f) << texel;
        EXPECT_NEAR(0.21404f, cube[texel * 4 + 2], 1e-5f) << texel;
        EXPECT_EQ(0.25f, cube[texel * 4 + 3]) << texel;
    }

    settings->SetAmbientMode(1);
    // The order is sky, equator, ground. The sky's red of 2 checks the clamp, the ground's alpha
    // of 0.5 that alpha is replaced by 1.
    settings->SetAmbientColors(ColorRGBAf(2, 0, 0, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0, 0, 1, 0.5f));
    ASSERT_TRUE(ProcessSkybox(*settings, n, cube.data()));
    const size_t face = n * n * 4;
    EXPECT_EQ(1.0f, cube[2 * face + 0]) << "+Y: the sky clamped through a byte";
    EXPECT_EQ(0.0f, cube[2 * face + 1]);
    EXPECT_EQ(1.0f, cube[3 * face + 2]) << "-Y: the ground";
    EXPECT_EQ(1.0f, cube[3 * face + 3]) << "alpha 1";
    // The last texel is read, at float 12 of the face, so a fill that stopped early would be
    // caught.
    for (int side : {0, 1, 4, 5})
        EXPECT_NEAR(0.21586f, cube[side * face + (n * n - 1) * 4], 1e-5f) << "the equator's 128 / 255, face " << side;
    Object::DestroyObject(settings);
}
