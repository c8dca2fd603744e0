// The baked lightmaps' first bounce: two parallel unit squares one unit apart under a flat
// ambient of 1, the lower of albedo 0.5, the upper black. The upper square's mean bounce is
// 0.5 x the closed-form factor between the squares (0.19982, Howell's catalogue C-11), whether
// they lie in one GI system or in two across a seam; the lower one gets nothing back.
#include "Tools/DataBuilder/GIBaker/LightmapBounce.h"

#include "Runtime/Math/Quaternion.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LightmapBounceTests, ASquareFacingALitOneGetsItsFormFactorTimesItsExitance)
{
    for (const int32_t upperGroup : {0, 1})
    {
        RealtimeGIScene scene;
        scene.settings.tileTexels = 32;
        RealtimeGIRenderer lower, upper;
        lower.geometry = upper.geometry = MakePlaneGeometry(1.0f, 1);
        lower.albedo = Vector3f(0.5f, 0.5f, 0.5f);
        upper.albedo = Vector3f(0.0f, 0.0f, 0.0f);
        upper.position = Vector3f(0.0f, 1.0f, 0.0f);
        upper.rotation = Quaternionf(1.0f, 0.0f, 0.0f, 0.0f); // turned over: facing down
        upper.group = upperGroup;
        scene.renderers = {lower, upper};
        BakedLightingInput input;
        input.ambient = Vector3f(1.0f, 1.0f, 1.0f);
        LightmapBounce bounce;
        std::string error;
        ASSERT_TRUE(bounce.Bake(input, scene, error)) << error;
        ASSERT_EQ(2u * 16u * 16u, bounce.PointCount());
        double sum = 0.0;
        int count = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
            {
                const Vector3f at((float(i) + 0.5f) / 16.0f - 0.5f, 1.0f, (float(j) + 0.5f) / 16.0f - 0.5f);
                sum += bounce.At(at, Vector3f(0, -1, 0)).x;
                ++count;
                EXPECT_EQ(0.0f, bounce.At(Vector3f(at.x, 0.0f, at.z), Vector3f(0, 1, 0)).x) << "the black square returns nothing";
            }
        // Within 5 %: the baker's point-to-disc factors run high where the points come close.
        EXPECT_NEAR(0.5 * 0.19982, sum / count, 0.05 * 0.5 * 0.19982) << "group " << upperGroup;
    }
}
