#pragma once
// PhysicsMaterial2D (class 62): the asset that gives 2-D colliders their friction and bounciness.
// Colliders read it when they make their fixtures; editing a material reaches colliders that
// use it only when they are next rebuilt or their material is set again. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class PhysicsMaterial2D : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject)
    TRELM_DECLARE_SERIALIZE(PhysicsMaterial2D)
public:
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

    explicit PhysicsMaterial2D(MemLabelId label);

    void Reset() override;
    // Each value into [0, 100000]; NaN becomes 0.
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    void SetFriction(float friction) { m_Friction = friction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

protected:
    ~PhysicsMaterial2D() override {}

private:
    float m_Friction;
    float m_Bounciness;
};
