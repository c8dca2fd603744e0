#pragma once
// IWind: the wind manager's zones and winds for other modules (particles, tree wind), through the interface slot
// (GetIWind; null without a wind manager). Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

enum WindZoneMode : int32_t { kWindZoneDirectional = 0, kWindZoneSpherical = 1 };

// One zone of the manager's list, in list order through GetNext.
class IWindZone
{
public:
    virtual bool IsActiveAndEnabled() const = 0;
    // Its game object's layer as a one-bit mask.
    virtual uint32_t GetLayerMask() const = 0;
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
    virtual int32_t GetMode() const = 0;
    // World units; spherical zones only.
    virtual float GetRadius() const = 0;
    virtual float GetWindMain() const = 0;
    virtual float GetWindTurbulence() const = 0;
    virtual float GetWindPulseMagnitude() const = 0;
    // Pulses per second.
    virtual float GetWindPulseFrequency() const = 0;
    // The next zone of the list, or null.
    virtual const IWindZone* GetNext() const = 0;

protected:
    ~IWindZone() = default;
};

class IWind
{
public:
    virtual ~IWind() {}
    // The first zone of the list, or null; valid until a zone is added, removed or destroyed.
    virtual const IWindZone* GetWindZones() const = 0;
    // The wind over the whole scene (world units a second): what every tree sways in.
    virtual Vector3f GetGlobalWind() const = 0;
    // The wind the zones that reach a world position add to the global wind there.
    virtual Vector3f GetWindAt(const Vector3f& position) const = 0;
};
