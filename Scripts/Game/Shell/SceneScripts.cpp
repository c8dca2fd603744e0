/*
 * Moves and scales listed objects as an adjuster wakes, switches on an object's direct children,
 * and returns a pooled object after a timed wait. The timed return runs in steps: OnEnable starts
 * a coroutine by method name, DespawnLater answers with a routine object that holds its owner, and
 * the routine's MoveNext first asks for the wait and then despawns. OnDisable stops the
 * coroutines, so an object disabled during the wait is not returned by them.
 */
#include "Scripts/Game/Shell/SceneScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/ShellUtilities.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
constexpr char kDespawnLater[] = "DespawnLater";

// DespawnLater's routine: one wait, then the despawn.
class DespawnLaterRoutine : public TaskRoutine
{
    TARNIX_CLASS(DespawnLaterRoutine, TaskRoutine)
public:
    bool MoveNext()
    {
        if (state == 0)
        {
            // The state moves on before the wait is handed back, so the next call goes on to the
            // despawn instead of waiting again.
            state = 1;
            return WaitSeconds(owner->delay);
        }
        // The owner may have been destroyed during the wait; its pointer is then still set, so the
        // engine's own test is used rather than a null check.
        if (state == 1 && TE::Object::op_Implicit(owner))
            PoolSpawner::DespawnEffect(owner->cachedTransform);
        return Finish();
    }

    DespawnAfterDelay* owner;
};
} // namespace

void LayoutOverride::Apply()
{
    // A missing target raises even when position and scale would both keep the current layout.
    // Overrides later in the list are then not applied.
    if (target == nullptr)
        Tarnix::Raise(nullptr);
    // Engine vector inequality: a squared distance of at least 1e-10.
    if (localPosition != TE::Vector3{})
        target->SetLocalPosition(localPosition);
    // One number serves all three axes: 2 gives (2, 2, 2).
    if (scale > 0.0f)
        target->SetLocalScale(TE::Vector3{scale, scale, scale});
}

void ApplyOverrides(Tarnix::List<LayoutOverride*>* overrides)
{
    // A null entry is skipped, and the ones after it still apply.
    for (int32_t i = 0; overrides != nullptr && i < overrides->Count(); ++i)
        if (LayoutOverride* entry = (*overrides)[i])
            entry->Apply();
}

void TabletLayoutAdjuster::Awake()
{
    SingletonBase::Awake();
    if (ScreenUtil::IsTabletScreen())
        ApplyOverrides(overrides);
}

void NotchLayoutAdjuster::Awake()
{
    SingletonBase::Awake();
    if (ScreenUtil::IsNotchedScreen())
        ApplyOverrides(overrides);
}

void ChildActivator::Start()
{
    TE::Transform* transform = GetTransform();
    // The count is read again on each pass, since a child's wake can add or remove children.
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        transform->GetChild(i)->GetGameObject()->SetActive(true);
        // A child's wake may have destroyed this object.
        if (!TE::Object::op_Implicit(transform))
            return;
    }
}

void DespawnAfterDelay::OnEnable()
{
    SingletonBase::OnEnable();
    StartCoroutine(Tarnix::String::New(kDespawnLater));
}

void DespawnAfterDelay::OnDisable()
{
    SingletonBase::OnDisable();
    StopAllCoroutines();
}

Tarnix::IEnumerator* DespawnAfterDelay::DespawnLater()
{
    auto* routine = static_cast<DespawnLaterRoutine*>(DespawnLaterRoutine::StaticClass()->NewObject());
    // The reference goes through the collector, which has to know that the routine holds its
    // owner.
    Tarnix::Collector::StoreReference(&routine->owner, this);
    return routine->AsEnumerator();
}

void RegisterSceneScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    ClassBuilder<LayoutOverride>(game, kNamespace, "LayoutOverride", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("target", &LayoutOverride::target)
        .MemberAttribute<MarkerAttribute>()
        .Field("localPosition", &LayoutOverride::localPosition)
        .MemberAttribute<MarkerAttribute>()
        .Field("scale", &LayoutOverride::scale)
        .MemberAttribute<MarkerAttribute>();
    List<LayoutOverride*>::StaticClass();
    ClassBuilder<TabletLayoutAdjuster>(game, kNamespace, "TabletLayoutAdjuster")
        .Field("overrides", &TabletLayoutAdjuster::overrides)
        .MemberAttribute<MarkerAttribute>();
    ClassBuilder<NotchLayoutAdjuster>(game, kNamespace, "NotchLayoutAdjuster")
        .Field("overrides", &NotchLayoutAdjuster::overrides)
        .MemberAttribute<MarkerAttribute>();
    ClassBuilder<ChildActivator>(game, kNamespace, "ChildActivator").Method("Start", &ChildActivator::Start, MethodAttributes::Private);
    // OnEnable and OnDisable are listed because SingletonBase registers only Awake. The coroutine
    // method takes its name from the constant that StartCoroutine is given, so the two cannot
    // drift apart.
    ClassBuilder<DespawnAfterDelay>(game, kNamespace, "DespawnAfterDelay")
        .Field("delay", &DespawnAfterDelay::delay)
        .MemberAttribute<MarkerAttribute>()
        .Method("OnEnable", &DespawnAfterDelay::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &DespawnAfterDelay::OnDisable, MethodAttributes::Private)
        .Method(kDespawnLater, &DespawnAfterDelay::DespawnLater);
    ClassBuilder<DespawnLaterRoutine>(game, kNamespace, "DespawnLaterRoutine", TypeAttributes::NotPublic)
        .Field("owner", &DespawnLaterRoutine::owner, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &DespawnLaterRoutine::MoveNext);
}
} // namespace Game
