#include "Modules/TextRendering/Public/RichTextTags.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Parsed
{
    dynamic_array<RichTextTag> tags;
    dynamic_array<RichTextLinkRange> links;
};

Parsed Parse(const std::u16string& text)
{
    Parsed parsed;
    ParseRichTextTags(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), parsed.tags, parsed.links);
    return parsed;
}

struct ExpectedTag { int32_t start, length, kind; };

std::string Describe(const dynamic_array<RichTextTag>& tags)
{
    std::string text;
    for (const RichTextTag& tag : tags)
        text += "(" + std::to_string(tag.start) + "," + std::to_string(tag.length) + "," + std::to_string(tag.kind) + ")";
    return text;
}

std::string Describe(const std::vector<ExpectedTag>& tags)
{
    std::string text;
    for (const ExpectedTag& tag : tags)
        text += "(" + std::to_string(tag.start) + "," + std::to_string(tag.length) + "," + std::to_string(tag.kind) + ")";
    return text;
}

constexpr ColorRGBA32 kWhite(255, 255, 255, 255);
}

TEST(RichTextTagsTests, TagsOfTexts)
{
    struct Case { std::u16string text; std::vector<ExpectedTag> tags; };
    const Case cases[] = {
        // start is the index of the tag's '<': the closing tag of "a<b>c</b>" starts at 5.
        {u"a<b>c</b>", {{1, 3, 1}, {5, 4, 0x8001}}},
        {u"<B>x</b>", {{0, 3, 1}, {4, 4, 0x8001}}},
        {u"<i><b>x</b></i>", {{0, 3, 2}, {3, 3, 1}, {7, 4, 0x8001}, {11, 4, 0x8002}}},
        // A closing "color" and a closing "a" both close kind 4.
        {u"<color=red>x</a>", {{0, 11, 4}, {12, 4, 0x8004}}},
        {u"<size=20>x</size><material=2>y</material>", {{0, 9, 8}, {10, 7, 0x8008}, {17, 12, 16}, {30, 11, 0x8010}}},
        // Unbalanced or crossed: nothing applies.
        {u"</b><b>", {}},
        {u"<b><i>x</b></i>", {}},
        {u"<b>x", {}},
        // An attribute name as a tag is an unmatched closing tag.
        {u"<x=1>", {}},
        // No tag: the text ends right after the name, '=' on a closing tag, an unknown name, a
        // space after a name other than "quad" and "a".
        {u"<b", {}},
        {u"x<quad", {}},
        {u"<", {}},
        {u"</b=1>", {}},
        {u"<bold>", {}},
        {u"<b >x</b>", {}},
        // A value that runs to the end leaves an open tag; a quad closes itself.
        {u"<color=red", {}},
        {u"<quad x=0.5", {{0, 11, 32}, {0, 0, 0x8020}}},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed = Parse(c.text);
        const std::string text(c.text.begin(), c.text.end());
        EXPECT_EQ(Describe(parsed.tags), Describe(c.tags)) << text;
    }
}

TEST(RichTextTagsTests, ColourValues)
{
    struct Case { std::u16string text; ColorRGBA32 color; };
    const Case cases[] = {
        {u"<color=#ff0000>x</color>", ColorRGBA32(255, 0, 0, 255)},
        {u"<color=red>x</color>", ColorRGBA32(255, 0, 0, 255)},
        {u"<color='#00ff00'>x</color>", ColorRGBA32(0, 255, 0, 255)},
        {u"<color=\"blue\">x</color>", ColorRGBA32(0, 0, 255, 255)},
        {u"<color=nosuchcolour>x</color>", kWhite},
        {u"<color>x</color>", kWhite},
        // Spaces belong to the value, so it no longer parses.
        {u"<color=red >x</color>", kWhite},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed = Parse(c.text);
        const std::string text(c.text.begin(), c.text.end());
        ASSERT_EQ(parsed.tags.size(), 2u) << text;
        EXPECT_EQ(parsed.tags[0].kind, kRichTextColor) << text;
        EXPECT_EQ(parsed.tags[0].format.color, c.color) << text;
    }
}

TEST(RichTextTagsTests, NumberValues)
{
    EXPECT_EQ(Parse(u"<size=20>x</size>").tags[0].format.size, 20);
    EXPECT_EQ(Parse(u"<size=-3>x</size>").tags[0].format.size, -3);
    EXPECT_EQ(Parse(u"<size=abc>x</size>").tags[0].format.size, 0);
    EXPECT_EQ(Parse(u"<material=7>x</material>").tags[0].format.material, 7);
    EXPECT_EQ(Parse(u"<material=>x</material>").tags[0].format.material, 0);
}

TEST(RichTextTagsTests, LinkRangeAndColour)
{
    const Parsed parsed = Parse(u"<a href=x>link</a> and <A>more</a>");
    ASSERT_EQ(Describe(parsed.tags), "(0,10,4)(14,4,32772)(23,3,4)(30,4,32772)");
    EXPECT_EQ(parsed.tags[0].format.color, ColorRGBA32(0, 0, 255, 255));
    ASSERT_EQ(parsed.links.size(), 2u);
    EXPECT_EQ(parsed.links[0].start, 0);
    EXPECT_EQ(parsed.links[0].end, 17);
    EXPECT_EQ(parsed.links[1].start, 23);
    EXPECT_EQ(parsed.links[1].end, 33);

    // The balance check clears the links too.
    const Parsed unbalanced = Parse(u"<a href=x>link</a><b>");
    EXPECT_TRUE(unbalanced.tags.empty());
    EXPECT_TRUE(unbalanced.links.empty());
}

TEST(RichTextTagsTests, QuadAttributesAndClosingCopy)
{
    const std::u16string text = u"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.25>";
    const Parsed parsed = Parse(u"ab" + text + u"c");
    ASSERT_EQ(parsed.tags.size(), 2u);
    const RichTextTag& quad = parsed.tags[0];
    EXPECT_EQ(quad.start, 2);
    EXPECT_EQ(quad.length, int32_t(text.size()));
    EXPECT_EQ(quad.kind, 32 + 16 + 8);
    EXPECT_EQ(quad.format.material, 1);
    EXPECT_EQ(quad.format.size, 20);
    EXPECT_FLOAT_EQ(quad.format.x, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.y, 0.0f);
    EXPECT_FLOAT_EQ(quad.format.width, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.height, 0.25f);
    const RichTextTag& copy = parsed.tags[1];
    EXPECT_EQ(copy.kind, 32 + 16 + 8 + 0x8000);
    EXPECT_EQ(copy.length, 0);
    EXPECT_EQ(copy.start, 2);

    // Colour through the attribute, unknown attributes and values that do not parse skipped;
    // the rectangle keeps its defaults (0, 0, 1, 1).
    const Parsed other = Parse(u"<quad color=#00f name=z x=q w=2>");
    ASSERT_EQ(other.tags.size(), 2u);
    EXPECT_EQ(other.tags[0].kind, 32 + 4);
    EXPECT_EQ(other.tags[0].format.color, ColorRGBA32(0, 0, 255, 255));
    EXPECT_FLOAT_EQ(other.tags[0].format.x, 0.0f);
    EXPECT_FLOAT_EQ(other.tags[0].format.width, 1.0f);
}

TEST(RichTextTagsTests, FormatStack)
{
    const ColorRGBA32 grey(128, 128, 128, 255);
    dynamic_array<TextFormat> stack;
    InitFormatStack(stack, 2, grey, 14);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].style, 2);
    EXPECT_EQ(stack[0].color, grey);
    EXPECT_EQ(stack[0].size, 14);
    EXPECT_EQ(stack[0].material, 0);
    EXPECT_FLOAT_EQ(stack[0].width, 1.0f);

    const Parsed parsed = Parse(u"<b><color=red><size=30><material=4>x</material></size></color></b>");
    ASSERT_EQ(parsed.tags.size(), 8u);
    for (int i = 0; i < 4; ++i)
        ApplyTag(stack, parsed.tags[i]);
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(stack.back().style, 3);
    EXPECT_EQ(stack.back().color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(stack.back().size, 30);
    EXPECT_EQ(stack.back().material, 4);
    // Each level keeps what it set: the colour level has the font's size still.
    EXPECT_EQ(stack[2].size, 14);
    EXPECT_EQ(stack[2].color, ColorRGBA32(255, 0, 0, 255));
    for (int i = 4; i < 8; ++i)
        ApplyTag(stack, parsed.tags[i]);
    ASSERT_EQ(stack.size(), 1u);
    // A stray closing tag never pops the bottom entry.
    ApplyTag(stack, parsed.tags[7]);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].color, grey);
}
