#pragma once
// UIFontAsset: a font stored as an engine asset (a script-data object): a bitmap font's glyph
// table drawn from a sprite of an atlas (whose material it draws with; the glyphs trimmed to the
// sprite), or an engine dynamic font, with symbols drawn as atlas sprites and an optional
// replacement font to which every font operation forwards. The kit's labels draw with it.
// Main thread.
#include "Scripts/Kits/Oxbel/assets/FontOperations.h"

namespace Oxbel
{
class UIFontAsset : public FontOperations<UIFontAsset, TE::ScriptableObject>
{
    TARNIX_CLASS(UIFontAsset, TE::ScriptableObject)
public:
    void Ctor() { Construct(); }

    TE::Material* material;
    TE::Rect uvRect;
    BitmapFont* fontData;
    TE::Object* atlasObject;
    TE::Object* replacementObject;
    SymbolList* symbols;
    TE::Object* dynamicFont;
    int32_t dynamicFontSize;
    int32_t dynamicFontStyle;
    UISpriteData* cachedSprite;
    int32_t pmaState;
    int32_t packedState;
};

void RegisterUIFontAsset(Tarnix::Image* game);
} // namespace Oxbel
