#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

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
