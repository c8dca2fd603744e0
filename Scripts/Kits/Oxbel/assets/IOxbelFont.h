#pragma once
// IOxbelFont: what labels and the text layout ask of a font, whichever class holds it: the font
// asset (UIFontAsset) or the font component (UIFont). Operations in slot order: fontData,
// texWidth, texHeight (get, set), hasSymbols, symbols (get, set), atlas (get, set),
// GetSprite (name), material (get, set), premultipliedAlphaShader, packedFontShader, texture,
// uvRect (get, set), spriteName (get, set), isValid, defaultSize (get, set), sprite,
// replacement (get, set), finalFont, isDynamic, dynamicFont (get, set), dynamicFontStyle
// (get, set), References (font), MarkAsChanged (), UpdateUVRect (), GetSymbol (sequence,
// create), MatchSymbol (text, offset, length), AddSymbol, RemoveSymbol, RenameSymbol,
// UsesSprite.
//
// C++ callers reach a font through FontRef: the object of one of the two classes, or empty for
// none, a destroyed object or one of another class (every call on it answers none, false or
// nothing). Main thread.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Material;
class Object;
class Texture2D;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class BitmapFont;
class FontSymbol;
class UIFont;
class UIFontAsset;
class UISpriteData;

using SymbolList = Tarnix::List<FontSymbol*>;

struct IOxbelFont
{
    TARNIX_INTERFACE(IOxbelFont)
};

class FontRef
{
public:
    FontRef() = default;
    static FontRef Of(Tarnix::Object* object);

    explicit operator bool() const { return m_Object != nullptr; }
    TE::Object* GetObject() const { return m_Object; }
    bool Is(TE::Object* other) const { return m_Object != nullptr && m_Object == other; }

    BitmapFont* GetFontData() const;
    void SetFontData(BitmapFont* value) const;
    int32_t GetTexWidth() const;
    void SetTexWidth(int32_t value) const;
    int32_t GetTexHeight() const;
    void SetTexHeight(int32_t value) const;
    bool GetHasSymbols() const;
    SymbolList* GetSymbols() const;
    void SetSymbols(SymbolList* value) const;
    TE::Object* GetAtlas() const;
    void SetAtlas(TE::Object* value) const;
    UISpriteData* GetSprite(Tarnix::String* name) const;
    TE::Material* GetMaterial() const;
    void SetMaterial(TE::Material* value) const;
    bool GetPremultipliedAlphaShader() const;
    bool GetPackedFontShader() const;
    TE::Texture2D* GetTexture() const;
    TE::Rect GetUVRect() const;
    void SetUVRect(TE::Rect value) const;
    Tarnix::String* GetSpriteName() const;
    void SetSpriteName(Tarnix::String* value) const;
    bool GetIsValid() const;
    int32_t GetDefaultSize() const;
    void SetDefaultSize(int32_t value) const;
    UISpriteData* GetSprite() const;
    FontRef GetReplacement() const;
    void SetReplacement(TE::Object* value) const;
    FontRef GetFinalFont() const;
    bool GetIsDynamic() const;
    TE::Object* GetDynamicFont() const;
    void SetDynamicFont(TE::Object* value) const;
    int32_t GetDynamicFontStyle() const;
    void SetDynamicFontStyle(int32_t value) const;
    bool References(TE::Object* font) const;
    void MarkAsChanged() const;
    void UpdateUVRect() const;
    FontSymbol* GetSymbol(Tarnix::String* sequence, bool create) const;
    FontSymbol* MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength) const;
    void AddSymbol(Tarnix::String* sequence, Tarnix::String* spriteName) const;
    void RemoveSymbol(Tarnix::String* sequence) const;
    void RenameSymbol(Tarnix::String* before, Tarnix::String* after) const;
    bool UsesSprite(Tarnix::String* name) const;

private:
    template<class Call>
    auto Visit(Call call) const;

    TE::Object* m_Object = nullptr;
    UIFontAsset* m_Asset = nullptr;
    UIFont* m_Component = nullptr;
};

// The font self forwards to: its stored replacement while that lives and is a font, and its
// chain of replacements ends within 32 steps without coming back to self.
FontRef FontForwardingTarget(TE::Object* self, TE::Object* stored);

void RegisterIOxbelFont(Tarnix::Image* game);
} // namespace Oxbel
