/*
 * Checks that Append gives the same halves as direct SpookyHash calls sharing one pair of seeds,
 * and that ToString prints the bytes as they lie in memory.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Hash128Tests, AppendChainsSpookyHashWithTheCurrentHalvesAsSeeds)
{
    const int fieldA = 42;
    const float fieldB = 1.5f;

    Hash128 hash;
    hash.Append(&fieldA, sizeof(fieldA));
    hash.Append(&fieldB, sizeof(fieldB));

    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(&fieldA, sizeof(fieldA), &h1, &h2);
    SpookyHash::Hash128(&fieldB, sizeof(fieldB), &h1, &h2);
    EXPECT_EQ(h1, hash.first);
    EXPECT_EQ(h2, hash.second);
    EXPECT_EQ(h1 ^ h2, hash.GetHashCode());

    hash.Reset();
    EXPECT_EQ(Hash128(), hash);
}

TEST(Hash128Tests, ToStringWritesTheBytesInMemoryOrder)
{
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    Hash128 hash;
    // Copying bytes over the object makes the expected text independent of endianness; halves set
    // as integers would print with their bytes reversed on a little-endian machine.
    memcpy(&hash, bytes, sizeof(hash));
    const core::string text = hash.ToString();
    EXPECT_STREQ("000102030405060708090a0b0c0d0e0f", text.c_str());
    EXPECT_STREQ("00000000000000000000000000000000", Hash128().ToString().c_str());
}
