// Printing: PrintGlyphs turns a (broken) text into glyph quadrangles with texture coordinates
// and colours, the markup's styles made geometry; AlignLine places a finished line.
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/text/OxbelTextInternal.h"

#include <cstdint>

namespace Oxbel
{
using namespace TextPass;

namespace
{
constexpr TE::Color kWhite = {1, 1, 1, 1};

// Appends n copies.
template<class T>
void Repeat(Tarnix::List<T>* list, const T& value, int n)
{
    for (int k = 0; k < n; ++k)
        list->Add(value);
}

// The quadrangle's four corners, once or at each bold offset.
void AddQuad(VertexList* verts, float x0, float y0, float x1, float y1, float slant, bool bold)
{
    // Bold draws the quadrangle four times, each moved by one x, y pair of boldOffsets. Callers
    // must add four texture coordinates and four colours per copy, or the lists fall out of step
    // with verts.
    const int copies = bold ? 4 : 1;
    for (int k = 0; k < copies; ++k)
    {
        const float dx = bold ? OxbelText::boldOffsets[2 * k] : 0.0f;
        const float dy = bold ? OxbelText::boldOffsets[2 * k + 1] : 0.0f;
        // Corners go bottom left, top left, top right, bottom right; slant moves the bottom pair
        // left and the top pair right.
        verts->Add({x0 + dx - slant, y0 + dy, 0});
        verts->Add({x0 + dx + slant, y1 + dy, 0});
        verts->Add({x1 + dx + slant, y1 + dy, 0});
        verts->Add({x1 + dx - slant, y0 + dy, 0});
    }
}

// A bitmap font's texel corners brought into its texture rectangle.
struct TexelMap
{
    bool bitmap = false;
    TE::Rect uvRect{0, 0, 1, 1};
    float invX = 0.0f;
    float invY = 0.0f;

    // Texel y counts down from the top, hence the subtraction from the rectangle's upper edge. A
    // rectangle at x 0.25 and 0.5 wide over 256 texels maps texel 128 to 0.25 + 0.5 / 256 * 128 =
    // 0.5.
    void Apply(TE::Vector2& u0, TE::Vector2& u2) const
    {
        if (!bitmap)
            return;
        u0.x = uvRect.x + invX * u0.x;
        u2.x = uvRect.x + invX * u2.x;
        u0.y = uvRect.GetYMax() - invY * u0.y;
        u2.y = uvRect.GetYMax() - invY * u2.y;
    }
};

// For components from 0 to 1, the one picked by channel ends at 0.51 or more and the others at
// 0.49 or less, so one value carries both colour and channel. White on channel 4 gives r 1.0 and
// 0.49 for the rest.
TE::Color Packed(TE::Color uc, int32_t channel)
{
    TE::Color c = uc * 0.49f;
    switch (channel)
    {
        case 1: c.b += 0.51f; break;
        case 2: c.g += 0.51f; break;
        case 4: c.r += 0.51f; break;
        case 8: c.a += 0.51f; break;
        default: break;
    }
    return c;
}

void ShiftX(VertexList* verts, int32_t start, float pad)
{
    // The element at start exists only when the line has vertices, so its address is taken only
    // then; otherwise the loop doesn't run.
    TE::Vector3* items = verts->Count() > start ? &(*verts)[start] : nullptr;
    for (int32_t i = 0, n = verts->Count() - start; i < n; ++i)
        items[i].x += pad;
}
} // namespace

// Appends four vertices per quadrangle, with as many entries in uvs and cols when those aren't
// null. The pen x, y moves as in MeasureText, and the line breaks must fall in the same places.
// The colours uc, gb and gt change only at tags and hold for the glyphs that follow.
void OxbelText::PrintGlyphs(Tarnix::String* text, VertexList* verts, UVList* uvs, ColorsList* cols)
{
    const int32_t length = Length(text);
    if (length == 0)
        return;
    // Vertices already in the list lie before lineStart, so aligning this text doesn't move them.
    int32_t lineStart = verts->Count();
    PrepareText(text);
    ColorList* stack = GetColorStack();
    // A base entry beneath the tags' colours; white leaves baseColor unchanged when multiplied
    // with it.
    stack->Add(kWhite);
    // A static that the tag reader is given, so a value left by an earlier text must not carry
    // over.
    markupAlpha = 1.0f;
    const float sizeF = densityScale * float(pixelSize);
    TE::Color gb = baseColor * bottomColor, gt = baseColor * topColor, uc = baseColor;
    const float limit = float(fitWidth) + 0.01f;
    TexelMap texels;
    if (bitmapFont)
    {
        texels.bitmap = true;
        texels.uvRect = bitmapFont.GetUVRect();
        const int32_t texWidth = bitmapFont.GetTexWidth(), texHeight = bitmapFont.GetTexHeight();
        // A texture size of 0 gives a factor of 0 instead of a division by zero.
        texels.invX = texWidth > 0 ? texels.uvRect.width / float(texWidth) : 0.0f;
        texels.invY = texHeight > 0 ? texels.uvRect.height / float(texHeight) : 0.0f;
    }
    const char16_t* chars = text->GetChars();
    Styles styles;
    float x = 0.0f, y = 0.0f;
    int32_t prev = 0;
    // A glyph too wide for a whole line ends the pass, its line left unaligned.
    bool stopped = false;
    auto endLine = [&] {
        // Must run before x is reset, since the line's width is read from x. Moving lineStart on
        // keeps a finished line from being shifted twice.
        if (alignment != LineAlignment::Left && lineStart < verts->Count())
        {
            AlignLine(verts, lineStart, x - advanceGap, 4);
            lineStart = verts->Count();
        }
    };
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t ch = chars[i];
        if (ch == u'\n')
        {
            endLine();
            prev = 0;
            x = 0.0f;
            y += lineAdvance;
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
            const TE::Color top = stack->buffer->Data()[stack->size - 1];
            // With ignoreColor the tag's red, green and blue stand as they are, but the base alpha
            // still applies, so fading the base fades this text too. A base red of 0.5 under a tag
            // red of 1 gives 1 here and 0.5 in the other branch.
            if (styles.ignoreColor)
            {
                uc = top;
                uc.a = top.a * markupAlpha * baseColor.a;
            }
            else
            {
                uc = baseColor * top;
                uc.a *= markupAlpha;
            }
            for (int32_t j = 0; j + 2 < stack->size; ++j)
                uc.a *= stack->buffer->Data()[j].a;
            if (useGradient)
            {
                gb = bottomColor * uc;
                gt = topColor * uc;
            }
            i = tagEnd - 1;
            continue;
        }
        const float scale = styles.Scale();
        if (FontSymbol* symbol = symbolsEnabled ? MatchSymbol(text, i, length) : nullptr)
        {
            float x0 = x + float(symbol->offsetX) * fontScale;
            float x1 = x0 + float(symbol->width) * fontScale;
            float y1 = -(y + float(symbol->offsetY) * fontScale);
            float y0 = y1 - float(symbol->height) * fontScale;
            const float w = float(symbol->advance) * scale;
            if (x + w > limit)
            {
                if (x == 0.0f)
                {
                    stopped = true;
                    break;
                }
                // The corners were worked out on the old line. endLine comes first as it needs the
                // old x, then taking x off moves them to the new line's start.
                endLine();
                x0 -= x;
                x1 -= x;
                y0 -= lineAdvance;
                y1 -= lineAdvance;
                x = 0.0f;
                y += lineAdvance;
            }
            AddQuad(verts, x0, y0, x1, y1, 0.0f, false);
            x += w + advanceGap;
            i += symbol->GetLength() - 1;
            prev = 0;
            if (uvs != nullptr)
            {
                const TE::Rect r = symbol->uvRect;
                uvs->Add({r.x, r.y});
                uvs->Add({r.x, r.GetYMax()});
                uvs->Add({r.GetXMax(), r.GetYMax()});
                uvs->Add({r.GetXMax(), r.y});
            }
            if (cols != nullptr)
            {
                // By default a symbol isn't tinted and takes only the alpha of the text colour.
                TE::Color c = {1, 1, 1, uc.a};
                if (symbolMode == SymbolMode::Tinted)
                    c = uc;
                else if (symbolMode == SymbolMode::Unoutlined)
                    c = {-1, 1, 1, 0};
                Repeat(cols, c, 4);
            }
            continue;
        }
        const GlyphQuad* fetched = FetchGlyph(ch, prev, scale);
        if (fetched == nullptr)
            continue;
        // Copied because the script shift and the texel mapping below change it, while the fetched
        // glyph is const.
        GlyphQuad g = *fetched;
        prev = ch;
        // y grows upwards, so subtracting lowers the glyph. At fontSize 20 and fontScale 1, mode 1
        // goes down by 8 and mode 2 up by 1.
        if (styles.scriptMode == 1)
        {
            g.p0.y -= fontScale * float(fontSize) * 0.4f;
            g.p1.y -= fontScale * float(fontSize) * 0.4f;
        }
        else if (styles.scriptMode == 2)
        {
            g.p0.y += fontScale * float(fontSize) * 0.05f;
            g.p1.y += fontScale * float(fontSize) * 0.05f;
        }
        const float w = g.advance + advanceGap;
        float x0 = x + g.p0.x, y0 = g.p0.y - y, x1 = x + g.p1.x, y1 = g.p1.y - y;
        if (x + w > limit)
        {
            if (x == 0.0f)
            {
                stopped = true;
                break;
            }
            endLine();
            x0 -= x;
            x1 -= x;
            y0 -= lineAdvance;
            y1 -= lineAdvance;
            x = 0.0f;
            y += lineAdvance;
        }
        const bool bar = styles.underline || styles.strike;
        float xEnd = x + w;
        if (styles.scriptMode != 0)
            xEnd = RoundHalfEven(xEnd);
        // A space has nothing to draw, but under a bar it goes on, so that the line runs unbroken
        // between words.
        if (IsSpaceLike(ch) && !bar)
        {
            x = xEnd;
            continue;
        }
        const bool bold = styles.bold;
        const int copies = bold ? 4 : 1;
        if (uvs != nullptr)
        {
            texels.Apply(g.u0, g.u2);
            // Apply maps only corners 0 and 2, so a bitmap glyph's other two are put together from
            // them; other fonts keep the glyph's own four.
            const TE::Vector2 u1 = texels.bitmap ? TE::Vector2{g.u0.x, g.u2.y} : g.u1;
            const TE::Vector2 u3 = texels.bitmap ? TE::Vector2{g.u2.x, g.u0.y} : g.u3;
            for (int k = 0; k < copies; ++k)
            {
                uvs->Add(g.u0);
                uvs->Add(u1);
                uvs->Add(g.u2);
                uvs->Add(u3);
            }
        }
        // Gradient colours by height in the line; packed glyphs carry their channel instead.
        auto addColours = [&](float p0y, float p1y, float divisor, bool packed, int32_t channel) {
            if (cols == nullptr)
                return;
            if (packed)
                Repeat(cols, Packed(uc, channel), 4 * copies);
            else if (useGradient)
            {
                // Turns height in the line into a share of the gradient: 0 gives gt and -sizeF
                // gives gb. With sizeF 20, heights of -20 and -5 after the division give 0 and
                // 0.75.
                gradientLow = TE::Color::Lerp(gb, gt, (sizeF + p0y / divisor) / sizeF);
                gradientHigh = TE::Color::Lerp(gb, gt, (sizeF + p1y / divisor) / sizeF);
                for (int k = 0; k < copies; ++k)
                {
                    // Low, high, high, low follows AddQuad's corner order, bottom, top, top,
                    // bottom.
                    cols->Add(gradientLow);
                    cols->Add(gradientHigh);
                    cols->Add(gradientHigh);
                    cols->Add(gradientLow);
                }
            }
            else
                Repeat(cols, uc, 4 * copies);
        };
        // Channels 0 and 15 take the plain or gradient colours; other values go through Packed.
        addColours(g.p0.y, g.p1.y, fontScale, g.channel != 0 && g.channel != 15, g.channel);
        // A glyph 20 high gets a slant of 2, which puts its top 4 units right of its bottom.
        const float slant = styles.italic ? 0.1f * (y1 - y0) : 0.0f;
        AddQuad(verts, x0, y0, x1, y1, slant, bold);
        if (bar)
        {
            // Strike wins when both styles are set, so one bar is drawn. It runs from x to xEnd,
            // gap included, and so meets the next glyph's bar.
            if (const GlyphQuad* dash = FetchGlyph(styles.strike ? '-' : '_', ch, scale))
            {
                GlyphQuad d = *dash;
                if (uvs != nullptr)
                {
                    texels.Apply(d.u0, d.u2);
                    // Only the middle column of the dash's texture is used, so widening the bar
                    // doesn't stretch the character's ends.
                    const float cx = (d.u0.x + d.u2.x) * 0.5f;
                    for (int k = 0; k < copies; ++k)
                    {
                        uvs->Add({cx, d.u0.y});
                        uvs->Add({cx, d.u2.y});
                        uvs->Add({cx, d.u2.y});
                        uvs->Add({cx, d.u0.y});
                    }
                }
                AddQuad(verts, x, d.p0.y - y, xEnd, d.p1.y - y, 0.0f, bold);
                addColours(d.p0.y, d.p1.y, scale, false, 0);
            }
        }
        x = xEnd;
    }
    if (!stopped)
        endLine();
    stack->Clear();
}

// Moves the vertices from start to the end of the list, so it has to run before the next line adds
// any. printedWidth comes without the trailing gap. perGlyph, the number of vertices that move as
// one, matters only to Justified.
void OxbelText::AlignLine(VertexList* verts, int32_t start, float printedWidth, int32_t perGlyph)
{
    const float box = float(boxWidth);
    switch (alignment)
    {
        case LineAlignment::Center:
        {
            float pad = (box - printedWidth) * 0.5f;
            // A line wider than the box keeps its left edge instead of moving out to the left.
            if (pad < 0.0f)
                return;
            const int64_t free = int64_t(RoundHalfEven(box - printedWidth));
            const int64_t whole = int64_t(RoundHalfEven(box));
            // Half a unit is added when the free width and the box differ in being odd or even.
            // Box 100 and width 41 at fontScale 1 leave 59, so 29.5 becomes 30; width 40 leaves 60
            // and stays at 30.
            if ((free & 1) != (whole & 1))
                pad += fontScale * 0.5f;
            ShiftX(verts, start, pad);
            return;
        }
        case LineAlignment::Right:
        {
            const float pad = box - printedWidth;
            if (pad >= 0.0f)
                ShiftX(verts, start, pad);
            return;
        }
        case LineAlignment::Justified:
        {
            // Short lines stay left, as do lines with under 2 units to spare, overfull ones
            // included. In a box of 200, widths from 130 to 198 are spread.
            if (printedWidth < box * 0.65f || (box - printedWidth) * 0.5f < 1.0f || perGlyph < 1)
                return;
            const int32_t n = (verts->Count() - start) / perGlyph;
            // A single glyph has nothing to spread against, and n - 1 below would be 0.
            if (n < 2)
                return;
            const float scale = box / printedWidth;
            const float step = 1.0f / float(n - 1);
            TE::Vector3* v = &(*verts)[start];
            // Starts at 1, so the first glyph keeps its place.
            for (int32_t k = 1; k < n; ++k)
            {
                TE::Vector3* glyph = v + k * perGlyph;
                const float a = glyph[0].x, b = glyph[perGlyph / 2].x, w = b - a, t = float(k) * step;
                // Each glyph keeps its width w and slides from its scaled left edge (t near 0) to
                // its scaled right edge (t = 1). Box 100 and width 80 give scale 1.25; a last
                // glyph from 70 to 80 lands on 90 to 100, flush with the box. With three glyphs, a
                // middle one from 35 to 45 has t 0.5 and lands on 45 to 55.
                const float left = RoundHalfEven(a * scale + (b * scale - w - a * scale) * t);
                const float right = RoundHalfEven(a * scale + w + (b * scale - a * scale - w) * t);
                if (perGlyph == 1)
                    glyph[0].x = left;
                else if (perGlyph == 2)
                {
                    glyph[0].x = left;
                    glyph[1].x = right;
                }
                else
                {
                    // In AddQuad's order, corners 0 and 1 are the left side and 2 and 3 the right.
                    glyph[0].x = glyph[1].x = left;
                    glyph[2].x = glyph[3].x = right;
                }
            }
            return;
        }
        default: return;
    }
}
} // namespace Oxbel
