// Clip time (looped, clamped, reversed, snapped to frames), cycle powers, and root motion of
// clips built from motion and root curves: deltas across a loop boundary, equal times, the
// loop-blend locks of root curves, a bound root transform's frames, and the humanoid pose placed
// by the body root.

#include "Modules/Animation/CurveClipTestFixture.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipRootMotion.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/HumanPoseBlend.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace orvane;

// The loop flag in the form EvaluateClipRootMotion takes it, as one bit of its last argument.
constexpr uint32_t kLoop = 1u << kRootMotionLoopShift;

TEST(ClipTimeTests, LoopsClampsReversesAndSnapsToFrames)
{
    // Times count in clip lengths, not seconds. Looped, 2.25 over a 2 s clip gives 2 cycles and a
    // fraction of 0.25, or 0.5 s. At speed -1, 0.25 is read from the far end: 0.75, or 1.5 s. At
    // 30 Hz, 0.51 s is frame 15.3, which snaps to 15 and gives 0.5 s; at 2 Hz, 0.25 s is frame
    // 0.5, which goes up to 1.
    const struct
    {
        const char* what;
        bool loop, reverse;
        float time, stop, speed, rate;
        float seconds, normalized, cycles;
    } cases[] = {
        { "looped 2.25 cycles", true, false, 2.25f, 2, 1, 0, 0.5f, 0.25f, 2 },
        { "clamped without loop", false, false, 2.25f, 2, 1, 0, 2, 1, 0 },
        { "backwards", false, false, 0.25f, 2, -1, 0, 1.5f, 0.75f, 0 },
        { "looped in reverse", true, true, -0.25f, 1, 1, 0, 0.75f, 0.75f, -0.0f },
        { "snapped to 30 Hz", false, false, 0.51f, 1, 1, 30, 0.5f, 0.5f, 0 },
        { "snapping halves away from zero", false, false, 0.25f, 1, 1, 2, 0.5f, 0.5f, 0 },
    };
    for (const auto& c : cases)
    {
        // No case expects -1, so an output that was never written fails the comparison.
        float normalized = -1, cycles = -1;
        EXPECT_FLOAT_EQ(c.seconds, ComputeClipTime(c.loop, normalized, cycles, c.reverse, c.time, 0, c.stop, 0, c.speed, c.rate)) << c.what;
        // The normalized time is taken after snapping: 0.51 comes back as 0.5.
        EXPECT_FLOAT_EQ(c.normalized, normalized) << c.what;
        EXPECT_EQ(c.cycles, cycles) << c.what;
    }
    float normalized, cycles;
    ComputeClipTime(true, normalized, cycles, false, NAN, 0, 1, 0, 1, 30);
    EXPECT_TRUE(std::isnan(cycles)) << "no number in, none out, no undefined conversion";
}

TEST(ClipTimeTests, PowersAndLoopCyclesComposeTheStartToStopStep)
{
    // Moves and turns at once, so each further step heads in a new direction, and a power that
    // merely scaled the translation by 5 would not match.
    const xform step{ float3{ 0.5f, 0, 1, 0 }, QuaternionNormalize(float4{ 0, 0.2f, 0, 1 }), float3{ 1, 1, 1, 1 } };
    xform composed;
    for (int i = 0; i < 5; ++i)
        composed = XformMul(composed, step);
    const xform power = XformPower(step, 5);
    for (float d : { power.t.x - composed.t.x, power.t.z - composed.t.z, power.q.y - composed.q.y, power.q.w - composed.q.w })
        EXPECT_NEAR(0.0f, d, 1e-5f);
    // A count of zero or less gives the identity; a negative exponent does not invert the step.
    EXPECT_EQ(xform(), XformPower(step, 0));
    EXPECT_EQ(xform(), XformPower(step, -3));

    // A frame that moves one unit along z from start to stop, advanced by cycles.
    xform start, stop;
    start.t = float3{ 0, 0, 1, 0 };
    stop.t = float3{ 0, 0, 2, 0 };
    const xform x{ float3{ 0, 0, 1.5f, 0 }, kIdentityQuaternion, float3{ 1, 1, 1, 1 } };
    // The step is stop relative to start, 2 - 1 = 1, so the start's own offset drops out. Two
    // cycles give 1.5 + 2 = 3.5 and one cycle back gives 1.5 - 1 = 0.5. A negative last argument
    // flips the direction of the count.
    EXPECT_FLOAT_EQ(3.5f, AdvanceLoopCycles(x, start, stop, 2, 1).t.z);
    EXPECT_FLOAT_EQ(0.5f, AdvanceLoopCycles(x, start, stop, -1, 1).t.z);
    EXPECT_FLOAT_EQ(0.5f, AdvanceLoopCycles(x, start, stop, 1, -1).t.z) << "played backwards";
    EXPECT_EQ(x, AdvanceLoopCycles(x, start, stop, 0, 1));
}

// Samples a clip at two times and feeds both sets of values to the root motion evaluation. Input,
// output and state are members, so options set on m_Input stay in force for later Evaluate calls
// in the same test.
class ClipRootMotionTests : public CurveClipFixture
{
protected:
    // The clip's values at a normalized time as the playable samples them.
    std::vector<float> ValuesAt(const ClipMuscleConstant& constant, float normalizedTime, bool loop)
    {
        float normalized, cycles;
        // A negative time asks for the reverse reading. Speed is fixed at 1 and the frame rate at
        // 0, so the sample is neither scaled by m_Input.m_Speed nor snapped.
        const float seconds = ComputeClipTime(loop, normalized, cycles, normalizedTime < 0, normalizedTime, constant.m_StartTime, constant.m_StopTime,
                                              constant.m_CycleOffset, 1, 0);
        memory::HeapAllocator heap(kMemTempAlloc);
        const Clip& clip = *constant.m_Clip.Get();
        ClipMemory* clipMemory = CreateClipMemory(clip, heap);
        ClipOutput* output = CreateClipOutput(clip, heap);
        EvaluateClip(clip, seconds, *clipMemory, *output);
        // Copied out because the output is destroyed just below, before its heap goes out of
        // scope.
        std::vector<float> values(output->m_Values, output->m_Values + clip.GetCurveCount());
        DestroyClipOutput(output, heap);
        DestroyClipMemory(clipMemory, heap);
        return values;
    }
    // With loop set, both sampled arrays hold values of wrapped times, so the cycles passed
    // between them show only in the unwrapped times stored in m_Input. A null generic means that
    // no root transform is bound.
    void Evaluate(const ClipMuscleConstant& constant, float previous, float current, bool loop, bool humanoid = false, const GenericRootInput* generic = nullptr)
    {
        m_Input.m_PrevNormalizedTime = previous;
        m_Input.m_NormalizedTime = current;
        const std::vector<float> before = ValuesAt(constant, previous, loop), after = ValuesAt(constant, current, loop);
        EvaluateClipRootMotion(constant, m_Input, before.data(), after.data(), generic, m_Motion, m_State, humanoid, loop ? kLoop : 0);
    }

    ClipInput m_Input;
    MotionOutput m_Motion;
    RootMotionState m_State;
};

TEST_F(ClipRootMotionTests, WithoutCurvesOrARootTransformTheRecordsAreReset)
{
    const ClipMuscleConstant& constant = Build({ "LeftHandT.x" }, [](int, float t) { return t; });
    // Stale values are planted first, so that a reset can be told from fields that were never
    // written.
    m_Motion.m_GravityWeight = 5;
    m_Motion.m_DeltaT.x = 3;
    m_State.m_BodyX.t.x = 2;
    m_State.m_HasPositionCurves = 1;
    Evaluate(constant, 0.2f, 0.4f, false);
    EXPECT_EQ(0.0f, m_Motion.m_GravityWeight);
    EXPECT_EQ(float4(), m_Motion.m_DeltaT);
    EXPECT_EQ(kIdentityQuaternion, m_Motion.m_DeltaQ);
    // The times are 0.2 apart, but without root motion the delta time is zero as well.
    EXPECT_EQ(0.0f, m_Motion.m_DeltaTime);
    EXPECT_EQ(xform(), m_State.m_BodyX);
    EXPECT_EQ(0, m_State.m_HasPositionCurves);
}

TEST_F(ClipRootMotionTests, AForwardLoopCrossingAddsOneStartToStopDisplacement)
{
    const ClipMuscleConstant& constant = Build({ "MotionT.z" }, [](int, float t) { return t; });
    Evaluate(constant, 0.3f, 0.5f, true);
    EXPECT_NEAR(0.2f, m_Motion.m_DeltaT.z, 1e-4f);
    // The samples are taken at 0.9 and 0.1, whose plain difference is -0.8. One start-to-stop
    // displacement of 1 brings it to 0.2.
    Evaluate(constant, 0.9f, 1.1f, true);
    EXPECT_NEAR(0.2f, m_Motion.m_DeltaT.z, 1e-4f) << "0.1 to the stop, then 0.1 of the next cycle";
    EXPECT_NEAR(0.2f, m_Motion.m_DeltaTime, 1e-6f);
    EXPECT_EQ(1, m_State.m_HasPositionCurves);
    // Accumulated: the frame after the cycle since time 0; relative to start it is the same here.
    m_Input.m_AccumulateLoops = 1;
    m_Input.m_RootRelativeToStart = 1;
    // The sample at 0.4 plus two whole cycles of 1 gives 2.4 for the motion frame, while the local
    // frame stays at 0.4.
    Evaluate(constant, 2.2f, 2.4f, true);
    EXPECT_NEAR(2.4f, m_State.m_MotionX.t.z, 1e-4f);
    EXPECT_NEAR(0.4f, m_State.m_LocalMotionX.t.z, 1e-4f);
}

TEST_F(ClipRootMotionTests, EqualTimesWithoutLoopGiveNoMotion)
{
    const ClipMuscleConstant& constant = Build({ "MotionT.z", "MotionQ.y" }, [](int a, float t) { return a == 0 ? t : 0.3f * t; });
    m_Input.m_Speed = 2;
    Evaluate(constant, 0.4f, 0.4f, false);
    // Compared exactly, not within a tolerance: equal times must give the reset values themselves,
    // with no rounding residue.
    EXPECT_EQ(float4(), m_Motion.m_DeltaT);
    EXPECT_EQ(kIdentityQuaternion, m_Motion.m_DeltaQ);
    EXPECT_EQ(0.0f, m_Motion.m_DeltaTime);
    // Half a second of clip time at speed 2 is a quarter second.
    Evaluate(constant, 0.2f, 0.7f, false);
    EXPECT_FLOAT_EQ(0.25f, m_Motion.m_DeltaTime);
    // The turn about y at 0.2 spreads the 0.5 units along z over x and z, so the length is checked
    // instead of one component.
    EXPECT_NEAR(0.5f, Length3(m_Motion.m_DeltaT), 1e-4f) << "in the turned previous frame";
    // Clip time is divided by the speed, so a speed of 0 has to be caught and gives 0 instead of
    // infinity.
    m_Input.m_Speed = 0;
    Evaluate(constant, 0.2f, 0.7f, false);
    EXPECT_EQ(0.0f, m_Motion.m_DeltaTime);
}

TEST_F(ClipRootMotionTests, RootCurvesTakeTheirLoopBlendLocks)
{
    // The index a follows the order of the names in root below; the two lists must be changed
    // together.
    const auto walkAndTurn = [](int a, float t) {
        switch (a)
        {
            case 0: return t;                        // RootT.x
            case 1: return 2 * t;                    // RootT.z
            case 2: return std::sin(0.4f * t);       // RootQ.y
            default: return std::cos(0.4f * t);      // RootQ.w
        }
    };
    const std::vector<const char*> root = { "RootT.x", "RootT.z", "RootQ.y", "RootQ.w" };
    const ClipMuscleConstant& free = Build(root, walkAndTurn);
    Evaluate(free, 0.2f, 0.6f, false);
    // The unlocked clip is the baseline: it shows that these curves really turn and move, so the
    // zeros further down come from the locks.
    EXPECT_EQ(1.0f, m_Motion.m_HorizontalWeight);
    EXPECT_GT(std::fabs(m_Motion.m_DeltaQ.y), 0.1f);
    EXPECT_GT(std::fabs(m_Motion.m_DeltaT.z), 0.1f);

    ClipMuscleSettings orientation;
    orientation.m_LoopBlendOrientation = true;
    Evaluate(Build(root, walkAndTurn, orientation), 0.2f, 0.6f, false);
    EXPECT_EQ(kIdentityQuaternion, m_Motion.m_DeltaQ);

    ClipMuscleSettings horizontal;
    horizontal.m_LoopBlendPositionXZ = true;
    Evaluate(Build(root, walkAndTurn, horizontal), 0.2f, 0.6f, false);
    EXPECT_EQ(0.0f, m_Motion.m_DeltaT.x);
    EXPECT_EQ(0.0f, m_Motion.m_DeltaT.z);
    // The lock takes the weight from the baseline's 1 to 0 along with the x and z deltas.
    EXPECT_EQ(0.0f, m_Motion.m_HorizontalWeight);
}

TEST_F(ClipRootMotionTests, ABoundRootTransformGivesTheFramesAndItsFlags)
{
    const ClipMuscleConstant& constant = Build({ "LeftHandT.x" }, [](int, float t) { return t; });
    GenericRootInput generic;
    // Entries 0 and 1 serve as the previous and current frames: z goes from 0 to 3 and the shared
    // x of 1 cancels, so the delta is 3. Entry 3 comes back as the start frame.
    generic.m_X[0].t = float3{ 1, 0, 0, 0 };
    generic.m_X[1].t = float3{ 1, 0, 3, 0 };
    generic.m_X[3].t = float3{ 1, 0, 1, 0 };
    generic.m_HasPosition = 1;
    Evaluate(constant, 0.2f, 0.6f, false, false, &generic);
    EXPECT_NEAR(3.0f, m_Motion.m_DeltaT.z, 1e-6f);
    EXPECT_EQ(1, m_State.m_HasPositionCurves);
    EXPECT_EQ(0, m_State.m_HasRotationCurves);
    EXPECT_EQ(generic.m_X[3], m_State.m_StartMotionX);
    // Ignoring curves leaves the bound transform.
    const ClipMuscleConstant& motion = Build({ "MotionT.z" }, [](int, float t) { return 10 * t; });
    m_Input.m_PrevNormalizedTime = 0.2f;
    m_Input.m_NormalizedTime = 0.6f;
    const std::vector<float> before = ValuesAt(motion, 0.2f, false), after = ValuesAt(motion, 0.6f, false);
    // Called directly because Evaluate passes no flag but the loop bit. The curve would move 10 *
    // 0.4 = 4 units, so a delta of 3 can only come from the bound transform.
    EvaluateClipRootMotion(motion, m_Input, before.data(), after.data(), &generic, m_Motion, m_State, false, kRootMotionIgnoreCurves);
    EXPECT_NEAR(3.0f, m_Motion.m_DeltaT.z, 1e-6f);
}

TEST_F(ClipRootMotionTests, AHumanoidPoseIsPlacedByTheBodyRootAndMirroredOnRequest)
{
    const ClipMuscleConstant& constant = Build({ "RootT.y", "LeftFootT.x", "Spine Left-Right" }, [](int a, float t) {
        return a == 0 ? 1.0f : (a == 1 ? 0.2f + t : 0.5f);
    });
    m_Input.m_IsMirrored = 1;
    // Has to run before EvaluateClipHumanPose, which places the pose by the body frame that this
    // call leaves in m_State.
    Evaluate(constant, 0.2f, 0.6f, false, true);
    const std::vector<float> values = ValuesAt(constant, 0.6f, false);
    HumanPose pose;
    HumanPoseClear(pose);
    EvaluateClipHumanPose(constant, m_Input, values.data(), m_State, pose, false);
    EXPECT_EQ(m_State.m_BodyX, pose.m_RootX);
    EXPECT_NEAR(-0.5f, pose.m_DoFArray[1], 1e-6f) << "side to side, mirrored";
    // The pose's left foot goal moves to the right, reflected, and is placed by the body root.
    EXPECT_NEAR(-(0.2f + 0.6f) + m_State.m_BodyX.t.x, pose.m_GoalArray[1].m_X.t.x, 1e-4f);
    // The motion output's feet are reflected in place: the left foot moved 0.4 in 0.4 s.
    EXPECT_NEAR(-(0.2f + 0.6f), m_Motion.m_LeftFootGoalX.t.x, 1e-4f);
    EXPECT_NEAR(1.0f, m_Motion.m_LeftFootSpeedT, 1e-3f);
    // Feet without curves of their own stand still, and a foot with only a position curve has no
    // turning speed.
    EXPECT_EQ(0.0f, m_Motion.m_RightFootSpeedT);
    EXPECT_EQ(0.0f, m_Motion.m_LeftFootSpeedQ);
}
} // namespace
