/*
 * Pins the JSON writer's behaviour by comparing whole output texts, so spacing, member order and
 * number forms all count. Single-value cases write one field named "v" into a new writer and
 * compare the compact text. The others drive a writer by hand to reach nesting, open nodes and a
 * cleared current node, or look at values, captured log entries and memory labels directly.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Copies into std::string by explicit size, so a stray NUL in the output would show up as a
    // difference instead of cutting the text short.
    std::string Text(const JSONWrite& writer, bool pretty = false)
    {
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, pretty);
        return std::string(text.c_str(), text.size());
    }

    // Takes the value by copy because Transfer needs a modifiable reference, which literals and
    // temporaries cannot give.
    template<class T>
    std::string OneField(T value, uint32_t metaFlags = 0, uint32_t options = 0)
    {
        JSONWrite writer(options);
        writer.Transfer(value, "v", metaFlags);
        return Text(writer);
    }
}

TEST(JSONWriteTests, FreshWriterIsAnEmptyObjectInBothModes)
{
    JSONWrite writer(0);
    EXPECT_EQ(Text(writer, false), "{}");
    // An empty object gets no line break even in pretty mode.
    EXPECT_EQ(Text(writer, true), "{}");
}

TEST(JSONWriteTests, PrettyOutputIndentsFourSpacesPerLevel)
{
    JSONWrite writer(0);
    dynamic_array<int32_t> a(kMemTempAlloc);
    a.push_back(1);
    a.push_back(2);
    writer.Transfer(a, "a");
    // Closed again at once: the node joins the root in EndNode, after "a", and shows that a nested
    // empty object also stays on one line.
    writer.BeginNode("b");
    writer.EndNode();
    EXPECT_EQ(Text(writer, true), "{\n"
                                  "    \"a\": [\n"
                                  "        1,\n"
                                  "        2\n"
                                  "    ],\n"
                                  "    \"b\": {}\n"
                                  "}");
    EXPECT_EQ(Text(writer, false), "{\"a\":[1,2],\"b\":{}}");
}

TEST(JSONWriteTests, StringsKeepTheirBytesAndEscapeControlCharacters)
{
    EXPECT_EQ(OneField(core::string("\t\x01", kMemTempAlloc)), "{\"v\":\"\\t\\u0001\"}");
    // The two UTF-8 bytes of the accented letter, the slash and 0x7F all pass through unescaped.
    EXPECT_EQ(OneField(core::string("caf\xC3\xA9/\x7F", kMemTempAlloc)), "{\"v\":\"caf\xC3\xA9/\x7F\"}");
    // 0x1F is the last control character that must be escaped, and its hex digits are upper case.
    EXPECT_EQ(OneField(core::string("\"\\\b\f\n\r\x1F", kMemTempAlloc)), "{\"v\":\"\\\"\\\\\\b\\f\\n\\r\\u001F\"}");
    // The explicit length 3 puts a NUL inside the string; the writer stops there and keeps "a".
    EXPECT_EQ(OneField(core::string("a\0b", 3, kMemTempAlloc)), "{\"v\":\"a\"}");
    EXPECT_EQ(OneField(core::string(kMemTempAlloc)), "{\"v\":\"\"}");
}

// A string value set from its own text (a piece of it here): the copy is made before the old
// text is freed.
TEST(JSONWriteTests, StringValueSetFromItsOwnText)
{
    JSONWrite writer(0);
    // Outside any field the current node is the root, so here the root object itself turns into a
    // string.
    JSONValue* node = writer.GetCurrentNode();
    writer.SetStringValue("a text longer than a value holds inline");
    // Skips the two characters "a ", so the source pointer lies inside the text being replaced.
    writer.SetStringValue(node->GetString() + 2);
    EXPECT_STREQ(node->GetString(), "text longer than a value holds inline");
}

TEST(JSONWriteTests, NumbersUseTheShortestRoundTripForm)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double value; const char* text; };
    // Covers both switches to exponent form: 1e20 is spelled out while 1e30 is not, and 0.001234
    // stays decimal while 1.234e-7 does not. Negative zero loses its sign, and whole numbers keep
    // ".0".
    const Case cases[] = {
        { 1.0, "1.0" },
        { -0.0, "0.0" },
        { 0.0, "0.0" },
        { std::nan(""), "NaN" },
        { inf, "Infinity" },
        { -inf, "-Infinity" },
        { 1e20, "100000000000000000000.0" },
        { 12.34, "12.34" },
        { 0.001234, "0.001234" },
        { 1e30, "1e30" },
        { 1.234e-7, "1.234e-7" },
        { -2.5, "-2.5" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OneField(c.value), std::string("{\"v\":") + c.text + "}") << c.text;
        // The helper gives compact text only, so the pretty form needs its own writer. Both modes
        // must print the same digits.
        JSONWrite pretty(0);
        double value = c.value;
        pretty.Transfer(value, "v");
        EXPECT_EQ(Text(pretty, true), std::string("{\n    \"v\": ") + c.text + "\n}") << c.text;
    }
    // Floats are widened: their exact double digits.
    EXPECT_EQ(OneField(0.1f), "{\"v\":0.10000000149011612}");
    // Widening keeps the sign of a float zero; the text drops it, as for doubles.
    EXPECT_EQ(OneField(-0.0f), "{\"v\":0.0}");
}

TEST(JSONWriteTests, IntegersOfEveryWidth)
{
    // An 8-bit value must come out as a number, not as a character.
    EXPECT_EQ(OneField(int8_t(-128)), "{\"v\":-128}");
    EXPECT_EQ(OneField(uint8_t(255)), "{\"v\":255}");
    EXPECT_EQ(OneField(int16_t(-32768)), "{\"v\":-32768}");
    EXPECT_EQ(OneField(uint16_t(65535)), "{\"v\":65535}");
    // Spelled as a subtraction because 2147483648 does not fit an int before the minus is applied;
    // the int64 minimum below is built the same way.
    EXPECT_EQ(OneField(int32_t(-2147483647 - 1)), "{\"v\":-2147483648}");
    EXPECT_EQ(OneField(uint32_t(4294967295u)), "{\"v\":4294967295}");
    EXPECT_EQ(OneField(int64_t(-9223372036854775807LL - 1)), "{\"v\":-9223372036854775808}");
    // Above the int64 maximum: through a signed value this would print -1.
    EXPECT_EQ(OneField(uint64_t(18446744073709551615ULL)), "{\"v\":18446744073709551615}");
    EXPECT_EQ(OneField(true), "{\"v\":true}");
    EXPECT_EQ(OneField(false), "{\"v\":false}");
}

TEST(JSONWriteTests, Hex64WritesTheBytesInMemoryOrder)
{
    // The expected texts assume a little-endian machine, where the lowest byte comes first.
    EXPECT_EQ(OneField(int64_t(1), kTransferHex64), "{\"v\":\"0100000000000000\"}");
    EXPECT_EQ(OneField(int64_t(-1), kTransferHex64), "{\"v\":\"ffffffffffffffff\"}");
    // Bit 56 is the lowest bit of the highest byte, which lies last in memory, so the 1 ends the
    // text.
    EXPECT_EQ(OneField(uint64_t(1) << 56, kTransferHex64), "{\"v\":\"0000000000000001\"}");
    // Stored as EF CD AB and five zero bytes: pairs of digits are reversed, not single digits.
    EXPECT_EQ(OneField(uint64_t(0xABCDEF), kTransferHex64), "{\"v\":\"efcdab0000000000\"}");
}

TEST(JSONWriteTests, BooleanMetaFlagIsInheritedByArrayElements)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.push_back(1);
    bytes.push_back(0);
    // The flag is given to the array field alone. Its elements are transferred with flags 0 and
    // get it from the flag stack.
    EXPECT_EQ(OneField(bytes, kTreatIntegerValueAsBoolean), "{\"v\":[true,false]}");
    EXPECT_EQ(OneField(bytes), "{\"v\":[1,0]}");
    // A field's value starts as an object, so an empty array must still replace it to print [] and
    // not {}.
    EXPECT_EQ(OneField(dynamic_array<int32_t>(kMemTempAlloc)), "{\"v\":[]}");
}

TEST(JSONWriteTests, Option2LeavesOutFieldsFlaggedForIt)
{
    // Field flag and option must both be set; the next two lines each lack one of them and keep
    // the field.
    EXPECT_EQ(OneField(int32_t(5), kIgnoreInJSONWithOption2, 2), "{}");
    EXPECT_EQ(OneField(int32_t(5), kIgnoreInJSONWithOption2, 0), "{\"v\":5}");
    EXPECT_EQ(OneField(int32_t(5), 0, 2), "{\"v\":5}");
}

TEST(JSONWriteTests, NodesVersionsAndDuplicateNames)
{
    JSONWrite writer(0);
    writer.BeginNode("histogram");
    writer.SetVersion(3);
    int32_t bins = 4;
    writer.Transfer(bins, "bins");
    // The same name again: both members stay, in order, with no merging or replacing.
    writer.Transfer(bins, "bins");
    // A null name becomes an empty member name, and the node hangs under "histogram", which is
    // still open.
    writer.BeginNode(nullptr);
    writer.EndNode();
    writer.EndNode();
    const std::string expected = "{\"histogram\":{\"serializedVersion\":\"3\",\"bins\":4,\"bins\":4,\"\":{}}}";
    EXPECT_EQ(Text(writer), expected);
    // Serialising leaves the document as it was.
    EXPECT_EQ(Text(writer), expected);
}

TEST(JSONWriteTests, OpenNodesAreNotPartOfTheOutput)
{
    JSONWrite writer(0);
    int32_t value = 1;
    writer.Transfer(value, "kept");
    writer.BeginNode("open");
    // Goes into the open frame, which joins the root only in EndNode, so neither "open" nor
    // "inside" is printed.
    writer.Transfer(value, "inside");
    EXPECT_EQ(Text(writer), "{\"kept\":1}");
}

TEST(JSONWriteTests, DeepNodesKeepTheirParents)
{
    // More frames than are reserved: the frame pool grows while outer frames stay open.
    JSONWrite writer(0);
    // Above the 64 reserved entries, so the pointer array has to grow with 64 nodes open.
    const int depth = 100;
    for (int i = 0; i < depth; ++i)
        writer.BeginNode("n");
    for (int i = 0; i < depth; ++i)
        writer.EndNode();
    // One hundred openings, the innermost empty object, then one hundred closings; a lost or
    // swapped parent would change the nesting.
    std::string expected;
    for (int i = 0; i < depth; ++i)
        expected += "{\"n\":";
    expected += "{}";
    for (int i = 0; i < depth; ++i)
        expected += "}";
    EXPECT_EQ(Text(writer), expected);
}

TEST(JSONWriteTests, PPtrWritesInstanceIDAndZeroPath)
{
    PPtr<Object> reference(-1234);
    // Without option 1 the instance ID is written unchanged, sign included, and the path is 0.
    EXPECT_EQ(OneField(reference), "{\"v\":{\"m_FileID\":-1234,\"m_PathID\":0}}");
    PPtr<Object> none;
    // Option 1 with a null reference: no lookup is made and both fields are 0.
    EXPECT_EQ(OneField(none, 0, 1), "{\"v\":{\"m_FileID\":0,\"m_PathID\":0}}");
}

TEST(JSONWriteTests, AppendingToAScalarLogsAndDropsTheValue)
{
    JSONWrite writer(0);
    TestLogCapture log;
    // A number is neither object nor array, which leads AppendValue to its error branch.
    JSONValue parent(5);
    JSONValue value(7);
    writer.AppendValue(parent, "x", value);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Unexpected node type.");
    EXPECT_EQ(log.Files()[0], "Modules/JSONSerialize/Public/JSONWrite");
    // The fixed number the writer passes to the log, not the position of the call in its source.
    EXPECT_EQ(log.Lines()[0], 36);
    // The refused append leaves the parent as it was but still empties the value.
    EXPECT_EQ(parent.GetInt(), 5);
    EXPECT_TRUE(value.IsNull());
}

namespace
{
    // Stands for a type whose own code clears the current node while its field is being written.
    struct Clearing
    {
        static const char* GetTypeString() { return "Clearing"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.SetCurrentNode(nullptr); }
    };
}

TEST(JSONWriteTests, ClearedCurrentNodeStopsTheAppend)
{
    JSONWrite writer(0);
    Clearing clearing;
    writer.Transfer(clearing, "c");
    // A second field proves that the root became current again after the cleared one was dropped.
    int32_t value = 1;
    writer.Transfer(value, "after");
    EXPECT_EQ(Text(writer), "{\"after\":1}");
}

TEST(JSONWriteTests, OutputKeepsTheTargetsLabel)
{
    JSONWrite writer(0);
    // Starts with old text and a label other than the temporary one, so the test can tell replaced
    // text from a replaced label.
    core::string target("old text", kMemString);
    writer.OutputToString(target, false);
    EXPECT_EQ(std::string(target.c_str()), "{}");
    EXPECT_EQ(target.get_memory_label().identifier, kMemString.identifier);
}
