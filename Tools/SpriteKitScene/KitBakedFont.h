#pragma once
// The widget kit scenes' real font: Debian's DejaVu Sans baked by FreeType at 16 pixels
// (Tools/DataBuilder/BitmapFontBaker.h, printable ASCII) as a widget font on an atlas of its page,
// and the ink its glyphs leave on the screen, worked out from the baked page, advances and
// kerning alone: what the scenes' ink probes expect of a label in it.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>

class KitSceneBuilder;
struct BakedFont;

namespace Oxbel
{
class UIFontAsset;
}

inline constexpr int kKitBakedSize = 16;

// The baked face, baked once; null with error when FreeType cannot open or render it.
const BakedFont* KitBakedFace(std::string& error);
// The face as a font asset over an atlas of its page (written once per builder's scene); null with
// error when it cannot be made.
Oxbel::UIFontAsset* AddKitBakedFont(KitSceneBuilder& builder, std::string& error);

// The pen's distance across a line of the text (the advances and kerning).
int KitBakedWidth(const BakedFont& face, const std::string& text);

// The bounding box, in screen pixels from the lower left, of the pixels where one line of the text
// differs from the background by more than tolerance in some channel when drawn in colour ink at a
// texel a pixel, the pen starting at screen column penX on a line whose top edge is screen row
// edge lineTop; width 0 when no glyph leaves any.
KitPixelRect KitBakedInk(const BakedFont& face, const std::string& text, int penX, int lineTop, KitTexel ink, KitTexel background, int tolerance);
// Whether the pixel (x, y) is one of those ink pixels.
bool KitBakedInkAt(const BakedFont& face, const std::string& text, int penX, int lineTop, KitTexel ink, KitTexel background, int tolerance, int x, int y);
// The first pixel (rows from the line's top down, then columns from the pen, within width x height)
// that the ink of exactly one of two texts on the same line covers, in *pixel, and whether it is
// a's in *inA: two texts of the same box told apart. False when no pixel does.
bool KitBakedTellApart(const BakedFont& face, const std::string& a, const std::string& b, int penX, int lineTop, int width, int height, KitTexel ink,
                       KitTexel background, int tolerance, KitPixelRect* pixel, bool* inA);
