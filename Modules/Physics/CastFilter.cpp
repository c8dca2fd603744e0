/*
 * Decides for each shape a scene query meets whether it counts as a hit, and of which type.
 * PreFilter judges the shape alone by its trigger flag and layer, while PostFilter judges the hit
 * that was found. The collector variant passes overlaps on from PostFilter.
 */
#include "Modules/Physics/CastFilter.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/Collider.h"

namespace
{
bool HitsTriggers(int32_t triggerInteraction)
{
    if (triggerInteraction == 1)
        return false;
    if (triggerInteraction == 2)
        return true;
    // Without a physics manager, triggers are hit.
    const PhysicsManager* manager = GetPhysicsManager();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}
}

CastFilter::CastFilter(PhysicsKit::QueryHitType hitType, int32_t layerMask, int32_t triggerInteraction)
    : m_HitType(hitType)
    , m_LayerMask(layerMask)
    , m_HitTriggers(HitsTriggers(triggerInteraction))
{
}

PhysicsKit::QueryHitType CastFilter::PreFilter(const PhysicsKit::FilterData&, const PhysicsKit::Shape* shape, const PhysicsKit::Actor*)
{
    if ((shape->GetFlags() & PhysicsKit::kTriggerShape) && !m_HitTriggers)
        return PhysicsKit::QueryHitType::kNone;
    // Bodies (whose detect-collisions switch would be read here) do not exist yet.
    const uint32_t layer = shape->GetQueryFilterData().word0 & 31;
    // Layer 5 tests bit 1 << 5 = 32. The mask of 31 above keeps the shift below 32.
    if ((uint32_t(m_LayerMask) & (1u << layer)) == 0)
        return PhysicsKit::QueryHitType::kNone;
    return m_HitType;
}

PhysicsKit::QueryHitType CastFilter::PostFilter(const PhysicsKit::FilterData&, const PhysicsKit::RaycastHit& hit)
{
    return hit.distance > 0.0f ? m_HitType : PhysicsKit::QueryHitType::kNone;
}

PhysicsKit::QueryHitType CastFilter::PostFilter(const PhysicsKit::FilterData&, const PhysicsKit::OverlapHit&)
{
    return m_HitType;
}

PostFilteredUserCollector::PostFilteredUserCollector(OverlapCollector& collector)
    : CastFilter(PhysicsKit::QueryHitType::kNone, -1, 2)
    , m_Collector(collector)
{
}

PhysicsKit::QueryHitType PostFilteredUserCollector::PostFilter(const PhysicsKit::FilterData&, const PhysicsKit::OverlapHit& hit)
{
    // A shape with no collider is skipped.
    if (Collider* collider = Collider::FromShape(hit.shape))
        m_Collector.Collect(*collider, hit);
    // Answering none keeps the overlap out of the query's own results; the collector is the only
    // output.
    return PhysicsKit::QueryHitType::kNone;
}
