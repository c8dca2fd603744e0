/*
 * Adds up the wind that the registered zones cause at a box. Each query walks the manager's zone
 * list and has WindOf turn a zone into a direction and a reach; one sum applies pulse and falloff,
 * the other only main strength. Start-up and cleanup callbacks create and free the single manager,
 * so Get returns null outside that span.
 */
#include "Modules/Wind/WindManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;

WindManager* s_Manager = nullptr;

void CreateWindManager(void*)
{
    s_Manager = TRELM_NEW(WindManager, kMemWind)();
    SetIWind(s_Manager);
}

void DestroyWindManager(void*)
{
    // Nothing may reach a manager being freed through the slot.
    SetIWind(nullptr);
    // The zones belong to others and are only linked here. Each is unlinked before the manager
    // goes, so none keeps a link into a freed list.
    List<IWindZone>& zones = s_Manager->GetZoneList();
    while (!zones.empty())
        zones.first()->RemoveFromList();
    TRELM_DELETE(s_Manager, kMemWind);
    s_Manager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ManagerNode(&CreateWindManager, &DestroyWindManager, 0);

struct ZoneWind
{
    Vector3f direction; // unit, or zero where there is none
    float reach;        // 1 for a directional zone; at most 0: the zone does not act
};

Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A NaN length fails the first test and an infinite one the second, so both give zero.
    return length > 0.0f && std::isfinite(length) ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A spherical zone reaches 1 - d^2 / r^2 of the way to the box (d its distance to the box) and
// blows from its position towards the box's sample point, a quarter of its height above centre.
// A radius of 0 or a NaN anywhere reaches nothing.
ZoneWind WindOf(const IWindZone& zone, const AABB& box)
{
    const Matrix4x4f matrix = zone.GetLocalToWorldMatrix();
    // The local forward axis, turned by the matrix without its translation; taking the unit vector
    // removes any scale.
    if (zone.GetMode() == kWindZoneDirectional)
        return {UnitOrZero(matrix.MultiplyVector3x3(Vector3f(0.0f, 0.0f, 1.0f))), 1.0f};
    const Vector3f position = matrix.GetPosition();
    const float radius = zone.GetRadius();
    // With radius 10 and a box 5 away the reach is 1 - 25/100 = 0.75; a zone inside the box gets
    // 1.
    const float reach = 1.0f - BoxDistanceSqr(position, box) / (radius * radius);
    // Written as a negation so that NaN, such as 0/0 from a zero radius, is turned away too.
    if (!(reach > 0.0f))
        return {Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
    const Vector3f& centre = box.GetCenter();
    const Vector3f sample(centre.x, centre.y + box.GetExtent().y * 0.5f, centre.z);
    return {UnitOrZero(sample - position), reach};
}
} // namespace

WindManager* WindManager::Get()
{
    return s_Manager;
}

Vector4f WindManager::ComputeWindForce(const AABB& box) const
{
    const TimeManager* time = GetTimeManagerPtr();
    return ComputeWindForceAt(box, time != nullptr ? float(time->GetCurTime()) : 0.0f);
}

Vector4f WindManager::ComputeWindForceAt(const AABB& box, float time) const
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f& centre = box.GetCenter();
    for (const ListNode<IWindZone>* node = m_Zones.first(); node != m_Zones.end(); node = node->GetNext())
    {
        const IWindZone& zone = *node->GetOwner();
        const ZoneWind wind = WindOf(zone, box);
        if (!(wind.reach > 0.0f))
            continue;
        // The box's place shifts the phase, so distant boxes do not sway in step. At frequency 1
        // the angle grows by pi a second, one full cosine in two seconds.
        const float angle = 0.1f * centre.x + 0.1f * centre.z + time * kPi * zone.GetWindPulseFrequency();
        // The three cosines add up to between -3 and 3, so a magnitude of 0.5 keeps the pulse
        // between about 0.5 and 1.5.
        const float pulse = 1.0f + zone.GetWindPulseMagnitude() * 0.333f * (std::cos(angle) + std::cos(0.375f * angle) + std::cos(0.05f * angle));
        const float scale = pulse * wind.reach;
        const Vector3f force = wind.direction * (zone.GetWindMain() * scale);
        sum.x += force.x;
        sum.y += force.y;
        sum.z += force.z;
        // Turbulence adds up without a direction, so opposing zones cancel in x, y and z but not
        // in w.
        sum.w += zone.GetWindTurbulence() * scale;
    }
    return sum;
}

Vector3f WindManager::ComputeWindVector(const AABB& box, int32_t mode) const
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (const ListNode<IWindZone>* node = m_Zones.first(); node != m_Zones.end(); node = node->GetNext())
    {
        const IWindZone& zone = *node->GetOwner();
        if (zone.GetMode() != mode)
            continue;
        const ZoneWind wind = WindOf(zone, box);
        // Reach only decides whether the zone counts; it does not weaken the wind here.
        if (wind.reach > 0.0f)
            sum = sum + wind.direction * zone.GetWindMain();
    }
    return sum;
}

const IWindZone* WindManager::GetWindZone(const GameObject& object) const
{
    for (const ListNode<IWindZone>* node = m_Zones.first(); node != m_Zones.end(); node = node->GetNext())
    {
        if (node->GetOwner()->GetGameObject() == &object)
            return node->GetOwner();
    }
    return nullptr;
}
