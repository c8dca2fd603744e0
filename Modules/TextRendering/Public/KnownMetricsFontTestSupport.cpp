/*
 * Builds a font in memory from literal glyph and kerning lists, so that text layout can be checked
 * against exact numbers. It writes straight into the font's implementation data and wakes the font
 * last, once everything is stored.
 */
#include "Modules/TextRendering/Public/KnownMetricsFontTestSupport.h"

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

TextRendering::Font* MakeKnownMetricsFont(std::initializer_list<KnownGlyph> glyphs, const Rectf& uv, std::initializer_list<KnownKerning> kerning)
{
    auto* font = CreateObjectFromCode<TextRendering::Font>();
    font->SetFontSize(10);
    font->SetLineSpacing(12);
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_Ascent = 8;
    impl.m_Descent = -2;
    for (const KnownGlyph& glyph : glyphs)
    {
        CharacterInfo info;
        info.index = glyph.c;
        info.uv = uv;
        // The height is negative: the quad starts at the ascent, 8, and 8 - 10 = -2 is the
        // descent.
        info.vert = Rectf(glyph.x, 8, glyph.width, -10);
        info.advance = glyph.advance;
        impl.m_CharacterRects.push_back(info);
    }
    for (const KnownKerning& pair : kerning)
    {
        TextRendering::KerningPair stored;
        stored.first.first = pair.first;
        stored.first.second = pair.second;
        stored.second = pair.offset;
        impl.m_KerningValues.push_back(stored);
    }
    font->AwakeFromLoad(1);
    return font;
}
