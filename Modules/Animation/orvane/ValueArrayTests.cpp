// Value arrays: the layouts, the block a constant's array takes (exact for the carving order),
// what each type stores and its initial value, the mask and weight orders, copies of the common
// prefix, masked copies, mask algebra and the copies through an index map.

#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
using namespace orvane;

// Counts sit 16 bytes apart, each slot leaving room for a pointer 8 bytes in: positions at 0,
// quaternions 16, scales 32, floats 48, ints 64, bools 80. The build stops here if a member moves.
static_assert(offsetof(ValueArray, m_PositionCount) == 0 && offsetof(ValueArray, m_PositionValues) == 8);
static_assert(offsetof(ValueArray, m_QuaternionCount) == 16 && offsetof(ValueArray, m_ScaleCount) == 32);
static_assert(offsetof(ValueArray, m_FloatCount) == 48 && offsetof(ValueArray, m_IntCount) == 64);
static_assert(offsetof(ValueArray, m_BoolCount) == 80 && offsetof(ValueArray, m_BoolValues) == 88);
static_assert(offsetof(ValueArrayMask, m_FloatCount) == 48 && offsetof(ValueArrayMask, m_IntCount) == 64);
// The weights swap two slots against the values and the mask: ints at 48, floats at 64. An offset
// taken from one layout therefore picks the wrong storage in the other.
static_assert(offsetof(ValueArrayWeight, m_IntCount) == 48 && offsetof(ValueArrayWeight, m_FloatCount) == 64);


// The recording allocator lives as long as one test, and its count of live blocks must be back at
// zero in TearDown, so a test has to destroy everything it creates.
class ValueArrayTests : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(0, allocator.live) << "every block is freed"; }

    // Entries of the given types, ids 100 + i, indices numbered per storage.
    ValueArrayConstant* MakeConstant(std::initializer_list<uint32_t> types)
    {
        // The type passed here is only a filler, since the loop overwrites every entry.
        ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, uint32_t(types.size()), allocator);
        uint32_t next[10] = {};
        uint32_t i = 0;
        for (uint32_t type : types)
        {
            // A trigger takes its index from the bool counter, so a bool followed by a trigger get
            // indices 0 and 1 of the same storage. A type number of 10 or more gets index 0
            // instead of reading past the counters.
            const uint32_t storage = type == kTriggerType ? uint32_t(kBoolType) : type;
            constant->m_ValueArray[i] = ValueConstant{100 + i, type, storage < 10 ? next[storage]++ : 0};
            ++i;
        }
        return constant;
    }

    RecordingAllocator allocator;
};

TEST_F(ValueArrayTests, TheBlockIsExactForTheCarvingOrderAndHoldsTheInitialValues)
{
    ValueArrayConstant* constant = MakeConstant({kScaleType, kFloatType, kPositionType, kBoolType, kIntType, kQuaternionType, kFloatType, kTriggerType});
    // Drops what making the constant recorded, so that sizes[0] and alignments[0] belong to the
    // value array.
    allocator.sizes.clear();
    allocator.alignments.clear();
    ValueArray* array = CreateValueArray(*constant, allocator);
    ASSERT_EQ(1u, allocator.sizes.size());
    // Header 96, three four-float vectors 48, two floats 8, one int 4 and two bools 2 make 158
    // bytes. Carving from the widest alignment to the narrowest leaves no padding between the
    // arrays.
    EXPECT_EQ(96u + 16 * 3 + 4 * 2 + 4 + 2, allocator.sizes[0]);
    EXPECT_EQ(64u, allocator.alignments[0]);
    const char* block = reinterpret_cast<const char*>(array);
    EXPECT_EQ(block + 96, reinterpret_cast<const char*>(array->m_PositionValues.Get()));
    // The bools are carved last and end exactly at the end of the block, so there is no tail
    // padding either.
    EXPECT_EQ(block + allocator.sizes[0], reinterpret_cast<const char*>(array->m_BoolValues.Get() + array->m_BoolCount));
    EXPECT_EQ(2u, array->m_FloatCount);
    // One bool and one trigger.
    EXPECT_EQ(2u, array->m_BoolCount);
    // A new scale is one in x, y and z but zero in w, while a new rotation is the identity with w
    // one; zero-filling the block would give neither.
    const float4 scale = array->m_ScaleValues[0];
    EXPECT_EQ(1.0f, scale.x);
    EXPECT_EQ(1.0f, scale.z);
    EXPECT_EQ(0.0f, scale.w);
    const float4 rotation = array->m_QuaternionValues[0];
    EXPECT_EQ(0.0f, rotation.x);
    EXPECT_EQ(1.0f, rotation.w);
    EXPECT_EQ(0.0f, array->m_PositionValues[0].w);
    EXPECT_FALSE(array->m_BoolValues[1]);
    DestroyValueArray(array, allocator);

    ValueArray* floats = CreateFloatValueArray(*constant, allocator);
    EXPECT_EQ(2u, floats->m_FloatCount);
    EXPECT_EQ(0u, floats->m_PositionCount);
    EXPECT_TRUE(floats->m_PositionValues.IsNull());
    // The full 96-byte header stays even when only the two floats are carved: 96 + 8 = 104. The
    // constant's other six entries add nothing.
    EXPECT_EQ(96u + 8, allocator.sizes.back());
    DestroyValueArray(floats, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTests, BoolsTriggersAndTypesWithoutStorage)
{
    // Types 2 and 5 have no array in the value layout, so they must raise neither a count nor the
    // size.
    ValueArrayConstant* constant = MakeConstant({kBoolType, kTriggerType, 2, 5});
    ValueArray* array = CreateValueArray(*constant, allocator);
    EXPECT_EQ(2u, array->m_BoolCount);
    for (uint32_t count : {array->m_PositionCount, array->m_QuaternionCount, array->m_ScaleCount, array->m_FloatCount, array->m_IntCount})
        EXPECT_EQ(0u, count);
    EXPECT_TRUE(array->m_FloatValues.IsNull());
    // Only the bool and the trigger add to the header, one byte each.
    EXPECT_EQ(96u + 2, GetValueArraySize(*constant));
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    for (uint32_t count : {mask->m_PositionCount, mask->m_QuaternionCount, mask->m_ScaleCount, mask->m_FloatCount, mask->m_IntCount})
        EXPECT_EQ(0u, count);
    // Every count in this mask is zero, so the call must cope with having no entry to set.
    SetValueArrayMask(*mask, true);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(array, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTests, WeightsCountIntsBeforeFloatsAndClear)
{
    ValueArrayConstant* constant = MakeConstant({kFloatType, kIntType, kIntType, kPositionType});
    ValueArrayWeight* weight = CreateValueArrayWeight(*constant, allocator);
    EXPECT_EQ(2u, weight->m_IntCount);
    EXPECT_EQ(1u, weight->m_FloatCount);
    // A position takes one weight, not one per component, which is why the float weights start a
    // single element after it.
    EXPECT_EQ(1u, weight->m_PositionCount);
    // One block: positions, then floats, then ints.
    EXPECT_EQ(weight->m_PositionValues.Get() + 1, weight->m_FloatValues.Get());
    EXPECT_EQ(weight->m_FloatValues.Get() + 1, weight->m_IntValues.Get());
    // Weights of int entries are floats too. The nonzero value makes the clearing below visible.
    weight->m_IntValues[1] = 0.5f;
    ClearValueArrayWeight(*weight);
    EXPECT_EQ(0.0f, weight->m_IntValues[1]);
    DestroyValueArrayWeight(weight, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTests, CopiesTakeTheCommonPrefixOrTheMaskedEntries)
{
    ValueArrayConstant* big = MakeConstant({kFloatType, kFloatType, kFloatType, kBoolType, kPositionType});
    ValueArrayConstant* small = MakeConstant({kFloatType, kBoolType, kBoolType});
    ValueArray* source = CreateValueArray(*big, allocator);
    ValueArray* destination = CreateValueArray(*small, allocator);
    source->m_FloatValues[0] = 7.0f;
    source->m_FloatValues[1] = 8.0f;
    source->m_BoolValues[0] = true;
    // The prefix is taken per storage, not over the entry list: floats min(3, 1) = 1, bools min(1,
    // 2) = 1, positions min(1, 0) = 0.
    CopyValueArray(*source, *destination);
    EXPECT_EQ(7.0f, destination->m_FloatValues[0]);
    EXPECT_TRUE(destination->m_BoolValues[0]);
    // Lies past the source's single bool, so it keeps its initial false.
    EXPECT_FALSE(destination->m_BoolValues[1]);

    ValueArray* target = CreateValueArray(*big, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*big, allocator);
    // The other entries are left as created and must read as false: float 0 stays at its initial 0
    // below although the source holds 7.
    mask->m_FloatValues[1] = true;
    CopyValueArrayMasked(*source, *target, *mask);
    EXPECT_EQ(0.0f, target->m_FloatValues[0]);
    EXPECT_EQ(8.0f, target->m_FloatValues[1]);
    // Bools have no mask: left alone.
    EXPECT_FALSE(target->m_BoolValues[0]);

    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(target, allocator);
    DestroyValueArray(destination, allocator);
    DestroyValueArray(source, allocator);
    DestroyValueArrayConstant(small, allocator);
    DestroyValueArrayConstant(big, allocator);
}

TEST_F(ValueArrayTests, MaskAlgebra)
{
    ValueArrayConstant* constant = MakeConstant({kFloatType, kFloatType, kIntType, kScaleType});
    ValueArrayMask* a = CreateValueArrayMask(*constant, allocator);
    ValueArrayMask* b = CreateValueArrayMask(*constant, allocator);
    a->m_FloatValues[0] = true;
    a->m_IntValues[0] = true;
    b->m_FloatValues[1] = true;
    b->m_IntValues[0] = true;
    // The second argument is the destination. With a = {float 0, int 0} and b = {float 1, int 0},
    // b becomes {float 0, float 1, int 0}.
    OrValueArrayMask(*a, *b);
    EXPECT_TRUE(b->m_FloatValues[0] && b->m_FloatValues[1] && b->m_IntValues[0]);
    // Float 1 is not in a, so b falls back to {float 0, int 0}.
    AndValueArrayMask(*a, *b);
    EXPECT_TRUE(b->m_FloatValues[0]);
    EXPECT_FALSE(b->m_FloatValues[1]);
    // Flips every storage, including the scale entry that neither mask had set; b is now {float 1,
    // scale 0}.
    InvertValueArrayMask(*b);
    EXPECT_FALSE(b->m_FloatValues[0]);
    EXPECT_TRUE(b->m_FloatValues[1]);
    EXPECT_TRUE(b->m_ScaleValues[0]);
    // The float variants touch the float entries alone, so the scale bit survives.
    ClearFloatMask(*b);
    EXPECT_FALSE(b->m_FloatValues[1]);
    EXPECT_TRUE(b->m_ScaleValues[0]);
    CopyFloatMask(*a, *b);
    EXPECT_TRUE(b->m_FloatValues[0]);
    // The floats of b already equal those of a after the copy, so this leaves them as they are.
    OrFloatMask(*a, *b);
    // The whole-mask copy also overwrites the scale bit left from the inversion with a's false.
    CopyValueArrayMask(*a, *b);
    EXPECT_FALSE(b->m_ScaleValues[0]);
    SetFloatMask(*b, true);
    EXPECT_TRUE(b->m_FloatValues[1]);
    ClearValueArrayMask(*b);
    EXPECT_FALSE(b->m_FloatValues[0] || b->m_IntValues[0]);
    DestroyValueArrayMask(a, allocator);
    DestroyValueArrayMask(b, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTests, MapCopiesSkipMissingAndMismatchedEntries)
{
    ValueArrayConstant* from = MakeConstant({kFloatType, kIntType, kPositionType});
    ValueArrayConstant* to = MakeConstant({kPositionType, kFloatType, kFloatType, kFloatType});
    ValueArray* source = CreateValueArray(*from, allocator);
    ValueArray* destination = CreateValueArray(*to, allocator);
    source->m_FloatValues[0] = 3.0f;
    source->m_IntValues[0] = 9;
    source->m_PositionValues[0] = float4{1, 2, 3, 4};
    // Values other than the initial 0 tell an entry that was skipped from one that was reset.
    destination->m_FloatValues[1] = -1.0f;
    destination->m_FloatValues[2] = -2.0f;
    // Pull: destination entry k from source entry map[k].
    const int32_t pull[] = {2, 0, -1, 1};
    // Entry 0 pulls the position from source entry 2, entry 1 pulls the float 3 from entry 0,
    // entry 2 has no source, and entry 3 meets the int in entry 1, whose type differs.
    CopyValuesFromMap(*from, *source, *to, *destination, pull);
    EXPECT_EQ(3.0f, destination->m_PositionValues[0].z);
    EXPECT_EQ(3.0f, destination->m_FloatValues[0]);
    EXPECT_EQ(-1.0f, destination->m_FloatValues[1]); // -1: unchanged
    EXPECT_EQ(-2.0f, destination->m_FloatValues[2]); // an int into a float: unchanged
    // Push: source entry k into destination entry map[k].
    source->m_FloatValues[0] = 5.0f;
    // Source entry 0 goes to destination entry 3, which is float index 2 because entry 0 there is
    // the position. The int is aimed at a float, and 7 lies past the four destination entries.
    const int32_t push[] = {3, 1, 7};
    CopyValuesToMap(*from, *source, *to, *destination, push);
    EXPECT_EQ(5.0f, destination->m_FloatValues[2]);
    DestroyValueArray(destination, allocator);
    DestroyValueArray(source, allocator);
    DestroyValueArrayConstant(to, allocator);
    DestroyValueArrayConstant(from, allocator);
}

TEST_F(ValueArrayTests, ConstantsFindTheLowestIndexAndClone)
{
    // A null constant is accepted and contains no ID.
    EXPECT_EQ(-1, FindValueIndex(nullptr, 5));
    // A fresh constant gives each entry the requested type and its own position as index, which is
    // right only while all entries share one type.
    ValueArrayConstant* constant = CreateValueArrayConstant(kIntType, 4, allocator);
    EXPECT_EQ(2u, constant->m_ValueArray[2].m_Index);
    EXPECT_EQ(uint32_t(kIntType), constant->m_ValueArray[3].m_Type);
    constant->m_ValueArray[1].m_ID = 42;
    // A duplicate ID on purpose: the search must return entry 1, not entry 3.
    constant->m_ValueArray[3].m_ID = 42;
    EXPECT_EQ(1, FindValueIndex(constant, 42));
    // No ID was written to entry 0, so this match shows that fresh entries start with ID 0.
    EXPECT_EQ(0, FindValueIndex(constant, 0));
    EXPECT_EQ(-1, FindValueIndex(constant, 7));
    // A count below the source's keeps the leading entries, so the ID 42 at entry 1 comes along
    // and the one at entry 3 does not.
    ValueArrayConstant* clone = CloneValueArrayConstant(*constant, 2, allocator);
    EXPECT_EQ(2u, clone->m_Count);
    EXPECT_EQ(42u, clone->m_ValueArray[1].m_ID);
    ValueArrayConstant empty;
    // A count of zero leaves the pointer null. Nothing is destroyed for this constant, yet
    // TearDown still expects no live block.
    InitValueArrayConstant(empty, kFloatType, 0, allocator);
    EXPECT_TRUE(empty.m_ValueArray.IsNull());
    DestroyValueArrayConstant(clone, allocator);
    DestroyValueArrayConstant(constant, allocator);
}
} // namespace
