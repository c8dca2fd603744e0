// Line breaking and fitting: BreakLines wraps whole words (text from U+3000 on anywhere) into
// fitWidth x fitHeight and lineLimit, cutting what does not fit; FitOffset finds the tail that
// fits one line.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/MarkupText.h"
#include "Scripts/Kits/Oxbel/text/OxbelTextInternal.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
using namespace TextPass;

namespace
{
constexpr char16_t kLineFeed = u'\n';

// Writes six digits, so a colour's alpha is lost when it is reopened on the next line: (1, 0, 0,
// 0.5) gives the digits FF0000.
void AppendColorTag(std::u16string& out, TE::Color color)
{
    out += Texts::kColorTagOpener;
    out += Markup::EncodeRgb({color.r, color.g, color.b, color.a});
    out += Texts::kColorTagEnd;
}

// One pass of BreakLines: its working values and the steps that repeat.
class LineBreaker
{
public:
    LineBreaker(Tarnix::String* text, bool keepCharCount, bool carry) : m_Chars(text->GetChars()), m_Keep(keepCharCount), m_Carry(carry) {}

    // An empty or reversed range copies nothing. Without the test a negative length would turn
    // into a huge size_t.
    void Copy(int32_t from, int32_t to)
    {
        if (to > from)
            out.append(m_Chars + from, size_t(to - from));
    }

    // Closes every carried colour before the line feed that ends the line and opens them again
    // after it, bottom first.
    void EndLine()
    {
        if (m_Keep)
            OxbelText::SpaceToNewline(out);
        else
            OxbelText::EndLineInBuilder(out);
        if (!m_Carry)
            return;
        // With m_Keep the builder may not have ended in a space, and then no line feed was
        // written. The feed is taken off so that the pop tags land before it, and is put back only
        // if it was there. With two colours on the stack, "ab " becomes "ab[-][-]", the feed, then
        // two colour tags.
        const bool fed = !out.empty() && out.back() == kLineFeed;
        if (fed)
            out.pop_back();
        // Read directly rather than through GetColorStack, so BreakLines must have run PrepareText
        // first.
        ColorList* stack = OxbelText::colorStack;
        for (int32_t i = 0; i < stack->size; ++i)
            out += Texts::kPopColorTag;
        if (fed)
            out += kLineFeed;
        for (int32_t i = 0; i < stack->size; ++i)
            AppendColorTag(out, stack->buffer->Data()[i]);
    }

    void CloseCarried()
    {
        if (m_Carry && OxbelText::colorStack->size > 0)
            out += Texts::kPopColorTag;
    }

    // The ellipsis ends the text (after a script's closer).
    void FinishWithEllipsis(int32_t scriptMode)
    {
        if (scriptMode == 1)
            out += Texts::kScriptClosers[0];
        else if (scriptMode == 2)
            out += Texts::kScriptClosers[2];
        out += Texts::kEllipsis;
    }

    std::u16string out;

private:
    const char16_t* m_Chars;
    bool m_Keep;
    bool m_Carry;
};
} // namespace

// A trailing space is overwritten, otherwise a feed is appended: "aa " and "aa" both end as "aa"
// plus the feed. A builder holding a single character keeps it, even if it is a space.
void OxbelText::EndLineInBuilder(std::u16string& builder)
{
    if (builder.size() > 1 && IsSpaceLike(builder.back()))
        builder.back() = kLineFeed;
    else
        builder += kLineFeed;
}

// Unlike EndLineInBuilder this never lengthens the builder, which is what keepCharCount asks for.
// A line cut inside a word therefore gets no feed.
void OxbelText::SpaceToNewline(std::u16string& builder)
{
    if (builder.size() > 1 && IsSpaceLike(builder.back()))
        builder.back() = kLineFeed;
}

// Scans once with two positions: offset is the character being measured, start the first one not
// yet copied to the output. Words, tags and finished lines are flushed from start on, and an
// overflow decides whether the pending word moves down, is cut or gives way to the ellipsis.
// Refresh must have run, since lineAdvance, advanceGap and symbolsEnabled are read here.
bool OxbelText::BreakLines(Tarnix::String* text, Tarnix::String*& finalText, bool keepCharCount, bool carryColors, bool useEllipsis)
{
    Tarnix::String* const empty = Tarnix::String::New("");
    // The negated comparison also catches a NaN lineAdvance, which would spoil the division below.
    if (fitWidth < 1 || fitHeight < 1 || !(lineAdvance >= 1.0f))
    {
        finalText = empty;
        return false;
    }
    const float height = lineLimit > 0 ? std::min(float(fitHeight), lineAdvance * float(lineLimit)) : float(fitHeight);
    // The 0.01 keeps a quotient such as 2.9999 from losing a line. A height of 40 with a
    // lineAdvance of 16 still gives floor(2.51), so 2 lines.
    const float lines = std::floor(std::min(lineLimit > 0 ? float(lineLimit) : 1000000.0f, height / lineAdvance) + 0.01f);
    const int32_t allowed = int32_t(lines);
    if (allowed <= 0)
    {
        finalText = empty;
        return false;
    }
    if (Length(text) == 0)
        text = Tarnix::String::NewUtf16(Texts::kEmptyTextStandIn, int32_t(std::char_traits<char16_t>::length(Texts::kEmptyTextStandIn)));
    // Must come before the base colour is added, because it empties the stack.
    PrepareText(text);
    ColorList* stack = GetColorStack();
    stack->Add(baseColor);
    const float ellipsisWidth = useEllipsis ? 3.0f * (advanceGap + GlyphAdvance('.', '.', fontScale)) : advanceGap;
    const bool carry = carryColors && symbolsEnabled;
    LineBreaker lb(text, keepCharCount, carry);
    if (carry)
        AppendColorTag(lb.out, baseColor);

    const char16_t* chars = text->GetChars();
    const int32_t length = text->GetLength();
    Styles styles;
    int32_t start = 0, offset = 0, lineCount = 1, lastValid = 0, prev = 0;
    float x = 0.0f;
    bool lineIsEmpty = true, fitWordWrap = true, eastern = false, ellipsis = false, dropRest = false;
    for (; offset < length; ++offset)
    {
        const char16_t ch = chars[offset];
        const bool space = IsSpaceLike(ch);
        const bool lastLine = lineCount == allowed;
        // Stays set for the rest of the text. From then on spaces no longer flush words, so once a
        // line starts afresh it is cut at whichever character overflows.
        if (ch >= 0x3000)
            eastern = true;
        if (ch == kLineFeed)
        {
            if (lastLine)
                break;
            lb.Copy(start, offset);
            if (carry)
                for (int32_t i = 0; i < stack->size; ++i)
                    lb.out += Texts::kPopColorTag;
            lb.out += kLineFeed;
            if (carry)
                for (int32_t i = 0; i < stack->size; ++i)
                    AppendColorTag(lb.out, stack->buffer->Data()[i]);
            ++lineCount;
            lineIsEmpty = true;
            start = offset + 1;
            x = 0.0f;
            prev = 0;
            continue;
        }
        int32_t tagEnd = offset;
        if (parseMarkup && styles.Read(text, tagEnd, stack))
        {
            if (useEllipsis && lastLine && start < lastValid)
            {
                lb.Copy(start, lastValid + 1);
                ellipsis = true;
                break;
            }
            lb.Copy(start, tagEnd);
            start = lastValid = tagEnd;
            // The tag is already in the output and adds no width. The loop's increment then lands
            // on the character after it.
            offset = tagEnd - 1;
            continue;
        }
        const float scale = styles.Scale();
        FontSymbol* symbol = symbolsEnabled ? MatchSymbol(text, offset, length) : nullptr;
        float w;
        if (symbol != nullptr)
            w = advanceGap + scale * float(symbol->advance);
        else
        {
            w = GlyphAdvance(ch, prev, scale);
            // A character without a glyph takes no room but stays in the text, as start has not
            // moved. A space goes on even at zero width because it can still end a word.
            if (w == 0.0f && !space)
                continue;
            w += advanceGap;
        }
        if (styles.scriptMode != 0)
            w = RoundHalfEven(w);
        x += w;
        const bool reserve = useEllipsis && (lineIsEmpty || lastLine);
        // Room for the ellipsis is held back where the text may have to end: with fitWidth 100 and
        // an ellipsis of 12, the limit is 88.
        const float limit = reserve ? float(fitWidth) - ellipsisWidth : float(fitWidth);
        // A space completes the word before it, so the word is flushed together with the space.
        // Clearing lineIsEmpty records that the next overflow has a place to wrap.
        if (space && !eastern && start < offset)
        {
            const bool leaveOut = lastLine && x >= limit;
            if (reserve && limit < x && x < float(fitWidth) && start < lastValid)
            {
                lb.Copy(start, lastValid + 1);
                ellipsis = true;
                break;
            }
            lb.Copy(start, leaveOut ? offset : offset + 1);
            start = offset + 1;
            lineIsEmpty = false;
        }
        // The last visible character after which the ellipsis still fits; the ellipsis branches
        // copy up to it.
        if (useEllipsis && !space && x < limit)
            lastValid = offset;
        if (x > limit)
        {
            if (!lineIsEmpty && !lastLine)
            {
                while (start < length && IsSpaceLike(chars[start]))
                    ++start;
                // Goes back to the start of the pending word to measure it again on the new line.
                // With glyphs 10 wide and fitWidth 50, "aa bbb" overflows at the last b (60),
                // start is 3, and "aa " becomes "aa" plus a feed before "bbb". Tags are not
                // applied twice, because reading one moved start past it.
                offset = start - 1;
                lb.EndLine();
                ++lineCount;
                x = 0.0f;
                prev = 0;
                lineIsEmpty = true;
                continue;
            }
            if (useEllipsis && offset > 0)
            {
                if (start < lastValid)
                    lb.Copy(start, lastValid + 1);
                ellipsis = true;
                break;
            }
            // No earlier word to wrap after, so the line is cut here. With glyphs 10 wide and
            // fitWidth 30, "abcdef" splits into "abc" and "def".
            lb.Copy(start, offset);
            lb.CloseCarried();
            ++lineCount;
            // Cutting inside a word makes the result false, unless text from U+3000 on has been
            // met.
            if (!space)
                fitWordWrap = fitWordWrap && eastern;
            if (lastLine)
            {
                // Keeps the tail copy after the loop from adding what did not fit.
                dropRest = true;
                break;
            }
            lb.EndLine();
            lastValid = offset;
            start = space ? offset + 1 : offset;
            // The overflowing character opens the new line with its width already counted, while a
            // space is swallowed by the break.
            x = space ? 0.0f : w;
            lineIsEmpty = true;
            prev = 0;
            if (symbol != nullptr)
                offset += symbol->GetLength() - 1;
            continue;
        }
        if (symbol != nullptr)
        {
            offset += symbol->GetLength() - 1;
            // Kerning does not reach across a symbol.
            prev = 0;
        }
        else
            prev = ch;
    }
    if (ellipsis)
        lb.FinishWithEllipsis(styles.scriptMode);
    else if (!dropRest)
        lb.Copy(start, std::min(offset, length));
    lb.CloseCarried();
    finalText = Tarnix::String::NewUtf16(lb.out.data(), int32_t(lb.out.size()));
    // The stack is shared by the passes, so no colour of this text is left on it.
    stack->Clear();
    if (!fitWordWrap)
        return false;
    if (offset >= length)
        return true;
    return lineLimit > 0 && lineCount == lineLimit;
}

// Collects the widths from left to right, then spends fitWidth from the last one backwards.
int32_t OxbelText::FitOffset(Tarnix::String* text)
{
    const int32_t length = Length(text);
    if (length == 0 || fitWidth <= 0)
        return 0;
    PrepareText(text);
    if (widthScratch == nullptr)
        Tarnix::Collector::StoreReference(&widthScratch, FloatList::New());
    FloatList* widths = widthScratch;
    const char16_t* chars = text->GetChars();
    Styles styles;
    int32_t prev = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        int32_t tagEnd = i;
        // Colours do not matter for widths, so no stack is passed, but the styles still change the
        // scale.
        if (parseMarkup && styles.Read(text, tagEnd, nullptr))
        {
            i = tagEnd - 1;
            continue;
        }
        const float scale = styles.Scale();
        if (FontSymbol* symbol = symbolsEnabled ? MatchSymbol(text, i, length) : nullptr)
        {
            widths->Add(advanceGap + scale * float(symbol->advance));
            const int32_t rest = symbol->GetLength() - 1;
            // Zero widths for the symbol's other characters, so that it takes as many entries as
            // it has characters.
            for (int32_t k = 0; k < rest; ++k)
                widths->Add(0.0f);
            i += rest;
            prev = 0;
            continue;
        }
        const float w = GlyphAdvance(chars[i], prev, scale);
        if (w != 0.0f)
            widths->Add(w + advanceGap);
        prev = chars[i];
    }
    float remaining = float(fitWidth);
    int32_t k = 0;
    for (int32_t i = widths->size - 1; i >= 0 && remaining > 0.0f; --i)
    {
        remaining -= widths->buffer->Data()[i];
        k = i;
    }
    widths->Clear();
    // A negative remainder means that entry k did not fit. Five widths of 10 in 25 leave 15, 5, -5
    // at k = 2, so 3 is returned; in 20 the remainder ends at exactly 0 with k = 3, also 3.
    return remaining < 0.0f ? k + 1 : k;
}

Tarnix::String* OxbelText::TailThatFits(Tarnix::String* text)
{
    const int32_t from = FitOffset(text);
    // The same string object comes back when nothing is dropped. If even the last character is too
    // wide, the result is an empty string.
    if (text == nullptr || from == 0)
        return text;
    return Tarnix::String::NewUtf16(text->GetChars() + from, text->GetLength() - from);
}
} // namespace Oxbel
