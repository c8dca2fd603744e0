// Value array kernels over a small set (one transform's three channels, two floats, two ints):
// masked-out elements untouched, accumulation with sign alignment and the int winner, completion
// with and without defaults, override and additive layer blends at their edge weights, the int
// threshold, reference subtraction and weighted differences, the float-only and per-binding
// forms, and the quaternion helpers against the rotation they stand for.

#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace orvane;

float4 Scale4(const float4& q, float s)
{
    return float4{q.x * s, q.y * s, q.z * s, q.w * s};
}

// Compares representation, not value: 0 and -0 differ here although == calls them equal. It suits
// results that must be copied or left untouched, while ExpectNear suits computed ones.
bool SameBits(const float4& a, const float4& b)
{
    return std::memcmp(&a, &b, sizeof(float4)) == 0;
}

void ExpectNear(const float4& expected, const float4& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// Gives each test fresh arrays, masks and weights built from one layout, so an index is valid
// across them. The tests rely on masks that start false.
class ValueArrayBlendTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        constant = CreateValueArrayConstant(kFloatType, 7, heap);
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kFloatType, kIntType, kIntType};
        // Indices count within each kind, which is why the second float and the second int have
        // index 1 while the first of each kind has 0.
        const uint32_t indices[] = {0, 0, 0, 0, 1, 0, 1};
        // Fills the seven entries before anything is created from the constant, because the
        // arrays, masks and weights take their layout from it.
        for (uint32_t i = 0; i < 7; ++i)
            constant->m_ValueArray[i] = ValueConstant{i, types[i], indices[i]};
        for (ValueArray*& array : arrays)
            array = CreateValueArray(*constant, heap);
        for (ValueArrayMask*& mask : masks)
            mask = CreateValueArrayMask(*constant, heap);
        weights = CreateValueArrayWeight(*constant, heap);
    }
    void TearDown() override
    {
        // Released in reverse order of dependence: what was built from the constant goes first,
        // the constant last. The heap is a member and so outlives this call.
        for (ValueArray* array : arrays)
            DestroyValueArray(array, heap);
        for (ValueArrayMask* mask : masks)
            DestroyValueArrayMask(mask, heap);
        DestroyValueArrayWeight(weights, heap);
        DestroyValueArrayConstant(constant, heap);
    }

    // Names for the usual roles. Base is simply the third array, and the binding test uses it as a
    // second destination.
    ValueArray& Source() { return *arrays[0]; }
    ValueArray& Destination() { return *arrays[1]; }
    ValueArray& Base() { return *arrays[2]; }
    ValueArrayMask& SourceMask() { return *masks[0]; }
    ValueArrayMask& DestinationMask() { return *masks[1]; }

    memory::HeapAllocator heap{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    ValueArray* arrays[3] = {};
    ValueArrayMask* masks[2] = {};
    ValueArrayWeight* weights = nullptr;
};

TEST_F(ValueArrayBlendTests, AClearSourceMaskLeavesEverythingExactly)
{
    Destination().m_FloatValues[0] = 3.0f;
    Destination().m_PositionValues[0] = float4{1, 2, 3, 4};
    weights->m_FloatValues[0] = 0.25f;
    Source().m_FloatValues[0] = 9.0f;
    // Full weight makes a missed mask test visible: either call would replace the 3 if it ignored
    // the clear source mask. The stored weight of 0.25 must survive too, as the reset on first
    // contribution belongs to masked elements.
    ValueArrayAccumulate(Source(), SourceMask(), Destination(), DestinationMask(), *weights, 1.0f);
    ValueArrayLayerBlend(Base(), Source(), SourceMask(), false, Destination(), DestinationMask(), 1.0f);
    EXPECT_EQ(3.0f, Destination().m_FloatValues[0]);
    EXPECT_EQ(0.25f, weights->m_FloatValues[0]);
    EXPECT_FALSE(DestinationMask().m_FloatValues[0]);
    EXPECT_TRUE(SameBits(float4{1, 2, 3, 4}, Destination().m_PositionValues[0]));
}

TEST_F(ValueArrayBlendTests, AccumulationAlignsQuaternionsAndTheHeavierIntWins)
{
    SetValueArrayMask(SourceMask(), true);
    // A unit quaternion, so that two halves on one side sum to q itself and the check needs no
    // completion step.
    const float4 q = QuaternionNormalize(float4{0.2f, 0.3f, 0.1f, 0.9f});
    Source().m_QuaternionValues[0] = q;
    Source().m_IntValues[0] = 5;
    Source().m_FloatValues[1] = 2.0f;
    // The destination mask is still false, so this call starts the sums from zero: the float
    // becomes 1 and the int becomes 5 with weight 0.5.
    ValueArrayAccumulate(Source(), SourceMask(), Destination(), DestinationMask(), *weights, 0.5f);
    Source().m_QuaternionValues[0] = Scale4(q, -1.0f);
    Source().m_IntValues[0] = 7;
    Source().m_FloatValues[1] = 4.0f;
    ValueArrayAccumulate(Source(), SourceMask(), Destination(), DestinationMask(), *weights, 0.5f);
    // q and -q add up on one side.
    ExpectNear(q, Destination().m_QuaternionValues[0]);
    // Equal weights: the first int stays.
    EXPECT_EQ(5, Destination().m_IntValues[0]);
    // An int's weight stays at the largest input, 0.5, whereas the float's weight below has summed
    // to 1. The float value is 2 * 0.5 + 4 * 0.5 = 3.
    EXPECT_EQ(0.5f, weights->m_IntValues[0]);
    EXPECT_EQ(3.0f, Destination().m_FloatValues[1]);
    EXPECT_EQ(1.0f, weights->m_FloatValues[1]);
    Source().m_IntValues[0] = 9;
    // 0.6 beats the stored 0.5, so the third value takes over.
    ValueArrayAccumulate(Source(), SourceMask(), Destination(), DestinationMask(), *weights, 0.6f);
    EXPECT_EQ(9, Destination().m_IntValues[0]);
}

TEST_F(ValueArrayBlendTests, CompletionWithoutDefaultsNormalisesQuaternionsOnly)
{
    // Mask and weights are set by hand to stand for a finished accumulation, which tests
    // completion apart from it.
    SetValueArrayMask(DestinationMask(), true);
    Destination().m_QuaternionValues[0] = float4{0, 0, 0, 2};
    Destination().m_PositionValues[0] = float4{1, 1, 1, 1};
    Destination().m_FloatValues[0] = 0.5f;
    // Weights below 1 show that a null defaults adds nothing, rather than the fill being skipped
    // because the weight was already full.
    weights->m_PositionValues[0] = 0.5f;
    weights->m_FloatValues[0] = 0.5f;
    ValueArrayCompleteWithDefault(nullptr, DestinationMask(), *weights, Destination());
    ExpectNear(float4{0, 0, 0, 1}, Destination().m_QuaternionValues[0]);
    EXPECT_TRUE(SameBits(float4{1, 1, 1, 1}, Destination().m_PositionValues[0]));
    EXPECT_EQ(0.5f, Destination().m_FloatValues[0]);
    // With defaults the missing weight is filled from them.
    Base().m_PositionValues[0] = float4{4, 4, 4, 4};
    Base().m_FloatValues[0] = 2.0f;
    // The position becomes 1 + 4 * 0.5 = 3 and the float 0.5 + 2 * 0.5 = 1.5. The first call left
    // both unchanged, so they can be reused here.
    ValueArrayCompleteWithDefault(&Base(), DestinationMask(), *weights, Destination());
    ExpectNear(float4{3, 3, 3, 3}, Destination().m_PositionValues[0]);
    EXPECT_EQ(1.5f, Destination().m_FloatValues[0]);
}

TEST_F(ValueArrayBlendTests, OverrideAndAdditiveLayersAtTheirEdgeWeights)
{
    SetValueArrayMask(SourceMask(), true);
    // Its squared length is 0.95, not 1, so a normalisation at full weight would change the bits
    // and fail the comparison.
    const float4 source{0.1f, 0.2f, 0.3f, 0.9f};
    Source().m_QuaternionValues[0] = source;
    // One third has no exact float form. Blending it from a base of 10 by subtracting and adding
    // back could lose low bits, which the bitwise check would catch.
    Source().m_PositionValues[0] = float4{1.0f / 3.0f, 2, 3, 4};
    Base().m_PositionValues[0] = float4{10, 10, 10, 10};
    Source().m_FloatValues[0] = 6.0f;
    Base().m_FloatValues[0] = 2.0f;
    // w = 1: the layer's values bit for bit.
    ValueArrayLayerBlend(Base(), Source(), SourceMask(), false, Destination(), DestinationMask(), 1.0f);
    EXPECT_TRUE(SameBits(source, Destination().m_QuaternionValues[0]));
    EXPECT_TRUE(SameBits(Source().m_PositionValues[0], Destination().m_PositionValues[0]));
    EXPECT_TRUE(DestinationMask().m_PositionValues[0]);
    // w = 0: what was there before (the base where nothing was written).
    ClearValueArrayMask(DestinationMask());
    ValueArrayLayerBlend(Base(), Source(), SourceMask(), false, Destination(), DestinationMask(), 0.0f);
    EXPECT_TRUE(SameBits(float4{10, 10, 10, 10}, Destination().m_PositionValues[0]));
    EXPECT_EQ(2.0f, Destination().m_FloatValues[0]);
    // Additive at w = 0: prev, or -prev (the same rotation) when src.w < 0.
    const float4 previous = QuaternionNormalize(float4{0.3f, 0.1f, 0.0f, 0.8f});
    for (float sign : {1.0f, -1.0f})
    {
        // The rotation's mask is already set by the call above, so this value serves as previous
        // in place of the base.
        Destination().m_QuaternionValues[0] = previous;
        Source().m_QuaternionValues[0] = float4{0.5f, 0.5f, 0.5f, 0.5f * sign};
        ValueArrayLayerBlend(Base(), Source(), SourceMask(), true, Destination(), DestinationMask(), 0.0f);
        ExpectNear(Scale4(previous, sign), Destination().m_QuaternionValues[0]);
    }
    // Additive floats and positions add the weighted layer.
    Destination().m_FloatValues[0] = 1.0f;
    ValueArrayLayerBlend(Base(), Source(), SourceMask(), true, Destination(), DestinationMask(), 0.5f);
    // 1 + 6 * 0.5 = 4. Starting from the base value 2 would give 5, so this also shows that the
    // written destination is used.
    EXPECT_EQ(4.0f, Destination().m_FloatValues[0]);
}

TEST_F(ValueArrayBlendTests, IntsTakeTheLayerOnlyAboveHalfWeight)
{
    SourceMask().m_IntValues[0] = true;
    Source().m_IntValues[0] = 8;
    Base().m_IntValues[0] = 3;
    // Exactly half is not above the threshold, so the base value 3 is written and the mask stays
    // false.
    ValueArrayLayerBlend(Base(), Source(), SourceMask(), false, Destination(), DestinationMask(), 0.5f);
    EXPECT_EQ(3, Destination().m_IntValues[0]);
    EXPECT_FALSE(DestinationMask().m_IntValues[0]);
    // Passing additive as true shows that ints ignore it: the result is 8, not a sum with the
    // base's 3.
    ValueArrayLayerBlend(Base(), Source(), SourceMask(), true, Destination(), DestinationMask(), 0.51f);
    EXPECT_EQ(8, Destination().m_IntValues[0]);
    EXPECT_TRUE(DestinationMask().m_IntValues[0]);
}

TEST_F(ValueArrayBlendTests, ReferencesAndDifferences)
{
    SetValueArrayMask(SourceMask(), true);
    const float4 reference = QuaternionNormalize(float4{0, 0.3826834f, 0, 0.9238795f});
    // Built as reference * delta, so subtracting the reference must give the delta back. Swapping
    // the factors in the kernel would give a different rotation.
    const float4 pose = QuaternionMultiply(reference, QuaternionNormalize(float4{0.2f, 0, 0, 0.98f}));
    Base().m_QuaternionValues[0] = reference;
    Base().m_FloatValues[1] = 1.5f;
    Destination().m_QuaternionValues[0] = pose;
    Destination().m_FloatValues[1] = 4.0f;
    ValueArraySubtractReference(Base(), SourceMask(), Destination());
    ExpectNear(QuaternionNormalize(float4{0.2f, 0, 0, 0.98f}), Destination().m_QuaternionValues[0], 1e-5f);
    // 4 - 1.5 = 2.5, the float counterpart of the rotation above.
    EXPECT_EQ(2.5f, Destination().m_FloatValues[1]);
    // No difference, or none of it: the value stays.
    Destination().m_QuaternionValues[0] = reference;
    // The same array as a and b makes conj(b) * a the identity, so even full weight leaves the
    // rotation in place.
    ValueArrayAddWeightedDifference(Base(), Base(), SourceMask(), Destination(), 1.0f);
    ExpectNear(reference, Destination().m_QuaternionValues[0], 1e-6f);
    // The whole difference from the reference to the pose, added to the reference: the pose.
    Source().m_QuaternionValues[0] = pose;
    // Source minus Base is the delta used to build the pose, and the destination still holds the
    // reference, so the two multiply back to the pose.
    ValueArrayAddWeightedDifference(Source(), Base(), SourceMask(), Destination(), 1.0f);
    ExpectNear(pose, Destination().m_QuaternionValues[0], 1e-5f);
    // The float-only forms do the float pass alone.
    Destination().m_PositionValues[0] = float4{1, 1, 1, 1};
    Base().m_PositionValues[0] = float4{1, 1, 1, 1};
    // The position's mask is set and its reference equals its value, so a whole-array subtraction
    // would leave zero. An unchanged 1 shows that the float form skips it.
    ValueArraySubtractReferenceFloats(Base(), SourceMask(), Destination());
    EXPECT_TRUE(SameBits(float4{1, 1, 1, 1}, Destination().m_PositionValues[0]));
}

TEST_F(ValueArrayBlendTests, BindingKernelsSkipAbsentChannels)
{
    // m_QIndex is not assigned below, so the test relies on a new TQSIndex marking its channels
    // absent.
    TQSIndex tqs;
    tqs.m_TIndex = 0;
    tqs.m_SIndex = 0; // the rotation is absent
    Source().m_PositionValues[0] = float4{1, 2, 3, 0};
    Source().m_QuaternionValues[0] = float4{0.5f, 0.5f, 0.5f, 0.5f};
    Source().m_ScaleValues[0] = float4{2, 2, 2, 0};
    BindingCopy(tqs, Source(), Destination());
    EXPECT_TRUE(SameBits(float4{1, 2, 3, 0}, Destination().m_PositionValues[0]));
    // The source rotation is (0.5, 0.5, 0.5, 0.5). The destination still holds the identity it was
    // created with, which shows that the copy skipped it.
    EXPECT_TRUE(SameBits(float4{0, 0, 0, 1}, Destination().m_QuaternionValues[0]));
    BindingMaskSet(tqs, SourceMask(), true);
    EXPECT_FALSE(SourceMask().m_QuaternionValues[0]);
    // Works on the third array because Destination already holds the copied values. Its mask is
    // clear, so the scale starts from zero and becomes 2 * 0.25 = 0.5.
    BindingAccumulate(tqs, Source(), SourceMask(), *arrays[2], DestinationMask(), *weights, 0.25f);
    EXPECT_EQ(0.5f, arrays[2]->m_ScaleValues[0].x);
    // The copy has to come before the clear, since both read or write the source mask. The two
    // checks then show that the masks are separate.
    BindingMaskCopy(tqs, SourceMask(), DestinationMask());
    BindingMaskClear(tqs, SourceMask());
    EXPECT_FALSE(SourceMask().m_PositionValues[0]);
    EXPECT_TRUE(DestinationMask().m_PositionValues[0]);
    // The rotation of x is not set. With that channel absent, the kernels do not read it.
    xform x;
    x.t = float3{1, 2, 3, 0};
    x.s = float3{2, 2, 2, 0};
    // The position and scale match those of x, so each lane gives a positive zero and the bitwise
    // comparison holds.
    BindingSubtractXform(tqs, x, Destination());
    EXPECT_TRUE(SameBits(float4{0, 0, 0, 0}, Destination().m_PositionValues[0]));
    xform y;
    // From zero, half of the difference between (1, 2, 3, 0) and the default translation of y,
    // which is zero, gives (0.5, 1, 1.5, 0).
    BindingAddXformDifference(tqs, x, y, Destination(), 0.5f);
    ExpectNear(float4{0.5f, 1.0f, 1.5f, 0.0f}, Destination().m_PositionValues[0]);
}
} // namespace
