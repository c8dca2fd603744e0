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
        const uLong expected = crc32(crc32(0L, Z_NULL, 0), data.data(), uInt(length));
        EXPECT_EQ(uint32_t(expected), CrcOf(data.data(), length)) << length;
    }
}

TEST(CRC32Tests, PathHashRunsOneStateOverItsComponents)
{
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

    uint32_t state = 0xFFFFFFFFu;
    const char* digits = "123456789";
    CRC32::Update(&state, digits, digits + 9);
    EXPECT_EQ(0xCBF43926u, ~state);
}
