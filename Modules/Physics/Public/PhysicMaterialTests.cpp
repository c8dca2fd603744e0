// The physic material: values clamped on the way to the kit, the reset from the default
// material, the default material's push into the kit's first material, the old field name and
// the kit's refusal.
#include "Modules/Physics/Public/PhysicMaterial.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Destroys what Make() created. Tests may put a manager of their own into the global slot.
class PhysicMaterialTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The manager is itself one of the objects destroyed below, so the slot is cleared first
        // and does not point at a dead object.
        SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
        for (Object* made : m_Made)
            Object::DestroyObject(made);
    }
    // The new object has been through Reset(), so a material made while the manager has a default
    // material starts as a copy of it.
    template<class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object);
        return object;
    }
    std::vector<Object*> m_Made;
};

// The material's fields under the names older data used. Every value differs from what Reset()
// gives, so a field that was not read would show.
struct OldMaterialRecord
{
    float dynamicFriction = 0.25f;
    float staticFriction = 0.5f;
    float bouncyness = 0.75f;
    int32_t frictionCombine = 3;
    int32_t bounceCombine = 1;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        transfer.Transfer(bouncyness, "bouncyness");
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
    }
};
}

// One value too large, one negative and one NaN must reach the kit as 1, 0 and 0, while the
// material's own fields stay as they were set.
TEST_F(PhysicMaterialTests, ValuesAreClampedOnTheWayToTheKitOnly)
{
    PhysicMaterial& material = *Make<PhysicMaterial>();
    material.bounciness = 1.5f;
    material.dynamicFriction = -1.0f;
    material.staticFriction = std::nanf("");
    material.frictionCombine = 2;
    material.bounceCombine = 3;
    TestLogCapture log;
    material.AwakeFromLoad(0);
    EXPECT_EQ(0u, log.Count());
    PhysicsKit::Material* kit = material.GetKitMaterial();
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(1.0f, kit->GetRestitution());
    EXPECT_EQ(0.0f, kit->GetDynamicFriction());
    EXPECT_EQ(0.0f, kit->GetStaticFriction()) << "NaN is applied as 0";
    EXPECT_EQ(PhysicsKit::CombineMode::kMultiply, kit->GetFrictionCombineMode());
    EXPECT_EQ(PhysicsKit::CombineMode::kMax, kit->GetRestitutionCombineMode());
    EXPECT_EQ(1.5f, material.bounciness) << "stored as it is";
    // The largest float is also above the limit: the kit gets the next smaller one.
    material.dynamicFriction = 3.4028235e38f;
    material.AwakeFromLoad(0);
    EXPECT_EQ(material.GetKitMaterial(), kit) << "one kit material for its life";
    EXPECT_EQ(3.4028233e38f, kit->GetDynamicFriction());
}

// Follows a default material through its three effects: new materials copy it, its awake sets the
// kit's first material, and taking it away puts the plain values back.
TEST_F(PhysicMaterialTests, TheDefaultMaterialNamesNewOnesAndDrivesTheKitsFirst)
{
    PhysicsManager& manager = *Make<PhysicsManager>();
    // Reset() and AwakeFromLoad() find the default through this slot, so it must be filled before
    // the materials that depend on it are made.
    SetManagerBySlot(ManagerContext::kPhysicsManager, &manager);
    PhysicMaterial& defaults = *Make<PhysicMaterial>();
    defaults.SetName("Ice");
    defaults.dynamicFriction = 0.05f;
    defaults.staticFriction = 0.1f;
    defaults.bounciness = 0.2f;
    defaults.frictionCombine = 1;
    // Set only after the default itself was made, so that one started from the plain values.
    manager.m_DefaultMaterial = &defaults;

    PhysicMaterial& copy = *Make<PhysicMaterial>();
    EXPECT_STREQ("Ice (Instance)", copy.GetName());
    EXPECT_EQ(0.05f, copy.dynamicFriction);
    EXPECT_EQ(0.1f, copy.staticFriction);
    EXPECT_EQ(0.2f, copy.bounciness);
    EXPECT_EQ(1, copy.frictionCombine);

    defaults.AwakeFromLoad(0);
    PhysicsKit::Material* first = PhysicsManager::GetDefaultKitMaterial();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0.05f, first->GetDynamicFriction());
    EXPECT_EQ(PhysicsKit::CombineMode::kMin, first->GetFrictionCombineMode());

    // Without a default material the manager puts 0.6, 0.6, 0 back; combine modes stay.
    manager.m_DefaultMaterial = PPtr<PhysicMaterial>();
    manager.AwakeFromLoad(0);
    EXPECT_EQ(0.6f, first->GetDynamicFriction());
    EXPECT_EQ(0.0f, first->GetRestitution());
    EXPECT_EQ(PhysicsKit::CombineMode::kMin, first->GetFrictionCombineMode());
    // The kit's first material does not belong to this test, and the manager leaves its combine
    // mode alone, so the test puts average back for those that follow.
    first->SetFrictionCombineMode(PhysicsKit::CombineMode::kAverage);

    // With the default gone, Reset() uses the fixed values and leaves the name empty.
    PhysicMaterial& plain = *Make<PhysicMaterial>();
    EXPECT_STREQ("", plain.GetName());
    EXPECT_EQ(0.6f, plain.dynamicFriction);
    EXPECT_EQ(0, plain.frictionCombine);
}

TEST_F(PhysicMaterialTests, OldDataStoresBouncyness)
{
    OldMaterialRecord old;
    // Stored under the class name the conversion is registered for; without that match bouncyness
    // would not find its way to bounciness.
    Stored stored = Store(old, "PhysicMaterial");
    PhysicMaterial& material = *Make<PhysicMaterial>();
    CheckedReadInto(material, stored);
    EXPECT_EQ(0.75f, material.bounciness);
    EXPECT_EQ(0.25f, material.dynamicFriction);
    EXPECT_EQ(3, material.frictionCombine);
}

// Fills the kit to its limit, checks that the material reports the refusal and stays without a kit
// material, then makes room and checks that a later awake succeeds.
TEST_F(PhysicMaterialTests, AFullKitRefusesWithTheMaterialLimit)
{
    PhysicsKit::Physics* physics = PhysicsManager::GetKitPhysics();
    ASSERT_NE(nullptr, physics);
    PhysicMaterial& material = *Make<PhysicMaterial>();
    // A material that already had its kit material would just update it, and the refusal would not
    // happen.
    material.ReleaseKitMaterial();
    std::vector<PhysicsKit::Material*> filler;
    // Counts the materials the kit already holds, so the filler takes only what is left up to
    // 65,535.
    while (physics->GetMaterialCount() < 65535)
        filler.push_back(physics->CreateMaterial(0, 0, 0));
    {
        TestLogCapture log;
        material.AwakeFromLoad(0);
        // An ASSERT, as the lines below read the second entry.
        ASSERT_EQ(2u, log.Count()) << "the kit's report, then the material's error";
        EXPECT_EQ("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.", log.Messages()[1]);
        EXPECT_TRUE(log.Modes()[1] & LogMode::kError);
        EXPECT_EQ(material.GetInstanceID(), log.InstanceIDs()[1]);
    }
    EXPECT_EQ(nullptr, material.GetKitMaterial());
    // All of the filler goes back, so later tests find the kit with room again.
    for (auto made = filler.rbegin(); made != filler.rend(); ++made)
        (*made)->Release();
    material.AwakeFromLoad(0);
    EXPECT_NE(nullptr, material.GetKitMaterial());
}
