/*
 * Sets the time values on a recording device and reads them back by shader name, which checks the
 * slot order as well as the numbers.
 */
#include "Runtime/Shaders/ShaderTimeValues.h"

#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
    struct TimeValueTests : ::testing::Test
    {
        // The device member is built before this body runs and destroyed after the destructor's
        // body, so the global pointer refers to a live device throughout a test.
        TimeValueTests() { SetGfxDevice(&device); }
        ~TimeValueTests() override { SetGfxDevice(nullptr); }

        const Vector4f& Vector(const char* name) const
        {
            // The name must be one the lookup knows, because the position it fills in is used
            // directly as an index.
            int position = -1;
            FindBuiltinVectorParam(name, &position);
            return device.GetBuiltinState().vectors[position];
        }

        RecordingGfxDevice device;
    };

    TEST_F(TimeValueTests, EachVectorHoldsItsFunctionOfTime)
    {
        SetShaderTimeValues(4.0f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(0.2f, Vector("_Time").x);
        EXPECT_FLOAT_EQ(12.0f, Vector("_Time").w);
        EXPECT_FLOAT_EQ(4.0f, Vector("_LastTime").y); // delta 0
        EXPECT_FLOAT_EQ(std::sin(0.5f), Vector("_SinTime").x);
        EXPECT_FLOAT_EQ(std::cos(4.0f), Vector("_CosTime").w);
        // fmod(4, pi) = 4 - pi.
        EXPECT_NEAR(0.858407f, Vector("_PiTime").x, 1e-5f);
        // Deltas are clamped to 0.005 - 0.2 before their inverses.
        EXPECT_FLOAT_EQ(0.005f, Vector("trelm_DeltaTime").x);
        EXPECT_FLOAT_EQ(200.0f, Vector("trelm_DeltaTime").y);
        EXPECT_FLOAT_EQ(0.2f, Vector("trelm_DeltaTime").z);
        EXPECT_FLOAT_EQ(5.0f, Vector("trelm_DeltaTime").w);
        EXPECT_TRUE(device.GetBuiltinState().builtinDirty);

        SetShaderTimeValues(0.0f, 0.5f, 0.01f);
        EXPECT_FLOAT_EQ(0.0f, Vector("_Time").y);
        // The raw delta of 0.5 is subtracted; the clamped 0.2 would give -0.2.
        EXPECT_FLOAT_EQ(-0.5f, Vector("_LastTime").y);
        // 0.01 lies inside the clamp range and passes unchanged.
        EXPECT_FLOAT_EQ(0.01f, Vector("trelm_DeltaTime").z);
    }
}
