/*
 * Builds glyph records whose numbers follow from the glyph's index, and hands them to a font
 * either as a code map or as a plain table.
 */
#include "Scripts/Kits/Pennaro/text/TextFontsTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"

namespace PennaroTextTest
{
using Pennaro::pnroGlyph;
using Tarnix::Collector;

float StepOf(int32_t n)
{
    // Eighths are exact in binary floating point, so glyph 5 advances by exactly 1.625.
    return 1.0f + float(n) / 8.0f;
}

pnroGlyph* MakeGlyph(int32_t n)
{
    auto* glyph = static_cast<pnroGlyph*>(pnroGlyph::StaticClass()->NewObject());
    glyph->cornerA = {0.0f, 2.0f, 0.0f};
    glyph->cornerB = {StepOf(n), 0.0f, 0.0f};
    // Columns are a sixteenth wide, so glyphs 0 to 15 stay within the texture's 0 to 1 range.
    glyph->texA = {float(n) / 16.0f, 0.0f, 0.0f};
    glyph->texB = {float(n + 1) / 16.0f, 1.0f, 0.0f};
    glyph->stepX = StepOf(n);
    auto* gradient = Tarnix::ArrayOf<TrelmEngine::Vector2>::New(4);
    for (int32_t k = 0; k < 4; ++k)
        (*gradient)[k] = {0.0625f * float(k), 0.5f};
    Collector::StoreReference(&glyph->gradientCoords, gradient);
    return glyph;
}

void GiveGlyphMap(Pennaro::pnroFontData* font, const std::vector<int32_t>& codes)
{
    auto* keys = Tarnix::List<int32_t>::New();
    auto* values = Tarnix::List<pnroGlyph*>::New();
    int32_t n = 0;
    // Numbers follow list order; a repeated code would still get a new glyph and use up a number.
    for (int32_t code : codes)
    {
        keys->Add(code);
        values->Add(MakeGlyph(n++));
    }
    Collector::StoreReference(&font->glyphKeys, keys);
    Collector::StoreReference(&font->glyphValues, values);
    font->useGlyphMap = true;
    // Called last, once both lists and the flag are in place.
    font->BuildGlyphMap();
}

void GiveGlyphTable(Pennaro::pnroFontData* font, int32_t count)
{
    auto* table = Tarnix::ArrayOf<pnroGlyph*>::New(count);
    for (int32_t n = 0; n < count; ++n)
        Collector::StoreReference(&(*table)[n], MakeGlyph(n));
    Collector::StoreReference(&font->glyphTable, table);
}

// 'A' is at position 5 and gives 5. An unlisted code gives 0, the same answer as code 0.
int32_t GlyphOf(int32_t code)
{
    for (int32_t n = 0; n < int32_t(kMapCodes.size()); ++n)
        if (kMapCodes[n] == code)
            return n;
    return 0;
}
} // namespace PennaroTextTest
