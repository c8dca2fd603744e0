// Trigger and collision messages after a step: enter and exit without a stay handler, stays from
// the next step once a handler is added, enter then stay in one step, no exit for a disabled
// collider, both sides of a collision with their records, and immediate destruction refused.
#include "Modules/Physics/ContactRecorderTestSupport.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr float kFixedStep = 0.02f;

class PhysicsEventsTests : public PhysicsTestFixture
{
protected:
    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        ContactRecorder::s_Messages.clear();
        ContactRecorder::s_Collisions.clear();
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->Simulate(PhysicsManager::GetDefaultPhysicsSceneHandle(), kFixedStep);
    }
    // Steps until some message came, at most limit steps; the messages of that step.
    std::vector<std::string> StepUntilMessages(int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            ContactRecorder::s_Messages.clear();
            Step();
            if (!ContactRecorder::s_Messages.empty())
                return ContactRecorder::s_Messages;
        }
        return {};
    }
    // A static trigger volume and a body placed inside it, kinematic so that it stays.
    GameObject& MakeTrigger(const Vector3f& position)
    {
        GameObject& trigger = MakeObject("Trigger", position);
        BoxCollider& box = Add<BoxCollider>(trigger);
        box.SetSize(Vector3f(4.0f, 4.0f, 4.0f));
        box.SetIsTrigger(true);
        return trigger;
    }
    GameObject& MakeFallingBox(const char* name, const Vector3f& position)
    {
        GameObject& box = MakeObject(name, position);
        Add<BoxCollider>(box);
        Add<Rigidbody>(box);
        return box;
    }
};

using Lines = std::vector<std::string>;
}

TEST_F(PhysicsEventsTests, ABodyFallingThroughATriggerEntersAndLeavesWithoutStays)
{
    GameObject& trigger = MakeTrigger(Vector3f(0.0f, 0.0f, 0.0f));
    Add<ContactRecorder>(trigger);
    GameObject& box = MakeFallingBox("Box", Vector3f(0.0f, 3.0f, 0.0f));
    Add<ContactRecorder>(box);
    // The trigger's object with the box, then the box's (its body's) with the trigger.
    EXPECT_EQ(Lines({"Trigger:OnTriggerEnter Box", "Box:OnTriggerEnter Trigger"}), StepUntilMessages(60));
    EXPECT_EQ(Lines({"Trigger:OnTriggerExit Box", "Box:OnTriggerExit Trigger"}), StepUntilMessages(120));
    EXPECT_TRUE(PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle())->GetEnterSet().empty());
}

TEST_F(PhysicsEventsTests, StaysFollowTheEnterInItsStepAndStartLateForAHandlerAddedAfter)
{
    GameObject& trigger = MakeTrigger(Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& box = MakeFallingBox("Box", Vector3f(0.0f, 0.0f, 0.0f));
    box.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = *static_cast<Rigidbody*>(GameObjectUtility::FindComponentOfType(box, Rigidbody::GetTypeStatic()));
    body.SetIsKinematic(true);
    Add<ContactRecorder>(box);
    EXPECT_EQ(Lines({"Box:OnTriggerEnter Trigger"}), StepUntilMessages(5));
    EXPECT_EQ(Lines({}), StepUntilMessages(3)) << "no stay handler: no stays";

    // A stay handler on the trigger: the pair inside moves to the stay set.
    Add<StayRecorder>(trigger);
    EXPECT_EQ(Lines({"Trigger:OnTriggerStay Box"}), StepUntilMessages(1));

    // A new pair with the handler present: the enter and the stay in one step.
    GameObject& second = MakeFallingBox("Second", Vector3f(0.5f, 0.0f, 0.0f));
    static_cast<Rigidbody*>(GameObjectUtility::FindComponentOfType(second, Rigidbody::GetTypeStatic()))->SetIsKinematic(true);
    const Lines step = StepUntilMessages(5);
    EXPECT_TRUE(std::find(step.begin(), step.end(), "Trigger:OnTriggerEnter Second") < std::find(step.begin(), step.end(), "Trigger:OnTriggerStay Second"));
    EXPECT_NE(step.end(), std::find(step.begin(), step.end(), "Trigger:OnTriggerStay Second"));
}

TEST_F(PhysicsEventsTests, ADisabledColliderLeavesItsTriggerWithoutAnExit)
{
    GameObject& trigger = MakeTrigger(Vector3f(0.0f, 0.0f, 0.0f));
    Add<StayRecorder>(trigger);
    GameObject& box = MakeFallingBox("Box", Vector3f(0.0f, 0.0f, 0.0f));
    static_cast<Rigidbody*>(GameObjectUtility::FindComponentOfType(box, Rigidbody::GetTypeStatic()))->SetIsKinematic(true);
    ASSERT_EQ(Lines({"Trigger:OnTriggerEnter Box", "Trigger:OnTriggerStay Box"}), StepUntilMessages(5));
    static_cast<Collider*>(GameObjectUtility::FindComponentOfType(box, BoxCollider::GetTypeStatic()))->SetEnabled(false);
    EXPECT_EQ(Lines({}), StepUntilMessages(3));
    const PhysicsScene& scene = *PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle());
    EXPECT_TRUE(scene.GetStaySet().empty()) << "the dropped pair was erased";
}

TEST_F(PhysicsEventsTests, DestroyingImmediatelyInsideATriggerMessageIsRefused)
{
    GameObject& trigger = MakeTrigger(Vector3f(0.0f, 0.0f, 0.0f));
    ContactRecorder& recorder = Add<ContactRecorder>(trigger);
    GameObject& box = MakeFallingBox("Box", Vector3f(0.0f, 0.0f, 0.0f));
    static_cast<Rigidbody*>(GameObjectUtility::FindComponentOfType(box, Rigidbody::GetTypeStatic()))->SetIsKinematic(true);
    const int32_t boxID = box.GetInstanceID();
    bool destroyed = true;
    recorder.onMessage = [&](const char*) { destroyed = GameObjectUtility::DestroyObjectFully(Object::IDToPointer(boxID)); };
    TestLogCapture log;
    EXPECT_EQ(Lines({"Trigger:OnTriggerEnter Box"}), StepUntilMessages(5));
    EXPECT_FALSE(destroyed);
    EXPECT_NE(nullptr, Object::IDToPointer(boxID));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
              log.Messages()[0]);
}

TEST_F(PhysicsEventsTests, ACollisionReachesBothSidesWithTheirRecord)
{
    GameObject& ground = MakeObject("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    Add<BoxCollider>(ground).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    Add<ContactRecorder>(ground);
    GameObject& box = MakeFallingBox("Box", Vector3f(0.0f, 1.6f, 0.0f));
    Add<ContactRecorder>(box);
    const Lines first = StepUntilMessages(60);
    ASSERT_EQ(2u, first.size());
    // Kit order: the ground's shape entered the scene first, so it is side A.
    EXPECT_EQ(Lines({"Ground:OnCollisionEnter Box", "Box:OnCollisionEnter Ground"}), first);
    ASSERT_EQ(2u, ContactRecorder::s_Collisions.size());
    const ContactRecord& record = ContactRecorder::s_Collisions[0];
    EXPECT_EQ(0, record.sideFlag);
    EXPECT_EQ(1, ContactRecorder::s_Collisions[1].sideFlag);
    EXPECT_EQ(nullptr, record.bodyA) << "the ground's own static actor";
    EXPECT_NE(nullptr, record.bodyB);
    ASSERT_GT(record.contactCount, 0u);
    EXPECT_EQ(record.contactCount, record.points.size());
    // A (the ground, not moving) minus B (the box, as the step left it).
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f) - record.bodyB->GetVelocity(), record.relativeVelocity);
    EXPECT_NEAR(-1.0f, record.points[0].normal.y, 1e-4f) << "from B towards A";
    EXPECT_LT(record.totalImpulse.y, 0.0f) << "along the normal, which points down";
    EXPECT_EQ(Lines({"Ground:OnCollisionStay Box", "Box:OnCollisionStay Ground"}), StepUntilMessages(1));
}
