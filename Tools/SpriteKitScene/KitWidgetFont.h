#pragma once
// The widget kit's block fonts in the kit scenes: glyph n of a row fills cell n (cellWidth x
// cellHeight texels from the cell's left edge, cells `advance` apart) of an atlas sprite named
// "glyphs"; lines are lineHeight apart.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>

class KitSceneBuilder;

namespace Oxbel
{
class UIAtlasAsset;
class UIFontAsset;
} // namespace Oxbel

struct KitWidgetGlyphs
{
    const char* glyphs;
    int cellWidth, cellHeight, advance, lineHeight;

    int Count() const;
    int PageWidth() const { return advance * Count(); }
};

// A font over the atlas's "glyphs" sprite, on a page of pageWidth x pageHeight texels.
Oxbel::UIFontAsset* AddKitWidgetFont(KitSceneBuilder& builder, Oxbel::UIAtlasAsset& atlas, const KitWidgetGlyphs& glyphs, int pageWidth, int pageHeight);
// A page of the row alone (PageWidth() x lineHeight texels, drawn by texelAt), its atlas with the
// one sprite "glyphs" and the font over it. Null with error when the page cannot be added.
Oxbel::UIFontAsset* AddKitWidgetFontPage(KitSceneBuilder& builder, const KitWidgetGlyphs& glyphs, KitTexelAt texelAt, std::string& error);
