#include "Modules/JSONSerialize/Public/JSONRead.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace
{
    // Reads member name of text into value (which keeps what it held when nothing is read).
    template<class T>
    T ReadField(const char* text, const char* name, T value, uint32_t metaFlags = 0, uint32_t options = 0)
    {
        JSONRead reader(text, options, kMemTempAlloc);
        reader.Transfer(value, name, metaFlags);
        return value;
    }

    std::string ReadString(const char* text, const char* initial = "unchanged")
    {
        core::string value(initial, kMemTempAlloc);
        JSONRead reader(text, 0, kMemTempAlloc);
        reader.Transfer(value, "s");
        return std::string(value.c_str(), value.size());
    }
}

// The rows follow the conversion rules: integers by RapidJSON's exact-integer marks, other
// numbers truncated toward zero and clamped to 0..4294967295, strings through StringToInt.
TEST(JSONReadTests, IntegerConversions)
{
    struct Case { const char* text; int32_t expected; };
    const Case cases[] = {
        { "{\"n\":1,\"n\":2}", 1 },                    // the first of duplicate members
        { "{\"N\":5}", 77 },                           // names are case-sensitive: unchanged
        { "{\"n\":\"  -12abc\"}", -12 },
        { "{\"n\":\"abc\"}", 0 },
        { "{\"n\":\"\"}", 0 },
        { "{\"n\":true}", 0 },
        { "{\"n\":null}", 0 },
        { "{\"n\":{}}", 0 },
        { "{\"n\":[3]}", 0 },
        { "{\"n\":-3.7}", 0 },
        { "{\"n\":3.7}", 3 },
        { "{\"n\":7.9}", 7 },
        { "{\"n\":-2147483648}", -2147483647 - 1 },
        { "{\"n\":3000000000}", int32_t(3000000000u) },  // its 32-bit pattern
        { "{\"n\":1e12}", -1 },                        // clamped to 4294967295
        { "{\"n\":NaN}", 0 },
        { "{\"n\":-Infinity}", 0 },
        { "{\"n\":Infinity}", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadField<int32_t>(c.text, "n", 77), c.expected) << c.text;

    EXPECT_EQ(ReadField<int16_t>("{\"n\":65537}", "n", 0), 1);
    EXPECT_EQ(ReadField<int16_t>("{\"n\":\"-2\"}", "n", 0), -2);
    EXPECT_EQ(ReadField<int8_t>("{\"n\":300}", "n", 0), 44);
    EXPECT_EQ(ReadField<int8_t>("{\"n\":-1}", "n", 0), -1);
}

TEST(JSONReadTests, UnsignedAndBooleanByteConversions)
{
    EXPECT_EQ(ReadField<uint32_t>("{\"n\":-1}", "n", 7), 0u);
    EXPECT_EQ(ReadField<uint32_t>("{\"n\":4294967295}", "n", 7), 4294967295u);
    EXPECT_EQ(ReadField<uint32_t>("{\"n\":\"-1\"}", "n", 7), 4294967295u);
    EXPECT_EQ(ReadField<uint32_t>("{\"n\":\"TRUE\"}", "n", 7, kTreatIntegerValueAsBoolean), 1u);
    EXPECT_EQ(ReadField<uint32_t>("{\"n\":\"False\"}", "n", 7, kTreatIntegerValueAsBoolean), 0u);
    EXPECT_EQ(ReadField<uint32_t>("{\"n\":\"true\"}", "n", 7), 0u);
    EXPECT_EQ(ReadField<uint16_t>("{\"n\":65536}", "n", 7), 0u);
    EXPECT_EQ(ReadField<uint16_t>("{\"n\":\"true\"}", "n", 7, kTreatIntegerValueAsBoolean), 1u);

    // A boolean field is a byte under meta flag 0x100.
    struct Case { const char* text; uint32_t metaFlags; uint8_t expected; };
    const Case cases[] = {
        { "{\"b\":true}", kTreatIntegerValueAsBoolean, 1 },
        { "{\"b\":false}", kTreatIntegerValueAsBoolean, 0 },
        { "{\"b\":\"FALSE\"}", kTreatIntegerValueAsBoolean, 0 },
        { "{\"b\":\"1\"}", kTreatIntegerValueAsBoolean, 1 },
        { "{\"b\":2}", kTreatIntegerValueAsBoolean, 2 },
        { "{\"b\":true}", 0, 0 },
        { "{\"b\":300}", 0, 44 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadField<uint8_t>(c.text, "b", 9, c.metaFlags), c.expected) << c.text;
}

TEST(JSONReadTests, SixtyFourBitConversions)
{
    EXPECT_EQ(ReadField<int64_t>("{\"n\":null}", "n", 5), 5);
    EXPECT_EQ(ReadField<int64_t>("{\"n\":true}", "n", 5), 5);
    EXPECT_EQ(ReadField<int64_t>("{\"n\":[]}", "n", 5), 5);
    EXPECT_EQ(ReadField<int64_t>("{\"n\":1e12}", "n", 5), 4294967295);
    EXPECT_EQ(ReadField<int64_t>("{\"n\":-9223372036854775808}", "n", 5), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ReadField<int64_t>("{\"n\":\"-40000000000\"}", "n", 5), -40000000000);
    EXPECT_EQ(ReadField<uint64_t>("{\"n\":18446744073709551615}", "n", 5), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ReadField<uint64_t>("{\"n\":-1}", "n", 5), 0u);
    EXPECT_EQ(ReadField<uint64_t>("{\"n\":{}}", "n", 5), 5u);
}

TEST(JSONReadTests, Hex64ReadsOnlySixteenHexDigits)
{
    struct Case { const char* text; uint64_t expected; };
    const uint64_t unchanged = 0x1234;
    const Case cases[] = {
        { "{\"id\":\"0100000000000000\"}", 1 },
        { "{\"id\":\"0000000000000001\"}", uint64_t(1) << 56 },
        { "{\"id\":\"FFFFFFFFFFFFFFFF\"}", ~uint64_t(0) },
        { "{\"id\":\"efcdab0000000000\"}", 0xABCDEF },
        { "{\"id\":\"010\"}", unchanged },                  // shorter
        { "{\"id\":\"01000000000000000\"}", unchanged },    // longer
        { "{\"id\":\"0g00000000000000\"}", unchanged },     // not a hex digit
        { "{\"id\":\"01000000 0000000\"}", unchanged },
        { "{\"id\":\"\"}", unchanged },
        { "{\"id\":1}", unchanged },
        { "{\"id\":null}", unchanged },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReadField<uint64_t>(c.text, "id", unchanged, kTransferHex64), c.expected) << c.text;
        EXPECT_EQ(uint64_t(ReadField<int64_t>(c.text, "id", int64_t(unchanged), kTransferHex64)), c.expected) << c.text;
    }
}

TEST(JSONReadTests, FloatConversions)
{
    struct Case { const char* text; float expected; };
    const Case cases[] = {
        { "{\"f\":1.25}", 1.25f },
        { "{\"f\":\"1.25\"}", 1.25f },
        { "{\"f\":\"1e3\"}", 1.0f },     // no exponent in text
        { "{\"f\":\" 2\"}", 0.0f },      // no white space skipped
        { "{\"f\":\"-0.5x\"}", -0.5f },
        { "{\"f\":true}", 0.0f },
        { "{\"f\":null}", 0.0f },
        { "{\"f\":3000000000}", 3000000000.0f },
        { "{\"f\":0.1}", 0.1f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadField<float>(c.text, "f", 9.0f), c.expected) << c.text;
    EXPECT_TRUE(std::isnan(ReadField<float>("{\"f\":NaN}", "f", 0.0f)));
    EXPECT_EQ(ReadField<float>("{\"f\":-Infinity}", "f", 0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadField<double>("{\"f\":0.1}", "f", 0.0), 0.1);
    EXPECT_EQ(ReadField<double>("{\"f\":\"0.5\"}", "f", 0.0), 0.5);
    EXPECT_EQ(ReadField<double>("{\"f\":{}}", "f", 9.0), 0.0);
}

TEST(JSONReadTests, NativeBooleans)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        { "{\"b\":true}", true },
        { "{\"b\":false}", false },
        { "{\"b\":\"TRUE\"}", true },
        { "{\"b\":\"yes\"}", false },
        { "{\"b\":0.5}", true },
        { "{\"b\":0}", false },
        { "{\"b\":null}", false },
        { "{\"b\":[]}", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadField<bool>(c.text, "b", !c.expected), c.expected) << c.text;
}

TEST(JSONReadTests, StringConversions)
{
    EXPECT_EQ(ReadString("{\"s\":\"text\"}"), "text");
    EXPECT_EQ(ReadString("{\"s\":\"a\\u0000b\"}"), "a");
    EXPECT_EQ(ReadString("{\"s\":12}"), "12");
    EXPECT_EQ(ReadString("{\"s\":-12}"), "-12");
    EXPECT_EQ(ReadString("{\"s\":3000000000}"), "3000000000");
    EXPECT_EQ(ReadString("{\"s\":-3000000000}"), "-3000000000");
    EXPECT_EQ(ReadString("{\"s\":18446744073709551615}"), "18446744073709551615");
    EXPECT_EQ(ReadString("{\"s\":0.5}"), "0.500000");
    EXPECT_EQ(ReadString("{\"s\":true}"), "true");
    EXPECT_EQ(ReadString("{\"s\":{}}"), "");
    EXPECT_EQ(ReadString("{\"s\":null}"), "");
    EXPECT_EQ(ReadString("{}"), "unchanged");

    ConstantString constant;
    JSONRead reader("{\"c\":\"shared\"}", 0, kMemTempAlloc);
    reader.Transfer(constant, "c");
    EXPECT_STREQ(constant.c_str(), "shared");
}

TEST(JSONReadTests, Arrays)
{
    TestLogCapture log;
    dynamic_array<int32_t> list(kMemTempAlloc);
    list.push_back(8);
    list.push_back(9);
    {
        JSONRead reader("{\"list\":[1,\"2\",true,3.9]}", 0, kMemTempAlloc);
        reader.Transfer(list, "list");
        EXPECT_TRUE(reader.DidReadLastField());
    }
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 0);
    EXPECT_EQ(list[3], 3);
    {
        JSONRead reader("{\"list\":5}", 0, kMemTempAlloc);
        reader.Transfer(list, "list");
        EXPECT_TRUE(reader.DidReadLastField());
    }
    EXPECT_EQ(list.size(), 4u);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Unexpected node type.");
    EXPECT_EQ(log.Files()[0], "Modules/JSONSerialize/Public/JSONRead");
    EXPECT_EQ(log.Lines()[0], 322);
    {
        JSONRead reader("{\"list\":null}", 0, kMemTempAlloc);
        reader.Transfer(list, "list");
    }
    EXPECT_EQ(list.size(), 0u);

    // Every element sees the array field's meta flags.
    dynamic_array<uint8_t> flags(kMemTempAlloc);
    JSONRead reader("{\"b\":[true,false,2]}", 0, kMemTempAlloc);
    reader.Transfer(flags, "b", kTreatIntegerValueAsBoolean);
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 2);

    dynamic_array<core::string> strings(kMemTempAlloc);
    JSONRead stringReader("{\"s\":[\"a\",1,null]}", 0, kMemTempAlloc);
    stringReader.Transfer(strings, "s");
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_STREQ(strings[0].c_str(), "a");
    EXPECT_STREQ(strings[1].c_str(), "1");
    EXPECT_STREQ(strings[2].c_str(), "");
}

namespace
{
    // An array whose storage is refused beyond limit elements, as the memory manager refuses a
    // request it cannot serve.
    struct RefusingArray
    {
        typedef int32_t value_type;
        dynamic_array<int32_t> items { kMemTempAlloc };
        size_t limit = 0;
        void resize_initialized(size_t count)
        {
            if (count <= limit)
                items.resize_initialized(count);
        }
        size_t size() const { return items.size(); }
        int32_t& operator[](size_t index) { return items[index]; }
    };
}

template<>
struct SerializeTraits<RefusingArray>
{
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    static void Transfer(RefusingArray& value, TransferFunction& transfer) { transfer.TransferSTLStyleArray(value); }
};

TEST(JSONReadTests, RefusedArrayStorageLeavesTheArrayAsItWas)
{
    RefusingArray list;
    list.items.push_back(8);
    list.items.push_back(9);
    list.limit = 2;
    JSONRead reader("{\"list\":[1,2,3]}", 0, kMemTempAlloc);
    reader.Transfer(list, "list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], 8);
    EXPECT_EQ(list[1], 9);
}

namespace
{
    struct Inner
    {
        int32_t a = 1;
        int32_t b = 2;
        static const char* GetTypeString() { return "JSONReadTestsInner"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
        }
    };

    struct Outer
    {
        Inner inner;
        int32_t c = 3;
        int versionSeen = 0;
        int lookups = 0;
        static const char* GetTypeString() { return "JSONReadTestsOuter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            versionSeen = transfer.GetDataVersion();
            transfer.Transfer(inner, "inner");
            transfer.Transfer(c, "c");
            versionSeen = transfer.GetDataVersion();
        }
    };
}

TEST(JSONReadTests, NestedValuesReadTheirMembersByName)
{
    Outer outer;
    JSONRead reader("{\"c\":30,\"inner\":{\"b\":20,\"x\":5},\"serializedVersion\":\"4\"}", 0, kMemTempAlloc);
    outer.Transfer(reader);
    EXPECT_EQ(outer.inner.a, 1);
    EXPECT_EQ(outer.inner.b, 20);
    EXPECT_EQ(outer.c, 30);
    EXPECT_EQ(outer.versionSeen, 4);

    // A nested value that is not an object counts as found; its members are not.
    Inner inner;
    JSONRead scalar("{\"inner\":7}", 0, kMemTempAlloc);
    scalar.Transfer(inner, "inner");
    EXPECT_TRUE(scalar.DidReadLastField());
    EXPECT_EQ(inner.a, 1);

    JSONRead missing("{}", 0, kMemTempAlloc);
    missing.Transfer(inner, "inner");
    EXPECT_FALSE(missing.DidReadLastField());
    EXPECT_EQ(missing.GetDataVersion(), 1);
}

TEST(JSONReadTests, DataVersionIsLookedUpOncePerValue)
{
    JSONRead reader("{\"serializedVersion\":\"2\"}", 0, kMemTempAlloc);
    EXPECT_EQ(reader.GetDataVersion(), 2);
    // The cached answer stands even when the current node changes under the same entry.
    reader.SetCurrentNode(nullptr);
    EXPECT_EQ(reader.GetDataVersion(), 2);
}

TEST(JSONReadTests, FormerNamesHoldInsideNestedValuesOnly)
{
    RegisterAllowNameConversion("JSONReadTestsInner", "oldA", "a");
    Inner inner;
    JSONRead reader("{\"inner\":{\"oldA\":10},\"oldA\":11}", 0, kMemTempAlloc);
    reader.Transfer(inner, "inner");
    EXPECT_EQ(inner.a, 10);
    int32_t a = 0;
    reader.Transfer(a, "a");
    EXPECT_FALSE(reader.DidReadLastField());
    EXPECT_EQ(a, 0);
}

TEST(JSONReadTests, Option2SkipsFlaggedFields)
{
    EXPECT_EQ(ReadField<int32_t>("{\"n\":5}", "n", 1, kIgnoreInJSONWithOption2, 2), 1);
    EXPECT_EQ(ReadField<int32_t>("{\"n\":5}", "n", 1, kIgnoreInJSONWithOption2, 0), 5);
    // Only the field's own flags count, not those inherited from an enclosing field.
    dynamic_array<int32_t> list(kMemTempAlloc);
    JSONRead reader("{\"l\":[4]}", 2, kMemTempAlloc);
    reader.PushMetaFlag(kIgnoreInJSONWithOption2);
    reader.Transfer(list, "l");
    reader.PopMetaFlag();
    EXPECT_EQ(list.size(), 1u);
}

TEST(JSONReadTests, PPtrReadsTheInstanceID)
{
    PPtr<Object> reference(99);
    JSONRead reader("{\"r\":{\"m_FileID\":1234,\"m_PathID\":5},\"z\":{\"m_PathID\":5}}", 0, kMemTempAlloc);
    reader.Transfer(reference, "r");
    EXPECT_EQ(reference.GetInstanceID(), 1234);
    reader.Transfer(reference, "z");
    EXPECT_EQ(reference.GetInstanceID(), 1234);
}

TEST(JSONReadTests, InPlaceParsingReadsTheSameValues)
{
    char text[] = "{\"s\":\"in \\\"place\\\"\",\"n\":4}";
    JSONRead reader(text, 0, kMemTempAlloc, true);
    core::string s(kMemTempAlloc);
    int32_t n = 0;
    reader.Transfer(s, "s");
    reader.Transfer(n, "n");
    EXPECT_STREQ(s.c_str(), "in \"place\"");
    EXPECT_EQ(n, 4);
}

TEST(JSONReadTests, BadTextGivesAParseErrorAndAReaderThatFindsNothing)
{
    struct Case { std::string text; bool parses; };
    const Case cases[] = {
        { "{\"n\":", false },
        { "{\"n\":1", false },
        { "", false },
        { "[1,2]", true },
        { "\"just text\"", true },
        { "{\"n\":1}}", false },
        { "{\"n\":1e999999999999}", false },
        { "{\"n\":-1e-99999999999}", true },
        { "{\"n\":123456789012345678901234567890}", true },
        { "{\"n\":Nan}", false },
        { "{\"n\":\"\\ud800\"}", false },
        { "{\"n\":\"\xff\"}", false },
        { std::string(100000, '[') + std::string(100000, ']'), false },
        { std::string(JSONRead::kMaxNestingDepth, '[') + std::string(JSONRead::kMaxNestingDepth, ']'), true },
    };
    for (const Case& c : cases)
    {
        JSONRead reader(c.text.c_str(), 0, kMemTempAlloc);
        EXPECT_EQ(reader.HasParseError(), !c.parses) << c.text.substr(0, 40);
        EXPECT_EQ(*reader.GetParseErrorMessage() != '\0', !c.parses);
        int32_t n = 77;
        reader.Transfer(n, "n");
        if (!reader.IsRootObject())
        {
            EXPECT_EQ(n, 77);
        }
    }
    JSONRead deep((std::string(600, '[') + std::string(600, ']')).c_str(), 0, kMemTempAlloc);
    EXPECT_STREQ(deep.GetParseErrorMessage(), "The JSON text nests objects and arrays too deeply.");
    JSONRead truncated("{\"a\":[1,2", 0, kMemTempAlloc);
    EXPECT_EQ(truncated.GetParseErrorOffset(), 9u);
}

namespace
{
    uint64_t BitsOf(double value)
    {
        uint64_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // Random finite doubles over every exponent and sign, a fixed seed.
    dynamic_array<double> RandomDoubles(size_t count)
    {
        std::mt19937_64 random(20261219);
        dynamic_array<double> values(kMemTempAlloc);
        while (values.size() < count)
        {
            const uint64_t bits = random();
            double value;
            memcpy(&value, &bits, sizeof(value));
            if (std::isfinite(value))
                values.push_back(value);
        }
        return values;
    }
}

// Reference: glibc's strtod, correctly rounded.
TEST(JSONReadTests, DoublesReadAsTheCorrectlyRoundedValueOfTheirDigits)
{
    const dynamic_array<double> values = RandomDoubles(20000);
    JSONWrite writer(0);
    dynamic_array<double> written(values);
    writer.Transfer(written, "d");
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, false);
    dynamic_array<double> read(kMemTempAlloc);
    JSONRead reader(text.c_str(), 0, kMemTempAlloc);
    reader.Transfer(read, "d");
    ASSERT_EQ(read.size(), values.size());
    size_t differ = 0;
    for (size_t i = 0; i < values.size(); ++i)
        differ += BitsOf(read[i]) != BitsOf(values[i]);
    EXPECT_EQ(differ, 0u) << "of the writer's own texts";

    // Texts of 1 to 17 significant digits and everyday values: as strtod reads them.
    std::mt19937 digits(7);
    differ = 0;
    double sum = 0.0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        sum += 0.1;
        const double value = i % 4 == 0 ? sum : i % 4 == 1 ? double(digits()) / 4294967296.0 : values[i];
        char number[64];
        snprintf(number, sizeof(number), "%.*g", int(digits() % 17) + 1, value);
        const std::string json = std::string("{\"d\":") + number + "}";
        const double expected = strtod(number, nullptr);
        differ += BitsOf(ReadField<double>(json.c_str(), "d", 0.0)) != BitsOf(expected);
    }
    EXPECT_EQ(differ, 0u) << "of the shortened texts";

    struct Case { const char* text; double expected; };
    const Case cases[] = {
        { "1.7976931348623157e308", std::numeric_limits<double>::max() },
        { "1.7976931348623158e308", std::numeric_limits<double>::max() },
        { "1.7976931348623159e308", std::numeric_limits<double>::infinity() },
        { "-1.7976931348623159e308", -std::numeric_limits<double>::infinity() },
        { "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
        { "2.4703282292062328e-324", std::numeric_limits<double>::denorm_min() },
        { "2.4703282292062327e-324", 0.0 },  // just under half the smallest subnormal
        { "2.2250738585072011e-308", 2.2250738585072009e-308 },
        { "2.2250738585072014e-308", std::numeric_limits<double>::min() },
        { "1e-400", 0.0 },
        { "225.28855694786014", 225.28855694786014 },
        { "18446744073709551616", 18446744073709551616.0 },
        { "-9223372036854775809", -9223372036854775808.0 },
        { "0.30000000000000004", 0.1 + 0.2 },
    };
    for (const Case& c : cases)
    {
        const std::string json = std::string("{\"d\":") + c.text + "}";
        EXPECT_EQ(BitsOf(ReadField<double>(json.c_str(), "d", 9.0)), BitsOf(c.expected)) << c.text;
        EXPECT_EQ(BitsOf(ReadField<double>(json.c_str(), "d", 9.0)), BitsOf(strtod(c.text, nullptr))) << c.text;
    }
    EXPECT_TRUE(std::signbit(ReadField<double>("{\"d\":-1e-400}", "d", 9.0)));
    // Integers keep their exact marks: "-0" is the integer 0.
    EXPECT_FALSE(std::signbit(ReadField<double>("{\"d\":-0}", "d", 9.0)));
    EXPECT_EQ(ReadField<int64_t>("{\"d\":-9223372036854775808}", "d", 0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ReadField<uint64_t>("{\"d\":18446744073709551615}", "d", 0), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ReadField<int32_t>("{\"d\":-2147483648}", "d", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ReadField<uint32_t>("{\"d\":4294967295}", "d", 0), 4294967295u);
    // In place the number texts are not terminated: the next character is no digit of theirs.
    char inPlace[] = "{\"a\":0.1,\"b\":[2.5e-3,7]}";
    JSONRead placed(inPlace, 0, kMemTempAlloc, true);
    double a = 0.0;
    placed.Transfer(a, "a");
    EXPECT_EQ(a, 0.1);
}

// One rule for ill-formed text, in values and member names alike: refused as a parse error.
// Escapes count too: a surrogate escape of either half without its partner.
TEST(JSONReadTests, TextThatIsNotUTF8IsRefused)
{
    struct Case { const char* name; const char* string; bool parses; };
    const Case cases[] = {
        { "lone high surrogate escape", "\\ud800", false },
        { "lone low surrogate escape", "\\udc00", false },
        { "low then high", "\\udc00\\ud800", false },
        { "encoded surrogate", "\xED\xA0\x80", false },
        { "bytes never in UTF-8", "\xFF\xFE", false },
        { "overlong slash", "\xC0\xAF", false },
        { "overlong three bytes", "\xE0\x80\xAF", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "lone continuation", "\x80", false },
        { "cut sequence", "\xE2\x82", false },
        { "a pair of escapes", "\\ud83d\\ude00", true },
        { "two-byte character", "\xC3\xA9", true },
        { "four-byte character", "\xF0\x9F\x98\x80", true },
        { "U+FFFD itself", "\xEF\xBF\xBD", true },
        { "last before the surrogates", "\xED\x9F\xBF", true },
    };
    for (const Case& c : cases)
    {
        for (const bool asName : { false, true })
        {
            const std::string text = asName ? std::string("{\"") + c.string + "\":1}" : std::string("{\"s\":\"") + c.string + "\"}";
            JSONRead reader(text.c_str(), 0, kMemTempAlloc);
            EXPECT_EQ(reader.HasParseError(), !c.parses) << c.name << (asName ? " (name)" : " (value)");
        }
    }
    EXPECT_EQ(ReadString("{\"s\":\"\\ud83d\\ude00\"}"), "\xF0\x9F\x98\x80");
    JSONRead low("{\"s\":\"\\udc00\"}", 0, kMemTempAlloc);
    JSONRead high("{\"s\":\"\\ud800\"}", 0, kMemTempAlloc);
    EXPECT_EQ(low.GetParseErrorCode(), high.GetParseErrorCode());
    EXPECT_STREQ(low.GetParseErrorMessage(), high.GetParseErrorMessage());
}

// Mended: a multi-byte lead just before the end of a string that never closes had its
// continuation bytes taken past the terminating NUL (read past the text). Each text sits in a
// heap block of exactly its size, so an over-read shows under the address sanitizer.
TEST(JSONReadTests, AnUnendedStringWithAMultiByteLeadAtTheEndReadsNothingPastTheText)
{
    for (const char* tail : {"\xF1", "\xE0", "\xC3", "\xF1\x80"})
    {
        const std::string source = std::string("{\"a\":\"b") + tail;
        for (bool inPlace : {false, true})
        {
            std::unique_ptr<char[]> text(new char[source.size() + 1]);
            std::memcpy(text.get(), source.c_str(), source.size() + 1);
            JSONRead reader(text.get(), 0, kMemTempAlloc, inPlace);
            EXPECT_TRUE(reader.HasParseError()) << inPlace;
        }
    }
}
