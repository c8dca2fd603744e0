// The event camera's raycast: through every event camera, deepest first, the object under a
// screen point by each camera's mode; interface picks keep the visible, opaque widget drawn on
// top that its panels' clip regions show.
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <climits>
#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Finds the object under a screen point and stores it in a pointer record. RaycastPointer calls
// RaycastWidgets, which walks eventCameras in list order and stops at the first camera with a hit.
// Results travel through shared statics such as raycastHitObject, lastHitPoint and currentCamera,
// and the return value tells just whether something was hit. In the interface modes several hits
// are filtered, collected with their depth, and then sorted and tested against their panels by
// PickCandidates, which empties the list for the next camera.
constexpr int32_t kBufferSize = 50;

void SetHitObject(TE::GameObject* go)
{
    Collector::StoreReference(&UICamera::raycastHitObject, go);
}

// The 3-D rigid body on the object or a parent, through the seam.
TE::Component* BodyAbove(TE::Transform* transform)
{
    // The starting object counts too and the nearest body wins. Unlike FindBodyInParents, the
    // climb does not stop at a panel.
    for (TE::Transform* at = transform; IsLive(at); at = at->GetParent())
        if (TE::Component* body = RigidbodyOf(at->GetGameObject()); IsLive(body))
            return body;
    return nullptr;
}
} // namespace

bool UICamera::PassesFilters(TE::GameObject* go, TE::Vector3 point)
{
    if (!IsLive(go))
        return false;
    // A widget on the object itself decides alone: its visibility and its own hit check. The alpha
    // test below is for objects without one.
    if (auto* widget = go->GetComponent<UIWidget>(); IsLive(widget))
    {
        if (!widget->GetIsVisible())
            return false;
        if (widget->hitCheck != nullptr && !widget->hitCheck->Invoke(point))
            return false;
        // The hit check is a handler and may have destroyed the object, so it is tested again.
        return IsLive(go);
    }
    // The alpha the rect and its parents give, not the drawn one (a widget below the drawing
    // threshold draws at 0 but is still hit from 0.001 on).
    UIRectBase* rect = OxbelTools::FindInParents<UIRectBase>(go->GetTransform());
    // An object with no rect above it has no alpha to fail and counts as hit.
    if (!IsLive(rect))
        return true;
    const int32_t frame = TE::Time::GetFrameCount();
    auto* widget = TE::SoftCast<UIWidget>(rect);
    const float alpha = widget != nullptr ? widget->CalculateCumulativeAlpha(frame) : rect->ComputeEffectiveAlpha(frame);
    return alpha >= 0.001f;
}

void UICamera::AddCandidate(int32_t depth, const PhysicsHit* hit, TE::Vector3 point, TE::GameObject* go)
{
    candidate.depth = depth;
    if (hit != nullptr)
        candidate.hit = *hit;
    candidate.point = point;
    candidate.go = go;
    candidates->Add(candidate);
    // The copy's references, told to the collector.
    DepthEntry& stored = candidates->buffer->Data()[candidates->size - 1];
    Collector::StoreReference(&stored.go, go);
    Collector::StoreReference(&stored.hit.collider, candidate.hit.collider);
}

// Deepest first, buffer order among equals; the first its panels show wins.
bool UICamera::PickCandidates()
{
    // Depths 3, 7 and 5 come out as 7, 5, 3. Comparing instead of subtracting keeps extreme depths
    // from overflowing.
    candidates->SortBy([](const DepthEntry& a, const DepthEntry& b) { return b.depth < a.depth ? -1 : (b.depth > a.depth ? 1 : 0); });
    bool found = false;
    for (int32_t i = 0; i < candidates->size; ++i)
    {
        const DepthEntry entry = candidates->buffer->Data()[i];
        if (IsVisibleInPanels(entry))
        {
            lastHit = entry.hit;
            lastHitPoint = entry.point;
            SetHitObject(entry.go);
            found = true;
            break;
        }
    }
    // Done on success and failure alike, so the next camera or pointer starts with an empty list.
    candidates->Clear();
    return found;
}

bool UICamera::RaycastWidgets(TE::Vector3 position)
{
    if (eventCameras == nullptr)
        return false;
    // A widget's hit test may change the registry: each camera is read again by index.
    for (int32_t i = 0; i < eventCameras->size; ++i)
    {
        UICamera* camera = ItemOf<UICamera>(eventCameras, i);
        if (!IsLive(camera) || !camera->GetEnabled() || !OxbelTools::GetActiveObject(camera->GetGameObject()))
            continue;
        TE::Camera* engineCamera = camera->GetCachedCamera();
        // Published before the camera is tested, so after a miss currentCamera names the last
        // camera that got this far.
        Collector::StoreReference(&currentCamera, engineCamera);
        if (engineCamera == nullptr || engineCamera->GetTargetDisplay() != 0)
            continue;
        const TE::Vector3 viewport = engineCamera->ScreenToViewportPoint(position);
        // NaN fails every comparison, so it is outside too.
        if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f))
            continue;
        const TE::Ray ray = engineCamera->ScreenPointToRay(position);
        // A layer must be set in both masks: 0110 and 0011 leave 0010.
        const int32_t mask = engineCamera->GetCullingMask() & camera->raycastLayers;
        // A length of zero or less means the camera's own depth range: with near 0.3 and far 1000
        // the ray is 999.7 long.
        const float length = camera->raycastLength > 0.0f ? camera->raycastLength : engineCamera->GetFarClipPlane() - engineCamera->GetNearClipPlane();
        const bool sendToColliders = camera->sendToColliders;

        switch (RaycastMode(camera->raycastMode))
        {
        case RaycastMode::World3D:
        {
            lastRay = ray;
            PhysicsHit hit{};
            // This break leaves the switch and not the loop, so a miss goes on to the next camera.
            if (!Raycast(ray, length, mask, &hit))
                break;
            lastHit = hit;
            lastHitPoint = hit.point;
            TE::GameObject* go = hit.collider->GetGameObject();
            SetHitObject(go);
            // Unless colliders are wanted, the event goes to the object with the rigid body, so a
            // body built from several colliders acts as one. With no body the collider's object
            // stays the hit.
            if (!sendToColliders)
                if (TE::Component* body = BodyAbove(go->GetTransform()))
                    SetHitObject(body->GetGameObject());
            return true;
        }
        case RaycastMode::UI3D:
        {
            // Created on first use and kept for later raycasts, which saves an allocation per
            // call.
            if (hitBuffer == nullptr)
                Collector::StoreReference(&hitBuffer, Tarnix::ArrayOf<PhysicsHit>::New(kBufferSize));
            const int32_t count = RaycastAll(ray, length, mask, hitBuffer->Data(), kBufferSize);
            if (count > 1)
            {
                for (int32_t h = 0; h < count; ++h)
                {
                    // Copied out of the shared buffer, because the filter can run a handler, and a
                    // raycast made there could overwrite the buffer.
                    const PhysicsHit hit = hitBuffer->Data()[h];
                    TE::GameObject* go = IsLive(hit.collider) ? hit.collider->GetGameObject() : nullptr;
                    if (!PassesFilters(go, hit.point))
                        continue;
                    const int32_t depth = OxbelTools::CalculateRaycastDepth(go);
                    // INT_MAX keeps an object out of the list; in the descending sort it would
                    // otherwise come first.
                    if (depth != INT_MAX)
                        AddCandidate(depth, &hit, hit.point, go);
                }
                if (PickCandidates())
                {
                    lastRay = ray;
                    return true;
                }
            }
            else if (count == 1)
            {
                // A single hit needs no ranking, so the depth is not computed and the filter and
                // panel tests decide alone.
                const PhysicsHit hit = hitBuffer->Data()[0];
                TE::GameObject* go = IsLive(hit.collider) ? hit.collider->GetGameObject() : nullptr;
                if (PassesFilters(go, hit.point) && IsVisibleInPanels(hit.point, go))
                {
                    lastHit = hit;
                    lastRay = ray;
                    lastHitPoint = hit.point;
                    SetHitObject(go);
                    return true;
                }
            }
            break;
        }
        case RaycastMode::World2D:
        {
            float enter = 0.0f;
            if (!plane2D.Raycast(ray, enter))
                break;
            // enter is the distance along the ray to the plane: from z -10 with direction z 1, a
            // plane at z 0 gives enter 10 and a point at z 0.
            const TE::Vector3 point = ray.m_Origin + ray.m_Direction * enter;
            TE::Collider2D* collider = TE::Physics2D::OverlapPoint(TE::Vector2{point.x, point.y}, mask);
            if (!IsLive(collider))
                break;
            lastHitPoint = point;
            TE::GameObject* go = collider->GetGameObject();
            SetHitObject(go);
            // The 2D climb stops at a panel, so a body above the panel does not take the event.
            if (!sendToColliders)
                if (TE::Rigidbody2D* body = FindBody2DInParents(go->GetTransform()))
                    SetHitObject(body->GetGameObject());
            return true;
        }
        case RaycastMode::UI2D:
        {
            float enter = 0.0f;
            if (!plane2D.Raycast(ray, enter))
                break;
            // Written before anything is known to be hit, since the filters below need the point;
            // it therefore changes on a miss too.
            lastHitPoint = ray.m_Origin + ray.m_Direction * enter;
            if (colliderBuffer == nullptr)
                Collector::StoreReference(&colliderBuffer, Tarnix::ArrayOf<TE::Collider2D*>::New(kBufferSize));
            const int32_t count = TE::Physics2D::OverlapPointIntoArray(TE::Vector2{lastHitPoint.x, lastHitPoint.y}, colliderBuffer, mask);
            if (count > 1)
            {
                // The second test keeps the index inside the array whatever count is returned.
                for (int32_t h = 0; h < count && h < kBufferSize; ++h)
                {
                    TE::Collider2D* collider = (*colliderBuffer)[h];
                    TE::GameObject* go = IsLive(collider) ? collider->GetGameObject() : nullptr;
                    if (!PassesFilters(go, lastHitPoint))
                        continue;
                    const int32_t depth = OxbelTools::CalculateRaycastDepth(go);
                    if (depth != INT_MAX)
                        AddCandidate(depth, nullptr, lastHitPoint, go);
                }
                if (PickCandidates())
                    return true;
            }
            else if (count == 1)
            {
                TE::Collider2D* collider = (*colliderBuffer)[0];
                TE::GameObject* go = IsLive(collider) ? collider->GetGameObject() : nullptr;
                if (PassesFilters(go, lastHitPoint) && IsVisibleInPanels(lastHitPoint, go))
                {
                    SetHitObject(go);
                    return true;
                }
            }
            break;
        }
        default:
            // A mode the data does not know hits nothing.
            break;
        }
    }
    // raycastHitObject may still name an earlier hit at this point; RaycastPointer overwrites it
    // with the fallback.
    return false;
}

bool UICamera::IsVisibleInPanels(TE::Vector3 worldPoint, TE::GameObject* go)
{
    if (!IsLive(go))
        return false;
    // The point must lie inside the nearest panel and each panel above it, so an inner panel
    // cannot show what an outer one clips away. An object under no panel counts as visible.
    for (UIPanel* panel = OxbelTools::FindInParents<UIPanel>(go->GetTransform()); IsLive(panel); panel = panel->GetParentPanel())
        if (!panel->IsVisible(worldPoint))
            return false;
    return true;
}

TE::Component* UICamera::FindBodyInParents(TE::Transform* transform)
{
    for (TE::Transform* at = transform; IsLive(at); at = at->GetParent())
    {
        // The panel test comes before the body test, so a body on the panel's own object is not
        // returned either.
        if (IsLive(at->GetGameObject()->GetComponent<UIPanel>()))
            return nullptr;
        if (TE::Component* body = RigidbodyOf(at->GetGameObject()); IsLive(body))
            return body;
    }
    return nullptr;
}

// The 2D twin of FindBodyInParents: the nearest body from the object upwards, or null as soon as a
// panel is met.
TE::Rigidbody2D* UICamera::FindBody2DInParents(TE::Transform* transform)
{
    for (TE::Transform* at = transform; IsLive(at); at = at->GetParent())
    {
        if (IsLive(at->GetGameObject()->GetComponent<UIPanel>()))
            return nullptr;
        if (auto* body = at->GetGameObject()->GetComponent<TE::Rigidbody2D>(); IsLive(body))
            return body;
    }
    return nullptr;
}

bool UICamera::HasEnabledCollider(TE::GameObject* go)
{
    if (!IsLive(go))
        return false;
    // A live 3D collider settles the answer: if it is disabled the result is false, even when an
    // enabled 2D collider sits on the same object.
    if (TE::Component* collider = ColliderOf(go); IsLive(collider))
        return ColliderEnabled(collider);
    if (auto* collider = go->GetComponent<TE::Collider2D>(); IsLive(collider))
        return collider->GetEnabled();
    return false;
}

void UICamera::RaycastPointer(PointerState* pointer)
{
    // The chain is the hit, then fallbackReceiver, then eventObserver when neither of those is
    // live. currentObject can still end up null if none is set.
    if (!RaycastWidgets(TE::Vector3{pointer->position.x, pointer->position.y, 0.0f}))
        SetHitObject(fallbackReceiver);
    if (!IsLive(raycastHitObject))
        SetHitObject(eventObserver);
    // The old object has to be saved before the new one is stored. Drag and highlight logic
    // compare the two, so each call counts as one step of the pointer.
    Collector::StoreReference(&pointer->previousObject, pointer->currentObject);
    Collector::StoreReference(&pointer->currentObject, raycastHitObject);
    lastPointerPosition = pointer->position;
}
} // namespace Oxbel
