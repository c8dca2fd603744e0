/*
 * Packs small hand-computed arrays, then checks the exact stored bits, the chosen bit size and the
 * values that come back. Float, integer and quaternion vectors are each packed and unpacked in
 * turn, and their public fields are altered directly to imitate a damaged file, which unpacking
 * has to refuse. Several tests repack one vector, so packing must also replace the previous
 * contents. The last test passes a compressed mesh through the serialiser and checks the table of
 * bit sizes by compression level.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PackedBitVectorTests, FloatsQuantiseToTheRange)
{
    PackedFloatVector vector;
    const float values[3] = { 0.0f, 0.5f, 1.0f };
    // Two bits give the steps 0 to 3 over the range 0 to 1: 0.5 x 3 = 1.5 is stored as 2 and comes
    // back as 2 / 3. The three values take 6 bits, hence one byte.
    vector.PackFloats(values, 1, 4, 3, 2, false);
    EXPECT_EQ(3u, vector.m_NumItems);
    EXPECT_EQ(2, vector.m_BitSize);
    ASSERT_EQ(1u, vector.m_Data.size());
    // 0, 2, 3 at bits 0-1, 2-3, 4-5.
    EXPECT_EQ(0b111000, vector.m_Data[0]);
    float unpacked[3] = {};
    ASSERT_TRUE(vector.UnpackFloats(unpacked, 1, 4));
    EXPECT_EQ(0.0f, unpacked[0]);
    EXPECT_FLOAT_EQ(0.6666667f, unpacked[1]);
    EXPECT_EQ(1.0f, unpacked[2]);
}

TEST(PackedBitVectorTests, ValuesThatAreNotNumbersPackAsTheStart)
{
    PackedFloatVector vector;
    // The NaN must stay out of the minimum and maximum too: 1 and 3 come back exactly only if the
    // range runs from 1 to 3.
    const float values[3] = { 1.0f, std::nanf(""), 3.0f };
    vector.PackFloats(values, 1, 4, 3, 6, false);
    float unpacked[3] = {};
    ASSERT_TRUE(vector.UnpackFloats(unpacked, 1, 4));
    EXPECT_EQ(1.0f, unpacked[0]);
    EXPECT_EQ(1.0f, unpacked[1]);
    EXPECT_EQ(3.0f, unpacked[2]);
}

TEST(PackedBitVectorTests, EqualValuesTakeNoBits)
{
    PackedFloatVector vector;
    const float values[4] = { 2.5f, 2.5f, 2.5f, 2.5f };
    // Bit size 0 wins over both the 16 bits asked for and the adjustment. With no bytes stored,
    // unpacking has only m_Start to return, so it must still succeed on an empty array.
    vector.PackFloats(values, 2, 8, 2, 16, true);
    EXPECT_EQ(0, vector.m_BitSize);
    EXPECT_TRUE(vector.m_Data.empty());
    float unpacked[4] = {};
    ASSERT_TRUE(vector.UnpackFloats(unpacked, 2, 8));
    for (float value : unpacked)
        EXPECT_EQ(2.5f, value);
}

TEST(PackedBitVectorTests, AdjustedBitSizeGrowsWithTheRangeUpTo24)
{
    PackedFloatVector vector;
    const float values[2] = { -1.0f, 4.0f };
    // The range is 5 and ceil(log2(5)) = 3, so 8 bits become 11. From 23 the same step would give
    // 26, which the limit holds at 24.
    vector.PackFloats(values, 2, 8, 1, 8, true);
    EXPECT_EQ(11, vector.m_BitSize);
    vector.PackFloats(values, 2, 8, 1, 23, true);
    EXPECT_EQ(24, vector.m_BitSize);
    // An infinite range: every bit, and the finite value packs as the start.
    const float unbounded[2] = { 1.0f, INFINITY };
    vector.PackFloats(unbounded, 2, 8, 1, 2, true);
    EXPECT_EQ(24, vector.m_BitSize);
}

TEST(PackedBitVectorTests, FloatsUnpackFromAnItemIntoStridedChunks)
{
    std::vector<float> values;
    for (int i = 0; i < 12; ++i)
        values.push_back(float(i));
    PackedFloatVector vector;
    // A stride of 12 bytes is three floats, so the chunks are tightly packed here. At 16 bits the
    // step is 11 / 65535, about 0.00017, well inside the tolerance below.
    vector.PackFloats(values.data(), 3, 12, 4, 16, false);
    // Items 6 to 11 as two chunks of three, one every four floats.
    float destination[8] = {};
    // The stride is in bytes, 16 for four floats, while the first item counts floats. The second
    // chunk therefore starts at destination[4].
    ASSERT_TRUE(vector.UnpackFloats(destination, 3, 16, 6, 2));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(6.0f + i, destination[i], 1e-3f);
        EXPECT_NEAR(9.0f + i, destination[4 + i], 1e-3f);
    }
    // The gap between chunks belongs to the caller and must keep its old value.
    EXPECT_EQ(0.0f, destination[3]);
}

TEST(PackedBitVectorTests, UnpackingPastTheItemsOrBytesReadsNothing)
{
    PackedFloatVector floats;
    const float values[4] = { 0, 1, 2, 3 };
    floats.PackFloats(values, 1, 4, 4, 8, false);
    float destination[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    // Items 2, 3 and 4 are asked for, but the last item is 3.
    EXPECT_FALSE(floats.UnpackFloats(destination, 1, 4, 2, 3));
    // Four items at 8 bits need 4 bytes, so cutting the array to 3 makes even a read of the
    // vector's own item count fail.
    floats.m_Data.resize_uninitialized(3);
    EXPECT_FALSE(floats.UnpackFloats(destination, 1, 4));
    // A request for 0 chunks reads no item, so the refusal has to come from the bit size, which is
    // above the limit of 24.
    floats.m_BitSize = 25;
    EXPECT_FALSE(floats.UnpackFloats(destination, 1, 4, 0, 0));
    // The sentinel 9 shows that the refused calls wrote nothing to the first element, not even the
    // items that were present.
    EXPECT_EQ(9.0f, destination[0]);

    PackedIntVector ints;
    const uint32_t small[3] = { 1, 2, 3 };
    ints.PackInts(small, 3);
    // The largest value, 3, needs 2 bits, so three values fill one byte; 100 values would need 25
    // bytes.
    ints.m_NumItems = 100;
    uint32_t out[3] = {};
    EXPECT_FALSE(ints.UnpackInts(out));
    ints.m_NumItems = 3;
    ints.m_BitSize = 33;
    EXPECT_FALSE(ints.UnpackInts(out));
}

TEST(PackedBitVectorTests, IntsPackAtTheBitsOfTheLargest)
{
    PackedIntVector vector;
    const uint32_t values[3] = { 0, 5, 2 };
    // The largest value, 5, needs 3 bits, and 9 bits round up to 2 bytes. The 5 lands at bits 3-5
    // (40) and the 2 at bits 6-8 (128), giving 168 in byte 0. The last value straddles the byte
    // boundary, with its zero top bit in byte 1.
    vector.PackInts(values, 3);
    EXPECT_EQ(3, vector.m_BitSize);
    ASSERT_EQ(2u, vector.m_Data.size());
    EXPECT_EQ(0b10101000, vector.m_Data[0]);
    EXPECT_EQ(0b00000000, vector.m_Data[1]);
    uint32_t unpacked[3] = {};
    ASSERT_TRUE(vector.UnpackInts(unpacked));
    EXPECT_EQ(5u, unpacked[1]);
    EXPECT_EQ(2u, unpacked[2]);

    const uint16_t indices[4] = { 65535, 0, 1, 40000 };
    vector.PackInts(indices, 4);
    EXPECT_EQ(16, vector.m_BitSize);
    uint16_t wide[4] = {};
    ASSERT_TRUE(vector.UnpackInts(wide));
    EXPECT_EQ(65535, wide[0]);
    EXPECT_EQ(40000, wide[3]);

    // The full 32-bit width is an edge case: a mask built by shifting a 32-bit one by 32 would be
    // undefined in C++.
    const uint32_t large[2] = { 0xFFFFFFFFu, 7 };
    vector.PackInts(large, 2);
    EXPECT_EQ(32, vector.m_BitSize);
    uint32_t full[2] = {};
    ASSERT_TRUE(vector.UnpackInts(full));
    EXPECT_EQ(0xFFFFFFFFu, full[0]);
    EXPECT_EQ(7u, full[1]);

    // With a count of 0 the array is not consulted, and the fields of the previous packing must be
    // reset.
    vector.PackInts(large, 0);
    EXPECT_EQ(0, vector.m_BitSize);
    EXPECT_EQ(0u, vector.m_NumItems);
}

TEST(PackedBitVectorTests, QuaternionsKeepTheirLargestComponentExactly)
{
    const float quaternions[] = {
        0.0f, 0.0f, 0.0f, 1.0f,        // w largest
        0.0f, -0.8f, 0.6f, 0.0f,       // y largest, negative
        0.5f, 0.5f, 0.5f, 0.5f,        // ties: x
        0.1825742f, 0.3651484f, 0.5477226f, -0.7302967f,
    };
    PackedQuatVector vector;
    vector.PackQuats(quaternions, 4);
    EXPECT_EQ(16u, vector.m_Data.size());
    // Header of the second: index 1 with the sign bit.
    EXPECT_EQ(1u | 4u, vector.m_Data[4] & 7u);
    float unpacked[16] = {};
    ASSERT_TRUE(vector.UnpackQuats(unpacked));
    for (int q = 0; q < 4; ++q)
    {
        double length = 0;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(quaternions[4 * q + k], unpacked[4 * q + k], 0.004f) << q << " " << k;
            // This sums squares without a root, which serves as well because a squared length is 1
            // exactly when the length is.
            length += double(unpacked[4 * q + k]) * unpacked[4 * q + k];
        }
        EXPECT_NEAR(1.0, length, 1e-5) << q;
    }
    // Five quaternions would need 20 bytes and only 16 are stored.
    vector.m_NumItems = 5;
    EXPECT_FALSE(vector.UnpackQuats(unpacked));
}

TEST(PackedBitVectorTests, CompressedMeshRecordRoundTripsAndLevelsHaveTheirBits)
{
    CompressedMesh mesh;
    const float positions[6] = { 0, 1, 2, 3, 4, 5 };
    mesh.m_Vertices.PackFloats(positions, 3, 12, 2, 20, false);
    const uint32_t triangles[3] = { 0, 1, 0 };
    mesh.m_Triangles.PackInts(triangles, 3);
    mesh.m_UVInfo = 0x5;
    Stored stored = Store(mesh);
    CompressedMesh read;
    CheckedReadValue(stored, read);
    EXPECT_EQ(6u, read.m_Vertices.m_NumItems);
    EXPECT_EQ(20, read.m_Vertices.m_BitSize);
    EXPECT_EQ(0x5u, read.m_UVInfo);
    float unpacked[6] = {};
    ASSERT_TRUE(read.m_Vertices.UnpackFloats(unpacked, 3, 12));
    // Over the range 5, 20 bits give a step of about 0.0000048, so the tolerance is about two
    // steps.
    EXPECT_NEAR(4.0f, unpacked[4], 1e-5f);
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ("CompressedMesh", root.Type());

    const MeshCompressionBitSizes levels[4] = { { 0, 0, 0, 0 }, { 20, 10, 16, 8 }, { 16, 8, 10, 6 }, { 10, 6, 8, 4 } };
    for (int level = 0; level < 4; ++level)
    {
        const MeshCompressionBitSizes bits = GetMeshCompressionBitSizes(level);
        EXPECT_EQ(levels[level].positions, bits.positions);
        EXPECT_EQ(levels[level].normals, bits.normals);
        EXPECT_EQ(levels[level].uvs, bits.uvs);
        EXPECT_EQ(levels[level].colors, bits.colors);
    }
    // A level outside 0 to 3 gives 0 position bits, as level 0 does.
    EXPECT_EQ(0, GetMeshCompressionBitSizes(7).positions);
}
