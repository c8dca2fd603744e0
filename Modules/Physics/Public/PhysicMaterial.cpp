/*
 * Keeps a material's five stored values and passes clamped copies of them to a kit material.
 * Reset() fills the values, from the manager's default material if there is one, and Transfer()
 * reads and writes them unclamped. AwakeFromLoad() then creates the kit material if needed and
 * applies them, so a value changed later reaches the kit only through another awake or a direct
 * ApplyToKitMaterial(). The manager's default material also writes into the kit's default
 * material.
 */
#include "Modules/Physics/Public/PhysicMaterial.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <string>

#define TRELM_LOG_SOURCE "Modules/Physics/Public/PhysicMaterial"

TRELM_IMPLEMENT_OBJECT_CLASS(PhysicMaterial)

namespace
{
constexpr float kMaximumFriction = 3.4028233e38f; // one unit in the last place below the largest float

// Below 0, and NaN, become 0.
float ClampValue(float value, float maximum)
{
    // NaN fails every comparison and so takes the 0 branch; testing for value < 0 instead would
    // let it through. With a maximum of 1, 1.5 gives 1 and -1 gives 0.
    return value >= 0.0f ? std::min(value, maximum) : 0.0f;
}
}

PhysicMaterial::PhysicMaterial(MemLabelId label)
    : NamedObject(label)
    , frictionCombine(0)
    , bounceCombine(0)
    , dynamicFriction(0.6f)
    , staticFriction(0.6f)
    , bounciness(0.0f)
{
}

void PhysicMaterial::InitializeClass()
{
    // Data stored under the old name is read into bounciness; Transfer() writes only the new name.
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    PhysicsManager* manager = GetPhysicsManager();
    PhysicMaterial* defaults = manager != nullptr ? manager->m_DefaultMaterial.Get() : nullptr;
    // The default material must not copy from itself, or each reset would add another "
    // (Instance)" to its name.
    if (defaults != nullptr && defaults != this)
    {
        SetName((std::string(defaults->GetName()) + " (Instance)").c_str());
        frictionCombine = defaults->frictionCombine;
        bounceCombine = defaults->bounceCombine;
        dynamicFriction = defaults->dynamicFriction;
        staticFriction = defaults->staticFriction;
        bounciness = defaults->bounciness;
        return;
    }
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.6f;
    staticFriction = 0.6f;
    bounciness = 0.0f;
}

void PhysicMaterial::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    PhysicsKit::Physics* physics = PhysicsManager::GetKitPhysics();
    if (physics == nullptr)
        return;
    // An existing kit material is kept and only updated, so pointers to it stay good across
    // awakes.
    if (m_KitMaterial == nullptr)
    {
        m_KitMaterial = physics->CreateMaterial(ClampValue(staticFriction, kMaximumFriction), ClampValue(dynamicFriction, kMaximumFriction),
            ClampValue(bounciness, 1.0f));
        if (m_KitMaterial == nullptr)
            TRELM_ERROR_OBJECT(GetInstanceID(), "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.");
    }
    // Needed right after creation too, because CreateMaterial() is not given the combine modes. If
    // the kit refused, this does nothing.
    ApplyToKitMaterial(nullptr);
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && manager->m_DefaultMaterial.GetInstanceID() == GetInstanceID())
        ApplyAsDefault();
}

void PhysicMaterial::ApplyToKitMaterial(PhysicsKit::Material* target) const
{
    PhysicsKit::Material* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
        return;
    material->SetDynamicFriction(ClampValue(dynamicFriction, kMaximumFriction));
    material->SetStaticFriction(ClampValue(staticFriction, kMaximumFriction));
    material->SetRestitution(ClampValue(bounciness, 1.0f));
    // The stored numbers are the kit's own: 0 average, 1 minimum, 2 multiply, 3 maximum.
    material->SetFrictionCombineMode(static_cast<PhysicsKit::CombineMode>(frictionCombine));
    material->SetRestitutionCombineMode(static_cast<PhysicsKit::CombineMode>(bounceCombine));
}

void PhysicMaterial::ApplyAsDefault() const
{
    if (PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial())
        ApplyToKitMaterial(material);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
        m_KitMaterial->Release();
    // Cleared so that a second release does nothing and the next awake creates a new one.
    m_KitMaterial = nullptr;
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These names are the stored format. Renaming one needs a conversion like the one in
    // InitializeClass(), or older data loses the value.
    transfer.Transfer(dynamicFriction, "dynamicFriction");
    transfer.Transfer(staticFriction, "staticFriction");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
}
TRELM_IMPLEMENT_SERIALIZE(PhysicMaterial)
