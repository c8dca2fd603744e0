// Measuring and hit testing: walks of a text like PrintGlyphs's (same settings, markup, wrapping
// and alignment) that give its size, points per character and the caret and selection
// quadrangles.
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/OxbelTextInternal.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
using namespace TextPass;

namespace
{
// Null or empty text is replaced, so the walks below can call into the string without a null
// check.
Tarnix::String* OrStandIn(Tarnix::String* text)
{
    if (Length(text) > 0)
        return text;
    return Tarnix::String::NewUtf16(Texts::kEmptyTextStandIn, int32_t(std::char_traits<char16_t>::length(Texts::kEmptyTextStandIn)));
}

// Left-aligned lines already start at x 0, so callers skip AlignLine for them.
bool Aligns()
{
    return OxbelText::alignment != LineAlignment::Left;
}

// The advance of the character at i (a symbol's with its sequence length), 0 for none.
float Advance(Tarnix::String* text, int32_t i, int32_t prev, float scale, int32_t& symbolLength)
{
    // Cleared first, so that 0 tells the caller a plain character was looked up. The mapping walks
    // use this to tell a symbol of zero advance from a character with no glyph.
    symbolLength = 0;
    if (FontSymbol* symbol = OxbelText::symbolsEnabled ? OxbelText::MatchSymbol(text, i, text->GetLength()) : nullptr)
    {
        symbolLength = symbol->GetLength();
        return scale * float(symbol->advance);
    }
    return OxbelText::GlyphAdvance(text->GetChars()[i], prev, scale);
}
} // namespace

// Follows a pen over the text: x is where the next glyph starts, gap included, and y how far down
// the current line's top lies. A final newline counts its empty line: one letter and a newline
// leave y at one lineAdvance, so the height is two.
TE::Vector2 OxbelText::MeasureText(Tarnix::String* text)
{
    const int32_t length = Length(text);
    if (length == 0)
        return {0, 0};
    PrepareText(text);
    ColorList* stack = GetColorStack();
    const char16_t* chars = text->GetChars();
    // The small tolerance keeps float error in the summed advances from wrapping a line that just
    // fits.
    const float limit = float(fitWidth) + 0.01f;
    Styles styles;
    // maxX: the widest line so far with its trailing gap; the last line's goes (below).
    float x = 0.0f, y = 0.0f, maxX = 0.0f;
    int32_t prev = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t ch = chars[i];
        if (ch == u'\n')
        {
            maxX = std::max(maxX, x);
            x = 0.0f;
            y += lineAdvance;
            prev = 0;
            continue;
        }
        if (ch < 0x20)
        {
            prev = ch;
            continue;
        }
        int32_t tagEnd = i;
        if (parseMarkup && styles.Read(text, tagEnd, stack))
        {
            // tagEnd is the first character after the tag and ++i still runs, hence the minus one:
            // a tag on 4 to 6 gives tagEnd 7, i 6, and then 7.
            i = tagEnd - 1;
            continue;
        }
        const float scale = styles.Scale();
        if (FontSymbol* symbol = symbolsEnabled ? MatchSymbol(text, i, length) : nullptr)
        {
            const float w = scale * float(symbol->advance);
            // A symbol must fit without its trailing gap, a glyph (below) with it. At fitWidth
            // 100, x 90 and gap 2, a symbol 9 wide stays (99) while a glyph of advance 9 wraps
            // (101). PrintGlyphs tests the same way; if the two differ, the size no longer matches
            // the printed lines.
            if (x + w > limit)
            {
                if (x == 0.0f)
                    break;
                maxX = std::max(maxX, x);
                x = 0.0f;
                y += lineAdvance;
            }
            x += w + advanceGap;
            i += symbol->GetLength() - 1;
            prev = 0;
            continue;
        }
        const GlyphQuad* g = FetchGlyph(ch, prev, scale);
        if (g == nullptr)
            continue;
        float v = x + g->advance + advanceGap;
        if (v > limit)
        {
            // Too wide even for an empty line, so a wrap wouldn't help; the glyph adds no width.
            if (x == 0.0f)
            {
                prev = ch;
                continue;
            }
            maxX = std::max(maxX, x);
            y += lineAdvance;
            v = g->advance + advanceGap;
        }
        // PrintGlyphs rounds the pen the same way after a script glyph, so the widths stay equal.
        if (styles.scriptMode != 0)
            v = RoundHalfEven(v);
        x = v;
        prev = ch;
    }
    // x still holds the gap after the last glyph: three glyphs of advance 10 with gap 2 leave x at
    // 36 and give 34.
    if (x > 0.0f)
        maxX = std::max(maxX, x - advanceGap);
    stack->Clear();
    return {std::ceil(maxX), std::ceil(y + lineAdvance)};
}

// Adds one point per entry of indices, the pairing FindCharacterNearest reads. A character visited
// gets a point at the pen before it, and a printed one a second at its end with index i + 1. Two
// glyphs 10 wide without a gap give x 0, 10, 10, 20 for indices 0, 1, 1, 2.
void OxbelText::MapCharactersCoarse(Tarnix::String* text, VertexList* verts, IndexList* indices)
{
    text = OrStandIn(text);
    PrepareText(text);
    ColorList* stack = GetColorStack();
    const char16_t* chars = text->GetChars();
    const int32_t length = text->GetLength();
    int32_t lineStart = verts->Count();
    float x = 0.0f, y = 0.0f;
    int32_t prev = 0;
    Styles styles;
    for (int32_t i = 0; i < length; ++i)
    {
        const float scale = styles.Scale();
        float yMid = -y - scale * 0.5f;
        verts->Add({x, yMid, 0});
        indices->Add(i);
        const char16_t ch = chars[i];
        if (ch == u'\n')
        {
            // No count check is needed as in the later calls: the newline's own point was just
            // added.
            if (Aligns())
            {
                AlignLine(verts, lineStart, x - advanceGap, 1);
                lineStart = verts->Count();
            }
            prev = 0;
            x = 0.0f;
            y += lineAdvance;
            continue;
        }
        if (ch < 0x20)
        {
            prev = 0;
            continue;
        }
        int32_t tagEnd = i;
        if (parseMarkup && styles.Read(text, tagEnd, stack))
        {
            i = tagEnd - 1;
            continue;
        }
        int32_t symbolLength;
        float w = Advance(text, i, prev, scale, symbolLength);
        if (w == 0.0f && symbolLength == 0)
            continue;
        w += advanceGap;
        float end;
        if (x + w > float(fitWidth) + 0.01f)
        {
            if (x == 0.0f)
                break;
            // The wrapping character's first point already stands at the end of the old line and
            // is aligned with it; only its end point goes to the new line.
            if (Aligns() && verts->Count() > lineStart)
            {
                AlignLine(verts, lineStart, x - advanceGap, 1);
                lineStart = verts->Count();
            }
            y += lineAdvance;
            yMid = -y - scale * 0.5f;
            end = w;
        }
        else
            end = x + w;
        verts->Add({end, yMid, 0});
        indices->Add(i + 1);
        x = end;
        if (symbolLength > 0)
        {
            i += symbolLength - 1;
            prev = 0;
        }
        else
            prev = ch;
    }
    if (Aligns() && verts->Count() > lineStart)
        AlignLine(verts, lineStart, x - advanceGap, 1);
    stack->Clear();
}

// Adds two vertices per index, the bottom left and top right of the character's cell, so entry k
// owns verts 2k and 2k + 1 when the lists start empty. Tags, control characters and characters
// without a glyph get no entry. A cell runs to the next pen position, so neighbours on a line
// meet.
void OxbelText::MapCharactersExact(Tarnix::String* text, VertexList* verts, IndexList* indices)
{
    text = OrStandIn(text);
    PrepareText(text);
    ColorList* stack = GetColorStack();
    const char16_t* chars = text->GetChars();
    const int32_t length = text->GetLength();
    const float cell = float(fontSize) * fontScale;
    int32_t lineStart = verts->Count();
    float x = 0.0f, y = 0.0f;
    int32_t prev = 0;
    Styles styles;
    auto alignLine = [&] {
        // Has to run before x is reset, since the finished line's width is read from x.
        if (Aligns() && verts->Count() > lineStart)
        {
            AlignLine(verts, lineStart, x - advanceGap, 2);
            lineStart = verts->Count();
        }
    };
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t ch = chars[i];
        if (ch == u'\n')
        {
            alignLine();
            prev = 0;
            x = 0.0f;
            y += lineAdvance;
            continue;
        }
        if (ch < 0x20)
        {
            prev = 0;
            continue;
        }
        int32_t tagEnd = i;
        if (parseMarkup && styles.Read(text, tagEnd, stack))
        {
            i = tagEnd - 1;
            continue;
        }
        int32_t symbolLength;
        float w = Advance(text, i, prev, styles.Scale(), symbolLength);
        if (w == 0.0f && symbolLength == 0)
            continue;
        w += advanceGap;
        const float next = x + w;
        if (next > float(fitWidth) + 0.01f)
        {
            // Keeps the retry below from looping: a character that fails on an empty line ends the
            // walk.
            if (x == 0.0f)
                break;
            alignLine();
            x = 0.0f;
            // Cleared so that the retry measures the character as the first of its line.
            prev = 0;
            y += lineAdvance;
            --i; // the same character again, on the new line
            continue;
        }
        indices->Add(i);
        verts->Add({x, -y - cell, 0});
        verts->Add({next, -y, 0});
        x = next;
        if (symbolLength > 0)
        {
            i += symbolLength - 1;
            prev = 0;
        }
        else
            prev = ch;
    }
    alignLine();
    stack->Clear();
}

int32_t OxbelText::FindCharacterExact(VertexList* verts, IndexList* indices, float x, float y)
{
    for (int32_t k = 0; k < indices->Count() && 2 * k + 1 < verts->Count(); ++k)
    {
        const TE::Vector3 a = (*verts)[2 * k], b = (*verts)[2 * k + 1];
        // Edges are inclusive, so the earlier character wins a shared one: cells 0 to 10 and 10 to
        // 20 give the first for x 10.
        if (a.x <= x && x <= b.x && a.y <= y && y <= b.y)
            return (*indices)[k];
    }
    // A miss gives the same 0 as a hit on character 0.
    return 0;
}

int32_t OxbelText::FindCharacterNearest(VertexList* verts, IndexList* indices, float x, float y)
{
    const int32_t count = std::min(verts->Count(), indices->Count());
    if (count == 0)
        return 0;
    int32_t best = 0;
    float bestY = INFINITY, bestX = INFINITY;
    for (int32_t k = 0; k < count; ++k)
    {
        const TE::Vector3 p = (*verts)[k];
        const float dy = std::fabs(y - p.y), dx = std::fabs(x - p.x);
        // Height decides first, and x only between equal heights. For (48, -12) and points (0,
        // -5), (50, -5), (0, -25), the y distances are 7, 7 and 13, then 2 beats 48 in x. On a
        // full tie the earlier point stays.
        if (dy < bestY || (dy == bestY && dx < bestX))
        {
            best = k;
            bestY = dy;
            bestX = dx;
        }
    }
    return (*indices)[best];
}

// Either list may be null. The caret is one quadrangle 2 units wide at the pen. A selected stretch
// is written in halves, its left edge at the first selected glyph and its right edge when the
// stretch or the line ends; selecting is true in between.
void OxbelText::BuildCaretAndSelection(Tarnix::String* text, int32_t start, int32_t end, VertexList* caret, VertexList* highlight)
{
    text = OrStandIn(text);
    PrepareText(text);
    ColorList* stack = GetColorStack();
    const char16_t* chars = text->GetChars();
    const int32_t length = text->GetLength();
    // The caret follows end even in a backward selection: start 7 and end 3 put it at 3 and select
    // 3 up to, not including, 7.
    const int32_t caretAt = end, selFrom = std::min(start, end), selTo = std::max(start, end);
    const float cell = float(fontSize) * fontScale;
    int32_t caretStart = caret != nullptr ? caret->Count() : 0;
    int32_t highlightStart = highlight != nullptr ? highlight->Count() : 0;
    bool selecting = false, caretPlaced = false, caretDone = false;
    TE::Vector2 lastBottom{0, 0}, lastTop{0, 0};
    float x = 0.0f, y = 0.0f;
    int32_t prev = 0;
    Styles styles;
    auto addQuad = [](VertexList* list, float x0, float bottom, float x1, float top) {
        list->Add({x0, bottom, 0});
        list->Add({x0, top, 0});
        list->Add({x1, top, 0});
        list->Add({x1, bottom, 0});
    };
    // Adds the right edge in addQuad's corner order. Valid only while selecting is true, which
    // also means highlight isn't null.
    auto closeSelection = [&] {
        highlight->Add({lastTop.x, lastTop.y, 0});
        highlight->Add({lastBottom.x, lastBottom.y, 0});
        selecting = false;
    };
    // The caret's line and the selection's line end at i.
    auto finishLine = [&](int32_t i, float top, float bottom) {
        if (caret != nullptr && caretPlaced && !caretDone)
        {
            if (Aligns())
                AlignLine(caret, caretStart, x - advanceGap, 4);
            // The caret is shifted with its own line only; later lines must not move it again.
            caretDone = true;
        }
        if (highlight != nullptr)
        {
            // With no stretch open but the character at i selected, such as a newline chosen
            // alone, a strip 2 units wide shows the selection.
            if (selecting)
                closeSelection();
            else if (selFrom <= i && i < selTo)
                addQuad(highlight, x, bottom, x + 2.0f, top);
            if (Aligns() && highlight->Count() > highlightStart)
                AlignLine(highlight, highlightStart, x - advanceGap, 4);
            highlightStart = highlight->Count();
        }
        selecting = false;
    };
    for (int32_t i = 0; i < length; ++i)
    {
        float top = -y, bottom = -y - cell;
        // Tags and symbols are stepped over whole, so an index inside one is met only at the next
        // character visited; hence >= and not ==.
        if (caret != nullptr && !caretPlaced && i >= caretAt)
        {
            addQuad(caret, x - 1.0f, bottom, x + 1.0f, top);
            caretPlaced = true;
        }
        const char16_t ch = chars[i];
        if (ch == u'\n')
        {
            finishLine(i, top, bottom);
            prev = 0;
            x = 0.0f;
            y += lineAdvance;
            continue;
        }
        if (ch < 0x20)
        {
            prev = 0;
            continue;
        }
        int32_t tagEnd = i;
        if (parseMarkup && styles.Read(text, tagEnd, stack))
        {
            i = tagEnd - 1;
            continue;
        }
        int32_t symbolLength;
        const float w = Advance(text, i, prev, styles.Scale(), symbolLength);
        if (w == 0.0f)
            continue;
        float left = x;
        if (x + w + advanceGap > float(fitWidth))
        {
            if (x == 0.0f)
            {
                // This exit skips the end of the method, so it clears the stack itself.
                stack->Clear();
                return;
            }
            // Needs x still at the old line's end; x gets its new value from left further down. A
            // stretch closed here opens again on the new line if i is selected.
            finishLine(i, top, bottom);
            top -= lineAdvance;
            bottom -= lineAdvance;
            y += lineAdvance;
            left = 0.0f;
        }
        if (highlight != nullptr)
        {
            if (i < selFrom || i >= selTo)
            {
                if (selecting)
                    closeSelection();
            }
            else if (!selecting)
            {
                highlight->Add({left, bottom, 0});
                highlight->Add({left, top, 0});
                selecting = true;
            }
        }
        // Set after the selection tests, so that closeSelection there uses the previous glyph's
        // right edge. The gap is left out.
        lastBottom = {left + w, bottom};
        lastTop = {left + w, top};
        x = left + w + advanceGap;
        if (symbolLength > 0)
        {
            i += symbolLength - 1;
            prev = 0;
        }
        else
            prev = ch;
    }
    if (caret != nullptr)
    {
        // An end at or past the text's length isn't met in the loop, so the caret goes after the
        // last glyph.
        if (!caretPlaced)
            addQuad(caret, x - 1.0f, -y - cell, x + 1.0f, -y);
        if (!caretDone && Aligns())
            AlignLine(caret, caretStart, x - advanceGap, 4);
    }
    if (highlight != nullptr)
    {
        // A selection up to the end with no stretch open, such as one over a final newline, gets
        // the narrow strip on the last line.
        if (selecting)
            closeSelection();
        else if (selFrom < length && length == selTo)
            addQuad(highlight, x, -y - cell, x + 2.0f, -y);
        if (Aligns() && highlight->Count() > highlightStart)
            AlignLine(highlight, highlightStart, x - advanceGap, 4);
    }
    stack->Clear();
}
} // namespace Oxbel
