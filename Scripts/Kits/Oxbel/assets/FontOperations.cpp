/*
 * Passes each font operation on to FontLogic with the derived object as its first argument, so the
 * component and the asset behave alike; the exceptions are Construct, which fills the starting
 * fields, and GetReplacement, which reads its field here. AddFontMethods then exposes the
 * operations to the runtime under their registered names. A second path starts at an atlas:
 * RegisterFontAtlasUser stores two sweeps in the atlas users' table, and these visit the loaded
 * fonts of a class when an atlas changes or is replaced. The template bodies live here, so the
 * instantiations at the end are what other code links against.
 */
#include "Scripts/Kits/Oxbel/assets/FontOperations.h"

#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Kits/Oxbel/assets/FontLogic.h"
#include "Scripts/Kits/Oxbel/assets/UIFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <new>

namespace Oxbel
{
namespace
{
// Every font of the class the engine holds, loaded assets and inactive ones included.
template <class Font>
void RefreshFontAtlases(TE::Object* changedAtlas)
{
    // The result may be null, which the loop condition tests before it asks for the length.
    Tarnix::ArrayOf<Font*>* fonts = TE::Resources::FindObjectsOfTypeAll<Font>();
    for (int32_t i = 0; fonts != nullptr && i < fonts->GetLength(); ++i)
    {
        Font* font = fonts->Data()[i];
        // Entries that are not live are skipped before any method is called on them.
        if (!IsLive(font))
            continue;
        TE::Object* own = font->GetAtlas();
        if (own != nullptr && OxbelTools::AreRelated(changedAtlas, own))
        {
            // Going through null makes the second call a real change of value although the atlas
            // is the same object. The atlas is held in own because the first call takes it off the
            // font.
            font->SetAtlas(nullptr);
            font->SetAtlas(own);
        }
    }
}

// Compares by identity, unlike the refresh above, which also accepts related atlases: a font whose
// atlas merely leads to before keeps it. With before null, the live fonts that report no atlas
// match and receive after.
template <class Font>
void ReplaceFontAtlases(TE::Object* before, TE::Object* after)
{
    Tarnix::ArrayOf<Font*>* fonts = TE::Resources::FindObjectsOfTypeAll<Font>();
    for (int32_t i = 0; fonts != nullptr && i < fonts->GetLength(); ++i)
    {
        Font* font = fonts->Data()[i];
        if (IsLive(font) && font->GetAtlas() == before)
            font->SetAtlas(after);
    }
}
} // namespace

// Must run from the derived class's constructor, since the getters count on these values being
// there. Both objects are created before either is stored, so a failed list leaves the two
// reference fields untouched.
template <class Font, class Base>
void FontOperations<Font, Base>::Construct()
{
    // The unit rectangle covers the whole texture, which is what a font without an atlas reports.
    Self()->uvRect = TE::Rect{0, 0, 1, 1};
    BitmapFont* table = BitmapFont::New();
    SymbolList* list = SymbolList::New();
    if (list == nullptr)
        throw std::bad_alloc();
    // References held in fields are written through the collector, not by plain assignment, so
    // that it learns of them.
    Tarnix::Collector::StoreReference(&Self()->fontData, table);
    Tarnix::Collector::StoreReference(&Self()->symbols, list);
    // A new font therefore answers 16 from GetDefaultSize until another size is set.
    Self()->dynamicFontSize = 16;
    Self()->pmaState = -1;
    Self()->packedState = -1;
}

// Follows the replacement: in a chain of fonts 0 to 11, font 0 returns the table of font 11. Edits
// made through the returned pointer then change that other font.
template <class Font, class Base>
BitmapFont* FontOperations<Font, Base>::GetFontData()
{
    return FontLogic::FontData(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetFontData(BitmapFont* value)
{
    FontLogic::SetFontData(Self(), value);
}

template <class Font, class Base>
int32_t FontOperations<Font, Base>::GetTexWidth()
{
    return FontLogic::TexWidth(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetTexWidth(int32_t value)
{
    FontLogic::SetTexWidth(Self(), value);
}

template <class Font, class Base>
int32_t FontOperations<Font, Base>::GetTexHeight()
{
    return FontLogic::TexHeight(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetTexHeight(int32_t value)
{
    FontLogic::SetTexHeight(Self(), value);
}

template <class Font, class Base>
bool FontOperations<Font, Base>::GetHasSymbols()
{
    return FontLogic::HasSymbols(Self());
}

template <class Font, class Base>
SymbolList* FontOperations<Font, Base>::GetSymbols()
{
    return FontLogic::Symbols(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetSymbols(SymbolList* value)
{
    FontLogic::SetSymbols(Self(), value);
}

// A stored object that is not an atlas, such as a material, reads as null.
template <class Font, class Base>
TE::Object* FontOperations<Font, Base>::GetAtlas()
{
    return FontLogic::Atlas(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetAtlas(TE::Object* value)
{
    FontLogic::SetAtlas(Self(), value);
}

template <class Font, class Base>
UISpriteData* FontOperations<Font, Base>::GetSprite(Tarnix::String* name)
{
    return FontLogic::SpriteNamed(Self(), name);
}

template <class Font, class Base>
TE::Material* FontOperations<Font, Base>::GetMaterial()
{
    return FontLogic::Material(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetMaterial(TE::Material* value)
{
    FontLogic::SetMaterial(Self(), value);
}

template <class Font, class Base>
bool FontOperations<Font, Base>::GetPremultipliedAlphaShader()
{
    return FontLogic::PremultipliedAlphaShader(Self());
}

template <class Font, class Base>
bool FontOperations<Font, Base>::GetPackedFontShader()
{
    return FontLogic::PackedFontShader(Self());
}

template <class Font, class Base>
TE::Texture2D* FontOperations<Font, Base>::GetTexture()
{
    return FontLogic::Texture(Self());
}

// The padded sprite decides the result. A 20 x 20 sprite at (10, 10) with padding 2 on a 100 pixel
// page gives x (10 - 2) / 100 = 0.08, y 1 - (10 + 20 + 2) / 100 = 0.68, since y counts from the
// bottom, and 24 / 100 = 0.24 for both sides. Glyphs are trimmed to the unpadded part along the
// way: one at x 0 with width 30 becomes x 2, width 20.
template <class Font, class Base>
TE::Rect FontOperations<Font, Base>::GetUVRect()
{
    return FontLogic::UVRect(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetUVRect(TE::Rect value)
{
    FontLogic::SetUVRect(Self(), value);
}

template <class Font, class Base>
Tarnix::String* FontOperations<Font, Base>::GetSpriteName()
{
    return FontLogic::SpriteName(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetSpriteName(Tarnix::String* value)
{
    FontLogic::SetSpriteName(Self(), value);
}

// A dynamic font makes the font valid even while its glyph table is empty.
template <class Font, class Base>
bool FontOperations<Font, Base>::GetIsValid()
{
    return FontLogic::IsValid(Self());
}

template <class Font, class Base>
int32_t FontOperations<Font, Base>::GetDefaultSize()
{
    return FontLogic::DefaultSize(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetDefaultSize(int32_t value)
{
    FontLogic::SetDefaultSize(Self(), value);
}

// Finds the font's own sprite, not a requested one: first by the sprite name, then by the name of
// the font object. When neither is in the atlas, the stored sprite name is cleared, so this getter
// can change the font and GetSpriteName returns null afterwards.
template <class Font, class Base>
UISpriteData* FontOperations<Font, Base>::GetSprite()
{
    return FontLogic::Sprite(Self());
}

// Gives only the next link of the chain, passed through FontRef; GetFinalFont is the one that
// walks further.
template <class Font, class Base>
TE::Object* FontOperations<Font, Base>::GetReplacement()
{
    return FontRef::Of(Self()->replacementObject).GetObject();
}

// If the new replacement already points back at this font, its own link is cleared first: after a
// takes b and b takes a, only b has a replacement. Longer loops can still be stored, and the
// readers cope with them: with b to a, a to c and c to b, b answers with its own size.
template <class Font, class Base>
void FontOperations<Font, Base>::SetReplacement(TE::Object* value)
{
    FontLogic::SetReplacement(Self(), value);
}

// Takes at most ten steps, so in a chain of fonts 0 to 11 font 0 ends at font 10. A font without a
// replacement returns itself.
template <class Font, class Base>
TE::Object* FontOperations<Font, Base>::GetFinalFont()
{
    return FontLogic::FinalFont(Self()).GetObject();
}

// A stored object is not enough: the installed DynamicFontCalls must recognise it, and until they
// are installed the answer is false.
template <class Font, class Base>
bool FontOperations<Font, Base>::GetIsDynamic()
{
    return FontLogic::IsDynamic(Self());
}

template <class Font, class Base>
TE::Object* FontOperations<Font, Base>::GetDynamicFont()
{
    return FontLogic::DynamicFont(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetDynamicFont(TE::Object* value)
{
    FontLogic::SetDynamicFont(Self(), value);
}

template <class Font, class Base>
int32_t FontOperations<Font, Base>::GetDynamicFontStyle()
{
    return FontLogic::DynamicFontStyle(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::SetDynamicFontStyle(int32_t value)
{
    FontLogic::SetDynamicFontStyle(Self(), value);
}

// Looks along the whole replacement chain, not just the next link, and answers false when the
// chain is a loop.
template <class Font, class Base>
bool FontOperations<Font, Base>::References(TE::Object* font)
{
    return FontLogic::References(Self(), font);
}

template <class Font, class Base>
void FontOperations<Font, Base>::MarkAsChanged()
{
    FontLogic::MarkAsChanged(Self());
}

template <class Font, class Base>
void FontOperations<Font, Base>::UpdateUVRect()
{
    FontLogic::UpdateUVRect(Self());
}

template <class Font, class Base>
FontSymbol* FontOperations<Font, Base>::GetSymbol(Tarnix::String* sequence, bool create)
{
    return FontLogic::GetSymbol(Self(), sequence, create);
}

// The first listed symbol that fits and has a sprite wins, not the longest. textLength is an end
// position counted from the start of the text, not from offset: in "a :) b" at offset 2, the limit
// 6 finds ":)", while the limit 2 finds nothing.
template <class Font, class Base>
FontSymbol* FontOperations<Font, Base>::MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength)
{
    return FontLogic::MatchSymbol(Self(), text, offset, textLength);
}

// The sprite need not exist in the atlas; such a symbol stays listed and is passed over in
// matching. List order matters: with ":)" added before ":", the longer one is found first.
template <class Font, class Base>
void FontOperations<Font, Base>::AddSymbol(Tarnix::String* sequence, Tarnix::String* spriteName)
{
    FontLogic::AddSymbol(Self(), sequence, spriteName);
}

// Removal lets a later symbol take the place: without ":)", a listed ":" matches at the same
// offset.
template <class Font, class Base>
void FontOperations<Font, Base>::RemoveSymbol(Tarnix::String* sequence)
{
    FontLogic::RemoveSymbol(Self(), sequence);
}

template <class Font, class Base>
void FontOperations<Font, Base>::RenameSymbol(Tarnix::String* before, Tarnix::String* after)
{
    FontLogic::RenameSymbol(Self(), before, after);
}

// The whole name must match, trailing spaces included, and an empty name is never in use.
template <class Font, class Base>
bool FontOperations<Font, Base>::UsesSprite(Tarnix::String* name)
{
    return FontLogic::UsesSprite(Self(), name);
}

template <class Font>
void AddFontMethods(Tarnix::ClassBuilder<Font>& builder)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = Font;
    // The operations are members of the FontOperations base, so their pointers have the base's
    // type and go through InheritedMethod. GetSprite is overloaded, so each entry spells out its
    // signature to pick one. MemberAttribute belongs to the method registered just before it, so
    // the obsolete notes must stay directly behind their accessors.
    builder
        .InheritedMethod("get_fontData", &Self::GetFontData, RH::kAccessor)
        .InheritedMethod("set_fontData", &Self::SetFontData, RH::kAccessor)
        .InheritedMethod("get_texWidth", &Self::GetTexWidth, RH::kAccessor)
        .InheritedMethod("set_texWidth", &Self::SetTexWidth, RH::kAccessor)
        .InheritedMethod("get_texHeight", &Self::GetTexHeight, RH::kAccessor)
        .InheritedMethod("set_texHeight", &Self::SetTexHeight, RH::kAccessor)
        .InheritedMethod("get_hasSymbols", &Self::GetHasSymbols, RH::kAccessor)
        .InheritedMethod("get_symbols", &Self::GetSymbols, RH::kAccessor)
        .InheritedMethod("set_symbols", &Self::SetSymbols, RH::kAccessor)
        .InheritedMethod("get_atlas", &Self::GetAtlas, RH::kAccessor)
        .InheritedMethod("set_atlas", &Self::SetAtlas, RH::kAccessor)
        .Method("GetSprite", RH::Member<Self, UISpriteData*(Tarnix::String*)>(&Self::GetSprite))
        .InheritedMethod("get_material", &Self::GetMaterial, RH::kAccessor)
        .InheritedMethod("set_material", &Self::SetMaterial, RH::kAccessor)
        .InheritedMethod("get_premultipliedAlphaShader", &Self::GetPremultipliedAlphaShader, RH::kAccessor)
        .InheritedMethod("get_packedFontShader", &Self::GetPackedFontShader, RH::kAccessor)
        .InheritedMethod("get_texture", &Self::GetTexture, RH::kAccessor)
        .InheritedMethod("get_uvRect", &Self::GetUVRect, RH::kAccessor)
        .InheritedMethod("set_uvRect", &Self::SetUVRect, RH::kAccessor)
        .InheritedMethod("get_spriteName", &Self::GetSpriteName, RH::kAccessor)
        .InheritedMethod("set_spriteName", &Self::SetSpriteName, RH::kAccessor)
        .InheritedMethod("get_isValid", &Self::GetIsValid, RH::kAccessor)
        .InheritedMethod("get_defaultSize", &Self::GetDefaultSize, RH::kAccessor)
        .InheritedMethod("set_defaultSize", &Self::SetDefaultSize, RH::kAccessor)
        .Method("get_sprite", RH::Member<Self, UISpriteData*()>(&Self::GetSprite), RH::kAccessor)
        .InheritedMethod("get_replacement", &Self::GetReplacement, RH::kAccessor)
        .InheritedMethod("set_replacement", &Self::SetReplacement, RH::kAccessor)
        .InheritedMethod("get_finalFont", &Self::GetFinalFont, RH::kAccessor)
        .InheritedMethod("get_isDynamic", &Self::GetIsDynamic, RH::kAccessor)
        .InheritedMethod("get_dynamicFont", &Self::GetDynamicFont, RH::kAccessor)
        .InheritedMethod("set_dynamicFont", &Self::SetDynamicFont, RH::kAccessor)
        .InheritedMethod("get_dynamicFontStyle", &Self::GetDynamicFontStyle, RH::kAccessor)
        .InheritedMethod("set_dynamicFontStyle", &Self::SetDynamicFontStyle, RH::kAccessor)
        .InheritedMethod("References", &Self::References)
        .InheritedMethod("MarkAsChanged", &Self::MarkAsChanged)
        .InheritedMethod("UpdateUVRect", &Self::UpdateUVRect)
        .InheritedMethod("GetSymbol", &Self::GetSymbol)
        .InheritedMethod("MatchSymbol", &Self::MatchSymbol)
        .InheritedMethod("AddSymbol", &Self::AddSymbol)
        .InheritedMethod("RemoveSymbol", &Self::RemoveSymbol)
        .InheritedMethod("RenameSymbol", &Self::RenameSymbol)
        .InheritedMethod("UsesSprite", &Self::UsesSprite)
        .InheritedMethod("get_premultipliedAlpha", &Self::GetPremultipliedAlpha, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use premultipliedAlphaShader instead"); })
        .InheritedMethod("get_size", &Self::GetSize, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use defaultSize instead"); })
        .InheritedMethod("set_size", &Self::SetSize, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use defaultSize instead"); });
}

// The order is fixed: refresh first, replace second. Registering a row again overwrites it.
template <class Font>
void RegisterFontAtlasUser(AtlasUser row)
{
    GetAtlasUserRow(row) = {&RefreshFontAtlases<Font>, &ReplaceFontAtlases<Font>};
}

// Instantiating the class compiles every member for that font, so the font must be complete and
// have the fields used here. A further font class needs its own line in each of the three groups.
template class FontOperations<UIFont, TE::MonoBehaviour>;
template class FontOperations<UIFontAsset, TE::ScriptableObject>;
// Free function templates are not covered by the class instantiations and need their own.
template void AddFontMethods<UIFont>(Tarnix::ClassBuilder<UIFont>&);
template void AddFontMethods<UIFontAsset>(Tarnix::ClassBuilder<UIFontAsset>&);
template void RegisterFontAtlasUser<UIFont>(AtlasUser);
template void RegisterFontAtlasUser<UIFontAsset>(AtlasUser);
} // namespace Oxbel
