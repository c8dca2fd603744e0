/*
 * Checks both conversion directions against hand-written tables, then with generated text that
 * must survive a round trip. Two helpers wrap the pointer versions: each copies its input to an
 * exact heap block, offers an output buffer of worst-case size and cuts the result to the reported
 * count, so the tests can compare whole values. The last test covers the overload that fills a
 * dynamic_array.
 */
#include "Runtime/Core/Containers/UnicodeConversion.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Inputs live in heap blocks of exactly their size, so any read past the end is caught by
    // the address sanitizer.
    std::vector<uint16_t> ToUTF16(const std::string& bytes)
    {
        std::unique_ptr<char[]> input(new char[bytes.size()]);
        memcpy(input.get(), bytes.data(), bytes.size());
        // No input byte yields more than one unit; the extra entry keeps the buffer from being
        // empty for empty input.
        std::vector<uint16_t> units(bytes.size() + 1);
        size_t count = 0;
        EXPECT_TRUE(ConvertUTF8toUTF16(input.get(), bytes.size(), units.data(), &count));
        units.resize(count);
        return units;
    }

    std::string ToUTF8(const std::vector<uint16_t>& units)
    {
        std::unique_ptr<uint16_t[]> input(new uint16_t[units.size()]);
        std::copy(units.begin(), units.end(), input.get());
        // Three bytes per unit is the worst case, and the extra one gives empty input a buffer as
        // well.
        std::string bytes(3 * units.size() + 1, '\0');
        size_t count = 0;
        EXPECT_TRUE(ConvertUTF16toUTF8(input.get(), units.size(), &bytes[0], &count));
        bytes.resize(count);
        return bytes;
    }

    struct Case
    {
        const char* name;
        std::string utf8;
        std::vector<uint16_t> utf16;
        // False where the bytes are not what the encoder would write for these units: 0xFF decodes
        // to U+00FF, which encodes as C3 BF.
        bool roundTrips;
    };
}

TEST(UnicodeConversionTests, Table)
{
    // Literals such as "\x80" "a" are split because a hex escape would take the following 'a' as
    // another digit. In the unchecked row, C3 gives 3 << 6 and 'A' adds its low six bits, 1,
    // making 0xC1.
    const Case cases[] = {
        { "ascii", "Az", { 0x41, 0x7A }, true },
        { "two bytes", "\xC3\xA9", { 0x00E9 }, true },
        { "three bytes", "\xE2\x82\xAC", { 0x20AC }, true },
        { "four bytes to a pair", "\xF0\x9F\x98\x80", { 0xD83D, 0xDE00 }, true },
        { "stray 0xFF", "\xFF", { 0x00FF }, false },
        { "stray continuation", "\x80" "a", { 0x0080, 0x61 }, false },
        { "continuation bytes not checked", "\xC3" "A", { 0x00C1 }, false },
        { "overlong accepted", "\xC0\x80", { 0x0000 }, false },
        { "encoded surrogate accepted", "\xED\xA0\xBD", { 0xD83D }, false },
        // Sequences cut off by the end of the input decode byte by byte.
        { "cut two-byte lead", "a\xC3", { 0x61, 0x00C3 }, false },
        { "cut three-byte sequence", "\xE2\x82", { 0x00E2, 0x0082 }, false },
        { "cut four-byte sequence", "\xF0\x9F\x98", { 0x00F0, 0x009F, 0x0098 }, false },
        { "empty", "", {}, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUTF16(c.utf8), c.utf16);
        if (c.roundTrips)
        {
            EXPECT_EQ(ToUTF8(c.utf16), c.utf8);
        }
    }
}

TEST(UnicodeConversionTests, SurrogateHandlingToUTF8)
{
    struct Case { const char* name; std::vector<uint16_t> utf16; std::string utf8; };
    // In the row with two high surrogates only the first is replaced; the second must still pair
    // with the low one after it. 0x07FF and 0xFFFF are the largest values that take two and three
    // bytes.
    const Case cases[] = {
        { "pair", { 0xD83D, 0xDE00 }, "\xF0\x9F\x98\x80" },
        // Unpaired surrogates become U+FFFD; the unit after them is kept.
        { "unpaired low", { 0xDE00 }, "\xEF\xBF\xBD" },
        { "high then letter", { 0xD800, 0x0041 }, "\xEF\xBF\xBD" "A" },
        { "high then high then low", { 0xD800, 0xD83D, 0xDE00 }, "\xEF\xBF\xBD\xF0\x9F\x98\x80" },
        { "low then high", { 0xDE00, 0xD83D }, "\xEF\xBF\xBD\xEF\xBF\xBD" },
        // A trailing high surrogate is unpaired too, and nothing past the end is read.
        { "trailing high", { 0x41, 0xD83D }, "A\xEF\xBF\xBD" },
        { "two bytes", { 0x07FF }, "\xDF\xBF" },
        { "three bytes", { 0xFFFF }, "\xEF\xBF\xBF" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUTF8(c.utf16), c.utf8);
    }
}

TEST(UnicodeConversionTests, RandomValidTextRoundTrips)
{
    // A fixed seed gives the same generator sequence in every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_int_distribution<uint32_t> plane(0, 3);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<uint16_t> utf16;
        for (int i = 0; i < 40; ++i)
        {
            // A limit is picked first, then a value up to it. Drawing from the whole range
            // directly would give four-byte characters nearly every time.
            uint32_t limits[] = { 0x7F, 0x7FF, 0xFFFF, 0x10FFFF };
            uint32_t cp = std::uniform_int_distribution<uint32_t>(0, limits[plane(random)])(random);
            // A lone surrogate would come back as U+FFFD and break the round trip.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            if (cp < 0x10000)
                utf16.push_back(static_cast<uint16_t>(cp));
            else
            {
                // The pair is built by subtracting 0x10000 openly, not with the converter's folded
                // constant, so the two check each other.
                utf16.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                utf16.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        }
        ASSERT_EQ(ToUTF16(ToUTF8(utf16)), utf16);
    }
}

TEST(UnicodeConversionTests, StringIntoArray)
{
    dynamic_array<uint16_t> units(kMemTempAlloc);
    units.push_back(0x1234);    // replaced, not appended to

    // 11 bytes that become 8 units: the accented letter shrinks from two bytes to one unit, the
    // last character from four to two.
    core::string text("h\xC3\xA9llo \xF0\x9F\x98\x80");
    EXPECT_TRUE(ConvertUTF8toUTF16(text, units));
    const uint16_t expected[] = { 'h', 0xE9, 'l', 'l', 'o', ' ', 0xD83D, 0xDE00 };
    // Must stop the test on failure, because std::equal reads as many entries of expected as units
    // holds.
    ASSERT_EQ(units.size(), 8u);
    EXPECT_TRUE(std::equal(units.begin(), units.end(), expected));
    // Capacity was raised to the byte length, exactly.
    EXPECT_EQ(units.capacity(), text.size());
    EXPECT_EQ(units.get_memory_label().identifier, kMemTempAlloc.identifier);
}
