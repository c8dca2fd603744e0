// Scene queries, the widget path: stacked boxes under one touch, the layer mask, triggers,
// disabled and inactive colliders, a ray from inside, the transform sync rule, the empty and
// infinite cases, the overlap clamp and the raycast interface.
#include "Modules/Physics/PhysicsQuery.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Transform/Transform.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
class PhysicsQueryTests : public PhysicsTestFixture
{
protected:
    // A widget box: flat (size z 0), on layer 5.
    BoxCollider& Widget(const char* name, float z, uint32_t layer = 5)
    {
        GameObject& object = MakeObject(name, Vector3f(0.0f, 0.0f, z));
        object.SetLayer(layer);
        BoxCollider& box = Add<BoxCollider>(object);
        box.SetSize(Vector3f(1.0f, 1.0f, 0.0f));
        return box;
    }
    int32_t Scene() const { return PhysicsManager::GetDefaultPhysicsSceneHandle(); }
    const Ray m_Touch = Ray(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f));
};
}

TEST_F(PhysicsQueryTests, SixtyStackedWidgetsFillFiftyHitsInKitOrder)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 60; ++i)
        ids.push_back(Widget("Widget", float(59 - i) * 0.1f).GetInstanceID());
    RaycastHit hits[50];
    ASSERT_EQ(50, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 50, std::numeric_limits<float>::infinity(), 1 << 5, 2));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ids[i], hits[i].collider) << "kit order, not distance order, at " << i;
    EXPECT_FLOAT_EQ(10.0f + 5.9f, hits[0].distance);
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 50, 100.0f, ~(1 << 5), 2)) << "mask without bit 5";
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 0, 100.0f, -1, 2));
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(12345, m_Touch, hits, 50, 100.0f, -1, 2));

    RaycastHit nearest;
    ASSERT_TRUE(PhysicsQuery::Raycast(Scene(), m_Touch, 100.0f, nearest, -1, 2));
    EXPECT_EQ(ids[59], nearest.collider);
    EXPECT_TRUE(PhysicsQuery::RaycastTest(Scene(), m_Touch, 100.0f, -1, 2));
    EXPECT_FALSE(PhysicsQuery::RaycastTest(Scene(), m_Touch, 5.0f, -1, 2));
}

TEST_F(PhysicsQueryTests, TriggersDisabledAndInactiveColliders)
{
    m_Manager->m_QueriesHitTriggers = false;
    BoxCollider& trigger = Widget("Trigger", 0.0f);
    trigger.SetIsTrigger(true);
    RaycastHit hits[4];
    ASSERT_EQ(1, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 4, 100.0f, -1, 2)) << "interaction 2 hits triggers";
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 4, 100.0f, -1, 0)) << "the project setting is off";
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 4, 100.0f, -1, 1));
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 4, 100.0f, -1, 9)) << "other values: the project setting";
    trigger.SetEnabled(false);
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 4, 100.0f, -1, 2));
    BoxCollider& plain = Widget("Plain", 1.0f);
    plain.GetGameObject().Deactivate(0);
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), m_Touch, hits, 4, 100.0f, -1, 2));
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    PhysicsQuery::RaycastAll(Scene(), m_Touch, 100.0f, -1, 2, all);
    EXPECT_TRUE(all.empty());
}

TEST_F(PhysicsQueryTests, ARayFromInsideFindsTheBoxesBeyond)
{
    GameObject& inside = MakeObject("Inside", Vector3f(0.0f, 0.0f, -10.0f));
    Add<BoxCollider>(inside);
    BoxCollider& beyond = Widget("Beyond", 0.0f);
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    PhysicsQuery::RaycastAll(Scene(), m_Touch, std::numeric_limits<float>::infinity(), -1, 2, all);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(beyond.GetInstanceID(), all[0].collider);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), all[0].normal);
}

TEST_F(PhysicsQueryTests, AMovedWidgetIsFoundWhereTheLastSyncLeftIt)
{
    BoxCollider& box = Widget("Moving", 0.0f);
    box.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    RaycastHit hit;
    EXPECT_TRUE(PhysicsQuery::Raycast(Scene(), m_Touch, 100.0f, hit, -1, 2)) << "auto sync off: still at its old place";
    m_Manager->SetAutoSyncTransforms(true);
    EXPECT_FALSE(PhysicsQuery::Raycast(Scene(), m_Touch, 100.0f, hit, -1, 2));
    EXPECT_TRUE(PhysicsQuery::Raycast(Scene(), Ray(Vector3f(5.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, hit, -1, 2));
}

TEST_F(PhysicsQueryTests, OverlapsAndTheRaycastInterface)
{
    SphereCollider& far = Add<SphereCollider>(MakeObject("Far", Vector3f(1e15f, 0.0f, 0.0f)));
    dynamic_array<Collider*> found(kMemTempAlloc);
    PhysicsQuery::OverlapSphere(Scene(), Vector3f(0.0f, 0.0f, 0.0f), 1e20f, -1, 2, found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(&far, found[0]);

    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(nullptr, raycast);
    BoxCollider& box = Widget("Target", 0.0f);
    RaycastHit hit;
    ASSERT_TRUE(raycast->Raycast(Scene(), m_Touch, -1, 2, hit, 100.0f));
    EXPECT_EQ(&box.GetGameObject(), raycast->GetHitGameObject(hit));
    hit.collider = 0;
    EXPECT_EQ(nullptr, raycast->GetHitGameObject(hit));
    ASSERT_NE(nullptr, GetIPhysics());
}

// The overlap box hands every shape it touches to the collector, whatever its layer or trigger
// flag, and reports nothing itself.
TEST_F(PhysicsQueryTests, TheOverlapBoxHandsEveryShapeToItsCollector)
{
    struct Collected final : OverlapCollector
    {
        void Collect(Collider& collider, const PhysicsKit::OverlapHit&) override { ids.push_back(collider.GetInstanceID()); }
        std::vector<int32_t> ids;
    } collected;
    BoxCollider& trigger = Widget("Trigger", 0.0f, 9);
    trigger.SetIsTrigger(true);
    BoxCollider& plain = Widget("Plain", 0.5f, 5);
    Widget("Far", 50.0f, 5);
    EXPECT_FALSE(PhysicsQuery::OverlapBox(Scene(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0, 1, collected));
    EXPECT_EQ((std::vector<int32_t> {trigger.GetInstanceID(), plain.GetInstanceID()}), collected.ids);
    collected.ids.clear();
    EXPECT_FALSE(PhysicsQuery::OverlapBox(4711, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), -1, 2, collected));
    EXPECT_TRUE(collected.ids.empty());
}
