// Contacts and their messages in scenes of boxes falling on a ground box, a trigger zone and an
// edge chain: the order of enter, stay and exit, low instance ID first, triggers before
// collisions, the 32-entry limit, disabling with and without m_CallbacksOnDisable, stays only
// while a body is awake, and message handlers that destroy what later messages name (run under
// AddressSanitizer, which catches a use after free).
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"

#include "Modules/Physics2D/ContactRecorder2DTestSupport.h"
#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Messages in the order they were sent, each written as "receiver:message other".
typedef std::vector<std::string> Messages;

// Adds recorders to the scene fixture. All recorders write into the same static lists, so a test
// can compare the order of sends between different objects and not just within one.
class PhysicsContacts2DTests : public Physics2DSceneTestFixture
{
protected:
    void SetUp() override
    {
        Physics2DSceneTestFixture::SetUp();
        // The lists are static and would otherwise carry messages from one test into the next.
        ContactRecorder2D::s_Messages.clear();
        ContactRecorder2D::s_Snapshots.clear();
    }

    void TearDown() override
    {
        ContactRecorder2D::s_Messages.clear();
        ContactRecorder2D::s_Snapshots.clear();
        Physics2DSceneTestFixture::TearDown();
    }

    // A box collider with a recorder; with a body of the type unless type is -1.
    BoxCollider2D& MakeBox(const char* name, const Vector3f& at, const Vector2f& size, int32_t type)
    {
        // Without a rigid body the collider belongs to the scene's ground body and acts as static,
        // so two such boxes never form a pair.
        GameObject& gameObject = type >= 0 ? MakeBody(name, at, nullptr, type).GetGameObject() : MakeObject(name, at);
        BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
        box.SetSize(size);
        Add<ContactRecorder2D>(gameObject);
        return box;
    }
    // Centred at height 0 and 1 high, its top is at 0.5. A unit box centred at height 1 has its
    // bottom at 0.5 too, so the two touch in the first step.
    BoxCollider2D& Ground() { return MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), -1); }
    // Resting on the ground: its bottom on the ground's top.
    BoxCollider2D& RestingBox(const char* name, float x = 0.0f) { return MakeBox(name, Vector3f(x, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), 0); }

    static ContactRecorder2D& RecorderOf(Collider2D& collider)
    {
        return *static_cast<ContactRecorder2D*>(collider.GetGameObject().FindComponentByTypeIndex(ContactRecorder2D::GetTypeStatic()));
    }

    static Messages Taken()
    {
        // The swap empties the shared list, so each call returns only what was sent since the one
        // before.
        Messages taken;
        taken.swap(ContactRecorder2D::s_Messages);
        return taken;
    }

    // "<low>:<message> <high>", "<high>:<message> <low>": the two sends of one pair's message.
    static Messages Pair(const Collider2D& a, const Collider2D& b, const std::string& message)
    {
        // The order follows the instance IDs of the colliders, not the order of the arguments. If
        // the box has the lower ID, Pair(ground, box, m) still starts with "Box:m Ground".
        const bool aLow = a.GetInstanceID() < b.GetInstanceID();
        const std::string low = (aLow ? a : b).GetGameObject().GetName(), high = (aLow ? b : a).GetGameObject().GetName();
        return { low + ":" + message + " " + high, high + ":" + message + " " + low };
    }

    static Messages Join(std::initializer_list<Messages> parts)
    {
        Messages all;
        for (const Messages& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    static void Teleport(Collider2D& collider, const Vector2f& to)
    {
        // Moves the Box2D body directly and leaves the game object's transform alone. The collider
        // must have a rigid body, as the result is used unchecked.
        b2Body* body = collider.GetAttachedRigidbody(false)->GetBody();
        body->SetTransform(b2Vec2(to.x, to.y), 0.0f);
    }

    PhysicsContacts2D& Contacts() { return *m_Scene->GetContacts(); }
    // Steps the scene without going through the manager's Simulate, so changes gather in the
    // contact records and no message is sent until the test calls Report.
    void StepWithoutReport() { m_Scene->Step(m_Time->GetFixedDeltaTime(), 8, 3); }
};
} // namespace

TEST_F(PhysicsContacts2DTests, EnterStayAndExitComeInOrderLowInstanceIDFirst)
{
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    Step();
    EXPECT_EQ(Pair(ground, box, "OnCollisionEnter2D"), Taken());
    ASSERT_EQ(2u, ContactRecorder2D::s_Snapshots.size());
    const ContactPairRecord& snapshot = ContactRecorder2D::s_Snapshots[0];
    EXPECT_EQ(ContactPairRecord::kEntered, snapshot.state);
    ASSERT_EQ(1, snapshot.entryCount);
    // A flat face resting on a flat face gives a contact with two points.
    EXPECT_EQ(2, snapshot.entries[0].pointCount);
    // From the high collider towards the low one.
    const float up = box.GetInstanceID() < ground.GetInstanceID() ? 1.0f : -1.0f;
    // With the box low the normal runs from the ground up to the box, so y is 1; with the ground
    // low it runs down, so y is -1.
    EXPECT_NEAR(up, snapshot.entries[0].normal.y, 1e-5f);
    EXPECT_EQ(snapshot.key.low, snapshot.receiver) << "the low collider receives first";
    EXPECT_EQ(snapshot.key.high, ContactRecorder2D::s_Snapshots[1].receiver);

    Step();
    EXPECT_EQ(Pair(ground, box, "OnCollisionStay2D"), Taken());
    Step();
    EXPECT_EQ(Pair(ground, box, "OnCollisionStay2D"), Taken());

    // At height 5 the bottom of the box is at 4.5, well clear of the ground's top at 0.5, so the
    // pair ends in the next step.
    box.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Step();
    EXPECT_EQ(Pair(ground, box, "OnCollisionExit2D"), Taken());
    // The record lasts until its exit has been sent and is removed in the same report, which is
    // why the step after it is silent.
    EXPECT_EQ(0u, Contacts().GetRecordCount());
    Step();
    EXPECT_EQ(Messages(), Taken());
}

TEST_F(PhysicsContacts2DTests, ARebuildKeepsThePairWithoutExitOrEnter)
{
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    Step();
    Taken();
    Step();
    ASSERT_EQ(Pair(ground, box, "OnCollisionStay2D"), Taken());
    ASSERT_GT(ContactRecorder2D::s_Snapshots.back().entries[0].normalImpulses[0], 0.0f) << "the ground holds the box up";
    // New fixtures: the old contacts end, new ones begin, the pair stays.
    box.SetSize(Vector2f(1.2f, 1.0f));
    // The old fixtures took their contacts with them, yet the record remains, marked as rebuilt,
    // so that losing those contacts does not count as an exit.
    ASSERT_EQ(1u, Contacts().GetRecordCount());
    EXPECT_TRUE(Contacts().GetRecord(0).rebuilt);
    Step();
    EXPECT_EQ(Pair(ground, box, "OnCollisionStay2D"), Taken());
    // The mark lasts for one report only; from then on, losing the contacts is a real exit.
    EXPECT_FALSE(Contacts().GetRecord(0).rebuilt);
    // Rebuilt away from the ground: the exit comes in the next report.
    box.SetOffset(Vector2f(0.0f, 3.0f));
    // The offset of 3 puts the bottom of the box near 3.5, so no new contact begins to keep the
    // pair alive.
    Step();
    EXPECT_EQ(Pair(ground, box, "OnCollisionExit2D"), Taken());
    EXPECT_EQ(0u, Contacts().GetRecordCount());
}

TEST_F(PhysicsContacts2DTests, ABodyAboveItsColliderHearsTheSameMessages)
{
    BoxCollider2D& ground = Ground();
    // This body has no collider of its own; it hears messages only through the collider of its
    // child.
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 1.0f, 0.0f));
    Add<ContactRecorder2D>(body.GetGameObject());
    GameObject& child = MakeObject("Child", Vector3f(0.0f, 1.0f, 0.0f), &body.GetGameObject());
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    Add<ContactRecorder2D>(child);
    Step();
    const bool groundLow = ground.GetInstanceID() < box.GetInstanceID();
    // The body's object hears the message right after its collider's object, before the other side
    // has its turn. That makes three sends, which Pair cannot express, so both orders are written
    // out.
    const Messages expected = groundLow ? Messages { "Ground:OnCollisionEnter2D Child", "Child:OnCollisionEnter2D Ground", "Body:OnCollisionEnter2D Ground" }
                                        : Messages { "Child:OnCollisionEnter2D Ground", "Body:OnCollisionEnter2D Ground", "Ground:OnCollisionEnter2D Child" };
    EXPECT_EQ(expected, Taken());
}

TEST_F(PhysicsContacts2DTests, AStepFromAMessageHandlerIsRefused)
{
    BoxCollider2D& ground = Ground();
    RestingBox("Box");
    // Starts as true so that the test also fails if the handler is never called.
    bool stepped = true;
    RecorderOf(ground).onMessage = [&](const char*, int32_t) { stepped = m_Manager->Simulate(m_Scene, 0.02f); };
    TestLogCapture log;
    Step();
    EXPECT_FALSE(stepped);
    // The ground receives one message in this step, so there is one refused call and one log
    // entry.
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("was called from a physics callback")) << log.Messages()[0];
    // The refused call must not leave the scene marked as simulating, or later steps would be
    // refused as well.
    EXPECT_FALSE(m_Scene->m_Simulating);
}

TEST_F(PhysicsContacts2DTests, TriggerMessagesComeBeforeCollisionMessages)
{
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    // The zone reaches from height 0 to 2 and overlaps the ground too, but neither of them has a
    // body. Only the box forms pairs, one with each.
    BoxCollider2D& zone = MakeBox("Zone", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(2.0f, 2.0f), -1);
    zone.SetIsTrigger(true);
    Step();
    EXPECT_EQ(Join({ Pair(box, zone, "OnTriggerEnter2D"), Pair(ground, box, "OnCollisionEnter2D") }), Taken());
    Step();
    EXPECT_EQ(Join({ Pair(box, zone, "OnTriggerStay2D"), Pair(ground, box, "OnCollisionStay2D") }), Taken());
}

TEST_F(PhysicsContacts2DTests, ContactsLostAndFoundWithinAReport)
{
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    Step();
    Taken();

    // Lost and regained before the report: no exit and no enter, the pair stays.
    Teleport(box, Vector2f(0.0f, 5.0f));
    StepWithoutReport();
    // The step has marked the pair as ended, but the record stays because nothing has been
    // reported yet.
    ASSERT_EQ(ContactPairRecord::kExited, Contacts().GetRecord(0).state);
    Teleport(box, Vector2f(0.0f, 1.0f));
    StepWithoutReport();
    // The pair's enter was already sent in the first step, so regaining contact returns it to
    // staying, not to entered.
    ASSERT_EQ(ContactPairRecord::kStaying, Contacts().GetRecord(0).state);
    Contacts().Report(nullptr, true);
    EXPECT_EQ(Pair(ground, box, "OnCollisionStay2D"), Taken());

    // Touched and left before the report: the enter, then the exit with no contacts.
    BoxCollider2D& other = RestingBox("Other", 3.0f);
    StepWithoutReport();
    // The pair of the other box is now both new and ended within one report, and both messages
    // must still come out, in that order.
    Teleport(other, Vector2f(3.0f, 5.0f));
    StepWithoutReport();
    ContactRecorder2D::s_Snapshots.clear();
    Contacts().Report(nullptr, true);
    EXPECT_EQ(Join({ Pair(ground, box, "OnCollisionStay2D"), Pair(ground, other, "OnCollisionEnter2D"), Pair(ground, other, "OnCollisionExit2D") }),
              Taken());
    ASSERT_EQ(6u, ContactRecorder2D::s_Snapshots.size());
    // Each message makes two snapshots: 0 and 1 are the stay of the first pair, 2 and 3 the enter,
    // 4 and 5 the exit of the second.
    EXPECT_EQ(ContactPairRecord::kEntered, ContactRecorder2D::s_Snapshots[2].state);
    EXPECT_EQ(1, ContactRecorder2D::s_Snapshots[2].entryCount) << "the enter keeps the contact's data";
    EXPECT_EQ(ContactPairRecord::kExited, ContactRecorder2D::s_Snapshots[4].state);
    EXPECT_EQ(0, ContactRecorder2D::s_Snapshots[4].entryCount);
    // Only the resting box still has a record; the pair that came and went is removed by the
    // report that sent its exit.
    EXPECT_EQ(1u, Contacts().GetRecordCount());
}

TEST_F(PhysicsContacts2DTests, APairTracksAtMostThirtyTwoContacts)
{
    GameObject& floor = MakeObject("Floor", Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<Vector2f> points;
    // Makes 61 points, 0.1 apart from -3 to 3, and so 60 segments. Box2D treats each segment of a
    // chain as a contact of its own.
    for (int i = 0; i <= 60; ++i)
        points.push_back(Vector2f(-3.0f + 0.1f * float(i), 0.0f));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(floor);
    ASSERT_TRUE(edge.SetPoints(points.data(), points.size()));
    Add<ContactRecorder2D>(floor);
    // The plank's bottom lies on the chain at height 0. It spans x from -1.95 to 2.05, about 40
    // segments, which is more than a record can hold.
    BoxCollider2D& plank = MakeBox("Plank", Vector3f(0.05f, 0.25f, 0.0f), Vector2f(4.0f, 0.5f), 0);
    Step();
    ASSERT_EQ(1u, Contacts().GetRecordCount());
    // The reference is good only until the pair ends, since the step after the move removes the
    // record.
    const ContactPairRecord& record = Contacts().GetRecord(0);
    EXPECT_GT(m_Scene->GetWorld()->GetContactCount(), 33) << "the plank spans more than 33 segments";
    EXPECT_EQ(ContactPairRecord::kMaxEntries, record.entryCount);
    // The count has to leave out the untracked contacts, or it would not fall to zero when the
    // tracked ones end and the exit would never be sent.
    EXPECT_EQ(ContactPairRecord::kMaxEntries, record.contactCount) << "contacts past the 32nd are not counted";
    EXPECT_EQ(Pair(edge, plank, "OnCollisionEnter2D"), Taken());

    plank.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Step();
    EXPECT_EQ(Pair(edge, plank, "OnCollisionExit2D"), Taken()) << "one exit once the tracked contacts end";
    EXPECT_EQ(0u, Contacts().GetRecordCount());
}

TEST_F(PhysicsContacts2DTests, DisablingAColliderReportsItsPairsOnlyWithCallbacksOnDisable)
{
    for (const bool callbacks : { true, false })
    {
        SCOPED_TRACE(callbacks);
        // The settings object is new for each test, so the changed value needs no restoring.
        m_Settings->m_CallbacksOnDisable = callbacks;
        BoxCollider2D& ground = Ground();
        BoxCollider2D& box = RestingBox("Box");
        BoxCollider2D& other = RestingBox("Other", 3.0f);
        Step();
        Taken();
        box.SetEnabled(false);
        if (callbacks)
        {
            // These messages are sent from inside SetEnabled, before any further step.
            EXPECT_EQ(Pair(ground, box, "OnCollisionExit2D"), Taken()) << "during the disable";
            EXPECT_EQ(1u, Contacts().GetRecordCount()) << "the other pair waits for the step";
            Step();
            EXPECT_EQ(Pair(ground, other, "OnCollisionStay2D"), Taken());
        }
        else
        {
            // With the option off the disable itself is silent, and the exit comes with the next
            // step's report.
            EXPECT_EQ(Messages(), Taken());
            Step();
            // The two records come in the order the library began their contacts.
            Messages taken = Taken(), expected = Join({ Pair(ground, box, "OnCollisionExit2D"), Pair(ground, other, "OnCollisionStay2D") });
            // Both lists are sorted because the order of the two records is not fixed; the check
            // covers which messages came, not their sequence.
            std::sort(taken.begin(), taken.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, taken);
        }
        EXPECT_EQ(1u, Contacts().GetRecordCount());
        // The second round builds objects with the same names in the same places, so those of the
        // first must go now. TearDown finds their IDs without an object and skips them.
        for (Collider2D* collider : { &ground, &box, &other })
            GameObjectUtility::DestroyObjectFully(&collider->GetGameObject());
        EXPECT_EQ(0u, Contacts().GetRecordCount()) << "destruction removes records without messages";
        EXPECT_EQ(Messages(), Taken());
    }
}

TEST_F(PhysicsContacts2DTests, StayMessagesStopWhenTheBodiesSleep)
{
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    b2Body* body = box.GetAttachedRigidbody(false)->GetBody();
    int steps = 0;
    // The limit of 500 steps of 0.02 is ten simulated seconds. A body that never falls asleep ends
    // the loop there and fails the assertion below instead of hanging the test.
    for (; body->IsAwake() && steps < 500; ++steps)
        Step();
    ASSERT_FALSE(body->IsAwake());
    Taken();
    Step();
    EXPECT_EQ(Messages(), Taken()) << "a sleeping pair sends no stay";
    body->SetAwake(true);
    Step();
    // A stay and not a second enter: the record was kept while the pair slept.
    EXPECT_EQ(Pair(ground, box, "OnCollisionStay2D"), Taken());
}

TEST_F(PhysicsContacts2DTests, SeparatedLayersDisabledCollidersAndBodiesThatCannotMoveNeverTouch)
{
    m_Settings->Reset();
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    box.GetGameObject().SetLayer(3);
    // The matrix is symmetric, so both halves are cleared: bit 3 in the row of layer 0 and bit 0
    // in the row of layer 3.
    m_Settings->m_LayerCollisionMatrix[0] &= ~(1u << 3);
    m_Settings->m_LayerCollisionMatrix[3] &= ~1u;
    BoxCollider2D& off = RestingBox("Off", 3.0f);
    // Switching the collider off and on before the first step must leave it able to touch, with a
    // single enter.
    off.SetEnabled(false);
    off.SetEnabled(true);
    // No dynamic body: a kinematic box on the static ground makes no pair.
    MakeBox("Kinematic", Vector3f(-3.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), Rigidbody2D::kKinematic);
    Step();
    // Of the three boxes only this one pairs with the ground; the others are kept out by their
    // layer and by their body type.
    EXPECT_EQ(Pair(ground, off, "OnCollisionEnter2D"), Taken());
    EXPECT_LT(box.GetAttachedRigidbody(false)->GetBody()->GetPosition().y, 1.0f) << "the box falls through";
}

// --- Destruction from inside a message --------------------------------------------------------

TEST_F(PhysicsContacts2DTests, DestroyingTheOtherColliderInCollisionEnterSkipsItsMessage)
{
    for (const bool lowDestroys : { true, false })
    {
        SCOPED_TRACE(lowDestroys);
        BoxCollider2D& ground = Ground();
        BoxCollider2D& box = RestingBox("Box");
        const bool groundLow = ground.GetInstanceID() < box.GetInstanceID();
        // Picks the low or the high collider whatever the ID order. With the ground high and
        // lowDestroys true, the comparison is false and the box, which is low, is the destroyer.
        BoxCollider2D& destroyer = groundLow == lowDestroys ? ground : box;
        BoxCollider2D& victim = &destroyer == &ground ? box : ground;
        const int32_t victimID = victim.GetInstanceID();
        // The names are copied now because the victim cannot be asked for its name after the step.
        const std::string destroyerName = destroyer.GetGameObject().GetName(), victimName = victim.GetGameObject().GetName();
        // The handler holds the victim's ID by value, not a reference to the collider, which would
        // dangle once the object is gone.
        RecorderOf(destroyer).onMessage = [victimID](const char*, int32_t other) {
            if (other == victimID)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(victimID));
        };
        Step();
        // The low side hears first. If it destroys the other, the second send has no receiver; if
        // the high side destroys, the victim has already had its message and both are recorded.
        if (lowDestroys)
            EXPECT_EQ(Messages { destroyerName + ":OnCollisionEnter2D " + victimName }, Taken()) << "the victim's send is skipped";
        else
            EXPECT_EQ((Messages { victimName + ":OnCollisionEnter2D " + destroyerName, destroyerName + ":OnCollisionEnter2D " + victimName }), Taken());
        EXPECT_EQ(nullptr, Object::IDToPointer(victimID));
        EXPECT_EQ(0u, Contacts().GetRecordCount());
        Step();
        EXPECT_EQ(Messages(), Taken()) << "the next step is clean";
        // Clears the survivor away so that the next round starts with an empty scene.
        GameObjectUtility::DestroyObjectFully(&destroyer.GetGameObject());
    }
}

TEST_F(PhysicsContacts2DTests, DestroyingItsOwnBodyInTriggerEnter)
{
    BoxCollider2D& zone = MakeBox("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(4.0f, 4.0f), -1);
    zone.SetIsTrigger(true);
    BoxCollider2D& box = MakeBox("Box", Vector3f(0.0f, 0.5f, 0.0f), Vector2f(1.0f, 1.0f), 0);
    const int32_t bodyID = box.GetAttachedRigidbody(false)->GetInstanceID();
    // Destroys the rigid body component alone. The game object, its collider and its recorder live
    // on, and the collider goes over to the scene's ground body.
    RecorderOf(box).onMessage = [bodyID](const char* message, int32_t) {
        if (std::string(message) == "OnTriggerEnter2D")
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(bodyID));
    };
    Step();
    const Messages messages = Taken();
    EXPECT_EQ(nullptr, Object::IDToPointer(bodyID));
    EXPECT_EQ(1, m_Scene->GetWorld()->GetBodyCount()) << "only the ground body is left after the step";
    EXPECT_EQ(m_Scene->GetGroundBody(), box.GetBody()) << "the collider moved to the ground";
    EXPECT_EQ(Pair(box, zone, "OnTriggerEnter2D"), messages) << "both colliders live on: both sides hear the enter";
    Step();
    EXPECT_EQ(Messages(), Taken()) << "two static colliders on the ground body: no pair any more";
}

TEST_F(PhysicsContacts2DTests, DestroyingTheDisabledColliderInItsExitMessage)
{
    m_Settings->m_CallbacksOnDisable = true;
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    Step();
    Taken();
    const int32_t boxObjectID = box.GetGameObject().GetInstanceID();
    // The exit is sent from inside SetEnabled, so the collider is destroyed while its own method
    // is still running. After that call the test must not use the box reference and goes by the
    // object's ID.
    RecorderOf(box).onMessage = [boxObjectID](const char* message, int32_t) {
        if (std::string(message) == "OnCollisionExit2D")
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(boxObjectID));
    };
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(boxObjectID));
    const Messages taken = Taken();
    // Only the box's own message is certain. Whether the ground hears its exit depends on which
    // collider has the lower ID and so hears first.
    EXPECT_NE(taken.end(), std::find(taken.begin(), taken.end(), "Box:OnCollisionExit2D Ground"));
    EXPECT_EQ(0u, Contacts().GetRecordCount());
    Step();
    EXPECT_EQ(Messages(), Taken());
    GameObjectUtility::DestroyObjectFully(&ground.GetGameObject());
}

TEST_F(PhysicsContacts2DTests, DestroyingEveryObjectOfThePairsInTheFirstMessage)
{
    // The zone spans x from -1 to 1 and reaches A but not B or C, whose near edges are at 1.5 and
    // -1.5. With the ground's three pairs that makes four pairs, or eight messages if nothing were
    // destroyed.
    BoxCollider2D& zone = MakeBox("Zone", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(2.0f, 2.0f), -1);
    zone.SetIsTrigger(true);
    Ground();
    RestingBox("A", 0.0f);
    RestingBox("B", 2.0f);
    RestingBox("C", -2.0f);
    std::vector<int32_t> roots = m_Roots;
    bool destroyed = false;
    // The copies given to the recorders share the flag and the list by reference, so whichever
    // handler runs first does the work for all of them. The list includes the object whose handler
    // is running.
    const auto destroyAll = [&](const char*, int32_t) {
        if (destroyed)
            return;
        destroyed = true;
        for (int32_t id : roots)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    };
    for (int32_t id : roots)
        static_cast<ContactRecorder2D*>(static_cast<GameObject*>(Object::IDToPointer(id))->FindComponentByTypeIndex(ContactRecorder2D::GetTypeStatic()))
            ->onMessage = destroyAll;
    Step();
    EXPECT_EQ(1u, Taken().size()) << "every later message names a destroyed object";
    EXPECT_TRUE(m_Scene->IsEmpty());
    EXPECT_EQ(0u, Contacts().GetRecordCount());
    Step();
    EXPECT_EQ(Messages(), Taken());
}

namespace
{
// Destroys a game object from inside the world step, as a callback that ran while the library
// holds the world locked would.
class DestroyingListener : public WorldContactListener2D
{
public:
    DestroyingListener(PhysicsContacts2D& contacts, int32_t victim) : WorldContactListener2D(contacts), m_Victim(victim) {}
    void BeginContact(b2Contact* contact) override
    {
        // The base class goes first, so the contact is already recorded when the victim is
        // destroyed and the record has to be dealt with as well.
        WorldContactListener2D::BeginContact(contact);
        // This runs for every contact that begins. After the first one the ID finds no object, and
        // nothing is destroyed twice.
        if (Object* victim = Object::IDToPointer(m_Victim))
            GameObjectUtility::DestroyObjectFully(victim);
    }

private:
    int32_t m_Victim;
};
} // namespace

TEST_F(PhysicsContacts2DTests, DestructionWhileTheWorldIsLockedWaitsForTheEndOfTheStep)
{
    BoxCollider2D& ground = Ground();
    BoxCollider2D& box = RestingBox("Box");
    RestingBox("Other", 3.0f);
    const int32_t boxObject = box.GetGameObject().GetInstanceID();
    DestroyingListener listener(Contacts(), boxObject);
    // The world keeps just a pointer to this local object, so the scene's own listener is put back
    // after the step, before the local one goes out of scope.
    m_Scene->GetWorld()->SetContactListener(&listener);
    // The three are the scene's ground body and the bodies of the two boxes; the ground collider
    // adds none.
    EXPECT_EQ(3, m_Scene->GetWorld()->GetBodyCount());
    Step();
    m_Scene->GetWorld()->SetContactListener(m_Scene->GetContactListener());
    EXPECT_EQ(nullptr, Object::IDToPointer(boxObject));
    EXPECT_EQ(2, m_Scene->GetWorld()->GetBodyCount()) << "the box's body went at the end of the step";
    const Messages messages = Taken();
    // The contact may have been recorded before the destruction, but no message may name the
    // destroyed box, as receiver or as other.
    for (const std::string& message : messages)
        EXPECT_EQ(std::string::npos, message.find("Box")) << message;
    Step();
    EXPECT_EQ(1u, Contacts().GetRecordCount());
    EXPECT_EQ(2u, Taken().size()) << "the other pair stays";
    (void)ground;
}

// With the job option on, the records are reported in batches of at least 100, each a job of
// the job workers: batch after batch, its trigger messages, then its collision messages.
TEST_F(PhysicsContacts2DTests, BatchedReportsDeliverBatchAfterBatch)
{
    // The program's own queue (its main starts the job system): one made here would replace it
    // and leave the tests after this one without any.
    ASSERT_NE(nullptr, GetJobQueue());
    m_Settings->m_JobOptions.useMultithreading = true;
    // The ground reaches from -350 to 350. The boxes stand 4 apart from -300 to 296, so they rest
    // on it without touching each other.
    MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(700.0f, 1.0f), -1);
    for (int i = 0; i < 150; ++i)
    {
        const float x = -300.0f + 4.0f * float(i);
        MakeBox(("B" + std::to_string(i)).c_str(), Vector3f(x, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), 0);
        // Each trigger spans heights 1.25 to 1.75. It overlaps the top of its own box but not the
        // ground, so every round adds one trigger pair and one collision pair, 300 in all.
        MakeBox(("Z" + std::to_string(i)).c_str(), Vector3f(x, 1.5f, 0.0f), Vector2f(0.5f, 0.5f), -1).SetIsTrigger(true);
    }
    // Leaves the records unreported, so the expected messages can be read from them in their real
    // order first.
    StepWithoutReport();
    ASSERT_EQ(300u, Contacts().GetRecordCount());

    BatchRange ranges[kMaxBatchJobCount];
    // With 300 records and at least 100 to a batch there can be at most three batches. More than
    // one is needed, or the order would match an unbatched report.
    const int batches = ConfigureBatchRanges(ranges, 300, 100);
    ASSERT_GT(batches, 1);
    Messages expected;
    // Walks each batch twice, first for its trigger records and then for its collision records,
    // before going on to the next.
    for (int b = 0; b < batches; ++b)
        for (const bool triggers : { true, false })
            for (uint64_t i = ranges[b].start; i < ranges[b].start + ranges[b].count; ++i)
            {
                const ContactPairRecord& record = Contacts().GetRecord(size_t(i));
                if (record.isTrigger == triggers)
                    for (const std::string& message : Pair(*record.colliderLow, *record.colliderHigh, triggers ? "OnTriggerEnter2D" : "OnCollisionEnter2D"))
                        expected.push_back(message);
            }
    Contacts().Report(nullptr, true);
    const Messages taken = Taken();
    EXPECT_EQ(expected, taken);
    size_t firstCollision = taken.size(), lastTrigger = 0;
    for (size_t i = 0; i < taken.size(); ++i)
    {
        if (taken[i].find("Collision") != std::string::npos)
            firstCollision = std::min(firstCollision, i);
        else
            lastTrigger = i;
    }
    // In a single batch every trigger would come before the first collision, so this fails if the
    // report was not split.
    EXPECT_GT(lastTrigger, firstCollision) << "a later batch's triggers come after an earlier batch's collisions";
    // Reporting the enter moves each record on to staying, in every batch.
    for (size_t i = 0; i < Contacts().GetRecordCount(); ++i)
        EXPECT_EQ(ContactPairRecord::kStaying, Contacts().GetRecord(i).state);
    m_Settings->m_JobOptions.useMultithreading = false;
}
