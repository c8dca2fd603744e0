/*
 * Compresses small hand-made curves and one long one, then checks both the packed vectors and the
 * keys that come back. Tolerances follow from the quantisation: a slope step is the packed range
 * divided by 63, and a time may lose up to a hundredth of a second. The later tests send the
 * compressed form through serialization and damage its vectors one at a time, where a refusal must
 * leave the caller's curve and path alone.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // The weighted mode and weights set here differ from what decompression writes, so a check
    // that finds unweighted keys with weights of one third cannot pass on values carried over from
    // the source.
    AnimationCurveQuat::Key MakeKey(float time, const Quaternionf& value, const Quaternionf& in, const Quaternionf& out)
    {
        AnimationCurveQuat::Key key(time, value);
        key.inSlope = in;
        key.outSlope = out;
        key.weightedMode = kKeyframeWeightedBoth;
        key.inWeight = Quaternionf(0.9f, 0.8f, 0.7f, 0.6f);
        key.outWeight = Quaternionf(0.1f, 0.2f, 0.3f, 0.4f);
        return key;
    }

    AnimationCurveQuat MakeCurve(const std::vector<AnimationCurveQuat::Key>& keys)
    {
        AnimationCurveQuat curve;
        curve.Assign(keys.data(), keys.data() + keys.size());
        return curve;
    }

    // Returns the differences as stored, not the running sums. The check inside is an EXPECT
    // because a fatal gtest assertion cannot be used in a function that returns a value.
    std::vector<uint32_t> StoredTimes(const CompressedAnimationCurve& compressed)
    {
        std::vector<uint32_t> times(compressed.m_Times.m_NumItems);
        EXPECT_TRUE(compressed.m_Times.UnpackInts(times.data()));
        return times;
    }

    const Quaternionf kIdentity(0, 0, 0, 1);
}

TEST(CompressedAnimationCurveTests, TimesAreDeltaCodedHundredths)
{
    const Quaternionf slope(0.5f, -0.5f, 0.25f, 0);
    // These times are exact in binary, so truncation loses nothing: they become 0, 50 and 100
    // hundredths, stored as 0, 50, 50.
    AnimationCurveQuat curve = MakeCurve({MakeKey(0, kIdentity, slope, slope), MakeKey(0.5f, kIdentity, slope, slope), MakeKey(1.0f, kIdentity, slope, slope)});
    curve.SetPreInfinityInternal(kInternalWrapModePingPong);
    curve.SetPostInfinityInternal(kInternalWrapModeRepeat);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve("Root/Arm", curve);
    EXPECT_EQ((std::vector<uint32_t>{0, 50, 50}), StoredTimes(compressed));
    EXPECT_EQ(12u, compressed.m_Slopes.m_NumItems) << "no NaN in-slope: the in-slopes alone";
    EXPECT_EQ(6, compressed.m_Slopes.m_BitSize);

    AnimationCurveQuat back;
    core::string path;
    ASSERT_TRUE(compressed.DecompressQuatCurve(path, back));
    EXPECT_EQ("Root/Arm", path);
    EXPECT_EQ(kInternalWrapModePingPong, back.GetPreInfinityInternal());
    EXPECT_EQ(kInternalWrapModeRepeat, back.GetPostInfinityInternal());
    ASSERT_EQ(3, back.GetKeyCount());
    const float times[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        const AnimationCurveQuat::Key& key = back.GetKey(i);
        // Exact equality holds here because 50 * 0.01f and 100 * 0.01f round to exactly 0.5f and
        // 1.0f; other times may need a tolerance.
        EXPECT_EQ(times[i], key.time);
        EXPECT_EQ(kKeyframeWeightedNone, key.weightedMode);
        for (const float weight : {key.inWeight.x, key.inWeight.y, key.inWeight.z, key.inWeight.w, key.outWeight.x, key.outWeight.w})
            EXPECT_EQ(0.33333334f, weight);
        // The slope components run from -0.5 to 0.5, a range of 1, so the tolerance of 1/63 is one
        // full step.
        EXPECT_NEAR(0.5f, key.outSlope.x, 1.0f / 63.0f);
        EXPECT_EQ(key.inSlope.y, key.outSlope.y) << "the short form's out-slope is the in-slope";
    }

    // Negative times count from the earliest.
    AnimationCurveQuat early = MakeCurve({MakeKey(-0.25f, kIdentity, slope, slope), MakeKey(0.75f, kIdentity, slope, slope)});
    // Packs into the object used above, so the two stored times also show that the earlier three
    // were replaced. The base is -0.25, which puts the keys at 0 and 100 hundredths.
    compressed.CompressQuatCurve("", early);
    EXPECT_EQ((std::vector<uint32_t>{0, 100}), StoredTimes(compressed));
}

TEST(CompressedAnimationCurveTests, ANaNInSlopeKeepsTheOutSlopes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the first key's in-slope has a NaN, yet both keys must keep their out-slopes: 2 keys at
    // 8 floats make the 16 expected below.
    AnimationCurveQuat curve = MakeCurve({MakeKey(0, kIdentity, Quaternionf(nan, 0, 0, 0), Quaternionf(1, 1, 1, 1)),
                                          MakeKey(1, kIdentity, Quaternionf(0, 0, 0, 0), Quaternionf(-1, -1, -1, -1))});
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve("a", curve);
    EXPECT_EQ(16u, compressed.m_Slopes.m_NumItems);
    AnimationCurveQuat back;
    core::string path;
    ASSERT_TRUE(compressed.DecompressQuatCurve(path, back));
    ASSERT_EQ(2, back.GetKeyCount());
    // The out-slopes 1 and -1 are the ends of the packed range and come back almost exactly. Zero
    // lies halfway between two steps, at 31.5 of 63, so its check needs the wider tolerance.
    EXPECT_NEAR(1.0f, back.GetKey(0).outSlope.w, 1e-6f);
    EXPECT_NEAR(-1.0f, back.GetKey(1).outSlope.x, 1e-6f);
    EXPECT_NEAR(0.0f, back.GetKey(1).inSlope.y, 2.0f / 63.0f);
}

// The round trip stays within what each packed vector can hold: a hundredth of a second for
// times, half a quantisation step of the 6-bit slopes, one step of the quaternion vector's
// truncated 9-bit components over [-1, 1].
TEST(CompressedAnimationCurveTests, ALongCurveRoundTripsWithinTheQuantisation)
{
    std::vector<AnimationCurveQuat::Key> keys;
    for (int i = 0; i < 10000; ++i)
    {
        const float angle = float(i) * 0.001f;
        // The squares add up to 0.36 + 0.64 = 1. The angle runs to about 10 radians, taking x and
        // y through both signs while w stays positive and the largest. The comparison below is by
        // component, so a result of -q would fail although it is the same rotation.
        const Quaternionf value(std::sin(angle) * 0.6f, std::cos(angle) * 0.6f, 0.0f, 0.8f); // unit
        // The slopes swing between about -3 and 3, so the range is near 6, a step near 0.095 and
        // the allowed error near 0.048.
        const float s = std::sin(float(i) * 0.37f) * 3.0f;
        // The spacing is not a whole number of hundredths: the first times truncate to 0, 3, 6, 9
        // and 13, so the stored differences vary between 3 and 4. An error that built up would
        // show over 10000 keys.
        keys.push_back(MakeKey(float(i) * 0.0333f, value, Quaternionf(s, -s, 0.5f * s, 0), Quaternionf(s, -s, 0.5f * s, 0)));
    }
    const AnimationCurveQuat curve = MakeCurve(keys);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve("long", curve);
    AnimationCurveQuat back;
    core::string path;
    ASSERT_TRUE(compressed.DecompressQuatCurve(path, back));
    ASSERT_EQ(10000, back.GetKeyCount());
    const float slopeStep = compressed.m_Slopes.m_Range / 63.0f;
    float worstTime = 0, worstValue = 0, worstSlope = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const AnimationCurveQuat::Key& a = curve.GetKey(i);
        const AnimationCurveQuat::Key& b = back.GetKey(i);
        worstTime = std::max(worstTime, std::fabs(a.time - b.time));
        for (int c = 0; c < 4; ++c)
        {
            worstValue = std::max(worstValue, std::fabs((&a.value.x)[c] - (&b.value.x)[c]));
            worstSlope = std::max(worstSlope, std::fabs((&a.inSlope.x)[c] - (&b.inSlope.x)[c]));
        }
    }
    // The extra 0.0001 leaves room for float rounding, as the last keys lie near 333 seconds.
    EXPECT_LE(worstTime, 0.0101f);
    EXPECT_LE(worstSlope, slopeStep / 2.0f + 1e-5f);
    EXPECT_LE(worstValue, 2.0f / 511.0f + 1e-6f);
}

TEST(CompressedAnimationCurveTests, TheStoredFormKeepsTheVectorsModesAndPath)
{
    CompressedAnimationCurve written;
    AnimationCurveQuat curve = MakeCurve({MakeKey(0.0f, kIdentity, Quaternionf(0, 1, 0, 0), Quaternionf(0, 1, 0, 0)),
                                          MakeKey(0.25f, Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0, -1, 0, 0), Quaternionf(0, 2, 0, 0))});
    curve.SetPreInfinityInternal(kInternalWrapModeRepeat);
    written.CompressQuatCurve("Arm/Hand", curve);
    Stored stored = Store(written);

    std::vector<std::string> names;
    for (TypeTreeIterator child = stored.tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The names must also come in this order, which is the order of the calls in Transfer.
    EXPECT_EQ((std::vector<std::string>{"m_Path", "m_Times", "m_Values", "m_Slopes", "m_PreInfinity", "m_PostInfinity"}), names);
    // Two steps past m_Path is m_Values; its stored type name is PackedBitVector, not the name of
    // its C++ class.
    EXPECT_STREQ("PackedBitVector", stored.tree.Root().Children().Next().Next().Type());

    for (const bool checked : {true, false})
    {
        // A fresh object for each way of reading, so the second pass cannot succeed on data left
        // by the first.
        CompressedAnimationCurve read;
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        AnimationCurveQuat back;
        core::string path;
        ASSERT_TRUE(read.DecompressQuatCurve(path, back));
        EXPECT_EQ("Arm/Hand", path);
        ASSERT_EQ(2, back.GetKeyCount());
        EXPECT_FLOAT_EQ(0.25f, back.GetKey(1).time);
        EXPECT_NEAR(0.6f, back.GetKey(1).value.y, 3e-3f);
        EXPECT_NEAR(-1.0f, back.GetKey(1).inSlope.y, 0.05f);
        EXPECT_EQ(kInternalWrapModeRepeat, back.GetPreInfinityInternal());
    }
}

TEST(CompressedAnimationCurveTests, FormsWhoseVectorsDisagreeAreRefused)
{
    const AnimationCurveQuat curve = MakeCurve({MakeKey(0, kIdentity, kIdentity, kIdentity), MakeKey(1, kIdentity, kIdentity, kIdentity)});
    CompressedAnimationCurve good;
    good.CompressQuatCurve("kept", curve);

    struct Row { const char* what; void (*damage)(CompressedAnimationCurve&); };
    // The good form has 2 keys, so 8 or 16 slope floats are valid and 12 is not, and the values
    // need 8 bytes. The first three rows fail the opening count check; the last passes it and has
    // to be refused by the unpacking of the slopes.
    const Row rows[] = {
        // A count of zero-bit times needs no bytes of its own: the values must bound it.
        {"huge time count", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 1u << 30; c.m_Times.m_BitSize = 0; c.m_Times.m_Data.clear(); }},
        {"values short of bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_uninitialized(4); }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 12; }},
        {"slope bytes missing", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.clear(); }},
    };
    for (const Row& row : rows)
    {
        // Damage is done to a copy, so each row tests one fault alone.
        CompressedAnimationCurve damaged = good;
        row.damage(damaged);
        // One key and the path "before" differ from the two keys and "kept" of the compressed
        // form, so a partial write would be noticed.
        AnimationCurveQuat target = MakeCurve({MakeKey(5, kIdentity, kIdentity, kIdentity)});
        core::string path = "before";
        EXPECT_FALSE(damaged.DecompressQuatCurve(path, target)) << row.what;
        EXPECT_EQ(1, target.GetKeyCount()) << row.what;
        EXPECT_EQ("before", path) << row.what;
    }
}
