// The JSON value model: texts parsed and printed back, member and element edits, the depth
// bounds of parsing and printing, and numbers in the invariant culture under a comma locale.
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/JsonPrinter.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/CommaDecimalLocale.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace JsonObjectTest
{
using namespace GameTest;
using Game::JsonKind;
using Game::JsonObject;

// Compares printed trees as UTF-8, so an expectation can be a plain literal. The default is the
// compact form.
std::string Printed(JsonObject* node, bool pretty = false)
{
    return Utf8(node->Print(pretty));
}

// Uses FromText's defaults: all levels down to the parser's own limit, no Raw parts, and no strict
// check, so a bare scalar such as 5 is accepted as a root.
JsonObject* Parse(const std::string& text)
{
    return JsonObject::FromText(Text(text.c_str()));
}

// Log entries carry their severity as a prefix. Parse problems arrive as "warning: ", while the
// print depth message arrives as "log: ".
std::string Warning(const std::string& text)
{
    return "warning: " + text;
}

// Nested(2, "[", "1", "]") gives "[[1]]". `levels` counts brackets, so the outermost container is
// at depth 0 and the innermost at levels - 1.
std::string Nested(int levels, const char* open, const char* inner, const char* close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// Levels of single-element arrays below the node, and the innermost node.
int ArrayDepth(JsonObject*& node)
{
    // The node comes in by reference and is moved down, so callers that still need the root pass a
    // copy of the pointer. [[1]] gives 2 and leaves the pointer at the number. An array that holds
    // only itself would never end this loop.
    int depth = 0;
    while (node && node->IsArray() && node->GetCount() == 1)
    {
        node = node->GetElement(0);
        ++depth;
    }
    return depth;
}

class JsonObjectTests : public GameFixture
{
protected:
    void TearDown() override
    {
        // The step clock is static and outlives a test. The stepwise test leaves its own clock
        // installed when it ends, so without this later prints would go on reading it.
        JsonObject::SetStepClock(nullptr);
        GameFixture::TearDown();
    }
};

TEST_F(JsonObjectTests, TextsParseToTheirKindsAndPrintBack)
{
    // Infinity is compared exactly below, through the number field rather than through the printed
    // text.
    const float infinity = std::numeric_limits<float>::infinity();
    // Kept as a std::string so that the rows can append the offending text with +.
    const std::string kMalformed = GameNames::kLogJsonMalformedNumber;
    // Blank text is Null without a warning even when strict, but a strict "5" is Null with one.
    // true, false and null match in any case, while "infinity" is a malformed number. 1e39 is
    // above the largest float (about 3.4e38) and is rejected, whereas 1e-50 underflows to the
    // Number 0. In "[1,2" the 2 has no separator or bracket after it and is dropped, leaving [1].
    const struct
    {
        const char* text;
        bool strict;
        JsonKind kind;
        // -1 means the node has no values list at all, as for scalars; an empty container gives 0.
        int32_t count;
        const char* printed;
        std::string warning; // empty: nothing logged
    } rows[] = {
        {"", false, JsonKind::Null, -1, "null", ""},
        {"  \t\n", false, JsonKind::Null, -1, "null", ""},
        {"", true, JsonKind::Null, -1, "null", ""},
        {" \r\n", true, JsonKind::Null, -1, "null", ""},
        {"5", true, JsonKind::Null, -1, "null", GameNames::kLogJsonStrictFormat},
        {"TRUE", false, JsonKind::Bool, -1, "true", ""},
        {"fAlSe", false, JsonKind::Bool, -1, "false", ""},
        {"Null", false, JsonKind::Null, -1, "null", ""},
        {"Infinity", false, JsonKind::Number, -1, "Infinity", ""},
        {"-Infinity", false, JsonKind::Number, -1, "-Infinity", ""},
        {"NaN", false, JsonKind::Number, -1, "NaN", ""},
        {"infinity", false, JsonKind::Null, -1, "null", kMalformed + "infinity"},
        {"1e39", false, JsonKind::Null, -1, "null", kMalformed + "1e39"},
        {"1,5", false, JsonKind::Null, -1, "null", kMalformed + "1,5"},
        {"1e-50", false, JsonKind::Number, -1, "0", ""},
        {" -2.5E+3 ", false, JsonKind::Number, -1, "-2500", ""},
        {".5", false, JsonKind::Number, -1, "0.5", ""},
        {"\"a\\\"b\"", false, JsonKind::String, -1, "\"a\\\"b\"", ""},
        {"\"", false, JsonKind::String, -1, "\"\"", ""},
        {"[1,2", false, JsonKind::Array, 1, "[1]", ""},
        {"[1,2]", false, JsonKind::Array, 2, "[1,2]", ""},
        {"[]", false, JsonKind::Array, 0, "[]", ""},
        {"{}", true, JsonKind::Object, 0, "{}", ""},
        {"[ 1 , [2, 3] ,\"x\" ]", true, JsonKind::Array, 3, "[1,[2,3],\"x\"]", ""},
        {"{\"a\": \"x, y\", \"b\": [1, {\"c\": 2}], \"d\": true}", false, JsonKind::Object, 3,
         "{\"a\":\"x, y\",\"b\":[1,{\"c\":2}],\"d\":true}", ""},
        {"{\"s\": \"] } , :\"}", false, JsonKind::Object, 1, "{\"s\":\"] } , :\"}", ""},
        {"{\"k\":1,\"k\":2}", false, JsonKind::Object, 2, "{\"k\":1,\"k\":2}", ""},
    };
    for (const auto& row : rows)
    {
        // Emptied for each row, so that a warning can be pinned to the text that caused it.
        ClearLog();
        JsonObject* node = JsonObject::FromText(Text(row.text), JsonObject::kUnlimitedDepth, false, row.strict);
        EXPECT_EQ(row.kind, node->kind) << row.text;
        EXPECT_EQ(row.count, node->GetCount()) << row.text;
        EXPECT_EQ(row.printed, Printed(node)) << row.text;
        // The whole log is compared, so a second or unexpected message fails the row too. No
        // warning has to become an empty list, not a list holding a bare "warning: ".
        const std::vector<std::string> expected = row.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{Warning(row.warning)};
        EXPECT_EQ(expected, Logged()) << row.text;
    }
    EXPECT_EQ(infinity, Parse("Infinity")->number);
    EXPECT_EQ(-infinity, Parse("-Infinity")->number);
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(Parse("NaN")->number));
    // The text field drops the outer quotes but keeps the backslash of the escape. Printing only
    // has to put the quotes back.
    EXPECT_EQ("a\\\"b", Utf8(Parse("\"a\\\"b\"")->text));
    // The comma inside the string and the one inside the nested array must not split the outer
    // object's members.
    JsonObject* values = Parse("{\"a\": \"x, y\", \"b\": [1, {\"c\": 2}]}");
    EXPECT_EQ("x, y", Utf8(values->FindMember(Text("a"))->text));
    EXPECT_EQ(2, values->FindMember(Text("b"))->GetCount());
}

TEST_F(JsonObjectTests, PrettyPrintIndentsWithTabsAndDropsTheLastSeparator)
{
    JsonObject* node = Parse("{\"a\":1,\"b\":[2],\"e\":{},\"f\":[]}");
    // One tab per level, no comma after the last member, and empty containers stay on one line.
    EXPECT_EQ("{\n\t\"a\":1,\n\t\"b\":[\n\t\t2\n\t],\n\t\"e\":{},\n\t\"f\":[]\n}", Printed(node, true));
    EXPECT_EQ("{\"a\":1,\"b\":[2],\"e\":{},\"f\":[]}", Utf8(node->ToString()));
    // Absent members are skipped; Raw text goes out verbatim.
    node->SetElement(0, nullptr);
    // Index 3 is the member "f". SetElement changes the value only, so its key stays and the Raw
    // text prints behind it.
    node->SetElement(3, JsonObject::MakeRaw(Text("[ 7 ]")));
    EXPECT_EQ("{\"b\":[2],\"e\":{},\"f\":[ 7 ]}", Printed(node));
}

// Walks the two parallel lists through edits and changes of kind. An object's key at index i
// belongs to the value at index i, so an edit to one list must be matched in the other.
TEST_F(JsonObjectTests, MembersAndElementsKeepKeysAndValuesParallel)
{
    JsonObject* node = Parse("{\"k\":1,\"m\":2,\"k\":3}");
    EXPECT_EQ(1.0f, node->FindMember(Text("k"))->number);
    // Removes k:1, the first match, and puts k:4 at the end. The second duplicate, k:3, stays and
    // is now the first k.
    node->ReplaceMember(Text("k"), 4);
    EXPECT_EQ("{\"m\":2,\"k\":3,\"k\":4}", Printed(node));
    EXPECT_TRUE(node->HasMember(Text("m")));
    EXPECT_FALSE(node->HasMember(Text("M")));
    node->RemoveMember(Text("m"));
    // Removing a key that is not there changes nothing.
    node->RemoveMember(Text("absent"));
    EXPECT_EQ("{\"k\":3,\"k\":4}", Printed(node));

    JsonObject* array = Parse("[true, \"x\"]");
    // Turning an array into an object has to give the existing elements keys, here "0" and "1", or
    // the new key "n" would line up with the wrong value.
    array->PutMember(Text("n"), 1.5f);
    EXPECT_EQ(JsonKind::Object, array->kind);
    EXPECT_EQ("{\"0\":true,\"1\":\"x\",\"n\":1.5}", Printed(array));
    EXPECT_EQ(array->keys->Count(), array->values->Count());
    // An object appended to becomes an array; its keys stay but are not printed.
    array->Append(Text("y"));
    EXPECT_EQ("[true,\"x\",1.5,\"y\"]", Printed(array));
    // The cast picks the node overload; a bare nullptr would be ambiguous between the node, text
    // and builder overloads.
    array->Append(static_cast<JsonObject*>(nullptr));
    EXPECT_EQ(4, array->GetCount());
    // Index 4 equals the count and is already out of range; negative indexes give null as well.
    EXPECT_EQ(nullptr, array->GetElement(4));
    EXPECT_EQ(nullptr, array->GetElement(-1));
    // Setting beyond the end does not grow the list.
    array->SetElement(9, JsonObject::NullValue());
    EXPECT_EQ(4, array->GetCount());
    // The key "n" is still in the keys list after the change to an array, so the lookup has to
    // test the kind and not just search the keys.
    EXPECT_EQ(nullptr, array->FindMember(Text("n"))) << "arrays have no members";

    // An int goes through a 32-bit float. 16777217 is 2^24 + 1, which a float cannot hold, so it
    // becomes 16777216.
    EXPECT_EQ(16777216.0f, JsonObject::MakeNumber(16777217)->number);
    EXPECT_EQ(-1, JsonObject::MakeBool(true)->GetCount());
    EXPECT_EQ(0, JsonObject::EmptyObject()->GetCount());
    // A fresh node per call lets a caller edit the result without changing another tree.
    EXPECT_NE(JsonObject::NullValue(), JsonObject::NullValue());

    JsonObject* scalar = JsonObject::MakeString(Text("s"));
    // A scalar that is appended to loses its old value: "s" does not become the first element.
    scalar->Append(2);
    EXPECT_EQ("[2]", Printed(scalar));
    EXPECT_EQ(JsonKind::Array, scalar->kind);

    auto* wanted = Tarnix::ArrayOf<Tarnix::String*>::New(2);
    wanted->Data()[0] = Text("k");
    wanted->Data()[1] = Text("z");
    EXPECT_FALSE(node->HasMembers(wanted));
    // The member's value is false, yet HasMembers now succeeds: it looks for the key and ignores
    // the value.
    node->PutMember(Text("z"), false);
    EXPECT_TRUE(node->HasMembers(wanted));
}

TEST_F(JsonObjectTests, ReadMemberStoresTheFieldOrReportsTheKey)
{
    JsonObject* node = Parse("{\"f\":-2.75,\"b\":true,\"s\":\"t\",\"big\":5e9,\"o\":{\"x\":1}}");
    Recorder* recorder = Recorder::New("missing");
    auto* missing = Bind<JsonObject::MissingMemberHandler>(recorder, "Key", 1);
    float f = 0;
    int32_t i = 0;
    // Starts at 7 so that the 0 expected later proves a write and not an untouched target.
    uint32_t u = 7;
    bool b = false;
    Tarnix::String* s = nullptr;
    node->ReadMember(Text("f"), f, missing);
    node->ReadMember(Text("f"), i, missing);
    node->ReadMember(Text("f"), u, missing);
    node->ReadMember(Text("b"), b, missing);
    node->ReadMember(Text("s"), s, missing);
    EXPECT_EQ(-2.75f, f);
    EXPECT_EQ(-2, i) << "truncated toward zero";
    EXPECT_EQ(0u, u) << "negative numbers read as 0";
    EXPECT_TRUE(b);
    EXPECT_EQ("t", Utf8(s));
    // 5e9 is above the int32 maximum of 2147483647. A plain cast of such a float would be
    // undefined behaviour in C++.
    node->ReadMember(Text("big"), i, missing);
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), i) << "saturated, never undefined";
    node->ReadMember(Text("nope"), f, missing);
    EXPECT_EQ(-2.75f, f) << "untouched";
    // An array has no members, so this counts as a missing key; with a null handler nothing is
    // reported.
    JsonObject::FromText(Text("[1]"))->ReadMember(Text("f"), f, nullptr);
    EXPECT_EQ(-2.75f, f);

    auto* found = Bind<JsonObject::MemberValueHandler>(Recorder::New("found"), "Fill", 1);
    // The handler records the node's print first and then adds "by" to it, so the log shows the
    // node as it was before the change.
    node->ReadMember(Text("o"), found, missing);
    node->ReadMember(Text("q"), found, missing);
    // The log follows call order. The lookup with the null handler leaves no entry between "nope"
    // and the found member.
    EXPECT_EQ((std::vector<std::string>{"missing nope", "found {\"x\":1}", "missing q"}), Take());
    // The added member shows up in the tree, so the handler was given the member's own node and
    // not a copy.
    EXPECT_EQ("{\"x\":1,\"by\":\"found\"}", Printed(node->FindMember(Text("o"))));

    JsonObject* built = JsonObject::FromBuilder(Bind<JsonObject::ContentsBuilder>(Recorder::New("builder"), "Fill", 1));
    EXPECT_EQ("{\"by\":\"builder\"}", Printed(built));
    // Appending turns the built object into an array. Its member value "builder" becomes element 0
    // and the new node follows it.
    built->Append(Bind<JsonObject::ContentsBuilder>(Recorder::New("element"), "Fill", 1));
    EXPECT_EQ("[\"builder\",{\"by\":\"element\"}]", Printed(built));
    EXPECT_EQ((std::vector<std::string>{"builder null", "element null"}), Take());
}

TEST_F(JsonObjectTests, MaxDepthBoundsWhatTheContainersKeep)
{
    // The root is at level 0, the array holding [1] at level 1, and [1] at level 2. With maxDepth
    // 1, level 1 keeps its elements and [1] comes out empty: [[[]],2]. With 0, level 1 is already
    // empty: [[],2]. With -1 the root drops its elements, or keeps their source text when keepRaw
    // is set.
    const struct
    {
        int32_t maxDepth;
        bool keepRaw;
        const char* printed;
    } rows[] = {
        {JsonObject::kUnlimitedDepth, false, "[[[1]],2]"},
        {1, false, "[[[]],2]"},
        {0, false, "[[],2]"},
        {-1, false, "[]"},
        {-1, true, "[[ [1] ],2]"},
    };
    for (const auto& row : rows)
    {
        JsonObject* node = JsonObject::FromText(Text(" [[ [1] ], 2] "), row.maxDepth, row.keepRaw);
        EXPECT_EQ(row.printed, Printed(node)) << row.maxDepth << " " << row.keepRaw;
    }
    // [[[1]]]: a root holding one empty array; no elements; a Raw element reprinting the source.
    JsonObject* shallow = JsonObject::FromText(Text("[[[1]]]"), 0);
    EXPECT_EQ("[[]]", Printed(shallow));
    EXPECT_EQ(0, shallow->GetElement(0)->GetCount());
    EXPECT_EQ(0, JsonObject::FromText(Text("[[[1]]]"), -1)->GetCount());
    JsonObject* kept = JsonObject::FromText(Text("[[[1]]]"), -1, true);
    // Stops the test here on a wrong count, since GetElement(0) would be null and the next line
    // would dereference it.
    ASSERT_EQ(1, kept->GetCount());
    EXPECT_EQ(JsonKind::Raw, kept->GetElement(0)->kind);
    EXPECT_EQ("[[[1]]]", Printed(kept));
    JsonObject* raw = JsonObject::FromText(Text("{\"a\": [1, 2] , \"b\":\"x\"}"), -1, true);
    EXPECT_EQ(JsonKind::Raw, raw->GetElement(0)->kind);
    // Blanks inside a Raw element are kept, while those between it and the comma are trimmed.
    EXPECT_EQ("[1, 2]", Utf8(raw->GetElement(0)->text));
    EXPECT_EQ("{\"a\":[1, 2],\"b\":\"x\"}", Printed(raw));
    // The copy parses the raw parts.
    EXPECT_EQ(JsonKind::Array, raw->Clone()->GetElement(0)->kind);
}

// A hostile text of deep nesting: the parse stops recursing 100 levels below the root.
TEST_F(JsonObjectTests, DeepNestingParsesAsNullBelowTheLimitWithOneWarning)
{
    // 101 levels is the last text that fits: its arrays lie at depths 0 to 100, and the number
    // below them is no container. At 102 the array at depth 101 becomes Null. The largest counts
    // would need a very deep stack if the parser followed them down.
    for (int levels : {101, 102, 10000, 200000})
    {
        ClearLog();
        JsonObject* node = Parse(Nested(levels, "[", "1", "]"));
        JsonObject* innermost = node;
        const int depth = ArrayDepth(innermost);
        if (levels == 101)
        {
            EXPECT_EQ(101, depth);
            EXPECT_EQ(JsonKind::Number, innermost->kind);
            EXPECT_TRUE(Logged().empty());
            continue;
        }
        EXPECT_EQ(101, depth) << levels << ": arrays at depths 0 to 100";
        EXPECT_EQ(JsonKind::Null, innermost->kind) << levels;
        EXPECT_EQ(std::vector<std::string>{Warning(GameNames::kLogJsonParseDepth)}, Logged()) << levels;
    }
    ClearLog();
    // Objects go through the same bound as arrays: 101 of them remain, then a Null.
    JsonObject* objects = Parse(Nested(300, "{\"a\":", "1", "}"));
    JsonObject* node = objects;
    int depth = 0;
    while (node && node->IsObject())
    {
        node = node->FindMember(Text("a"));
        ++depth;
    }
    EXPECT_EQ(101, depth);
    EXPECT_EQ(JsonKind::Null, node->kind);
    EXPECT_EQ(1u, Logged().size());
    // Every maxDepth keeps the bound.
    ClearLog();
    // A maxDepth of 300 asks for more than kMaxDepth, which still wins.
    JsonObject* bounded = JsonObject::FromText(Text(Nested(500, "[", "1", "]").c_str()), 300);
    EXPECT_EQ(101, ArrayDepth(bounded));
    EXPECT_EQ(1u, Logged().size());
}

TEST_F(JsonObjectTests, PrintingLeavesOutWhatLiesDeeperThanTheLimit)
{
    // Built by appending, because the parser would cut a text of this depth before the printer saw
    // it.
    JsonObject* root = JsonObject::EmptyArray();
    JsonObject* node = root;
    for (int i = 0; i < 101; ++i)
    {
        JsonObject* inner = JsonObject::EmptyArray();
        node->Append(inner);
        node = inner;
    }
    // 102 nested arrays: depths 0 to 101; the one at 101 is left out.
    EXPECT_EQ(Nested(100, "[", "[]", "]"), Printed(root));
    // One message for the whole print, logged at the plain level and not as a warning. The
    // expected text is 100 wrapped levels plus "[]", the array at depth 100 printed as empty.
    EXPECT_EQ(std::vector<std::string>{"log: " + std::string(GameNames::kLogJsonPrintDepth)}, Logged());
    ClearLog();
    // `node` is the array at depth 101, which is left out, so the 1 put into it must not appear in
    // the print.
    node->Append(1);
    std::string pretty = Utf8(root->Print(true));
    EXPECT_EQ(1u, Logged().size());
    EXPECT_EQ(std::string::npos, pretty.find('1'));
    // A node that holds itself prints to the limit and stops.
    ClearLog();
    JsonObject* loop = JsonObject::EmptyArray();
    loop->Append(loop);
    EXPECT_EQ(Nested(100, "[", "[]", "]"), Printed(loop));
}

TEST_F(JsonObjectTests, NumbersAreInvariantUnderADecimalCommaLocale)
{
    CommaDecimalLocale locale;
    // Without an active comma locale the rows below would pass even if the number code followed
    // the process's locale.
    ASSERT_TRUE(locale.IsActive()) << locale.Error();
    // Seven digits decide the form: 1234567 fits and stays plain, while 16777217.0f, stored as
    // 16777216, is rounded to 1.677722E+07. Small values switch to an exponent between 0.0001 and
    // 1e-5. The largest float is rounded down to 3.402823E+38, so it still parses without
    // overflow.
    const struct
    {
        float value;
        const char* printed;
    } rows[] = {
        {1.5f, "1.5"},
        {1e-7f, "1E-07"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {1234567.0f, "1234567"},
        {16777217.0f, "1.677722E+07"},
        {0.1f, "0.1"},
        {-3.25f, "-3.25"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& row : rows)
    {
        JsonObject* node = JsonObject::MakeNumber(row.value);
        EXPECT_EQ(row.printed, Printed(node));
        JsonObject* back = Parse(row.printed);
        ASSERT_EQ(JsonKind::Number, back->kind) << row.printed;
        // Infinity minus infinity is NaN, so a tolerance check would fail. Finite values need one
        // because seven digits can lose the last bits: 16777216 comes back as 16777220, off by 4
        // with about 16.8 allowed.
        if (std::isinf(row.value))
            EXPECT_EQ(row.value, back->number);
        else
            EXPECT_NEAR(row.value, back->number, std::fabs(row.value) * 1e-6f) << row.printed;
    }
    // The comma here separates members and elements, and must not be taken for a decimal sign
    // under this locale.
    JsonObject* members = Parse("{\"a\":1.5,\"b\":[1e-7,2]}");
    EXPECT_EQ(1.5f, members->FindMember(Text("a"))->number);
    EXPECT_EQ(2, members->FindMember(Text("b"))->GetCount());
    EXPECT_EQ("{\"a\":1.5,\"b\":[1E-07,2]}", Printed(members));
    EXPECT_TRUE(Logged().empty());
}

TEST_F(JsonObjectTests, WholeValueOperations)
{
    JsonObject* left = Parse("{\"a\":1,\"o\":{\"x\":1,\"y\":[1,2]},\"l\":[1,\"s\",3]}");
    JsonObject* right = Parse("{\"a\":2,\"o\":{\"y\":[5],\"z\":true},\"l\":[7,8],\"n\":\"new\"}");
    // Containers present on both sides are merged in place, so "o" and "l" keep their positions.
    // The scalar "a" is replaced and moves to the end, followed by the new "n". In "l", the string
    // "s" stays against the number 8, and 3 has no counterpart.
    JsonObject::MergeInto(left, right);
    EXPECT_EQ("{\"o\":{\"x\":1,\"y\":[5,2],\"z\":true},\"l\":[7,\"s\",3],\"a\":2,\"n\":\"new\"}", Printed(left));
    EXPECT_TRUE(Errors().empty());

    JsonObject* shorter = Parse("[1]");
    // The length is checked before anything is merged: not even index 0 changes from 1 to 2.
    JsonObject::MergeInto(shorter, Parse("[2,3]"));
    EXPECT_EQ("[1]", Printed(shorter));
    EXPECT_EQ(std::vector<std::string>{GameNames::kLogJsonArrayMerge}, Errors());

    JsonObject* empty = JsonObject::NullValue();
    JsonObject::MergeInto(empty, Parse("[1,{\"k\":2}]"));
    EXPECT_EQ("[1,{\"k\":2}]", Printed(empty));

    JsonObject* twice = Parse("{\"k\":1}");
    // Source and target are the same lists here, so the copy must cover only what was there at the
    // start. One member becomes two, and the loop has to end.
    twice->TakeContents(twice);
    EXPECT_EQ("{\"k\":1,\"k\":1}", Printed(twice));
    twice->Reset();
    EXPECT_EQ(JsonKind::Null, twice->kind);
    EXPECT_EQ(0, twice->GetCount()) << "emptied, not dropped";

    JsonObject* raw = Parse("{\"a\": [ 1 ]}");
    raw->MakeRawInPlace();
    EXPECT_EQ(JsonKind::Raw, raw->kind);
    // The text comes from the compact print, not from the source, so the blanks in "[ 1 ]" are
    // gone.
    EXPECT_EQ("{\"a\":[1]}", Utf8(raw->text));
}

TEST_F(JsonObjectTests, TextMapsTakeScalarMembersOnly)
{
    ClearLog();
    // A non-object gives null and a warning, not an empty map.
    EXPECT_EQ(nullptr, Parse("[1]")->ToTextMap());
    EXPECT_EQ(std::vector<std::string>{Warning(GameNames::kLogJsonNotAnObject)}, Logged());
    ClearLog();
    auto* map = Parse("{\"s\":\"x\",\"n\":2.5,\"t\":true,\"f\":false,\"l\":[1],\"s\":\"y\"}")->ToTextMap();
    ASSERT_NE(nullptr, map);
    // Six members give four entries: the array "l" and the second "s" are left out, each with its
    // own warning.
    EXPECT_EQ(4, map->Count());
    EXPECT_EQ("x", Utf8(map->Get(Text("s"))));
    EXPECT_EQ("2.5", Utf8(map->Get(Text("n"))));
    // Bools become "True" and "False", unlike the lower-case words of a JSON print.
    EXPECT_EQ("True", Utf8(map->Get(Text("t"))));
    EXPECT_EQ("False", Utf8(map->Get(Text("f"))));
    EXPECT_EQ((std::vector<std::string>{
                  Warning(std::string(GameNames::kLogJsonOmittedMember) + "l" + GameNames::kLogJsonOmittedMemberSuffix),
                  Warning(std::string(GameNames::kLogJsonOmittedMember) + "s" + GameNames::kLogJsonDuplicateMemberSuffix)}),
              Logged());
    // The way back makes String members only, so 2.5 and true return as quoted text and the
    // original kinds are lost.
    JsonObject* back = JsonObject::FromTextMap(map);
    EXPECT_EQ("{\"s\":\"x\",\"n\":\"2.5\",\"t\":\"True\",\"f\":\"False\"}", Printed(back));
}

namespace
{
// Runs on across prints without being reset; the steps depend on time passed, not on the starting
// value.
double s_TestClock = 0.0;
int s_ClockReads = 0;
// Ten milliseconds pass at every read.
double SteppingClock()
{
    // Counted so that a test can show that a sequence did not consult the clock.
    ++s_ClockReads;
    return s_TestClock += 0.010;
}

// Runs the sequence to its end: the null steps counted, the last text answered.
std::string RunSteps(Tarnix::IEnumerator* steps, int& nullSteps)
{
    // The cast is unchecked, so the sequence must come from PrintStepwise; MakeRawStepwise makes a
    // different type.
    auto* enumerator = reinterpret_cast<Game::JsonPrintSteps*>(steps);
    std::string last;
    nullSteps = 0;
    while (enumerator->MoveNext())
    {
        // A null current value is a pause between frames, and a non-null one is the finished text.
        if (enumerator->GetCurrent())
            last = Utf8(static_cast<Tarnix::String*>(enumerator->GetCurrent()));
        else
            ++nullSteps;
    }
    return last;
}
} // namespace

TEST_F(JsonObjectTests, StepwisePrintGivesPrintsTextInSteps)
{
    JsonObject* node = Parse("{\"a\":[1,2,{\"b\":\"c\"}],\"d\":null,\"e\":{}}");
    // The root, the array "a", 1, 2, the inner object, "c", the null and the empty object:
    // containers and scalars both count.
    constexpr int kNodes = 8;
    for (bool pretty : {false, true})
    {
        int nullSteps = 0;
        // Runs on the real clock, so the number of null steps depends on the machine and is not
        // checked.
        EXPECT_EQ(Printed(node, pretty), RunSteps(node->PrintStepwise(pretty), nullSteps));
        // Each read adds 0.010 s, more than the 0.008 s budget, so the check made at a node finds
        // the budget spent.
        JsonObject::SetStepClock(&SteppingClock);
        EXPECT_EQ(Printed(node, pretty), RunSteps(node->PrintStepwise(pretty), nullSteps));
        EXPECT_EQ(kNodes, nullSteps) << "one empty step before every node";
        JsonObject::SetStepClock(nullptr);
    }
    JsonObject::SetStepClock(&SteppingClock);
    auto* raw = reinterpret_cast<Game::JsonRawSteps*>(node->MakeRawStepwise());
    int steps = 0;
    while (raw->MoveNext())
    {
        EXPECT_EQ(nullptr, raw->GetCurrent());
        // The kind changes only in the MoveNext that returns false, so a caller who stops early
        // still has the unconverted node.
        EXPECT_NE(JsonKind::Raw, node->kind) << "Raw only at the end";
        ++steps;
    }
    EXPECT_EQ(kNodes, steps);
    EXPECT_EQ(JsonKind::Raw, node->kind);
    EXPECT_EQ("{\"a\":[1,2,{\"b\":\"c\"}],\"d\":null,\"e\":{}}", Utf8(node->text));
    s_ClockReads = 0;
    // A node that is Raw already ends at the first MoveNext, before the clock is read even once.
    EXPECT_FALSE(reinterpret_cast<Game::JsonRawSteps*>(node->MakeRawStepwise())->MoveNext()) << "Raw already";
    EXPECT_EQ(0, s_ClockReads);
}
} // namespace JsonObjectTest
