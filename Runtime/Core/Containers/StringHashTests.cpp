#include "Runtime/Core/Containers/StringHash.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <set>
#include <string>

TEST(StringHashTests, HashIsXxHash32WithTheEngineSeed)
{
    // Every byte counts, embedded NULs included.
    EXPECT_EQ(core::HashStringBytes("abc"), core::string_hash()(std::string_view("abc")));
    EXPECT_NE(core::HashStringBytes("abc"), core::HashStringBytes("abd"));
    EXPECT_EQ(core::HashStringBytes(std::string_view("ab\0c", 4)), core::HashStringBytes(std::string_view("ab\0c", 4)));
    EXPECT_NE(core::HashStringBytes(std::string_view("ab\0c", 4)), core::HashStringBytes("ab"));
}

// The hash compiles xxHash32 in; the shared library's XXH32 with the engine seed is the
// reference: every length up to 100 (the 16-byte stripes, the 4-byte and 1-byte tails), at
// an aligned and an unaligned start.
TEST(StringHashTests, HashEqualsTheLibrarysXxHash32)
{
    char bytes[128];
    uint32_t x = 99;
    for (char& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    for (size_t offset = 0; offset < 2; ++offset)
    {
        for (size_t length = 0; length <= 100; ++length)
            EXPECT_EQ(XXH32(bytes + offset, length, 0x8F37154Bu), core::HashStringBytes(std::string_view(bytes + offset, length))) << length;
    }
}

TEST(StringHashTests, SetOfStringsAgainstStdSet)
{
    core::string_hash_set set(kMemTempAlloc);
    std::set<std::string> model;
    EXPECT_TRUE(set.insert(core::string("first")).second);
    EXPECT_FALSE(set.insert(core::string("first")).second);
    EXPECT_EQ(1u, set.size());
    for (int i = 0; i < 500; ++i)
    {
        const std::string key = "key" + std::to_string(i * 7 % 300);
        EXPECT_EQ(model.insert(key).second, set.insert(core::string(key.c_str())).second) << key;
        if (i % 5 == 0)
        {
            const std::string gone = "key" + std::to_string(i % 300);
            EXPECT_EQ(model.erase(gone), set.erase(std::string_view(gone))) << gone;
        }
    }
    model.insert("first");
    EXPECT_EQ(model.size(), set.size());
    for (const std::string& key : model)
        EXPECT_NE(set.end(), set.find(std::string_view(key))) << key;
    EXPECT_EQ(set.end(), set.find(std::string_view("missing")));
}
