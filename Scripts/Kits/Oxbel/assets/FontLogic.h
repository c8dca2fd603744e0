/*
 * Works on a font's fields through templates that usually ask Next first and hand the call to the
 * replacement if there is one, so the font's own fields count when there is none. Setters that
 * affect drawing store the value and then call MarkAsChanged, which drops the cached sprite and
 * refreshes labels and symbols. Sprite finds the sprite again on the next request and has
 * UpdateUVRect derive the texture rectangle from it. The shader tests are cached in pmaState and
 * packedState, where -1 means not tested yet.
 */
#pragma once
// What both font classes do, written once over their members (UIFontAsset and UIFont hold the
// same fields under the same C++ names, stored under names of their own): forwarding to a
// replacement, the atlas's material and sprite, the texture rectangle from the padded sprite,
// the shader tests, the dynamic font's material, the replacement rules, the symbols. Included
// only by FontOperations.cpp, which gives both classes their methods. Main thread.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/AtlasSprites.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <string>

namespace Oxbel::FontLogic
{
using Tarnix::Collector;

inline bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    // Two nulls are equal, but null and an empty string are not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

inline bool ShaderNameHolds(TE::Material* material, const char* marker)
{
    // A destroyed material or shader counts as not holding the marker, which the callers then
    // cache as 0.
    if (!IsLive(material) || !IsLive(material->GetShader()))
        return false;
    return Tarnix::Utf8Of(material->GetShader()->GetName()).find(marker) != std::string::npos;
}

template<class F>
FontRef Next(F* font)
{
    // An empty result means the font answers for itself.
    return FontForwardingTarget(font, font->replacementObject);
}

template<class F>
TE::Object* Atlas(F* font)
{
    if (FontRef next = Next(font))
        return next.GetAtlas();
    return AtlasRef::Of(font->atlasObject).GetObject();
}

template<class F>
void MarkSymbolsChanged(F* font)
{
    if (font->symbols == nullptr)
        return;
    for (int32_t i = 0; i < font->symbols->Count(); ++i)
        if ((*font->symbols)[i] != nullptr)
            (*font->symbols)[i]->MarkAsChanged();
}

template<class F>
void MarkAsChanged(F* font)
{
    // There is no return after forwarding: labels may be attached to this font as well as to its
    // replacement, so both are refreshed.
    if (FontRef next = Next(font))
        next.MarkAsChanged();
    // Dropped before the labels refresh, so that a label asking for the sprite during the refresh
    // gets a new look-up.
    Collector::StoreReference(&font->cachedSprite, static_cast<UISpriteData*>(nullptr));
    RefreshFontLabels(font);
    MarkSymbolsChanged(font);
}

template<class F>
void UpdateUVRect(F* font)
{
    const AtlasRef atlas = AtlasRef::Of(Atlas(font));
    TE::Texture* page = atlas.GetTexture();
    UISpriteData* s = font->cachedSprite;
    // Without a live page the rectangle can't be scaled, so the old uvRect stays.
    if (!atlas || !IsLive(page) || s == nullptr)
        return;
    // (Stored records hold any numbers: the sums are taken wide.)
    const TE::Rect padded{float(int64_t(s->x) - s->paddingLeft), float(int64_t(s->y) - s->paddingTop),
                          float(int64_t(s->width) + s->paddingLeft + s->paddingRight), float(int64_t(s->height) + s->paddingTop + s->paddingBottom)};
    // The rectangle covers the sprite with its padding, since glyph positions count from the
    // padded corner. A sprite at x 10 with width 20, left padding 2 and right padding 3 gives x 8
    // and width 25.
    font->uvRect = OxbelMath::ConvertToTexCoords(padded, page->GetWidth(), page->GetHeight());
    if (!s->GetHasPadding() || font->fontData == nullptr)
        return;
    TE::Texture* texture = font->GetTexture();
    if (!IsLive(texture))
        return;
    // Back to whole pixels, so that the trim bounds count from the same corner as the glyphs.
    const TE::Rect r = OxbelMath::ConvertToPixels(font->uvRect, texture->GetWidth(), texture->GetHeight(), true);
    // Cuts the glyphs to the part the atlas really holds. For the sprite at x 10 with width 20 and
    // r.x 8, the bounds are 2 and 22. This changes the stored glyphs, but a second pass with the
    // same bounds finds nothing left to cut, so running it after every new look-up does no harm.
    font->fontData->Trim(TE::Mathf::RoundToInt(float(s->x) - r.x), TE::Mathf::RoundToInt(float(s->y) - r.y),
                         TE::Mathf::RoundToInt(float(s->x) + float(s->width) - r.x), TE::Mathf::RoundToInt(float(s->y) + float(s->height) - r.y));
}

template<class F>
UISpriteData* Sprite(F* font)
{
    if (FontRef next = Next(font))
        return next.GetSprite();
    const AtlasRef atlas = AtlasRef::Of(font->atlasObject);
    // Also returns null here when there is nothing to search with: no atlas, no glyph data or no
    // sprite name.
    if (font->cachedSprite != nullptr || !atlas || font->fontData == nullptr || Tarnix::IsNullOrEmpty(font->fontData->spriteName))
        return font->cachedSprite;
    UISpriteData* found = atlas.GetSprite(font->fontData->spriteName);
    // The font's own name is the second try, for an atlas that holds the sprite under that name.
    if (found == nullptr)
        found = atlas.GetSprite(font->GetName());
    // Stored before UpdateUVRect, which reads the sprite from this field.
    Collector::StoreReference(&font->cachedSprite, found);
    // When neither name is found the sprite name is cleared, so later calls stop at the test above
    // instead of searching the atlas each time. A new name from SetSpriteName starts the search
    // again.
    if (found != nullptr)
        UpdateUVRect(font);
    else
        Collector::StoreReference(&font->fontData->spriteName, static_cast<Tarnix::String*>(nullptr));
    // Symbols were checked against the earlier state, so they have to look again.
    MarkSymbolsChanged(font);
    return font->cachedSprite;
}

template<class F>
void SetAtlas(F* font, TE::Object* value)
{
    if (FontRef next = Next(font))
    {
        next.SetAtlas(value);
        return;
    }
    const AtlasRef atlas = AtlasRef::Of(value);
    // Compares what AtlasRef makes of both, so a value that is no atlas equals none, and setting
    // it on a font without an atlas changes nothing.
    if (atlas.GetObject() == AtlasRef::Of(font->atlasObject).GetObject())
        return;
    // The material is about to change, so the cached shader answer no longer holds.
    font->pmaState = -1;
    if (atlas)
    {
        Collector::StoreReference(&font->atlasObject, atlas.GetObject());
        Collector::StoreReference(&font->material, atlas.GetSpriteMaterial());
        // The old sprite belongs to the old atlas; left in place, Sprite would return it without
        // searching the new one.
        Collector::StoreReference(&font->cachedSprite, static_cast<UISpriteData*>(nullptr));
        if (Sprite(font) != nullptr)
            font->uvRect = font->GetUVRect();
    }
    else
    {
        Collector::StoreReference(&font->atlasObject, static_cast<TE::Object*>(nullptr));
        Collector::StoreReference(&font->material, static_cast<TE::Material*>(nullptr));
    }
    MarkAsChanged(font);
}

template<class F>
TE::Material* Material(F* font)
{
    if (FontRef next = Next(font))
        return next.GetMaterial();
    // The order is the atlas's material, then the font's own, then the dynamic font's. A material
    // set on a font with an atlas is therefore stored but not used.
    if (const AtlasRef atlas = AtlasRef::Of(font->atlasObject))
        return atlas.GetSpriteMaterial();
    TE::Material* glyphs = DynamicFontMaterial(font->dynamicFont);
    // An own material brings its shader while the texture comes from the dynamic font. This getter
    // writes to the material, so a rebuilt glyph texture is picked up on the next request.
    if (IsLive(font->material))
    {
        // The dynamic font's glyph texture is always the one drawn.
        if (IsLive(glyphs) && glyphs != font->material)
            font->material->SetMainTexture(glyphs->GetMainTexture());
        return font->material;
    }
    return IsLive(glyphs) ? glyphs : nullptr;
}

template<class F>
void SetMaterial(F* font, TE::Material* value)
{
    if (FontRef next = Next(font))
    {
        next.SetMaterial(value);
        return;
    }
    // Returning early also spares the label refresh.
    if (font->material == value)
        return;
    font->pmaState = -1;
    Collector::StoreReference(&font->material, value);
    MarkAsChanged(font);
}

template<class F>
bool PremultipliedAlphaShader(F* font)
{
    if (FontRef next = Next(font))
        return next.GetPremultipliedAlphaShader();
    // An atlas answers for its own material, and pmaState is not touched.
    if (const AtlasRef atlas = AtlasRef::Of(font->atlasObject))
        return atlas.GetPremultipliedAlpha();
    // Tested once and held as 0 or 1 until a new atlas, material or replacement puts -1 back.
    // Giving the same material another shader doesn't reset it.
    if (font->pmaState == -1)
        font->pmaState = ShaderNameHolds(Material(font), Texts::kPremultipliedMarker) ? 1 : 0;
    return font->pmaState == 1;
}

template<class F>
bool PackedFontShader(F* font)
{
    if (FontRef next = Next(font))
        return next.GetPackedFontShader();
    // Glyphs drawn from an atlas use the atlas's material, so they never count as packed.
    if (AtlasRef::Of(font->atlasObject))
        return false;
    if (font->packedState == -1)
        font->packedState = ShaderNameHolds(Material(font), Texts::kPackedFontMarker) ? 1 : 0;
    return font->packedState == 1;
}

template<class F>
TE::Texture2D* Texture(F* font)
{
    if (FontRef next = Next(font))
        return next.GetTexture();
    TE::Material* material = Material(font);
    TE::Texture* texture = IsLive(material) ? material->GetMainTexture() : nullptr;
    // The class is tested first because the static_cast below checks nothing; a texture of another
    // kind gives null.
    if (!IsLive(texture) || !texture->GetClass()->HasParent(TE::Texture2D::StaticClass()))
        return nullptr;
    return static_cast<TE::Texture2D*>(texture);
}

template<class F>
TE::Rect UVRect(F* font)
{
    if (FontRef next = Next(font))
        return next.GetUVRect();
    // Sprite must run before uvRect is read, since finding the sprite is what fills it. Without an
    // atlas or a sprite the font covers the whole texture.
    if (AtlasRef::Of(font->atlasObject) && Sprite(font) != nullptr)
        return font->uvRect;
    return TE::Rect{0, 0, 1, 1};
}

template<class F>
void SetUVRect(F* font, TE::Rect value)
{
    if (FontRef next = Next(font))
    {
        next.SetUVRect(value);
        return;
    }
    // With a sprite the rectangle is derived from it, so a value from outside is ignored.
    if (Sprite(font) != nullptr)
        return;
    const TE::Rect& r = font->uvRect;
    if (r.x == value.x && r.y == value.y && r.width == value.width && r.height == value.height)
        return;
    font->uvRect = value;
    MarkAsChanged(font);
}

template<class F>
bool IsDynamic(F* font)
{
    if (FontRef next = Next(font))
        return next.GetIsDynamic();
    return IsDynamicFont(font->dynamicFont);
}

template<class F>
void SetReplacement(F* font, TE::Object* value)
{
    FontRef next = FontRef::Of(value);
    // A font can't replace itself; asking for that clears the replacement.
    if (next.Is(font))
        next = FontRef{};
    if (next.GetObject() == FontRef::Of(font->replacementObject).GetObject())
        return;
    // If A is to be replaced by B while B is replaced by A, B drops its link first. Otherwise the
    // two would forward to each other without end.
    if (next && next.GetReplacement().Is(font))
        next.SetReplacement(nullptr);
    // Runs while the old replacement is still linked, so the change reaches it too; the call at
    // the end reaches the new one.
    if (font->replacementObject != nullptr)
        MarkAsChanged(font);
    Collector::StoreReference(&font->replacementObject, next.GetObject());
    if (next)
    {
        // The font's own material, glyphs and dynamic font are let go, since the replacement
        // answers for them. Clearing the replacement later doesn't bring them back; the atlas and
        // the symbols are kept.
        font->pmaState = -1;
        Collector::StoreReference(&font->material, static_cast<TE::Material*>(nullptr));
        Collector::StoreReference(&font->fontData, static_cast<BitmapFont*>(nullptr));
        Collector::StoreReference(&font->dynamicFont, static_cast<TE::Object*>(nullptr));
    }
    MarkAsChanged(font);
}

template<class F>
FontRef FinalFont(F* font)
{
    FontRef current = FontRef::Of(font);
    // Ten steps at most, so a loop of replacements ends as well. A shorter chain stays on its last
    // font for the steps left.
    for (int step = 0; step < 10; ++step)
        if (FontRef next = current.GetReplacement())
            current = next;
    return current;
}

template<class F>
bool References(F* font, TE::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == font)
        return true;
    // The replacement goes on with its own, so a font further down the chain is found too.
    const FontRef next = Next(font);
    return next && next.References(other);
}

template<class F>
FontSymbol* GetSymbol(F* font, Tarnix::String* sequence, bool create)
{
    // The list is made even when nothing is to be created. This is the font's own list; a
    // replacement's symbols are not searched.
    if (font->symbols == nullptr)
        Collector::StoreReference(&font->symbols, SymbolList::New());
    for (int32_t i = 0; i < font->symbols->Count(); ++i)
    {
        FontSymbol* symbol = (*font->symbols)[i];
        if (symbol != nullptr && SameText(symbol->sequence, sequence))
            return symbol;
    }
    if (!create)
        return nullptr;
    FontSymbol* symbol = FontSymbol::New(sequence);
    font->symbols->Add(symbol);
    return symbol;
}

template<class F>
FontSymbol* MatchSymbol(F* font, Tarnix::String* text, int32_t offset, int32_t textLength)
{
    // Negative offsets are refused because the offset is added to the character pointer below.
    if (text == nullptr || font->symbols == nullptr || offset < 0)
        return nullptr;
    // Only the text's own characters count, whatever length is asked.
    const int64_t end = std::min<int64_t>(textLength, text->GetLength());
    // The symbols are this font's own, but they are checked against the atlas in use, which may be
    // the replacement's.
    TE::Object* atlas = Atlas(font);
    for (int32_t i = 0; i < font->symbols->Count(); ++i)
    {
        FontSymbol* symbol = (*font->symbols)[i];
        if (symbol == nullptr || symbol->sequence == nullptr)
            continue;
        const int32_t length = symbol->GetLength();
        // With the text "a:)", offset 1 and textLength 10, end is 3 and two characters are left,
        // so ":)" fits and ":))" doesn't. An offset past the end leaves a negative count, which
        // nothing fits. The last test matters because the loop below indexes the sequence by this
        // length.
        if (length == 0 || length > end - offset || length != symbol->sequence->GetLength())
            continue;
        const char16_t* chars = text->GetChars() + offset;
        bool same = true;
        for (int32_t k = 0; k < length && same; ++k)
            same = chars[k] == symbol->sequence->GetChars()[k];
        // Validate runs only once the text matches, and if it fails later symbols still get a try.
        // The first in list order wins, not the longest: ":)" listed before ":))" takes both
        // texts.
        if (same && symbol->Validate(atlas))
            return symbol;
    }
    return nullptr;
}

template<class F>
bool UsesSprite(F* font, Tarnix::String* name)
{
    // An empty name is refused first, since it would otherwise match a font or symbol whose sprite
    // name is empty too.
    if (Tarnix::IsNullOrEmpty(name))
        return false;
    if (SameText(name, font->GetSpriteName()))
        return true;
    SymbolList* symbols = font->GetSymbols();
    for (int32_t i = 0; symbols != nullptr && i < symbols->Count(); ++i)
        if ((*symbols)[i] != nullptr && SameText(name, (*symbols)[i]->spriteName))
            return true;
    return false;
}
template<class F>
BitmapFont* FontData(F* font)
{
    if (FontRef next = Next(font))
        return next.GetFontData();
    return font->fontData;
}

template<class F>
void SetFontData(F* font, BitmapFont* value)
{
    if (FontRef next = Next(font))
        next.SetFontData(value);
    else
        Collector::StoreReference(&font->fontData, value);
}

template<class F>
int32_t TexWidth(F* font)
{
    if (FontRef next = Next(font))
        return next.GetTexWidth();
    // 1 rather than 0 without glyph data, as for the height.
    return font->fontData != nullptr ? font->fontData->texWidth : 1;
}

template<class F>
void SetTexWidth(F* font, int32_t value)
{
    // Without a replacement or glyph data the value is dropped.
    if (FontRef next = Next(font))
        next.SetTexWidth(value);
    else if (font->fontData != nullptr)
        font->fontData->texWidth = value;
}

template<class F>
int32_t TexHeight(F* font)
{
    if (FontRef next = Next(font))
        return next.GetTexHeight();
    return font->fontData != nullptr ? font->fontData->texHeight : 1;
}

template<class F>
void SetTexHeight(F* font, int32_t value)
{
    if (FontRef next = Next(font))
        next.SetTexHeight(value);
    else if (font->fontData != nullptr)
        font->fontData->texHeight = value;
}

template<class F>
SymbolList* Symbols(F* font)
{
    if (FontRef next = Next(font))
        return next.GetSymbols();
    return font->symbols;
}

template<class F>
void SetSymbols(F* font, SymbolList* value)
{
    if (FontRef next = Next(font))
        next.SetSymbols(value);
    else
        Collector::StoreReference(&font->symbols, value);
}

template<class F>
bool HasSymbols(F* font)
{
    // Counts the replacement's symbols when there is one.
    SymbolList* symbols = Symbols(font);
    return symbols != nullptr && symbols->Count() > 0;
}

template<class F>
UISpriteData* SpriteNamed(F* font, Tarnix::String* name)
{
    // Atlas already follows the replacement, so no forwarding is needed here.
    return AtlasRef::Of(Atlas(font)).GetSprite(name);
}

template<class F>
Tarnix::String* SpriteName(F* font)
{
    if (FontRef next = Next(font))
        return next.GetSpriteName();
    return font->fontData != nullptr ? font->fontData->spriteName : nullptr;
}

template<class F>
void SetSpriteName(F* font, Tarnix::String* value)
{
    if (FontRef next = Next(font))
    {
        next.SetSpriteName(value);
        return;
    }
    if (font->fontData == nullptr || SameText(font->fontData->spriteName, value))
        return;
    // The sprite of the old name is dropped by MarkAsChanged, so the next request searches with
    // this one.
    Collector::StoreReference(&font->fontData->spriteName, value);
    MarkAsChanged(font);
}

template<class F>
bool IsValid(F* font)
{
    // Looks at the font's own data and doesn't ask the replacement.
    return IsDynamicFont(font->dynamicFont) || (font->fontData != nullptr && font->fontData->GetIsValid());
}

template<class F>
int32_t DefaultSize(F* font)
{
    if (FontRef next = Next(font))
        return next.GetDefaultSize();
    // A dynamic font takes precedence over glyph data. The setter writes dynamicFontSize alone, so
    // a bitmap font with charSize 16 still answers 16 after it is set to 24.
    if (!IsDynamicFont(font->dynamicFont) && font->fontData != nullptr)
        return font->fontData->charSize;
    return font->dynamicFontSize;
}

template<class F>
void SetDefaultSize(F* font, int32_t value)
{
    if (FontRef next = Next(font))
        next.SetDefaultSize(value);
    else
        font->dynamicFontSize = value;
}

template<class F>
TE::Object* DynamicFont(F* font)
{
    if (FontRef next = Next(font))
        return next.GetDynamicFont();
    return font->dynamicFont;
}

template<class F>
void SetDynamicFont(F* font, TE::Object* value)
{
    if (FontRef next = Next(font))
    {
        next.SetDynamicFont(value);
        return;
    }
    if (font->dynamicFont == value)
        return;
    // The material went with the old dynamic font, so it is cleared before the new one is stored.
    // A font that had none keeps its material.
    if (font->dynamicFont != nullptr)
        SetMaterial(font, nullptr);
    Collector::StoreReference(&font->dynamicFont, value);
    MarkAsChanged(font);
}

template<class F>
int32_t DynamicFontStyle(F* font)
{
    if (FontRef next = Next(font))
        return next.GetDynamicFontStyle();
    return font->dynamicFontStyle;
}

template<class F>
void SetDynamicFontStyle(F* font, int32_t value)
{
    if (FontRef next = Next(font))
    {
        next.SetDynamicFontStyle(value);
        return;
    }
    if (font->dynamicFontStyle == value)
        return;
    font->dynamicFontStyle = value;
    MarkAsChanged(font);
}

template<class F>
void AddSymbol(F* font, Tarnix::String* sequence, Tarnix::String* spriteName)
{
    // A sequence already in the list gets the new sprite instead of a second entry.
    FontSymbol* symbol = GetSymbol(font, sequence, true);
    Collector::StoreReference(&symbol->spriteName, spriteName);
    symbol->MarkAsChanged();
    MarkAsChanged(font);
}

template<class F>
void RemoveSymbol(F* font, Tarnix::String* sequence)
{
    if (FontSymbol* symbol = GetSymbol(font, sequence, false))
        if (SymbolList* symbols = Symbols(font))
            symbols->Remove(symbol);
    // Runs even when no symbol had the sequence.
    MarkAsChanged(font);
}

template<class F>
void RenameSymbol(F* font, Tarnix::String* before, Tarnix::String* after)
{
    if (FontSymbol* symbol = GetSymbol(font, before, false))
    {
        Collector::StoreReference(&symbol->sequence, after);
        // The held length belongs to the old text. Left as it was, it could differ from the new
        // sequence's length, and MatchSymbol would skip the symbol.
        symbol->length = 0;
    }
    MarkAsChanged(font);
}
} // namespace Oxbel::FontLogic
