/*
 * Builds bitmap fonts from a one-row glyph page, for two text systems, and text meshes that show
 * them. AddKitFont and MakeEngineCellFont each walk the row's string up to its terminator and turn
 * character n into the quad and texture rectangle of cell n, dividing by PageWidth to get from
 * texels to the 0 to 1 range. AddKitText refers to a font made by AddKitFont, so that font comes
 * first.
 */
#include "Tools/SpriteKitScene/KitFont.h"

#include "Modules/TextRendering/Public/CharacterInfo.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cstring>

using Tarnix::Collector;

namespace
{
Pennaro::pnroGlyph* NewGlyph(const KitGlyphRow& row, int n)
{
    auto* glyph = static_cast<Pennaro::pnroGlyph*>(Pennaro::pnroGlyph::StaticClass()->NewObject());
    // A space gets both corners on the pen, a quad without area, but keeps its cell in the page
    // and its advance, so the text after it still moves on.
    const bool space = row.glyphs[n] == ' ';
    const float pageWidth = float(row.PageWidth());
    // Corner A the upper left, B the lower right, from the pen on the baseline.
    glyph->cornerA = {0.0f, space ? 0.0f : float(row.cellHeight), 0.0f};
    glyph->cornerB = {space ? 0.0f : float(row.cellWidth), 0.0f, 0.0f};
    // The page's top edge (v 1) goes with corner A and its bottom (v 0) with corner B. With four
    // cells of 8 texels the page is 32 wide, and glyph 1 spans u 8 / 32 = 0.25 to 16 / 32 = 0.5.
    glyph->texA = {float(n * row.cellWidth) / pageWidth, 1.0f, 0.0f};
    glyph->texB = {float((n + 1) * row.cellWidth) / pageWidth, 0.0f, 0.0f};
    glyph->stepX = float(row.advance);
    return glyph;
}
} // namespace

int KitGlyphRow::PageWidth() const
{
    return cellWidth * int(std::strlen(glyphs));
}

Pennaro::pnroFontData* AddKitFont(KitSceneBuilder& builder, const char* name, Material& material, const KitGlyphRow& row, std::string& error)
{
    auto* font = builder.AddScript<Pennaro::pnroFontData>(builder.AddGameObject(name, Vector3f(0, 0, 0)));
    if (font == nullptr)
    {
        error = "the font component could not be added";
        return nullptr;
    }
    font->fontVersion = 2;
    font->lineStep = float(row.cellHeight);
    font->texelScale = {1.0f, 1.0f};
    Collector::StoreReference(&font->fontMaterial, static_cast<TrelmEngine::Material*>(Scripting::ScriptingWrapperFor(&material)));
    auto* keys = Tarnix::List<int32_t>::New();
    auto* values = Tarnix::List<Pennaro::pnroGlyph*>::New();
    // The two lists pair up by index, so both must grow together; a character repeated in the row
    // would be listed twice.
    for (int n = 0; row.glyphs[n] != '\0'; ++n)
    {
        keys->Add(row.glyphs[n]);
        values->Add(NewGlyph(row, n));
    }
    Collector::StoreReference(&font->glyphKeys, keys);
    Collector::StoreReference(&font->glyphValues, values);
    font->useGlyphMap = true;
    return font;
}

Pennaro::pnroTextMesh* AddKitText(KitSceneBuilder& builder, const char* name, Pennaro::pnroFontData& font, const char* content, bool colourCodes,
                                  const Vector3f& position, TrelmEngine::GameObject* parent, std::string& error)
{
    auto* text = builder.AddScript<Pennaro::pnroTextMesh>(builder.AddGameObject(name, position, {"MeshFilter", "MeshRenderer"}, parent));
    if (text == nullptr)
    {
        error = "the text mesh " + std::string(name) + " could not be added";
        return nullptr;
    }
    // Stored as current data (no older fields to move in), set before the text wakes.
    Pennaro::pnroTextRecord* record = text->textRecord;
    record->layoutVersion = 1;
    Collector::StoreReference(&record->fontAsset, &font);
    Collector::StoreReference(&record->content, Tarnix::String::New(content));
    record->alignment = Pennaro::pnroTextAlignment::AlignMiddleCentre;
    record->colourCodes = colourCodes;
    return text;
}

TextRendering::Font* MakeEngineCellFont(const char* name, Texture2D& page, const KitGlyphRow& row)
{
    auto* font = CreateObjectFromCode<TextRendering::Font>();
    if (font == nullptr)
        return nullptr;
    font->SetName(name);
    font->SetFontSize(row.cellHeight);
    font->SetLineSpacing(float(row.cellHeight));
    font->SetTexture(page.GetInstanceID());
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_Ascent = float(row.cellHeight);
    impl.m_Descent = 0;
    impl.m_PixelScale = 1;
    const float pageWidth = float(row.PageWidth());
    for (int n = 0; row.glyphs[n] != '\0'; ++n)
    {
        CharacterInfo glyph;
        // Through uint8_t, since a plain char above 127 may be negative.
        glyph.index = uint8_t(row.glyphs[n]);
        glyph.uv = Rectf(float(n * row.cellWidth) / pageWidth, 0, float(row.cellWidth) / pageWidth, 1);
        // The rectangle starts at the cell's top and has a negative height, so it reaches down to
        // the baseline: for a cell 16 high, from y 16 to 0. A space gets a full quad here too,
        // unlike in NewGlyph.
        glyph.vert = Rectf(0, float(row.cellHeight), float(row.cellWidth), -float(row.cellHeight));
        glyph.advance = float(row.advance);
        impl.m_CharacterRects.push_back(glyph);
    }
    // Called last, when the texture, metrics and glyph rectangles are all set.
    font->AwakeFromLoad(0);
    return font;
}
