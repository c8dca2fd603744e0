/*
 * Holds a bar's position as a raw fraction from 0 to 1 and shows it by filling or cropping a
 * foreground widget and by moving a thumb. Input reaches it through Set and OnPan, while
 * ScreenToValue and LocalToValue turn a point into a fraction. Readers get the position from
 * GetValue, which snaps the raw fraction to steps, and ForceUpdate draws that snapped figure.
 * Changes are announced through onChange, with the static current naming the sending bar while its
 * callbacks run. Nothing is announced or drawn by Set until Start has run, and Start finishes with
 * a full redraw.
 */
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

void DragFinishedCallback::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

// The Collider2D is looked up only when ColliderOf finds nothing live, so an object with both
// kinds has just the first one switched. The object itself must be valid, as it is used here
// without a check.
void SetColliderByAlpha(TE::GameObject* gameObject, bool visible)
{
    if (TE::Component* collider = ColliderOf(gameObject); IsLive(collider))
        SetColliderEnabled(collider, visible);
    else if (auto* collider2D = gameObject->GetComponent<TE::Collider2D>(); IsLive(collider2D))
        collider2D->SetEnabled(visible);
}

bool HasAnyCollider(TE::GameObject* gameObject)
{
    return IsLive(gameObject) && (IsLive(ColliderOf(gameObject)) || IsLive(gameObject->GetComponent<TE::Collider2D>()));
}

void UIProgressBar::Ctor()
{
    // A new bar starts full, and it gets its own onChange list so listeners have something to be
    // added to.
    storedValue = 1.0f;
    Collector::StoreReference(&onChange, EventDelegate::EntryList::New());
}

TE::Transform* UIProgressBar::GetCachedTransform()
{
    if (!IsLive(transformCache))
        Collector::StoreReference(&transformCache, GetTransform());
    return transformCache;
}

TE::Camera* UIProgressBar::GetCachedCamera()
{
    // The layer is read only when the cache is empty or its camera has been destroyed. Moving the
    // object to another layer later keeps the old camera for as long as that camera lives.
    if (!IsLive(cameraCache))
        Collector::StoreReference(&cameraCache, OxbelTools::FindCameraForLayer(GetGameObject()->GetLayer()));
    return cameraCache;
}

void UIProgressBar::SetForeground(UIWidget* value)
{
    if (foreground == value)
        return;
    Collector::StoreReference(&foreground, value);
    // Only marks the bar, so swapping several widgets before the next Update costs a single
    // redraw.
    isDirty = true;
}

void UIProgressBar::SetBackground(UIWidget* value)
{
    if (background == value)
        return;
    Collector::StoreReference(&background, value);
    isDirty = true;
}

void UIProgressBar::SetFillDirection(int32_t value)
{
    if (fillDirection == value)
        return;
    fillDirection = value;
    // Before Start there is no need to draw, because Start ends with ForceUpdate and picks up the
    // new direction then.
    if (started)
        ForceUpdate();
}

bool UIProgressBar::GetIsInverted()
{
    return fillDirection == int32_t(FillDirection::RightToLeft) || fillDirection == int32_t(FillDirection::TopToBottom);
}

float UIProgressBar::GetValue()
{
    // Stored data may hold any count: more than 21 positions is 21 (as OnValidate bounds it).
    const int32_t steps = std::min(stepCount, kMaxSteps);
    // Counts of 0 and 1 mean a continuous bar, and the test also keeps steps - 1 from being a zero
    // divisor. With 5 steps a stored 0.3 becomes 0.3 * 4 = 1.2, rounds to 1 and is returned as
    // 0.25.
    if (steps > 1)
        return float(TE::Mathf::RoundToInt(storedValue * float(steps - 1))) / float(steps - 1);
    return storedValue;
}

float UIProgressBar::GetAlpha()
{
    if (IsLive(foreground))
        return foreground->GetAlpha();
    if (IsLive(background))
        return background->GetAlpha();
    return 1.0f;
}

void UIProgressBar::SetAlpha(float value)
{
    const bool visible = value > 0.001f;
    if (IsLive(foreground))
    {
        foreground->SetAlpha(value);
        SetColliderByAlpha(foreground->GetGameObject(), visible);
    }
    if (IsLive(background))
    {
        background->SetAlpha(value);
        SetColliderByAlpha(background->GetGameObject(), visible);
    }
    if (IsLive(thumb))
    {
        // The thumb is held as a Transform, so its widget has to be looked up. A thumb without a
        // UIWidget keeps both its look and its collider state.
        if (auto* widget = thumb->GetComponent<UIWidget>(); IsLive(widget))
        {
            widget->SetAlpha(value);
            SetColliderByAlpha(widget->GetGameObject(), visible);
        }
    }
}

bool UIProgressBar::GetIsActiveAndEnabled()
{
    return GetEnabled() && GetGameObject()->GetActiveInHierarchy();
}

void UIProgressBar::NotifyChange()
{
    // A non-null current means some bar's callbacks are already running. The notification is then
    // dropped, not nested, which differs from Set, where the previous sender is saved and
    // restored.
    if (current != nullptr || onChange == nullptr)
        return;
    Collector::StoreReference(&current, this);
    EventDelegate::Execute(onChange);
    Collector::StoreReference(&current, static_cast<UIProgressBar*>(nullptr));
}

void UIProgressBar::Set(float value, bool notify)
{
    // NaN is no position on the bar.
    value = std::isnan(value) ? 0.0f : TE::Mathf::Clamp01(value);
    if (value == storedValue)
        return;
    const float before = GetValue();
    storedValue = value;
    // The raw value is kept even when nothing is announced. With 5 steps, going from 0.30 to 0.35
    // gives 0.25 both times, so callbacks and redraw are skipped, yet the next small move starts
    // from 0.35.
    if (!started || before == GetValue())
        return;
    if (notify && GetIsActiveAndEnabled() && EventDelegate::IsValid(onChange))
    {
        // A callback may call Set on another bar. Restoring the outer sender, instead of clearing
        // it, lets the remaining outer callbacks still see the right current.
        UIProgressBar* previous = current;
        Collector::StoreReference(&current, this);
        EventDelegate::Execute(onChange);
        Collector::StoreReference(&current, previous);
        // A callback may have destroyed the bar.
        if (!IsLive(this))
            return;
    }
    // Drawing comes after the callbacks, so the picture shows whatever value they left behind.
    ForceUpdate();
}

void UIProgressBar::Start()
{
    if (started)
        return;
    // Set before the hooks run, so that a Set call made inside Upgrade or OnStart already
    // announces and draws.
    started = true;
    Upgrade();
    if (TE::Application::GetIsPlaying())
    {
        if (IsLive(background))
            background->autoResizeBoxCollider = true;
        OnStart();
        if (!IsLive(this))
            return;
        // Listeners receive the initial value here although nothing has changed yet. OnStart and
        // the callbacks can each destroy the bar, hence a liveness check after both.
        NotifyChange();
        if (!IsLive(this))
            return;
    }
    ForceUpdate();
}

void UIProgressBar::Update()
{
    if (isDirty)
        ForceUpdate();
}

void UIProgressBar::OnValidate()
{
    const bool active = GetIsActiveAndEnabled();
    if (active)
    {
        Upgrade();
        isDirty = true;
    }
    // Limits apply to inactive bars too, and they come after Upgrade so that anything it writes is
    // bounded before the redraw.
    storedValue = std::isnan(storedValue) ? 0.0f : TE::Mathf::Clamp01(storedValue);
    stepCount = std::clamp(stepCount, 0, kMaxSteps);
    if (active)
        ForceUpdate();
}

void UIProgressBar::ForceUpdate()
{
    // Cleared before drawing, so a mark set while the drawing runs survives until the next Update.
    isDirty = false;
    bool turnOff = false;
    const float value = GetValue();
    const bool horizontal = GetIsHorizontal(), inverted = GetIsInverted();
    if (IsLive(foreground))
    {
        auto* sprite = UIBasicSprite::StaticClass()->IsAssignableFrom(foreground->GetClass()) ? static_cast<UIBasicSprite*>(foreground) : nullptr;
        if (sprite != nullptr && sprite->GetType() == int32_t(SpriteType::Filled))
        {
            const int32_t direction = sprite->GetFillDirection();
            // Only the two straight fill directions are overwritten to match the bar. A sprite
            // with another fill direction keeps it and just receives the amount.
            if (direction == int32_t(Oxbel::FillDirection::Horizontal) || direction == int32_t(Oxbel::FillDirection::Vertical))
            {
                sprite->SetFillDirection(int32_t(horizontal ? Oxbel::FillDirection::Horizontal : Oxbel::FillDirection::Vertical));
                sprite->SetInvert(inverted);
            }
            sprite->SetFillAmount(value);
        }
        else
        {
            // The region is given as left, bottom, right and top fractions. At 0.25 a
            // left-to-right bar shows 0 to 0.25 of the width, and a right-to-left one shows 0.75
            // to 1.
            if (horizontal)
                foreground->SetDrawRegion(inverted ? TE::Vector4{1.0f - value, 0, 1, 1} : TE::Vector4{0, 0, value, 1});
            else
                foreground->SetDrawRegion(inverted ? TE::Vector4{0, 1.0f - value, 1, 1} : TE::Vector4{0, 0, 1, value});
            // Undoes the switch-off from an earlier near-zero draw. Hiding is put off to the end
            // of the method, after the thumb has been placed from this widget's corners.
            foreground->SetEnabled(true);
            turnOff = value < 0.001f;
        }
    }
    if (IsLive(thumb) && (IsLive(foreground) || IsLive(background)))
    {
        UIWidget* widget = IsLive(foreground) ? foreground : background;
        Tarnix::ArrayOf<TE::Vector3>* local = widget->GetLocalCorners();
        // Works on a copy, so the border insets below do not change the widget's own array. The
        // insets show the corner order: bottom left, top left, top right, bottom right.
        TE::Vector3 c[4] = {(*local)[0], (*local)[1], (*local)[2], (*local)[3]};
        const TE::Vector4 border = widget->GetBorder();
        c[0].x += border.x;
        c[1].x += border.x;
        c[2].x -= border.z;
        c[3].x -= border.z;
        c[0].y += border.y;
        c[3].y += border.y;
        c[1].y -= border.w;
        c[2].y -= border.w;
        TE::Transform* t = widget->GetTransform();
        for (TE::Vector3& corner : c)
            corner = t->TransformPoint(corner);
        // The thumb travels between the midpoints of two opposite edges, a being left or bottom
        // and b right or top. An inverted bar at 0.25 puts it at 0.75 of the way from a, level
        // with the edge of the visible fill.
        const TE::Vector3 a = horizontal ? TE::Vector3::Lerp(c[0], c[1], 0.5f) : TE::Vector3::Lerp(c[0], c[3], 0.5f);
        const TE::Vector3 b = horizontal ? TE::Vector3::Lerp(c[2], c[3], 0.5f) : TE::Vector3::Lerp(c[1], c[2], 0.5f);
        SetThumbPosition(TE::Vector3::Lerp(a, b, inverted ? 1.0f - value : value));
    }
    if (turnOff && IsLive(foreground))
        foreground->SetEnabled(false);
}

// Needs a live thumb, which ForceUpdate checks before calling.
void UIProgressBar::SetThumbPosition(TE::Vector3 worldPoint)
{
    if (TE::Transform* parent = thumb->GetParent(); IsLive(parent))
    {
        TE::Vector3 p = parent->InverseTransformPoint(worldPoint);
        // Under a parent the thumb lands on whole local units with z at 0, so 10.4 becomes 10. The
        // distance test then avoids rewriting a position that has not really moved.
        p = TE::Vector3{TE::Mathf::Round(p.x), TE::Mathf::Round(p.y), 0.0f};
        if (TE::Vector3::Magnitude(thumb->GetLocalPosition() - p) > 0.001f)
            thumb->SetLocalPosition(p);
    }
    else if (TE::Vector3::Magnitude(thumb->GetPosition() - worldPoint) > 0.00001f)
    {
        thumb->SetPosition(worldPoint);
    }
}

// Casts a ray from the camera onto the plane the bar lies in and passes the hit, in the bar's
// local space, to LocalToValue. Without a camera or a hit it returns the present value, so the bar
// stays put.
float UIProgressBar::ScreenToValue(TE::Vector2 screenPoint)
{
    TE::Transform* t = GetCachedTransform();
    TE::Camera* camera = GetCachedCamera();
    if (!IsLive(camera))
        return GetValue();
    const TE::Plane plane = TE::Plane::FromNormalAndPoint(t->GetRotation() * TE::Vector3{0, 0, -1}, t->GetPosition());
    const TE::Ray ray = camera->ScreenPointToRay(TE::Vector3{screenPoint.x, screenPoint.y, 0});
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance))
        return GetValue();
    const TE::Vector3 local = t->InverseTransformPoint(ray.GetPoint(distance));
    return LocalToValue(TE::Vector2{local.x, local.y});
}

float UIProgressBar::LocalToValue(TE::Vector2 localPoint)
{
    if (!IsLive(foreground))
        return GetValue();
    Tarnix::ArrayOf<TE::Vector3>* corners = foreground->GetLocalCorners();
    const TE::Vector3 c0 = (*corners)[0], c2 = (*corners)[2];
    const TE::Vector3 size = c2 - c0;
    // With corners at x = -100 and 100, a point at x = 50 gives 150 / 200 = 0.75, or 0.25 when
    // inverted. Points beyond the corners fall outside 0 to 1, and the limiting is left to Set.
    const float d = GetIsHorizontal() ? (localPoint.x - c0.x) / size.x : (localPoint.y - c0.y) / size.y;
    return GetIsInverted() ? 1.0f - d : d;
}

void UIProgressBar::OnPan(TE::Vector2 delta)
{
    if (!GetEnabled())
        return;
    // Starts from the raw value, not GetValue, so small pans add up across steps. With 5 steps,
    // three pans of 0.05 from 0.25 reach 0.40, which snaps to 0.5; starting from the snapped
    // value, each would fall back to 0.25.
    float next = storedValue;
    switch (FillDirection(fillDirection))
    {
    case FillDirection::LeftToRight: next = storedValue + delta.x; break;
    case FillDirection::RightToLeft: next = storedValue - delta.x; break;
    case FillDirection::BottomToTop: next = storedValue + delta.y; break;
    case FillDirection::TopToBottom: next = storedValue - delta.y; break;
    }
    next = TE::Mathf::Clamp01(next);
    Set(next, true);
    // The pan's own result is written back even if a callback moved the value during Set, so the
    // next pan continues from the gesture. The check is needed because such a callback may have
    // destroyed the bar.
    if (IsLive(this))
        storedValue = next;
}

void RegisterUIProgressBar(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIProgressBar;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // State that must not be saved. A stored true in started, for example, would make Start return
    // at once after loading.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* bar = ClassBuilder<Self>(game, "", "UIProgressBar");
    // The nested delegate type takes bar as its owner, so the class is created first and its
    // members are added afterwards through Extend.
    ClassBuilder<DragFinishedCallback>(bar, "DragFinishedCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &DragFinishedCallback::Invoke);
    ClassBuilder<Self>::Extend(bar)
        .StaticField("current", &Self::current)
        .Field("onDragFinished", &Self::onDragFinished, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("thumb", &Self::thumb)
        .Field("background", &Self::background, kStored).MemberAttribute<TE::SerializeField>()
        .Field("foreground", &Self::foreground, kStored).MemberAttribute<TE::SerializeField>()
        .Field("storedValue", &Self::storedValue, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fillDirection", &Self::fillDirection, kStored).MemberAttribute<TE::SerializeField>()
        .Field("started", &Self::started, kRunTime)
        .Field("transformCache", &Self::transformCache, kRunTime)
        .Field("isDirty", &Self::isDirty, kRunTime)
        .Field("cameraCache", &Self::cameraCache, kRunTime)
        .Field("dragOffset", &Self::dragOffset, kRunTime)
        .Field("stepCount", &Self::stepCount)
        .Field("onChange", &Self::onChange)
        .Constructor<&Self::Ctor>()
        .Method("get_cachedTransform", &Self::GetCachedTransform, RH::kAccessor)
        .Method("get_cachedCamera", &Self::GetCachedCamera, RH::kAccessor)
        .Method("get_foreground", &Self::GetForeground, RH::kAccessor)
        .Method("set_foreground", &Self::SetForeground, RH::kAccessor)
        .Method("get_background", &Self::GetBackground, RH::kAccessor)
        .Method("set_background", &Self::SetBackground, RH::kAccessor)
        .Method("get_fillDirection", &Self::GetFillDirection, RH::kAccessor)
        .Method("set_fillDirection", &Self::SetFillDirection, RH::kAccessor)
        .Method("get_value", &Self::GetValue, RH::kAccessor)
        .Method("set_value", &Self::SetValue, RH::kAccessor)
        .Method("get_alpha", &Self::GetAlpha, RH::kAccessor)
        .Method("set_alpha", &Self::SetAlpha, RH::kAccessor)
        .Method("get_isHorizontal", &Self::GetIsHorizontal, RH::kAccessor)
        .Method("get_isInverted", &Self::GetIsInverted, RH::kAccessor)
        .Method("Set", &Self::Set)
        .Method("ScreenToValue", &Self::ScreenToValue)
        .Method("SetThumbPosition", &Self::SetThumbPosition)
        .Method("Upgrade", &Self::Upgrade, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnStart", &Self::OnStart, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("LocalToValue", &Self::LocalToValue, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("ForceUpdate", &Self::ForceUpdate, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("OnPan", &Self::OnPan, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("Update", &Self::Update, MethodAttributes::Family)
        .Method("OnValidate", &Self::OnValidate, MethodAttributes::Family);
    // Lets other kit code read the snapped value of the bar whose callbacks are running. With no
    // live sender it returns false and leaves the argument untouched.
    GetKitLinks().currentProgressValue = [](float& value) {
        if (!IsLive(Self::current))
            return false;
        value = Self::current->GetValue();
        return true;
    };
}
} // namespace Oxbel
