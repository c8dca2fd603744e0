#pragma once
// The query filters every scene query hands the kit: triggers, layers and the rule that a shape
// containing the ray's origin (distance 0) is no hit. Internal to the module.

#include "Platform/PhysicsKit/PhysicsKit.h"

class OverlapCollector;

class CastFilter : public PhysicsKit::QueryFilterCallback
{
public:
    // triggerInteraction: 1 no triggers, 2 triggers, anything else the project setting.
    CastFilter(PhysicsKit::QueryHitType hitType, int32_t layerMask, int32_t triggerInteraction);

    PhysicsKit::QueryHitType PreFilter(const PhysicsKit::FilterData& queryData, const PhysicsKit::Shape* shape, const PhysicsKit::Actor* actor) override;
    PhysicsKit::QueryHitType PostFilter(const PhysicsKit::FilterData& queryData, const PhysicsKit::RaycastHit& hit) override;
    PhysicsKit::QueryHitType PostFilter(const PhysicsKit::FilterData& queryData, const PhysicsKit::OverlapHit& hit) override;

private:
    PhysicsKit::QueryHitType m_HitType;
    int32_t m_LayerMask;
    bool m_HitTriggers;
};

// Hands every overlapping shape's collider to a collector and reports nothing.
class PostFilteredUserCollector final : public CastFilter
{
public:
    explicit PostFilteredUserCollector(OverlapCollector& collector);
    PhysicsKit::QueryHitType PostFilter(const PhysicsKit::FilterData& queryData, const PhysicsKit::OverlapHit& hit) override;
    using CastFilter::PostFilter;

private:
    OverlapCollector& m_Collector;
};
