// A clip's constant built from root curves with its settings: the start and stop values and
// transforms, the average speeds over 21 samples of the motion frame (mirrored, with loop-blended
// positions), and the orientation offset with its wrap and clamp.

#include "Modules/Animation/CurveClipTestFixture.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace orvane;

using ClipMuscleConstantPrecomputeTests = CurveClipFixture;

TEST_F(ClipMuscleConstantPrecomputeTests, WithoutMotionOrRootCurvesTheEndsAreIdentityAndNothingMoves)
{
    const ClipMuscleConstant& constant = Build({ "LeftHandT.x" }, [](int, float t) { return t; });
    EXPECT_EQ(xform(), constant.m_StartX);
    EXPECT_EQ(xform(), constant.m_StopX);
    EXPECT_EQ(float3(), constant.m_AverageSpeed);
    EXPECT_EQ(0.0f, constant.m_AverageAngularSpeed);
    ASSERT_EQ(1u, constant.m_ValueArrayDeltaSize);
    EXPECT_NEAR(0.0f, constant.m_ValueArrayDelta[0].m_Start, 1e-6f);
    EXPECT_NEAR(1.0f, constant.m_ValueArrayDelta[0].m_Stop, 1e-6f);
}

TEST_F(ClipMuscleConstantPrecomputeTests, AverageSpeedsFollowTheRoot)
{
    constexpr float kHalfPi = 1.5707964f;
    const struct
    {
        const char* what;
        const char* attribute;
        bool mirror, loopXZ, loopY;
        float3 speed;
    } cases[] = {
        { "+z", "RootT.z", false, false, false, { 0, 0, 1, 0 } },
        { "+z, loop-blended XZ", "RootT.z", false, true, false, { 0, 0, 0, 0 } },
        { "+x", "RootT.x", false, false, false, { 1, 0, 0, 0 } },
        { "+x mirrored", "RootT.x", true, false, false, { -1, 0, 0, 0 } },
        { "+y, loop-blended Y", "RootT.y", false, false, true, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        ClipMuscleSettings settings;
        settings.m_Mirror = c.mirror;
        settings.m_LoopBlendPositionXZ = c.loopXZ;
        settings.m_LoopBlendPositionY = c.loopY;
        const ClipMuscleConstant& constant = Build({ c.attribute }, [](int, float t) { return t; }, settings);
        EXPECT_NEAR(c.speed.x, constant.m_AverageSpeed.x, 1e-4f) << c.what;
        EXPECT_NEAR(c.speed.y, constant.m_AverageSpeed.y, 1e-4f) << c.what;
        EXPECT_NEAR(c.speed.z, constant.m_AverageSpeed.z, 1e-4f) << c.what;
    }
    // The root at both ends.
    const ClipMuscleConstant& moving = Build({ "RootT.z" }, [](int, float t) { return t; });
    EXPECT_NEAR(1.0f, moving.m_StopX.t.z, 1e-6f);
    EXPECT_NEAR(0.0f, moving.m_StartX.t.z, 1e-6f);

    // A quarter turn per second about y, read through its yaw.
    for (bool mirror : { false, true })
    {
        ClipMuscleSettings settings;
        settings.m_Mirror = mirror;
        const ClipMuscleConstant& turning = Build({ "RootQ.y", "RootQ.w" }, [](int a, float t) {
            return a == 0 ? std::sin(0.5f * kHalfPi * t) : std::cos(0.5f * kHalfPi * t);
        }, settings);
        EXPECT_NEAR(mirror ? -kHalfPi : kHalfPi, turning.m_AverageAngularSpeed, 1e-3f);
        EXPECT_NEAR(std::sin(0.5f * kHalfPi), turning.m_StopX.q.y, 1e-5f);
    }
}

TEST_F(ClipMuscleConstantPrecomputeTests, TheLastOfTwentyOneSamplesCounts)
{
    // Still until 0.95, then one unit along z: only the 21st sample (at the stop) sees it; the
    // first only seeds the previous frame.
    const ClipMuscleConstant& constant = Build({ "RootT.z" }, [](int, float t) { return t <= 0.95f ? 0.0f : (t - 0.95f) * 20.0f; });
    EXPECT_NEAR(1.0f, constant.m_AverageSpeed.z, 1e-3f);
}

TEST_F(ClipMuscleConstantPrecomputeTests, ARangeOfNoLengthHasNoSpeed)
{
    // Its steps would divide by a step of 0 seconds.
    ClipMuscleSettings settings;
    settings.m_StartTime = settings.m_StopTime = 0.5f;
    const ClipMuscleConstant& constant = Build({ "RootT.z", "RootQ.y" }, [](int, float t) { return t; }, settings);
    EXPECT_EQ(float3(), constant.m_AverageSpeed);
    EXPECT_EQ(0.0f, constant.m_AverageAngularSpeed);
    EXPECT_NEAR(0.5f, constant.m_StartX.t.z, 1e-6f);
}

TEST_F(ClipMuscleConstantPrecomputeTests, TheOrientationOffsetWrapsAndClamps)
{
    auto offset = [](float degrees, bool keep = false) {
        ClipMuscleConstant constant;
        constant.m_OrientationOffsetY = degrees;
        constant.m_KeepOriginalOrientation = keep;
        constant.m_StartX.q = QuaternionNormalize(float4{ 0, 0.5f, 0, 1 });
        return OrientationOffset(constant);
    };
    const float4 quarter = offset(90);
    EXPECT_NEAR(std::sin(0.7853982f), quarter.y, 1e-6f);
    EXPECT_NEAR(std::cos(0.7853982f), quarter.w, 1e-6f);
    const float4 wrapped = offset(450);
    EXPECT_NEAR(quarter.y, wrapped.y, 1e-5f);
    EXPECT_NEAR(quarter.w, wrapped.w, 1e-5f);
    const float4 back = offset(-90);
    EXPECT_NEAR(-quarter.y, back.y, 1e-6f);
    // 180 wraps to -180; the half angle stops short of a quarter turn.
    const float4 half = offset(180);
    EXPECT_NEAR(-1.0f, half.y, 1e-6f);
    EXPECT_GT(half.w, 0.0f);
    EXPECT_LT(half.w, 1e-5f);
    // Keeping the original orientation takes the start's rotation out.
    const float4 kept = offset(0, true);
    const float4 start = QuaternionNormalize(float4{ 0, 0.5f, 0, 1 });
    EXPECT_NEAR(-start.y, kept.y, 1e-6f);
    EXPECT_EQ(kIdentityQuaternion, offset(0));

    // The yaw of a tilted rotation keeps only its turn about y.
    const float4 tilt = QuaternionNormalize(float4{ 0.3f, 0, 0, 1 });
    const float4 yaw = QuaternionNormalize(float4{ 0, 0.4f, 0, 1 });
    const float4 y = YawOf(QuaternionMultiply(yaw, tilt));
    EXPECT_NEAR(yaw.y, y.y, 1e-5f);
    EXPECT_NEAR(yaw.w, y.w, 1e-5f);
    EXPECT_EQ(0.0f, y.x);
}
} // namespace
