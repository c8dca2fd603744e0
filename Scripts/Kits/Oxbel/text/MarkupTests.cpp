// The markup reader as a table of texts and what each does (the stack, the flags, the alpha,
// where the index lands), the removal of tags, the encoders read back at each width, the
// script strings' forms and the link inserters.
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/text/MarkupText.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <string>
#include <vector>

namespace MarkupTest
{
using namespace Oxbel::Markup;
using OxbelTest::Text;
using OxbelTest::Utf8;

// Starts empty, unlike a stack in use, so that a test chooses its own base or tries the reader
// with no colour at all.
class Stack final : public ColorStack
{
public:
    int32_t Count() override { return int32_t(colors.size()); }
    Rgba Top() override { return colors.back(); }
    void Push(Rgba color) override { colors.push_back(color); }
    void Pop() override { colors.pop_back(); }
    std::vector<Rgba> colors;
};

// One text read from index 0 and what the reader must leave behind.
struct Case
{
    const char16_t* text;
    bool read;
    // Where the index lands: just past the tag, or still 0 when the text is refused.
    int32_t end;
    // The stack's size after (it starts with a base and, where said, a half-transparent top).
    int32_t stack;
};

TEST(MarkupTests, TagsAreReadExactlyAsTheirForms)
{
    // The end is the tag's own length, not the text's: "[ff8000]x" ends at 8 with the x unread.
    // "[url=abc" has no closing bracket and ends at 8 because that is the whole text.
    const Case cases[] = {
        {u"[-]", true, 3, 1},           // the base colour stays
        {u"[ff8000]x", true, 8, 2},     // lower-case digits read back upper-cased
        {u"[FF8000FF]", true, 10, 2},   // its own alpha
        {u"[GG0000]", false, 0, 1},     // not a colour: plain text
        {u"[80]", true, 4, 1},          // alpha
        {u"[8G]", false, 0, 1},
        {u"[b]", true, 3, 1}, {u"[B]", true, 3, 1}, {u"[/B]", true, 4, 1}, {u"[x]", false, 0, 1},
        {u"[sub]", true, 5, 1}, {u"[/SUP]", true, 6, 1}, {u"[/url]", true, 6, 1},
        {u"[url=abc", true, 8, 1},      // unclosed: the rest of the text
        {u"[url=a]b[/url]", true, 7, 1},
        {u"[ff80", false, 0, 1},        // too short for its form
        {u"[", false, 0, 1}, {u"x[b]", false, 0, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh stack with one white base for each case: "[-]" finds a count of 1 and pops
        // nothing, while a colour brings the count to 2.
        Stack stack;
        stack.colors.push_back({1, 1, 1, 1});
        Styles styles;
        float alpha = 1.0f;
        int32_t index = 0;
        const std::u16string text(c.text);
        EXPECT_EQ(ReadTag(text, index, &stack, false, styles, alpha), c.read) << std::string(text.begin(), text.end());
        EXPECT_EQ(index, c.end) << std::string(text.begin(), text.end());
        EXPECT_EQ(int32_t(stack.colors.size()), c.stack) << std::string(text.begin(), text.end());
    }
}

TEST(MarkupTests, ColoursKeepTheTopsAlphaAndStylesTheirFlags)
{
    Stack stack;
    // The half-transparent blue on top supplies the alpha for colours written with six digits.
    stack.colors = {{1, 1, 1, 1}, {0, 0, 1, 0.5f}};
    Styles styles;
    float alpha = 1.0f;
    int32_t index = 0;
    ASSERT_TRUE(ReadTag(u"[ff8000]", index, &stack, false, styles, alpha));
    const Rgba orange = stack.colors.back();
    EXPECT_EQ(orange.r, 1.0f);
    // The pair "80" is 8 * 16 + 0 = 128. The expected value multiplies by 1/255 as the parser
    // does, so the exact float comparison holds.
    EXPECT_EQ(orange.g, float(8 * 16) * (1.0f / 255.0f));
    EXPECT_EQ(orange.b, 0.0f);
    EXPECT_EQ(orange.a, 0.5f) << "the previous top's alpha";
    index = 0;
    // The top is now the orange just pushed, with alpha 0.5. Premultiplying scales all four
    // channels by it: red 1 * 0.5 = 0.5 and alpha 0.5 * 0.5 = 0.25.
    ASSERT_TRUE(ReadTag(u"[ff8000]", index, &stack, true, styles, alpha));
    EXPECT_EQ(stack.colors.back().r, 0.5f) << "premultiplied from the clear colour";
    EXPECT_EQ(stack.colors.back().a, 0.25f);
    index = 0;
    // The alpha form writes only to the float, so it needs no stack.
    ASSERT_TRUE(ReadTag(u"[80]", index, nullptr, false, styles, alpha));
    EXPECT_EQ(alpha, 128.0f / 255.0f);
    // One Styles object goes through all the tags, so the flags add up; the letters mix cases
    // because either is accepted.
    for (const char16_t* tag : {u"[b]", u"[i]", u"[U]", u"[s]", u"[c]", u"[sup]"})
    {
        index = 0;
        ReadTag(tag, index, nullptr, false, styles, alpha);
    }
    EXPECT_TRUE(styles.bold && styles.italic && styles.underline && styles.strike && styles.ignoreColor);
    EXPECT_EQ(styles.scriptMode, 2);
    // "[/sub]" ends the mode that "[sup]" began: the script closers share one effect, a mode of 0.
    for (const char16_t* tag : {u"[/B]", u"[/i]", u"[/u]", u"[/S]", u"[/C]", u"[/sub]"})
    {
        index = 0;
        ReadTag(tag, index, nullptr, false, styles, alpha);
    }
    EXPECT_FALSE(styles.bold || styles.italic || styles.underline || styles.strike || styles.ignoreColor);
    EXPECT_EQ(styles.scriptMode, 0);
    // A colour tag with no stack, or an empty one, is read and pushes nothing.
    Stack empty;
    index = 0;
    // Six digits need a top to take the alpha from, so an empty stack stays empty though the tag
    // is read.
    EXPECT_TRUE(ReadTag(u"[00ff00]", index, &empty, false, styles, alpha));
    EXPECT_TRUE(empty.colors.empty());
}

TEST(MarkupTests, StrippingRemovesAdjacentTagsAndKeepsPlainBrackets)
{
    // "[GG0000]" has a colour's length, but G is read as 15 and encoded back as F, which does not
    // match, so it stays.
    EXPECT_EQ(Strip(u"[b][ff0000]red[-][/b] [x] [GG0000]"), u"red [x] [GG0000]");
    // Removing the inner "[b]" joins the outer bracket to "b]". The scan goes on from index 1 and
    // does not return to the bracket at 0, so the new "[b]" stays.
    EXPECT_EQ(Strip(u"[[b]b]"), u"[b]");
    EXPECT_EQ(Strip(u"[url=x"), u"");
}

TEST(MarkupTests, EncodersReadBackToTheSameBytesAtEachWidth)
{
    // The values cover both ends of a byte, the middle value 0x80, and channels that all differ,
    // which would show a swapped order.
    for (uint32_t value : {0x00000000u, 0xFF8000FFu, 0x12345678u, 0xFFFFFFFFu, 0x80808080u})
    {
        const Rgba c{float(value >> 24) / 255.0f, float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
        const std::u16string rgba = EncodeRgba(c), rgb = EncodeRgb(c), alpha = EncodeAlpha(c.a);
        EXPECT_EQ(rgba.size(), 8u);
        EXPECT_EQ(rgb.size(), 6u);
        EXPECT_EQ(alpha.size(), 2u);
        EXPECT_EQ(Pack(ParseRgba(rgba, 0)), value);
        // ParseRgb sets alpha to 1 whatever the value held, so the lowest byte is shifted out of
        // both sides.
        EXPECT_EQ(Pack(ParseRgb(rgb, 0)) >> 8, value >> 8);
        // The bracket is put in front because ParseAlphaByte takes the index of the bracket and
        // reads the two digits after it.
        EXPECT_EQ(EncodeAlpha(ParseAlphaByte(u"[" + alpha, 0)), alpha);
    }
    // 2 is held to FF and -1 to 00; 0.5 * 255 = 127.5 is rounded to the even 128, which is 80.
    EXPECT_EQ(EncodeRgb({2, -1, 0.5f, 1}), u"FF0080") << "channels held to a byte";
}

class MarkupScriptTests : public OxbelTest::OxbelFixture
{
};

TEST_F(MarkupScriptTests, TheScriptFormsWrapTheReader)
{
    using Oxbel::OxbelText;
    EXPECT_EQ(Utf8(OxbelText::EncodeColor(Text("hi"), {1, 0, 0, 1})), "[FF0000]hi[-]");
    EXPECT_EQ(Utf8(Oxbel::OxbelTools::EncodeColorText({1, 0, 0, 1})), "FF0000");
    EXPECT_EQ(OxbelText::StripSymbols(nullptr), nullptr);
    EXPECT_EQ(Utf8(Oxbel::OxbelTools::StripSymbolsText(Text("[b]x[/b]"))), "x");
    auto* colors = Oxbel::ColorList::New();
    colors->Add({1, 1, 1, 1});
    int32_t index = 0, script = 0;
    bool b = false, i = false, u = false, s = false, c = false;
    EXPECT_TRUE(OxbelText::ReadMarkupTag(Text("[00FF00]"), index, colors, false, script, b, i, u, s, c));
    // The white base and the green pushed on it.
    EXPECT_EQ(colors->size, 2);
    EXPECT_EQ(index, 8);
    // Four digits are too few for a colour, and the script form must raise instead of reading past
    // the end.
    EXPECT_NE(OxbelTest::Raised([] { OxbelText::ParseColor(Text("FF00"), 0); }), "");
}

TEST(MarkupTests, LinksWrapKeywordsAndAddressesOutsideLinks)
{
    std::u16string text = u"see the Docs and [url=x]docs[/url] docs";
    int32_t index = 0;
    // The search ignores case, but the link shows the text's own "Docs", not the keyword's
    // spelling.
    ASSERT_TRUE(LinkKeyword(text, index, u"docs", u"help", u"[u]", u"[/u]"));
    EXPECT_EQ(text, u"see the [url=help][u]Docs[/u][/url] and [url=x]docs[/url] docs");
    // The index from the first call lies past the first link, so this search meets the "docs"
    // inside "[url=x]", skips it and wraps the last one.
    ASSERT_TRUE(LinkKeyword(text, index, u"docs", u"help", u"", u""));
    EXPECT_EQ(text, u"see the [url=help][u]Docs[/u][/url] and [url=x]docs[/url] [url=help]docs[/url]") << "the one inside a link skipped";
    // The index now stands at the end of the text, so nothing is left to find.
    EXPECT_FALSE(LinkKeyword(text, index, u"docs", u"help", u"", u""));
    std::u16string web = u"go to http://example.com/a/b now, or https://x.org/ or http://nohost";
    LinkWebAddresses(web, u"", u"");
    EXPECT_EQ(web, u"go to [url=http://example.com/a/b]example.com[/url] now, or [url=https://x.org/]x.org[/url] or http://nohost");
}
} // namespace MarkupTest
