#include "Modules/ParticleSystem/Modules/ForceModule.h"

ForceModule::ForceModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label))
{
    for (Random& random : m_Random)
        random.SetSeed(0);
    Reset();
}

void ForceModule::Reset()
{
    enabled = false;
}

void ForceModule::GetBounds(Vector3f& boundsMin, Vector3f& boundsMax, float lifetime) const
{
    const Vector2f rx = x.FindMinMaxDoubleIntegrated(), ry = y.FindMinMaxDoubleIntegrated(), rz = z.FindMinMaxDoubleIntegrated();
    const float t2 = lifetime * lifetime;
    boundsMin = Vector3f(rx.x, ry.x, rz.x) * t2;
    boundsMax = Vector3f(rx.y, ry.y, rz.y) * t2;
}
