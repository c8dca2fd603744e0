/*
 * Answers ray and overlap queries against a physics scene named by a handle, translating between
 * the engine's types and the kit's. A query first gets its kit scene through PrepareScene, then
 * builds a CastFilter, or a wrapper around the caller's collector, and a hit receiver on the
 * stack, and runs the kit call with them. Single-hit casts read the blocking hit from a HitBuffer;
 * the multi-hit queries take touches in batches through ProcessTouches, whose return value says
 * whether to go on. The PhysXRaycast methods at the end forward to these functions or resolve a
 * hit's collider id.
 */
#include "Modules/Physics/PhysicsQuery.h"

#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <limits>

namespace
{
// Size of one batch of touches, not a limit on results: the collectors empty the buffer on each
// ProcessTouches call.
constexpr uint32_t kTouchBufferSize = 128;
constexpr uint16_t kRaycastFlags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter | PhysicsKit::kQueryPostfilter;

// The kit scene of the handle after the preamble's sync; null for a handle naming no scene.
PhysicsKit::Scene* PrepareScene(int32_t handle)
{
    const PhysicsScene* scene = PhysicsManager::GetPhysicsScene(handle);
    // Checked before the sync, so a handle that names no scene costs no transform update.
    if (scene == nullptr || scene->GetKitScene() == nullptr)
        return nullptr;
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransformsIfAuto();
    // Looked up again rather than reusing the pointer from before the sync, so the result depends
    // only on the state the sync leaves behind.
    scene = PhysicsManager::GetPhysicsScene(handle);
    return scene != nullptr ? scene->GetKitScene() : nullptr;
}

// An infinite distance becomes the largest finite float, so the kit is never handed infinity;
// other values pass unchanged.
float KitDistance(float maxDistance)
{
    return maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : maxDistance;
}

// Without a manager the default flags are used, and backfaces of meshes are not asked for.
uint16_t HitFlags()
{
    const PhysicsManager* manager = GetPhysicsManager();
    return uint16_t(PhysicsKit::kHitDefault | (manager != nullptr && manager->GetQueriesHitBackfaces() ? PhysicsKit::kHitMeshBothSides : 0));
}

PhysicsKit::QueryFilterData QueryFlags(uint16_t flags)
{
    PhysicsKit::QueryFilterData data;
    data.flags = flags;
    return data;
}

// A shape without a collider still yields a full hit, with collider id 0. faceID is set to all
// ones for every hit, so it carries no face information from here.
RaycastHit ToHit(const PhysicsKit::RaycastHit& kit)
{
    RaycastHit hit;
    hit.point = FromKit(kit.position);
    hit.normal = FromKit(kit.normal);
    hit.faceID = 0xFFFFFFFFu;
    hit.distance = kit.distance;
    hit.uv[0] = kit.u;
    hit.uv[1] = kit.v;
    const Collider* collider = Collider::FromShape(kit.shape);
    hit.collider = collider != nullptr ? collider->GetInstanceID() : 0;
    return hit;
}

// Every touch, appended as the kit flushes its buffer.
class RaycastCallback final : public PhysicsKit::HitCallback<PhysicsKit::RaycastHit>
{
public:
    // The base class gets the caller's scratch buffer and m_Hits is a reference, so both arrays
    // must outlive the query.
    RaycastCallback(PhysicsKit::RaycastHit* buffer, dynamic_array<RaycastHit>& hits) : HitCallback(buffer, kTouchBufferSize), m_Hits(hits) {}
    bool ProcessTouches(const PhysicsKit::RaycastHit* buffer, uint32_t count) override
    {
        // Adds to what the array already holds; nothing here clears it between batches or queries.
        m_Hits.reserve(m_Hits.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            m_Hits.push_back(ToHit(buffer[i]));
        return true;
    }

private:
    dynamic_array<RaycastHit>& m_Hits;
};

// The first capacity touches; the query stops once they are stored.
class RaycastCallbackNonAlloc final : public PhysicsKit::HitCallback<PhysicsKit::RaycastHit>
{
public:
    RaycastCallbackNonAlloc(PhysicsKit::RaycastHit* buffer, RaycastHit* hits, int32_t capacity)
        : HitCallback(buffer, kTouchBufferSize), m_Hits(hits), m_Capacity(capacity) {}
    bool ProcessTouches(const PhysicsKit::RaycastHit* buffer, uint32_t count) override
    {
        // The count runs on across batches. With capacity 130, a batch of 128 is stored whole and
        // returns true; a following batch of 5 stores 2, reaches 130 and returns false.
        for (uint32_t i = 0; i < count && m_Count < m_Capacity; ++i)
            m_Hits[m_Count++] = ToHit(buffer[i]);
        return m_Count < m_Capacity;
    }
    int32_t GetCount() const { return m_Count; }

private:
    RaycastHit* m_Hits;
    int32_t m_Capacity;
    int32_t m_Count = 0;
};

class OverlapCallback final : public PhysicsKit::HitCallback<PhysicsKit::OverlapHit>
{
public:
    OverlapCallback(PhysicsKit::OverlapHit* buffer, uint32_t size, dynamic_array<Collider*>* colliders) : HitCallback(buffer, size), m_Colliders(colliders) {}
    bool ProcessTouches(const PhysicsKit::OverlapHit* buffer, uint32_t count) override
    {
        // With no output array the touches are dropped but the query goes on; OverlapBox relies on
        // this.
        if (m_Colliders == nullptr)
            return true;
        // Shapes without a collider are skipped here, whereas ToHit keeps them with id 0. A
        // collider is added once per touching shape reported, with no check for duplicates.
        for (uint32_t i = 0; i < count; ++i)
            if (Collider* collider = Collider::FromShape(buffer[i].shape))
                m_Colliders->push_back(collider);
        return true;
    }

private:
    dynamic_array<Collider*>* m_Colliders;
};

}

bool PhysicsQuery::RaycastTest(int32_t handle, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    PhysicsKit::Scene* scene = PrepareScene(handle);
    if (scene == nullptr)
        return false;
    CastFilter filter(PhysicsKit::QueryHitType::kBlock, layerMask, triggerInteraction);
    PhysicsKit::HitBuffer<PhysicsKit::RaycastHit> hit;
    // Any hit will do, so no hit details are requested (flags 0) and only hasBlock is read
    // afterwards.
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hit, 0, QueryFlags(kRaycastFlags | PhysicsKit::kQueryAnyHit), &filter);
    return hit.hasBlock;
}

bool PhysicsQuery::Raycast(int32_t handle, const Ray& ray, float maxDistance, RaycastHit& result, int32_t layerMask, int32_t triggerInteraction)
{
    PhysicsKit::Scene* scene = PrepareScene(handle);
    if (scene == nullptr)
        return false;
    CastFilter filter(PhysicsKit::QueryHitType::kBlock, layerMask, triggerInteraction);
    PhysicsKit::HitBuffer<PhysicsKit::RaycastHit> hit;
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hit, HitFlags(), QueryFlags(kRaycastFlags), &filter);
    // On a miss result is left as the caller passed it.
    if (!hit.hasBlock || hit.block.shape == nullptr)
        return false;
    result = ToHit(hit.block);
    return true;
}

void PhysicsQuery::RaycastAll(int32_t handle, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits)
{
    PhysicsKit::Scene* scene = PrepareScene(handle);
    if (scene == nullptr)
        return;
    // Hits are classed as touches, not blocks, so that they arrive through ProcessTouches instead
    // of ending the ray at the first one.
    CastFilter filter(PhysicsKit::QueryHitType::kTouch, layerMask, triggerInteraction);
    dynamic_array<PhysicsKit::RaycastHit> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(kTouchBufferSize);
    RaycastCallback collector(buffer.data(), hits);
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), collector, HitFlags(), QueryFlags(kRaycastFlags), &filter);
}

int32_t PhysicsQuery::RaycastNonAlloc(int32_t handle, const Ray& ray, RaycastHit* hits, int32_t capacity, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    // Must come before the cast to size_t below, where a negative capacity would turn into a huge
    // allocation.
    if (capacity <= 0 || hits == nullptr)
        return 0;
    PhysicsKit::Scene* scene = PrepareScene(handle);
    if (scene == nullptr)
        return 0;
    CastFilter filter(PhysicsKit::QueryHitType::kTouch, layerMask, triggerInteraction);
    dynamic_array<PhysicsKit::RaycastHit> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(kTouchBufferSize);
    dynamic_array<RaycastHit> collected(kMemTempAlloc);
    collected.resize_uninitialized(size_t(capacity));
    RaycastCallbackNonAlloc collector(buffer.data(), collected.data(), capacity);
    scene->Raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), collector, HitFlags(), QueryFlags(kRaycastFlags), &filter);
    // Only the filled part is copied, so entries of the caller's array past the returned count
    // keep their old values. The hits stay in the order they were reported; nothing here sorts by
    // distance.
    std::copy(collected.begin(), collected.begin() + collector.GetCount(), hits);
    return collector.GetCount();
}

void PhysicsQuery::OverlapSphere(int32_t handle, const Vector3f& center, float radius, int32_t layerMask, int32_t triggerInteraction, dynamic_array<Collider*>& colliders)
{
    PhysicsKit::Scene* scene = PrepareScene(handle);
    if (scene == nullptr)
        return;
    CastFilter filter(PhysicsKit::QueryHitType::kTouch, layerMask, triggerInteraction);
    dynamic_array<PhysicsKit::OverlapHit> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(kTouchBufferSize);
    OverlapCallback collector(buffer.data(), kTouchBufferSize, &colliders);
    PhysicsKit::Transform pose;
    pose.p = ToKit(center);
    // A radius above kMaximumSphereRadius is clamped to it. The pose sets only a position, as
    // rotation makes no difference to a sphere.
    scene->Overlap(PhysicsKit::Geometry::Sphere(std::min(radius, kMaximumSphereRadius)), pose, collector,
        QueryFlags(PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter), &filter);
}

bool PhysicsQuery::OverlapBox(int32_t handle, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t,
    int32_t, OverlapCollector& user)
{
    PhysicsKit::Scene* scene = PrepareScene(handle);
    if (scene == nullptr)
        return false;
    PostFilteredUserCollector filter(user);
    PhysicsKit::OverlapHit one;
    // This collector stores nothing, so one slot is enough; the user's collector takes part
    // through the filter, which the post-filter flag brings into the query.
    OverlapCallback collector(&one, 1, nullptr);
    return scene->Overlap(PhysicsKit::Geometry::Box(ToKit(halfExtents)), {ToKit(rotation), ToKit(center)}, collector,
        QueryFlags(PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPostfilter), &filter);
}

bool PhysXRaycast::Raycast(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float maxDistance)
{
    // The argument order differs between the two signatures. Distance and masks convert implicitly
    // between float and int, so a swapped pair would still compile.
    return PhysicsQuery::Raycast(scene, ray, maxDistance, hit, layerMask, triggerInteraction);
}

void PhysXRaycast::RaycastAll(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance)
{
    PhysicsQuery::RaycastAll(scene, ray, maxDistance, layerMask, triggerInteraction, hits);
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit) const
{
    // The hit stores an id, so the object is looked up at the time of this call. The dynamic_cast
    // gives null both for a null pointer and for an object that is not a Collider.
    Collider* collider = dynamic_cast<Collider*>(Object::IDToPointer(hit.collider));
    return collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
}
