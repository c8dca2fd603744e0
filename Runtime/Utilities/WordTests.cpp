/*
 * Checks the text helpers declared in Word.h: comparison, search, conversion between numbers and
 * text, formatting, splitting, joining, replacing and raw buffer copies, plus integer appends to a
 * StringBuilder. Most tests run a table of cases through one function or compare literal results,
 * so the expected values serve as a record of the edge-case behaviour callers may depend on.
 * Results of type core::string pass through StdString, which lets the test framework compare and
 * print them. No state is shared between tests, so they can run in any order.
 */
#include "Runtime/Utilities/Word.h"

#include "Runtime/Utilities/StringBuilder.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Copies by pointer and length, so an embedded NUL would be kept and show up as a mismatch.
    // The characters are copied before the call returns, so passing a temporary core::string is
    // fine.
    std::string StdString(const core::string& s)
    {
        return std::string(s.c_str(), s.size());
    }

    // Reduces a comparison result to -1, 0 or 1, so that the tables state order and not distance:
    // 'a' against 'A' differs by 32 and becomes 1.
    int Sign(int value)
    {
        return value < 0 ? -1 : (value > 0 ? 1 : 0);
    }

    // Copies the pieces into standard strings, because the dynamic_array and its strings are
    // destroyed on return. A maxPieces of 0 means no limit.
    std::vector<std::string> SplitToStd(const char* text, char separator, size_t maxPieces)
    {
        dynamic_array<core::string> pieces;
        Split(text, separator, pieces, maxPieces);
        std::vector<std::string> result;
        for (const core::string& piece : pieces)
            result.push_back(StdString(piece));
        return result;
    }
}

TEST(WordTests, ComparisonsFoldAsciiOnlyAndReturnUnsignedByteDifferences)
{
    // cmp is the expected sign from StrCmp and icmp the one from StrICmp; the two differ where
    // only ASCII case separates the strings.
    struct Case { const char* a; const char* b; int cmp; int icmp; };
    const Case cases[] =
    {
        { "abc", "abc", 0, 0 },
        { "abc", "ABC", 1, 0 },
        { "abc", "abd", -1, -1 },
        { "ab", "abc", -1, -1 },
        { "abc", "ab", 1, 1 },
        { "", "", 0, 0 },
        { "\xC3\xA9", "\xC3\x89", 1, 1 },   // UTF-8 e-acute vs E-acute: not folded
        { "\x80", "a", 1, 1 },              // high bytes compare as unsigned
        { "[", "a", -1, -1 },               // '[' (91) is not folded
    };
    for (const Case& c : cases)
    {
        // Names the failing row, since every row reports the same source line.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(c.cmp, Sign(StrCmp(c.a, c.b)));
        EXPECT_EQ(c.icmp, Sign(StrICmp(c.a, c.b)));
    }
    // Pins the exact value, 2, where the table above checks only signs.
    EXPECT_EQ('c' - 'a', StrCmp("c", "a"));

    EXPECT_EQ(0, StrNCmp("abcX", "abcY", 3));
    // EXPECT_GT(0, x) demands a negative x: the fourth byte is compared now, and 'X' (88) sorts
    // before 'Y' (89).
    EXPECT_GT(0, StrNCmp("abcX", "abcY", 4));
    EXPECT_EQ(0, StrNCmp("ab", "ab", 10));   // stops at the NUL of a
    EXPECT_EQ(0, StrNICmp("HELLO world", "hello WORLD", 11));
    // A length of 0 compares nothing, so even different strings are equal.
    EXPECT_EQ(0, StrNICmp("x", "y", 0));
}

TEST(WordTests, PrefixAndSuffixTests)
{
    EXPECT_TRUE(BeginsWith("batchmode", ""));
    EXPECT_TRUE(BeginsWith("batchmode", "batch"));
    EXPECT_FALSE(BeginsWith("batch", "batchmode"));
    EXPECT_FALSE(BeginsWith("Batchmode", "batch"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("Batchmode", "bATCH"));

    EXPECT_TRUE(EndsWith("file.txt", 8, ".txt", 4));
    EXPECT_FALSE(EndsWith("file.txt", 8, ".TXT", 4));
    // The suffix is longer than the text (4 against 3), which has to give false and not a look
    // before the start of the text.
    EXPECT_FALSE(EndsWith("txt", 3, ".txt", 4));
    EXPECT_TRUE(EndsWith("txt", 3, "", 0));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.TXT", 8, ".txt", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("t", 1, ".txt", 4));
}

TEST(WordTests, Searches)
{
    const char* text = "hello world";
    EXPECT_EQ(text + 6, StrStr(text, "world"));
    EXPECT_EQ(nullptr, StrStr(text, "xyz"));

    EXPECT_EQ(text, StrNStr(text, "", 0));
    // The match covers bytes 6 to 10, so a limit of 11 is the smallest that still finds it.
    EXPECT_EQ(text + 6, StrNStr(text, "world", 11));
    EXPECT_EQ(nullptr, StrNStr(text, "world", 10));   // would end after byte 10
    EXPECT_EQ(nullptr, StrNStr(text, "hello world!", 11));
    EXPECT_EQ(nullptr, StrNStr("ab\0cd", "cd", 5));     // a NUL ends the search
    const char* shortText = "ab";
    // The limit may exceed the string's real length; the NUL then bounds the search.
    EXPECT_EQ(shortText + 1, StrNStr(shortText, "b", 100));
    EXPECT_EQ(nullptr, StrNStr(shortText, "c", 100));
    EXPECT_EQ(nullptr, StrNStr("ab", "abc", 2));

    // The numbers passed to FindInView are the start offset and the length of the searched text.
    // Results count from the start of the view, not from the offset: searching from 1 skips the
    // match at 0 and answers 3.
    const std::string_view view("abcabc", 6);
    const size_t npos = std::string_view::npos;
    EXPECT_EQ(0u, FindInView(view, "abc", 0, 3));
    EXPECT_EQ(3u, FindInView(view, "abc", 1, 3));
    EXPECT_EQ(npos, FindInView(view, "abc", 4, 3));
    EXPECT_EQ(npos, FindInView(view, "abcd", 0, 4));
    // A start beyond the view's 6 bytes finds nothing, while an empty text is found right at a
    // start inside the view.
    EXPECT_EQ(npos, FindInView(view, "c", 7, 1));
    EXPECT_EQ(5u, FindInView(view, "", 5, 0));
    EXPECT_EQ(npos, FindInView(std::string_view("ab"), "bc", 1, 2));   // must lie wholly in the view
}

TEST(WordTests, NumbersToText)
{
    // INT_MIN has no positive counterpart in int, so this value catches a conversion that simply
    // negates its input.
    EXPECT_EQ("-2147483648", StdString(IntToString(INT_MIN)));
    EXPECT_EQ("4294967295", StdString(UnsignedIntToString(UINT_MAX)));
    EXPECT_EQ("-9223372036854775808", StdString(Int64ToString(INT64_MIN)));
    EXPECT_EQ("18446744073709551615", StdString(UInt64ToString(UINT64_MAX)));
    EXPECT_EQ("1.500000", StdString(FloatToString(1.5f)));
    EXPECT_EQ("-0.250000", StdString(FloatToString(-0.25f)));
    EXPECT_EQ(39u + 7u, FloatToString(3.4e38f).size());   // 39 integer digits, '.', 6 decimals
}

TEST(WordTests, IntegerParsing)
{
    // The same text goes through both parsers. Leading white space and one sign are accepted,
    // parsing stops at the first non-digit, and a minus sign makes the unsigned result 0. Large
    // values wrap: 4294967295 is 2^32 - 1, which reads as -1 in 32 signed bits.
    struct Case { const char* text; int32_t asInt; uint32_t asUInt; };
    const Case cases[] =
    {
        { "", 0, 0 },
        { " ", 0, 0 },
        { "\t", 0, 0 },
        { "   ", 0, 0 },
        { "-42abc", -42, 0 },
        { "-5", -5, 0 },
        { "+7", 7, 7 },
        { " \t\n\v\f\r12", 12, 12 },
        { "+-3", 0, 0 },
        { "x12", 0, 0 },
        { "4294967295", -1, 4294967295u },
        { "4294967296", 0, 0 },               // wraps in the result width
        { "2147483648", INT_MIN, 2147483648u },
        { "-2147483648", INT_MIN, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.asInt, StringToInt(c.text));
        EXPECT_EQ(c.asUInt, StringToUInt(c.text));
    }
    EXPECT_EQ(INT64_MIN, StringToInt64("-9223372036854775808"));
    // 2^63 is one more than the largest int64_t and wraps to the smallest; 2^64 below wraps to 0
    // in the same way.
    EXPECT_EQ(INT64_MIN, StringToInt64("9223372036854775808"));
    EXPECT_EQ(UINT64_MAX, StringToUInt64("18446744073709551615"));
    EXPECT_EQ(0u, StringToUInt64("18446744073709551616"));
    EXPECT_EQ(0u, StringToUInt64("-1"));
    // A string view is not NUL-terminated: parsing stops at its end.
    EXPECT_EQ(12, StringToInt(std::string_view("1234", 2)));
}

TEST(WordTests, SimpleFloatParsing)
{
    // consumed is the number of characters used, sign and point included: "-1.25x" uses 5.
    // Exponents are not understood, so "1e5" gives 1 after one character, and unlike the integer
    // parsers leading spaces are not skipped.
    struct Case { const char* text; float value; int32_t consumed; };
    const Case cases[] =
    {
        { "-1.25x", -1.25f, 5 },
        { "3.", 3.0f, 2 },
        { "1e5", 1.0f, 1 },
        { "+0.5", 0.5f, 4 },
        { ".75", 0.75f, 3 },
        { "abc", 0.0f, 0 },
        { " 1", 0.0f, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a call that leaves the count unwritten fails the check.
        int32_t consumed = -1;
        EXPECT_FLOAT_EQ(c.value, ParseSimpleFloat(c.text, &consumed));
        EXPECT_EQ(c.consumed, consumed);
    }
    EXPECT_FLOAT_EQ(2.5f, ParseSimpleFloat("2.5"));
}

TEST(WordTests, FormatToBufferAlwaysTerminatesAndReportsAtMostTheSize)
{
    char buffer[8];
    EXPECT_EQ(5, FormatToBuffer(buffer, sizeof(buffer), "%s", "hello"));
    EXPECT_STREQ("hello", buffer);
    // The 11 characters do not fit: the buffer keeps 7 and the NUL, and the result is the buffer
    // size, 8, not the length stored.
    EXPECT_EQ(8, FormatToBuffer(buffer, sizeof(buffer), "%s", "hello world"));
    EXPECT_STREQ("hello w", buffer);
    // The marker shows that a size of 0 leaves the buffer untouched, without even a terminator.
    buffer[0] = '#';
    EXPECT_EQ(0, FormatToBuffer(buffer, 0, "%s", "hello"));
    EXPECT_EQ('#', buffer[0]);
}

TEST(WordTests, FormatCutsLongOutputAt10239Bytes)
{
    const std::string big(20000, 'x');
    const core::string result = Format("%s", big.c_str());
    EXPECT_EQ(10239u, result.size());
    EXPECT_EQ(kMemString.identifier, result.get_memory_label().identifier);
    EXPECT_EQ("7 and ab", StdString(Format("%d and %s", 7, "ab")));
}

TEST(WordTests, FormatStringLabelsAndLimits)
{
    // An empty result carries kMemString, whereas the non-empty ones below carry kMemTempAlloc, so
    // the label depends on the content.
    const core::string empty = FormatString("%s", "");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(kMemString.identifier, empty.get_memory_label().identifier);

    const core::string small = FormatString("%d", 12);
    EXPECT_EQ("12", StdString(small));
    EXPECT_EQ(kMemTempAlloc.identifier, small.get_memory_label().identifier);

    // 10,240 characters come back whole; one more is cut to 10,240.
    const std::string exact(10240, 'x');
    const core::string whole = FormatString("%s", exact.c_str());
    EXPECT_EQ(exact, StdString(whole));
    EXPECT_EQ(kMemTempAlloc.identifier, whole.get_memory_label().identifier);
    // The format adds one 'z' after 10,240 characters; equality with exact proves that this last
    // character is the one dropped.
    const core::string cut = FormatString("%sz", exact.c_str());
    EXPECT_EQ(exact, StdString(cut));
    const std::string big(20000, 'y');
    EXPECT_EQ(10240u, FormatString("%s", big.c_str()).size());
}

TEST(WordTests, FormatWithPlaceholders)
{
    // A nullptr closes the argument list. {1} has no argument here and stays in the text as
    // written.
    EXPECT_EQ("aXb{1}c", StdString(FormatWithPlaceholders("a{0}b{1}c", "X", nullptr)));
    EXPECT_EQ("{0}", StdString(FormatWithPlaceholders("{{0}}", "X", nullptr)));
    // Braces without a number inside vanish together with their content.
    EXPECT_EQ("xz", StdString(FormatWithPlaceholders("x{y}z", "X", nullptr)));
    // With no arguments at all the text comes back unchanged, so doubled braces are not reduced to
    // single ones as they are above.
    EXPECT_EQ("{{a}} {0}", StdString(FormatWithPlaceholders("{{a}} {0}", nullptr)));
    EXPECT_EQ("3 of 5", StdString(FormatWithPlaceholders("{0} of {1}", "3", "5", nullptr)));
    // Whatever follows the number inside the braces is ignored.
    EXPECT_EQ("B", StdString(FormatWithPlaceholders("{1:x}", "A", "B", nullptr)));
    EXPECT_EQ("a}b", StdString(FormatWithPlaceholders("a}b", "X", nullptr)));
    EXPECT_EQ("aX", StdString(FormatWithPlaceholders("a{0", "X", nullptr)));       // ends inside a placeholder
    EXPECT_EQ("a{5x}", StdString(FormatWithPlaceholders("a{5x", "X", nullptr)));   // closing brace added
    EXPECT_EQ("a", StdString(FormatWithPlaceholders("a{", "X", nullptr)));
    EXPECT_EQ("9", StdString(FormatWithPlaceholders("{9}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr)));
    // Nine arguments end at index 8, so {9} stays; the line above supplies the tenth.
    EXPECT_EQ("{9}", StdString(FormatWithPlaceholders("{9}", "0", "1", "2", "3", "4", "5", "6", "7", "8", nullptr)));

    const std::string big(3000, 'z');
    const core::string large = FormatWithPlaceholders("<{0}>", big.c_str(), nullptr);
    EXPECT_EQ("<" + big + ">", StdString(large));
}

TEST(WordTests, FormatByteSize)
{
    // The unit changes at half of the next one: 512 bytes are already 0.5 KB. Just below a change,
    // rounding shows 512.0: 524287 / 1024 is 511.999. Gigabytes get two decimals, the smaller
    // units one.
    struct Case { int64_t bytes; const char* text; };
    const Case cases[] =
    {
        { -1, "Unknown" },
        { 0, "0 B" },
        { 511, "511 B" },
        { 512, "0.5 KB" },
        { 1536, "1.5 KB" },
        { 524287, "512.0 KB" },
        { 524288, "0.5 MB" },
        { 1048576, "1.0 MB" },
        { 536870911, "512.0 MB" },
        { 536870912, "0.50 GB" },
        { 3LL << 30, "3.00 GB" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.text, StdString(FormatByteSize(c.bytes))) << c.bytes;
    }
    EXPECT_EQ(kMemTempAlloc.identifier, FormatByteSize(5).get_memory_label().identifier);
}

TEST(WordTests, ConcatenationAndTrim)
{
    EXPECT_EQ("ab", StdString(StringConcat("a", "b")));
    EXPECT_EQ("a long text and more of it", StdString(StringConcat("a long text ", "and more of it")));
    EXPECT_EQ("xyz", StdString(StringConcat(core::string("xy"), "z")));

    const core::string separator(", ");
    // The separator appears only when both sides have text.
    EXPECT_EQ("b", StdString(ConcatWithSeparator(core::string(""), separator, core::string("b"))));
    EXPECT_EQ("a", StdString(ConcatWithSeparator(core::string("a"), separator, core::string(""))));
    EXPECT_EQ("a, b", StdString(ConcatWithSeparator(core::string("a"), separator, core::string("b"))));
    // The result takes the label of the left operand, here different from the default.
    const core::string labelled("a", kMemTempAlloc);
    EXPECT_EQ(kMemTempAlloc.identifier, ConcatWithSeparator(labelled, separator, core::string("b")).get_memory_label().identifier);

    // The second argument is a set of characters, not a sequence; text made up entirely of them
    // trims to nothing, and an empty set trims nothing.
    EXPECT_EQ("", StdString(Trim(" \t \t", " \t")));
    EXPECT_EQ("", StdString(Trim("", " ")));
    EXPECT_EQ("a b", StdString(Trim("  a b\t", " \t")));
    EXPECT_EQ("xx", StdString(Trim("xx", "")));
}

TEST(WordTests, Split)
{
    typedef std::vector<std::string> Pieces;
    // Empty pieces are dropped. The parentheses around the braced list keep the macro from taking
    // its commas as argument separators.
    EXPECT_EQ((Pieces { "a", "b" }), SplitToStd("a,,b,", ',', 0));
    // The last permitted piece is the untouched rest: after "a" and its comma, ",b," remains and
    // keeps its own commas.
    EXPECT_EQ((Pieces { "a", ",b," }), SplitToStd("a,,b,", ',', 2));
    EXPECT_EQ((Pieces { "a,,b," }), SplitToStd("a,,b,", ',', 1));
    // The empty piece before the first comma does not count towards the limit of 3.
    EXPECT_EQ((Pieces { "a", "b", "c,d" }), SplitToStd(",a,b,c,d", ',', 3));
    EXPECT_EQ((Pieces { "a" }), SplitToStd("a,", ',', 2));
    EXPECT_EQ((Pieces {}), SplitToStd(",,,", ',', 0));
    EXPECT_EQ((Pieces {}), SplitToStd("", ',', 1));

    dynamic_array<core::string> pieces;
    pieces.emplace_back("kept");
    Split("x y", ' ', pieces);
    // Stops the test on a wrong size, because the next line indexes the array and operator[] does
    // no range check.
    ASSERT_EQ(3u, pieces.size());   // appends
    EXPECT_EQ("kept", StdString(pieces[0]));
}

TEST(WordTests, Join)
{
    dynamic_array<core::string> pieces;
    EXPECT_EQ("", StdString(Join(pieces, ", ")));
    pieces.emplace_back("a");
    EXPECT_EQ("a", StdString(Join(pieces, ", ")));
    // An empty piece still gets its separators here, so joining and then splitting does not
    // restore the same list.
    pieces.emplace_back("");
    pieces.emplace_back("c");
    EXPECT_EQ("a, , c", StdString(Join(pieces, ", ")));

    // Longer than one builder chunk.
    dynamic_array<core::string> many;
    std::string expected;
    // Gives 300 * 4 + 299 * 2 = 1798 characters.
    for (int i = 0; i < 300; ++i)
    {
        many.emplace_back("item");
        expected += (i == 0 ? "item" : "--item");
    }
    EXPECT_EQ(expected, StdString(Join(many, "--")));
}

TEST(WordTests, Replace)
{
    // start is the offset where the search begins; one past the end changes nothing. Replaced text
    // is not searched again, which is why "-" can become "--" without repeating forever.
    struct Case { const char* text; const char* find; const char* replacement; size_t start; const char* expected; };
    const Case cases[] =
    {
        { "a.b.c", ".", "/", 0, "a/b/c" },
        { "a.b.c", ".", "/", 2, "a.b/c" },
        { "abab", "ab", "cd", 0, "cdcd" },
        { "aaa", "aa", "bb", 0, "bba" },            // continues after the overwritten text
        { "a-b-c", "-", "--", 0, "a--b--c" },
        { "a-b-c", "-", "", 0, "abc" },
        { "a-b-c", "-", "::", 2, "a-b::c" },
        { "abc", "", "x", 0, "abc" },
        { "abc", "b", "xy", 10, "abc" },
        { "abc", "b", "y", 10, "abc" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        core::string text(c.text);
        Replace(text, c.find, c.replacement, c.start);
        EXPECT_EQ(c.expected, StdString(text));
    }

    // The replacement is longer than what it replaces, so the text grows and must still keep its
    // label.
    core::string labelled("x.y", kMemTempAlloc);
    Replace(labelled, ".", "::");
    EXPECT_EQ(kMemTempAlloc.identifier, labelled.get_memory_label().identifier);
}

TEST(WordTests, HasURLScheme)
{
    // A scheme is one or more letters followed by "://"; nothing needs to come after it. A digit
    // among the letters, a single slash or an empty name disqualifies the text.
    EXPECT_TRUE(HasURLScheme("abc://x"));
    EXPECT_TRUE(HasURLScheme("http://"));
    EXPECT_FALSE(HasURLScheme("c:/dir"));
    EXPECT_FALSE(HasURLScheme(":"));
    EXPECT_FALSE(HasURLScheme("://x"));
    EXPECT_FALSE(HasURLScheme("ht1p://x"));
    EXPECT_FALSE(HasURLScheme("http:/"));
}

TEST(WordTests, StrcpyTruncate)
{
    char buffer[8];
    memset(buffer, '#', sizeof(buffer));
    // The last two arguments are the buffer's capacity and the source length. A capacity of 8
    // leaves room for 7 characters and the NUL.
    strcpy_truncate(buffer, "hello world", sizeof(buffer), 11);
    EXPECT_STREQ("hello w", buffer);
    strcpy_truncate(buffer, "hi", sizeof(buffer), 2);
    EXPECT_STREQ("hi", buffer);

    // Capacity 0 writes nothing at all (it used to underflow into an unbounded copy).
    memset(buffer, '#', sizeof(buffer));
    strcpy_truncate(buffer, "hello", 0, 5);
    EXPECT_EQ('#', buffer[0]);
    // With a capacity of 1 only the terminator fits, and the byte after it must stay as it was.
    strcpy_truncate(buffer, "hello", 1, 5);
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ('#', buffer[1]);
}

TEST(WordTests, HexRoundTrip)
{
    const unsigned char bytes[] = { 0x00, 0x0f, 0xa5, 0xff };
    // Two digits for each of the 4 bytes, plus the NUL.
    char hex[9] = {};
    BytesToHex(bytes, 4, hex);
    EXPECT_STREQ("000fa5ff", hex);

    unsigned char back[4];
    // The count is in bytes produced, not digits read, and both letter cases are accepted.
    HexToBytes("000FA5ff", 4, back);
    EXPECT_EQ(0, memcmp(bytes, back, 4));

    hex[0] = '!';
    BytesToHex(bytes, 0, hex);   // writes nothing, not even a NUL
    EXPECT_EQ('!', hex[0]);
}

TEST(WordTests, StringBuilderIntegerAppend)
{
    StringBuilder builder(4);
    // Nothing is put between the appended numbers, so the dashes in the expected text are minus
    // signs.
    builder << 12 << -3456 << INT_MIN;
    EXPECT_EQ("12-3456-2147483648", StdString(builder.ToString()));
}
