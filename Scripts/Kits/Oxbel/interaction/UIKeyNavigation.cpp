/*
 * Moves the hover between enabled stops with the arrow keys and Tab. A key message first goes
 * through TakeFrame, which lets one move through per frame for all stops together. The direction
 * methods then take a set link or let Get search the static list of stops for the best one that
 * way, and the result becomes the hovered object. Centres are compared in screen space where a
 * camera is found. UIButtonKeys turns its older links into the newer ones before it joins the
 * list, and registration hands out three functions for reaching the stops.
 */
#include "Scripts/Kits/Oxbel/interaction/UIKeyNavigation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <cfloat>
#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr int32_t kTab = 9, kUp = 273, kDown = 274, kRight = 275, kLeft = 276;
// The cosine of 45 degrees: a target counts only if it lies within about 45 degrees of the
// direction asked for.
constexpr float kMinimumDot = 0.707f;

UIKeyNavigation* StopAt(int32_t index)
{
    return ItemOf<UIKeyNavigation>(UIKeyNavigation::list, index);
}

TE::Vector3 Minus(TE::Vector3 a, TE::Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(TE::Vector3 a, TE::Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TE::Vector3 Normalized(TE::Vector3 v)
{
    const float length = std::sqrt(Dot(v, v));
    // A vector too short to have a direction becomes zero. Its dot product is then 0, so Get
    // passes over a stop that lies on the same spot.
    return length > 1e-5f ? TE::Vector3{v.x / length, v.y / length, v.z / length} : TE::Vector3{};
}

bool ShiftHeld()
{
    return UICamera::KeyHeld(304) || UICamera::KeyHeld(303);
}

// The links of the event camera: the enabled stops, in the list's order.
int32_t StopCount()
{
    UIKeyNavigation::StaticClass()->EnsureInitialized();
    return UIKeyNavigation::list->size;
}

TE::GameObject* StopObject(int32_t index, int32_t* mode, bool* startsSelected)
{
    // For a dead entry the result is null, and mode and startsSelected keep what the caller had in
    // them.
    UIKeyNavigation* stop = StopAt(index);
    if (!IsLive(stop))
        return nullptr;
    *mode = stop->constraint;
    *startsSelected = stop->selectAtStart;
    return stop->GetGameObject();
}

bool CarriesStop(TE::GameObject* go)
{
    return IsLive(go) && IsLive(go->GetComponent<UIKeyNavigation>());
}
} // namespace

// ---- Stops ----

UIKeyNavigation* UIKeyNavigation::GetCurrent()
{
    TE::GameObject* hovered = UICamera::GetHoveredObject();
    if (!IsLive(hovered))
        return nullptr;
    UIKeyNavigation* stop = hovered->GetComponent<UIKeyNavigation>();
    return IsLive(stop) ? stop : nullptr;
}

bool UIKeyNavigation::IsNavigable(TE::GameObject* go)
{
    if (!IsLive(go) || !go->GetActiveInHierarchy())
        return false;
    // A collider found by ColliderOf decides alone: if it is disabled, a 2D collider on the object
    // is not asked.
    if (TE::Component* collider = ColliderOf(go); IsLive(collider))
        return ColliderEnabled(collider);
    auto* collider2D = go->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

bool UIKeyNavigation::GetIsNavigable()
{
    return GetEnabled() && IsNavigable(GetGameObject());
}

void UIKeyNavigation::OnEnable()
{
    StaticClass()->EnsureInitialized();
    list->Add(AsItem(this));
    // False on the first enabling, when Start is still to come. Later ones call it by name after a
    // moment, so selectAtStart works again each time.
    if (started)
        Invoke(Tarnix::String::New("Start"), 0.001f);
}

void UIKeyNavigation::OnDisable()
{
    StaticClass()->EnsureInitialized();
    list->Remove(AsItem(this));
}

void UIKeyNavigation::Start()
{
    started = true;
    if (selectAtStart && GetIsNavigable())
        UICamera::SetSelectedObject(GetGameObject());
}

// ---- Directions ----

TE::GameObject* UIKeyNavigation::GetLeft()
{
    // A set link wins if its object is navigable. If not, the search steps in, unless the
    // constraint forbids this axis or allows links only.
    if (IsNavigable(onLeft))
        return onLeft;
    if (constraint == int32_t(Constraint::Vertical) || constraint == int32_t(Constraint::Explicit))
        return nullptr;
    // Sideways moves count the vertical offset twice, GetUp and GetDown the horizontal one, which
    // favours stops straight ahead.
    return Get(TE::Vector3{-1, 0, 0}, 1, 2);
}

TE::GameObject* UIKeyNavigation::GetRight()
{
    if (IsNavigable(onRight))
        return onRight;
    if (constraint == int32_t(Constraint::Vertical) || constraint == int32_t(Constraint::Explicit))
        return nullptr;
    return Get(TE::Vector3{1, 0, 0}, 1, 2);
}

TE::GameObject* UIKeyNavigation::GetUp()
{
    if (IsNavigable(onUp))
        return onUp;
    if (constraint == int32_t(Constraint::Horizontal) || constraint == int32_t(Constraint::Explicit))
        return nullptr;
    return Get(TE::Vector3{0, 1, 0}, 2, 1);
}

TE::GameObject* UIKeyNavigation::GetDown()
{
    if (IsNavigable(onDown))
        return onDown;
    if (constraint == int32_t(Constraint::Horizontal) || constraint == int32_t(Constraint::Explicit))
        return nullptr;
    return Get(TE::Vector3{0, -1, 0}, 2, 1);
}

TE::GameObject* UIKeyNavigation::Get(TE::Vector3 direction, float xWeight, float yWeight)
{
    StaticClass()->EnsureInitialized();
    TE::Transform* transform = GetTransform();
    const TE::Vector3 dir = transform->TransformDirection(direction);
    const TE::Vector3 centre = GetCenter(GetGameObject());
    float best = FLT_MAX;
    TE::GameObject* result = nullptr;
    // The list cannot change under the loop: nothing here calls out to scripts.
    for (int32_t i = 0; i < list->size; ++i)
    {
        UIKeyNavigation* candidate = StopAt(i);
        // A stop set to Explicit is not found by searching either; a link has to lead to it.
        if (candidate == this || !IsLive(candidate) || candidate->constraint == int32_t(Constraint::Explicit) || !candidate->GetIsNavigable())
            continue;
        TE::GameObject* go = candidate->GetGameObject();
        if (auto* widget = go->GetComponent<UIWidget>(); IsLive(widget) && widget->GetAlpha() == 0.0f)
            continue;
        TE::Vector3 d = Minus(GetCenter(go), centre);
        // Written as a negated >= so that a result that is not a number is skipped too.
        if (!(Dot(dir, Normalized(d)) >= kMinimumDot))
            continue;
        d = transform->InverseTransformDirection(d);
        d.x *= xWeight;
        d.y *= yWeight;
        // The squared length is enough for comparing. Going right with weights 1 and 2, a stop at
        // offset (100, 0) scores 10,000 and one at (80, 40) scores 6,400 + 6,400 = 12,800, so the
        // first wins although it is farther off.
        const float score = Dot(d, d);
        // Equal scores replace the earlier find, so the later stop in the list wins a tie.
        if (score > best)
            continue;
        result = go;
        best = score;
    }
    return result;
}

TE::Vector3 UIKeyNavigation::GetCenter(TE::GameObject* go)
{
    TE::Vector3 c{};
    auto* widget = go->GetComponent<UIWidget>();
    Tarnix::ArrayOf<TE::Vector3>* corners = IsLive(widget) ? widget->GetWorldCorners() : nullptr;
    if (corners != nullptr && corners->GetLength() >= 3)
    {
        // Corners 0 and 2 lie opposite each other, so their midpoint is the widget's centre,
        // wherever its pivot is.
        const TE::Vector3 a = (*corners)[0], b = (*corners)[2];
        c = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    }
    else
        c = go->GetTransform()->GetPosition();
    UICamera* events = UICamera::FindCameraForLayer(go->GetLayer());
    if (IsLive(events))
        if (TE::Camera* camera = events->GetCachedCamera(); IsLive(camera))
        {
            c = camera->WorldToScreenPoint(c);
            c.z = 0.0f;
        }
    return c;
}

// ---- Notifications ----

bool UIKeyNavigation::TakeFrame()
{
    if (IsPopupListOpen())
        return false;
    const int32_t frame = TE::Time::GetFrameCount();
    // lastFrame is shared by all stops. Once the hover has moved, the newly hovered stop cannot
    // pass the same key on in the same frame.
    if (lastFrame == frame)
        return false;
    lastFrame = frame;
    return true;
}

void UIKeyNavigation::OnNavigate(TE::KeyCode key)
{
    if (!TakeFrame())
        return;
    TE::GameObject* target = nullptr;
    switch (int32_t(key))
    {
    case kUp: target = GetUp(); break;
    case kDown: target = GetDown(); break;
    case kRight: target = GetRight(); break;
    case kLeft: target = GetLeft(); break;
    default: return;
    }
    if (IsLive(target))
        UICamera::SetHoveredObject(target);
}

void UIKeyNavigation::OnKey(TE::KeyCode key)
{
    // The key is tested first, so another key does not use up the frame; OnNavigate takes the
    // frame before looking at the key.
    if (int32_t(key) != kTab || !TakeFrame())
        return;
    // A live onTab goes ahead of the search, with or without shift, and is not tested with
    // IsNavigable.
    TE::GameObject* target = onTab;
    if (!IsLive(target))
    {
        using Step = TE::GameObject* (UIKeyNavigation::*)();
        const bool back = ShiftHeld();
        // The backward order is the forward one reversed; the first direction that finds a live
        // target ends the search.
        const Step forward[] = {&UIKeyNavigation::GetRight, &UIKeyNavigation::GetDown, &UIKeyNavigation::GetUp, &UIKeyNavigation::GetLeft};
        const Step backward[] = {&UIKeyNavigation::GetLeft, &UIKeyNavigation::GetUp, &UIKeyNavigation::GetDown, &UIKeyNavigation::GetRight};
        for (Step step : back ? backward : forward)
            if (target = (this->*step)(); IsLive(target))
                break;
    }
    if (!IsLive(target))
        return;
    UICamera::SetCurrentScheme(InputScheme::Controller);
    // Checked again after the scheme change and after the hover, in case either one led to the
    // target's destruction.
    if (!IsLive(target))
        return;
    UICamera::SetHoveredObject(target);
    if (IsLive(target) && HasTextInput(target))
        UICamera::SetSelectedObject(target);
}

void UIKeyNavigation::OnClick()
{
    if (IsLive(onClick) && onClick->GetActiveInHierarchy())
        UICamera::SetHoveredObject(onClick);
}

void UIKeyNavigation::Cctor()
{
    Collector::StoreReference(&list, NewObjectList<UIKeyNavigation>());
    lastFrame = 0;
}

// ---- The older form ----

void UIButtonKeys::OnEnable()
{
    // Runs before the base puts this stop in the list, so the newer links are filled in by then.
    Upgrade();
    UIKeyNavigation::OnEnable();
}

void UIButtonKeys::Upgrade()
{
    struct Pair
    {
        TE::GameObject** target;
        UIButtonKeys** legacy;
    };
    for (Pair pair : {Pair{&onClick, &legacyOnClick}, Pair{&onLeft, &legacyOnLeft}, Pair{&onRight, &legacyOnRight}, Pair{&onUp, &legacyOnUp},
                      Pair{&onDown, &legacyOnDown}})
    {
        // A newer link already set is kept, and its old partner with it. Otherwise the object is
        // taken over and the old link cleared, so a second enabling finds nothing to do.
        if (IsLive(*pair.target) || !IsLive(*pair.legacy))
            continue;
        Collector::StoreReference(pair.target, (*pair.legacy)->GetGameObject());
        Collector::StoreReference(pair.legacy, static_cast<UIButtonKeys*>(nullptr));
    }
}

void RegisterUIKeyNavigation(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Nav = UIKeyNavigation;
    // "Start" must stay registered under this name, since OnEnable invokes it by name.
    ClassBuilder<Nav>(game, "", "UIKeyNavigation")
        .Field("constraint", &Nav::constraint)
        .Field("onUp", &Nav::onUp)
        .Field("onDown", &Nav::onDown)
        .Field("onLeft", &Nav::onLeft)
        .Field("onRight", &Nav::onRight)
        .Field("onClick", &Nav::onClick)
        .Field("onTab", &Nav::onTab)
        .Field("selectAtStart", &Nav::selectAtStart)
        .Field("started", &Nav::started, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .StaticField("list", &Nav::list)
        .StaticField("lastFrame", &Nav::lastFrame, RH::kPrivateStatic)
        .TypeInitializer<&Nav::Cctor>()
        .Method("get_current", &Nav::GetCurrent, RH::kAccessor)
        .Method("get_isNavigable", &Nav::GetIsNavigable, RH::kAccessor)
        .Method("IsNavigable", RH::Static<bool(TE::GameObject*)>(&Nav::IsNavigable))
        .Method("OnEnable", &Nav::OnEnable, MethodAttributes::Family)
        .Method("OnDisable", &Nav::OnDisable, MethodAttributes::Family)
        .Method("Start", &Nav::Start, MethodAttributes::Family)
        .Method("GetLeft", &Nav::GetLeft)
        .Method("GetRight", &Nav::GetRight)
        .Method("GetUp", &Nav::GetUp)
        .Method("GetDown", &Nav::GetDown)
        .Method("Get", &Nav::Get, MethodAttributes::Family)
        .Method("GetCenter", &Nav::GetCenter, MethodAttributes::Family)
        .Method("OnNavigate", &Nav::OnNavigate, MethodAttributes::Family)
        .Method("OnKey", &Nav::OnKey, MethodAttributes::Family)
        .Method("OnClick", &Nav::OnClick, MethodAttributes::Family);
    ClassBuilder<UIButtonKeys>(game, "", "UIButtonKeys")
        .Field("legacyOnClick", &UIButtonKeys::legacyOnClick)
        .Field("legacyOnUp", &UIButtonKeys::legacyOnUp)
        .Field("legacyOnDown", &UIButtonKeys::legacyOnDown)
        .Field("legacyOnLeft", &UIButtonKeys::legacyOnLeft)
        .Field("legacyOnRight", &UIButtonKeys::legacyOnRight)
        .Method("OnEnable", &UIButtonKeys::OnEnable, MethodAttributes::Family)
        .Method("Upgrade", &UIButtonKeys::Upgrade, MethodAttributes::Family);
    // Indexes for keyNavigationAt run from 0 to the count less 1. Dead entries are counted too, so
    // a caller has to expect null for some of them.
    KitLinks& links = GetKitLinks();
    links.keyNavigationCount = &StopCount;
    links.keyNavigationAt = &StopObject;
    links.hasKeyNavigation = &CarriesStop;
}
} // namespace Oxbel
