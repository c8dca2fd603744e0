#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/assets/UIFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <type_traits>

namespace Oxbel
{
FontRef FontRef::Of(Tarnix::Object* object)
{
    FontRef font;
    if (object == nullptr)
        return font;
    Tarnix::Class* klass = object->GetClass();
    if (klass->HasParent(UIFontAsset::StaticClass()))
        font.m_Asset = static_cast<UIFontAsset*>(object);
    else if (klass->HasParent(UIFont::StaticClass()))
        font.m_Component = static_cast<UIFont*>(object);
    else
        return font;
    auto* engineObject = static_cast<TE::Object*>(object);
    if (!IsLive(engineObject))
        return FontRef{};
    font.m_Object = engineObject;
    return font;
}

template<class Call>
auto FontRef::Visit(Call call) const
{
    // (Callers check that the font is not empty where they answer a value.)
    if (m_Asset != nullptr)
        return call(m_Asset);
    if (m_Component != nullptr)
        return call(m_Component);
    using Result = decltype(call(m_Asset));
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

FontRef FontForwardingTarget(TE::Object* self, TE::Object* stored)
{
    constexpr int kLongestChain = 32;
    const FontRef next = FontRef::Of(stored);
    FontRef step = next;
    for (int i = 0; i < kLongestChain && step; ++i)
    {
        if (step.Is(self))
            return FontRef{};
        step = step.GetReplacement();
    }
    return step ? FontRef{} : next;
}

FontRef FontRef::GetReplacement() const
{
    return m_Object != nullptr ? Of(Visit([](auto* self) { return self->GetReplacement(); })) : FontRef{};
}

FontRef FontRef::GetFinalFont() const
{
    return m_Object != nullptr ? Of(Visit([](auto* self) { return self->GetFinalFont(); })) : FontRef{};
}

BitmapFont* FontRef::GetFontData() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetFontData(); }) : nullptr;
}

void FontRef::SetFontData(BitmapFont* value) const
{
    Visit([&](auto* self) { self->SetFontData(value); });
}

int32_t FontRef::GetTexWidth() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetTexWidth(); }) : 0;
}

void FontRef::SetTexWidth(int32_t value) const
{
    Visit([&](auto* self) { self->SetTexWidth(value); });
}

int32_t FontRef::GetTexHeight() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetTexHeight(); }) : 0;
}

void FontRef::SetTexHeight(int32_t value) const
{
    Visit([&](auto* self) { self->SetTexHeight(value); });
}

bool FontRef::GetHasSymbols() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetHasSymbols(); }) : false;
}

SymbolList* FontRef::GetSymbols() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetSymbols(); }) : nullptr;
}

void FontRef::SetSymbols(SymbolList* value) const
{
    Visit([&](auto* self) { self->SetSymbols(value); });
}

TE::Object* FontRef::GetAtlas() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetAtlas(); }) : nullptr;
}

void FontRef::SetAtlas(TE::Object* value) const
{
    Visit([&](auto* self) { self->SetAtlas(value); });
}

UISpriteData* FontRef::GetSprite(Tarnix::String* name) const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetSprite(name); }) : nullptr;
}

TE::Material* FontRef::GetMaterial() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetMaterial(); }) : nullptr;
}

void FontRef::SetMaterial(TE::Material* value) const
{
    Visit([&](auto* self) { self->SetMaterial(value); });
}

bool FontRef::GetPremultipliedAlphaShader() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetPremultipliedAlphaShader(); }) : false;
}

bool FontRef::GetPackedFontShader() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetPackedFontShader(); }) : false;
}

TE::Texture2D* FontRef::GetTexture() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetTexture(); }) : nullptr;
}

TE::Rect FontRef::GetUVRect() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetUVRect(); }) : TE::Rect{0, 0, 1, 1};
}

void FontRef::SetUVRect(TE::Rect value) const
{
    Visit([&](auto* self) { self->SetUVRect(value); });
}

Tarnix::String* FontRef::GetSpriteName() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetSpriteName(); }) : nullptr;
}

void FontRef::SetSpriteName(Tarnix::String* value) const
{
    Visit([&](auto* self) { self->SetSpriteName(value); });
}

bool FontRef::GetIsValid() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetIsValid(); }) : false;
}

int32_t FontRef::GetDefaultSize() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetDefaultSize(); }) : 0;
}

void FontRef::SetDefaultSize(int32_t value) const
{
    Visit([&](auto* self) { self->SetDefaultSize(value); });
}

UISpriteData* FontRef::GetSprite() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetSprite(); }) : nullptr;
}

void FontRef::SetReplacement(TE::Object* value) const
{
    Visit([&](auto* self) { self->SetReplacement(value); });
}

bool FontRef::GetIsDynamic() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetIsDynamic(); }) : false;
}

TE::Object* FontRef::GetDynamicFont() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetDynamicFont(); }) : nullptr;
}

void FontRef::SetDynamicFont(TE::Object* value) const
{
    Visit([&](auto* self) { self->SetDynamicFont(value); });
}

int32_t FontRef::GetDynamicFontStyle() const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetDynamicFontStyle(); }) : 0;
}

void FontRef::SetDynamicFontStyle(int32_t value) const
{
    Visit([&](auto* self) { self->SetDynamicFontStyle(value); });
}

bool FontRef::References(TE::Object* font) const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->References(font); }) : false;
}

void FontRef::MarkAsChanged() const
{
    Visit([&](auto* self) { self->MarkAsChanged(); });
}

void FontRef::UpdateUVRect() const
{
    Visit([&](auto* self) { self->UpdateUVRect(); });
}

FontSymbol* FontRef::GetSymbol(Tarnix::String* sequence, bool create) const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->GetSymbol(sequence, create); }) : nullptr;
}

FontSymbol* FontRef::MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength) const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->MatchSymbol(text, offset, textLength); }) : nullptr;
}

void FontRef::AddSymbol(Tarnix::String* sequence, Tarnix::String* spriteName) const
{
    Visit([&](auto* self) { self->AddSymbol(sequence, spriteName); });
}

void FontRef::RemoveSymbol(Tarnix::String* sequence) const
{
    Visit([&](auto* self) { self->RemoveSymbol(sequence); });
}

void FontRef::RenameSymbol(Tarnix::String* before, Tarnix::String* after) const
{
    Visit([&](auto* self) { self->RenameSymbol(before, after); });
}

bool FontRef::UsesSprite(Tarnix::String* name) const
{
    return m_Object != nullptr ? Visit([&](auto* self) { return self->UsesSprite(name); }) : false;
}

void RegisterIOxbelFont(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    using Tarnix::String;
    Tarnix::ClassBuilder<IOxbelFont>(game, "", "IOxbelFont")
        .AbstractMethod<BitmapFont*()>("get_fontData", RH::kAccessor)
        .AbstractMethod<void(BitmapFont*)>("set_fontData", RH::kAccessor)
        .AbstractMethod<int32_t()>("get_texWidth", RH::kAccessor)
        .AbstractMethod<void(int32_t)>("set_texWidth", RH::kAccessor)
        .AbstractMethod<int32_t()>("get_texHeight", RH::kAccessor)
        .AbstractMethod<void(int32_t)>("set_texHeight", RH::kAccessor)
        .AbstractMethod<bool()>("get_hasSymbols", RH::kAccessor)
        .AbstractMethod<SymbolList*()>("get_symbols", RH::kAccessor)
        .AbstractMethod<void(SymbolList*)>("set_symbols", RH::kAccessor)
        .AbstractMethod<TE::Object*()>("get_atlas", RH::kAccessor)
        .AbstractMethod<void(TE::Object*)>("set_atlas", RH::kAccessor)
        .AbstractMethod<UISpriteData*(String*)>("GetSprite")
        .AbstractMethod<TE::Material*()>("get_material", RH::kAccessor)
        .AbstractMethod<void(TE::Material*)>("set_material", RH::kAccessor)
        .AbstractMethod<bool()>("get_premultipliedAlphaShader", RH::kAccessor)
        .AbstractMethod<bool()>("get_packedFontShader", RH::kAccessor)
        .AbstractMethod<TE::Texture2D*()>("get_texture", RH::kAccessor)
        .AbstractMethod<TE::Rect()>("get_uvRect", RH::kAccessor)
        .AbstractMethod<void(TE::Rect)>("set_uvRect", RH::kAccessor)
        .AbstractMethod<String*()>("get_spriteName", RH::kAccessor)
        .AbstractMethod<void(String*)>("set_spriteName", RH::kAccessor)
        .AbstractMethod<bool()>("get_isValid", RH::kAccessor)
        .AbstractMethod<int32_t()>("get_defaultSize", RH::kAccessor)
        .AbstractMethod<void(int32_t)>("set_defaultSize", RH::kAccessor)
        .AbstractMethod<UISpriteData*()>("get_sprite", RH::kAccessor)
        .AbstractMethod<TE::Object*()>("get_replacement", RH::kAccessor)
        .AbstractMethod<void(TE::Object*)>("set_replacement", RH::kAccessor)
        .AbstractMethod<TE::Object*()>("get_finalFont", RH::kAccessor)
        .AbstractMethod<bool()>("get_isDynamic", RH::kAccessor)
        .AbstractMethod<TE::Object*()>("get_dynamicFont", RH::kAccessor)
        .AbstractMethod<void(TE::Object*)>("set_dynamicFont", RH::kAccessor)
        .AbstractMethod<int32_t()>("get_dynamicFontStyle", RH::kAccessor)
        .AbstractMethod<void(int32_t)>("set_dynamicFontStyle", RH::kAccessor)
        .AbstractMethod<bool(TE::Object*)>("References")
        .AbstractMethod<void()>("MarkAsChanged")
        .AbstractMethod<void()>("UpdateUVRect")
        .AbstractMethod<FontSymbol*(String*, bool)>("GetSymbol")
        .AbstractMethod<FontSymbol*(String*, int32_t, int32_t)>("MatchSymbol")
        .AbstractMethod<void(String*, String*)>("AddSymbol")
        .AbstractMethod<void(String*)>("RemoveSymbol")
        .AbstractMethod<void(String*, String*)>("RenameSymbol")
        .AbstractMethod<bool(String*)>("UsesSprite");
}
} // namespace Oxbel
