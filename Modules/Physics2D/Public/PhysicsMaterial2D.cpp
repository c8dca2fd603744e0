#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>

TRELM_IMPLEMENT_OBJECT_CLASS(PhysicsMaterial2D)

namespace
{
    constexpr float kMaximumValue = 100000.0f;

    float ClampMaterialValue(float value)
    {
        if (!(value >= 0.0f))
            return 0.0f;
        return std::min(value, kMaximumValue);
    }
}

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label)
    : NamedObject(label)
    , m_Friction(kDefaultFriction)
    , m_Bounciness(kDefaultBounciness)
{
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction);
    m_Bounciness = ClampMaterialValue(m_Bounciness);
}

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction");
    transfer.Transfer(m_Bounciness, "bounciness");
}
TRELM_IMPLEMENT_SERIALIZE(PhysicsMaterial2D)
