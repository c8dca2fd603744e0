#pragma once
// Bitmap fonts and text meshes for the kit scenes: a font over a glyph page of one row of cells,
// a texel a unit, and text meshes centred on their objects in it.

#include "Runtime/Math/Vector3.h"

#include <string>

class KitSceneBuilder;
class Material;
class Texture2D;

namespace TextRendering
{
class Font;
}

namespace TrelmEngine
{
class GameObject;
}

namespace Pennaro
{
class pnroFontData;
class pnroTextMesh;
} // namespace Pennaro

// A glyph page's layout: glyph n of `glyphs` fills cell n (cellWidth x cellHeight texels, from
// the page's left edge), and each advances `advance`; a space's cell draws nothing.
struct KitGlyphRow
{
    const char* glyphs;
    int cellWidth, cellHeight, advance;

    int PageWidth() const;
};

// A font object drawing the row's glyphs with the material (which shows the page), of version 2:
// a centred text's offset snaps to whole texels. Null with error when it cannot be added.
Pennaro::pnroFontData* AddKitFont(KitSceneBuilder& builder, const char* name, Material& material, const KitGlyphRow& row, std::string& error);
// A text mesh of the font at position (local to parent, a root without one) showing content,
// its drawn box centred on the object; colourCodes reads the caret codes. Null with error when it
// cannot be added.
Pennaro::pnroTextMesh* AddKitText(KitSceneBuilder& builder, const char* name, Pennaro::pnroFontData& font, const char* content, bool colourCodes,
                                  const Vector3f& position, TrelmEngine::GameObject* parent, std::string& error);
// The engine's static font over the row's page (named name, not yet written): glyph n of the
// row from cell n, its quad the cell's size with the pen at its lower left, ascent the cell's
// height, no descent, a pixel a texel. Null when the font class is not registered.
TextRendering::Font* MakeEngineCellFont(const char* name, Texture2D& page, const KitGlyphRow& row);
