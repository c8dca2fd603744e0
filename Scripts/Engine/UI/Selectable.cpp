/*
 * Tracks pointer, press and selection flags for a control and turns them into one visual state.
 * Event handlers set a flag and call EvaluateState, while property setters mostly call
 * RefreshState; both hand CurrentState to ApplyState, which tints the graphic, swaps its sprite or
 * fires an animator trigger, depending on m_Transition. Enabled controls also sit in a static
 * array shared by the class: OnEnable appends, OnDisable just marks, and CompactIfDirty drops
 * marked or dead entries before the array is copied or extended. Changing the selection can run
 * code that destroys the control, so methods that go on afterwards check for that first.
 */
#include "Scripts/Engine/UI/Selectable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"

#include <algorithm>
#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Turns a missing trigger set into a managed NullReferenceException instead of a read through a
// null pointer.
TransitionTriggers* Required(TransitionTriggers* triggers)
{
    if (triggers == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), nullptr);
    return triggers;
}

} // namespace

void Selectable::Ctor()
{
    m_Navigation = Navigation::GetDefaultNavigation();
    m_Transition = TransitionKind::ColorTint;
    m_Colors = SelectionColors::GetDefaultColorBlock();
    Collector::Store(&m_AnimationTriggers, TransitionTriggers::New());
    m_Interactable = true;
    // Assumes that no canvas group blocks the control until OnCanvasGroupChanged has walked the
    // parents.
    m_GroupsAllowInteraction = true;
    Collector::Store(&m_CanvasGroupCache, Tarnix::List<TE::CanvasGroup*>::New());
}

Selectable::SelectableArray* Selectable::Registry()
{
    // Created on first use. The starting length must be above zero, because OnEnable grows the
    // array by doubling: 10, 20, 40.
    if (s_Selectables == nullptr)
        Collector::Store(&s_Selectables, SelectableArray::New(10));
    return s_Selectables;
}

// Fills each gap with the last counted entry, so the order of controls isn't kept. With A, B, C, D
// and B marked, the count drops to 3 and D moves into B's slot, giving A, D, C. Slots from
// s_SelectableCount onward no longer count.
void Selectable::CompactIfDirty()
{
    if (!s_IsDirty)
        return;
    Selectable** entries = Registry()->Data();
    // The backward walk matters: the entry moved into slot i comes from the end, which has already
    // been checked. A forward walk would step past it unchecked.
    for (int32_t i = s_SelectableCount - 1; i >= 0; --i)
    {
        Selectable* entry = entries[i];
        if (IsAlive(entry) && !entry->pendingRemoval)
            continue;
        --s_SelectableCount;
        Collector::Store(&entries[i], entries[s_SelectableCount]);
    }
    s_IsDirty = false;
}

Selectable::SelectableArray* Selectable::GetAllSelectablesArray()
{
    // Compaction comes first because the count becomes the length of the new array. The caller
    // gets its own copy and can change it without touching the registry.
    CompactIfDirty();
    SelectableArray* copy = SelectableArray::New(s_SelectableCount);
    for (int32_t i = 0; i < s_SelectableCount; ++i)
        Collector::Store(&copy->Data()[i], Registry()->Data()[i]);
    return copy;
}

Tarnix::List<Selectable*>* Selectable::GetAllSelectables()
{
    SelectableArray* all = GetAllSelectablesArray();
    auto* list = Tarnix::List<Selectable*>::New();
    for (Selectable* selectable : *all)
        list->Add(selectable);
    return list;
}

int32_t Selectable::CopySelectables(SelectableArray* destination)
{
    if (destination == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), nullptr);
    CompactIfDirty();
    // The smaller length wins: 5 slots and 8 controls copy 5, while 10 slots and 8 controls copy 8
    // and leave the last 2 slots as they were. The returned count tells the caller how many were
    // written.
    const int32_t count = std::min(destination->GetLength(), s_SelectableCount);
    for (int32_t i = 0; i < count; ++i)
        Collector::Store(&destination->Data()[i], Registry()->Data()[i]);
    return count;
}

// Refreshes the look only if the value differs from the stored one, so writing the same setting
// again doesn't restart a fade. The setters from here to SetTargetGraphic follow the same pattern.
void Selectable::SetNavigation(Navigation value)
{
    if (PropertyChange::SetValueIfChanged(m_Navigation, value))
        RefreshState();
}

void Selectable::SetTransition(TransitionKind value)
{
    if (PropertyChange::SetValueIfChanged(m_Transition, value))
        RefreshState();
}

void Selectable::SetColors(SelectionColors value)
{
    if (PropertyChange::SetValueIfChanged(m_Colors, value))
        RefreshState();
}

void Selectable::SetSpriteState(SpriteState value)
{
    if (PropertyChange::SetValueIfChanged(m_SpriteState, value))
        RefreshState();
}

void Selectable::SetAnimationTriggers(TransitionTriggers* value)
{
    if (PropertyChange::SetReferenceIfChanged(m_AnimationTriggers, value))
        RefreshState();
}

void Selectable::SetTargetGraphic(Graphic* value)
{
    if (PropertyChange::SetReferenceIfChanged(m_TargetGraphic, value))
        RefreshState();
}

void Selectable::SetInteractable(bool value)
{
    if (!PropertyChange::SetValueIfChanged(m_Interactable, value))
        return;
    EventSystem* system = EventSystem::GetCurrent();
    // A control that can no longer be used must not keep the selection. Clearing it runs deselect
    // handlers, which may destroy this control, and its state must then be left alone.
    if (!m_Interactable && IsAlive(system) && TE::Object::op_Equality(system->GetSelection(), GetGameObject()))
    {
        system->SetSelection(nullptr);
        if (IsDestroyed())
            return;
    }
    RefreshState();
}

// The class is checked before the cast, so a target that isn't an Image gives null. The test is
// for a null pointer and not for a live object, which is why SwapSprite checks IsAlive itself.
Image* Selectable::GetImage()
{
    return m_TargetGraphic != nullptr && m_TargetGraphic->GetClass()->HasParent(Image::StaticClass()) ? static_cast<Image*>(m_TargetGraphic) : nullptr;
}

// Unlike SetTargetGraphic, this neither compares nor refreshes, so the new image takes on the
// current look at the next ApplyState.
void Selectable::SetImage(Image* value)
{
    Collector::Store(&m_TargetGraphic, static_cast<Graphic*>(value));
}

TE::Animator* Selectable::GetAnimator()
{
    return GetComponent<TE::Animator>();
}

// The order of the tests is the priority. A selected control with the pointer over it is Selected,
// pressing it makes it Pressed, and not being interactable outranks both.
SelectableState Selectable::CurrentState()
{
    if (!IsInteractable())
        return SelectableState::Disabled;
    if (isPointerDown)
        return SelectableState::Pressed;
    if (hasSelection)
        return SelectableState::Selected;
    if (isPointerInside)
        return SelectableState::Highlighted;
    return SelectableState::Normal;
}

bool Selectable::IsHighlighted()
{
    if (!IsActive() || !IsInteractable())
        return false;
    return isPointerInside && !isPointerDown && !hasSelection;
}

bool Selectable::IsPressed()
{
    return IsActive() && IsInteractable() && isPointerDown;
}

// Makes no interactable check, so a control that has just been switched off still gets its
// Disabled look. EvaluateState does check, since the pointer and selection flags make no
// difference to the state of a control that isn't interactable.
void Selectable::RefreshState()
{
    ApplyState(CurrentState(), false);
}

void Selectable::EvaluateState()
{
    if (IsActive() && IsInteractable())
        ApplyState(CurrentState(), false);
}

void Selectable::ApplyState(SelectableState state, bool instant)
{
    // Skipped on an inactive object; OnEnable applies the state when it comes back.
    if (!GetGameObject()->GetActiveInHierarchy())
        return;
    // These values stand for a state outside the named cases. Normal leaves the sprite null too,
    // which removes the override so that the image shows its own sprite.
    TE::Color tint{0.0f, 0.0f, 0.0f, 1.0f};
    TE::Sprite* sprite = nullptr;
    Tarnix::String* trigger = nullptr;
    switch (state)
    {
        case SelectableState::Normal:
            tint = m_Colors.m_NormalColor;
            // The trigger set is needed here whatever the transition, so a null set raises the
            // exception even on a control that just tints.
            trigger = Required(m_AnimationTriggers)->m_NormalTrigger;
            break;
        case SelectableState::Highlighted:
            tint = m_Colors.m_HighlightedColor;
            sprite = m_SpriteState.m_HighlightedSprite;
            trigger = Required(m_AnimationTriggers)->m_HighlightedTrigger;
            break;
        case SelectableState::Pressed:
            tint = m_Colors.m_PressedColor;
            sprite = m_SpriteState.m_PressedSprite;
            trigger = Required(m_AnimationTriggers)->m_PressedTrigger;
            break;
        case SelectableState::Selected:
            tint = m_Colors.m_SelectedColor;
            sprite = m_SpriteState.m_SelectedSprite;
            trigger = Required(m_AnimationTriggers)->m_SelectedTrigger;
            break;
        case SelectableState::Disabled:
            tint = m_Colors.m_DisabledColor;
            sprite = m_SpriteState.m_DisabledSprite;
            trigger = Required(m_AnimationTriggers)->m_DisabledTrigger;
            break;
        default:
            trigger = Tarnix::String::New("");
            break;
    }
    switch (m_Transition)
    {
        case TransitionKind::ColorTint:
            // The multiplier scales the colour: a channel of 0.5 with a multiplier of 2 is passed
            // on as 1. The other two transitions ignore instant.
            TintTo(tint * m_Colors.m_ColorMultiplier, instant);
            break;
        case TransitionKind::SpriteSwap:
            SwapSprite(sprite);
            break;
        case TransitionKind::Animation:
            FireTrigger(trigger);
            break;
        default:
            break;
    }
}

void Selectable::ClearStateInstantly()
{
    // Read before the flags are cleared, so a missing trigger set raises the exception with the
    // state still untouched.
    Tarnix::String* normalTrigger = Required(m_AnimationTriggers)->m_NormalTrigger;
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
        case TransitionKind::ColorTint:
            // White is the neutral tint; the Normal state differs, as it applies m_NormalColor.
            TintTo({1.0f, 1.0f, 1.0f, 1.0f}, true);
            break;
        case TransitionKind::SpriteSwap:
            SwapSprite(nullptr);
            break;
        case TransitionKind::Animation:
            FireTrigger(normalTrigger);
            break;
        default:
            break;
    }
}

void Selectable::TintTo(TE::Color color, bool instant)
{
    if (!IsAlive(m_TargetGraphic))
        return;
    m_TargetGraphic->FadeColor(color, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::SwapSprite(TE::Sprite* sprite)
{
    if (Image* image = GetImage(); IsAlive(image))
        image->SetOverrideSprite(sprite);
}

void Selectable::FireTrigger(Tarnix::String* name)
{
    if (m_Transition != TransitionKind::Animation)
        return;
    TE::Animator* animator = GetAnimator();
    if (!IsAlive(animator) || !animator->GetIsActiveAndEnabled() || !animator->GetHasBoundPlayables() || Tarnix::IsNullOrEmpty(name))
        return;
    TransitionTriggers* triggers = Required(m_AnimationTriggers);
    // An animator trigger stays set until a transition consumes it, so earlier ones are reset
    // first. Otherwise a quick change from Highlighted to Pressed could leave the old trigger
    // waiting to fire later.
    for (Tarnix::String* each : {triggers->m_NormalTrigger, triggers->m_HighlightedTrigger, triggers->m_PressedTrigger, triggers->m_SelectedTrigger,
                                 triggers->m_DisabledTrigger})
        animator->ResetTriggerString(each);
    animator->SetTriggerString(name);
}

void Selectable::OnPointerDown(UIPointerEventData* eventData)
{
    if (eventData->button != PointerButton::Left)
        return;
    EventSystem* system = EventSystem::GetCurrent();
    // Selection comes before the press flag, so select handlers see the control as not yet
    // pressed. One of them may destroy it, hence the check before going on. With navigation mode
    // None a press doesn't take the selection.
    if (IsInteractable() && m_Navigation.m_Mode != NavigationMode::None && IsAlive(system))
    {
        system->SetSelection(GetGameObject(), eventData);
        if (IsDestroyed())
            return;
    }
    // Recorded even on a control that isn't interactable; EvaluateState holds back the look, and a
    // later RefreshState takes the flag into account.
    isPointerDown = true;
    EvaluateState();
}

void Selectable::OnPointerUp(UIPointerEventData* eventData)
{
    if (eventData->button != PointerButton::Left)
        return;
    isPointerDown = false;
    EvaluateState();
}

void Selectable::OnPointerEnter(UIPointerEventData*)
{
    isPointerInside = true;
    EvaluateState();
}

void Selectable::OnPointerExit(UIPointerEventData*)
{
    isPointerInside = false;
    EvaluateState();
}

void Selectable::OnSelect(UIEventData*)
{
    hasSelection = true;
    EvaluateState();
}

void Selectable::OnDeselect(UIEventData*)
{
    hasSelection = false;
    EvaluateState();
}

void Selectable::Select()
{
    EventSystem* system = EventSystem::GetCurrent();
    // A call made during a selection change does nothing, so a select or deselect handler can't
    // start a nested change through here.
    if (!IsAlive(system) || system->GetSelectionInProgress())
        return;
    system->SetSelection(GetGameObject());
}

void Selectable::Awake()
{
    // A graphic assigned in advance is kept. Otherwise the one on the same object is used, which
    // may be none; TintTo and SwapSprite allow for that.
    if (!IsAlive(m_TargetGraphic))
        Collector::Store(&m_TargetGraphic, GetComponent<Graphic>());
}

void Selectable::OnEnable()
{
    CanvasBehaviour::OnEnable();
    // Must run before pendingRemoval is cleared. A control disabled and enabled again may still be
    // in the array; with its mark gone, compaction would keep the old entry and the append below
    // would add a second one.
    CompactIfDirty();
    pendingRemoval = false;
    SelectableArray* registry = Registry();
    // A full array is replaced by one twice as long, and the local pointer has to follow, because
    // the append writes through it.
    if (s_SelectableCount == registry->GetLength())
    {
        SelectableArray* grown = SelectableArray::New(registry->GetLength() * 2);
        for (int32_t i = 0; i < s_SelectableCount; ++i)
            Collector::Store(&grown->Data()[i], registry->Data()[i]);
        Collector::Store(&s_Selectables, grown);
        registry = grown;
    }
    Collector::Store(&registry->Data()[s_SelectableCount], this);
    ++s_SelectableCount;
    isPointerDown = false;
    ApplyState(CurrentState(), true);
}

void Selectable::OnDisable()
{
    // The entry stays in the array until the next CompactIfDirty, which looks at marks only while
    // the dirty flag is up, so both must be set together.
    pendingRemoval = true;
    s_IsDirty = true;
    ClearStateInstantly();
    CanvasBehaviour::OnDisable();
}

void Selectable::OnTransformParentChanged()
{
    CanvasBehaviour::OnTransformParentChanged();
    OnCanvasGroupChanged();
}

// Walks from the control up through its parents until a group settles the answer. A
// non-interactable group ends the walk with false. A group that ignores its parents ends it after
// its own level, so a control under such a group isn't blocked by a non-interactable one further
// up.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (TE::Transform* at = GetTransform(); at != nullptr; at = at->GetParent())
    {
        at->GetComponents<TE::CanvasGroup>(m_CanvasGroupCache);
        bool stop = false;
        // There is no early exit from this loop: when one object holds several groups, one that
        // ignores its parents must not hide a non-interactable one beside it.
        for (int32_t i = 0; i < m_CanvasGroupCache->Count(); ++i)
        {
            TE::CanvasGroup* group = (*m_CanvasGroupCache)[i];
            if (!group->GetInteractable())
            {
                allow = false;
                stop = true;
            }
            if (group->GetIgnoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
    }
    if (allow == m_GroupsAllowInteraction)
        return;
    m_GroupsAllowInteraction = allow;
    RefreshState();
}

void RegisterSelectable(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using FormerName = TE::Serialization::FormerlySerializedAsAttribute;
    using S = Selectable;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    // Family is the metadata term for protected: subclasses can override these handlers, but
    // outside callers don't see them.
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<TransitionKind>(image, kNamespace, "TransitionKind");
    ClassBuilder<SelectableState>(image, kNamespace, "SelectableState");
    // The navigation record names the class; the class holds the record.
    ClassBuilder<S>(image, kNamespace, "Selectable");
    RegisterNavigation(image);
    // The former names let data saved under earlier field names still load; dropping one would
    // lose those settings. Fields marked kState are runtime state and aren't saved.
    ClassBuilder<S>::Extend(S::StaticClass())
        .Interface<IMoveReceiver>()
        .Interface<IPointerDownReceiver>()
        .Interface<IPointerUpReceiver>()
        .Interface<IPointerEnterReceiver>()
        .Interface<IPointerExitReceiver>()
        .Interface<ISelectReceiver>()
        .Interface<IDeselectReceiver>()
        .Field("m_Navigation", &S::m_Navigation, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerNavigation); })
        .Field("m_Transition", &S::m_Transition, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerTransition); })
        .Field("m_Colors", &S::m_Colors, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerColors); })
        .Field("m_SpriteState", &S::m_SpriteState, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerSpriteState); })
        .Field("m_AnimationTriggers", &S::m_AnimationTriggers, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerAnimationTriggers); })
        .Field("m_Interactable", &S::m_Interactable, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_TargetGraphic", &S::m_TargetGraphic, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerTargetGraphic); })
        .MemberAttribute([] { return FormerName::New(kFormerTargetGraphicField); })
        .Field("m_GroupsAllowInteraction", &S::m_GroupsAllowInteraction, kState)
        .Field("pendingRemoval", &S::pendingRemoval, kState)
        .Field("isPointerInside", &S::isPointerInside, kState)
        .Field("isPointerDown", &S::isPointerDown, kState)
        .Field("hasSelection", &S::hasSelection, kState)
        .Field("m_CanvasGroupCache", &S::m_CanvasGroupCache, kState)
        .StaticField("s_Selectables", &S::s_Selectables, RH::kPrivateStatic)
        .StaticField("s_SelectableCount", &S::s_SelectableCount, RH::kPrivateStatic)
        .StaticField("s_IsDirty", &S::s_IsDirty, RH::kPrivateStatic)
        .Constructor<&S::Ctor>()
        .Method("get_allSelectablesArray", &S::GetAllSelectablesArray, RH::kAccessor)
        .Method("get_allSelectableCount", &S::GetSelectableCount, RH::kAccessor)
        .Method("get_allSelectables", &S::GetAllSelectables, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kAllSelectablesObsolete); })
        .Method("CopySelectables", &S::CopySelectables)
        .Method("get_navigation", &S::GetNavigation, RH::kAccessor)
        .Method("set_navigation", &S::SetNavigation, RH::kAccessor)
        .Method("get_transition", &S::GetTransition, RH::kAccessor)
        .Method("set_transition", &S::SetTransition, RH::kAccessor)
        .Method("get_colors", &S::GetColors, RH::kAccessor)
        .Method("set_colors", &S::SetColors, RH::kAccessor)
        .Method("get_spriteState", &S::GetSpriteState, RH::kAccessor)
        .Method("set_spriteState", &S::SetSpriteState, RH::kAccessor)
        .Method("get_animationTriggers", &S::GetAnimationTriggers, RH::kAccessor)
        .Method("set_animationTriggers", &S::SetAnimationTriggers, RH::kAccessor)
        .Method("get_targetGraphic", &S::GetTargetGraphic, RH::kAccessor)
        .Method("set_targetGraphic", &S::SetTargetGraphic, RH::kAccessor)
        .Method("get_interactable", &S::GetInteractable, RH::kAccessor)
        .Method("set_interactable", &S::SetInteractable, RH::kAccessor)
        .Method("get_image", &S::GetImage, RH::kAccessor)
        .Method("set_image", &S::SetImage, RH::kAccessor)
        .Method("get_animator", &S::GetAnimator, RH::kAccessor)
        .Method("get_isPointerInside", &S::GetIsPointerInside, RH::kAccessor)
        .Method("set_isPointerInside", &S::SetIsPointerInside, RH::kAccessor)
        .Method("get_isPointerDown", &S::GetIsPointerDown, RH::kAccessor)
        .Method("set_isPointerDown", &S::SetIsPointerDown, RH::kAccessor)
        .Method("get_hasSelection", &S::GetHasSelection, RH::kAccessor)
        .Method("set_hasSelection", &S::SetHasSelection, RH::kAccessor)
        .Method("IsInteractable", &S::IsInteractable, kVirtual)
        .Method("CurrentState", &S::CurrentState)
        .Method("IsHighlighted", &S::IsHighlighted)
        .Method("IsPressed", &S::IsPressed)
        .Method("RefreshState", &S::RefreshState)
        .Method("EvaluateState", &S::EvaluateState)
        .Method("ClearStateInstantly", &S::ClearStateInstantly, kVirtual)
        .Method("ApplyState", &S::ApplyState, kVirtual)
        .Method("NeighbourOnLeft", &S::NeighbourOnLeft, kVirtual)
        .Method("NeighbourOnRight", &S::NeighbourOnRight, kVirtual)
        .Method("NeighbourOnUp", &S::NeighbourOnUp, kVirtual)
        .Method("NeighbourOnDown", &S::NeighbourOnDown, kVirtual)
        .Method("FindInDirection", &S::FindInDirection)
        .Method("OnMove", &S::OnMove, kVirtual)
        .Method("OnPointerDown", &S::OnPointerDown, kVirtual)
        .Method("OnPointerUp", &S::OnPointerUp, kVirtual)
        .Method("OnPointerEnter", &S::OnPointerEnter, kVirtual)
        .Method("OnPointerExit", &S::OnPointerExit, kVirtual)
        .Method("OnSelect", &S::OnSelect, kVirtual)
        .Method("OnDeselect", &S::OnDeselect, kVirtual)
        .Method("Select", &S::Select, kVirtual)
        .Method("Awake", &S::Awake, kMessage)
        .Method("OnEnable", &S::OnEnable, kMessage)
        .Method("OnDisable", &S::OnDisable, kMessage)
        .Method("OnTransformParentChanged", &S::OnTransformParentChanged, kMessage)
        .Method("OnCanvasGroupChanged", &S::OnCanvasGroupChanged, kMessage)
        .Method("OnDidApplyAnimationProperties", &S::OnDidApplyAnimationProperties, kMessage);
}
} // namespace CanvasUI
