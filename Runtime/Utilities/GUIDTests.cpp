/*
 * Covers the text form and hash of identifiers, their generation from random bytes, and the tick
 * conversions. The generation and clock tests depend on the system's random source and time.
 */
#include "Runtime/Utilities/GUID.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/RandomBytes.h"

#include <gtest/gtest.h>

#include <string>

TEST(GUIDTests, TextFormWritesEachWordLeastSignificantNibbleFirst)
{
    EXPECT_EQ("1" + std::string(31, '0'), std::string(GUIDToString(GUID(1, 0, 0, 0)).c_str()));
    // The word 0x9abcdef0 reads 0fedcba9, since nibbles are reversed within a word while words
    // keep their order.
    EXPECT_EQ("87654321" "0fedcba9" "00000000" "ffffffff", std::string(GUIDToString(GUID(0x12345678, 0x9abcdef0, 0, 0xffffffff)).c_str()));
    EXPECT_EQ(0x12345678u ^ 0x9abcdef0u ^ 0xffffffffu, GUID(0x12345678, 0x9abcdef0, 0, 0xffffffff).GetHashCode());
    EXPECT_FALSE(GUID().IsValid());
}

TEST(GUIDTests, GeneratedGUIDsDiffer)
{
    const GUID a = GUID::Generate();
    const GUID b = GUID::Generate();
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);

    unsigned char bytes[64] = {};
    EXPECT_TRUE(ReadRandomBytes(bytes, sizeof(bytes)));
    int nonZero = 0;
    for (unsigned char byte : bytes)
        nonZero += byte != 0;
    // About one random byte in 256 is zero, so this passes in practice, while a buffer filled only
    // halfway cannot exceed 32.
    EXPECT_GT(nonZero, 32);
}

TEST(GUIDTests, TicksCountFromTheYearOne)
{
    int64_t ticks = 0;
    UnixSecondsToTicks(0, ticks);
    EXPECT_EQ(621355968000000000, ticks);
    UnixSecondsToTicks(86400, ticks);
    // One day is 86400 seconds times 10000000 ticks.
    EXPECT_EQ(621355968000000000 + 864000000000, ticks);
    // Some time after 2020-01-01 (1577836800 Unix seconds).
    UnixSecondsToTicks(1577836800, ticks);
    EXPECT_GT(GetCurrentTimeTicks(), ticks);
}
