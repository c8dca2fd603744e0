/*
 * Starts the tweens of one group on a target when the component's own object gets the event chosen
 * by playOn, and follows them to their end. The handlers lead to Play, which gathers the tweens,
 * counts those it starts in activeCount and adds OnFinished to each. OnFinished counts down and
 * runs the finish list at zero, while Update separately watches the gathered tweens to deactivate
 * the target. A hover out onto a child is held back: the component listens to UICamera::onHover
 * until the pointer leaves the whole subtree.
 */
#include "Scripts/Kits/Oxbel/interaction/UIPlayTween.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr char kTweenFinishedHandler[] = "OnFinished";
// Looked up by name with two parameters in ListenToHover, so it must match the registration and
// the signature of OnHoverElsewhere.
constexpr char kHoverHandler[] = "OnHoverElsewhere";
} // namespace

void UIPlayTween::Ctor()
{
    direction = int32_t(PlayDirection::Forward);
    Collector::StoreReference(&onFinished, EventDelegate::EntryList::New());
}

void UIPlayTween::Awake()
{
    DropLegacyReceiver(this);
}

void UIPlayTween::Start()
{
    started = true;
    // An unset target becomes the component's own object, which from then on can also be
    // deactivated by deactivateAfter. Play has its own fallback for calls made before this.
    if (!IsLive(tweenObject))
        Collector::StoreReference(&tweenObject, GetGameObject());
}

void UIPlayTween::OnEnable()
{
    EnablePlayer(this);
}

void UIPlayTween::OnDisable()
{
    ListenToToggle(*this, "OnToggle", false);
}

void UIPlayTween::Update()
{
    // A non-null list means a play is still being watched; a deactivateAfter of 0 turns the
    // watching off.
    if (deactivateAfter == 0 || tweens == nullptr)
        return;
    bool allEnded = true;
    bool allInDirection = true;
    for (int32_t i = 0; i < tweens->GetLength(); ++i)
    {
        // The array holds every tween found, so destroyed ones and those of other groups are
        // skipped here as in Play. An enabled tween is still running. With deactivateAfter 1, two
        // ended tweens of directions 1 and -1 leave the target active.
        UITweener* tween = (*tweens)[i];
        if (!IsLive(tween) || tween->group != group)
            continue;
        if (tween->GetEnabled())
            allEnded = false;
        else if (int32_t(tween->GetDirection()) != deactivateAfter)
            allInDirection = false;
    }
    if (!allEnded)
        return;
    // Dropped before the deactivation, so that a play started by the target's scripts keeps the
    // list it stores, and so that this end is handled once.
    Collector::StoreReference(&tweens, static_cast<Tarnix::ArrayOf<UITweener*>*>(nullptr));
    if (allInDirection && IsLive(tweenObject))
        OxbelTools::SetActive(tweenObject, false);
}

bool UIPlayTween::IsUnder(TE::GameObject* gameObject)
{
    return IsLive(gameObject) && (gameObject == GetGameObject() || gameObject->GetTransform()->IsChildOf(GetTransform()));
}

void UIPlayTween::ListenToHover(bool listen)
{
    // onHover is a static field of UICamera, so that class is initialised before the field is read
    // and replaced.
    UICamera::StaticClass()->EnsureInitialized();
    auto* handler = static_cast<UICameraBoolHook*>(
        Tarnix::Delegate::Create(UICameraBoolHook::StaticClass(), this, UIPlayTween::StaticClass()->FindOwnMethod(kHoverHandler, 2)));
    // Never twice: a second hover out onto a child replaces the first subscription.
    Tarnix::MulticastDelegate* hooks = Tarnix::MulticastDelegate::Remove(UICamera::onHover, handler);
    if (listen)
        hooks = Tarnix::MulticastDelegate::Combine(hooks, handler);
    Collector::StoreReference(&UICamera::onHover, static_cast<UICameraBoolHook*>(hooks));
}

void UIPlayTween::OnHoverElsewhere(TE::GameObject* hovered, bool)
{
    // A component gone meanwhile only stops listening.
    if (IsLive(this) && IsUnder(hovered))
        return;
    // Unsubscribes before OnHover, so that if OnHover finds the pointer still under this object
    // and listens again, that new subscription stays.
    ListenToHover(false);
    if (IsLive(this))
        OnHover(false);
}

void UIPlayTween::OnHover(bool over)
{
    if (!GetEnabled())
        return;
    if (!PlaysOnHover(playOn, over))
        return;
    if (activated == over)
        return;
    if (over)
    {
        // Only the dual hover trigger keeps a state to undo later. It is set before Play, whose
        // scripts may end this component.
        activated = IsTrigger(playOn, PlayTrigger::OnHoverTrigger);
        Play(true);
    }
    else if (IsUnder(UICamera::GetHoveredObject()))
        ListenToHover(true);
    else
    {
        activated = false;
        Play(false);
    }
}

void UIPlayTween::OnPress(bool pressed)
{
    if (!GetEnabled())
        return;
    if (PlaysOnPress(playOn, pressed))
    {
        // As with hovering, activated becomes true only for the dual trigger, which is what lets
        // OnDragOut play back afterwards.
        activated = pressed && IsTrigger(playOn, PlayTrigger::OnPressTrigger);
        Play(pressed);
    }
}

void UIPlayTween::OnClick()
{
    if (GetEnabled() && IsTrigger(playOn, PlayTrigger::OnClickTrigger))
        Play(true);
}

void UIPlayTween::OnDoubleClick()
{
    if (GetEnabled() && IsTrigger(playOn, PlayTrigger::OnDoubleClickTrigger))
        Play(true);
}

void UIPlayTween::OnSelect(bool selected)
{
    if (!GetEnabled())
        return;
    if (PlaysOnSelect(playOn, selected))
    {
        activated = selected && IsTrigger(playOn, PlayTrigger::OnSelectTrigger);
        Play(selected);
    }
}

void UIPlayTween::OnToggle()
{
    UIToggle* toggle = UIToggle::current;
    if (!GetEnabled() || toggle == nullptr)
        return;
    const bool on = toggle->GetValue();
    if (PlaysOnToggle(playOn, on))
        Play(on);
}

void UIPlayTween::OnDragOver()
{
    // OnHover makes the enabled test and ignores the call when the hover state is already active.
    if (IsTrigger(playOn, PlayTrigger::OnHoverTrigger))
        OnHover(true);
}

void UIPlayTween::OnDragOut()
{
    if (GetEnabled() && activated)
    {
        // Cleared first, so a second drag out does not play back again.
        activated = false;
        Play(false);
    }
}

// Starts the group's tweens on the target. The count begins anew at each call, even when the call
// then returns because the target is inactive and whenInactive is not 1.
void UIPlayTween::Play(bool forward)
{
    activeCount = 0;
    TE::GameObject* target = IsLive(tweenObject) ? tweenObject : GetGameObject();
    if (!target->GetActiveInHierarchy())
    {
        if (whenInactive != 1)
            return;
        OxbelTools::SetActive(target, true);
        // Activation runs the target's scripts.
        if (!IsLive(this) || !IsLive(target))
            return;
    }
    // The list is kept in the field for Update, while the loop below uses the local pointer, as a
    // nested play may replace the field.
    Tarnix::ArrayOf<UITweener*>* found = withChildren ? target->GetComponentsInChildren<UITweener>() : target->GetComponents<UITweener>();
    Collector::StoreReference(&tweens, found);
    if (found == nullptr || found->GetLength() == 0)
    {
        // With nothing to wait for, the deactivation happens at once instead of in Update.
        if (deactivateAfter != 0 && IsLive(tweenObject))
            OxbelTools::SetActive(tweenObject, false);
        return;
    }
    // A negative direction swaps the meaning of forward: with -1, Play(true) runs the tweens
    // backwards. Zero ignores forward and toggles each tween.
    if (direction < 0)
        forward = !forward;
    for (int32_t i = 0; i < found->GetLength(); ++i)
    {
        UITweener* tween = (*found)[i];
        if (!IsLive(tween) || tween->group != group)
            continue;
        // Checked for each tween, since scripts run by an earlier one may have deactivated the
        // target again.
        if (!target->GetActiveInHierarchy())
        {
            OxbelTools::SetActive(target, true);
            if (!IsLive(this) || !IsLive(target) || !IsLive(tween))
                return;
        }
        ++activeCount;
        auto* handler = EventDelegate::New(this, Tarnix::String::New(kTweenFinishedHandler));
        if (direction != 0)
        {
            // restartOnPlay rewinds in any case, restartIfIdle only a tween that is not running;
            // otherwise a running tween goes on from where it is.
            if (restartOnPlay || (restartIfIdle && !tween->GetEnabled()))
            {
                tween->Play(forward);
                tween->Rewind();
            }
            // The handler is added before the Play that starts the tween, so an end reported from
            // within that call would still be heard.
            EventDelegate::Add(tween->onFinished, handler, true);
            tween->Play(forward);
        }
        else
        {
            EventDelegate::Add(tween->onFinished, handler, true);
            tween->Toggle();
        }
        // A tween's sample writes its target, whose scripts may end this component.
        if (!IsLive(this))
            return;
    }
}

void UIPlayTween::OnFinished()
{
    // The count goes down before current is looked at, so an end that arrives during another
    // finish is still counted. With two tweens started, the first end leaves 1 and returns, and
    // the second reaches 0 and runs the finish.
    if (--activeCount != 0 || current != nullptr)
        return;
    RunFinished(this);
}

void RegisterUIPlayTween(Tarnix::Image* game)
{
    using namespace Tarnix;
    // The gathered tweens, the count and the flags belong to a running play, so they are kept out
    // of serialization.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIPlayTween;
    ClassBuilder<Self>(game, "", "UIPlayTween")
        .StaticField("current", &Self::current)
        .Field("tweenObject", &Self::tweenObject)
        .Field("group", &Self::group)
        .Field("playOn", &Self::playOn)
        .Field("direction", &Self::direction)
        .Field("restartOnPlay", &Self::restartOnPlay)
        .Field("restartIfIdle", &Self::restartIfIdle)
        .Field("whenInactive", &Self::whenInactive)
        .Field("deactivateAfter", &Self::deactivateAfter)
        .Field("withChildren", &Self::withChildren)
        .Field("onFinished", &Self::onFinished)
        .Field("legacyReceiver", &Self::legacyReceiver, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyCallback", &Self::legacyCallback, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("tweens", &Self::tweens, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Field("activeCount", &Self::activeCount, kRunTime)
        .Field("activated", &Self::activated, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("OnHover", &Self::OnHover, MethodAttributes::Private)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private)
        .Method("OnClick", &Self::OnClick, MethodAttributes::Private)
        .Method("OnDoubleClick", &Self::OnDoubleClick, MethodAttributes::Private)
        .Method("OnSelect", &Self::OnSelect, MethodAttributes::Private)
        .Method("OnToggle", &Self::OnToggle, MethodAttributes::Private)
        .Method("OnDragOver", &Self::OnDragOver, MethodAttributes::Private)
        .Method("OnDragOut", &Self::OnDragOut, MethodAttributes::Private)
        .Method("Play", static_cast<void (Self::*)()>(&Self::Play))
        .Method("Play", static_cast<void (Self::*)(bool)>(&Self::Play))
        .Method("OnFinished", &Self::OnFinished, MethodAttributes::Private)
        .Method("OnHoverElsewhere", &Self::OnHoverElsewhere, MethodAttributes::Private);
}
} // namespace Oxbel
