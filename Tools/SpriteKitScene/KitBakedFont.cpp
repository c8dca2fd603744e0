/*
 * Bakes a system font into a glyph page, wraps it as a kit font asset for the scenes, and works
 * out from the same glyph data which screen pixels a line of text should ink. KitBakedFace
 * supplies the shared face to AddKitBakedFont and to callers of the measuring functions. WalkLine
 * alone decides where each glyph goes: the width comes straight from it, while the ink box, the
 * single-pixel test and the search for a telling pixel reach it through WalkInk, so they agree on
 * pen positions.
 */
#include "Tools/SpriteKitScene/KitBakedFont.h"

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
#include "Tools/DataBuilder/BitmapFontBaker.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Given to both the atlas sprite and the font data, which are tied together by this name.
constexpr const char* kSpriteName = "baked glyphs";

// The page writer reads the page through a plain function.
const BakedFont* g_Face = nullptr;

// White with the coverage as alpha, so the drawn colour can come from the text. g_Face must be set
// before the page is added.
KitTexel PageTexel(int x, int y)
{
    return {255, 255, 255, g_Face->CoverageFromBottom(x, y)};
}

const BakedGlyph* GlyphOf(const BakedFont& face, char c)
{
    // The cast through unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed. A character that was not baked gives null.
    for (const BakedGlyph& glyph : face.glyphs)
        if (glyph.code == int32_t(static_cast<unsigned char>(c)))
            return &glyph;
    return nullptr;
}

int KerningOf(const BakedFont& face, int32_t previous, int32_t code)
{
    for (const BakedKerning& pair : face.kerning)
        if (pair.previous == previous && pair.code == code)
            return pair.amount;
    return 0;
}

// Walks the line's glyphs: each with the pen's column its quad starts from (kerning included).
template<class Visit>
int WalkLine(const BakedFont& face, const std::string& text, Visit visit)
{
    // A character without a glyph is skipped and leaves previous alone, so kerning then applies
    // between the glyphs on either side of it. With an advance of 10 and a kerning of -1, the
    // second glyph starts at column 9.
    int pen = 0;
    int32_t previous = 0;
    for (char c : text)
    {
        const BakedGlyph* glyph = GlyphOf(face, c);
        if (glyph == nullptr)
            continue;
        // Zero stands for no glyph yet; baked codes start at 0x20, so none is mistaken for it.
        if (previous != 0)
            pen += KerningOf(face, previous, glyph->code);
        visit(*glyph, pen);
        pen += glyph->advance;
        previous = glyph->code;
    }
    return pen;
}
} // namespace

const BakedFont* KitBakedFace(std::string& error)
{
    // Baked on the first call and shared from then on; being static, the face outlives every
    // pointer returned. A failed bake leaves the flag false, so the next call tries again.
    static BakedFont face;
    static bool baked = false;
    if (!baked)
    {
        std::u16string codes;
        // The 95 printable ASCII characters, from space to the tilde.
        for (char16_t c = 0x20; c < 0x7F; ++c)
            codes += c;
        if (!BakeBitmapFont(kDejaVu, kKitBakedSize, codes, face, error))
            return nullptr;
        baked = true;
    }
    return &face;
}

Oxbel::UIFontAsset* AddKitBakedFont(KitSceneBuilder& builder, std::string& error)
{
    g_Face = KitBakedFace(error);
    if (g_Face == nullptr)
        return nullptr;
    Texture2D* page = builder.AddAtlasPage("baked page", g_Face->pageWidth, g_Face->pageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("baked atlas", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return nullptr;
    auto* atlas = builder.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)));
    Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
    Collector::StoreReference(&sprite->name, Tarnix::String::New(kSpriteName));
    // The sprite covers the whole page, so glyph positions on the page are also positions within
    // the sprite.
    sprite->SetRect(0, 0, g_Face->pageWidth, g_Face->pageHeight);
    atlas->sprites->Add(sprite);
    auto* font = builder.AddScriptAsset<Oxbel::UIFontAsset>();
    Collector::StoreReference(&font->atlasObject, static_cast<TE::Object*>(atlas));
    if (font->fontData == nullptr)
        Collector::StoreReference(&font->fontData, Oxbel::BitmapFont::New());
    FillBitmapFont(*g_Face, *font->fontData);
    Collector::StoreReference(&font->fontData->spriteName, Tarnix::String::New(kSpriteName));
    return font;
}

// The pen's final column, not the ink's width: it includes the last glyph's full advance, and an
// empty text gives 0.
int KitBakedWidth(const BakedFont& face, const std::string& text)
{
    return WalkLine(face, text, [](const BakedGlyph&, int) {});
}

namespace
{
// Visits each ink pixel of the line, in screen pixels from the lower left.
template<class Visit>
void WalkInk(const BakedFont& face, const std::string& text, int penX, int lineTop, KitTexel ink, KitTexel background, int tolerance, Visit visit)
{
    // A coverage shows when the blend moves some channel by more than the tolerance.
    const int spread = std::max({std::abs(ink.r - background.r), std::abs(ink.g - background.g), std::abs(ink.b - background.b)});
    WalkLine(face, text, [&](const BakedGlyph& glyph, int pen) {
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
            {
                // Glyph rows run downwards while screen rows run upwards, hence the subtraction
                // below. With lineTop 40 and offsetY 2, row 0 of the glyph lands on screen row 37
                // and row 1 on 36.
                const int coverage = face.coverage[size_t(glyph.y + gy) * size_t(face.pageWidth) + size_t(glyph.x + gx)];
                // Both sides are multiplied by 255 to avoid a rounding division. With a spread of
                // 200 and a tolerance of 8 the limit is 2040, so coverage 11 shows and 10 does
                // not. Ink of the background's colour never shows.
                if (coverage * spread > tolerance * 255)
                    visit(penX + pen + glyph.offsetX + gx, lineTop - 1 - glyph.offsetY - gy);
            }
    });
}
} // namespace

KitPixelRect KitBakedInk(const BakedFont& face, const std::string& text, int penX, int lineTop, KitTexel ink, KitTexel background, int tolerance)
{
    int left = 0, right = 0, bottom = 0, top = 0;
    bool any = false;
    WalkInk(face, text, penX, lineTop, ink, background, tolerance, [&](int x, int y) {
        // The first pixel seeds all four bounds; starting from the zeros would stretch the box to
        // the screen's corner.
        if (!any)
            left = right = x, bottom = top = y;
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
        any = true;
    });
    // The bounds are inclusive, so columns 5 to 9 make a width of 5. A line with no visible ink
    // gives an empty rectangle at the origin.
    return any ? KitPixelRect{left, bottom, right - left + 1, top - bottom + 1} : KitPixelRect{0, 0, 0, 0};
}

bool KitBakedInkAt(const BakedFont& face, const std::string& text, int penX, int lineTop, KitTexel ink, KitTexel background, int tolerance, int x, int y)
{
    bool found = false;
    WalkInk(face, text, penX, lineTop, ink, background, tolerance, [&](int px, int py) { found = found || (px == x && py == y); });
    return found;
}

bool KitBakedTellApart(const BakedFont& face, const std::string& a, const std::string& b, int penX, int lineTop, int width, int height, KitTexel ink,
                       KitTexel background, int tolerance, KitPixelRect* pixel, bool* inA)
{
    // Scans from the line's top row downwards, each row left to right, and stops at the first
    // pixel inked by just one of the texts. Ink outside the given box is not compared. When false
    // is returned, pixel and inA are left as they were.
    for (int row = lineTop - 1; row >= lineTop - height; --row)
        for (int column = penX; column < penX + width; ++column)
        {
            const bool first = KitBakedInkAt(face, a, penX, lineTop, ink, background, tolerance, column, row);
            if (first == KitBakedInkAt(face, b, penX, lineTop, ink, background, tolerance, column, row))
                continue;
            *pixel = {column, row, 1, 1};
            *inA = first;
            return true;
        }
    return false;
}
