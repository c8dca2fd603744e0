/*
 * Checks the hash against a table of expected values, then checks the switch between the two paths
 * and the independence from alignment. The table's values belong to prefixes of one generated data
 * set, so the tests that use it must hash those same bytes. Because the hash variables are also
 * the seeds, they are set again before each call.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include "Runtime/Utilities/HashTestData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Expected halves for the first length bytes of the test data, once with zero seeds and once
    // with the two fixed ones. The lengths sit on the edges of the code: 31 is a 16-byte step plus
    // the longest tail, 192 is two blocks with an empty remainder, and 193 leaves one byte.
    struct SpookyCase
    {
        size_t length;
        uint64_t unseeded1, unseeded2;   // seeds 0, 0
        uint64_t seeded1, seeded2;       // seeds 0x0123456789abcdef, 0xfedcba9876543210
    };

    // Short path below 192 bytes (with and without whole 32-byte groups and a 16-byte tail),
    // long path from 192 on.
    const SpookyCase kSpookyCases[] =
    {
        { 0, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL, 0x9650bc819f542799ULL, 0xf0d126948b81e07fULL },
        { 1, 0xc879fa09606842fcULL, 0x26c1f167a3f511b6ULL, 0xb851b6c4f68816f2ULL, 0x04e1b4a7351890e7ULL },
        { 15, 0xdedbd959cda2cc21ULL, 0x6939863b6480fe42ULL, 0xe0baa98f42067ed5ULL, 0x934218a1211764b6ULL },
        { 16, 0x20e6e04f54401cfcULL, 0xf0cf2550ab24caeeULL, 0x562c5fb7d5bf9c80ULL, 0x530fd1e7055e50e6ULL },
        { 31, 0x39996b108ad92102ULL, 0x369e4aadce485adaULL, 0x990d703e3a151ec1ULL, 0x68510e6f37852169ULL },
        { 32, 0xce8ddf15d11a2b4dULL, 0x0463466557062a56ULL, 0x0248d77a6707601cULL, 0xfa57661baa0f6eadULL },
        { 191, 0x4edbfff25a346108ULL, 0x4a3ca9da0b27f9daULL, 0x5f8ec33e37e7b8cfULL, 0x1488cf1af5ad804bULL },
        { 192, 0x8918ba2eebebfde9ULL, 0xc160aeaed337fcd3ULL, 0xe902918f80eb74e5ULL, 0x9a94b7b8b63d0e5fULL },
        { 193, 0x92ab6d979b2dcdc8ULL, 0xadc440e17380bda2ULL, 0xd2435e9bb23bd1d4ULL, 0xe5598711c92c5c1cULL },
        { 1000, 0x4d077add1522401cULL, 0xb835b9fbe0ee402dULL, 0xc2494d1fb0ac9cbbULL, 0xf4a8d841d477eb0aULL },
        { 4096, 0x69c582e1aa9ac004ULL, 0xe0286f546ebbe3baULL, 0xde3e2393d851a320ULL, 0x585921d8df7bdda9ULL },
    };
}

TEST(SpookyHashTests, Hash128MatchesReference)
{
    const std::vector<uint8_t> data = MakeHashTestData(4096);
    for (const SpookyCase& c : kSpookyCases)
    {
        SCOPED_TRACE(c.length);
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(data.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.unseeded1, h1);
        EXPECT_EQ(c.unseeded2, h2);

        // h1 and h2 now hold the previous result, which would otherwise act as the seed.
        h1 = 0x0123456789abcdefULL;
        h2 = 0xfedcba9876543210ULL;
        SpookyHash::Hash128(data.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.seeded1, h1);
        EXPECT_EQ(c.seeded2, h2);
    }
}

TEST(SpookyHashTests, ShortPathOnlyBelow192Bytes)
{
    const std::vector<uint8_t> data = MakeHashTestData(192);
    uint64_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    SpookyHash::Short(data.data(), 191, &a1, &a2);
    SpookyHash::Hash128(data.data(), 191, &b1, &b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);

    // At 192 bytes Hash128 moves to the block path, so equal seeds and data must now give a
    // different first half. Moving the threshold in either direction breaks one half of this test.
    a1 = a2 = b1 = b2 = 0;
    SpookyHash::Short(data.data(), 192, &a1, &a2);
    SpookyHash::Hash128(data.data(), 192, &b1, &b2);
    EXPECT_NE(a1, b1);
}

TEST(SpookyHashTests, UnalignedInputGivesSameResult)
{
    const std::vector<uint8_t> data = MakeHashTestData(1000);
    std::vector<uint8_t> shifted(1003);
    // The three-byte offset shifts the input relative to the start of the vector's storage.
    // Reusing the table relies on MakeHashTestData(1000) giving the same bytes as the start of the
    // 4096-byte set.
    memcpy(shifted.data() + 3, data.data(), 1000);
    for (const SpookyCase& c : kSpookyCases)
    {
        // The 4096-byte case would read past the end of shifted.
        if (c.length > 1000)
            continue;
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(shifted.data() + 3, c.length, &h1, &h2);
        EXPECT_EQ(c.unseeded1, h1) << c.length;
        EXPECT_EQ(c.unseeded2, h2) << c.length;
    }
}
