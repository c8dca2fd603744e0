#pragma once
// What the text tests share: a bitmap font of known glyphs and the layout's settings back at
// their start-up values.
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"

namespace Oxbel
{
class UIFontAsset;
}

namespace OxbelTest
{
// Every glyph of the grid font: a cell 8 wide and 12 high at (code % 16 x 10, code / 16 x 16)
// of a 256 x 256 page, offset (1, 2) from the pen, advance 10; printable ASCII, three CJK
// characters (U+65E5, U+672C, U+8A9E) and one packed glyph (U+00A4 on channel 4). 'V' after 'A'
// kerns by -2.
inline constexpr int32_t kGridAdvance = 10;
Oxbel::UIFontAsset* NewGridFont(const char* name, int32_t charSize = 16);
// The layout's settings, derived values and fonts as at start-up.
void ResetLayout();
} // namespace OxbelTest
