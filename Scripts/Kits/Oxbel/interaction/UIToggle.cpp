/*
 * Keeps an on/off state, enforces one active member per group and passes changes on to callbacks,
 * animations and other objects. A click or SetValue leads to Set, which asks the validator, turns
 * the group's other members off, stores the state, updates the widget, notifies and plays the
 * transitions, in that order. The static list holds the enabled toggles for the group searches.
 * The static current names the toggle that is notifying; UIToggledComponents and UIToggledObjects
 * read their state from it, so their Toggle methods work only inside a notification. Callbacks may
 * destroy the toggle, so liveness is tested again after them.
 */
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// The older message a toggle without callbacks sends its receiver, with the new value.
constexpr char kLegacyMessage[] = "OnToggleChanged";
// The right mouse button's pointer.
constexpr int32_t kToggleRightButton = -2;

template<class T>
void ForgetField(T** field)
{
    Collector::StoreReference(field, static_cast<T*>(nullptr));
}

// The older single target moves into the lists once, unless they hold entries already.
template<class T>
void MoveLegacyTarget(T** legacyTarget, bool inverse, Tarnix::List<T*>* activate, Tarnix::List<T*>* deactivate)
{
    if (!IsLive(*legacyTarget))
        return;
    // The older field keeps its value after the move; on a later wake with filled lists the other
    // branch clears it. Entries already in either list win over the older target.
    if (activate->Count() == 0 && deactivate->Count() == 0)
        (inverse ? deactivate : activate)->Add(*legacyTarget);
    else
        ForgetField(legacyTarget);
}
} // namespace

// Adds or removes the component's named method on the toggle of the same object; without a toggle
// nothing happens. Removal passes a newly made handler, so it cannot depend on being given the
// same object that was added.
void ListenToToggle(TE::MonoBehaviour& component, const char* method, bool listen)
{
    auto* toggle = component.GetGameObject()->GetComponent<UIToggle>();
    if (!IsLive(toggle))
        return;
    EventDelegate* handler = EventDelegate::New(&component, Tarnix::String::New(method));
    if (listen)
        EventDelegate::Add(toggle->onChange, handler);
    else
        EventDelegate::Remove(toggle->onChange, handler);
}

bool UIToggleValidator::Invoke(bool choice)
{
    // The delegate takes pointers to its arguments and returns a boxed result. A null result
    // counts as a refusal.
    void* arguments[] = {&choice};
    Tarnix::Object* box = MulticastDelegate::Invoke(arguments, nullptr);
    return box != nullptr && *static_cast<bool*>(Tarnix::Unbox(box));
}

void UIToggle::Ctor()
{
    Collector::StoreReference(&onChange, EventDelegate::EntryList::New());
    Collector::StoreReference(&legacyFunctionName, Tarnix::String::New(kLegacyMessage));
    isActive = true;
}

void UIToggle::Cctor()
{
    Collector::StoreReference(&list, NewObjectList<UIToggle>());
}

// Until Start has run the answer is initialValue, because isActive does not yet hold the real
// state.
bool UIToggle::GetValue()
{
    return started ? isActive : initialValue;
}

// Before Start the value is only recorded, and Start applies it. Afterwards a grouped toggle
// refuses to be turned off unless allowNoneInGroup is set: in group 3, SetValue(false) on the
// active member does nothing. TurnOffGroup calls Set directly and so avoids this rule.
void UIToggle::SetValue(bool state)
{
    if (!started)
        initialValue = state;
    else if (group == 0 || state || allowNoneInGroup)
        Set(state, true);
}

bool UIToggle::GetHasEnabledCollider()
{
    TE::GameObject* gameObject = GetGameObject();
    // The first collider found settles the answer; the 2D one is consulted only when there is no
    // live result here.
    if (TE::Component* collider = ColliderOf(gameObject); IsLive(collider))
        return ColliderEnabled(collider);
    auto* collider2D = gameObject->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

// Searches the enabled toggles in list order and returns the first active match, or null. Group 0
// matches ungrouped toggles too, several of which may be on at once.
UIToggle* UIToggle::GetActiveInGroup(int32_t group)
{
    StaticClass()->EnsureInitialized();
    for (int32_t i = 0; list != nullptr && i < list->size; ++i)
    {
        UIToggle* toggle = ItemOf<UIToggle>(list, i);
        if (IsLive(toggle) && toggle->group == group && toggle->isActive)
            return toggle;
    }
    return nullptr;
}

void UIToggle::OnEnable()
{
    // The type initializer creates the list, so it must have run before the list is used.
    StaticClass()->EnsureInitialized();
    list->Add(AsItem(this));
}

void UIToggle::OnDisable()
{
    StaticClass()->EnsureInitialized();
    list->Remove(AsItem(this));
}

void UIToggle::Start()
{
    // Outside play mode Start only converts older fields: each older target moves when its
    // replacement is empty, and the older receiver is dropped once onChange has a valid entry.
    if (!TE::Application::GetIsPlaying())
    {
        if (!IsLive(stateWidget) && IsLive(legacyCheckSprite))
        {
            Collector::StoreReference(&stateWidget, legacyCheckSprite);
            ForgetField(&legacyCheckSprite);
        }
        if (!IsLive(stateAnimation) && IsLive(legacyCheckAnimation))
        {
            Collector::StoreReference(&stateAnimation, legacyCheckAnimation);
            ForgetField(&legacyCheckAnimation);
        }
        if (EventDelegate::IsValid(onChange))
        {
            ForgetField(&legacyEventReceiver);
            ForgetField(&legacyFunctionName);
        }
        return;
    }
    if (started)
        return;
    // The older flag is cleared once it has been carried over, leaving initialValue as the one
    // source of the starting state.
    if (legacyStartsChecked)
    {
        legacyStartsChecked = false;
        initialValue = true;
    }
    // The opposite first, so the initial value is a change that shows and notifies.
    isActive = !initialValue;
    // Must be set before Set is called, or Set would take its early branch and neither notify nor
    // play the transitions.
    started = true;
    const bool instant = instantTransition;
    // The first state is shown without fading. The setting is put back afterwards, unless a
    // callback destroyed the toggle.
    instantTransition = true;
    Set(initialValue, true);
    if (IsLive(this))
        instantTransition = instant;
}

void UIToggle::OnClick()
{
    // Clicks need an enabled component and collider, and the right button is ignored. Going
    // through SetValue keeps the group rule: clicking the sole active member does not turn it off.
    if (GetEnabled() && GetHasEnabledCollider() && UICamera::currentPointerID != kToggleRightButton)
        SetValue(!GetValue());
}

// Applies a state without the SetValue group rule, so a direct Set(false) can leave a group with
// no active member.
void UIToggle::Set(bool state, bool notify)
{
    // The validator is asked first, so a refusal leaves everything as it was, the other group
    // members included.
    if (validator != nullptr && !validator->Invoke(state))
        return;
    if (!IsLive(this))
        return;
    if (!started)
    {
        isActive = initialValue = state;
        if (IsLive(stateWidget))
            stateWidget->SetAlpha(ShownAlpha(state));
        return;
    }
    // An unchanged state ends here without notification. This also stops TurnOffGroup from doing
    // work on members that are already off.
    if (isActive == state)
        return;
    if (group != 0 && state)
    {
        // The others go off before this one is marked on, so their callbacks still find this
        // toggle off. Switching from A to B, A notifies with false first, then B with true.
        TurnOffGroup();
        if (!IsLive(this))
            return;
    }
    // Stored before the notification, because handlers read the new state through current and
    // GetValue.
    isActive = state;
    if (IsLive(stateWidget))
    {
        const float alpha = ShownAlpha(state);
        // An inactive object gets its alpha at once instead of a fade.
        if (!instantTransition && OxbelTools::GetActive(this))
            TweenAlpha::Begin(stateWidget->GetGameObject(), kFadeSeconds, alpha, 0.0f);
        else
            stateWidget->SetAlpha(alpha);
        if (!IsLive(this))
            return;
    }
    // While one toggle is notifying, changes its handlers make to toggles still take effect and
    // play their transitions, but send no callbacks of their own. This keeps handlers that set
    // each other's toggles from calling back without end.
    if (notify && current == nullptr)
    {
        Notify(state);
        if (!IsLive(this))
            return;
    }
    PlayTransitions(state);
}

void UIToggle::TurnOffGroup()
{
    // Members' callbacks may enable or disable toggles: the walk starts again when the list
    // changed size. Members already off answer at once, so it ends.
    StaticClass()->EnsureInitialized();
    int32_t size = list->size;
    for (int32_t i = 0; i < size;)
    {
        UIToggle* other = ItemOf<UIToggle>(list, i);
        // Turning a member off does not enter the group branch of Set, so this walk does not start
        // another one inside itself.
        if (other != this && IsLive(other) && other->group == group)
            other->Set(false, true);
        if (!IsLive(this))
            return;
        if (list->size != size)
        {
            size = list->size;
            i = 0;
        }
        else
            ++i;
    }
}

// Publishes this toggle as current for the length of the callbacks and then restores the earlier
// value. If current stayed set, Set would suppress later notifications.
void UIToggle::Notify(bool state)
{
    UIToggle* before = current;
    Collector::StoreReference(&current, this);
    if (EventDelegate::IsValid(onChange))
        EventDelegate::Execute(onChange);
    else if (IsLive(legacyEventReceiver) && !Tarnix::IsNullOrEmpty(legacyFunctionName))
        legacyEventReceiver->SendMessage(legacyFunctionName, Tarnix::Box(state), TE::SendMessageOptions::DontRequireReceiver);
    Collector::StoreReference(&current, before);
}

// Plays one kind of transition: the animator comes before the animation, and the tween is used
// only when neither is live.
void UIToggle::PlayTransitions(bool state)
{
    const PlayDirection direction = state ? PlayDirection::Forward : PlayDirection::Reverse;
    ActiveAnimation* played = nullptr;
    const bool animated = IsLive(stateAnimator) || IsLive(stateAnimation);
    if (IsLive(stateAnimator))
        played = ActiveAnimation::Play(stateAnimator, nullptr, direction, ActivationRule::IgnoreInactive, DeactivationRule::DoNotDeactivate);
    else if (IsLive(stateAnimation))
        played = ActiveAnimation::Play(stateAnimation, nullptr, direction, ActivationRule::IgnoreInactive, DeactivationRule::DoNotDeactivate);
    if (!IsLive(this))
        return;
    if (animated)
    {
        // In an instant change or on an inactive object the animation is brought straight to its
        // end.
        if (IsLive(played) && (instantTransition || !OxbelTools::GetActive(this)))
            played->Finish();
        return;
    }
    if (!IsLive(stateTween))
        return;
    const bool jump = instantTransition || !OxbelTools::GetActive(this);
    // Group 0 means this tween alone; any other number plays the tweens with the same number on
    // its object and below.
    if (stateTween->group == 0)
    {
        stateTween->Play(state);
        // Play sets the direction and the factor then jumps to that end: 1 for on, 0 for off.
        if (jump && IsLive(stateTween))
            stateTween->SetFactor(state ? 1.0f : 0.0f);
        return;
    }
    // Read once before the loop, so a change made while the tweens start cannot alter which ones
    // match.
    const int32_t tweenGroup = stateTween->group;
    Tarnix::ArrayOf<UITweener*>* tweens = stateTween->GetGameObject()->GetComponentsInChildren<UITweener>(true);
    for (int32_t i = 0; tweens != nullptr && i < tweens->GetLength(); ++i)
    {
        UITweener* tween = (*tweens)[i];
        if (!IsLive(tween) || tween->group != tweenGroup)
            continue;
        tween->Play(state);
        if (jump && IsLive(tween))
            tween->SetFactor(state ? 1.0f : 0.0f);
        if (!IsLive(this))
            return;
    }
}

// ---- Toggled components and objects ----

void UIToggledComponents::Ctor()
{
    Collector::StoreReference(&activate, Tarnix::List<TE::MonoBehaviour*>::New());
    Collector::StoreReference(&deactivate, Tarnix::List<TE::MonoBehaviour*>::New());
}

void UIToggledComponents::Awake()
{
    // The older target goes into the lists before the component starts listening, so the first
    // notification already covers it.
    MoveLegacyTarget(&legacyTarget, legacyInverse, activate, deactivate);
    ListenToToggle(*this, "Toggle", true);
}

void UIToggledComponents::Toggle()
{
    if (!GetEnabled() || UIToggle::current == nullptr)
        return;
    // Read once, so all entries get the same state even if enabling one of them changes the
    // toggle.
    const bool on = UIToggle::current->GetValue();
    // Enabling runs the behaviours' own scripts: each entry is read as its turn comes.
    for (int32_t i = 0; i < activate->Count() && IsLive(this); ++i)
        if (TE::MonoBehaviour* behaviour = (*activate)[i]; IsLive(behaviour))
            behaviour->SetEnabled(on);
    for (int32_t i = 0; i < deactivate->Count() && IsLive(this); ++i)
        if (TE::MonoBehaviour* behaviour = (*deactivate)[i]; IsLive(behaviour))
            behaviour->SetEnabled(!on);
}

void UIToggledObjects::Ctor()
{
    Collector::StoreReference(&activate, Tarnix::List<TE::GameObject*>::New());
    Collector::StoreReference(&deactivate, Tarnix::List<TE::GameObject*>::New());
}

void UIToggledObjects::Awake()
{
    MoveLegacyTarget(&legacyTarget, legacyInverse, activate, deactivate);
    ListenToToggle(*this, "Toggle", true);
}

// Objects in activate follow the toggle and those in deactivate get the opposite. Switching
// objects can run scripts that destroy this component or change the lists, so both are tested on
// each step.
void UIToggledObjects::Toggle()
{
    if (UIToggle::current == nullptr)
        return;
    const bool on = UIToggle::current->GetValue();
    if (!GetEnabled())
        return;
    for (int32_t i = 0; i < activate->Count() && IsLive(this); ++i)
        Set((*activate)[i], on);
    for (int32_t i = 0; i < deactivate->Count() && IsLive(this); ++i)
        Set((*deactivate)[i], !on);
}

// Empty or destroyed entries are skipped, so a list may contain gaps.
void UIToggledObjects::Set(TE::GameObject* gameObject, bool state)
{
    if (IsLive(gameObject))
        OxbelTools::SetActive(gameObject, state);
}

void RegisterUIToggle(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The live state is kept out of serialization: a loaded toggle builds it again in Start from
    // initialValue.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIToggle;
    Class* toggle = ClassBuilder<Self>(game, "", "UIToggle");
    // The validator class is nested in UIToggle, so UIToggle has to be created first; Extend then
    // adds its members to that same class.
    ClassBuilder<UIToggleValidator>(toggle, "Validate", TypeAttributes::NestedPublic | TypeAttributes::Sealed).Method("Invoke", &UIToggleValidator::Invoke);
    ClassBuilder<Self>::Extend(toggle)
        .StaticField("list", &Self::list)
        .StaticField("current", &Self::current)
        .Field("group", &Self::group)
        .Field("stateWidget", &Self::stateWidget)
        .Field("invertWidgetAlpha", &Self::invertWidgetAlpha)
        .Field("stateAnimation", &Self::stateAnimation)
        .Field("stateAnimator", &Self::stateAnimator)
        .Field("stateTween", &Self::stateTween)
        .Field("initialValue", &Self::initialValue)
        .Field("instantTransition", &Self::instantTransition)
        .Field("allowNoneInGroup", &Self::allowNoneInGroup)
        .Field("onChange", &Self::onChange)
        .Field("validator", &Self::validator, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("legacyCheckSprite", &Self::legacyCheckSprite, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyCheckAnimation", &Self::legacyCheckAnimation, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyEventReceiver", &Self::legacyEventReceiver, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyFunctionName", &Self::legacyFunctionName, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyStartsChecked", &Self::legacyStartsChecked, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("isActive", &Self::isActive, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("get_value", &Self::GetValue, RH::kAccessor)
        .Method("set_value", &Self::SetValue, RH::kAccessor)
        .Method("get_legacyValue", &Self::GetValue, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New("Use 'value' instead"); })
        .Method("set_legacyValue", &Self::SetValue, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New("Use 'value' instead"); })
        .Method("get_hasEnabledCollider", &Self::GetHasEnabledCollider, RH::kAccessor)
        .Method("GetActiveInGroup", &Self::GetActiveInGroup)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnClick", &Self::OnClick, MethodAttributes::Private)
        .Method("Set", &Self::Set);
    ClassBuilder<UIToggledComponents>(game, "", "UIToggledComponents")
        .Field("activate", &UIToggledComponents::activate)
        .Field("deactivate", &UIToggledComponents::deactivate)
        .Field("legacyTarget", &UIToggledComponents::legacyTarget, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyInverse", &UIToggledComponents::legacyInverse, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Constructor<&UIToggledComponents::Ctor>()
        .Method("Awake", &UIToggledComponents::Awake, MethodAttributes::Private)
        .Method("Toggle", &UIToggledComponents::Toggle);
    ClassBuilder<UIToggledObjects>(game, "", "UIToggledObjects")
        .Field("activate", &UIToggledObjects::activate)
        .Field("deactivate", &UIToggledObjects::deactivate)
        .Field("legacyTarget", &UIToggledObjects::legacyTarget, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyInverse", &UIToggledObjects::legacyInverse, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Constructor<&UIToggledObjects::Ctor>()
        .Method("Awake", &UIToggledObjects::Awake, MethodAttributes::Private)
        .Method("Toggle", &UIToggledObjects::Toggle)
        .Method("Set", &UIToggledObjects::Set);
}
} // namespace Oxbel
