/*
 * Moves an object a spring step per Update and snaps it onto the target once it is close enough.
 * Begin finds or adds the component, and Start caches the transform and, on request, the nearest
 * scroll view. Update picks the clock and the space, fixes the stop distance when none is set, and
 * on arrival calls NotifyFinished before disabling the component. Listeners may destroy the
 * spring, so its fields are used after them only when it is still live.
 */
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{

// The scroll view on the object or, going up, its parents.
TE::MonoBehaviour* ScrollViewAbove(TE::Transform* transform)
{
    // Starts at the object itself, so the nearest scroll view wins. The liveness test ends the
    // walk above the root, and at once for a null transform.
    for (TE::Transform* at = transform; IsLive(at); at = at->GetParent())
        if (TE::MonoBehaviour* view = ScrollViewOf(at->GetGameObject()))
            return view;
    return nullptr;
}
} // namespace

void SpringPositionFinished::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void SpringPosition::Ctor()
{
    strength = 10.0f;
}

SpringPosition* SpringPosition::Begin(TE::GameObject* gameObject, TE::Vector3 target, float strength)
{
    auto* spring = gameObject->GetComponent<SpringPosition>();
    if (!IsLive(spring))
        spring = gameObject->AddComponent<SpringPosition>();
    spring->target = target;
    spring->strength = strength;
    // Callers attach their callback after Begin, since any earlier one is dropped here.
    Collector::StoreReference(&spring->onFinished, static_cast<SpringPositionFinished*>(nullptr));
    if (!spring->GetEnabled())
        spring->SetEnabled(true);
    return spring;
}

void SpringPosition::Start()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    // The flag is read here and not on each update, so it has to be set before Start runs to have
    // an effect.
    if (updateScrollView)
        Collector::StoreReference(&scrollView, ScrollViewAbove(cachedTransform));
}

void SpringPosition::Update()
{
    // Covers an update that comes before Start has cached the transform, which the code below uses
    // without a check.
    if (!IsLive(cachedTransform))
        Start();
    const float dt = useUnscaledTime ? UnscaledClock::GetDeltaTime() : TE::Time::GetDeltaTime();
    bool finished = false;
    if (worldSpace)
    {
        const TE::Vector3 position = cachedTransform->GetPosition();
        // Zero means not chosen yet. The value is a squared distance: a start 100 units away gives
        // 10000 * 0.001 = 10, so the spring stops about 3.2 units short and snaps the rest.
        if (threshold == 0.0f)
            threshold = TE::Vector3::SqrMagnitude(position - target) * 0.001f;
        const TE::Vector3 next = OxbelMath::SpringTowards(position, target, strength, dt);
        cachedTransform->SetPosition(next);
        if (threshold >= TE::Vector3::SqrMagnitude(next - target))
        {
            // The spring only closes in on the target, so the last stretch is written exactly.
            cachedTransform->SetPosition(target);
            finished = true;
        }
    }
    else
    {
        const TE::Vector3 position = cachedTransform->GetLocalPosition();
        // Local space uses a share a hundred times smaller: from 100 units away, 10000 * 0.00001 =
        // 0.1, which is a snap from about 0.32 units.
        if (threshold == 0.0f)
            threshold = TE::Vector3::SqrMagnitude(position - target) * 0.00001f;
        const TE::Vector3 next = OxbelMath::SpringTowards(position, target, strength, dt);
        cachedTransform->SetLocalPosition(next);
        if (threshold >= TE::Vector3::SqrMagnitude(next - target))
        {
            cachedTransform->SetLocalPosition(target);
            finished = true;
        }
    }
    if (finished)
    {
        NotifyFinished();
        // The notifications may have destroyed it.
        if (!IsLive(this))
            return;
        SetEnabled(false);
    }
    // Reached on moving frames and on the finishing one, so the scroll bars also follow the final
    // snap. The field stays null unless updateScrollView was set and a scroll view was found.
    if (IsLive(scrollView))
        SyncScrollBars(scrollView, true);
}

void SpringPosition::NotifyFinished()
{
    // Set around both notifications, so the delegate and the message receiver can each read which
    // spring finished.
    Collector::StoreReference(&current, this);
    if (onFinished != nullptr)
        onFinished->Invoke();
    // The delegate has just run and may have destroyed the spring, so this is tested before its
    // fields are read. An empty message name sends nothing, and a receiver without a matching
    // method is not an error.
    if (IsLive(this) && IsLive(finishReceiver) && finishMessage != nullptr && finishMessage->GetLength() > 0)
        finishReceiver->SendMessage(finishMessage, this, TE::SendMessageOptions::DontRequireReceiver);
    // Writes only the static, which is valid even when the spring is gone.
    Collector::StoreReference(&current, static_cast<SpringPosition*>(nullptr));
}

void RegisterSpringPosition(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = SpringPosition;
    // Marks the values that Start and Update work out, as opposed to the settings that are saved
    // with the component.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* spring = ClassBuilder<Self>(game, "", "SpringPosition");
    ClassBuilder<SpringPositionFinished>(spring, "FinishedCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &SpringPositionFinished::Invoke);
    ClassBuilder<Self>::Extend(spring)
        .StaticField("current", &Self::current)
        .Field("target", &Self::target)
        .Field("strength", &Self::strength)
        .Field("worldSpace", &Self::worldSpace)
        .Field("useUnscaledTime", &Self::useUnscaledTime)
        .Field("updateScrollView", &Self::updateScrollView)
        .Field("onFinished", &Self::onFinished, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("finishReceiver", &Self::finishReceiver)
        .Field("finishMessage", &Self::finishMessage)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("threshold", &Self::threshold, kRunTime)
        .Field("scrollView", &Self::scrollView, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Begin", &Self::Begin)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private);
}
} // namespace Oxbel
