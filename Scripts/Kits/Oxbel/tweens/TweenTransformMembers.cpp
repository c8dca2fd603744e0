/*
 * Moves an object's scale or position between two values, and asks the table above a scaled object
 * to lay itself out again. Begin takes the tweener from the base, records the current value as the
 * start, stores the end, and shows that end at once for an instant duration. Afterwards each
 * ApplyFactor call interpolates and hands the result to SetValue, which writes the transform or,
 * for an anchored widget in local space, moves the rect together with its anchors. The transform
 * and table are looked up when first needed and again when the kept one is no longer live.
 */
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// The factor is not clamped, so easing curves may pass either end: from 2 to 3 at 1.5 gives 3.5.
// At 0 and 1 the weights are exactly 1 and 0, so finite ends are met without rounding.
TE::Vector3 Open(TE::Vector3 from, TE::Vector3 to, float f)
{
    return from * (1.0f - f) + to * f;
}
} // namespace

// Both references are the calling tweener's own fields. The table found is kept there for later
// steps, and the flag is cleared there when no table exists, so the search is not repeated on each
// step. While the flag stays set, each call repositions the table.
void RequestTableUpdate(TE::GameObject* gameObject, bool& updateTable, TE::MonoBehaviour*& table)
{
    if (!updateTable)
        return;
    if (!IsLive(table))
    {
        Collector::StoreReference(&table, TableAbove(gameObject));
        if (!IsLive(table))
        {
            updateTable = false;
            return;
        }
    }
    RepositionTable(table);
}

// ---- Scale ----

void TweenScale::Ctor()
{
    UITweener::Ctor();
    // Both ends start at 1, so a tween whose values were not set holds the object at its normal
    // scale and does not shrink it to 0.
    from = to = TE::Vector3{1, 1, 1};
}

TE::Vector3 TweenScale::GetValue()
{
    // The transform may be unset, or may have been destroyed since the last call, so it is checked
    // before each use.
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    return cachedTransform->GetLocalScale();
}

void TweenScale::SetValue(TE::Vector3 value)
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    cachedTransform->SetLocalScale(value);
}

void TweenScale::ApplyFactor(float f, bool)
{
    SetValue(Open(from, to, f));
    // The table is asked only after the new scale is in place, and only if this tweener is still
    // live, since GetGameObject is called on it.
    if (IsLive(this))
        RequestTableUpdate(GetGameObject(), updateTable, table);
}

TweenScale* TweenScale::Begin(TE::GameObject* gameObject, float duration, TE::Vector3 scale)
{
    auto* tween = UITweener::Begin<TweenScale>(gameObject, duration);
    // No tweener could be had, so the caller gets null and has to check for it.
    if (tween == nullptr)
        return nullptr;
    // The start must be read before EndAtOnceIfInstant, which for a duration of 0 writes the end
    // value; read afterwards, it would equal the end.
    tween->from = tween->GetValue();
    tween->to = scale;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

// ---- Position ----

void TweenPosition::Awake()
{
    // Looked up once, here. An object without a rect, or one that gets its rect later, is moved
    // through its transform alone.
    Collector::StoreReference(&rect, GetComponent<UIRectBase>());
}

TE::Vector3 TweenPosition::GetValue()
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    return worldSpace ? cachedTransform->GetPosition() : cachedTransform->GetLocalPosition();
}

void TweenPosition::SetValue(TE::Vector3 value)
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    // An anchored widget is moved by the difference from where it stands, because its anchors
    // would undo a position written to the transform. From x 5 to a value of 15 the rect moves by
    // 10. Only x and y are passed on, so z stays as it is. In world space the transform is written
    // directly, anchored or not.
    if (IsLive(rect) && rect->GetIsAnchored() && !worldSpace)
    {
        const TE::Vector3 at = cachedTransform->GetLocalPosition();
        OxbelMath::MoveRect(rect, value.x - at.x, value.y - at.y);
    }
    else if (worldSpace)
        cachedTransform->SetPosition(value);
    else
        cachedTransform->SetLocalPosition(value);
}

void TweenPosition::ApplyFactor(float f, bool)
{
    SetValue(Open(from, to, f));
}

TweenPosition* TweenPosition::Begin(TE::GameObject* gameObject, float duration, TE::Vector3 position)
{
    // This overload leaves worldSpace alone, so the start is read, and the end understood, in the
    // space the tweener is already set to.
    auto* tween = UITweener::Begin<TweenPosition>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    tween->from = tween->GetValue();
    tween->to = position;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

TweenPosition* TweenPosition::Begin(TE::GameObject* gameObject, float duration, TE::Vector3 position, bool worldSpace)
{
    auto* tween = UITweener::Begin<TweenPosition>(gameObject, duration);
    if (tween == nullptr)
        return nullptr;
    // The space must be chosen before GetValue runs, since GetValue reads the world or the local
    // position by this flag. In the other order, from and to could belong to different spaces.
    tween->worldSpace = worldSpace;
    tween->from = tween->GetValue();
    tween->to = position;
    tween->EndAtOnceIfInstant(duration);
    return tween;
}

void RegisterTweenTransformMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // For the fields that are looked up while running: they are registered as private and kept out
    // of serialized data, unlike from, to and the flags.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<TweenScale>(game, "", "TweenScale")
        .Field("from", &TweenScale::from)
        .Field("to", &TweenScale::to)
        .Field("updateTable", &TweenScale::updateTable)
        .Field("cachedTransform", &TweenScale::cachedTransform, kRunTime)
        .Field("table", &TweenScale::table, kRunTime)
        .Constructor<&TweenScale::Ctor>()
        .Method("get_value", &TweenScale::GetValue, RH::kAccessor)
        .Method("set_value", &TweenScale::SetValue, RH::kAccessor)
        .Method("CaptureFrom", &TweenScale::CaptureFrom)
        .Method("CaptureTo", &TweenScale::CaptureTo)
        .Method("AssumeFrom", &TweenScale::AssumeFrom)
        .Method("AssumeTo", &TweenScale::AssumeTo)
        .Method("Begin", &TweenScale::Begin);
    // Begin has two overloads here, so each registration spells out its full signature to pick
    // one; the bare name would be ambiguous.
    ClassBuilder<TweenPosition>(game, "", "TweenPosition")
        .Field("from", &TweenPosition::from)
        .Field("to", &TweenPosition::to)
        .Field("worldSpace", &TweenPosition::worldSpace)
        .Field("cachedTransform", &TweenPosition::cachedTransform, kRunTime)
        .Field("rect", &TweenPosition::rect, kRunTime)
        .Constructor<&TweenPosition::Ctor>()
        .Method("Awake", &TweenPosition::Awake, MethodAttributes::Private)
        .Method("get_value", &TweenPosition::GetValue, RH::kAccessor)
        .Method("set_value", &TweenPosition::SetValue, RH::kAccessor)
        .Method("CaptureFrom", &TweenPosition::CaptureFrom)
        .Method("CaptureTo", &TweenPosition::CaptureTo)
        .Method("AssumeFrom", &TweenPosition::AssumeFrom)
        .Method("AssumeTo", &TweenPosition::AssumeTo)
        .Method("Begin", RH::Static<TweenPosition*(TE::GameObject*, float, TE::Vector3)>(&TweenPosition::Begin))
        .Method("Begin", RH::Static<TweenPosition*(TE::GameObject*, float, TE::Vector3, bool)>(&TweenPosition::Begin));
}
} // namespace Oxbel
