// Colliders: the geometry each kind derives from its fields and the world scale, the shape's
// life through enabling, activation and messages, the pose updates, the filter words, a ray
// against one collider and the stored forms.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/SphereCollider.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <limits>

namespace
{
using ColliderTests = PhysicsTestFixture;

// Dereferences the default scene and its kit scene without a null check, so a test may call it
// only while both exist.
PhysicsKit::Scene& DefaultKitScene()
{
    return *PhysicsManager::GetPhysicsScene(PhysicsManager::GetDefaultPhysicsSceneHandle())->GetKitScene();
}

// The stored form of a box before version 2: the half size under "m_Extents".
struct OldBoxRecord
{
    PPtr<Object> material;
    // The trigger flag and the centre carry values that the conversion test looks for afterwards,
    // so a field the reader skipped would show.
    bool isTrigger = true;
    bool enabled = true;
    Vector3f extents = Vector3f(0.5f, 0.5f, 0.5f);
    Vector3f center = Vector3f(1.0f, 2.0f, 3.0f);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 sends the reader down the conversion path: a half size of 0.5 must come back
        // as a full size of 1.
        transfer.SetVersion(1);
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        // Pads the stream after the flags so that the vectors start aligned; the padding is part
        // of the stored layout.
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

// A capsule whose direction lies outside 0 to 2 while its radius and height are sound, so the
// direction is the one value the load has to correct.
struct BadCapsuleRecord
{
    float radius = 0.5f, height = 2.0f;
    int32_t direction = 7;
    Vector3f center;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(direction, "m_Direction");
        transfer.Transfer(center, "m_Center");
    }
};
}

// The uneven scales tell the rules apart: a box scales each axis by itself and ignores the sign, a
// capsule along Y takes its radius from the sideways scale, and a sphere follows its largest axis.
TEST_F(ColliderTests, GeometryFromFieldsAndWorldScale)
{
    GameObject& boxObject = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    boxObject.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, -3.0f, 0.0f));
    {
        BoxCollider& box = Add<BoxCollider>(boxObject);
        ASSERT_NE(nullptr, box.GetShape());
        // A half size of 0.5 under the scale (2, -3, 0) gives 1, 1.5 and 0; the sign is dropped
        // and the zero is raised to a tiny positive floor, because a shape needs positive extents.
        const PhysicsKit::Vec3 half = box.GetShape()->GetGeometry().halfExtents;
        EXPECT_EQ(1.0f, half.x);
        EXPECT_EQ(1.5f, half.y);
        EXPECT_EQ(1.1920929e-7f, half.z);
        // Clears whatever adding the box has queued, so that the count after Create is due to
        // Create alone.
        m_Manager->RemoveColliderWarnings(box.GetInstanceID());
        box.Create();
        EXPECT_EQ(0u, m_Manager->GetPendingWarningCount()) << "a creation computes the extents before the shape exists";
        PhysicsKit::Shape* shape = box.GetShape();
        // The z scale is still 0, so this set has to clamp again, this time with a live shape.
        box.SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(shape, box.GetShape()) << "a size set keeps the shape";
        EXPECT_EQ(1u, m_Manager->GetPendingWarningCount()) << "now the shape existed";
        box.SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(1u, m_Manager->GetPendingWarningCount()) << "unlinked before it is armed again";
    }

    GameObject& capsuleObject = MakeObject("Capsule", Vector3f(0.0f, 0.0f, 0.0f));
    capsuleObject.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 1.0f, 2.0f));
    CapsuleCollider& capsule = Add<CapsuleCollider>(capsuleObject);
    float radius = 0, straight = 0;
    // The sideways scale 2 turns a radius of 0.5 into 1. The two caps then use up a height of 2,
    // so the straight part is held at 1e-5 instead of reaching 0.
    capsule.GetWorldRadiusAndHeight(radius, straight);
    EXPECT_EQ(1.0f, radius);
    EXPECT_EQ(1e-5f, straight);
    ASSERT_NE(nullptr, capsule.GetShape());
    EXPECT_EQ(PhysicsKit::GeometryType::kCapsule, capsule.GetShape()->GetGeometry().type);
    // The kit geometry holds half of the straight part, hence half of 1e-5.
    EXPECT_EQ(0.5e-5f, capsule.GetShape()->GetGeometry().halfHeight);
    // A quaternion stores the sine of half the angle, and the sine of -45 degrees is -0.7071.
    const PhysicsKit::Quat turn = capsule.GetShape()->GetActor()->GetGlobalPose().q;
    EXPECT_NEAR(-0.70710678f, turn.z, 1e-6f) << "along Y: the kit's X axis turned -90 degrees about Z";

    GameObject& sphereObject = MakeObject("Sphere", Vector3f(0.0f, 0.0f, 0.0f));
    sphereObject.GetTransformPtr()->SetLocalScale(Vector3f(1.0f, 5.0f, 1.0f));
    SphereCollider& sphere = Add<SphereCollider>(sphereObject);
    // The largest axis scale decides: 0.5 times 5 is 2.5, although x and z are 1.
    EXPECT_EQ(2.5f, sphere.GetShape()->GetGeometry().radius);
    sphere.SetRadius(0.0f);
    EXPECT_EQ(1e-5f, sphere.GetShape()->GetGeometry().radius);

    sphereObject.GetTransformPtr()->SetLocalScale(Vector3f(1.0f, 1.0f, 3.0f));
    PhysicsManager::SyncTransforms();
    sphere.SetRadius(1.0f);
    EXPECT_EQ(3.0f, sphere.GetShape()->GetGeometry().radius) << "a scale change reaches the shape through the sync";
}

// A shape exists only while the collider is enabled and its object is active. The static actor
// count is checked beside the pointer, so an actor left behind in the kit scene would be noticed.
TEST_F(ColliderTests, EnablingActivationAndMessagesDecideTheShape)
{
    GameObject& object = MakeObject("Widget", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(object);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_TRUE(box.IsRegistered());
    EXPECT_EQ(1u, DefaultKitScene().GetActorCount(PhysicsKit::kStaticActors));
    box.SetEnabled(true);
    EXPECT_NE(nullptr, box.GetShape()) << "enabling an enabled collider is a no-op";

    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(nullptr, box.GetPhysicsScene());
    EXPECT_FALSE(box.IsRegistered());
    EXPECT_EQ(0u, DefaultKitScene().GetActorCount(PhysicsKit::kStaticActors));
    box.SetEnabled(true);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(1u, DefaultKitScene().GetActorCount(PhysicsKit::kStaticActors));

    object.Deactivate(0);
    EXPECT_EQ(nullptr, box.GetShape());
    // Toggling while the object is inactive runs the enabling path itself, which must look at
    // activation and not just at the flag.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(nullptr, box.GetShape()) << "an inactive object's collider has no shape";
    object.Activate();
    EXPECT_NE(nullptr, box.GetShape());

    PhysicsKit::Shape* before = box.GetShape();
    // Marks the old shape with an offset of its own. Comparing addresses would prove little, since
    // a new shape may be given the memory of the freed one.
    before->SetContactOffset(0.25f);
    object.SendMessageAny(EngineMessages::kForceRecreateColliderMessage, nullptr);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(m_Manager->GetDefaultContactOffset(), box.GetShape()->GetContactOffset()) << "a fresh shape";
    // Still one actor: the forced rebuild must remove the old one as well as add the new one.
    EXPECT_EQ(1u, DefaultKitScene().GetActorCount(PhysicsKit::kStaticActors));
}

TEST_F(ColliderTests, CentreAndTransformChangesMoveTheOwnActor)
{
    GameObject& object = MakeObject("Widget", Vector3f(1.0f, 2.0f, 3.0f));
    BoxCollider& box = Add<BoxCollider>(object);
    PhysicsKit::Shape* shape = box.GetShape();
    // The object stands at z 3 and the centre adds 1, so the actor moves to 4 at once, with no
    // sync needed for a field change.
    box.SetCenter(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(shape, box.GetShape()) << "no new shape";
    EXPECT_EQ(4.0f, shape->GetActor()->GetGlobalPose().p.z);

    object.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(2.0f, shape->GetActor()->GetGlobalPose().p.y) << "the kit sees the move only at the next sync";
    PhysicsManager::SyncTransforms();
    EXPECT_EQ(0.0f, shape->GetActor()->GetGlobalPose().p.y);
    EXPECT_EQ(1.0f, shape->GetActor()->GetGlobalPose().p.z);
    Vector3f center, extents;
    // The bounds are in world space and include the centre offset. The extents are compared with a
    // tolerance because they may come from subtracting two rounded corners.
    box.GetBounds(center, extents);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), center);
    EXPECT_NEAR(0.5f, extents.x, 1e-6f);
    EXPECT_NEAR(0.5f, extents.z, 1e-6f);
}

TEST_F(ColliderTests, FilterWordsAndLayerChanges)
{
    GameObject& object = MakeObject("Widget", Vector3f(0.0f, 0.0f, 0.0f));
    object.SetLayer(5);
    BoxCollider& box = Add<BoxCollider>(object);
    PhysicsKit::FilterData simulation = box.GetShape()->GetSimulationFilterData();
    // The low part of word0 holds the layer number, and word2 tells that the actor belongs to the
    // collider itself.
    EXPECT_EQ(5u, simulation.word0);
    EXPECT_EQ(Collider::kOwnStaticActor, simulation.word2);
    EXPECT_EQ(&box, Collider::FromFilterData(simulation));
    EXPECT_EQ(&box, Collider::FromFilterData(box.GetShape()->GetQueryFilterData()));
    EXPECT_EQ(&box, Collider::FromShape(box.GetShape()));
    EXPECT_EQ(0u, box.GetShape()->GetQueryFilterData().word2);
    EXPECT_EQ(0, box.GetShape()->GetFlags() & PhysicsKit::kTriggerShape);

    // These bits lie above the layer number. Going from layer 5 to 9 also shows that the old layer
    // is cleared first: merely adding 9 to the bits of 5 would give 13.
    simulation.word0 |= 0x21C00;
    box.GetShape()->SetSimulationFilterData(simulation);
    object.SetLayer(9);
    EXPECT_EQ(0x21C00u | 9u, box.GetShape()->GetSimulationFilterData().word0) << "the report bits stay";
    // The bits were set on the simulation words alone, yet the layer change must carry them over
    // to the query words too.
    EXPECT_EQ(0x21C00u | 9u, box.GetShape()->GetQueryFilterData().word0);

    box.SetIsTrigger(true);
    const uint8_t flags = box.GetShape()->GetFlags();
    // The mask includes the simulation flag, so the comparison also proves that a trigger has lost
    // it while staying visible to queries.
    EXPECT_EQ(PhysicsKit::kTriggerShape | PhysicsKit::kSceneQueryShape, flags & (PhysicsKit::kTriggerShape | PhysicsKit::kSceneQueryShape | PhysicsKit::kSimulationShape));
}

TEST_F(ColliderTests, RaycastAgainstOneCollider)
{
    GameObject& object = MakeObject("Ball", Vector3f(0.0f, 0.0f, 5.0f));
    SphereCollider& sphere = Add<SphereCollider>(object);
    RaycastHit hit = {};
    // The direction has length 2 on purpose: the distance must still come out in world units, 5
    // minus the radius 0.5, and not as a multiple of the vector.
    ASSERT_TRUE(sphere.Raycast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f), std::numeric_limits<float>::infinity(), hit));
    EXPECT_EQ(4.5f, hit.distance);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 4.5f), hit.point);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), hit.normal);
    EXPECT_EQ(0xFFFFFFFFu, hit.faceID);
    EXPECT_EQ(sphere.GetInstanceID(), hit.collider);
    // The surface is 4.5 away, so a limit of 4 ends the ray short of it.
    EXPECT_FALSE(sphere.Raycast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 4.0f, hit));
    EXPECT_FALSE(sphere.Raycast(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.0f, 0.0f, 1.0f), 10.0f, hit)) << "from inside: distance 0, no hit";
    // A zero direction cannot be normalised and has to count as a miss.
    EXPECT_FALSE(sphere.Raycast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 10.0f, hit));

    // Without auto sync the kit would still hold the sphere at z 5 here; with it the ray meets the
    // near side at 9 minus 0.5.
    m_Manager->SetAutoSyncTransforms(true);
    object.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 9.0f));
    ASSERT_TRUE(sphere.Raycast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 100.0f, hit));
    EXPECT_EQ(8.5f, hit.distance) << "auto sync moves the shape before the cast";
    // Disabling takes the shape away, and a cast against a collider without a shape must report no
    // hit.
    sphere.SetEnabled(false);
    EXPECT_FALSE(sphere.Raycast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 100.0f, hit));
}

TEST_F(ColliderTests, StoredFormsRoundTripAndOldBoxesConvert)
{
    // Detached: the stored game-object reference is null and stays so.
    CapsuleCollider& capsule = *CreateObjectFromCode<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(3.0f);
    // 2 is within the valid range, so the value must survive the trip unchanged.
    capsule.SetDirection(2);
    capsule.SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    capsule.SetIsTrigger(true);
    Stored stored = StoreObject(capsule);
    CapsuleCollider& read = *CreateObjectFromCode<CapsuleCollider>();
    CheckedReadInto(read, stored);
    EXPECT_EQ(0.25f, read.GetRadius());
    EXPECT_EQ(3.0f, read.GetHeight());
    EXPECT_EQ(2, read.GetDirection());
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), read.GetCenter());
    EXPECT_TRUE(read.GetIsTrigger());
    // Neither capsule was put on a game object, so the test destroys both itself.
    Object::DestroyObject(&capsule);
    Object::DestroyObject(&read);

    OldBoxRecord old;
    Stored oldStored = Store(old, "BoxCollider");
    BoxCollider& box = Add<BoxCollider>(MakeObject("Old", Vector3f(0.0f, 0.0f, 0.0f)));
    CheckedReadInto(box, oldStored);
    // Twice the stored half size of 0.5; the centre and the trigger flag have the same meaning in
    // both forms and pass through unchanged.
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), box.GetSize());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), box.GetCenter());
    EXPECT_TRUE(box.GetIsTrigger());
}

TEST_F(ColliderTests, AStoredCapsuleDirectionOutOfRangeLoadsAsY)
{
    CapsuleCollider& capsule = Add<CapsuleCollider>(MakeObject("Capsule", Vector3f(0.0f, 0.0f, 0.0f)));
    BadCapsuleRecord bad;
    Stored stored = Store(bad, "CapsuleCollider");
    CheckedReadInto(capsule, stored);
    // Capture starts after the read, so the single message counted below comes from AwakeFromLoad.
    TestLogCapture log;
    capsule.AwakeFromLoad(0);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The capsule direction 7 is not 0, 1 or 2: the capsule lies along Y.", log.Messages()[0]);
    // The correction is written back to the field, 7 becoming 1, so later geometry work sees a
    // valid direction.
    EXPECT_EQ(1, capsule.GetDirection());
}

// The order matters: the collider is constructed while the manager slot is empty, and the manager
// is back before activation builds the shape.
TEST_F(ColliderTests, AColliderMadeWithoutAManagerTakesTheManagersOffsetWhenItBuilds)
{
    GameObject& gameObject = MakeObject("Early", Vector3f(0.0f, 0.0f, 0.0f));
    // Keeps the collider from building its shape as soon as it is added, when there is no manager
    // to ask.
    gameObject.Deactivate(0);
    SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
    BoxCollider& box = Add<BoxCollider>(gameObject);
    SetManagerBySlot(ManagerContext::kPhysicsManager, m_Manager);
    // With no manager to supply a default, the stored offset stays 0 until a shape is built.
    EXPECT_EQ(0.0f, box.GetContactOffset());
    TestLogCapture log;
    gameObject.Activate();
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(0u, log.Count()) << "the kit refused no offset";
    // Had the 0 been passed on as it was, this would differ from the manager's default.
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), box.GetShape()->GetContactOffset());
}
