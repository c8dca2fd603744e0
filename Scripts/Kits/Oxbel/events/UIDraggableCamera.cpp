/*
 * Moves a camera against the pointer's drag and lets it glide on, while holding its view over the
 * widgets under boundsRoot. Widgets carry UIDragCamera, which passes their messages to Press, Drag
 * and Scroll. Drag moves the camera directly and builds momentum, Scroll only stores an amount,
 * and Update turns both into movement once the pointer is up. Press must come before Drag, because
 * it measures the bounds that the drag is constrained by. Corrections go through
 * ConstrainToBounds, which either shifts the camera at once or starts a spring.
 */
#include "Scripts/Kits/Oxbel/events/UIDraggableCamera.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIDragObject.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kNoBoundsRoot = " has no bounds root: the camera has nothing to stay over and turns itself off";

// Zero counts as positive, so this never returns 0. From rest, a negative wheel step therefore
// looks like a reversal, which only resets an amount that is already 0.
float ScrollSign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}
} // namespace

void UIDraggableCamera::Ctor()
{
    dragScale = TE::Vector2{1, 1};
    dragEffect = int32_t(UIDragObject::DragEffect::MomentumAndSpring);
    ignoreFirstDrag = true;
    momentumStrength = 35.0f;
}

void UIDraggableCamera::Awake()
{
    auto* camera = GetComponent<TE::Camera>();
    Collector::StoreReference(&cameraComponent, IsLive(camera) ? camera : nullptr);
    Collector::StoreReference(&cachedTransform, GetTransform());
    auto* root = OxbelTools::FindInParents<UIRoot>(cachedTransform);
    Collector::StoreReference(&uiRoot, IsLive(root) ? root : nullptr);
    // Turning itself off also stops the input, since UIDragCamera forwards only to an enabled
    // camera.
    if (IsLive(boundsRoot))
        return;
    const std::string text = Tarnix::Utf8Of(OxbelTools::GetHierarchyPath(GetGameObject())) + kNoBoundsRoot;
    TE::Debug::LogError(Tarnix::String::New(text.c_str()), this);
    SetEnabled(false);
}

// An active spring would keep pulling the camera to its old goal, against the drag or the
// momentum.
void UIDraggableCamera::StopSpring()
{
    if (auto* spring = GetComponent<SpringPosition>(); IsLive(spring))
        spring->SetEnabled(false);
}

// Gives the world-space correction, which callers subtract from the camera's position. It uses the
// bounds stored by the last Press or Update and doesn't measure them itself, so stale bounds give
// a stale answer. Without a root, children or a camera the result is zero, meaning nothing to
// correct.
TE::Vector3 UIDraggableCamera::CalculateConstrainOffset()
{
    if (!IsLive(boundsRoot) || boundsRoot->GetChildCount() == 0 || !IsLive(cameraComponent))
        return TE::Vector3{0, 0, 0};
    const TE::Rect view = cameraComponent->GetRect();
    const TE::Vector2 screen = OxbelTools::GetScreenSize();
    // The camera's rect is a fraction of the screen, so it is scaled to pixels first. A rect with
    // x 0.5, y 0, width 0.5 and height 1 on a 1000 by 600 screen gives the corners (500, 0) and
    // (1000, 600).
    const TE::Vector3 low = cameraComponent->ScreenToWorldPoint(TE::Vector3{view.x * screen.x, view.y * screen.y, 0});
    const TE::Vector3 high = cameraComponent->ScreenToWorldPoint(TE::Vector3{(view.x + view.width) * screen.x, (view.y + view.height) * screen.y, 0});
    const TE::Vector3 min = bounds.GetMin(), max = bounds.GetMax();
    const TE::Vector2 offset = OxbelMath::ConstrainRect(TE::Vector2{min.x, min.y}, TE::Vector2{max.x, max.y}, TE::Vector2{low.x, low.y}, TE::Vector2{high.x, high.y});
    return TE::Vector3{offset.x, offset.y, 0};
}

bool UIDraggableCamera::ConstrainToBounds(bool immediate)
{
    if (!IsLive(cachedTransform) || !IsLive(boundsRoot))
        return false;
    const TE::Vector3 offset = CalculateConstrainOffset();
    // An exact zero means the view already fits. Callers rely on this false to keep momentum or to
    // stop a leftover spring.
    if (TE::Vector3::SqrMagnitude(offset) == 0.0f)
        return false;
    if (immediate)
    {
        cachedTransform->SetPosition(cachedTransform->GetPosition() - offset);
        return true;
    }
    SpringPosition* spring = SpringPosition::Begin(GetGameObject(), cachedTransform->GetPosition() - offset, 13.0f);
    spring->useUnscaledTime = true;
    // The goal is built from GetPosition, a world position, so the spring has to work in world
    // space as well.
    spring->worldSpace = true;
    return true;
}

void UIDraggableCamera::Press(bool pressed)
{
    // Reset ahead of the root check, so each press has its own first drag to ignore.
    if (pressed)
        dragStarted = false;
    if (!IsLive(boundsRoot))
        return;
    isPressed = pressed;
    if (pressed)
    {
        // Measured once per press. Widgets that move while the pointer is down don't affect the
        // clamping until the next press or gliding frame.
        bounds = OxbelMath::CalculateAbsoluteWidgetBounds(boundsRoot);
        momentum = TE::Vector2{0, 0};
        scrollAmount = 0.0f;
        StopSpring();
    }
    else if (dragEffect == int32_t(UIDragObject::DragEffect::MomentumAndSpring))
    {
        ConstrainToBounds(false);
    }
}

void UIDraggableCamera::Drag(TE::Vector2 delta)
{
    // The first drag message of a press only marks the start and its delta is dropped, so the
    // camera doesn't jump by the distance covered before the drag began.
    if (ignoreFirstDrag && !dragStarted)
    {
        dragStarted = true;
        return;
    }
    if (PointerState* pointer = UICamera::currentPointer; pointer != nullptr)
        pointer->clickMode = int32_t(ClickMode::IfNotMoved);
    // The delta arrives in pixels but is added to a local position, so it is converted to the
    // root's units first.
    if (IsLive(uiRoot))
        delta = delta * uiRoot->GetUnitsPerPixel();
    // The sign is flipped so the content seems to follow the pointer. With 1.5 units per pixel and
    // a dragScale of 1, dragging 10 pixels right moves the camera 15 units left.
    const TE::Vector2 offset = TE::Vector2::Scale(delta, TE::Vector2{-dragScale.x, -dragScale.y});
    const TE::Vector3 p = cachedTransform->GetLocalPosition();
    cachedTransform->SetLocalPosition(TE::Vector3{p.x + offset.x, p.y + offset.y, p.z});
    // This adds 0.67 of the scaled offset to the momentum. At strength 35, an offset of -15 gives
    // -15 * 0.35 = -5.25, so momentum goes from 0 to about -3.52.
    momentum = TE::Vector2::Lerp(momentum, momentum + offset * (0.01f * momentumStrength), 0.67f);
    // Outside the spring mode the view is clamped at once, and momentum is dropped so it doesn't
    // push against the edge after release.
    if (dragEffect != int32_t(UIDragObject::DragEffect::MomentumAndSpring) && ConstrainToBounds(true))
    {
        momentum = TE::Vector2{0, 0};
        scrollAmount = 0.0f;
    }
}

void UIDraggableCamera::Scroll(float delta)
{
    if (!GetEnabled() || !GetGameObject()->GetActiveInHierarchy())
        return;
    // A reversed wheel takes effect at once instead of first working off the old amount. With
    // scrollFactor 1, a stored 0.3 followed by -0.1 becomes -0.1, not 0.2.
    if (ScrollSign(scrollAmount) != ScrollSign(delta))
        scrollAmount = 0.0f;
    scrollAmount += delta * scrollFactor;
}

void UIDraggableCamera::Update()
{
    const float dt = UnscaledClock::GetDeltaTime();
    // While pressed, the drag alone moves the camera, so springs and pending wheel movement are
    // cancelled every frame.
    if (isPressed)
    {
        StopSpring();
        scrollAmount = 0.0f;
    }
    else
    {
        // The wheel feeds momentum as it fades: an amount of 0.1 adds 2 units at a dragScale of 1,
        // then shrinks toward 0.
        momentum = momentum + dragScale * (scrollAmount * 20.0f);
        scrollAmount = OxbelMath::SpringTowards(scrollAmount, 0.0f, 20.0f, dt);
        if (momentum.GetMagnitude() > 0.01f)
        {
            // The call returns this frame's travel and also reduces momentum in place.
            const TE::Vector2 travel = OxbelMath::DampenVelocity(momentum, 9.0f, dt);
            cachedTransform->SetLocalPosition(cachedTransform->GetLocalPosition() + TE::Vector3{travel.x, travel.y, 0});
            bounds = OxbelMath::CalculateAbsoluteWidgetBounds(boundsRoot);
            // With None the view is clamped, while both other modes spring back. If the view fits,
            // a spring from an earlier frame is stopped so it can't drag the camera on.
            if (!ConstrainToBounds(dragEffect == int32_t(UIDragObject::DragEffect::None)))
                StopSpring();
            // Momentum was already damped above, so leaving here avoids damping it twice in one
            // frame.
            return;
        }
        scrollAmount = 0.0f;
    }
    // Reached while pressed or nearly at rest, with the travel ignored. Holding the pointer still
    // thus drains the momentum, and a late release doesn't fling the camera.
    OxbelMath::DampenVelocity(momentum, 9.0f, dt);
}

void UIDragCamera::Awake()
{
    // An assigned camera wins. The parents are searched only here, so a widget moved later keeps
    // the camera it found.
    if (IsLive(draggableCamera))
        return;
    auto* found = OxbelTools::FindInParents<UIDraggableCamera>(GetTransform());
    Collector::StoreReference(&draggableCamera, IsLive(found) ? found : nullptr);
}

// Both ends must be enabled, which also covers a camera that switched itself off for lack of a
// bounds root.
bool UIDragCamera::Forwards()
{
    return GetEnabled() && GetGameObject()->GetActiveInHierarchy() && IsLive(draggableCamera) && draggableCamera->GetEnabled();
}

void UIDragCamera::OnPress(bool pressed)
{
    if (Forwards())
        draggableCamera->Press(pressed);
}

void UIDragCamera::OnDrag(TE::Vector2 delta)
{
    if (Forwards())
        draggableCamera->Drag(delta);
}

void UIDragCamera::OnScroll(float delta)
{
    if (Forwards())
        draggableCamera->Scroll(delta);
}

void RegisterUIDraggableCamera(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Fields with these flags are working state rebuilt at run time. Those registered without them
    // are the settings.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIDraggableCamera;
    ClassBuilder<Self>(game, "", "UIDraggableCamera")
        .Field("boundsRoot", &Self::boundsRoot)
        .Field("dragScale", &Self::dragScale)
        .Field("scrollFactor", &Self::scrollFactor)
        .Field("dragEffect", &Self::dragEffect)
        .Field("ignoreFirstDrag", &Self::ignoreFirstDrag)
        .Field("momentumStrength", &Self::momentumStrength)
        .Field("cameraComponent", &Self::cameraComponent, kRunTime)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("isPressed", &Self::isPressed, kRunTime)
        .Field("momentum", &Self::momentum, kRunTime)
        .Field("bounds", &Self::bounds, kRunTime)
        .Field("scrollAmount", &Self::scrollAmount, kRunTime)
        .Field("uiRoot", &Self::uiRoot, kRunTime)
        .Field("dragStarted", &Self::dragStarted, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_currentMomentum", &Self::GetCurrentMomentum, RH::kAccessor)
        .Method("set_currentMomentum", &Self::SetCurrentMomentum, RH::kAccessor)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("CalculateConstrainOffset", &Self::CalculateConstrainOffset)
        .Method("ConstrainToBounds", &Self::ConstrainToBounds)
        .Method("Press", &Self::Press)
        .Method("Drag", &Self::Drag)
        .Method("Scroll", &Self::Scroll)
        .Method("Update", &Self::Update, MethodAttributes::Private);
    ClassBuilder<UIDragCamera>(game, "", "UIDragCamera")
        .Field("draggableCamera", &UIDragCamera::draggableCamera)
        .Method("Awake", &UIDragCamera::Awake, MethodAttributes::Private)
        .Method("OnPress", &UIDragCamera::OnPress, MethodAttributes::Private)
        .Method("OnDrag", &UIDragCamera::OnDrag, MethodAttributes::Private)
        .Method("OnScroll", &UIDragCamera::OnScroll, MethodAttributes::Private);
}
} // namespace Oxbel
