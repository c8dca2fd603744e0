#include "Scripts/Engine/UI/SelectionColors.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
TE::Color Grey(uint8_t level, uint8_t alpha = 255)
{
    return TE::ToColor(TE::Color32{level, level, level, alpha});
}

void StoreText(Tarnix::String*& field, Tarnix::String* value)
{
    Collector::StoreReference(&field, value);
}
} // namespace

SelectionColors SelectionColors::GetDefaultColorBlock()
{
    SelectionColors colors{};
    colors.m_NormalColor = Grey(255);
    colors.m_HighlightedColor = Grey(245);
    colors.m_PressedColor = Grey(200);
    colors.m_SelectedColor = Grey(245);
    colors.m_DisabledColor = Grey(200, 128);
    colors.m_ColorMultiplier = 1.0f;
    colors.m_FadeDuration = 0.1f;
    return colors;
}

bool SelectionColors::Equals(const SelectionColors& other) const
{
    return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor && m_PressedColor == other.m_PressedColor &&
           m_SelectedColor == other.m_SelectedColor && m_DisabledColor == other.m_DisabledColor && m_ColorMultiplier == other.m_ColorMultiplier &&
           m_FadeDuration == other.m_FadeDuration;
}

bool SelectionColors::Equals(Tarnix::Object* other) const
{
    return TE::EqualsBoxedValue(*this, other);
}

void TransitionTriggers::Ctor()
{
    StoreText(m_NormalTrigger, Tarnix::String::New(kNormalTrigger));
    StoreText(m_HighlightedTrigger, Tarnix::String::New(kHighlightedTrigger));
    StoreText(m_PressedTrigger, Tarnix::String::New(kPressedTrigger));
    StoreText(m_SelectedTrigger, Tarnix::String::New(kSelectedTrigger));
    StoreText(m_DisabledTrigger, Tarnix::String::New(kDisabledTrigger));
}

TransitionTriggers* TransitionTriggers::New()
{
    auto* triggers = static_cast<TransitionTriggers*>(StaticClass()->NewObject());
    if (triggers == nullptr)
        throw std::bad_alloc();
    triggers->Ctor();
    return triggers;
}

void TransitionTriggers::SetNormalTrigger(Tarnix::String* value) { StoreText(m_NormalTrigger, value); }
void TransitionTriggers::SetHighlightedTrigger(Tarnix::String* value) { StoreText(m_HighlightedTrigger, value); }
void TransitionTriggers::SetPressedTrigger(Tarnix::String* value) { StoreText(m_PressedTrigger, value); }
void TransitionTriggers::SetSelectedTrigger(Tarnix::String* value) { StoreText(m_SelectedTrigger, value); }
void TransitionTriggers::SetDisabledTrigger(Tarnix::String* value) { StoreText(m_DisabledTrigger, value); }

void RegisterSelectionColors(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using RH::Static;
    using FormerName = TE::Serialization::FormerlySerializedAsAttribute;
    using C = SelectionColors;
    ClassBuilder<C>(image, kNamespace, "SelectionColors", RH::kValueType | TypeAttributes::Serializable)
        .Field("m_NormalColor", &C::m_NormalColor, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerNormalColor); })
        .Field("m_HoverColor", &C::m_HighlightedColor, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerHighlightedColor); })
        .Field("m_PressedColor", &C::m_PressedColor, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerPressedColor); })
        .Field("m_SelectedColor", &C::m_SelectedColor, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerSelectedColor); })
        .Field("m_DisabledColor", &C::m_DisabledColor, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerDisabledColor); })
        .Field("m_ColorMultiplier", &C::m_ColorMultiplier, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FadeDuration", &C::m_FadeDuration, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerFadeDuration); })
        .Method("get_defaultColorBlock", &C::GetDefaultColorBlock, RH::kAccessor)
        .Method("get_normalColor", &C::GetNormalColor, RH::kAccessor)
        .Method("set_normalColor", &C::SetNormalColor, RH::kAccessor)
        .Method("get_highlightedColor", &C::GetHighlightedColor, RH::kAccessor)
        .Method("set_highlightedColor", &C::SetHighlightedColor, RH::kAccessor)
        .Method("get_pressedColor", &C::GetPressedColor, RH::kAccessor)
        .Method("set_pressedColor", &C::SetPressedColor, RH::kAccessor)
        .Method("get_selectedColor", &C::GetSelectedColor, RH::kAccessor)
        .Method("set_selectedColor", &C::SetSelectedColor, RH::kAccessor)
        .Method("get_disabledColor", &C::GetDisabledColor, RH::kAccessor)
        .Method("set_disabledColor", &C::SetDisabledColor, RH::kAccessor)
        .Method("get_colorMultiplier", &C::GetColorMultiplier, RH::kAccessor)
        .Method("set_colorMultiplier", &C::SetColorMultiplier, RH::kAccessor)
        .Method("get_fadeDuration", &C::GetFadeDuration, RH::kAccessor)
        .Method("set_fadeDuration", &C::SetFadeDuration, RH::kAccessor)
        .Method("Equals", Member<C, bool(Tarnix::Object*) const>(&C::Equals), RH::kOverride)
        .Method("Equals", Member<C, bool(const C&) const>(&C::Equals))
        .Method("op_Equality", Static<bool(C, C)>(&operator==))
        .Method("op_Inequality", Static<bool(C, C)>(&operator!=));

    using T = TransitionTriggers;
    ClassBuilder<T>(image, kNamespace, "TransitionTriggers", RH::kSerializableRecord)
        .Field("m_NormalTrigger", &T::m_NormalTrigger, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerNormalTrigger); })
        .Field("m_HoverTrigger", &T::m_HighlightedTrigger, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerHighlightedTrigger); })
        .Field("m_PressedTrigger", &T::m_PressedTrigger, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerPressedTrigger); })
        .Field("m_SelectedTrigger", &T::m_SelectedTrigger, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerSelectedTrigger); })
        .Field("m_DisabledTrigger", &T::m_DisabledTrigger, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerDisabledTrigger); })
        .Constructor<&T::Ctor>()
        .Method("get_normalTrigger", &T::GetNormalTrigger, RH::kAccessor)
        .Method("set_normalTrigger", &T::SetNormalTrigger, RH::kAccessor)
        .Method("get_highlightedTrigger", &T::GetHighlightedTrigger, RH::kAccessor)
        .Method("set_highlightedTrigger", &T::SetHighlightedTrigger, RH::kAccessor)
        .Method("get_pressedTrigger", &T::GetPressedTrigger, RH::kAccessor)
        .Method("set_pressedTrigger", &T::SetPressedTrigger, RH::kAccessor)
        .Method("get_selectedTrigger", &T::GetSelectedTrigger, RH::kAccessor)
        .Method("set_selectedTrigger", &T::SetSelectedTrigger, RH::kAccessor)
        .Method("get_disabledTrigger", &T::GetDisabledTrigger, RH::kAccessor)
        .Method("set_disabledTrigger", &T::SetDisabledTrigger, RH::kAccessor);
}
} // namespace CanvasUI
