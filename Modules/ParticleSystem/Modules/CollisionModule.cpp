#include "Modules/ParticleSystem/Modules/CollisionModule.h"

CollisionModule::CollisionModule(MemLabelId label)
    : m_Dampen(MakeModuleCurve(label)), m_Bounce(MakeModuleCurve(label)), m_EnergyLossOnCollision(MakeModuleCurve(label))
{
    for (Random& random : m_Random)
        random.SetSeed(0);
    Reset();
}

void CollisionModule::Reset()
{
    enabled = false;
    m_Dampen.Reset(kModeScalar, 0.0f);
    m_Bounce.Reset(kModeScalar, 1.0f);
    m_EnergyLossOnCollision.Reset(kModeScalar, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    colliderForce = 0.0f;
}
