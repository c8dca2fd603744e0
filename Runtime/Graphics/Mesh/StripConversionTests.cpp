// Strips as triangle lists: odd triangles re-wound, joins dropped, both index widths, the
// append form keeping what the array held.

#include "Runtime/Graphics/Mesh/StripConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The expected triangles are a flat list, three indices each, so its size divided by 3 is the
    // expected count.
    struct StripCase
    {
        const char* name;
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    };

    // Every index here fits in 16 bits because each strip is also run narrowed; wider values have
    // their own test below.
    const StripCase kStripCases[] = {
        { "two triangles", { 0, 1, 2, 3 }, { 0, 1, 2, 2, 1, 3 } },
        // Four degenerate joins go; (3, 4, 5) repeats nothing and stays, re-wound.
        { "joined strips", { 0, 1, 2, 2, 3, 3, 4, 5, 6 }, { 0, 1, 2, 4, 3, 5, 4, 5, 6 } },
        // One repeated index starts the second strip on an odd triangle, which is re-wound.
        { "odd join", { 0, 1, 2, 2, 3, 4, 5 }, { 0, 1, 2, 3, 2, 4, 3, 4, 5 } },
        { "two indices", { 0, 1 }, {} },
        { "empty", {}, {} },
    };

    TEST(StripConversionTests, ConvertsEveryCaseAtBothWidths)
    {
        for (const StripCase& c : kStripCases)
        {
            SCOPED_TRACE(c.name);
            const std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
            // The count is checked apart from the conversion, since callers size their output by
            // the first before running the second.
            EXPECT_EQ(c.triangles.size() / 3, CountStripTriangles16(narrow.data(), narrow.size()));
            EXPECT_EQ(c.triangles.size() / 3, CountStripTriangles32(c.strip.data(), c.strip.size()));

            // The extra element holds a marker that an overrun would replace; it also gives the
            // cases without triangles a real address to pass as output.
            std::vector<uint32_t> out16(c.triangles.size() + 1, 0xDEAD), out32(c.triangles.size() + 1, 0xDEAD);
            ConvertStripToTriangles16(narrow.data(), narrow.size(), out16.data());
            ConvertStripToTriangles32(c.strip.data(), c.strip.size(), out32.data());
            std::vector<uint32_t> expected = c.triangles;
            expected.push_back(0xDEAD);  // nothing written past the triangles
            EXPECT_EQ(expected, out16);
            EXPECT_EQ(expected, out32);
        }
    }

    TEST(StripConversionTests, AppendKeepsExistingContents)
    {
        for (const StripCase& c : kStripCases)
        {
            SCOPED_TRACE(c.name);
            const std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
            dynamic_array<uint32_t> a16, a32;
            // A value that occurs in none of the strips, so losing it, or writing from the array's
            // start instead of its tail, shows up.
            a16.push_back(77);
            a32.push_back(77);
            AppendStripAsTriangles16(narrow.data(), narrow.size(), a16);
            AppendStripAsTriangles32(c.strip.data(), c.strip.size(), a32);
            std::vector<uint32_t> expected{ 77 };
            expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
            EXPECT_EQ(expected, std::vector<uint32_t>(a16.begin(), a16.end()));
            EXPECT_EQ(expected, std::vector<uint32_t>(a32.begin(), a32.end()));
        }
    }

    // 70000 cut to 16 bits would be 4464, so a narrowing anywhere in the 32-bit path changes the
    // output. The second triangle, at j = 1, also has its first two indices swapped, giving 70002,
    // 70001, 70003.
    TEST(StripConversionTests, WideIndicesKeepTheirHighBits)
    {
        const uint32_t strip[4] = { 70000, 70001, 70002, 70003 };
        uint32_t out[6];
        ConvertStripToTriangles32(strip, 4, out);
        const uint32_t expected[6] = { 70000, 70001, 70002, 70002, 70001, 70003 };
        EXPECT_TRUE(std::equal(out, out + 6, expected));
    }
}
