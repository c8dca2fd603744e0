/*
 * Checks decoded bytes, reported sizes and the special return values of the Base64 functions. The
 * local Decode helper measures the text, decodes it into a buffer with guard characters behind it
 * and turns a result of 0 into a marker string, so the table tests can compare plain strings. The
 * size queries and small buffers are tested by direct calls.
 */
#include "Runtime/Utilities/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // Decodes into a buffer of exactly the decoded size; "<invalid>" for a 0 result.
    std::string Decode(const std::string& text)
    {
        const size_t size = Base64DecodedSize(text.data(), text.size());
        // The four extra '#' characters must survive, which shows that nothing is written past the
        // size passed in.
        std::string out(size + 4, '#');
        // A size of 0 would make this call a size query, so an invalid text is decoded with a size
        // of 1 to reach the real decoding path.
        const size_t written = Base64Decode(text.data(), text.size(), out.data(), size == 0 ? 1 : size);
        EXPECT_EQ(std::string(4, '#'), out.substr(size)) << "wrote past the decoded size";
        if (written == 0)
            return "<invalid>";
        return out.substr(0, written);
    }
}

TEST(Base64Tests, DecodesTheRfc4648TestVectors)
{
    // RFC 4648, section 10 (test vectors of the standard alphabet).
    struct Case { const char* text; const char* decoded; };
    const Case cases[] =
    {
        { "Zg==", "f" }, { "Zm8=", "fo" }, { "Zm9v", "foo" }, { "Zm9vYg==", "foob" },
        { "Zm9vYmE=", "fooba" }, { "Zm9vYmFy", "foobar" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strlen(c.decoded), Base64DecodedSize(c.text, strlen(c.text)));
        EXPECT_EQ(c.decoded, Decode(c.text));
    }
    char out[4];
    EXPECT_EQ(0u, Base64Decode("", 0, out, sizeof(out)));   // BASE64("") = ""
}

TEST(Base64Tests, DecodesGroupsPaddingAndSkippedBytes)
{
    struct Case { const char* text; const char* decoded; size_t size; };
    // "+/+/" covers the last two symbol values, 62 and 63: together they form 0xFBFFBF. "TQ" shows
    // that padding may be left out, and "TW E" that a space does not end a group.
    const Case cases[] =
    {
        { "TWE=", "Ma", 2 },
        { "TW E", "Ma", 2 },
        { "TWFu", "Man", 3 },
        { "TQ==", "M", 1 },
        { "TQ", "M", 1 },
        { "T\tW\nF\r\nu\v\f", "Man", 3 },
        { "SGVsbG8sIHdvcmxkIQ==", "Hello, world!", 13 },
        { "+/+/", "\xfb\xff\xbf", 3 },
        { "TW*=", "<invalid>", 0 },
        { "TWE-", "<invalid>", 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.size, Base64DecodedSize(c.text, strlen(c.text)));
        EXPECT_EQ(c.decoded, Decode(c.text));
    }
}

TEST(Base64Tests, SizeQueriesAndSmallBuffers)
{
    const char* text = "SGVsbG8=";   // "Hello"
    char out[16];
    EXPECT_EQ(0u, Base64Decode(text, 0, out, sizeof(out)));
    EXPECT_EQ(8u * 3 / 4 + 3, Base64Decode(nullptr, 8, out, sizeof(out)));
    EXPECT_EQ(5u, Base64Decode(text, 8, nullptr, 0));
    EXPECT_EQ(5u, Base64Decode(text, 8, out, 0));
    EXPECT_EQ(0u, Base64Decode(text, 8, out, 4));   // below the exact size
    // A size of 5 is below the upper bound of 9, so this call measures the text first. The call
    // with all 16 bytes skips that step and must give the same result.
    EXPECT_EQ(5u, Base64Decode(text, 8, out, 5));
    EXPECT_EQ(0, memcmp(out, "Hello", 5));
    EXPECT_EQ(5u, Base64Decode(text, 8, out, sizeof(out)));
}

TEST(Base64Tests, PaddingInsideTheTextEndsEachGroup)
{
    // Two one-byte groups; the size estimate may exceed what is written but never falls short.
    const char* text = "TQ==TQ==";
    char out[8] = {};
    // The four symbols count as one full group, which gives 3, while the padding splits them into
    // two groups of one byte each.
    EXPECT_LE(2u, Base64DecodedSize(text, 8));
    EXPECT_EQ(2u, Base64Decode(text, 8, out, sizeof(out)));
    EXPECT_EQ(0, memcmp(out, "MM", 2));
}
