// The clip's runtime build: each curve's store by size and shape, the clips that get no constant,
// the default one or one for events alone, the root-motion flags, weighted curves baked, the
// humanoid slots and bindings in curve order, the refused transform curves, the additive
// reference pose (converted between rotation forms, empty when its clip is gone) and the recorded
// size as the constant's image.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/CallbackHandle.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipMuscleConstantBlob.h"
#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"
#include "Modules/Animation/orvane/OrvaneClipBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace orvane;

constexpr int32_t kAnimatorID = GenericAnimationBindingCache::kAnimatorClassID;

// One slope serves both sides of the key. The default of 0 makes the key flat, which the constant
// store requires.
Keyframe Key(float time, float value, float slope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

AnimationCurve FloatCurveOf(std::vector<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// Both tangents equal the slope of the chord, so the Hermite segment is a straight line and
// expected values can be read off by proportion. The times must differ, since the slope divides by
// their difference.
AnimationCurveVec3 LineCurve(float t0, Vector3f a, float t1, Vector3f b)
{
    AnimationCurveVec3 curve;
    const Vector3f slope((b.x - a.x) / (t1 - t0), (b.y - a.y) / (t1 - t0), (b.z - a.z) / (t1 - t0));
    AnimationCurveVec3::Key k0(t0, a), k1(t1, b);
    k0.inSlope = k0.outSlope = k1.inSlope = k1.outSlope = slope;
    curve.AddKey(k0);
    curve.AddKey(k1);
    return curve;
}

// Records the clips by instance ID and not by pointer, because several tests destroy clips
// themselves, or have a listener do it.
class AnimationClipRuntimeBuildTests : public ::testing::Test
{
protected:
    // An ID whose object is already gone resolves to null and is skipped, so nothing is destroyed
    // twice.
    ~AnimationClipRuntimeBuildTests() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
    }
    AnimationClip* MakeClip(float sampleRate = 30.0f, bool highQuality = false)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Made.push_back(clip->GetInstanceID());
        clip->SetSampleRate(sampleRate);
        clip->SetUseHighQualityCurve(highQuality);
        return clip;
    }
    // Needs a clip whose constant is built and has curve stores: neither pointer is checked.
    static const Clip& ClipOf(AnimationClip& clip) { return *clip.GetMuscleClip()->m_Clip.Get(); }

    std::vector<int32_t> m_Made;
};

// Calls ChooseCurveForm directly, without a clip, so each row shows one rule for picking a store
// at 30 Hz.
TEST(OrvaneClipBuilderFormTests, FloatCurvesGoToTheStoreTheirSizeAndShapeAsk)
{
    // The byte counts compare what each store would take: 10 s at 30 frames of 4 bytes is 10 * 30
    // * 4 = 1200, against 2 keys of 28 bytes, 56. Keys closer than a frame, and infinite slopes,
    // which mean a step, go to the streamed store whatever the sizes.
    const struct
    {
        const char* what;
        std::vector<Keyframe> keys;
        bool highQuality;
        ClipCurveForm form;
    } cases[] = {
        { "one key with slopes", { Key(0, 1, 0.5f) }, false, kClipCurveDense },
        { "one key, flat", { Key(0, 1) }, false, kClipCurveConstant },
        { "equal keys within 1e-6, flat", { Key(0, 1), Key(0.2f, 1.0000005f) }, false, kClipCurveConstant },
        { "two keys over 10 s: 1,200 frame bytes > 56 key bytes", { Key(0, 0, 0.1f), Key(10, 1, 0.1f) }, false, kClipCurveStreamed },
        { "keys half a frame apart", { Key(0, 0, 1), Key(1.0f / 60, 1, 1) }, false, kClipCurveStreamed },
        { "keys a frame apart", { Key(0, 0, 1), Key(1.0f / 30, 1, 1) }, false, kClipCurveDense },
        { "high quality", { Key(0, 0, 1), Key(1.0f / 30, 1, 1) }, true, kClipCurveStreamed },
        { "high quality keeps a flat curve constant", { Key(0, 2), Key(1, 2) }, true, kClipCurveConstant },
        { "a stepped first key", { Key(0, 0, INFINITY), Key(1.0f / 30, 1) }, false, kClipCurveStreamed },
        { "a stepped later key", { Key(0, 0, 1), Key(1.0f / 30, 1, INFINITY) }, false, kClipCurveStreamed },
        { "no keys", {}, false, kClipCurveSkip },
    };
    for (const auto& c : cases)
    {
        AnimationCurve curve;
        for (const Keyframe& key : c.keys)
            curve.AddKey(key);
        EXPECT_EQ(c.form, ChooseCurveForm(curve, 30.0f, c.highQuality)) << c.what;
    }
}

// Covers the comparisons behind the constant form: rotations are compared as rotations and not by
// component, and NaN equals nothing, itself included.
TEST(OrvaneClipBuilderFormTests, RotationsMatchTheirNegationAndNaNIsNeverConstant)
{
    AnimationCurveQuat flip;
    // Of unit length: 0.01 + 0.49 + 0.01 + 0.49 = 1. A quaternion and its negation describe the
    // same rotation.
    const Quaternionf q{ 0.1f, 0.7f, 0.1f, 0.7f };
    const Quaternionf minus{ -q.x, -q.y, -q.z, -q.w };
    // The keys alternate q, -q, q, -q, so a comparison by component would find a change at each
    // key and miss that the curve stands still.
    for (int i = 0; i < 4; ++i)
        flip.AddKey(AnimationCurveQuat::Key(float(i), i % 2 ? minus : q));
    EXPECT_EQ(kClipCurveConstant, ChooseCurveForm(flip, 30.0f, false));

    AnimationCurveVec3 nan;
    // A single flat key would normally be constant; the NaN in x alone moves it to the dense
    // store.
    nan.AddKey(AnimationCurveVec3::Key(0, Vector3f(NAN, 0, 0)));
    EXPECT_EQ(kClipCurveDense, ChooseCurveForm(nan, 30.0f, false));
    // A non-finite key time gives the curve no range: it is skipped.
    AnimationCurveVec3 endless;
    // The first key is ordinary, so it is the infinite time of the second that makes the curve
    // unusable.
    endless.AddKey(AnimationCurveVec3::Key(0, Vector3f(0, 0, 0)));
    endless.AddKey(AnimationCurveVec3::Key(INFINITY, Vector3f(1, 0, 0)));
    EXPECT_EQ(kClipCurveSkip, ChooseCurveForm(endless, 30.0f, false));
}

// Three outcomes of a build without usable curves: the default constant, a built constant with no
// curves, and none at all for a legacy clip.
TEST_F(AnimationClipRuntimeBuildTests, ClipsWithoutCurvesGetTheDefaultConstantOrOneForTheirEvents)
{
    AnimationClip* bare = MakeClip();
    bare->EnsureMuscleClip();
    // The default constant exists but does not count as a runtime asset, hence the size of 0. The
    // duration of 1 is the answer such a clip gives.
    ASSERT_NE(nullptr, bare->GetMuscleClip());
    EXPECT_FALSE(bare->HasRuntimeAsset());
    EXPECT_EQ(0u, bare->GetMuscleClipSize());
    EXPECT_EQ(1.0f, bare->GetDuration());
    EXPECT_FALSE(bare->IsLooping());

    AnimationClip* events = MakeClip();
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    events->AddEvent(event);
    events->EnsureMuscleClip();
    // The event alone is enough for the builder to make a real constant, although it holds no
    // curves.
    ASSERT_TRUE(events->HasRuntimeAsset());
    EXPECT_EQ(0u, GetClipCurveCount(*events->GetRuntimeAsset()));

    AnimationClip* legacy = MakeClip();
    legacy->SetLegacy(true);
    legacy->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)), "");
    // Each call finds a null constant and enters the build again, so the repeats check that a
    // legacy clip gets nothing however often it is asked.
    for (int i = 0; i < 3; ++i)
        legacy->EnsureMuscleClip();
    EXPECT_EQ(nullptr, legacy->GetMuscleClip());
    EXPECT_EQ(nullptr, legacy->GetRuntimeAsset());
}

// The rows differ in curve kind and path only, so a wrong flag points at the rule for that kind.
TEST_F(AnimationClipRuntimeBuildTests, RootTransformAndMotionFlagsFollowTheCurves)
{
    // One curve serves as position, Euler angles and scale, since the flags depend on where a
    // curve is bound and not on its values.
    const AnimationCurveVec3 line = LineCurve(0, Vector3f(0, 0, 0), 1, Vector3f(1, 2, 3));
    AnimationCurveQuat turn;
    turn.AddKey(AnimationCurveQuat::Key(0, Quaternionf{ 0, 0, 0, 1 }));
    // Also of unit length: 0.36 + 0.64 = 1.
    turn.AddKey(AnimationCurveQuat::Key(1, Quaternionf{ 0, 0.6f, 0, 0.8f }));
    const struct
    {
        const char* what;
        // A plain function pointer, which lambdas without captures convert to. Each row is handed
        // both curves and uses the one it needs, or neither.
        void (*add)(AnimationClip&, const AnimationCurveVec3&, const AnimationCurveQuat&);
        bool root, motion;
    } cases[] = {
        { "rotation at the root", [](AnimationClip& c, const AnimationCurveVec3&, const AnimationCurveQuat& q) { c.AddRotationCurve(q, ""); }, true, false },
        { "position at the root", [](AnimationClip& c, const AnimationCurveVec3& v, const AnimationCurveQuat&) { c.AddPositionCurve(v, ""); }, true, false },
        { "Euler at the root", [](AnimationClip& c, const AnimationCurveVec3& v, const AnimationCurveQuat&) { c.AddEulerCurve(v, ""); }, true, false },
        { "scale at the root", [](AnimationClip& c, const AnimationCurveVec3& v, const AnimationCurveQuat&) { c.AddScaleCurve(v, ""); }, false, false },
        { "rotation below the root", [](AnimationClip& c, const AnimationCurveVec3&, const AnimationCurveQuat& q) { c.AddRotationCurve(q, "Hips"); }, false, false },
        { "MotionQ.w", [](AnimationClip& c, const AnimationCurveVec3&, const AnimationCurveQuat&) {
              // MotionQ.w lies in the motion range of the humanoid bindings and RootQ.w just
              // beyond it, so the pair checks the upper end of that range. Neither sets the root
              // transform flag, although both have an empty path.
              c.AddFloatCurve(FloatCurveOf({ Key(0, 1), Key(1, 0.5f) }), "", TypeOfClassID(kAnimatorID), "MotionQ.w", 0); }, false, true },
        { "RootQ.w", [](AnimationClip& c, const AnimationCurveVec3&, const AnimationCurveQuat&) {
              c.AddFloatCurve(FloatCurveOf({ Key(0, 1), Key(1, 0.5f) }), "", TypeOfClassID(kAnimatorID), "RootQ.w", 0); }, false, false },
    };
    for (const auto& c : cases)
    {
        AnimationClip* clip = MakeClip();
        c.add(*clip, line, turn);
        clip->EnsureMuscleClip();
        // Checked as well so that a false flag cannot simply come from a clip that was not built.
        EXPECT_TRUE(clip->HasRuntimeAsset()) << c.what;
        EXPECT_EQ(c.root, clip->HasGenericRootTransform()) << c.what;
        EXPECT_EQ(c.motion, clip->HasMotionFloatCurves()) << c.what;
    }
}

TEST_F(AnimationClipRuntimeBuildTests, WeightedCurvesOfTwoKeysAreBakedAtTheSampleRate)
{
    // Unbaked, two keys over a second are streamed (120 frame bytes > 56 key bytes); baked at 30 Hz
    // they are 31 keys a frame apart, which the dense store holds.
    Keyframe end = Key(1, 1);
    // Weighted on the way in only, and on one key only, which is enough for the whole curve to be
    // baked.
    end.weightedMode = kKeyframeWeightedIn;
    end.inWeight = 0.9f;
    const AnimationCurve weighted = FloatCurveOf({ Key(0, 0), end });
    // A lone weighted key has no segment to sample. Its slope of 1 keeps it out of the constant
    // store, so it too should land in the dense one.
    Keyframe lone = Key(0, 3, 1);
    lone.weightedMode = kKeyframeWeightedBoth;
    const AnimationCurve single = FloatCurveOf({ lone });

    AnimationClip* clip = MakeClip();
    clip->AddFloatCurve(weighted, "", TypeOfClassID(kAnimatorID), "LeftFootT.x", 0);
    clip->AddFloatCurve(single, "", TypeOfClassID(kAnimatorID), "LeftFootT.y", 0);
    clip->EnsureMuscleClip();
    const Clip& stores = ClipOf(*clip);
    // An empty streamed store is the proof of baking, as the unbaked two-key curve would be there.
    EXPECT_EQ(0u, stores.m_StreamedClip.curveCount);
    ASSERT_EQ(2u, stores.m_DenseClip.m_CurveCount);
    // The baked frames follow the weighted segment, not the Hermite one of the same slopes.
    const ClipMuscleConstant& constant = *clip->GetRuntimeAsset();
    // Frame 6 at 30 Hz is 0.2 s. Dense samples are stored frame by frame with the curves side by
    // side, so with two curves the frame starts at 6 * 2 = 12: LeftFootT.x is at 12 and
    // LeftFootT.y at 13.
    const int32_t frame = 6;
    const float sample = stores.m_DenseClip.m_SampleArray[frame * 2 + 0];
    EXPECT_NEAR(weighted.Evaluate(0.2f), sample, 1e-5f);
    // The unweighted segment gives 3 * 0.04 - 2 * 0.008 = 0.104 at 0.2 s. The sample has to differ
    // from that, or the weight was lost on the way.
    EXPECT_GT(std::fabs(FloatCurveOf({ Key(0, 0), Key(1, 1) }).Evaluate(0.2f) - sample), 1e-3f);
    EXPECT_EQ(3.0f, stores.m_DenseClip.m_SampleArray[frame * 2 + 1]);
    // With nothing streamed, dense curves are numbered from 0, so the two goal components get 0
    // and 1.
    EXPECT_EQ(0, constant.m_IndexArray[kBindingGoal]);
    EXPECT_EQ(1, constant.m_IndexArray[kBindingGoal + 1]);
}

// A sample rate or key times read from damaged data would bake no whole frames (NaN, infinite)
// or countless ones: the weighted curve then goes in unbaked (or, at a rate of no frames, no
// constant is made), and the build ends.
TEST_F(AnimationClipRuntimeBuildTests, WeightedCurvesAreNotBakedAtARateOrSpanOfNoWholeFrames)
{
    // The first four rates fail the check on the rate itself. At 30 Hz an end of 1e30 s is finite
    // but far over the frame limit, an infinite end is no frame at all, and 1e38 Hz over one
    // second again gives too many frames.
    const struct
    {
        float rate;
        float endTime;
    } cases[] = { { NAN, 1 }, { INFINITY, 1 }, { 0, 1 }, { -30, 1 }, { 30, 1e30f }, { 30, INFINITY }, { 1e38f, 1 } };
    for (const auto& c : cases)
    {
        // Names the rate and end time in any failure below, since the rows share the same
        // assertions.
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", end " << c.endTime);
        Keyframe end = Key(c.endTime, 1);
        end.weightedMode = kKeyframeWeightedIn;
        end.inWeight = 0.9f;
        AnimationClip* clip = MakeClip();
        clip->AddFloatCurve(FloatCurveOf({ Key(0, 0), end }), "", TypeOfClassID(kAnimatorID), "LeftFootT.x", 0);
        clip->SetSampleRate(c.rate);
        clip->EnsureMuscleClip();
        // A rate of no frames at all may give no constant; one that is made holds the curve.
        if (clip->GetRuntimeAsset() != nullptr)
            EXPECT_EQ(1u, ClipOf(*clip).GetCurveCount());
        else
            EXPECT_FALSE(c.rate > 0.0f && std::isfinite(c.rate));
    }
}

// Curve indices run through the stores in turn: streamed, then dense, then constant. The curves
// are added in another order on purpose, so neither the slots nor the bindings can come out right
// by following the calls.
TEST_F(AnimationClipRuntimeBuildTests, SlotsAndBindingsFollowTheGlobalCurveOrder)
{
    AnimationClip* clip = MakeClip(30.0f, false);
    clip->AddScaleCurve(LineCurve(0, Vector3f(1, 1, 1), 10, Vector3f(2, 2, 2)), "S");        // streamed: 0-2
    clip->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 10, Vector3f(1, 0, 0)), "P");     // streamed, before scales: 0-2
    AnimationCurveVec3 still;
    // A single flat key, so its three components go to the constant store.
    still.AddKey(AnimationCurveVec3::Key(0, Vector3f(4, 5, 6)));
    clip->AddPositionCurve(still, "C");                                                       // constant
    clip->AddFloatCurve(FloatCurveOf({ Key(0, 0, 1), Key(1.0f / 30, 1, 1) }), "", TypeOfClassID(kAnimatorID), "RootT.y", 0); // dense
    clip->AddFloatCurve(FloatCurveOf({ Key(0, 7) }), "", TypeOfClassID(kAnimatorID), "RootT.x", 0);                          // constant
    clip->EnsureMuscleClip();
    const ClipMuscleConstant& constant = *clip->GetRuntimeAsset();
    const Clip& stores = ClipOf(*clip);
    // Two streamed vectors make 3 + 3 = 6 floats, the one-frame float makes 1 dense curve, and the
    // still position plus RootT.x make 3 + 1 = 4 constants.
    EXPECT_EQ(6u, stores.m_StreamedClip.curveCount);
    EXPECT_EQ(1u, stores.m_DenseClip.m_CurveCount);
    ASSERT_EQ(4u, stores.m_ConstantClip.dataSize);
    // RootT.y is the first curve after the 6 streamed ones. RootT.x follows 6 streamed, 1 dense
    // and the 3 constants of C, so 6 + 1 + 3 = 10.
    EXPECT_EQ(6, constant.m_IndexArray[kBindingRoot + 1]);
    EXPECT_EQ(10, constant.m_IndexArray[kBindingRoot]);
    // C's x opens the constant store, and RootT.x comes after its three components.
    EXPECT_EQ(4.0f, stores.m_ConstantClip.data[0]);
    EXPECT_EQ(7.0f, stores.m_ConstantClip.data[3]);

    const dynamic_array<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // One binding per curve and not per float: the three vector curves take one each, although
    // they fill nine slots.
    ASSERT_EQ(5u, bindings.size());
    const uint32_t transformID = uint32_t(Transform::GetTypeStatic()->classID);
    // Path hash and attribute of each binding, in curve order: P and S are streamed, RootT.y
    // dense, C and RootT.x constant. Positions have attribute 1 and scales 3; humanoid floats
    // carry their binding index.
    const uint32_t expected[][2] = { { CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), "P", 1)), 1 },
                                     { CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), "S", 1)), 3 },
                                     { 0, uint32_t(kBindingRoot + 1) },
                                     { CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), "C", 1)), 1 },
                                     { 0, uint32_t(kBindingRoot) } };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i][0], bindings[i].path) << i;
        EXPECT_EQ(expected[i][1], bindings[i].attribute) << i;
        // Entries 2 and 4 are the humanoid floats and belong to the Animator, the others to
        // Transform.
        EXPECT_EQ(i == 2 || i == 4 ? uint32_t(kAnimatorID) : transformID, uint32_t(bindings[i].typeID)) << i;
    }
}

// Transform values have curves of their own kinds, so generic curves aimed at a Transform are kept
// out of the constant.
TEST_F(AnimationClipRuntimeBuildTests, TransformFloatCurvesAreRefusedWithAWarning)
{
    AnimationClip* clip = MakeClip();
    clip->AddFloatCurve(FloatCurveOf({ Key(0, 1), Key(1, 2) }), "Arm", Transform::GetTypeStatic(), "m_LocalPosition.x", 0);
    // Has no keys, and so checks that the refusal does not depend on the curve holding any data.
    clip->AddFloatCurve(AnimationCurve(), "Arm", Transform::GetTypeStatic(), "m_LocalPosition.y", 0);
    dynamic_array<PPtrKeyframe> keys(kMemAnimation);
    keys.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>() });
    clip->AddPPtrCurve(keys, "Arm", Transform::GetTypeStatic(), "m_Parent", 0);
    // Starts capturing after the curves are added, so the messages compared below come from the
    // build.
    TestLogCapture log;
    clip->EnsureMuscleClip();
    const std::string warning = "Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.";
    // Three curves go in and two warnings are expected, in full and with nothing else logged.
    EXPECT_EQ((std::vector<std::string>{ warning, warning }), log.Messages()) << "the curve without keys is refused too";
    EXPECT_EQ("Modules/Animation/OrvaneClipBuilder", log.Files()[0]);
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    // With all its curves refused and no events, the clip falls back to the default constant.
    EXPECT_FALSE(clip->HasRuntimeAsset());
}

// Pairs a position with a position and a quaternion with an Euler curve, then repeats the build
// once the reference clip is gone.
TEST_F(AnimationClipRuntimeBuildTests, TheReferencePoseComesFromALiveReferenceClip)
{
    AnimationClip* reference = MakeClip();
    // At the reference time of 1 s this line is halfway, at (1, 2, 3), which is what the pose
    // should start with.
    reference->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 2, Vector3f(2, 4, 6)), "A");
    AnimationCurveQuat turn;
    // A quaternion holds the sine and cosine of half the angle, so 0.3 here is a turn of 0.6
    // radians about y. Both keys are equal, so the time of sampling does not matter.
    const float s = std::sin(0.3f), c = std::cos(0.3f);
    turn.AddKey(AnimationCurveQuat::Key(0, Quaternionf{ 0, s, 0, c }));
    turn.AddKey(AnimationCurveQuat::Key(2, Quaternionf{ 0, s, 0, c }));
    reference->AddRotationCurve(turn, "B");

    AnimationClip* clip = MakeClip();
    clip->AddPositionCurve(LineCurve(0, Vector3f(9, 9, 9), 1, Vector3f(8, 8, 8)), "A");
    // Bound to the same path as the reference's quaternion curve, which forces the conversion to
    // Euler angles. The clip's own values differ from the expected pose, so they cannot be
    // mistaken for it.
    clip->AddEulerCurve(LineCurve(0, Vector3f(0, 10, 0), 1, Vector3f(0, 20, 0)), "B");
    ClipMuscleSettings settings;
    settings.m_HasAdditiveReferencePose = true;
    settings.m_AdditiveReferencePoseClip = reference;
    settings.m_AdditiveReferencePoseTime = 1.0f;
    clip->SetMuscleSettings(settings);
    clip->EnsureMuscleClip();
    // The test never asks for the reference's constant; building the clip has to do it.
    ASSERT_NE(nullptr, reference->GetRuntimeAsset()) << "the reference clip was built for it";

    const ClipMuscleConstant& constant = *clip->GetRuntimeAsset();
    // One float per curve of the clip: 3 for the position of A and 3 for the Euler angles of B.
    ASSERT_EQ(6u, constant.m_ValueArrayReferencePoseSize);
    const float* pose = constant.m_ValueArrayReferencePose.Get();
    EXPECT_NEAR(1.0f, pose[0], 1e-5f);
    EXPECT_NEAR(2.0f, pose[1], 1e-5f);
    EXPECT_NEAR(3.0f, pose[2], 1e-5f);
    // The reference's quaternion in the clip's Euler order, in degrees.
    EXPECT_NEAR(0.0f, pose[3], 1e-3f);
    // 0.6 radians is about 34.38 degrees.
    EXPECT_NEAR(0.6f * 57.29578f, pose[4], 1e-3f);
    EXPECT_NEAR(0.0f, pose[5], 1e-3f);

    Object::DestroyObject(reference);
    // EnsureMuscleClip leaves an existing constant alone, so the old one must be dropped for the
    // settings to be applied again.
    clip->CleanupRuntimeData();
    clip->EnsureMuscleClip();
    ASSERT_TRUE(clip->HasRuntimeAsset());
    // The clip still gets its curves; only the pose is left out.
    EXPECT_EQ(0u, clip->GetRuntimeAsset()->m_ValueArrayReferencePoseSize);
    EXPECT_TRUE(clip->GetRuntimeAsset()->m_ValueArrayReferencePose.IsNull());
}

// A listener told of a clip's data going destroys the clip being built: from the clip itself, or
// from the reference clip built for it.
TEST_F(AnimationClipRuntimeBuildTests, AListenerDestroyingTheClipEndsTheBuild)
{
    // The data is a pointer to an instance ID. Resolving it on each call makes a repeated
    // notification harmless once the object is gone.
    auto destroyOnChange = [](void* data, int32_t event) {
        if (event == kCallbackDataChanging)
            if (Object* object = Object::IDToPointer(*static_cast<int32_t*>(data)))
                Object::DestroyObject(object);
    };
    // On the first pass the clip's own cleanup destroys it, before any curve is read. On the
    // second it is destroyed while its reference clip is being built, when its constant already
    // exists.
    for (bool fromReference : { false, true })
    {
        AnimationClip* reference = MakeClip();
        reference->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)), "A");
        AnimationClip* clip = MakeClip();
        clip->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)), "A");
        ClipMuscleSettings settings;
        settings.m_HasAdditiveReferencePose = true;
        settings.m_AdditiveReferencePoseClip = reference;
        clip->SetMuscleSettings(settings);
        // Declared before the listener and so outlives it, as the listener keeps its address.
        int32_t id = clip->GetInstanceID();
        CallbackHandle listener;
        listener.Assign(CallbackHandle(&(fromReference ? reference : clip)->GetCallbackHandleList(), &id, destroyOnChange));
        clip->EnsureMuscleClip();
        // From here the clip is asked for by ID only, since the pointer no longer leads to an
        // object.
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << fromReference;
        // The reference clip's own build has to finish even though the clip that asked for it is
        // gone.
        if (fromReference)
            EXPECT_TRUE(reference->HasRuntimeAsset());
    }

    // Dropping the clip's data from the reference clip's build leaves no reference pose to write.
    AnimationClip* reference = MakeClip();
    reference->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)), "A");
    AnimationClip* clip = MakeClip();
    clip->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)), "A");
    ClipMuscleSettings settings;
    settings.m_HasAdditiveReferencePose = true;
    settings.m_AdditiveReferencePoseClip = reference;
    clip->SetMuscleSettings(settings);
    int32_t id = clip->GetInstanceID();
    CallbackHandle listener;
    // Here the clip survives but its constant is released while the reference clip is built. The
    // clip still exists, so it takes the comparison of m_MuscleClip with the constant to notice.
    listener.Assign(CallbackHandle(&reference->GetCallbackHandleList(), &id, [](void* data, int32_t event) {
        if (event == kCallbackDataChanging)
            if (auto* other = dynamic_cast<AnimationClip*>(Object::IDToPointer(*static_cast<int32_t*>(data))))
                other->CleanupRuntimeData();
    }));
    clip->EnsureMuscleClip();
    // Stays null: the interrupted build neither writes to the released constant nor makes another.
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
}

TEST_F(AnimationClipRuntimeBuildTests, TheRecordedSizeIsTheImageOfTheConstant)
{
    // The three curves fill one store each: ten seconds of position is streamed, RootT.y is dense
    // and RootT.x constant.
    AnimationClip* clip = MakeClip(30.0f, false);
    clip->AddPositionCurve(LineCurve(0, Vector3f(0, 0, 0), 10, Vector3f(1, 0, 0)), "P");
    clip->AddFloatCurve(FloatCurveOf({ Key(0, 0, 1), Key(1.0f / 30, 1, 1) }), "", TypeOfClassID(kAnimatorID), "RootT.y", 0);
    clip->AddFloatCurve(FloatCurveOf({ Key(0, 7) }), "", TypeOfClassID(kAnimatorID), "RootT.x", 0);
    clip->EnsureMuscleClip();
    const ClipMuscleConstant& constant = *clip->GetRuntimeAsset();
    dynamic_array<uint8_t> image(kMemTempAlloc);
    // Written again from the finished constant. The clip recorded its size before the settings
    // were applied, and with no reference pose the two must agree.
    WriteClipMuscleConstantBlob(constant, image);
    EXPECT_EQ(image.size(), clip->GetMuscleClipSize());

    // The image's pointers lead to copies of the stores and the start/stop values.
    auto follow = [&](size_t field) {
        // A pointer field in the image holds a 64-bit distance from the field itself: one at 16
        // holding 100 leads to 116. It is copied out bytewise, as the image is a plain byte
        // buffer.
        int64_t offset;
        std::memcpy(&offset, image.data() + field, 8);
        return field + size_t(offset);
    };
    const size_t clipAt = follow(offsetof(ClipMuscleConstant, m_Clip));
    // The stores are nested by value in Clip, so the offsets add up to the data field, which is
    // then followed in its turn.
    const size_t constantsAt = follow(clipAt + offsetof(Clip, m_ConstantClip) + offsetof(ConstantClip, data));
    float value;
    std::memcpy(&value, image.data() + constantsAt, 4);
    // RootT.x is the only constant curve, so its value comes first in that store.
    EXPECT_EQ(7.0f, value);
    const size_t streamAt = follow(clipAt + offsetof(Clip, m_StreamedClip) + offsetof(StreamedClip, data));
    const StreamedClip& stream = constant.m_Clip->m_StreamedClip;
    // dataSize counts 4-byte words, hence the factor.
    EXPECT_EQ(0, std::memcmp(image.data() + streamAt, stream.data.Get(), stream.dataSize * 4));
    const size_t deltasAt = follow(offsetof(ClipMuscleConstant, m_ValueArrayDelta));
    EXPECT_EQ(0, std::memcmp(image.data() + deltasAt, constant.m_ValueArrayDelta.Get(), constant.m_ValueArrayDeltaSize * sizeof(ValueDelta)));
    // The image is made of whole 4-byte words.
    EXPECT_EQ(0u, image.size() % 4);
}
} // namespace
