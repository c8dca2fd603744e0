/*
 * Pins down the exact output of the formatter, from brace handling and key lookup to padding and
 * the integer formats. Results pass through small helpers that turn them into std::string, so
 * gtest can compare and print them. Integer formats sit in a table of format, value and expected
 * text; a new rule there needs only a new row.
 */
#include "Runtime/Utilities/FormatComposite.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
    // Copies by size, so a zero byte inside the result would not shorten the comparison.
    std::string Std(const core::string& s)
    {
        return std::string(s.c_str(), s.size());
    }

    std::string FormatInt(const char* format, int32_t value)
    {
        return Std(FormatComposite(format, value));
    }
}

TEST(FormatCompositeTests, ThreadNameAndBraces)
{
    EXPECT_EQ("Job.Worker 3", Std(FormatComposite("{0}.{1} {2}", "Job", "Worker", 3)));
    EXPECT_EQ("a}b", Std(FormatComposite("a}b", "x")));
    EXPECT_EQ("{x}", Std(FormatComposite("{{x}}", "x")));
    EXPECT_EQ("no args", Std(FormatComposite("no args")));
    EXPECT_EQ("tail {0", Std(FormatComposite("tail {0", "x")));         // unterminated: copied
    // The placeholder before it is still expanded; only the last brace, which has nothing after
    // it, is copied.
    EXPECT_EQ("x{", Std(FormatComposite("{0}{", "x")));
    // Callers rely on the temporary label of the result, so it is checked along with the text.
    EXPECT_EQ(kMemTempAlloc.identifier, FormatComposite("{0}", "a").get_memory_label().identifier);
}

TEST(FormatCompositeTests, UnresolvedKeysStayAsTheyWere)
{
    EXPECT_EQ("{9}", Std(FormatComposite("{9}", "a", "b", "c")));
    // Three arguments make 2 the last index. Alignment and format must survive along with the key.
    EXPECT_EQ("{3,5:x}", Std(FormatComposite("{3,5:x}", 1, 2, 3)));
    EXPECT_EQ("{nobody}", Std(FormatComposite("{nobody}", "a")));
    EXPECT_EQ("{}", Std(FormatComposite("{}", "a")));
    EXPECT_EQ("{99999999999}", Std(FormatComposite("{99999999999}", "a")));   // wraps negative
}

TEST(FormatCompositeTests, NamedArguments)
{
    const FormatArgument arguments[] =
    {
        FormatArgument::Text("Job", "group"),
        FormatArgument::Int(7, "index"),
    };
    // An array is no single argument, so the template's constraint rules it out and the overload
    // taking a pointer and a count is called.
    EXPECT_EQ("Job#07", Std(FormatComposite("{group}#{index:D2}", arguments, 2)));
    EXPECT_EQ("{grou}", Std(FormatComposite("{grou}", arguments, 2)));          // a prefix is no match
    EXPECT_EQ("{groupX}", Std(FormatComposite("{groupX}", arguments, 2)));
    EXPECT_EQ("7", Std(FormatComposite("{1}", arguments, 2)));                   // named ones have indices too
}

TEST(FormatCompositeTests, Alignment)
{
    EXPECT_EQ("   ab", Std(FormatComposite("{0,5}", "ab")));
    EXPECT_EQ("ab   |", Std(FormatComposite("{0,-5}|", "ab")));
    // Alignment is a minimum width and never cuts longer text.
    EXPECT_EQ("abcdef", Std(FormatComposite("{0,3}", "abcdef")));
    EXPECT_EQ("   ff", Std(FormatComposite("{0,5:x}", 255)));
    // A space between the comma and the number is accepted, and the minus sign counts towards the
    // width.
    EXPECT_EQ("  -12", Std(FormatComposite("{0, 5}", -12)));
}

TEST(FormatCompositeTests, IntegerFormats)
{
    struct Case { const char* format; int32_t value; const char* text; };
    // Neighbouring rows mark the edges: 100 and 101 under G2 lie on either side of the switch to
    // scientific form, and 0 under x still gives a whole byte.
    const Case cases[] =
    {
        { "{0}", 3, "3" },
        { "{0}", INT_MIN, "-2147483648" },
        { "{0:D}", 42, "42" },
        { "{0:d5}", 42, "00042" },
        { "{0:D5}", -42, "-00042" },
        { "{0:D1}", 12345, "12345" },
        { "{0:F}", 7, "7" },
        { "{0:F2}", 7, "7.00" },
        { "{0:f1}", -7, "-7.0" },
        { "{0:X}", 255, "FF" },
        { "{0:x4}", 255, "00ff" },
        { "{0:x}", 0, "00" },
        { "{0:X}", 256, "0100" },
        { "{0:x}", 0x12345, "012345" },
        { "{0:X1}", 0xABC, "0ABC" },
        { "{0:x}", -255, "-ff" },
        { "{0:E}", 12345, "1.234500E+004" },
        { "{0:e2}", 12345, "1.23e+004" },
        { "{0:E2}", 12355, "1.24E+004" },
        { "{0:E0}", 5, "5E+000" },
        { "{0:E1}", 0, "0.0E+000" },
        { "{0:E1}", 9960, "1.0E+004" },     // rounding carries out of the nines
        { "{0:E3}", -123456, "-1.235E+005" },
        { "{0:G}", INT_MAX, "2147483647" },
        { "{0:G2}", 100, "100" },
        { "{0:G2}", 101, "1.01E+02" },
        { "{0:g2}", 12345, "1.23e+04" },
        { "{0:G0}", 7, "7E+00" },
        { "{0:Q3}", 1234, "1.234e+03" },    // unknown letters act as 'g'
    };
    for (const Case& c : cases)
    {
        // Format and value are added to the message because every row fails on this same line.
        EXPECT_EQ(c.text, FormatInt(c.format, c.value)) << c.format << " " << c.value;
    }
}
