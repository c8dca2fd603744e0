/*
 * Scrolls a panel by moving its transform in rounded steps and taking the same amount off its clip
 * offset. Begin sets the target and enables the component, Start caches the panel, scroll view and
 * transform, and Update then calls StepTowardsTarget each frame until the target is reached or
 * Stop ends the run. Start has to come before the first step, which uses the cached transform
 * without a check. Callbacks can destroy the spring, so liveness is tested again after the calls
 * that may run them.
 */
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"

namespace Oxbel
{
using Tarnix::Collector;

void SpringFinished::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void SpringPanel::Ctor()
{
    strength = 10.0f;
}

SpringPanel* SpringPanel::Begin(TE::GameObject* gameObject, TE::Vector3 target, float strength)
{
    auto* spring = gameObject->GetComponent<SpringPanel>();
    if (!IsLive(spring))
        spring = gameObject->AddComponent<SpringPanel>();
    spring->target = target;
    spring->strength = strength;
    // A callback left from an earlier run must not fire for the new target, so callers set theirs
    // after Begin returns.
    Collector::StoreReference(&spring->onFinished, static_cast<SpringFinished*>(nullptr));
    spring->SetEnabled(true);
    return spring;
}

SpringPanel* SpringPanel::Stop(TE::GameObject* gameObject)
{
    auto* spring = gameObject->GetComponent<SpringPanel>();
    if (!IsLive(spring))
        return nullptr;
    // A disabled spring has already finished or been stopped, so its callback is not run a second
    // time.
    if (spring->GetEnabled())
    {
        if (spring->onFinished != nullptr)
            spring->onFinished->Invoke();
        // The callback may have destroyed it.
        if (IsLive(spring))
            spring->SetEnabled(false);
    }
    return IsLive(spring) ? spring : nullptr;
}

void SpringPanel::Start()
{
    Collector::StoreReference(&panel, GetComponent<UIPanel>());
    Collector::StoreReference(&scrollView, ScrollViewOf(GetGameObject()));
    Collector::StoreReference(&cachedTransform, GetTransform());
}

void SpringPanel::Update()
{
    StepTowardsTarget();
}

void SpringPanel::StepTowardsTarget()
{
    // Time since the last actual move, not since the last frame; it goes back to zero only when a
    // position is written.
    accumulatedDelta += UnscaledClock::GetDeltaTime();
    const TE::Vector3 before = cachedTransform->GetLocalPosition();
    TE::Vector3 after = OxbelMath::SpringTowards(before, target, strength, accumulatedDelta);
    bool notify = false;
    // Measured from the position before this step. The limit is squared: 0.01 means 0.1 units, so
    // 9.95 on the way to 10 (0.05 away, 0.0025 squared) lands now.
    if (TE::Vector3::SqrMagnitude(before - target) < 0.01f)
    {
        after = target;
        // Disabled before onFinished runs, so a callback that calls Begin for a new target leaves
        // the spring enabled.
        SetEnabled(false);
        notify = true;
    }
    else
    {
        // Each axis is rounded by itself: from 0, a step to 0.16 gives 0 and no move, while a step
        // to 0.6 gives 1. The landing branch skips this, so a fractional target is still met
        // exactly.
        after = TE::Vector3{TE::Mathf::Round(after.x), TE::Mathf::Round(after.y), TE::Mathf::Round(after.z)};
        // Too small a step for whole units: the time gathers until one is possible.
        if (TE::Vector3::SqrMagnitude(after - before) < 0.01f)
            return;
    }
    accumulatedDelta = 0.0f;
    cachedTransform->SetLocalPosition(after);
    if (IsLive(panel))
    {
        const TE::Vector2 offset = panel->GetClipOffset();
        // Moving the content from y 0 to 1 takes the clip offset from 0 to -1; their sum, and with
        // it the visible area, stays the same.
        panel->SetClipOffset(TE::Vector2{offset.x - (after.x - before.x), offset.y - (after.y - before.y)});
    }
    // The panel's clip callbacks may have destroyed the spring.
    if (!IsLive(this))
        return;
    SyncScrollBars(IsLive(scrollView) ? scrollView : nullptr, false);
    if (notify && onFinished != nullptr)
    {
        // Lets the callback find out which spring called it. Afterwards only the static is
        // written, because the callback may have destroyed this object.
        Collector::StoreReference(&current, this);
        onFinished->Invoke();
        Collector::StoreReference(&current, static_cast<SpringPanel*>(nullptr));
    }
}

void RegisterSpringPanel(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = SpringPanel;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* spring = ClassBuilder<Self>(game, "", "SpringPanel");
    // Nested in the SpringPanel class, so that class has to be created first; the members follow
    // through Extend.
    ClassBuilder<SpringFinished>(spring, "FinishedCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed).Method("Invoke", &SpringFinished::Invoke);
    ClassBuilder<Self>::Extend(spring)
        .StaticField("current", &Self::current)
        .Field("target", &Self::target)
        .Field("strength", &Self::strength)
        .Field("onFinished", &Self::onFinished, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("panel", &Self::panel, kRunTime)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("scrollView", &Self::scrollView, kRunTime)
        .Field("accumulatedDelta", &Self::accumulatedDelta, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Begin", &Self::Begin)
        .Method("Stop", &Self::Stop)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("StepTowardsTarget", &Self::StepTowardsTarget, MethodAttributes::Family | MethodAttributes::Virtual);
}
} // namespace Oxbel
