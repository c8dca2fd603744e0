#pragma once
// UIFont: the font as a scene component, answering the font operations as the font asset does
// (FontLogic.h): a glyph table on an atlas sprite or a wrapped dynamic font, symbols, and a
// replacement it hands everything to, so one switch changes the font of every label.
// Main thread.
#include "Scripts/Kits/Oxbel/assets/FontOperations.h"

namespace Oxbel
{
class UIFont : public FontOperations<UIFont, TE::MonoBehaviour>
{
    TARNIX_CLASS(UIFont, TE::MonoBehaviour)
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

void RegisterUIFont(Tarnix::Image* game);
} // namespace Oxbel
