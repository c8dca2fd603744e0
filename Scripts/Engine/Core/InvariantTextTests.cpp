// Composite formatting with the invariant culture: items, alignment and braces, the number
// formats, the errors, and every value type's text under a decimal-comma C locale.
#include "Scripts/Engine/Core/InvariantText.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/CommaDecimalLocale.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorInt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using TrelmEngine::BoxFloat;
using TrelmEngine::BoxInt32;
using TrelmEngine::InvariantText;
using ScriptingTest::RaisedClass;
using ScriptingTest::Utf8;

// Formats literal templates through InvariantText::Format and compares the UTF-8 text, or the
// class of the raised exception, with literals written out by hand. Most tests walk a table in one
// loop and stream the row's format into the failure message, so a broken row can be told from its
// neighbours. The last test works under a changed C locale and calls the value types' own
// ToString, then ends with a direct Format call.
TEST(InvariantTextTests, ItemsAlignmentAndBraces)
{
    // All rows share one argument list: 0 is the integer 7, 1 the string "x", 2 the integer -1, 3
    // true and 4 null. In "{{{0}}}" the first two braces print one brace, the third opens the
    // item, the next closing brace ends it and the last two print one, which gives "{7}".
    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        {"{0} and {1}", "7 and x"},
        {"{1}{0}{1}", "x7x"},
        {"[{0,4}]", "[   7]"},
        {"[{0,-4}]", "[7   ]"},
        {"[{1,3}]", "[  x]"},
        {"{{{0}}}", "{7}"},
        {"{0:D3}", "007"},
        {"{0:X}", "7"},
        {"{2:x}", "ffffffff"},
        {"{2:D}", "-1"},
        {"{0:F1}", "7.0"},
        {"{3}", "True"},
        {"{4}|{0}", "|7"},
        {"no items", "no items"},
    };
    for (const auto& c : cases)
    {
        // The null in the fifth place still counts as an argument, so "{4}" is a valid item that
        // prints nothing and "{4}|{0}" becomes "|7".
        Tarnix::String* text = InvariantText::Format(c.format, {BoxInt32(7), Tarnix::String::New("x"), BoxInt32(-1), Tarnix::Box(true), nullptr});
        EXPECT_EQ(c.expected, Utf8(text)) << c.format;
    }
}

// A negative value shows its two's-complement bits at its own width, not at 32 bits.
TEST(InvariantTextTests, HexadecimalShowsTheBitsOfEachIntegerWidth)
{
    // The digits after X or D are a minimum filled with zeros, not a sign extension: int16 -1 is
    // FFFF, so X6 gives "00FFFF". With D the minus sign stands outside the count, so D3 turns -5
    // into "-005". The largest uint64 would print as -1 if it passed through a signed type.
    const struct
    {
        Tarnix::Object* value;
        const char* format;
        const char* expected;
    } cases[] = {
        {Tarnix::Box(int8_t{-1}), "{0:X}", "FF"},
        {Tarnix::Box(int16_t{-2}), "{0:x}", "fffe"},
        {Tarnix::Box(int16_t{-1}), "{0:X6}", "00FFFF"},
        {BoxInt32(-1), "{0:X}", "FFFFFFFF"},
        {Tarnix::Box(int64_t{-1}), "{0:X}", "FFFFFFFFFFFFFFFF"},
        {Tarnix::Box(std::numeric_limits<int64_t>::min()), "{0:X}", "8000000000000000"},
        {Tarnix::Box(uint8_t{255}), "{0:X}", "FF"},
        {Tarnix::Box(uint32_t{0xFFFFFFFFu}), "{0:x}", "ffffffff"},
        {Tarnix::Box(int64_t{-5}), "{0:D3}", "-005"},
        {Tarnix::Box(std::numeric_limits<uint64_t>::max()), "{0}", "18446744073709551615"},
        {Tarnix::Box(uint64_t{0xABCull}), "{0:X16}", "0000000000000ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(InvariantText::Format(c.format, {c.value}))) << c.format << " " << c.expected;
}

// Compares floats under the default, R and F formats, with one double at the end.
TEST(InvariantTextTests, FloatsRoundTripInTheirShortestForm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The exponent has at least two digits (1E-05), and negative zero keeps its sign. The float
    // nearest 2.345 lies slightly above it, at about 2.34500003, so F2 rounds up to 2.35; 2.5 is
    // an exact tie and F0 takes the even 2. Infinity ignores the number of decimals.
    const struct
    {
        float value;
        const char* format;
        const char* expected;
    } cases[] = {
        {0.1f, "{0}", "0.1"},
        {1.0f / 3.0f, "{0}", "0.33333334"},
        {-2.0f, "{0}", "-2"},
        {-0.0f, "{0}", "-0"},
        {1e-5f, "{0}", "1E-05"},
        {1.5e-5f, "{0}", "1.5E-05"},
        {123456.7f, "{0}", "123456.7"},
        {1e15f, "{0}", "1E+15"},
        {3.4028235e38f, "{0:R}", "3.4028235E+38"},
        {nan, "{0}", "NaN"},
        {infinity, "{0}", "Infinity"},
        {-infinity, "{0:F2}", "-Infinity"},
        {2.345f, "{0:F2}", "2.35"},
        {2.5f, "{0:F0}", "2"},
        {0.5f, "{0:F}", "0.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(InvariantText::Format(c.format, {BoxFloat(c.value)}))) << c.format << " " << c.value;
    // A double has its own shortest form: 0.1f widened to double would need 0.10000000149011612,
    // so the two types cannot share one conversion.
    EXPECT_EQ("0.1", Utf8(InvariantText::Format("{0}", {Tarnix::Box(0.1)})));
}

TEST(InvariantTextTests, MalformedTextsAndMissingArgumentsRaise)
{
    const Tarnix::Class* format = Tarnix::FormatException::StaticClass();
    // One argument is passed, so "{1}" is already past the end. The long numbers check that an
    // oversized index, alignment or precision raises instead of being used.
    for (const char* text : {"{", "}", "{0", "{x}", "{-1}", "{0,}", "{0:F1", "{1}", "{0:Q}", "{0:F123}", "{1000000}", "{0,1000000}", "a}b"})
        EXPECT_EQ(format, RaisedClass([&] { InvariantText::Format(text, {BoxFloat(1.0f)}); })) << text;
    // Each call has just one null, so the exception can come from that argument alone.
    EXPECT_EQ(Tarnix::ArgumentNullException::StaticClass(),
              RaisedClass([] { InvariantText::Format(nullptr, Tarnix::ArrayOf<Tarnix::Object*>::New(0)); }));
    EXPECT_EQ(Tarnix::ArgumentNullException::StaticClass(), RaisedClass([] { InvariantText::Format(Tarnix::String::New("{0}"), nullptr); }));
}

// Every value type's text goes through the invariant formatting, so a host whose C locale
// writes decimal commas changes none of them.
TEST(InvariantTextTests, ValueTypeTextsKeepTheDecimalPointUnderACommaLocale)
{
    // A named local lives until the test ends; an unnamed temporary would be gone before the first
    // text is made.
    CommaDecimalLocale locale;
    ASSERT_TRUE(locale.IsActive()) << locale.Error();
    char probe[16];
    // Shows that the locale really affects the C library. Without this check the expectations
    // below could pass on a host that still writes "0.5", and prove nothing.
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    ASSERT_STREQ("0,5", probe) << "the C library formats with the comma locale";

    using namespace TrelmEngine;
    EXPECT_EQ("(1.5, -2)", Utf8((Vector2{1.5f, -2.0f}.ToString())));
    EXPECT_EQ("(1.5, -2, 0.25)", Utf8((Vector3{1.5f, -2.0f, 0.25f}.ToString())));
    EXPECT_EQ("(0.5, 1, 2, 3.75)", Utf8((Vector4{0.5f, 1, 2, 3.75f}.ToString())));
    EXPECT_EQ("(0, 0, 0.70710677, 0.70710677)", Utf8((Quaternion{0, 0, 0.70710677f, 0.70710677f}.ToString())));
    EXPECT_EQ("position (1.5, 0, 0), rotation (0, 0, 0, 1)",
              Utf8((Placement{{1.5f, 0, 0}, Quaternion::GetIdentity()}.ToString())));
    // Yellow's green and blue are 235/255 = 0.92156863 and 4/255 = 0.015686275, the same colour as
    // the byte values in the next check.
    EXPECT_EQ("rgba(1, 0.92156863, 0.015686275, 1)", Utf8(Color::GetYellow().ToString()));
    EXPECT_EQ("rgba(255, 235, 4, 255)", Utf8((Color32{255, 235, 4, 255}.ToString())));
    EXPECT_EQ("center (0.5, 0, 0), extents (1, 2, 3.5)", Utf8((Bounds{{0.5f, 0, 0}, {1, 2, 3.5f}}.ToString())));
    EXPECT_EQ("(3, -4)", Utf8((Vector2Int{3, -4}.ToString())));
    // The largest int32 also shows that no digit grouping gets in.
    EXPECT_EQ("(1, -2, 2147483647)", Utf8((Vector3Int{1, -2, 2147483647}.ToString())));
    EXPECT_EQ("(2.5, 1)", Utf8(Tarnix::Box(Vector2{2.5f, 1})->ToString())) << "a box prints its value";
    EXPECT_EQ("7.25 + 0.5", Utf8(InvariantText::Format("{0:F2} + {1}", {BoxFloat(7.25f), BoxFloat(0.5f)})));
}
