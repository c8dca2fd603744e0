/*
 * Keeps the on/off state of toggles and the exclusive choice inside a group. Clicks and submits
 * pass through Flip, scripts through SetIsOn, and both end in Set, which stores the value, has the
 * group turn its other members off through NotifyOn, fades the check graphic and then raises the
 * event. NotifyOn calls Set on those members in turn, so the two recurse. Membership follows the
 * enabled state, while m_Group remembers the chosen group. Listeners run in the middle of all this
 * and may destroy toggles, which is why liveness is tested again after such calls.
 */
#include "Scripts/Engine/UI/Toggle.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <new>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Length of a full fade from 0 to 1: after 0.02 s the check mark stands at 0.02 / 0.1 = 0.2 alpha.
constexpr float kCheckFadeSeconds = 0.1f;
} // namespace

void Toggle::Ctor()
{
    // These fields are filled before the base constructor runs, so whatever it calls already finds
    // the event object in place.
    checkmarkTransition = CheckmarkTransition::Fade;
    Collector::Store(&onValueChanged, ToggleValueEvent::New());
    Selectable::Ctor();
}

void Toggle::SetGroup(ToggleGroup* value)
{
    JoinGroup(value, true);
    ShowState(true);
}

void Toggle::Set(bool value, bool notify)
{
    // This return also ends the recursion between Set and NotifyOn: a member that is already off
    // raises no event and starts no further walk.
    if (m_IsOn == value)
        return;
    // The value is stored before the group is asked, because AnyOn reads this toggle's m_IsOn too.
    // When the only toggle that is on goes off and all-off is not allowed, AnyOn gives false and
    // the block below puts m_IsOn back to true.
    m_IsOn = value;
    if (IsAlive(m_Group) && IsActive())
    {
        if (m_IsOn || (!m_Group->AnyOn() && !m_Group->GetAllowAllOff()))
        {
            m_IsOn = true;
            m_Group->NotifyOn(this, notify);
        }
    }
    // The group's other members may have run listeners that destroyed this toggle.
    if (IsDestroyed())
        return;
    ShowState(checkmarkTransition == CheckmarkTransition::None);
    if (!notify)
        return;
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kToggleValueMarker), this);
    // Listeners get m_IsOn rather than value, so a switch-off that the group refused reaches them
    // as true.
    if (onValueChanged != nullptr)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::ShowState(bool instant)
{
    // A toggle without a check graphic keeps its state and its events and simply shows nothing.
    if (checkGraphic == nullptr)
        return;
    checkGraphic->FadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kCheckFadeSeconds, true);
}

// Gate for user input alone: clicks and submits stop here when the toggle is inactive or not
// interactable, while a script calling SetIsOn does not pass through it.
void Toggle::Flip()
{
    if (!IsActive() || !IsInteractable())
        return;
    SetIsOn(!m_IsOn);
}

void Toggle::OnPointerClick(UIPointerEventData* eventData)
{
    if (eventData->button == PointerButton::Left)
        Flip();
}

void Toggle::OnSubmit(UIEventData*)
{
    Flip();
}

// Leaves m_Group, then enters newGroup; storeIt says whether m_Group itself changes. OnEnable
// passes the stored group to enter it again, and OnDisable passes null without storing, so a
// disabled toggle drops out of the member list but still knows where to return.
void Toggle::JoinGroup(ToggleGroup* newGroup, bool storeIt)
{
    if (IsAlive(m_Group))
        m_Group->Unregister(this);
    if (storeIt)
        Collector::StoreReference(&m_Group, newGroup);
    if (!IsAlive(newGroup) || !IsActive())
        return;
    // Registering comes first, since NotifyOn raises ArgumentException for a toggle that is not in
    // the list.
    newGroup->Register(this);
    if (m_IsOn)
        newGroup->NotifyOn(this, true);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    JoinGroup(m_Group, false);
    // JoinGroup may have turned other members off, and their listeners may have destroyed this
    // toggle.
    if (!IsDestroyed())
        ShowState(true);
}

void Toggle::OnDisable()
{
    JoinGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDestroy()
{
    // Once OnDisable has taken this toggle out of the list, AnyOn no longer counts it. If it was
    // the one on, the first remaining member comes on in its place, unless all may be off.
    if (IsAlive(m_Group))
        m_Group->EnsureOneOn();
    Selectable::OnDestroy();
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (checkGraphic != nullptr)
    {
        // An animation can write m_IsOn directly, past Set, so the alpha still on the renderer
        // stands for the state before that write.
        const bool shownOn = !TE::Mathf::Approximately(checkGraphic->GetCanvasRenderer()->GetColor().a, 0.0f);
        if (m_IsOn != shownOn)
        {
            // Going back to the earlier state lets Set see a change. With m_IsOn written to true
            // and alpha at 0, shownOn is false, m_IsOn returns to false, and Set(true, true) then
            // does the group work, the fade and the event.
            m_IsOn = shownOn;
            Set(!shownOn, true);
            if (IsDestroyed())
                return;
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

void ToggleGroup::Ctor()
{
    Collector::Store(&m_Toggles, Members::New());
}

void ToggleGroup::Register(Toggle* toggle)
{
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle)
{
    m_Toggles->Remove(toggle);
}

ToggleGroup::Members* ToggleGroup::Snapshot()
{
    Members* copy = Members::New(m_Toggles->Count());
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        copy->Add((*m_Toggles)[i]);
    return copy;
}

void ToggleGroup::NotifyOn(Toggle* toggle, bool notify)
{
    if (toggle == nullptr || !m_Toggles->Contains(toggle))
    {
        const std::string message = "Toggle " + (toggle == nullptr ? std::string("null") : Tarnix::Utf8Of(toggle->GetName())) +
                                    " is not part of ToggleGroup " + Tarnix::Utf8Of(GetName());
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message.c_str());
    }
    Members* members = Snapshot();
    for (int32_t i = 0; i < members->Count(); ++i)
    {
        Toggle* member = (*members)[i];
        // A listener may have destroyed members still to come.
        if (TE::Object::op_Equality(member, toggle) || !IsAlive(member))
            continue;
        // The given toggle should already be on when this runs: the member's own Set asks AnyOn,
        // and if nothing else were on in a group that forbids all-off, the member would switch
        // itself back on.
        member->Set(false, notify);
    }
}

// Walks the live list without a snapshot, which works because reading a member's state runs no
// listeners.
bool ToggleGroup::AnyOn()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        Toggle* member = (*m_Toggles)[i];
        if (member == nullptr)
            Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), kNullToggleMember);
        if (member->GetIsOn())
            return IsAlive(member);
    }
    return false;
}

Tarnix::IEnumerator* ToggleGroup::OnMembers()
{
    return ToggleGroupOnMembers::New(this)->AsEnumerator();
}

void ToggleGroup::SetAllOff(bool notify)
{
    const bool allowed = m_AllowSwitchOff;
    // Lifted for the length of the walk, because otherwise Set would turn the last member back on
    // as soon as AnyOn gave false.
    m_AllowSwitchOff = true;
    Members* members = Snapshot();
    for (int32_t i = 0; i < members->Count(); ++i)
        if (IsAlive((*members)[i]))
            (*members)[i]->Set(false, notify);
    if (!IsDestroyed())
        m_AllowSwitchOff = allowed;
}

void ToggleGroup::EnsureOneOn()
{
    // The count test protects the index 0 below; an empty group has nothing to turn on.
    if (m_AllowSwitchOff || AnyOn() || m_Toggles->Count() == 0)
        return;
    Toggle* first = (*m_Toggles)[0];
    first->SetIsOn(true);
    // SetIsOn runs listeners that can destroy the toggle or the group, or move the toggle
    // elsewhere, so all three are tested before NotifyOn, which raises for a non-member. Members
    // already off return early from Set and raise no second event.
    if (IsAlive(first) && !IsDestroyed() && m_Toggles->Contains(first))
        NotifyOn(first, true);
}

void ToggleGroup::Start()
{
    EnsureOneOn();
    CanvasBehaviour::Start();
}

ToggleGroupOnMembers* ToggleGroupOnMembers::New(ToggleGroup* group)
{
    auto* walk = static_cast<ToggleGroupOnMembers*>(StaticClass()->NewObject());
    if (walk == nullptr)
        throw std::bad_alloc();
    Collector::Store(&walk->m_Group, group);
    return walk;
}

bool ToggleGroupOnMembers::MoveNext()
{
    ToggleGroup::Members* members = m_Group->GetMembers();
    while (m_Next < members->Count())
    {
        // The index moves on before the test, so the next call resumes behind the member just
        // returned. With members off, on, off, on, the first call stops at index 1 and leaves
        // m_Next at 2, the second stops at index 3, and the third returns false.
        Toggle* member = (*members)[m_Next++];
        if (member == nullptr)
            Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), kNullToggleMember);
        if (member->GetIsOn())
        {
            Collector::StoreReference(&m_Current, member);
            return true;
        }
    }
    Collector::StoreReference(&m_Current, static_cast<Toggle*>(nullptr));
    return false;
}

void ToggleGroupOnMembers::Reset()
{
    m_Next = 0;
    Collector::StoreReference(&m_Current, static_cast<Toggle*>(nullptr));
}

void RegisterToggle(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<CheckmarkTransition>(image, kNamespace, "CheckmarkTransition");
    ToggleValueEvent::StaticClass();
    // Toggle has a field of type ToggleGroup, and the group's methods take a Toggle, so the group
    // is opened bare here and gets its members through Extend after Toggle.
    ClassBuilder<ToggleGroup>(image, kNamespace, "ToggleGroup");
    using T = Toggle;
    ClassBuilder<T>(image, kNamespace, "Toggle")
        .Interface<IPointerClickReceiver>()
        .Interface<ISubmitReceiver>()
        .Interface<ICanvasRebuildElement>()
        .Field("checkmarkTransition", &T::checkmarkTransition)
        .Field("checkGraphic", &T::checkGraphic)
        .Field("m_Group", &T::m_Group, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("onValueChanged", &T::onValueChanged)
        .Field("m_IsOn", &T::m_IsOn, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&T::Ctor>()
        .Method("get_isOn", &T::GetIsOn, RH::kAccessor)
        .Method("set_isOn", &T::SetIsOn, RH::kAccessor)
        .Method("SetValueWithoutNotify", &T::SetValueWithoutNotify)
        .Method("get_group", &T::GetGroup, RH::kAccessor)
        .Method("set_group", &T::SetGroup, RH::kAccessor)
        .Method("Set", &T::Set, MethodAttributes::Family)
        .Method("OnPointerClick", &T::OnPointerClick, kVirtual)
        .Method("OnSubmit", &T::OnSubmit, kVirtual)
        .Method("Rebuild", &T::Rebuild, kVirtual)
        .Method("OnLayoutComplete", &T::OnLayoutComplete, kVirtual)
        .Method("OnGraphicUpdateComplete", &T::OnGraphicUpdateComplete, kVirtual)
        .Method("OnEnable", &T::OnEnable, kMessage)
        .Method("Start", &T::Start, kMessage)
        .Method("OnDisable", &T::OnDisable, kMessage)
        .Method("OnDestroy", &T::OnDestroy, kMessage)
        .Method("OnDidApplyAnimationProperties", &T::OnDidApplyAnimationProperties, kMessage);
    using G = ToggleGroup;
    // m_Toggles is not serialized, since toggles enter it again through Register when they are
    // enabled. NotifyOn and SetAllOff are overloaded, so Member names the signature wanted.
    ClassBuilder<G>::Extend(G::StaticClass())
        .Field("m_AllowSwitchOff", &G::m_AllowSwitchOff, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Toggles", &G::m_Toggles, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&G::Ctor>()
        .Method("get_allowAllOff", &G::GetAllowAllOff, RH::kAccessor)
        .Method("set_allowAllOff", &G::SetAllowAllOff, RH::kAccessor)
        .Method("get_members", &G::GetMembers, RH::kAccessor)
        .Method("Register", &G::Register)
        .Method("Unregister", &G::Unregister)
        .Method("NotifyOn", Member<G, void(Toggle*, bool)>(&G::NotifyOn))
        .Method("NotifyOn", Member<G, void(Toggle*)>(&G::NotifyOn))
        .Method("AnyOn", &G::AnyOn)
        .Method("OnMembers", &G::OnMembers)
        .Method("SetAllOff", Member<G, void(bool)>(&G::SetAllOff))
        .Method("SetAllOff", Member<G, void()>(&G::SetAllOff))
        .Method("EnsureOneOn", &G::EnsureOneOn)
        .Method("Start", &G::Start, kMessage);
    using W = ToggleGroupOnMembers;
    ClassBuilder<W>(image, kNamespace, "ToggleGroupOnMembers", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_Group", &W::m_Group, FieldAttributes::Private)
        .Field("m_Current", &W::m_Current, FieldAttributes::Private)
        .Field("m_Next", &W::m_Next, FieldAttributes::Private)
        .Enumerator();
}
} // namespace CanvasUI
