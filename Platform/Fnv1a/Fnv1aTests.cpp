#include "Platform/Fnv1a/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstring>

// Expected values: the test vectors published with the FNV reference implementation.
TEST(Fnv1aTests, PublishedTestVectors)
{
    const struct { const char* text; uint32_t hash32; uint64_t hash64; } cases[] = {
        { "", 0x811c9dc5u, 0xcbf29ce484222325ull },
        { "a", 0xe40c292cu, 0xaf63dc4c8601ec8cull },
        { "foobar", 0xbf9cf968u, 0x85944171f73967e8ull },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.hash32, Fnv1a::Hash32(c.text, std::strlen(c.text)));
        EXPECT_EQ(c.hash64, Fnv1a::Hash64(c.text, std::strlen(c.text)));
    }
}

TEST(Fnv1aTests, PiecesSeededByThePreviousResultHashAsOneKey)
{
    EXPECT_EQ(Fnv1a::Hash32("foobar", 6), Fnv1a::Hash32("bar", 3, Fnv1a::Hash32("foo", 3)));
    EXPECT_EQ(Fnv1a::Hash64("foobar", 6), Fnv1a::Hash64("bar", 3, Fnv1a::Hash64("foo", 3)));
}

TEST(Fnv1aTests, UnitsMixInWhole)
{
    // ASCII units equal the byte hash of the same text; a unit above 0xFF mixes in all 16 bits.
    EXPECT_EQ(Fnv1a::Hash32("foobar", 6), Fnv1a::Hash32Units(u"foobar", 6));
    const char16_t text[] = { u'a', u'\u00e9', u'\u4e2d' };
    EXPECT_EQ(0xf9206bb6u, Fnv1a::Hash32Units(text, 3));
    EXPECT_NE(Fnv1a::Hash32Units(u"\u0100", 1), Fnv1a::Hash32Units(u"\u0000", 1));
}
