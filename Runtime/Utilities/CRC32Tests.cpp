/*
 * Compares the CRC functions with known values, with zlib called directly and with a plain table
 * loop. CrcOf runs the whole sequence of begin, update and end, while other tests handle the raw
 * state themselves. Tests that need the start-up table run the registered initializations first,
 * since its pointer is null before that.
 */
#include "Runtime/Utilities/CRC32.h"

#include "Runtime/Utilities/HashTestData.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace
{
    uint32_t CrcOf(const void* bytes, size_t length)
    {
        return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), bytes, length));
    }
}

TEST(CRC32Tests, CheckValueOfDigits)
{
    // 0xCBF43926 is the well-known check value of this CRC. With no input the all-ones start is
    // just inverted, which gives 0.
    EXPECT_EQ(0xCBF43926u, CrcOf("123456789", 9));
    EXPECT_EQ(0u, CrcOf("", 0));
}

TEST(CRC32Tests, ConstantTableIsTheReflectedTable)
{
    const uint32_t* table = CRC32::GetConstantTable();
    EXPECT_EQ(0x77073096u, table[1]);
    EXPECT_EQ(0x2D02EF8Du, table[255]);
}

TEST(CRC32Tests, AgreesWithZlib)
{
    const std::vector<uint8_t> data = MakeHashTestData(3000);
    for (size_t length : { 1u, 7u, 64u, 255u, 3000u })
    {
        // The inner call with a null buffer returns the start value of zlib, which the outer call
        // continues from.
        const uLong expected = crc32(crc32(0L, Z_NULL, 0), data.data(), uInt(length));
        EXPECT_EQ(uint32_t(expected), CrcOf(data.data(), length)) << length;
    }
}

TEST(CRC32Tests, BothUpdatesAgreeWithTheByteAtATimeTableUpdate)
{
    // The definition: one table step per byte. Every length up to 300 from every start offset
    // mod 8, since the fast update treats heads, bodies and tails apart.
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    // The furthest read ends at 7 + 300 = 307 bytes, so 320 are enough for every offset and
    // length.
    const std::vector<uint8_t> data = MakeHashTestData(320);
    const uint32_t* table = CRC32::GetConstantTable();
    for (size_t offset = 0; offset < 8; ++offset)
    {
        for (size_t length = 0; length <= 300; ++length)
        {
            // A start other than all ones shows that both updates carry the raw state through,
            // with no inversion left in it.
            uint32_t expected = 0x12345678u;
            for (size_t i = 0; i < length; ++i)
                expected = table[(expected ^ data[offset + i]) & 0xFF] ^ (expected >> 8);
            ASSERT_EQ(expected, CRC32::UpdateBytes(0x12345678u, data.data() + offset, length)) << offset << "+" << length;
            uint32_t state = 0x12345678u;
            CRC32::Update(&state, data.data() + offset, data.data() + offset + length);
            ASSERT_EQ(expected, state) << offset << "+" << length;
        }
    }
}

TEST(CRC32Tests, PathHashRunsOneStateOverItsComponents)
{
    // The inversion comes once, after the last part. Calling End between the parts would change
    // the state and break the equality with the joined string.
    uint32_t state = CRC32::Begin();
    state = CRC32::UpdateBytes(state, "Root", 4);
    state = CRC32::UpdateBytes(state, "/", 1);
    state = CRC32::UpdateBytes(state, "Child", 5);
    EXPECT_EQ(CrcOf("Root/Child", 10), CRC32::End(state));
}

TEST(CRC32Tests, StartupTableEqualsTheConstantTable)
{
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    const uint32_t* built = CRC32::GetStartupTable();
    ASSERT_NE(nullptr, built);
    const uint32_t* constant = CRC32::GetConstantTable();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(constant[i], built[i]) << i;

    // Update leaves both inversions to its caller, hence the all-ones start here and the ~state in
    // the check.
    uint32_t state = 0xFFFFFFFFu;
    const char* digits = "123456789";
    CRC32::Update(&state, digits, digits + 9);
    EXPECT_EQ(0xCBF43926u, ~state);
}
