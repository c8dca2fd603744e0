#pragma once
// Small bitmap fonts for the text tests: glyph records made in code, a line step of 3, and
// advances that differ per glyph so a misplaced glyph shows.
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"

#include <vector>

namespace PennaroTextTest
{
// Glyph n of a font: advance 1 + n / 8, quad from (0, 2) to (advance, 0), texture columns n / 16
// to (n + 1) / 16.
Pennaro::pnroGlyph* MakeGlyph(int32_t n);
// Advance of glyph n.
float StepOf(int32_t n);
// The map of these character codes (glyph n for the n-th code) on an existing font.
void GiveGlyphMap(Pennaro::pnroFontData* font, const std::vector<int32_t>& codes);
// A table of that many glyphs (glyph n at slot n).
void GiveGlyphTable(Pennaro::pnroFontData* font, int32_t count);
// The codes of the standard map font: 0, newline, space, caret, '0', A, B, X, a, b, c, x.
inline const std::vector<int32_t> kMapCodes = {0, 10, ' ', '^', '0', 'A', 'B', 'X', 'a', 'b', 'c', 'x'};
// The glyph number of a code of the standard map font.
int32_t GlyphOf(int32_t code);
} // namespace PennaroTextTest
