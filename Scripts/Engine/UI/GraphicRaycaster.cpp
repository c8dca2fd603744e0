/*
 * Turns a pointer event into entries on a shared result list, one for each graphic of the canvas
 * that is really hit. Raycast settles the camera and display first, then the distance at which
 * physics blocks, and only then gathers the graphics, sorted by depth, and checks each for facing
 * and distance. Gathering runs script filters that can destroy objects, so what was fetched before
 * it is checked for life again afterwards. The canvas is cached per raycaster, while the sorting
 * list is static and shared by them all.
 */
#include "Scripts/Engine/UI/GraphicRaycaster.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasGraphicRegistry.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/PhysicsRaycastCache.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
bool IsOverlay(TE::Canvas* canvas)
{
    return canvas->GetRenderMode() == TE::RenderMode::ScreenSpaceOverlay;
}

bool Blocks(RaycastBlocking blocking, RaycastBlocking kind)
{
    // The kinds are bits: All (3) & Blocking3D (2) gives 2, so it matches, while None matches
    // neither kind.
    return (static_cast<int32_t>(blocking) & static_cast<int32_t>(kind)) != 0;
}

TE::Vector3 Forward(TE::Transform* transform)
{
    return transform->GetRotation() * TE::Vector3{0.0f, 0.0f, 1.0f};
}

GraphicRaycaster::GraphicList* SortedGraphics()
{
    // Created on first use and then kept for the rest of the run; GraphicsUnder empties it around
    // each use.
    if (GraphicRaycaster::s_SortedGraphics == nullptr)
        Collector::Store(&GraphicRaycaster::s_SortedGraphics, GraphicRaycaster::GraphicList::New());
    return GraphicRaycaster::s_SortedGraphics;
}
} // namespace

void GraphicRaycaster::Ctor()
{
    m_IgnoreReversedGraphics = true;
    // -1 has all bits set, so physics on every layer can block until a mask is chosen.
    m_BlockingMask = TE::LayerMask{-1};
    Collector::Store(&m_RaycastResults, GraphicList::New());
}

TE::Canvas* GraphicRaycaster::GetCanvas()
{
    // A destroyed canvas fails this test just as a null one does, so the component is looked up
    // again. The result can still be null, which is why callers here test it with IsAlive.
    if (!IsAlive(m_Canvas))
        Collector::Store(&m_Canvas, GetComponent<TE::Canvas>());
    return m_Canvas;
}

int32_t GraphicRaycaster::GetSortOrderPriority()
{
    TE::Canvas* canvas = GetCanvas();
    return IsAlive(canvas) && IsOverlay(canvas) ? canvas->GetSortingOrder() : EventRaycaster::GetSortOrderPriority();
}

int32_t GraphicRaycaster::GetRenderOrderPriority()
{
    TE::Canvas* canvas = GetCanvas();
    // The render order is read from the root canvas, unlike the sorting order above, which is the
    // canvas's own.
    return IsAlive(canvas) && IsOverlay(canvas) ? canvas->GetRootCanvas()->GetRenderOrder() : EventRaycaster::GetRenderOrderPriority();
}

TE::Camera* GraphicRaycaster::GetRaycastCamera()
{
    TE::Canvas* canvas = GetCanvas();
    if (!IsAlive(canvas) || IsOverlay(canvas))
        return nullptr;
    TE::Camera* camera = canvas->GetWorldCamera();
    // Only the camera mode stops here without a camera; a world canvas without one falls through
    // to the main camera.
    if (canvas->GetRenderMode() == TE::RenderMode::ScreenSpaceCamera && !IsAlive(camera))
        return nullptr;
    return IsAlive(camera) ? camera : TE::Camera::GetMain();
}

float GraphicRaycaster::BlockingDistance(TE::Ray ray, TE::Camera* camera, PhysicsRaycastCache* queries)
{
    float distance = FLT_MAX;
    if (m_BlockingObjects == RaycastBlocking::None)
        return distance;
    // Used only when there is no camera whose clip planes could bound the query.
    float reach = 100.0f;
    if (IsAlive(camera))
    {
        const float dz = ray.GetDirection().z;
        // Converts the depth between the clip planes into a length along the slanted ray: planes 1
        // and 1001 with a z of 0.5 give 2000. A ray with almost no z would divide by zero, so it
        // gets an unlimited reach; fabs keeps the length positive for rays towards -z.
        reach = TE::Mathf::Approximately(0.0f, dz) ? std::numeric_limits<float>::infinity()
                                                   : std::fabs((camera->GetFarClipPlane() - camera->GetNearClipPlane()) / dz);
    }
    const int32_t mask = m_BlockingMask.m_Mask;
    // Each kind's first hit; with both kinds the nearer one blocks, so geometry in front of a
    // graphic always hides it.
    if (Blocks(m_BlockingObjects, RaycastBlocking::Blocking3D) && queries->ray3DAllHits() != nullptr)
    {
        PhysicsRaycastCache::Hits3D* hits = queries->ray3DAllHits()(ray, reach, mask);
        // A null or empty array leaves the distance as it was. With a 3-D hit at 5 and a 2-D hit
        // at 20, the two min steps end at 5.
        if (hits != nullptr && hits->GetLength() > 0)
            distance = std::min(distance, hits->Data()[0].m_Distance);
    }
    if (Blocks(m_BlockingObjects, RaycastBlocking::Blocking2D) && queries->ray2DAllHits() != nullptr)
    {
        PhysicsRaycastCache::Hits2D* hits = queries->ray2DAllHits()(ray, reach, mask);
        if (hits != nullptr && hits->GetLength() > 0)
            distance = std::min(distance, hits->Data()[0].distance);
    }
    return distance;
}

void GraphicRaycaster::GraphicsUnder(TE::Canvas* canvas, TE::Camera* camera, TE::Vector2 position, GraphicList* found)
{
    CanvasGraphicRegistry::GraphicSet* graphics = CanvasGraphicRegistry::GraphicsOfCanvas(canvas);
    GraphicList* sorted = SortedGraphics();
    sorted->Clear();
    // A graphic's own raycast runs its filters, which may take graphics out of the set.
    for (int32_t i = 0; i < graphics->Count(); ++i)
    {
        Graphic* graphic = graphics->GetItem(i);
        // Depth -1 means the canvas update has not numbered the graphic yet. These cheap tests
        // come before the rectangle test and the filters, which cost more.
        if (graphic->GetDepth() == -1 || !graphic->GetRaycastTarget() || graphic->GetCanvasRenderer()->GetCull())
            continue;
        TE::RectTransform* rect = graphic->GetRectTransform();
        if (!TE::RectTransformUtility::ScreenPointInRectangle(rect, position, camera))
            continue;
        // Drops a graphic whose position lies deeper than the camera's far plane, even though the
        // pointer is over its rectangle on screen.
        if (IsAlive(camera) && camera->WorldToScreenPoint(rect->GetPosition()).z > camera->GetFarClipPlane())
            continue;
        // The life check has to follow the raycast, since a filter may destroy the very graphic it
        // is asked about.
        if (graphic->Raycast(position, camera) && IsAlive(graphic))
            sorted->Add(graphic);
    }
    // A later graphic's filter may have destroyed one already added, and the sort below calls
    // GetDepth on each entry. Going backwards keeps RemoveAt from shifting entries not yet
    // visited.
    for (int32_t i = sorted->Count() - 1; i >= 0; --i)
        if (!IsAlive((*sorted)[i]))
            sorted->RemoveAt(i);
    if (sorted->Count() > 1)
    {
        Graphic** first = sorted->m_Items->Data();
        // Sorts by falling depth, so depths 0, 2, 1 become 2, 1, 0. The sort is stable: graphics
        // of equal depth keep the order in which the set gave them. Only the first Count entries
        // of the backing array take part.
        std::stable_sort(first, first + sorted->Count(), [](Graphic* a, Graphic* b) { return a->GetDepth() > b->GetDepth(); });
    }
    for (int32_t i = 0; i < sorted->Count(); ++i)
        found->Add((*sorted)[i]);
    // Leaves no references to graphics in the static list between calls.
    sorted->Clear();
}

bool GraphicRaycaster::PointerOnDisplay(TE::Vector3 relative, TE::Vector2 position, int32_t display, TE::Camera* camera, TE::Vector3& pointer)
{
    // An all-zero vector stands for no relative position. Otherwise z carries the display index:
    // {50, 60, 1} is refused for display 0 and accepted for display 1. On a refusal, pointer is
    // left untouched.
    if (relative != TE::Vector3{0.0f, 0.0f, 0.0f})
    {
        if (static_cast<int32_t>(relative.z) != display)
            return false;
        pointer = relative;
    }
    else
        pointer = {position.x, position.y, 0.0f};
    // Only display 0 exists here, so the screen's size is the display's.
    TE::Vector2 viewport;
    if (IsAlive(camera))
    {
        const TE::Vector3 v = camera->ScreenToViewportPoint(pointer);
        viewport = {v.x, v.y};
    }
    else
        viewport = {pointer.x / static_cast<float>(TE::Screen::GetWidth()), pointer.y / static_cast<float>(TE::Screen::GetHeight())};
    // Both edges count as inside: on a screen 240 wide, x = 240 gives exactly 1 and passes, while
    // 241 gives about 1.004 and fails.
    return viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f;
}

void GraphicRaycaster::Raycast(UIPointerEventData* eventData, RaycastResults* results)
{
    TE::Canvas* canvas = GetCanvas();
    // A canvas with no graphics leaves here, before any camera or physics work.
    if (!IsAlive(canvas) || CanvasGraphicRegistry::GraphicsOfCanvas(canvas)->Count() == 0)
        return;
    TE::Camera* camera = GetRaycastCamera();
    const bool overlay = IsOverlay(canvas);
    const int32_t display = overlay || !IsAlive(camera) ? canvas->GetTargetDisplay() : camera->GetTargetDisplay();
    TE::Vector3 p{};
    if (!PointerOnDisplay(DisplayRelativePosition(eventData->position), eventData->position, display, camera, p))
        return;

    // Without a camera the ray stays all zero, so the world position computed below comes out as
    // the origin.
    const TE::Ray ray = IsAlive(camera) ? camera->ScreenPointToRay(p) : TE::Ray{};
    // For an overlay the largest float means that nothing blocks, and physics is not queried at
    // all.
    const float blocking = overlay ? FLT_MAX : BlockingDistance(ray, camera, PhysicsRaycastCache::Instance());

    const TE::Vector2 position{p.x, p.y};
    // GraphicsUnder appends to the list it is given, so the last raycast's graphics must go first.
    m_RaycastResults->Clear();
    GraphicsUnder(canvas, camera, position, m_RaycastResults);
    // The filters ran script code: the raycaster or its canvas may be gone.
    if (IsDestroyed() || !IsAlive(canvas))
        return;
    for (int32_t i = 0; i < m_RaycastResults->Count(); ++i)
    {
        Graphic* graphic = (*m_RaycastResults)[i];
        if (!IsAlive(graphic))
            continue;
        TE::Transform* at = graphic->GetTransform();
        const TE::Vector3 forward = Forward(at);
        if (m_IgnoreReversedGraphics)
        {
            const TE::Vector3 view = IsAlive(camera) ? Forward(camera->GetTransform()) : TE::Vector3{0.0f, 0.0f, 1.0f};
            // A graphic faces the viewer when its forward points the same way as the view. Turned
            // 180 degrees about y the product is -1 and it is skipped; edge-on, at 0, it is
            // skipped too.
            if (TE::Vector3::Dot(view, forward) <= 0.0f)
                continue;
        }
        float distance = 0.0f;
        if (IsAlive(camera) && !overlay)
        {
            // Intersects the ray with the graphic's plane. With a ray from z = -9 along +z and a
            // graphic at z = 0, this is 9 / 1 = 9.
            distance = TE::Vector3::Dot(forward, at->GetPosition() - ray.GetOrigin()) / TE::Vector3::Dot(forward, ray.GetDirection());
            // Written as a negation so that NaN, from a ray lying in the plane (0 / 0), is dropped
            // along with planes behind the ray's origin.
            if (!(distance >= 0.0f))
                continue;
        }
        // A blocker at exactly the graphic's distance wins. This also drops the infinite distance
        // of a ray parallel to the plane, even when blocking is the largest float.
        if (distance >= blocking)
            continue;
        RaycastResult result{};
        result.m_GameObject = graphic->GetGameObject();
        result.module = this;
        result.distance = distance;
        result.screenPosition = position;
        // The caller's list may already hold entries, so the index continues from its count: with
        // one entry present, the first hit here gets 1.
        result.index = static_cast<float>(results->Count());
        result.depth = graphic->GetDepth();
        result.sortingLayer = canvas->GetSortingLayerID();
        result.sortingOrder = canvas->GetSortingOrder();
        result.worldPosition = ray.GetOrigin() + ray.GetDirection() * distance;
        // Points back towards the viewer: a forward of (0, 0, 1) gives (0, 0, -1).
        result.worldNormal = forward * -1.0f;
        results->Add(result);
    }
}

void RegisterGraphicRaycaster(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using FormerName = TE::Serialization::FormerlySerializedAsAttribute;
    // For the canvas cache and the result list, which are rebuilt at run time and so are not
    // saved.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using G = GraphicRaycaster;
    ClassBuilder<RaycastBlocking>(image, kNamespace, "RaycastBlocking");
    // Each MemberAttribute applies to the field added just before it, so these lines cannot be
    // reordered freely. The former names let data saved under older field names still load.
    ClassBuilder<G>(image, kNamespace, "GraphicRaycaster")
        .Field("m_IgnoreReversedGraphics", &G::m_IgnoreReversedGraphics, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerIgnoreReversedGraphics); })
        .Field("m_BlockingObjects", &G::m_BlockingObjects, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerBlockingObjects); })
        .Field("m_BlockingMask", &G::m_BlockingMask, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Canvas", &G::m_Canvas, kState)
        .Field("m_RaycastResults", &G::m_RaycastResults, kState)
        .StaticField("s_SortedGraphics", &G::s_SortedGraphics, RH::kPrivateStatic)
        .Constructor<&G::Ctor>()
        .Method("get_ignoreReversedGraphics", &G::GetIgnoreReversedGraphics, RH::kAccessor)
        .Method("set_ignoreReversedGraphics", &G::SetIgnoreReversedGraphics, RH::kAccessor)
        .Method("get_blockingObjects", &G::GetBlockingObjects, RH::kAccessor)
        .Method("set_blockingObjects", &G::SetBlockingObjects, RH::kAccessor)
        .Method("get_blockingMask", &G::GetBlockingMask, RH::kAccessor)
        .Method("set_blockingMask", &G::SetBlockingMask, RH::kAccessor)
        .Method("get_sortOrderPriority", &G::GetSortOrderPriority, RH::kAccessor | MethodAttributes::Virtual)
        .Method("get_renderOrderPriority", &G::GetRenderOrderPriority, RH::kAccessor | MethodAttributes::Virtual)
        .Method("get_raycastCamera", &G::GetRaycastCamera, RH::kAccessor | MethodAttributes::Virtual)
        .Method("Raycast", &G::Raycast, RH::kOverride)
        .Method("get_canvas", &G::GetCanvas, RH::kAccessor);
}
} // namespace CanvasUI
