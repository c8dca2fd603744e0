#pragma once
// PhysicMaterial (class 134): the asset that gives 3-D colliders their friction and bounciness.
// It owns one kit material and pushes its five values into it on every awake (clamped on the
// way; the stored values stay as they are). Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

namespace PhysicsKit
{
class Material;
}

class PhysicMaterial : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
    TRELM_DECLARE_SERIALIZE(PhysicMaterial)
public:
    explicit PhysicMaterial(MemLabelId label);

    // The stored field's old name.
    static void InitializeClass();

    // The manager's default material copied (its name + " (Instance)"), else 0.6, 0.6, 0, average.
    void Reset() override;
    // Creates the kit material when there is none, applies the values, and applies them to the
    // kit's first material too when this is the manager's default material.
    void AwakeFromLoad(int mode) override;
    void CleanupOnUnregister() override { ReleaseKitMaterial(); }

    // The five values into target, or into the own kit material when null (nothing when that is
    // null too): frictions into [0, 3.4028233e38], bounciness into [0, 1], NaN as 0.
    void ApplyToKitMaterial(PhysicsKit::Material* target) const;
    // The values into the kit's first material.
    void ApplyAsDefault() const;
    void ReleaseKitMaterial();
    // Null before the first awake, after release, or when the kit refused it.
    PhysicsKit::Material* GetKitMaterial() const { return m_KitMaterial; }

    int32_t frictionCombine;
    int32_t bounceCombine;
    float dynamicFriction;
    float staticFriction;
    float bounciness;

protected:
    ~PhysicMaterial() override {}

private:
    PhysicsKit::Material* m_KitMaterial = nullptr;
};
