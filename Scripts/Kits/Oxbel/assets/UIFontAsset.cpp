#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/assets/FontLogic.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <new>

namespace Oxbel
{
namespace
{
// Every UIFontAsset the engine holds, loaded assets and inactive ones included.
void RefreshUIFontAssetAtlases(TE::Object* changedAtlas)
{
    Tarnix::ArrayOf<UIFontAsset*>* fonts = TE::Resources::FindObjectsOfTypeAll<UIFontAsset>();
    for (int32_t i = 0; fonts != nullptr && i < fonts->GetLength(); ++i)
    {
        UIFontAsset* font = fonts->Data()[i];
        if (!IsLive(font))
            continue;
        TE::Object* own = font->GetAtlas();
        if (own != nullptr && OxbelTools::AreRelated(changedAtlas, own))
        {
            font->SetAtlas(nullptr);
            font->SetAtlas(own);
        }
    }
}

void ReplaceUIFontAssetAtlases(TE::Object* before, TE::Object* after)
{
    Tarnix::ArrayOf<UIFontAsset*>* fonts = TE::Resources::FindObjectsOfTypeAll<UIFontAsset>();
    for (int32_t i = 0; fonts != nullptr && i < fonts->GetLength(); ++i)
    {
        UIFontAsset* font = fonts->Data()[i];
        if (IsLive(font) && font->GetAtlas() == before)
            font->SetAtlas(after);
    }
}
} // namespace

void UIFontAsset::Ctor()
{
    uvRect = TE::Rect{0, 0, 1, 1};
    BitmapFont* table = BitmapFont::New();
    SymbolList* list = SymbolList::New();
    if (list == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&fontData, table);
    Tarnix::Collector::StoreReference(&symbols, list);
    dynamicFontSize = 16;
    pmaState = -1;
    packedState = -1;
}

BitmapFont* UIFontAsset::GetFontData()
{
    return FontLogic::FontData(this);
}

void UIFontAsset::SetFontData(BitmapFont* value)
{
    FontLogic::SetFontData(this, value);
}

int32_t UIFontAsset::GetTexWidth()
{
    return FontLogic::TexWidth(this);
}

void UIFontAsset::SetTexWidth(int32_t value)
{
    FontLogic::SetTexWidth(this, value);
}

int32_t UIFontAsset::GetTexHeight()
{
    return FontLogic::TexHeight(this);
}

void UIFontAsset::SetTexHeight(int32_t value)
{
    FontLogic::SetTexHeight(this, value);
}

bool UIFontAsset::GetHasSymbols()
{
    return FontLogic::HasSymbols(this);
}

SymbolList* UIFontAsset::GetSymbols()
{
    return FontLogic::Symbols(this);
}

void UIFontAsset::SetSymbols(SymbolList* value)
{
    FontLogic::SetSymbols(this, value);
}

TE::Object* UIFontAsset::GetAtlas()
{
    return FontLogic::Atlas(this);
}

void UIFontAsset::SetAtlas(TE::Object* value)
{
    FontLogic::SetAtlas(this, value);
}

UISpriteData* UIFontAsset::GetSprite(Tarnix::String* name)
{
    return FontLogic::SpriteNamed(this, name);
}

TE::Material* UIFontAsset::GetMaterial()
{
    return FontLogic::Material(this);
}

void UIFontAsset::SetMaterial(TE::Material* value)
{
    FontLogic::SetMaterial(this, value);
}

bool UIFontAsset::GetPremultipliedAlphaShader()
{
    return FontLogic::PremultipliedAlphaShader(this);
}

bool UIFontAsset::GetPackedFontShader()
{
    return FontLogic::PackedFontShader(this);
}

TE::Texture2D* UIFontAsset::GetTexture()
{
    return FontLogic::Texture(this);
}

TE::Rect UIFontAsset::GetUVRect()
{
    return FontLogic::UVRect(this);
}

void UIFontAsset::SetUVRect(TE::Rect value)
{
    FontLogic::SetUVRect(this, value);
}

Tarnix::String* UIFontAsset::GetSpriteName()
{
    return FontLogic::SpriteName(this);
}

void UIFontAsset::SetSpriteName(Tarnix::String* value)
{
    FontLogic::SetSpriteName(this, value);
}

bool UIFontAsset::GetIsValid()
{
    return FontLogic::IsValid(this);
}

int32_t UIFontAsset::GetDefaultSize()
{
    return FontLogic::DefaultSize(this);
}

void UIFontAsset::SetDefaultSize(int32_t value)
{
    FontLogic::SetDefaultSize(this, value);
}

UISpriteData* UIFontAsset::GetSprite()
{
    return FontLogic::Sprite(this);
}

TE::Object* UIFontAsset::GetReplacement()
{
    return FontRef::Of(replacementObject).GetObject();
}

void UIFontAsset::SetReplacement(TE::Object* value)
{
    FontLogic::SetReplacement(this, value);
}

TE::Object* UIFontAsset::GetFinalFont()
{
    return FontLogic::FinalFont(this).GetObject();
}

bool UIFontAsset::GetIsDynamic()
{
    return FontLogic::IsDynamic(this);
}

TE::Object* UIFontAsset::GetDynamicFont()
{
    return FontLogic::DynamicFont(this);
}

void UIFontAsset::SetDynamicFont(TE::Object* value)
{
    FontLogic::SetDynamicFont(this, value);
}

int32_t UIFontAsset::GetDynamicFontStyle()
{
    return FontLogic::DynamicFontStyle(this);
}

void UIFontAsset::SetDynamicFontStyle(int32_t value)
{
    FontLogic::SetDynamicFontStyle(this, value);
}

bool UIFontAsset::References(TE::Object* font)
{
    return FontLogic::References(this, font);
}

void UIFontAsset::MarkAsChanged()
{
    FontLogic::MarkAsChanged(this);
}

void UIFontAsset::UpdateUVRect()
{
    FontLogic::UpdateUVRect(this);
}

FontSymbol* UIFontAsset::GetSymbol(Tarnix::String* sequence, bool create)
{
    return FontLogic::GetSymbol(this, sequence, create);
}

FontSymbol* UIFontAsset::MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength)
{
    return FontLogic::MatchSymbol(this, text, offset, textLength);
}

void UIFontAsset::AddSymbol(Tarnix::String* sequence, Tarnix::String* spriteName)
{
    FontLogic::AddSymbol(this, sequence, spriteName);
}

void UIFontAsset::RemoveSymbol(Tarnix::String* sequence)
{
    FontLogic::RemoveSymbol(this, sequence);
}

void UIFontAsset::RenameSymbol(Tarnix::String* before, Tarnix::String* after)
{
    FontLogic::RenameSymbol(this, before, after);
}

bool UIFontAsset::UsesSprite(Tarnix::String* name)
{
    return FontLogic::UsesSprite(this, name);
}

void RegisterUIFontAsset(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIFontAsset;
    constexpr uint16_t kStored = FieldAttributes::Private;
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "UIFontAsset")
        .Interface<IOxbelFont>()
        .Field("material", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("uvRect", &Self::uvRect, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fontData", &Self::fontData, kStored).MemberAttribute<TE::SerializeField>()
        .Field("atlasObject", &Self::atlasObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("replacementObject", &Self::replacementObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("symbols", &Self::symbols, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFont", &Self::dynamicFont, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontSize", &Self::dynamicFontSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontStyle", &Self::dynamicFontStyle, kStored).MemberAttribute<TE::SerializeField>()
        .Field("cachedSprite", &Self::cachedSprite, kCache)
        .Field("pmaState", &Self::pmaState, kCache)
        .Field("packedState", &Self::packedState, kCache)
        .Constructor<&Self::Ctor>()
        .Method("get_fontData", &Self::GetFontData, RH::kAccessor)
        .Method("set_fontData", &Self::SetFontData, RH::kAccessor)
        .Method("get_texWidth", &Self::GetTexWidth, RH::kAccessor)
        .Method("set_texWidth", &Self::SetTexWidth, RH::kAccessor)
        .Method("get_texHeight", &Self::GetTexHeight, RH::kAccessor)
        .Method("set_texHeight", &Self::SetTexHeight, RH::kAccessor)
        .Method("get_hasSymbols", &Self::GetHasSymbols, RH::kAccessor)
        .Method("get_symbols", &Self::GetSymbols, RH::kAccessor)
        .Method("set_symbols", &Self::SetSymbols, RH::kAccessor)
        .Method("get_atlas", &Self::GetAtlas, RH::kAccessor)
        .Method("set_atlas", &Self::SetAtlas, RH::kAccessor)
        .Method("GetSprite", RH::Member<Self, UISpriteData*(Tarnix::String*)>(&Self::GetSprite))
        .Method("get_material", &Self::GetMaterial, RH::kAccessor)
        .Method("set_material", &Self::SetMaterial, RH::kAccessor)
        .Method("get_premultipliedAlphaShader", &Self::GetPremultipliedAlphaShader, RH::kAccessor)
        .Method("get_packedFontShader", &Self::GetPackedFontShader, RH::kAccessor)
        .Method("get_texture", &Self::GetTexture, RH::kAccessor)
        .Method("get_uvRect", &Self::GetUVRect, RH::kAccessor)
        .Method("set_uvRect", &Self::SetUVRect, RH::kAccessor)
        .Method("get_spriteName", &Self::GetSpriteName, RH::kAccessor)
        .Method("set_spriteName", &Self::SetSpriteName, RH::kAccessor)
        .Method("get_isValid", &Self::GetIsValid, RH::kAccessor)
        .Method("get_defaultSize", &Self::GetDefaultSize, RH::kAccessor)
        .Method("set_defaultSize", &Self::SetDefaultSize, RH::kAccessor)
        .Method("get_sprite", RH::Member<Self, UISpriteData*()>(&Self::GetSprite), RH::kAccessor)
        .Method("get_replacement", &Self::GetReplacement, RH::kAccessor)
        .Method("set_replacement", &Self::SetReplacement, RH::kAccessor)
        .Method("get_finalFont", &Self::GetFinalFont, RH::kAccessor)
        .Method("get_isDynamic", &Self::GetIsDynamic, RH::kAccessor)
        .Method("get_dynamicFont", &Self::GetDynamicFont, RH::kAccessor)
        .Method("set_dynamicFont", &Self::SetDynamicFont, RH::kAccessor)
        .Method("get_dynamicFontStyle", &Self::GetDynamicFontStyle, RH::kAccessor)
        .Method("set_dynamicFontStyle", &Self::SetDynamicFontStyle, RH::kAccessor)
        .Method("References", &Self::References)
        .Method("MarkAsChanged", &Self::MarkAsChanged)
        .Method("UpdateUVRect", &Self::UpdateUVRect)
        .Method("GetSymbol", &Self::GetSymbol)
        .Method("MatchSymbol", &Self::MatchSymbol)
        .Method("AddSymbol", &Self::AddSymbol)
        .Method("RemoveSymbol", &Self::RemoveSymbol)
        .Method("RenameSymbol", &Self::RenameSymbol)
        .Method("UsesSprite", &Self::UsesSprite)
        .Method("get_premultipliedAlpha", &Self::GetPremultipliedAlpha, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use premultipliedAlphaShader instead"); })
        .Method("get_size", &Self::GetSize, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use defaultSize instead"); })
        .Method("set_size", &Self::SetSize, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use defaultSize instead"); });
    GetAtlasUserRow(AtlasUser::FontAssets) = {&RefreshUIFontAssetAtlases, &ReplaceUIFontAssetAtlases};
}
} // namespace Oxbel
