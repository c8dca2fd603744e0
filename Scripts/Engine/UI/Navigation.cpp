/*
 * Gives two small structs their value semantics and describes them to the runtime. The setters
 * write references through the collector, the typed Equals compare field by field through one
 * shared helper, and the object overloads go through the boxed-value helper. RegisterNavigation
 * then publishes the enum and both structs by name, so a field added to either struct also has to
 * be added to its typed Equals and to its builder chain.
 */
#include "Scripts/Engine/UI/Navigation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Compares through op_Equality rather than by address, so both typed Equals below follow the
// engine's own rule for when two references match. Null arguments are passed on to it unchecked.
bool Same(TE::Object* a, TE::Object* b)
{
    return TE::Object::op_Equality(a, b);
}
} // namespace

Navigation Navigation::GetDefaultNavigation()
{
    // The empty braces clear the four neighbours, so only the mode is left to set. Automatic is 3,
    // that is Horizontal 1 | Vertical 2.
    Navigation navigation{};
    navigation.m_Mode = NavigationMode::Automatic;
    return navigation;
}

// These setters store through the collector because the fields are references, and a plain
// assignment would bypass it. SetMode in the header assigns directly, since an enum holds no
// reference.
void Navigation::SetSelectOnUp(Selectable* value) { Collector::Store(&m_SelectOnUp, value); }
void Navigation::SetSelectOnDown(Selectable* value) { Collector::Store(&m_SelectOnDown, value); }
void Navigation::SetSelectOnLeft(Selectable* value) { Collector::Store(&m_SelectOnLeft, value); }
void Navigation::SetSelectOnRight(Selectable* value) { Collector::Store(&m_SelectOnRight, value); }

bool Navigation::Equals(const Navigation& other) const
{
    // The neighbours count in every mode, not just Explicit: two Automatic values that differ only
    // in m_SelectOnUp are unequal. The mode is tested first because it is cheap, and the first
    // difference ends the chain before any further engine comparison.
    return m_Mode == other.m_Mode && Same(m_SelectOnUp, other.m_SelectOnUp) && Same(m_SelectOnDown, other.m_SelectOnDown) &&
           Same(m_SelectOnLeft, other.m_SelectOnLeft) && Same(m_SelectOnRight, other.m_SelectOnRight);
}

bool Navigation::Equals(Tarnix::Object* other) const
{
    // Unboxing is left to the shared helper, so how null or another type compares is decided there
    // and not here.
    return TE::EqualsBoxedValue(*this, other);
}

void SpriteState::SetHighlightedSprite(TE::Sprite* value) { Collector::Store(&m_HighlightedSprite, value); }
void SpriteState::SetPressedSprite(TE::Sprite* value) { Collector::Store(&m_PressedSprite, value); }
void SpriteState::SetSelectedSprite(TE::Sprite* value) { Collector::Store(&m_SelectedSprite, value); }
void SpriteState::SetDisabledSprite(TE::Sprite* value) { Collector::Store(&m_DisabledSprite, value); }

bool SpriteState::Equals(const SpriteState& other) const
{
    return Same(m_HighlightedSprite, other.m_HighlightedSprite) && Same(m_PressedSprite, other.m_PressedSprite) &&
           Same(m_SelectedSprite, other.m_SelectedSprite) && Same(m_DisabledSprite, other.m_DisabledSprite);
}

bool SpriteState::Equals(Tarnix::Object* other) const
{
    return TE::EqualsBoxedValue(*this, other);
}

// Equals is overloaded, so Member is given the exact signature to pick one. The object overload is
// registered as the override, the typed one as an ordinary method.
void RegisterNavigation(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    ClassBuilder<NavigationMode>(image, kNamespace, "NavigationMode");
    using N = Navigation;
    // Each MemberAttribute applies to the Field just before it, so keep the pairs together when
    // inserting a field. The fields are private, and SerializeField is what marks them for
    // serialization.
    ClassBuilder<N>(image, kNamespace, "Navigation", RH::kValueType | TypeAttributes::Serializable)
        .Field("m_Mode", &N::m_Mode, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SelectOnUp", &N::m_SelectOnUp, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SelectOnDown", &N::m_SelectOnDown, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SelectOnLeft", &N::m_SelectOnLeft, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SelectOnRight", &N::m_SelectOnRight, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Method("get_defaultNavigation", &N::GetDefaultNavigation, RH::kAccessor)
        .Method("get_mode", &N::GetMode, RH::kAccessor)
        .Method("set_mode", &N::SetMode, RH::kAccessor)
        .Method("get_selectOnUp", &N::GetSelectOnUp, RH::kAccessor)
        .Method("set_selectOnUp", &N::SetSelectOnUp, RH::kAccessor)
        .Method("get_selectOnDown", &N::GetSelectOnDown, RH::kAccessor)
        .Method("set_selectOnDown", &N::SetSelectOnDown, RH::kAccessor)
        .Method("get_selectOnLeft", &N::GetSelectOnLeft, RH::kAccessor)
        .Method("set_selectOnLeft", &N::SetSelectOnLeft, RH::kAccessor)
        .Method("get_selectOnRight", &N::GetSelectOnRight, RH::kAccessor)
        .Method("set_selectOnRight", &N::SetSelectOnRight, RH::kAccessor)
        .Method("Equals", Member<N, bool(Tarnix::Object*) const>(&N::Equals), RH::kOverride)
        .Method("Equals", Member<N, bool(const N&) const>(&N::Equals));
    using S = SpriteState;
    // m_SelectedSprite carries a second attribute with a former serialized name. It is built by a
    // lambda because it takes an argument, unlike SerializeField.
    ClassBuilder<S>(image, kNamespace, "SpriteState", RH::kValueType | TypeAttributes::Serializable)
        .Field("m_HighlightedSprite", &S::m_HighlightedSprite, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_PressedSprite", &S::m_PressedSprite, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SelectedSprite", &S::m_SelectedSprite, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerSelectedSprite); })
        .Field("m_DisabledSprite", &S::m_DisabledSprite, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Method("get_highlightedSprite", &S::GetHighlightedSprite, RH::kAccessor)
        .Method("set_highlightedSprite", &S::SetHighlightedSprite, RH::kAccessor)
        .Method("get_pressedSprite", &S::GetPressedSprite, RH::kAccessor)
        .Method("set_pressedSprite", &S::SetPressedSprite, RH::kAccessor)
        .Method("get_selectedSprite", &S::GetSelectedSprite, RH::kAccessor)
        .Method("set_selectedSprite", &S::SetSelectedSprite, RH::kAccessor)
        .Method("get_disabledSprite", &S::GetDisabledSprite, RH::kAccessor)
        .Method("set_disabledSprite", &S::SetDisabledSprite, RH::kAccessor)
        .Method("Equals", Member<S, bool(Tarnix::Object*) const>(&S::Equals), RH::kOverride)
        .Method("Equals", Member<S, bool(const S&) const>(&S::Equals));
}
} // namespace CanvasUI
