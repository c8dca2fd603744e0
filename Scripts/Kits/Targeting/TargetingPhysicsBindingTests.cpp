// The kit's physics seam over the engine's 3-D colliders and bodies, as the kit registers it: a
// tracker's area made as a real sphere trigger on a kinematic body, entered and left through the
// physics' own trigger messages, shapes told apart, and the line cast blocked by a real box.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingPhysicsBinding.h"
#include "Scripts/Kits/Targeting/TargetingTestSupport.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <gtest/gtest.h>

namespace
{
namespace TE = TrelmEngine;
using namespace Targeting;
using namespace TargetingTest;

template<class Native>
Native& NativeOf(TE::Object* object)
{
    return *static_cast<Native*>(object->GetNativePointer());
}

struct TargetingPhysicsBindingTests : TargetingFixture
{
    void SetUp() override
    {
        TargetingFixture::SetUp();
        // The fixture's doubles give way to the calls the kit's registration installs.
        InstallTargetingPhysicsBinding();
        physics = CreateObjectFromCode<::PhysicsManager>();
        SetManagerBySlot(ManagerContext::kPhysicsManager, physics);
    }
    void TearDown() override
    {
        TargetingFixture::TearDown();
        SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
        Object::DestroyObject(physics);
    }
    void Simulate(int steps)
    {
        for (int i = 0; i < steps; ++i)
            physics->Simulate(::PhysicsManager::GetDefaultPhysicsSceneHandle(), 0.02f);
    }
    // A tower whose tracker's area is a sphere of radius 3 on layer mask 1.
    TargetTracker* Tower()
    {
        TE::GameObject* object = NewInactive("Tower");
        auto* tracker = object->AddComponent<TargetTracker>();
        tracker->m_AreaShape = int32_t(ColliderShape::Sphere);
        tracker->m_Range = {3, 3, 3};
        tracker->m_TargetLayers.m_Mask = 1;
        object->SetActive(true);
        return tracker;
    }
    ::PhysicsManager* physics = nullptr;
};

TEST_F(TargetingPhysicsBindingTests, ATrackersAreaIsARealSphereTriggerOnAKinematicBody)
{
    TargetTracker* tracker = Tower();
    ASSERT_TRUE(IsLive(tracker->m_Area));
    TE::GameObject* area = tracker->m_Area->GetGameObject();

    auto* sphere = area->GetComponent<TE::SphereCollider>();
    ASSERT_TRUE(TE::Object::op_Implicit(sphere));
    EXPECT_EQ(sphere, Physics::GetCollider(area));
    EXPECT_EQ(ColliderShape::Sphere, Physics::ShapeOf(sphere));
    EXPECT_TRUE(Physics::IsTrigger(sphere));
    EXPECT_FLOAT_EQ(3.0f, NativeOf<::SphereCollider>(sphere).GetRadius());
    auto* body = area->GetComponent<TE::Rigidbody>();
    ASSERT_TRUE(TE::Object::op_Implicit(body));
    EXPECT_EQ(body, Physics::GetRigidbody(area));
    EXPECT_TRUE(NativeOf<::Rigidbody>(body).GetIsKinematic());

    // The other shapes are told apart; a collision message names no object without a collision.
    TE::GameObject* other = NewInactive("Other");
    other->SetActive(true);
    EXPECT_EQ(ColliderShape::Box, Physics::ShapeOf(Physics::AddCollider(other, ColliderShape::Box)));
    TE::GameObject* third = NewInactive("Third");
    third->SetActive(true);
    EXPECT_EQ(ColliderShape::Capsule, Physics::ShapeOf(Physics::AddCollider(third, ColliderShape::Capsule)));
    EXPECT_EQ(nullptr, Physics::CollisionOther(nullptr));
}

TEST_F(TargetingPhysicsBindingTests, ATargetEntersAndLeavesTheAreaThroughThePhysicsTriggerMessages)
{
    TargetTracker* tracker = Tower();
    ASSERT_TRUE(IsLive(tracker->m_Area));
    TE::GameObject* object = NewInactive("Enemy");
    object->GetTransform()->SetPosition({10, 0, 0});
    Physics::AddCollider(object, ColliderShape::Box);
    auto* targetable = object->AddComponent<Targetable>();
    object->SetActive(true);
    Simulate(2);
    EXPECT_EQ(0, tracker->m_Area->GetCount()) << "out of range";

    object->GetTransform()->SetPosition({2, 0, 0});
    Simulate(2);
    ASSERT_EQ(1, tracker->m_Area->GetCount());
    EXPECT_EQ("Enemy", Names(tracker->m_Area->m_Targets));
    EXPECT_TRUE(targetable->m_IsTargetable);

    object->GetTransform()->SetPosition({10, 0, 0});
    Simulate(2);
    EXPECT_EQ(0, tracker->m_Area->GetCount());

    // A target on a layer the tracker does not look at enters no list.
    object->SetLayer(1);
    object->GetTransform()->SetPosition({0, 0, 0});
    Simulate(2);
    EXPECT_EQ(0, tracker->m_Area->GetCount());
}

TEST_F(TargetingPhysicsBindingTests, TheLineCastIsBlockedByARealBox)
{
    const TE::Vector3 from{0, 0, -5}, to{0, 0, 5};
    EXPECT_FALSE(Physics::Linecast(from, to, -1));
    TE::GameObject* wall = NewInactive("Wall");
    wall->SetActive(true);
    Physics::AddCollider(wall, ColliderShape::Box);
    EXPECT_TRUE(Physics::Linecast(from, to, -1));
    EXPECT_FALSE(Physics::Linecast(from, to, 0)) << "no layer of the mask";
    EXPECT_FALSE(Physics::Linecast({5, 0, -5}, {5, 0, 5}, -1)) << "beside it";
}
} // namespace
