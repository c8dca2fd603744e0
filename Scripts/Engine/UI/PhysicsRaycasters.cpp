/*
 * Turns a pointer position into a ray and a reach, runs a physics query with them and appends one
 * result per hit to the caller's list. ComputeRayAndDistance serves both raycasters and ends the
 * raycast early when it returns false. The query then comes from the shared PhysicsRaycastCache,
 * in its allocating or its buffer-filling form depending on the max hit count. Both classes keep
 * the reused buffer in step with that count through m_LastMaxRayIntersections.
 */
#include "Scripts/Engine/UI/PhysicsRaycasters.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The runtime's float order for the sort: not-a-number first.
bool NearerHit(const TE::RaycastHit& a, const TE::RaycastHit& b)
{
    // std::sort needs a strict weak ordering, which a bare < does not give once a distance is not
    // a number. Here two such values compare as equal and one sorts before any number: 3, NaN, 1
    // becomes NaN, 1, 3.
    if (std::isnan(a.m_Distance) || std::isnan(b.m_Distance))
        return std::isnan(a.m_Distance) && !std::isnan(b.m_Distance);
    return a.m_Distance < b.m_Distance;
}

// Replaces the buffer with a new array of the given size; old contents are not copied. The
// allocation is checked before the store, so a failure leaves the old buffer in place.
template<class Hits>
Hits* BufferOf(Hits*& buffer, int32_t size)
{
    auto* fresh = Hits::New(size);
    if (fresh == nullptr)
        throw std::bad_alloc();
    Collector::StoreReference(&buffer, fresh);
    return buffer;
}
} // namespace

void PhysicsRaycaster::Ctor()
{
    m_EventMask = kNoEventMask;
}

TE::Camera* PhysicsRaycaster::GetRaycastCamera()
{
    // A camera found on this object is cached and looked up again only once it is no longer alive.
    // The main camera is returned but not cached, so a camera component added to this object later
    // is found on the next call.
    if (!IsAlive(m_EventCamera))
        Collector::StoreReference(&m_EventCamera, GetComponent<TE::Camera>());
    return IsAlive(m_EventCamera) ? m_EventCamera : TE::Camera::GetMain();
}

int32_t PhysicsRaycaster::GetDepth()
{
    TE::Camera* camera = GetRaycastCamera();
    // The cast drops the fraction towards zero, so camera depths 1.2 and 1.7 both give 1.
    return IsAlive(camera) ? static_cast<int32_t>(camera->GetDepth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::GetEffectiveEventMask()
{
    TE::Camera* camera = GetRaycastCamera();
    // A layer must be set in both masks: culling mask 0b0110 with event mask 0b0011 leaves 0b0010.
    // With the default event mask of -1, which has every bit set, the culling mask passes through
    // unchanged.
    return IsAlive(camera) ? (camera->GetCullingMask() & m_EventMask) : kNoEventMask;
}

bool PhysicsRaycaster::ComputeRayAndDistance(UIPointerEventData* eventData, TE::Ray& ray, float& distance)
{
    TE::Camera* camera = GetRaycastCamera();
    if (!IsAlive(camera))
        return false;
    TE::Vector3 position = DisplayRelativePosition(eventData->position);
    // A nonzero vector carries the display index in z, which must equal the camera's target
    // display. An all-zero vector is treated as no answer: the raw event position is used instead,
    // and the display test is skipped.
    if (position.x != 0.0f || position.y != 0.0f || position.z != 0.0f)
    {
        if (static_cast<int32_t>(position.z) != camera->GetTargetDisplay())
            return false;
    }
    else
        position = {eventData->position.x, eventData->position.y, 0.0f};
    const TE::Rect pixels = camera->GetPixelRect();
    // The rectangle includes its left and bottom edges but not the right and top ones: with x 0
    // and width 1920, 0 passes and 1920 fails. Because the whole test is negated, a not-a-number
    // coordinate is rejected too.
    if (!(position.x >= pixels.x && position.x < pixels.x + pixels.width && position.y >= pixels.y && position.y < pixels.y + pixels.height))
        return false;
    ray = camera->ScreenPointToRay(position);
    const float dz = ray.GetDirection().z;
    // The clip range is measured along z, so dividing by the direction's z gives the length along
    // the ray: near 0.5, far 100.5 and dz 0.5 give 200. The absolute value covers rays towards
    // negative z, and a dz near zero gives infinity instead of a division by almost nothing.
    distance = TE::Mathf::Approximately(0.0f, dz) ? std::numeric_limits<float>::infinity()
                                                  : std::fabs((camera->GetFarClipPlane() - camera->GetNearClipPlane()) / dz);
    return true;
}

void PhysicsRaycaster::Raycast(UIPointerEventData* eventData, RaycastResults* results)
{
    TE::Ray ray{};
    float distance = 0.0f;
    if (!ComputeRayAndDistance(eventData, ray, distance))
        return;
    PhysicsRaycastCache* queries = PhysicsRaycastCache::Instance();
    PhysicsRaycastCache::Hits3D* hits = nullptr;
    int32_t count = 0;
    if (m_MaxRayIntersections == 0)
    {
        if (queries->ray3DAllHits() == nullptr)
            return;
        hits = queries->ray3DAllHits()(ray, distance, GetEffectiveEventMask());
        count = hits != nullptr ? hits->GetLength() : 0;
    }
    else
    {
        if (queries->ray3DHitsIntoBuffer() == nullptr)
            return;
        // The setter only stores the number, so a changed limit takes effect here, on the next
        // raycast. The new size is recorded after the allocation, so a failed one is retried.
        // Going from 8 to 0 and back to 8 keeps the existing buffer.
        if (m_LastMaxRayIntersections != m_MaxRayIntersections)
        {
            BufferOf(m_Hits, m_MaxRayIntersections);
            m_LastMaxRayIntersections = m_MaxRayIntersections;
        }
        hits = m_Hits;
        // The count is capped at the buffer's length so the loop cannot read past its end. Entries
        // beyond the count may be left from an earlier raycast and must not be read.
        count = std::min(queries->ray3DHitsIntoBuffer()(ray, hits, distance, GetEffectiveEventMask()), hits->GetLength());
    }
    // This also covers a null array from the allocating query, whose count is 0, before Data is
    // called on it.
    if (count <= 0)
        return;
    TE::RaycastHit* first = hits->Data();
    std::sort(first, first + count, &NearerHit);
    for (int32_t i = 0; i < count; ++i)
    {
        const TE::RaycastHit& hit = first[i];
        TE::Collider* collider = hit.GetCollider();
        RaycastResult result{};
        // A hit whose collider is not alive is still added, with a null game object.
        result.m_GameObject = IsAlive(collider) ? collider->GetGameObject() : nullptr;
        result.module = this;
        result.distance = hit.m_Distance;
        result.worldPosition = hit.m_Point;
        result.worldNormal = hit.m_Normal;
        result.screenPosition = eventData->position;
        // The index is the list's length before the add, so it continues across raycasters sharing
        // the list: with two results already present, the next hits get 2 and 3.
        result.index = static_cast<float>(results->Count());
        results->Add(result);
    }
}

void Physics2DRaycaster::Raycast(UIPointerEventData* eventData, RaycastResults* results)
{
    TE::Ray ray{};
    float distance = 0.0f;
    if (!ComputeRayAndDistance(eventData, ray, distance))
        return;
    PhysicsRaycastCache* queries = PhysicsRaycastCache::Instance();
    PhysicsRaycastCache::Hits2D* hits = nullptr;
    int32_t count = 0;
    if (m_MaxRayIntersections == 0)
    {
        if (queries->ray2DAllHits() == nullptr)
            return;
        hits = queries->ray2DAllHits()(ray, distance, GetEffectiveEventMask());
        count = hits != nullptr ? hits->GetLength() : 0;
    }
    else
    {
        if (queries->ray2DHitsIntoBuffer() == nullptr)
            return;
        // The size marker is inherited, but here it describes m_Hits2D, not m_Hits. That holds as
        // long as this override is the only Raycast run on the object.
        if (m_LastMaxRayIntersections != m_MaxRayIntersections)
        {
            BufferOf(m_Hits2D, m_MaxRayIntersections);
            m_LastMaxRayIntersections = m_MaxRayIntersections;
        }
        hits = m_Hits2D;
        count = std::min(queries->ray2DHitsIntoBuffer()(ray, hits, distance, GetEffectiveEventMask()), hits->GetLength());
    }
    TE::Camera* camera = GetRaycastCamera();
    for (int32_t i = 0; i < count; ++i)
    {
        // With a null array the count is 0, so hits is not touched.
        const TE::RaycastHit2D& hit = hits->Data()[i];
        TE::Collider2D* collider = hit.GetCollider();
        TE::GameObject* object = IsAlive(collider) ? collider->GetGameObject() : nullptr;
        TE::SpriteRenderer* sprite = IsAlive(object) ? object->GetComponent<TE::SpriteRenderer>() : nullptr;
        const TE::Vector3 point{hit.point.x, hit.point.y, 0.0f};
        RaycastResult result{};
        result.m_GameObject = object;
        result.module = this;
        // The distance is measured from the camera to the hit point at z 0, not taken from the
        // hit: a camera at (0, 0, -12) and a point (3, 4) give 13.
        result.distance = IsAlive(camera) ? TE::Vector3::Distance(camera->GetTransform()->GetPosition(), point) : 0.0f;
        result.worldPosition = point;
        result.worldNormal = {hit.normal.x, hit.normal.y, 0.0f};
        result.screenPosition = eventData->position;
        result.index = static_cast<float>(results->Count());
        // Without a sprite renderer on the collider's own object, both sorting values are 0.
        result.sortingLayer = IsAlive(sprite) ? sprite->GetSortingLayerID() : 0;
        result.sortingOrder = IsAlive(sprite) ? sprite->GetSortingOrder() : 0;
        results->Add(result);
    }
}

void RegisterPhysicsRaycasters(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks the state that Raycast and GetRaycastCamera rebuild on demand, so it stays out of
    // serialized data; the event mask and the max hit count are serialized instead.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = PhysicsRaycaster;
    ClassBuilder<Self>(image, kNamespace, "PhysicsRaycaster")
        .Field("m_EventCamera", &Self::m_EventCamera, kState)
        .Field("m_EventMask", &Self::m_EventMask, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MaxRayIntersections", &Self::m_MaxRayIntersections, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_LastMaxRayIntersections", &Self::m_LastMaxRayIntersections, kState)
        .Field("m_Hits", &Self::m_Hits, kState)
        .Constructor<&Self::Ctor>()
        .Method("get_raycastCamera", &Self::GetRaycastCamera, RH::kAccessor | MethodAttributes::Virtual)
        .Method("get_depth", &Self::GetDepth, RH::kAccessor)
        .Method("get_effectiveEventMask", &Self::GetEffectiveEventMask, RH::kAccessor)
        .Method("get_eventLayerMask", &Self::GetEventLayerMask, RH::kAccessor)
        .Method("set_eventLayerMask", &Self::SetEventLayerMask, RH::kAccessor)
        .Method("get_maxHitCount", &Self::GetMaxHitCount, RH::kAccessor)
        .Method("set_maxHitCount", &Self::SetMaxHitCount, RH::kAccessor)
        .Method("ComputeRayAndDistance", &Self::ComputeRayAndDistance, MethodAttributes::Family)
        .Method("Raycast", &Self::Raycast, RH::kOverride);
    ClassBuilder<Physics2DRaycaster>(image, kNamespace, "Physics2DRaycaster")
        .Field("m_Hits2D", &Physics2DRaycaster::m_Hits2D, kState)
        .Constructor<&Physics2DRaycaster::Ctor>()
        .Method("Raycast", &Physics2DRaycaster::Raycast, RH::kOverride);
}
} // namespace CanvasUI
