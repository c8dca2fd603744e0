// The transform between records, on a fixed step of 0.02 s: receivers blend their bodies towards
// the target and drift it along its velocity, the controller covers the rest at once after an
// interval; owners send movement messages (kind 6) paced by the interval and only after a change;
// the server's handler takes them only from the owning connection and passes them on.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTestScripts.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace NetworkTransformMotionTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::KeepingConnection;
using NetworkingTest::KeptMessage;
typedef std::vector<uint8_t> Bytes;

constexpr double kStep = 0.02;

// Fixture that builds followers, owners and a listening server on fakes. The tests move time with
// At, and no physics simulation runs between steps, so a body stays where the test or the
// transform puts it.
class TransformMotion : public NetworkingTest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NetClock::UseFixedStep([] { return static_cast<float>(kStep); });
    }
    void TearDown() override
    {
        // The step hook, the server connection and the running flag are static and outlive a test,
        // so they are put back before the base fixture tears the session down.
        NetClock::UseFixedStep(nullptr);
        ClientWorld::s_ServerConnection = nullptr;
        ClientPeer::SetRunning(false);
        KeepingConnection::Take();
        SessionTest::TearDown();
    }
    // The body component goes on before the NetworkTransform, so it is there from the moment the
    // transform is added. The source is set afterwards and replaces the component's own value.
    NetworkTransform* Synced(const char* name, MotionSource source)
    {
        GameObject* object = NewNetworked(name, 0)->GetGameObject();
        if (source == MotionSource::Body3D)
            object->AddComponent<Rigidbody>()->SetUseGravity(false);
        if (source == MotionSource::Body2D)
            object->AddComponent<Rigidbody2D>();
        if (source == MotionSource::CharacterController)
            object->AddComponent<CharacterController>();
        NetworkTransform* transform = object->AddComponent<NetworkTransform>();
        transform->motionSource = source;
        return transform;
    }
    // A client's copy that has taken a record at time 1 with the target and velocity.
    NetworkTransform* Following(MotionSource source, Vector3 target, Vector3 velocity)
    {
        ClientPeer::SetRunning(true);
        NetworkTransform* transform = Synced("follower", source);
        transform->GetIdentity()->MarkRoles(true, false);
        transform->rotationAxes = RotationAxes::None;
        PackedIntWriter* record = PackedIntWriter::New();
        if (source == MotionSource::Body2D)
        {
            record->WriteVector2(Vector2{target.x, target.y});
            record->WriteVector2(Vector2{velocity.x, velocity.y});
        }
        else
        {
            record->WriteVector3(target);
            if (source != MotionSource::CharacterController)
                record->WriteVector3(velocity);
        }
        // The clock is set before the read because the copy stamps the record with the current
        // time; later intervals count from 1.0.
        At(1.0);
        transform->ReadState(PackedIntReader::New(record->CopyUsedBytes()), true);
        return transform;
    }
    void FixedStep(NetworkTransform* transform) { transform->FixedUpdate(); }
    // An owning client's copy with a server connection that keeps what it is handed.
    NetworkTransform* Owned(MotionSource source, uint32_t id)
    {
        Tarnix::Collector::Store(&ClientWorld::s_ServerConnection, static_cast<PeerConnection*>(KeepingConnection::Make()));
        NetworkTransform* transform = Synced("owned", source);
        NetworkIdentity* identity = transform->GetIdentity();
        // Both flags are set after the component has been added, too late for its initialisation
        // to see them; the test of the first send relies on this order.
        identity->ownerAuthority = true;
        identity->holdsAuthority = true;
        identity->MarkRoles(true, false);
        identity->objectId = NetObjectId{id};
        return transform;
    }
    // Channel numbers follow the order of the calls: 0 is reliable, 1 unreliable, and movement
    // uses 1. A failed assertion in here leaves just this helper, not the test that called it.
    void Listen()
    {
        ConnectionConfig* config = ConnectionConfig::New();
        config->AddChannel(QosType::ReliableSequenced);
        config->AddChannel(QosType::Unreliable);
        ServerHub::ApplyTopology(config, 8);
        ASSERT_TRUE(ServerHub::OpenPort(7777));
    }
    // Needs Listen first, for the host id. One FrameUpdate handles the faked connect event, after
    // which the connection sits in the server's list at the index equal to its id.
    PeerConnection* Connect(int32_t id)
    {
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        return (*ServerHub::GetConnections())[id];
    }
    static Bytes Frame(const KeptMessage& message) { return message.frame; }
};

TEST_F(TransformMotion, ABodyIsDrivenTowardsTheTargetWhichDriftsAlongItsVelocity)
{
    // The blend velocity is distance times movementBlend over the interval: 1 * 1 / 0.1 = 10. The
    // target then drifts by 0.02, a tenth of the 0.2 that a velocity of 10 covers in one step.
    NetworkTransform* transform = Following(MotionSource::Body3D, Vector3{1, 0, 0}, Vector3{10, 0, 0});
    Rigidbody* body = transform->GetGameObject()->GetComponent<Rigidbody>();
    FixedStep(transform);
    EXPECT_FLOAT_EQ(10.0f, body->GetVelocity().x) << "1 unit short, blend 1, interval 0.1";
    EXPECT_FLOAT_EQ(1.02f, transform->targetPosition.x);
    // The body has not moved, so this step sees a distance of 1.02 and gives 10.2. The velocity is
    // worked out before the target drifts on to 1.04; the other order would give 10.4.
    FixedStep(transform);
    EXPECT_FLOAT_EQ(1.04f, transform->targetPosition.x);
    EXPECT_FLOAT_EQ(10.2f, body->GetVelocity().x);

    transform->movementBlend = 0.5f;
    FixedStep(transform);
    EXPECT_FLOAT_EQ(5.2f, body->GetVelocity().x);

    transform->GetIdentity()->holdsAuthority = true;
    // Cleared so that a blend, which would set 1.06 * 0.5 / 0.1 = 5.3, could not go unnoticed. The
    // target stays at 1.06 too, so the drift stops along with the blending.
    body->SetVelocity(Vector3{0, 0, 0});
    FixedStep(transform);
    EXPECT_FLOAT_EQ(0.0f, body->GetVelocity().x) << "an authority holder drives itself";
    EXPECT_FLOAT_EQ(1.06f, transform->targetPosition.x);
}

TEST_F(TransformMotion, NothingBlendsBeforeTheFirstRecordOrWithAZeroInterval)
{
    ClientPeer::SetRunning(true);
    NetworkTransform* fresh = Synced("fresh", MotionSource::Body3D);
    fresh->GetIdentity()->MarkRoles(true, false);
    fresh->targetVelocity = Vector3{10, 0, 0};
    FixedStep(fresh);
    EXPECT_FLOAT_EQ(0.0f, fresh->targetPosition.x) << "no record yet";

    NetworkTransform* immediate = Following(MotionSource::Body3D, Vector3{1, 0, 0}, Vector3{10, 0, 0});
    // Changed after the record was read, so target and velocity are valid and the zero interval
    // alone stops the step. The blend divides by this value.
    immediate->sendInterval = 0;
    FixedStep(immediate);
    EXPECT_FLOAT_EQ(1.0f, immediate->targetPosition.x);
}

// The body is at y 0, so a target of -1 asks for -1 / 0.1 = -10. Without downward interpolation
// that negative result gives way to the body's own -3, while the upward 10 is taken even then.
TEST_F(TransformMotion, TwoDBlendingKeepsTheBodysOwnFallUnlessItMayInterpolateDownward)
{
    struct Case
    {
        float targetY;
        bool downward;
        float velocityY;
    };
    // The body falls at 3 units a second of its own.
    for (Case c : {Case{-1, false, -3}, Case{-1, true, -10}, Case{1, false, 10}})
    {
        NetworkTransform* transform = Following(MotionSource::Body2D, Vector3{0, c.targetY, 0}, Vector3{0, 0, 0});
        transform->interpolateDownward = c.downward;
        Rigidbody2D* body = transform->GetGameObject()->GetComponent<Rigidbody2D>();
        body->SetVelocity(Vector2{0, -3});
        FixedStep(transform);
        EXPECT_FLOAT_EQ(c.velocityY, body->GetVelocity().y) << c.targetY << " " << c.downward;
    }
}

TEST_F(TransformMotion, TheControllerStepsAndCoversTheRestOnceAnIntervalHasPassed)
{
    NetworkTransform* transform = Following(MotionSource::CharacterController, Vector3{1, 0, 0}, Vector3{0, 0, 0});
    // One interval holds 0.1 / 0.02 = 5 steps, so a distance of 1 gives 0.2 per step. The value is
    // worked out when the record is read, not in FixedUpdate.
    EXPECT_NEAR(0.2f, transform->stepMove.x, 1e-6f) << "the distance over the steps of one interval";
    Transform* placed = transform->GetTransform();
    FixedStep(transform);
    EXPECT_NEAR(0.2f, placed->GetPosition().x, 1e-4f);
    // 0.2 s after the record is beyond the interval of 0.1, so the missing 0.8 is covered in one
    // move and stepMove is cleared.
    At(1.2);
    FixedStep(transform);
    EXPECT_NEAR(1.0f, placed->GetPosition().x, 1e-4f) << "the whole remaining way";
    EXPECT_EQ((Vector3{0, 0, 0}), transform->stepMove);
    // Moved away from the target at 1: a step that still steered towards it would pull the
    // controller back.
    placed->SetPosition(Vector3{5, 0, 0});
    FixedStep(transform);
    EXPECT_NEAR(5.0f, placed->GetPosition().x, 1e-4f) << "nothing more until a new record";
}

TEST_F(TransformMotion, AnOwnersMovementMessageCarriesTheIdAndTheRecord)
{
    NetworkTransform* transform = Owned(MotionSource::Transform, 7);
    transform->GetTransform()->SetPosition(Vector3{1, 2, 3});
    At(0.5);
    transform->Update();
    std::vector<KeptMessage> sent = KeepingConnection::Take();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(29u, sent[0].frame.size()) << "4 framing, 1 id, 12 position, 12 angles";
    EXPECT_EQ(6, sent[0].kind);
    EXPECT_EQ(1, sent[0].channel);
    // The length leaves out the 4 framing bytes, hence 25 against 29. The id 7 packs into one
    // byte, which puts the position at offset 5.
    EXPECT_EQ(25, sent[0].frame[0]) << "the payload length";
    EXPECT_EQ(7, sent[0].frame[4]);
    float x;
    std::memcpy(&x, sent[0].frame.data() + 5, 4);
    EXPECT_FLOAT_EQ(1.0f, x);
    EXPECT_FLOAT_EQ(0.5f, transform->lastMoveSendTime);
    EXPECT_NE(nullptr, transform->moveWriter) << "authority given after the initialisation: made at the first send";
}

// The pacing time goes 0.5, 0.7, 0.81. An attempt that finds no change still moves it on; one
// inside the interval leaves it alone, otherwise the send at 0.81 would come too early after 0.75.
TEST_F(TransformMotion, OwnersSendOnlyAfterAChangeAndAtMostOncePerInterval)
{
    NetworkTransform* transform = Owned(MotionSource::Transform, 3);
    Transform* moved = transform->GetTransform();
    At(0.5);
    transform->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "nothing moved";
    EXPECT_FLOAT_EQ(0.5f, transform->lastMoveSendTime) << "the pacing advances anyway";

    moved->SetPosition(Vector3{0.000005f, 0, 0});
    At(0.7);
    transform->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "below the tolerance";

    moved->SetPosition(Vector3{1, 0, 0});
    At(0.75);
    transform->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "inside the interval";
    At(0.81);
    transform->Update();
    EXPECT_EQ(1u, KeepingConnection::Take().size());

    // Without pacing the change test still holds: positions 2, 3 and 4 give three messages, and
    // the extra Update at 0.9 with nothing moved adds none.
    transform->sendInterval = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        moved->SetPosition(Vector3{2.0f + frame, 0, 0});
        At(0.82 + 0.01 * frame);
        transform->Update();
    }
    At(0.9);
    transform->Update();
    EXPECT_EQ(3u, KeepingConnection::Take().size()) << "interval 0: each frame with a change";
}

TEST_F(TransformMotion, NoMovementMessagesFromTheNoneSourceOrAHost)
{
    NetworkTransform* none = Owned(MotionSource::None, 4);
    none->GetTransform()->SetPosition(Vector3{1, 0, 0});
    At(1.0);
    none->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty());

    // The server opens after the first half, since an active server is what turns the owning
    // client into a host. Update then returns before the pacing, so lastMoveSendTime stays 0,
    // unlike for an unmoved owner.
    Listen();
    NetworkTransform* hosted = Owned(MotionSource::Transform, 5);
    hosted->GetTransform()->SetPosition(Vector3{1, 0, 0});
    At(2.0);
    hosted->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "a host's own client sends none";
    EXPECT_FLOAT_EQ(0.0f, hosted->lastMoveSendTime);
}

TEST_F(TransformMotion, TheServerTakesMovementOnlyFromTheOwningConnectionAndPassesItOn)
{
    Listen();
    PeerConnection* owner = Connect(1);
    PeerConnection* other = Connect(2);
    At(0.0);
    NetworkTransform* served = Synced("served", MotionSource::Body3D);
    served->rotationAxes = RotationAxes::None;
    NetworkIdentity* identity = served->GetIdentity();
    identity->ownerAuthority = true;
    ServerHub::Publish(served->GetGameObject());
    owner->AddOwned(identity);
    // The second connection owns something as well, so its refusal rests on not owning this object
    // and not on an empty set.
    other->AddOwned(NewNetworked("another's", 0));
    const uint32_t id = identity->objectId.GetRawValue();

    // Sends one framed movement message as a client would: the packed id, then position and
    // velocity, with no angles since the axes are None. FrameUpdate delivers it before the lambda
    // returns.
    auto movement = [&](PeerConnection* from, Vector3 position) {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->BeginMessage(6);
        writer->WritePackedUInt32(id);
        writer->WriteVector3(position);
        writer->WriteVector3(Vector3{1, 0, 0});
        writer->EndMessage();
        Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
        Fake().PushData(ServerHub::GetHostId(), from->transportConnectionId, 1, Bytes(bytes->Data(), bytes->Data() + bytes->GetLength()));
        ServerHub::FrameUpdate();
    };
    At(3.0);
    movement(other, Vector3{9, 9, 9});
    EXPECT_EQ((Vector3{0, 0, 0}), served->targetPosition);
    EXPECT_FLOAT_EQ(0.0f, served->lastTargetTime);
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_EQ(std::string(SyncTexts::kMovementNotOwned) + std::to_string(id) + SyncTexts::kMovementNotOwnedTail, Warnings()[0]);

    movement(owner, Vector3{2, 0, 0});
    EXPECT_EQ((Vector3{2, 0, 0}), served->targetPosition);
    EXPECT_EQ((Vector3{2, 0, 0}), served->GetGameObject()->GetComponent<Rigidbody>()->GetPosition()) << "a pure server places the body";
    EXPECT_FLOAT_EQ(3.0f, served->lastTargetTime);

    // Body and target are set apart, 0 against 2, so the record shows which of them the server
    // writes.
    served->GetGameObject()->GetComponent<Rigidbody>()->SetPosition(Vector3{0, 0, 0});
    served->MarkDirty(1);
    PackedIntWriter* record = PackedIntWriter::New();
    served->WriteState(record, false);
    PackedIntReader* reader = PackedIntReader::New(record->CopyUsedBytes());
    reader->ReadPackedUInt32();
    EXPECT_EQ((Vector3{2, 0, 0}), reader->ReadVector3()) << "the owner's target passed on, not the body's own";
    EXPECT_TRUE(Errors().empty());

    // Handed straight to the handler, with a reader that holds nothing but an id no object has.
    // The handler must stop after the lookup, as there is no position left to read.
    NetworkTransform::OnMovementMessage([&] {
        ReceivedMessage* message = ReceivedMessage::New();
        PackedIntWriter* unknown = PackedIntWriter::New();
        unknown->WritePackedUInt32(999);
        message->connection = owner;
        message->reader = PackedIntReader::New(unknown->CopyUsedBytes());
        return message;
    }());
    EXPECT_EQ((std::vector<std::string>{SyncTexts::kMovementUnknownObject}), Errors());
}
} // namespace NetworkTransformMotionTest
