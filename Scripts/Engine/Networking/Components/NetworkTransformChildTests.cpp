// Child transforms: indices in component order, targets that are no descendant of the networked
// object (or whose component sits elsewhere) cleared with an error, blending by a fixed fraction
// per step, the server's squared-distance change test, owners' kind-16 messages and the server's
// handler with its index, ownership and placement rules.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformChild.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTestScripts.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkTransformChildTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::KeepingConnection;
using NetworkingTest::KeptMessage;
typedef std::vector<uint8_t> Bytes;

// Holds one vehicle with two synchronised descendants. Tests call Build first, and those that need
// a server call Listen before Connect or Push.
class ChildTransforms : public NetworkingTest::SessionTest
{
protected:
    void TearDown() override
    {
        // The connection and the running flag are static and would leak into the next test; taking
        // the kept messages empties that store too.
        ClientWorld::s_ServerConnection = nullptr;
        ClientPeer::SetRunning(false);
        KeepingConnection::Take();
        SessionTest::TearDown();
    }
    // A networked vehicle with a turret and a head below it, and two children synchronising them.
    void Build()
    {
        // Parents are set before the targets, because SetTarget validates at once and climbs the
        // ancestors. With turret and head still loose, both targets would be cleared.
        vehicle = NewNetworked("vehicle", 0)->GetGameObject();
        vehicle->AddComponent<NetworkTransform>();
        turret = NewWrapped("turret")->GetTransform();
        turret->SetParent(vehicle->GetTransform());
        head = NewWrapped("head")->GetTransform();
        head->SetParent(turret);
        first = vehicle->AddComponent<NetworkTransformChild>();
        second = vehicle->AddComponent<NetworkTransformChild>();
        first->SetTarget(turret);
        second->SetTarget(head);
    }
    // Two channels are added because child messages travel on channel 1, the value SendChannel
    // returns.
    void Listen()
    {
        ConnectionConfig* config = ConnectionConfig::New();
        config->AddChannel(QosType::ReliableSequenced);
        config->AddChannel(QosType::Unreliable);
        ServerHub::ApplyTopology(config, 8);
        ASSERT_TRUE(ServerHub::OpenPort(7777));
    }
    PeerConnection* Connect(int32_t id)
    {
        // The connect event is merely queued here; FrameUpdate has to handle it before the
        // connection can be looked up by its id.
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        return (*ServerHub::GetConnections())[id];
    }
    // A kind-16 message pushed to the server from the connection and handled.
    static Bytes Push(PeerConnection* from, uint32_t id, uint32_t index, Vector3 position)
    {
        // Written by hand in the order the handler reads: object id, child index, position,
        // rotation. The frame is returned so that a test can check its size.
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->BeginMessage(16);
        writer->WritePackedUInt32(id);
        writer->WritePackedUInt32(index);
        writer->WriteVector3(position);
        // Three plain floats match the default settings, XYZ axes with Float32 angles; here they
        // mean 90 degrees about y.
        writer->WriteFloat(0);
        writer->WriteFloat(90);
        writer->WriteFloat(0);
        writer->EndMessage();
        Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
        Bytes frame(bytes->Data(), bytes->Data() + bytes->GetLength());
        Fake().PushData(ServerHub::GetHostId(), from->transportConnectionId, 1, frame);
        ServerHub::FrameUpdate();
        return frame;
    }

    GameObject* vehicle = nullptr;
    Transform* turret = nullptr;
    Transform* head = nullptr;
    NetworkTransformChild* first = nullptr;
    NetworkTransformChild* second = nullptr;
};

TEST_F(ChildTransforms, IndicesFollowComponentOrderAndTheServerPlacesTheNamedChild)
{
    Build();
    EXPECT_EQ(0u, first->childIndex);
    EXPECT_EQ(1u, second->childIndex);
    EXPECT_EQ(vehicle->GetComponent<NetworkTransform>(), second->rootTransform) << "the topmost ancestor's";
    EXPECT_TRUE(Errors().empty());

    Listen();
    PeerConnection* owner = Connect(1);
    PeerConnection* other = Connect(2);
    NetworkIdentity* identity = vehicle->GetComponent<NetworkIdentity>();
    // Without this the handler stops at its owner authority check and does not get as far as
    // ownership.
    identity->ownerAuthority = true;
    ServerHub::Publish(vehicle);
    owner->AddOwned(identity);
    // Gives the second connection an object of its own, so its list of owned ids exists and the
    // refusal below is the warning about this object and not the error for owning nothing.
    other->AddOwned(NewNetworked("another's", 0));
    const uint32_t id = identity->objectId.GetRawValue();
    // The handler stamps the game time, so the 2.0 set here reappears in lastTargetTime.
    At(2.0);
    Push(owner, id, 1, Vector3{0, 3, 0});
    EXPECT_EQ((Vector3{0, 3, 0}), head->GetLocalPosition()) << "a pure server places the target at once";
    EXPECT_TRUE(head->GetLocalRotation() == Quaternion::Euler(0, 90, 0));
    EXPECT_FLOAT_EQ(2.0f, second->lastTargetTime);
    EXPECT_EQ((Vector3{0, 0, 0}), turret->GetLocalPosition());

    // The sender is a valid connection and index 0 exists, so ownership is the one condition that
    // fails.
    Push(other, id, 0, Vector3{5, 5, 5});
    EXPECT_EQ((Vector3{0, 0, 0}), turret->GetLocalPosition());
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_EQ(std::string(SyncTexts::kChildNotOwned) + std::to_string(id) + SyncTexts::kMovementNotOwnedTail, Warnings()[0]);

    const Bytes frame = Push(owner, id, NetworkTransformChild::kNoIndex, Vector3{1, 1, 1});
    // Four bytes of header, one for the small packed id, five for the index, and 24 for six floats
    // of four bytes each.
    EXPECT_EQ(4u + 1u + 5u + 24u, frame.size()) << "an index with all bits set takes five bytes";
    EXPECT_EQ((std::vector<std::string>{SyncTexts::kChildIndexOutOfRange}), Errors());
    EXPECT_EQ((Vector3{0, 0, 0}), turret->GetLocalPosition());
}

TEST_F(ChildTransforms, TargetsOutsideTheNetworkedObjectAreClearedWithAnError)
{
    Build();
    // The vehicle's own transform has no parent, so validation fails at its first step.
    NetworkTransformChild* onRoot = vehicle->AddComponent<NetworkTransformChild>();
    onRoot->SetTarget(vehicle->GetTransform());
    EXPECT_EQ(nullptr, onRoot->GetTarget());

    // From head the climb ends at the vehicle, which has a NetworkTransform, but this component
    // sits on the turret and is not in the vehicle's list.
    NetworkTransformChild* onChild = turret->GetGameObject()->AddComponent<NetworkTransformChild>();
    onChild->SetTarget(head);
    EXPECT_EQ(nullptr, onChild->GetTarget());
    EXPECT_EQ(NetworkTransformChild::kNoIndex, onChild->childIndex);

    // Here the parent exists and is the topmost ancestor, yet it carries no NetworkTransform.
    GameObject* bare = NewWrapped("bare");
    Transform* limb = NewWrapped("limb")->GetTransform();
    limb->SetParent(bare->GetTransform());
    NetworkTransformChild* untracked = bare->AddComponent<NetworkTransformChild>();
    untracked->SetTarget(limb);
    EXPECT_EQ(nullptr, untracked->GetTarget());
    // The errors are compared in order, one for each refused assignment above.
    EXPECT_EQ((std::vector<std::string>{SyncTexts::kChildWithoutParent, SyncTexts::kChildNotOnRoot, SyncTexts::kChildRootWithoutTransform}), Errors());
}

TEST_F(ChildTransforms, ReceiversCoverAFixedFractionOfTheRestEachStep)
{
    Build();
    // Set directly, the value stays 1.5 until OnValidate cuts it to 1; the movement blend of 0.5
    // is within range and is kept.
    first->rotationBlend = 1.5f;
    first->movementBlend = 0.5f;
    first->OnValidate();
    EXPECT_FLOAT_EQ(1.0f, first->rotationBlend);
    // The client step needs a running peer as well as the client role on the identity; with either
    // missing FixedUpdate would leave the turret in place.
    ClientPeer::SetRunning(true);
    first->GetIdentity()->MarkRoles(true, false);
    PackedIntWriter* record = PackedIntWriter::New();
    record->WriteVector3(Vector3{1, 0, 0});
    NetworkTransform::WriteRotation3D(record, RotationAxes::XYZ, AngleEncoding::Float32, Quaternion::Euler(0, 40, 0));
    // The time must not be zero, since a lastTargetTime of zero counts as no record received.
    At(1.0);
    // Read as an initial state, because the record was written without the leading change flag.
    first->ReadState(PackedIntReader::New(record->CopyUsedBytes()), true);
    EXPECT_EQ((Vector3{0, 0, 0}), turret->GetLocalPosition()) << "a record is not applied on receipt";
    // Half of the remaining distance to 1 is covered per step: 0.5, then 0.25 more, then 0.125
    // more.
    for (float expected : {0.5f, 0.75f, 0.875f})
    {
        first->FixedUpdate();
        EXPECT_FLOAT_EQ(expected, turret->GetLocalPosition().x);
        EXPECT_TRUE(turret->GetLocalRotation() == Quaternion::Euler(0, 40, 0)) << "blend 1 sets the rotation";
    }
}

TEST_F(ChildTransforms, TheServerComparesTheSquaredLocalDistanceWithTheThreshold)
{
    Build();
    Listen();
    ServerHub::Publish(vehicle);
    struct Case
    {
        float move;
        bool dirty;
    };
    // Against the default threshold of 0.001, a move of 0.003 squares to 0.000009 and stays below,
    // while 0.04 squares to 0.0016 and exceeds it. Compared unsquared, 0.003 would already count.
    for (Case c : {Case{0.003f, false}, Case{0.04f, true}})
    {
        // The step returns early on a mask already set, so it is cleared before each case, and the
        // snapshot goes back to the origin.
        first->dirtyMask = 0;
        first->sentLocalPosition = Vector3{0, 0, 0};
        turret->SetLocalPosition(Vector3{c.move, 0, 0});
        first->FixedUpdate();
        EXPECT_EQ(c.dirty ? 1u : 0u, first->dirtyMask) << c.move;
    }
}

TEST_F(ChildTransforms, AnOwnerSendsKind16WithItsIndexAfterAChange)
{
    Build();
    // A connection that keeps what is sent, so the frames can be taken out and examined.
    Tarnix::Collector::Store(&ClientWorld::s_ServerConnection, static_cast<PeerConnection*>(KeepingConnection::Make()));
    NetworkIdentity* identity = vehicle->GetComponent<NetworkIdentity>();
    // Update needs both authority flags and no active server, which is why this test does not call
    // Listen.
    identity->ownerAuthority = true;
    identity->holdsAuthority = true;
    identity->objectId = NetObjectId{9};
    // Leaves rotation out, so the record is the position alone, 12 bytes.
    second->rotationAxes = RotationAxes::None;
    // 0.5 is past the 0.1 interval, so the check itself runs and finds the pose equal to the
    // snapshot. It also stamps 0.5 as the last check.
    At(0.5);
    second->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "nothing moved";
    head->SetLocalPosition(Vector3{0, 1, 0});
    At(0.7);
    second->Update();
    std::vector<KeptMessage> sent = KeepingConnection::Take();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(16, sent[0].kind);
    EXPECT_EQ(1, sent[0].channel);
    // The length comes first, low byte first: 14 is one byte of id, one of index and 12 of
    // position. Then follow kind 16, id 9 and index 1; the four header bytes bring the frame to
    // 18.
    EXPECT_EQ((Bytes{14, 0, 16, 0, 9, 1}), Bytes(sent[0].frame.begin(), sent[0].frame.begin() + 6));
    EXPECT_EQ(18u, sent[0].frame.size());
    // Again 0.2 after the last check, so the interval lets it through and an unchanged snapshot is
    // what prevents a second message.
    At(0.9);
    second->Update();
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "the snapshot was taken";
}
} // namespace NetworkTransformChildTest
