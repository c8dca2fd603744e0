#pragma once
// UIFontAsset: a font stored as an engine asset (a script-data object): a bitmap font's glyph
// table drawn from a sprite of an atlas (whose material it draws with; the glyphs trimmed to the
// sprite), or an engine dynamic font, with symbols drawn as atlas sprites and an optional
// replacement font to which every font operation forwards. The kit's labels draw with it.
// Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"

namespace Oxbel
{
class UIFontAsset : public TE::ScriptableObject
{
    TARNIX_CLASS(UIFontAsset, TE::ScriptableObject)
public:
    void Ctor();

    // The font operations (IOxbelFont), in slot order.
    BitmapFont* GetFontData();
    void SetFontData(BitmapFont* value);
    int32_t GetTexWidth();
    void SetTexWidth(int32_t value);
    int32_t GetTexHeight();
    void SetTexHeight(int32_t value);
    bool GetHasSymbols();
    SymbolList* GetSymbols();
    void SetSymbols(SymbolList* value);
    TE::Object* GetAtlas();
    void SetAtlas(TE::Object* value);
    UISpriteData* GetSprite(Tarnix::String* name);
    TE::Material* GetMaterial();
    void SetMaterial(TE::Material* value);
    bool GetPremultipliedAlphaShader();
    bool GetPackedFontShader();
    TE::Texture2D* GetTexture();
    TE::Rect GetUVRect();
    void SetUVRect(TE::Rect value);
    Tarnix::String* GetSpriteName();
    void SetSpriteName(Tarnix::String* value);
    bool GetIsValid();
    int32_t GetDefaultSize();
    void SetDefaultSize(int32_t value);
    UISpriteData* GetSprite();
    TE::Object* GetReplacement();
    void SetReplacement(TE::Object* value);
    TE::Object* GetFinalFont();
    bool GetIsDynamic();
    TE::Object* GetDynamicFont();
    void SetDynamicFont(TE::Object* value);
    int32_t GetDynamicFontStyle();
    void SetDynamicFontStyle(int32_t value);
    bool References(TE::Object* font);
    void MarkAsChanged();
    void UpdateUVRect();
    FontSymbol* GetSymbol(Tarnix::String* sequence, bool create);
    FontSymbol* MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength);
    void AddSymbol(Tarnix::String* sequence, Tarnix::String* spriteName);
    void RemoveSymbol(Tarnix::String* sequence);
    void RenameSymbol(Tarnix::String* before, Tarnix::String* after);
    bool UsesSprite(Tarnix::String* name);
    // Older names: premultipliedAlphaShader and defaultSize.
    bool GetPremultipliedAlpha() { return GetPremultipliedAlphaShader(); }
    int32_t GetSize() { return GetDefaultSize(); }
    void SetSize(int32_t value) { SetDefaultSize(value); }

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
