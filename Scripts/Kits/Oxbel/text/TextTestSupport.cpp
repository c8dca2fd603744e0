/*
 * Builds the font and resets the global layout state that the text tests run on. NewGridFont gives
 * each glyph numbers that follow from its cell, so tests can work out positions by hand;
 * ResetLayout restores the static OxbelText settings, which outlive a single test.
 */
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"

#include <initializer_list>

namespace OxbelTest
{
using namespace Oxbel;

Oxbel::UIFontAsset* NewGridFont(const char* name, int32_t charSize)
{
    auto* font = TE::ScriptableObject::CreateInstance<UIFontAsset>();
    font->SetName(Tarnix::String::New(name));
    BitmapFont* data = font->GetFontData();
    data->charSize = charSize;
    data->texWidth = 256;
    data->texHeight = 256;
    // Cells run 16 to a row, counted from the space: 'A' (0x41) is cell 33, so x = 33 % 16 * 10 =
    // 10 and y = 33 / 16 * 16 = 32.
    auto add = [&](int32_t code, int32_t cell) {
        FontGlyph* g = data->GetGlyph(code, true);
        g->x = cell % 16 * 10;
        g->y = cell / 16 * 16;
        g->width = 8;
        g->height = 12;
        g->offsetX = 1;
        g->offsetY = 2;
        g->advance = kGridAdvance;
    };
    for (int32_t code = 0x20; code < 0x7F; ++code)
        add(code, code - 0x20);
    // ASCII ends at cell 0x5E, so 0x60 opens a fresh row and these glyphs overlap none of the
    // others.
    int32_t cell = 0x60;
    for (int32_t code : {0x65E5, 0x672C, 0x8A9E, 0xA4})
        add(code, cell++);
    data->GetGlyph(0xA4)->channel = 4;
    data->GetGlyph('V')->SetKerning('A', -2);
    return font;
}

void ResetLayout()
{
    using T = OxbelText;
    T::SetBitmapFont(FontRef{});
    T::SetDynamicFont(nullptr);
    T::fontSize = 16;
    T::fontScale = 1.0f;
    T::densityScale = 1.0f;
    T::fontStyle = 0;
    T::alignment = LineAlignment::Left;
    T::baseColor = {1, 1, 1, 1};
    T::boxWidth = T::boxHeight = T::fitWidth = T::fitHeight = 1000000;
    T::lineLimit = 0;
    T::useGradient = false;
    T::bottomColor = T::topColor = {1, 1, 1, 1};
    T::parseMarkup = false;
    T::charSpacing = T::lineSpacing = 0.0f;
    T::premultipliedAlpha = false;
    T::symbolMode = SymbolMode::Off;
    T::baselineOffset = 0.0f;
    // Last, so that it works from the settings stored above.
    T::Refresh(false);
}
} // namespace OxbelTest
