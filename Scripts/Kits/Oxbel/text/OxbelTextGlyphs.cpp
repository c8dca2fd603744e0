// The layout's settings, derived values and glyph metrics: Refresh, the fonts, the glyph
// queries every pass rests on.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/text/OxbelTextInternal.h"

#include <cmath>

namespace Oxbel
{
using TextPass::RoundHalfEven;

namespace
{
constexpr int32_t kThinSpace = 0x2009;

// The thin space borrows the ordinary space's glyph; its callers narrow the advance themselves.
// Null when the font has no data.
FontGlyph* BitmapGlyph(int32_t ch)
{
    BitmapFont* data = OxbelText::bitmapFont.GetFontData();
    if (data == nullptr)
        return nullptr;
    return data->GetGlyph(ch == kThinSpace ? 0x20 : ch);
}

// Fills the shared scratchCharInfo, so a caller must read it before the next query. The range test
// keeps the cast from wrapping, which would turn 0x10041 into 'A'.
bool DynamicInfo(int32_t ch)
{
    if (OxbelText::dynamicFont == nullptr || ch < 0 || ch > 0xFFFF)
        return false;
    return GetDynamicCharacter(OxbelText::dynamicFont, char16_t(ch), OxbelText::pixelSize, OxbelText::fontStyle, OxbelText::scratchCharInfo);
}

// Uses the same size and style as DynamicInfo, so the query that follows asks for what was
// requested here.
void RequestProbe(const char16_t* probe)
{
    Tarnix::String* text = Tarnix::String::NewUtf16(probe, int32_t(std::char_traits<char16_t>::length(probe)));
    RequestDynamicCharacters(OxbelText::dynamicFont, text, OxbelText::pixelSize, OxbelText::fontStyle);
}
} // namespace

const float OxbelText::boldOffsets[8] = {Texts::kBoldOffsets[0], Texts::kBoldOffsets[1], Texts::kBoldOffsets[2], Texts::kBoldOffsets[3],
                                         Texts::kBoldOffsets[4], Texts::kBoldOffsets[5], Texts::kBoldOffsets[6], Texts::kBoldOffsets[7]};

void OxbelText::SetBitmapFont(FontRef font)
{
    // The reference slot keeps the font alive for the collector; the handle answers the calls.
    static TE::Object* s_Held = nullptr;
    Tarnix::Collector::StoreReference(&s_Held, font.GetObject());
    bitmapFont = font;
}

void OxbelText::SetDynamicFont(TE::Object* font)
{
    Tarnix::Collector::StoreReference(&dynamicFont, font);
}

// The list is stored through the collector and reused by later passes, which empty it rather than
// replace it.
ColorList* OxbelText::GetColorStack()
{
    if (colorStack == nullptr)
        Tarnix::Collector::StoreReference(&colorStack, ColorList::New());
    return colorStack;
}

void OxbelText::Refresh(bool requestGlyphs)
{
    // (A density of 0 or NaN would give no size: the nominal one then.)
    const float density = densityScale > 0.0f && std::isfinite(densityScale) ? densityScale : 1.0f;
    // Glyphs are requested at the denser size and scaled back by densityScale when measured:
    // fontSize 16 at density 0.5 asks for 32 pixels.
    const float size = RoundHalfEven(float(fontSize) / density);
    // A tiny density can push the size beyond what an int32_t holds, and that conversion would be
    // undefined.
    pixelSize = std::fabs(size) < 2.0e9f ? int32_t(size) : fontSize;
    advanceGap = charSpacing * fontScale;
    // With fontSize 16, lineSpacing 4 and fontScale 0.5, lines are 10 apart.
    lineAdvance = (float(fontSize) + lineSpacing) * fontScale;
    symbolsEnabled = (dynamicFont != nullptr || bitmapFont) && parseMarkup && symbolMode != SymbolMode::Off;
    // baselineOffset keeps its former value here. The probes below need pixelSize, so it is set
    // first.
    if (dynamicFont == nullptr || !requestGlyphs)
        return;
    RequestProbe(Texts::kBaselineProbeFirst);
    // A minY of 0 counts as no answer for this probe, and the second one is tried.
    bool found = DynamicInfo(u')') && scratchCharInfo.minY != 0;
    if (!found)
    {
        RequestProbe(Texts::kBaselineProbeSecond);
        found = DynamicInfo(u'A');
    }
    if (!found)
    {
        baselineOffset = 0.0f;
        return;
    }
    const float y0 = float(scratchCharInfo.minY);
    const float y1 = float(scratchCharInfo.maxY);
    // With pixelSize 16, minY -4 and maxY 12 this is -4 + (16 + 4 + 12) / 2 = 12. FetchGlyph
    // subtracts it from both vertical corners.
    baselineOffset = RoundHalfEven(y0 + (float(pixelSize) - y0 + y1) * 0.5f);
}

// Passes that push a base colour must do so after this call.
void OxbelText::PrepareText(Tarnix::String* text)
{
    GetColorStack()->Clear();
    if (dynamicFont != nullptr && text != nullptr)
        RequestDynamicCharacters(dynamicFont, text, pixelSize, fontStyle);
}

FontSymbol* OxbelText::MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength)
{
    // Symbols come from the bitmap font alone, so a dynamic font matches none even when
    // symbolsEnabled is true.
    return bitmapFont ? bitmapFont.MatchSymbol(text, offset, textLength) : nullptr;
}

// The bitmap font wins when both are set. Its kerning is added before scaling: advance 10, kerning
// -1 and scale 0.75 give 6.75. A dynamic font ignores prev.
float OxbelText::GlyphAdvance(int32_t ch, int32_t prev, float scale)
{
    if (bitmapFont)
    {
        FontGlyph* glyph = BitmapGlyph(ch);
        if (glyph == nullptr)
            return 0.0f;
        int32_t advance = glyph->advance;
        if (prev != 0)
        {
            if (ch == kThinSpace)
                advance >>= 1;
            advance += glyph->GetKerning(prev);
        }
        return float(advance) * scale;
    }
    if (!DynamicInfo(ch))
        return 0.0f;
    return float(scratchCharInfo.advance) * scale * densityScale;
}

// Returns the address of currentGlyph, so the result holds until the next call; a caller that
// needs two glyphs at once must copy the first.
GlyphQuad* OxbelText::FetchGlyph(int32_t ch, int32_t prev, float scale)
{
    GlyphQuad& g = currentGlyph;
    if (bitmapFont)
    {
        FontGlyph* glyph = BitmapGlyph(ch);
        if (glyph == nullptr)
            return nullptr;
        const int32_t kerning = prev != 0 ? glyph->GetKerning(prev) : 0;
        // In float: stored sizes may be anything, and int sums could overflow.
        g.p0.x = float(glyph->offsetX) + float(kerning);
        // The stored offset runs downwards while the layout's y runs up. An offsetY of 3 and a
        // height of 10 put the top at -3 and the bottom at -13.
        g.p1.y = -float(glyph->offsetY);
        g.p1.x = g.p0.x + float(glyph->width);
        g.p0.y = g.p1.y - float(glyph->height);
        const float x = float(glyph->x), y = float(glyph->y);
        const float w = float(glyph->width), h = float(glyph->height);
        // Taken as stored in the glyph, not divided by a texture size, and left alone by the
        // scaling below.
        g.u0 = {x, y + h};
        g.u1 = {x, y};
        g.u2 = {x + w, y};
        g.u3 = {x + w, y + h};
        g.advance = float(kerning) + float(ch == kThinSpace ? glyph->advance >> 1 : glyph->advance);
        g.channel = glyph->channel;
        if (scale != 1.0f)
        {
            g.p0 = {g.p0.x * scale, g.p0.y * scale};
            g.p1 = {g.p1.x * scale, g.p1.y * scale};
            g.advance *= scale;
        }
        return &g;
    }
    if (!DynamicInfo(ch))
        return nullptr;
    const DynamicCharacter& info = scratchCharInfo;
    // Rounded before scaling, so the corners are whole numbers at pixelSize and may be fractions
    // in layout units.
    g.p0 = {RoundHalfEven(float(info.minX)), RoundHalfEven(float(info.minY) - baselineOffset)};
    g.p1 = {RoundHalfEven(float(info.maxX)), RoundHalfEven(float(info.maxY) - baselineOffset)};
    g.u0 = {info.uvs[0][0], info.uvs[0][1]};
    g.u1 = {info.uvs[1][0], info.uvs[1][1]};
    g.u2 = {info.uvs[2][0], info.uvs[2][1]};
    g.u3 = {info.uvs[3][0], info.uvs[3][1]};
    g.advance = float(info.advance);
    g.channel = 0;
    // Undoes the density built into pixelSize: a glyph 20 pixels wide at density 0.5 and scale 1
    // is 10 units wide.
    const float s = densityScale * scale;
    if (s != 1.0f)
    {
        g.p0 = {g.p0.x * s, g.p0.y * s};
        g.p1 = {g.p1.x * s, g.p1.y * s};
        g.advance *= s;
    }
    return &g;
}
} // namespace Oxbel
