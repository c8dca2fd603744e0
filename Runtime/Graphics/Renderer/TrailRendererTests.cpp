// The trail renderer's settings and the line settings record they keep: widths through the
// multiplier, copy on write, validation, and both stored forms with their older versions.
#include "Runtime/Graphics/Renderer/TrailRenderer.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace TrailRendererTestsDetail
{
    // Flattens the curve to (time, value) pairs, so a whole curve can be compared in one
    // EXPECT_EQ, number of keys included.
    std::vector<std::pair<float, float>> Keys(const LineParameters& parameters)
    {
        std::vector<std::pair<float, float>> keys;
        for (int i = 0; i < parameters.widthCurve.GetKeyCount(); ++i)
            keys.emplace_back(parameters.widthCurve.GetKey(i).time, parameters.widthCurve.GetKey(i).value);
        return keys;
    }

    // The record as its first stored form wrote it: two widths, no multiplier or shadow bias.
    struct Version1LineParameters
    {
        float startWidth = 3.0f;
        float endWidth = 1.0f;
        int32_t numCornerVertices = 4;
        ColorRGBA32 startColor{255, 0, 51, 255};
        ColorRGBA32 endColor{0, 102, 255, 0};

        static const char* GetTypeString() { return "LineParameters"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Same type name as the real record but version 1, which is what makes the checked
            // reader convert it.
            transfer.SetVersion(1);
            transfer.Transfer(startWidth, "startWidth");
            transfer.Transfer(endWidth, "endWidth");
            transfer.Transfer(numCornerVertices, "numCornerVertices");
            transfer.Transfer(startColor, "m_StartColor");
            transfer.Transfer(endColor, "m_EndColor");
        }
    };

    // Its shadow bias of 0.7 is a decoy: the read is expected to give 0 instead.
    struct Version2LineParameters
    {
        float widthMultiplier = 2.0f;
        float shadowBias = 0.7f;

        static const char* GetTypeString() { return "LineParameters"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(widthMultiplier, "widthMultiplier");
            transfer.Transfer(shadowBias, "shadowBias");
        }
    };
}
using namespace TrailRendererTestsDetail;
using KeyList = std::vector<std::pair<float, float>>;

// A width is expected to be stored as width / multiplier and read back as value x multiplier: 2 /
// 4 = 0.5 for the last of three keys, which is changed at 0.8 without a new key at 1. A lone key
// at 1 is left alone, so the width of 2 has no effect and 3 is read back. At multiplier 0 the
// width is stored undivided and reads back as 1.5 x 0 = 0.
TEST(LineParametersTests, WidthsGoThroughTheMultiplierIntoTheFirstAndLastKeys)
{
    // NaN can mark a case without a separate read-back value because no case expects a NaN width.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case
    {
        const char* what;
        float multiplier;
        KeyList keys;
        bool start;
        float width;
        KeyList expected;
        float readBack; // NaN: the width itself
    } cases[] = {
        {"start, multiplier 2", 2.0f, {{0, 1}}, true, 1.0f, {{0, 0.5f}}, nan},
        {"start, empty curve", 1.0f, {}, true, 0.25f, {{0, 0.25f}}, nan},
        {"end, one key gets a key at 1", 1.0f, {{0, 1}}, false, 2.0f, {{0, 1}, {1, 2}}, nan},
        {"end, the last of three", 4.0f, {{0, 1}, {0.5f, 1}, {0.8f, 1}}, false, 2.0f, {{0, 1}, {0.5f, 1}, {0.8f, 0.5f}}, nan},
        {"end, the one key at 1 stays", 1.0f, {{1, 3}}, false, 2.0f, {{1, 3}}, 3.0f},
        {"start, zero multiplier stays finite", 0.0f, {{0, 1}}, true, 1.5f, {{0, 1.5f}}, 0.0f},
    };
    for (const Case& c : cases)
    {
        LineParameters parameters(kMemDefault);
        parameters.widthMultiplier = c.multiplier;
        // Starts from no keys, since a new record's curve already has one.
        parameters.widthCurve = AnimationCurve();
        for (const auto& key : c.keys)
            parameters.widthCurve.AddKey(Keyframe(key.first, key.second));
        if (c.start)
            parameters.SetStartWidth(c.width);
        else
            parameters.SetEndWidth(c.width);
        // Exact comparison works because these quotients, such as 1 / 2 and 2 / 4, have no
        // rounding.
        EXPECT_EQ(c.expected, Keys(parameters)) << c.what;
        const float readBack = c.start ? parameters.GetStartWidth() : parameters.GetEndWidth();
        EXPECT_FLOAT_EQ(std::isnan(c.readBack) ? c.width : c.readBack, readBack) << c.what;
    }
    // An inserted end key is flat with the default weights.
    LineParameters parameters(kMemDefault);
    // The new record's single key is at 0, so this call has to insert one at 1.
    parameters.SetEndWidth(0.5f);
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
    const Keyframe& key = parameters.widthCurve.GetKey(1);
    EXPECT_EQ(0.0f, key.inSlope);
    EXPECT_EQ(0.0f, key.outSlope);
    EXPECT_EQ(0, key.weightedMode);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, key.inWeight);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, key.outWeight);
    // The curve's evaluation follows the edit (its cache was invalidated).
    EXPECT_FLOAT_EQ(0.5f, parameters.widthCurve.Evaluate(1.0f));
}

TEST(LineParametersTests, StartAndEndColoursGoThroughEightBitsIntoTheFirstAndLastKeys)
{
    LineParameters parameters(kMemDefault);
    // 0.5 x 255 + 0.5 = 128 -> 128 / 255; out of range clamps.
    parameters.SetStartColor(ColorRGBAf(0.5f, 2.0f, -1.0f, 0.25f));
    // A reference, so the checks after SetEndColor see the changed gradient too.
    const Gradient& g = parameters.colorGradient;
    EXPECT_FLOAT_EQ(128.0f / 255.0f, g.keys[0].r);
    EXPECT_FLOAT_EQ(1.0f, g.keys[0].g);
    EXPECT_FLOAT_EQ(0.0f, g.keys[0].b);
    // 0.25 x 255 + 0.5 = 64.25, cut to 64.
    EXPECT_FLOAT_EQ(64.0f / 255.0f, g.keys[0].a);
    EXPECT_FLOAT_EQ(1.0f, g.keys[1].r) << "the end keeps its white";

    // Three colour keys and one alpha key: the last colour key changes, a second alpha key at
    // the end is made.
    const GradientColorKey colors[3] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 0.5f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientAlphaKey alpha = {1.0f, 0.0f};
    parameters.colorGradient.SetColorKeys(colors, 3);
    parameters.colorGradient.SetAlphaKeys(&alpha, 1);
    // Sets the count by hand so that the part below surely starts from a single alpha key.
    parameters.colorGradient.m_NumAlphaKeys = 1;
    parameters.SetEndColor(ColorRGBAf(0.0f, 0.2f, 1.0f, 0.0f));
    EXPECT_EQ(3, g.m_NumColorKeys);
    ASSERT_EQ(2, g.m_NumAlphaKeys);
    // Key times are 16-bit fractions: 65535 is time 1.
    EXPECT_EQ(65535, g.atime[1]);
    EXPECT_FLOAT_EQ(0.0f, g.keys[2].r);
    // 0.2 x 255 + 0.5 = 51.5, cut to 51.
    EXPECT_FLOAT_EQ(51.0f / 255.0f, g.keys[2].g);
    // The keys array holds colours and alphas side by side, so entry 1 has the new end alpha next
    // to the middle colour, which must not change.
    EXPECT_FLOAT_EQ(0.0f, g.keys[1].a);
    EXPECT_FLOAT_EQ(1.0f, g.keys[1].r) << "the middle colour key stays";
}

// MakeUnique takes over the caller's reference: a sole holder gets the same record back, while a
// shared one is given up for a copy with a count of 1.
TEST(LineParametersTests, ASharedRecordIsCopiedBeforeAWriteAndValidationClamps)
{
    LineParameters* mine = TRELM_NEW(LineParameters, kMemDefault)(kMemDefault);
    EXPECT_EQ(mine, LineParameters::MakeUnique(mine)) << "nobody else holds it";
    mine->widthMultiplier = 3.0f;
    // Raises the count to 2, so the next MakeUnique has to copy.
    mine->AddRef();
    LineParameters* held = mine; // a geometry job's reference
    LineParameters* copy = LineParameters::MakeUnique(mine);
    // Stops here if no copy was made, since the counts and releases below rely on two records.
    ASSERT_NE(held, copy);
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(1, copy->GetRefCount());
    copy->SetStartWidth(6.0f);
    EXPECT_FLOAT_EQ(3.0f, held->GetStartWidth()) << "the holder's snapshot is unchanged";
    EXPECT_FLOAT_EQ(6.0f, copy->GetStartWidth());
    // The last reference to the first record; mine points to it too and is not used again.
    SharedObject::Release(held);

    // Negative and NaN floats are expected to become 0, and the vertex counts to be held to 0 to
    // 90: -3 gives 0, while 91 and 200 give 90. Values in range, such as 2.5, 0.5 and 7, pass
    // unchanged.
    const struct { float multiplier, bias; int32_t corners, caps; float multiplierAfter, biasAfter; int32_t cornersAfter, capsAfter; } cases[] = {
        {-1.0f, -0.2f, -3, 200, 0.0f, 0.0f, 0, 90},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 90, 0, 0.0f, 0.0f, 90, 0},
        {2.5f, 0.5f, 7, 91, 2.5f, 0.5f, 7, 90},
    };
    for (const auto& c : cases)
    {
        copy->widthMultiplier = c.multiplier;
        copy->shadowBias = c.bias;
        copy->numCornerVertices = c.corners;
        copy->numCapVertices = c.caps;
        copy->Validate();
        // A NaN left in place would fail here, as NaN equals nothing.
        EXPECT_EQ(c.multiplierAfter, copy->widthMultiplier) << c.multiplier;
        EXPECT_EQ(c.biasAfter, copy->shadowBias) << c.bias;
        EXPECT_EQ(c.cornersAfter, copy->numCornerVertices);
        EXPECT_EQ(c.capsAfter, copy->numCapVertices);
    }
    SharedObject::Release(copy);
}

// Writes a filled record and reads it back by both readers, then feeds older forms to the checked
// one, which converts them.
TEST(LineParametersTests, TheStoredFormReadsBackAndOlderVersionsConvert)
{
    LineParameters source(kMemDefault);
    source.widthMultiplier = 2.0f;
    // With multiplier 2 this stores a key of 0.5 at time 1, so the curve has two keys to bring
    // back.
    source.SetEndWidth(1.0f);
    GradientColorKey colours[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    source.colorGradient.SetColorKeys(colours, 2);
    source.numCornerVertices = 3;
    source.numCapVertices = 2;
    source.alignment = 1;
    source.textureMode = 3;
    source.shadowBias = 0.25f;
    source.generateLightingData = true;
    Stored stored = Store(source);
    for (bool checked : {false, true})
    {
        LineParameters read(kMemDefault);
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        EXPECT_EQ(2.0f, read.widthMultiplier) << checked;
        EXPECT_EQ(Keys(source), Keys(read));
        EXPECT_EQ(source.colorGradient, read.colorGradient);
        EXPECT_EQ(3, read.numCornerVertices);
        EXPECT_EQ(2, read.numCapVertices);
        EXPECT_EQ(1, read.alignment);
        EXPECT_EQ(3, read.textureMode);
        EXPECT_EQ(0.25f, read.shadowBias);
        EXPECT_TRUE(read.generateLightingData);
    }

    // Version 1: widths 3 and 1 give multiplier 3 and keys 1 and 1/3; 0.5 and 0.2 keep 1.
    const struct { float start, end, multiplier; KeyList keys; } widths[] = {
        {3.0f, 1.0f, 3.0f, {{0, 1}, {1, 1.0f / 3.0f}}},
        {0.5f, 0.2f, 1.0f, {{0, 0.5f}, {1, 0.2f}}},
    };
    for (const auto& w : widths)
    {
        Version1LineParameters old;
        old.startWidth = w.start;
        old.endWidth = w.end;
        Stored oldStored = Store(old);
        LineParameters read(kMemDefault);
        CheckedReadValue(oldStored, read);
        EXPECT_EQ(w.multiplier, read.widthMultiplier) << w.start;
        ASSERT_EQ(2, read.widthCurve.GetKeyCount());
        // 1 / 3 is a rounded quotient, hence the tolerance; the first key, 3 / 3 or 0.5, is exact.
        EXPECT_FLOAT_EQ(w.keys[1].second, read.widthCurve.GetKey(1).value);
        EXPECT_EQ(w.keys[0].second, read.widthCurve.GetKey(0).value);
        EXPECT_EQ(4, read.numCornerVertices);
        EXPECT_EQ(0.0f, read.shadowBias) << "no shadow bias before version 3";
        // The two 8-bit colours become keys at the two ends, channels over 255.
        const Gradient& gradient = read.colorGradient;
        ASSERT_EQ(2, gradient.m_NumColorKeys);
        ASSERT_EQ(2, gradient.m_NumAlphaKeys);
        EXPECT_EQ(0, gradient.ctime[0]);
        EXPECT_EQ(65535, gradient.ctime[1]);
        EXPECT_FLOAT_EQ(1.0f, gradient.keys[0].r);
        // 51 / 255 = 0.2, and 102 / 255 = 0.4 for the end's green.
        EXPECT_FLOAT_EQ(0.2f, gradient.keys[0].b);
        EXPECT_FLOAT_EQ(0.4f, gradient.keys[1].g);
        EXPECT_FLOAT_EQ(1.0f, gradient.keys[0].a);
        EXPECT_FLOAT_EQ(0.0f, gradient.keys[1].a);
    }
    // Version 2 had no shadow bias either, whatever a field of that name held.
    Version2LineParameters second;
    Stored secondStored = Store(second);
    LineParameters fromSecond(kMemDefault);
    CheckedReadValue(secondStored, fromSecond);
    // The multiplier comes through as stored, which shows that the record was read and only the
    // bias was set aside.
    EXPECT_EQ(2.0f, fromSecond.widthMultiplier);
    EXPECT_EQ(0.0f, fromSecond.shadowBias);
}

TEST(TrailRendererTests, ATrailStartsEmptyAndResetsToFiveSecondsAndTheDefaultSettings)
{
    // CreateObjectFromCode leaves the trail reset, so its lifetime is 5 and not the member's
    // initial 0.
    TrailRenderer& trail = *CreateObjectFromCode<TrailRenderer>();
    EXPECT_EQ(kRendererTrail, trail.GetRendererType());
    EXPECT_EQ(0u, trail.GetLightProbeUsage());
    EXPECT_EQ(0u, trail.GetReflectionProbeUsage());
    EXPECT_EQ(5.0f, trail.GetTime()) << "made from code: reset";
    EXPECT_FLOAT_EQ(0.1f, trail.GetMinVertexDistance());
    EXPECT_TRUE(trail.GetEmitting());
    EXPECT_FALSE(trail.GetAutodestruct());

    LineParameters& parameters = trail.GetWritableParameters();
    parameters.widthMultiplier = 4.0f;
    parameters.numCapVertices = 500;
    // Brings the 500 down to the limit of 90.
    trail.CheckConsistency();
    EXPECT_EQ(90, trail.GetParameters().numCapVertices);
    // The setter has no lower limit, and CheckConsistency validates only the settings record, so a
    // negative lifetime stays.
    trail.SetTime(-2.0f);
    EXPECT_EQ(-2.0f, trail.GetTime()) << "stored as given";
    // Has to undo the 4, the 90 and the -2 set above.
    trail.Reset();
    EXPECT_EQ(5.0f, trail.GetTime());
    EXPECT_EQ(1.0f, trail.GetParameters().widthMultiplier);
    EXPECT_EQ(KeyList({{0, 1}}), Keys(trail.GetParameters()));
    EXPECT_EQ(0, trail.GetParameters().numCapVertices);
    EXPECT_EQ(0.5f, trail.GetParameters().shadowBias);
    // The destructor is protected, so the object goes through DestroyObject.
    Object::DestroyObject(&trail);
}

TEST(TrailRendererTests, TheStoredTrailReadsBackIntoItsOwnCopyOfTheSettings)
{
    TrailRenderer& source = *CreateObjectFromCode<TrailRenderer>();
    source.SetTime(2.5f);
    source.GetWritableParameters().widthMultiplier = 0.75f;
    source.GetWritableParameters().textureMode = 1;
    Stored stored = StoreObject(source);

    // The stored fields in their order after the renderer base.
    std::vector<std::string> names;
    // Walks only the root's own fields; those inside m_Parameters are not listed.
    for (TypeTreeIterator it = stored.tree.Root().Children(); !it.IsNull(); it = it.Next())
        names.push_back(it.Name());
    const std::vector<std::string> tail = {"m_Time", "m_Parameters", "m_MinVertexDistance", "m_Autodestruct", "m_Emitting"};
    // names.end() - tail.size() would lie before the start of a shorter list, so the size is
    // checked first.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(tail, std::vector<std::string>(names.end() - tail.size(), names.end()));

    TrailRenderer& target = *CreateObjectFromCode<TrailRenderer>();
    // A reader elsewhere holds the target's record: the read must not write into it.
    LineParameters* held = const_cast<LineParameters*>(&target.GetParameters());
    // The count is 2 now, so GetWritableParameters in Transfer has to copy the record before the
    // read fills it.
    held->AddRef();
    CheckedReadInto(target, stored);
    EXPECT_EQ(2.5f, target.GetTime());
    EXPECT_EQ(0.75f, target.GetParameters().widthMultiplier);
    EXPECT_EQ(1, target.GetParameters().textureMode);
    EXPECT_FLOAT_EQ(0.1f, target.GetMinVertexDistance());
    // The target has moved to a new record, and the held one keeps its reset values, multiplier 1
    // and texture mode 0.
    EXPECT_NE(held, &target.GetParameters());
    EXPECT_EQ(1.0f, held->widthMultiplier);
    EXPECT_EQ(0, held->textureMode);
    // The target let go of this record when it copied, so this is the last reference.
    SharedObject::Release(held);
    Object::DestroyObject(&target);
    Object::DestroyObject(&source);
}
