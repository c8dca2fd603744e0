// Clip samples into value arrays: every slot kind through a clip's maps with defaults and the
// default-mask flag, the filter (integers pass), quaternions normalised (a zero one the
// identity), Euler slots converted, integers truncated and object-reference samples read through
// the mapping (NaN, negative and past its end: no object); start, stop and reference values; one
// transform's variants and the root transform at two times.

#include "Modules/Animation/orvane/ClipValues.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/EulerToQuaternion.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using namespace orvane;

// Slots: positions 2, quaternions 3, scales 1, floats 2, ints 4 (the last two object references).
class ClipValuesTests : public ::testing::Test
{
protected:
    // Builds a layout of 12 slots, five value arrays and two masks over it, and then a clip whose
    // maps reach 21 samples. Some slots are deliberately left without a curve so that their
    // defaults show.
    ClipValuesTests()
    {
        InitRotationOrderSigns();
        const uint32_t kinds[][2] = { { kPositionType, 2 }, { kQuaternionType, 3 }, { kScaleType, 1 }, { kFloatType, 2 }, { kIntType, 4 } };
        uint32_t total = 0;
        for (const auto& kind : kinds)
            total += kind[1];
        m_Constant = CreateValueArrayConstant(kFloatType, total, m_Heap);
        uint32_t at = 0;
        // Slots are numbered consecutively across all kinds by at, while i restarts for each kind:
        // the first scale is slot 5 overall but index 0 among scales.
        for (const auto& kind : kinds)
            for (uint32_t i = 0; i < kind[1]; ++i, ++at)
                m_Constant->m_ValueArray[at] = ValueConstant{ at, kind[0], i };
        for (ValueArray** array : { &m_Defaults, &m_Output, &m_Start, &m_Stop, &m_Reference })
            *array = CreateValueArray(*m_Constant, m_Heap);
        m_Mask = CreateValueArrayMask(*m_Constant, m_Heap);
        m_Filter = CreateValueArrayMask(*m_Constant, m_Heap);

        // These defaults belong to slots with no curve, and their values differ from anything
        // sampled, so a default that comes through is easy to recognise. The w of 9 shows that all
        // four lanes are copied.
        m_Defaults->m_PositionValues[1] = float4{ 9, 9, 9, 9 };
        m_Defaults->m_FloatValues[1] = 42;
        m_Defaults->m_IntValues[1] = 7;
        // Curves: 0-2 position 0, 3-6 quaternion 0, 7-10 a zero quaternion for 1, 11-13 Euler for
        // 2, 14-16 scale, 17 float 0, 18 int 0, 19 int 2 (object), 20 int 3 (object).
        m_Samples = { 1, 2, 3, 0, 0, 0, 2, 0, 0, 0, 0, 90, 0, 0, 2, 3, 4, 0.5f, -1.5f, 2.7f, 1e9f };
        m_Maps.m_PositionMap = m_Position;
        m_Maps.m_QuaternionMap = m_Quaternion;
        m_Maps.m_EulerMap = m_Euler;
        m_Maps.m_RotationOrders = m_Orders;
        m_Maps.m_ScaleMap = m_Scale;
        m_Maps.m_FloatMap = m_Float;
        m_Maps.m_IntMap = m_Int;
        m_Maps.m_ObjectReferenceFlags = m_Flags;
        m_Maps.m_ObjectReferenceMapping = m_Objects;
        // Equals the length of m_Objects, so samples from 0 up to but not including 3 select an
        // object.
        m_Maps.m_ObjectReferenceMappingCount = 3;
    }
    // The arrays and masks are released before the constant that described them, all through the
    // heap that created them.
    ~ClipValuesTests() override
    {
        for (ValueArray* array : { m_Defaults, m_Output, m_Start, m_Stop, m_Reference })
            DestroyValueArray(array, m_Heap);
        DestroyValueArrayMask(m_Mask, m_Heap);
        DestroyValueArrayMask(m_Filter, m_Heap);
        DestroyValueArrayConstant(m_Constant, m_Heap);
    }

    // The stride is that of a tightly packed int32_t table, matching m_Objects. Output and mask
    // persist between calls, so a test can see which slots a second call left alone.
    void Sample(bool defaultMask, const ValueArrayMask* filter = nullptr)
    {
        ValuesFromClip(*m_Defaults, m_Samples.data(), m_Maps, sizeof(int32_t), *m_Output, *m_Mask, defaultMask, filter);
    }

    // Declared first so that it is destroyed last, after everything that was allocated from it.
    memory::HeapAllocator m_Heap{ kMemAnimation };
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray *m_Defaults = nullptr, *m_Output = nullptr, *m_Start = nullptr, *m_Stop = nullptr, *m_Reference = nullptr;
    ValueArrayMask *m_Mask = nullptr, *m_Filter = nullptr;
    std::vector<float> m_Samples;
    // Entries are first-curve indices and -1 means no curve. Quaternion slots 0 and 1 use
    // quaternion curves and slot 2 only Euler curves, so each rotation source is covered.
    int16_t m_Position[2] = { 0, -1 }, m_Quaternion[3] = { 3, 7, -1 }, m_Euler[3] = { -1, -1, 11 }, m_Orders[3] = { 0, 0, 0 };
    // Integer slots 2 and 3 carry the object flag; slot 0 is a plain number and slot 1 has no
    // curve.
    int16_t m_Scale[1] = { 14 }, m_Float[2] = { 17, -1 }, m_Int[4] = { 18, -1, 19, 20 }, m_Flags[4] = { 0, 0, 1, 1 };
    int32_t m_Objects[3] = { 100, 101, 102 };
    AnimationSetClip m_Maps;
};

// The default tolerance of 0 demands exact equality; converted or normalised rotations pass a
// small one for rounding.
void ExpectVector(const float4& expected, const float4& actual, float tolerance = 0)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

TEST_F(ClipValuesTests, EverySlotKindThroughTheMaps)
{
    // Both flag values run over the same arrays. Only the mask entries of slots without a curve
    // may change between the passes; values and the entries of fed slots must not.
    for (bool defaultMask : { false, true })
    {
        SCOPED_TRACE(defaultMask);
        Sample(defaultMask);
        ExpectVector(float4{ 1, 2, 3, 0 }, m_Output->m_PositionValues[0]);
        ExpectVector(float4{ 9, 9, 9, 9 }, m_Output->m_PositionValues[1]);
        EXPECT_TRUE(m_Mask->m_PositionValues[0]);
        EXPECT_EQ(defaultMask, m_Mask->m_PositionValues[1]);

        ExpectVector(float4{ 0, 0, 0, 1 }, m_Output->m_QuaternionValues[0], 1e-6f); // (0, 0, 0, 2) normalised
        ExpectVector(float4{ 0, 0, 0, 1 }, m_Output->m_QuaternionValues[1]);       // a zero quaternion
        // Euler (90, 0, 0) is a quarter turn about x, so x and w are both the sine and cosine of
        // 45 degrees, about 0.7071.
        ExpectVector(float4{ 0.70710677f, 0, 0, 0.70710677f }, m_Output->m_QuaternionValues[2], 1e-5f);
        // A zero quaternion still counts as animated: its value becomes the identity, but the mask
        // entry is true whatever defaultMask is.
        EXPECT_TRUE(m_Mask->m_QuaternionValues[1] && m_Mask->m_QuaternionValues[2]);
        ExpectVector(float4{ 2, 3, 4, 0 }, m_Output->m_ScaleValues[0]);

        EXPECT_EQ(0.5f, m_Output->m_FloatValues[0]);
        EXPECT_EQ(42.0f, m_Output->m_FloatValues[1]);
        EXPECT_EQ(defaultMask, m_Mask->m_FloatValues[1]);

        EXPECT_EQ(-1, m_Output->m_IntValues[0]);  // -1.5 truncated toward zero
        EXPECT_EQ(7, m_Output->m_IntValues[1]);   // the default
        EXPECT_EQ(102, m_Output->m_IntValues[2]); // 2.7: mapping entry 2
        EXPECT_EQ(0, m_Output->m_IntValues[3]);   // 1e9: past the mapping
        EXPECT_EQ(defaultMask, m_Mask->m_IntValues[1]);
    }
}

TEST_F(ClipValuesTests, IntegersAndObjectReferencesOfAnySample)
{
    // Each row gives one sample with the result expected from a plain integer slot and from an
    // object slot. 3.0 is the first index past the three-entry mapping, and -0.0 must still select
    // entry 0. The infinities saturate as integers but name no object.
    const struct
    {
        float sample;
        int32_t integer, object;
    } cases[] = {
        { 2.7f, 2, 102 }, { 0.0f, 0, 100 }, { -0.0f, 0, 100 }, { 3.0f, 3, 0 },      { 1e9f, 1000000000, 0 }, { -1.0f, -1, 0 },
        { NAN, 0, 0 },    { INFINITY, INT32_MAX, 0 }, { -INFINITY, INT32_MIN, 0 }, { -1.5f, -1, 0 },
    };
    for (const auto& c : cases)
    {
        // Curves 18 and 19 feed integer slot 0 (plain) and slot 2 (object), so a single call
        // checks both readings of the same sample.
        m_Samples[18] = m_Samples[19] = c.sample;
        Sample(false);
        EXPECT_EQ(c.integer, m_Output->m_IntValues[0]) << c.sample;
        EXPECT_EQ(c.object, m_Output->m_IntValues[2]) << c.sample;
    }
}

TEST_F(ClipValuesTests, TheFilterSkipsEverythingButIntegers)
{
    // Everything is shut out except float slot 1, which has no curve and must therefore receive
    // its default of 42.
    SetValueArrayMask(*m_Filter, false);
    m_Filter->m_FloatValues[1] = true;
    // Sentinel values that sampling would replace with (1, 2, 3) and 0.5; finding them unchanged
    // proves that the slots were skipped.
    m_Output->m_PositionValues[0] = float4{ 5, 5, 5, 5 };
    m_Output->m_FloatValues[0] = 8;
    Sample(true, m_Filter);
    ExpectVector(float4{ 5, 5, 5, 5 }, m_Output->m_PositionValues[0]);
    EXPECT_FALSE(m_Mask->m_PositionValues[0]);
    EXPECT_EQ(8.0f, m_Output->m_FloatValues[0]);
    EXPECT_EQ(42.0f, m_Output->m_FloatValues[1]);
    // The filter's integer entries are false as well, yet -1.5 still arrives as -1.
    EXPECT_EQ(-1, m_Output->m_IntValues[0]);

    // Without a filter float 0 is now sampled, while the position sentinel stays because this
    // function touches floats only.
    FloatValuesFromClip(*m_Defaults, m_Samples.data(), m_Maps, *m_Output, *m_Mask, false, nullptr);
    EXPECT_EQ(0.5f, m_Output->m_FloatValues[0]);
    ExpectVector(float4{ 5, 5, 5, 5 }, m_Output->m_PositionValues[0]);
}

// Start, stop (and a reference pose) per curve for the fixture's 21 curves.
struct Deltas
{
    // The constant is pointed at the arrays in this same object, so the object has to stay alive
    // while the constant is in use.
    ClipMuscleConstant constant;
    ValueDelta deltas[21];
    float pose[21];

    explicit Deltas(bool withPose)
    {
        for (int c = 0; c < 21; ++c)
        {
            // Values encode the curve number: curve c starts at c, stops at c + 100 and has pose
            // -c. An expected stop of 103 therefore identifies curve 3 at once.
            deltas[c] = ValueDelta{ float(c), float(c) + 100 };
            pose[c] = -float(c);
        }
        // The Euler curves: (90, 0, 0) to (0, 0, 0), a reference pose of (0, 0, 0).
        deltas[11] = ValueDelta{ 90, 0 };
        // The angles need values of their own, as the numbered pattern would give rotations that
        // are hard to predict.
        deltas[12] = deltas[13] = ValueDelta{ 0, 0 };
        pose[11] = pose[12] = pose[13] = 0;
        constant.m_ValueArrayDeltaSize = 21;
        constant.m_ValueArrayDelta.Set(deltas);
        // Without this step the pose stays unset, and the reference must fall back to the start
        // values.
        if (withPose)
        {
            constant.m_ValueArrayReferencePoseSize = 21;
            constant.m_ValueArrayReferencePose.Set(pose);
        }
    }
};

TEST_F(ClipValuesTests, DeltasOfMaskedAnimatedSlots)
{
    SetValueArrayMask(*m_Mask, true);
    // Float 0 has a curve but is masked out, so the 77 placed in its start value has to survive
    // both passes.
    m_Mask->m_FloatValues[0] = false;
    m_Start->m_FloatValues[0] = 77;
    for (bool withPose : { false, true })
    {
        SCOPED_TRACE(withPose);
        Deltas deltas(withPose);
        DeltasFromClip(deltas.constant, m_Maps, *m_Mask, *m_Start, *m_Stop, *m_Reference);
        ExpectVector(float4{ 0, 1, 2, 0 }, m_Start->m_PositionValues[0]);
        ExpectVector(float4{ 100, 101, 102, 0 }, m_Stop->m_PositionValues[0]);
        // Curves 0 to 2 give (0, -1, -2) from the pose, or the start (0, 1, 2) when there is none.
        ExpectVector(withPose ? float4{ 0, -1, -2, 0 } : float4{ 0, 1, 2, 0 }, m_Reference->m_PositionValues[0]);
        ExpectVector(float4{ 0, 0, 0, 0 }, m_Start->m_PositionValues[1]); // unmapped: untouched
        ExpectVector(float4{ 3, 4, 5, 6 }, m_Start->m_QuaternionValues[0]); // as stored, not normalised
        ExpectVector(float4{ 0.70710677f, 0, 0, 0.70710677f }, m_Start->m_QuaternionValues[2], 1e-5f);
        ExpectVector(float4{ 0, 0, 0, 1 }, m_Stop->m_QuaternionValues[2], 1e-6f);
        // The fallback reference must be the converted start angles, a quarter turn, and not the
        // raw angles; the pose angles are all zero and give the identity.
        ExpectVector(withPose ? float4{ 0, 0, 0, 1 } : float4{ 0.70710677f, 0, 0, 0.70710677f }, m_Reference->m_QuaternionValues[2], 1e-5f);
        EXPECT_EQ(77.0f, m_Start->m_FloatValues[0]); // masked out
    }
    m_Mask->m_FloatValues[0] = true;
    // Gives float slot 1 a curve, which it lacks in the fixture. Curve 20 stops at 120, and
    // without a pose its reference is its start, 20.
    m_Float[1] = 20;
    Deltas deltas(false);
    FloatDeltasFromClip(deltas.constant, m_Maps, *m_Mask, *m_Start, *m_Stop, *m_Reference);
    EXPECT_EQ(17.0f, m_Start->m_FloatValues[0]);
    EXPECT_EQ(120.0f, m_Stop->m_FloatValues[1]);
    EXPECT_EQ(20.0f, m_Reference->m_FloatValues[1]);
}

TEST_F(ClipValuesTests, OneTransformAndTheRootTransform)
{
    // Cleared so that the scale slot of -1 can be seen to leave it alone: sampling would have
    // written (2, 3, 4).
    m_Output->m_ScaleValues[0] = float4{};
    TransformValuesFromClip(1, 2, -1, *m_Defaults, m_Samples.data(), m_Maps, *m_Output, *m_Mask, true);
    ExpectVector(float4{ 9, 9, 9, 9 }, m_Output->m_PositionValues[1]);
    ExpectVector(float4{ 0.70710677f, 0, 0, 0.70710677f }, m_Output->m_QuaternionValues[2], 1e-5f);
    ExpectVector(float4{}, m_Output->m_ScaleValues[0]);

    SetValueArrayMask(*m_Mask, true);
    Deltas deltas(false);
    xform start, stop, reference;
    // Combines three cases: position 1 has no curve and gives zeros, rotation 0 stops at curves 3
    // to 6 plus 100, and scale 0 stops at curves 14 to 16 plus 100.
    TransformDeltasFromClip(1, 0, 0, deltas.constant, m_Maps, *m_Mask, start, stop, reference);
    EXPECT_TRUE(start.t == float3{} && stop.t == float3{} && reference.t == float3{}); // unmapped position
    ExpectVector(float4{ 103, 104, 105, 106 }, stop.q);
    EXPECT_TRUE(stop.s == (float3{ 114, 115, 116 }));
    m_Mask->m_QuaternionValues[0] = false;
    // Now the rotation has curves but is masked out and the scale has no slot; they must give the
    // identity and ones. Reusing the same three transforms shows that the earlier results are
    // overwritten.
    TransformDeltasFromClip(0, 0, -1, deltas.constant, m_Maps, *m_Mask, start, stop, reference);
    ExpectVector(float4{ 0, 0, 0, 1 }, reference.q);
    EXPECT_TRUE(start.s == (float3{ 1, 1, 1 }));
    EXPECT_TRUE(start.t == (float3{ 0, 1, 2 }));

    // The second time differs only in position x and the first Euler angle, so each difference
    // between the two sampled transforms traces to one changed sample.
    std::vector<float> later = m_Samples;
    later[0] = 10;
    later[11] = 0;
    RootTransformValues root;
    RootTransformFromClip(0, 2, deltas.constant, m_Samples.data(), later.data(), m_Maps, root);
    EXPECT_EQ(1, root.m_HasPosition);
    EXPECT_EQ(1, root.m_HasRotation);
    EXPECT_EQ(1.0f, root.m_X[0].t.x);
    EXPECT_EQ(10.0f, root.m_X[1].t.x);
    // Index 2 is the stop of curve 0, 0 + 100, and index 3 is its start, 0.
    EXPECT_EQ(100.0f, root.m_X[2].t.x);
    EXPECT_EQ(0.0f, root.m_X[3].t.x);
    ExpectVector(float4{ 0.70710677f, 0, 0, 0.70710677f }, root.m_X[0].q, 1e-5f);
    // With the angle at curve 11 set to 0 the later rotation is the identity, while the start at
    // index 3 is still the quarter turn from 90 degrees.
    ExpectVector(float4{ 0, 0, 0, 1 }, root.m_X[1].q, 1e-6f);
    ExpectVector(float4{ 0.70710677f, 0, 0, 0.70710677f }, root.m_X[3].q, 1e-5f);
    EXPECT_TRUE(root.m_X[2].s == (float3{ 1, 1, 1 }));

    // Position slot 1 exists but has no curve, and there is no rotation slot. Both count as
    // absent, and the reused root must be fully reset, with all four transforms equal to a default
    // xform.
    RootTransformFromClip(1, -1, deltas.constant, m_Samples.data(), later.data(), m_Maps, root);
    EXPECT_EQ(0, root.m_HasPosition);
    EXPECT_EQ(0, root.m_HasRotation);
    for (const xform& x : root.m_X)
        EXPECT_TRUE(x == xform());
}
} // namespace
