#pragma once
// IWind: how the scene's wind zones push on things, for other modules (particles, tree wind),
// through the interface slot (GetIWind; null without the wind module). Main thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class GameObject;

// Any mode but 0 is spherical.
enum WindZoneMode : int32_t { kWindZoneDirectional = 0, kWindZoneSpherical = 1 };

// A wind zone as the wind manager and its walkers read it: what a wind-zone component provides.
// The zone links its own node into the manager's list while it takes part and unlinks it after;
// the manager never changes the list.
class IWindZone
{
public:
    virtual const GameObject* GetGameObject() const = 0;
    virtual bool IsActiveAndEnabled() const = 0;
    // Its game object's layer as a one-bit mask.
    virtual uint32_t GetLayerMask() const = 0;
    // Its transform: the position, and the wind along the local +z axis.
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
    virtual int32_t GetMode() const = 0;
    // World units; spherical zones only.
    virtual float GetRadius() const = 0;
    virtual float GetWindMain() const = 0;
    virtual float GetWindTurbulence() const = 0;
    virtual float GetWindPulseMagnitude() const = 0;
    // Pulses per second.
    virtual float GetWindPulseFrequency() const = 0;

    ListNode<IWindZone>& GetWindZoneNode() { return m_WindZoneNode; }

protected:
    IWindZone() : m_WindZoneNode(this) {}
    ~IWindZone() = default;

private:
    ListNode<IWindZone> m_WindZoneNode;
};

class IWind
{
public:
    virtual ~IWind() {}
    // The sum of every zone's force on the box at the current time: the wind in xyz, the
    // turbulence in w.
    virtual Vector4f ComputeWindForce(const AABB& box) const = 0;
    // The sum of the unit directions times main strength of the zones of that mode that reach
    // the box, without pulse or reach weighting.
    virtual Vector3f ComputeWindVector(const AABB& box, int32_t mode) const = 0;
    // The zone list itself, for walkers; valid until a zone joins or leaves it.
    virtual const List<IWindZone>& GetWindZones() const = 0;
    // The zone of the object's wind-zone component, or null.
    virtual const IWindZone* GetWindZone(const GameObject& object) const = 0;
};
