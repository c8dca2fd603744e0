#pragma once
// The font operations both font classes answer (the component UIFont and the asset
// UIFontAsset), written once over the derived class's fields (FontLogic.h); the derived class
// keeps its fields and their stored names. Main thread.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"

namespace Oxbel
{
template <class Font, class Base>
class FontOperations : public Base
{
public:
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

protected:
    // The fields' first values (the classes' constructors).
    void Construct();

private:
    Font* Self() { return static_cast<Font*>(this); }
};

// Registers the font operations as methods of the class being built.
template <class Font>
void AddFontMethods(Tarnix::ClassBuilder<Font>& builder);
// The class's row of the atlas users: its fonts follow a changed or replaced atlas.
template <class Font>
void RegisterFontAtlasUser(AtlasUser row);
} // namespace Oxbel
