/*
 * Builds bitmap fonts whose glyphs sit in a single row of equal cells. One entry point draws a
 * page, wraps it in a material and a one-sprite atlas, then hands that atlas to the other, which
 * fills in the font. The two meet through the sprite name "glyphs", so it must stay the same in
 * both.
 */
#include "Tools/SpriteKitScene/KitWidgetFont.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cstring>

namespace TE = TrelmEngine;
using Tarnix::Collector;

int KitWidgetGlyphs::Count() const
{
    return int(std::strlen(glyphs));
}

Oxbel::UIFontAsset* AddKitWidgetFont(KitSceneBuilder& builder, Oxbel::UIAtlasAsset& atlas, const KitWidgetGlyphs& glyphs, int pageWidth, int pageHeight)
{
    auto* font = builder.AddScriptAsset<Oxbel::UIFontAsset>();
    Collector::StoreReference(&font->atlasObject, static_cast<TE::Object*>(&atlas));
    // Font data the new asset already has is kept and filled in; it is created only when absent.
    if (font->fontData == nullptr)
        Collector::StoreReference(&font->fontData, Oxbel::BitmapFont::New());
    Oxbel::BitmapFont* data = font->fontData;
    data->charSize = glyphs.lineHeight;
    data->texWidth = pageWidth;
    data->texHeight = pageHeight;
    Collector::StoreReference(&data->spriteName, Tarnix::String::New("glyphs"));
    // Cells start `advance` texels apart: with an advance of 6, glyph 2 starts at x 12, and a cell
    // 5 wide leaves one texel before the next.
    for (int n = 0; n < glyphs.Count(); ++n)
    {
        Oxbel::FontGlyph* g = data->GetGlyph(glyphs.glyphs[n], true);
        g->x = n * glyphs.advance;
        g->y = 0;
        g->width = glyphs.cellWidth;
        g->height = glyphs.cellHeight;
        g->advance = glyphs.advance;
    }
    return font;
}

Oxbel::UIFontAsset* AddKitWidgetFontPage(KitSceneBuilder& builder, const KitWidgetGlyphs& glyphs, KitTexelAt texelAt, std::string& error)
{
    const int width = glyphs.PageWidth(), height = glyphs.lineHeight;
    Texture2D* page = builder.AddAtlasPage("glyph page", width, height, texelAt, error);
    // A failed page skips the material, so the one null test below covers both steps, each of
    // which was handed error.
    Material* material = page != nullptr ? builder.AddMaterial("glyph atlas", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return nullptr;
    auto* atlas = builder.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)));
    Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
    Collector::StoreReference(&sprite->name, Tarnix::String::New("glyphs"));
    // The sprite covers the whole page from its corner, so the glyphs' cell offsets are page
    // texels too.
    sprite->SetRect(0, 0, width, height);
    atlas->sprites->Add(sprite);
    return AddKitWidgetFont(builder, *atlas, glyphs, width, height);
}
