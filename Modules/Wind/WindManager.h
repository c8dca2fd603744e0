#pragma once
// WindManager: the engine's one IWind, over the list of wind zones present. Made by a run-time
// static at start-up and published in the wind slot; at clean-up the slot is emptied first, every
// zone's node is unlinked and the manager freed. No wind-zone component class exists in this
// build, so the list stays empty in the player and every query answers zero; zones made by code
// (tests) link themselves in. Main thread.

#include "Runtime/Interfaces/IWind.h"

class WindManager final : public IWind
{
public:
    Vector4f ComputeWindForce(const AABB& box) const override;
    Vector3f ComputeWindVector(const AABB& box, int32_t mode) const override;
    const List<IWindZone>& GetWindZones() const override { return m_Zones; }
    const IWindZone* GetWindZone(const GameObject& object) const override;

    // The force at a given time (seconds); ComputeWindForce passes the time manager's.
    Vector4f ComputeWindForceAt(const AABB& box, float time) const;
    // Where a zone links its node.
    List<IWindZone>& GetZoneList() { return m_Zones; }

    // The published manager, or null before start-up and after clean-up.
    static WindManager* Get();

private:
    List<IWindZone> m_Zones;
};
