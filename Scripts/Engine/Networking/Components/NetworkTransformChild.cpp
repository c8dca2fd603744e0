/*
 * Copies one descendant's local pose from the server to clients, and from an owning client up to
 * the server. ServerFixedStep marks the component dirty when the pose leaves the last written
 * snapshot, WriteState sends it, and ReadState stores it as a goal that ClientFixedStep blends
 * towards. On the owner's way, Update paces SendMovement, and OnChildMovementMessage checks and
 * applies the message on the server. Both ways share WriteChildState and ReadChildState, so the
 * record has one layout. OnValidate needs the hierarchy in place, because it finds the root and
 * the index that name this component on the wire.
 */
#include "Scripts/Engine/Networking/Components/NetworkTransformChild.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cmath>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// One NaN or infinite component fails the whole value. Blending from a NaN pose gives NaN again,
// so such a record would stick in the transform for the following steps.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// No square root is taken, and callers compare the result directly with their limit: a move of
// 0.04 counts as 0.0016.
float SquaredDistance(Vector3 a, Vector3 b) { return (a - b).GetSqrMagnitude(); }
} // namespace

void NetworkTransformChild::Ctor()
{
    childIndex = 0;
    sendInterval = 0.1f;
    rotationAxes = RotationAxes::XYZ;
    angleEncoding = AngleEncoding::Float32;
    moveThreshold = 0.001f;
    rotationBlend = 0.5f;
    movementBlend = 0.5f;
    // As the transform's: a side that never received a rotation blends towards none.
    targetLocalRotation = Quaternion::GetIdentity();
    sentLocalRotation = Quaternion::GetIdentity();
}

bool NetworkTransformChild::HasTarget()
{
    return Object::op_Implicit(target);
}

// The starting pose becomes the snapshot, so an object that has not moved since is not reported as
// changed.
void NetworkTransformChild::Awake()
{
    if (HasTarget())
    {
        sentLocalPosition = target->GetLocalPosition();
        sentLocalRotation = target->GetLocalRotation();
    }
    // Made up front just where owner authority is already set; SendMovement makes the writer when
    // authority comes later.
    if (GetComponent<NetworkIdentity>() != nullptr && GetOwnerAuthority())
        Tarnix::Collector::StoreReference(&moveWriter, PackedIntWriter::New());
}

// The value is validated at once, so GetTarget can return null straight after a refused
// assignment.
void NetworkTransformChild::SetTarget(Transform* value)
{
    Tarnix::Collector::StoreReference(&target, value);
    OnValidate();
}

void NetworkTransformChild::ClearTarget(const char* error)
{
    NetLog::Error(error);
    Tarnix::Collector::StoreReference(&target, static_cast<Transform*>(nullptr));
}

void NetworkTransformChild::OnValidate()
{
    if (HasTarget())
    {
        // A target without a parent cannot be a descendant of the networked object, so it is
        // refused before the climb.
        Transform* ancestor = target->GetParent();
        if (!Object::op_Implicit(ancestor))
        {
            ClearTarget(SyncTexts::kChildWithoutParent);
            return;
        }
        // Climbs to the topmost ancestor, not to the nearest networked one: from a head under a
        // turret under a vehicle it ends at the vehicle, which must then carry the
        // NetworkTransform.
        while (Object::op_Implicit(ancestor->GetParent()))
            ancestor = ancestor->GetParent();
        Tarnix::Collector::StoreReference(&rootTransform, ancestor->GetGameObject()->GetComponent<NetworkTransform>());
        if (!Object::op_Implicit(rootTransform))
        {
            ClearTarget(SyncTexts::kChildRootWithoutTransform);
            return;
        }
    }
    // rootTransform outlasts a null target, so the index is still refreshed after the target is
    // set to null.
    if (Object::op_Implicit(rootTransform))
    {
        // Starting from kNoIndex tells a search without a match apart from index 0.
        childIndex = kNoIndex;
        if (Tarnix::ArrayOf<NetworkTransformChild*>* children = rootTransform->GetGameObject()->GetComponents<NetworkTransformChild>())
            for (int32_t i = 0; i < children->GetLength(); ++i)
                if ((*children)[i] == this)
                {
                    childIndex = static_cast<uint32_t>(i);
                    break;
                }
        // Being below the root is not enough: a component on the turret finds the vehicle as its
        // root but is missing from the vehicle's list, and loses its target.
        if (childIndex == kNoIndex)
            ClearTarget(SyncTexts::kChildNotOnRoot);
    }
    // Zero stays allowed and has a meaning of its own: both fixed steps return early on it.
    if (sendInterval < 0.0f)
        sendInterval = 0.0f;
    // A value outside the enum becomes None, which leaves rotation out of the record. Axes and
    // encoding are not sent along, so sender and receiver must be set alike.
    if (rotationAxes < RotationAxes::None || rotationAxes > RotationAxes::XYZ)
        rotationAxes = RotationAxes::None;
    if (moveThreshold < 0.0f)
        moveThreshold = 0.0f;
    // A negative blend becomes a small one and not zero, because ClientFixedStep takes zero as a
    // jump straight to the goal.
    if (rotationBlend < 0.0f)
        rotationBlend = 0.01f;
    else if (rotationBlend > 1.0f)
        rotationBlend = 1.0f;
    if (movementBlend < 0.0f)
        movementBlend = 0.01f;
    else if (movementBlend > 1.0f)
        movementBlend = 1.0f;
}

bool NetworkTransformChild::WriteState(PackedIntWriter* writer, bool initial)
{
    // Updates start with a flag, 0 for nothing or 1 for a record; an initial state goes without
    // it. ReadState relies on the same split.
    if (!initial)
    {
        if (dirtyMask == 0)
        {
            writer->WritePackedUInt32(0);
            return false;
        }
        writer->WritePackedUInt32(1);
    }
    WriteChildState(writer);
    return true;
}

void NetworkTransformChild::WriteChildState(PackedIntWriter* writer)
{
    // Without a target (validation cleared it) the record keeps its form: the rest pose.
    const bool has = HasTarget();
    const Vector3 position = has ? target->GetLocalPosition() : Vector3{0, 0, 0};
    const Quaternion rotation = has ? target->GetLocalRotation() : Quaternion::GetIdentity();
    writer->WriteVector3(position);
    if (rotationAxes != RotationAxes::None)
        NetworkTransform::WriteRotation3D(writer, rotationAxes, angleEncoding, rotation);
    // What was written becomes the snapshot for ServerFixedStep and MovedSinceSend, so both
    // measure movement since the last record and slow drift still adds up to a change.
    sentLocalPosition = position;
    sentLocalRotation = rotation;
}

void NetworkTransformChild::ReadState(PackedIntReader* reader, bool initial)
{
    if (GetRunsOnServer() && ServerHub::HasLocalClient())
        return;
    // After a 0 flag no record follows, so reading on would take bytes that belong to something
    // else.
    if (!initial && reader->ReadPackedUInt32() == 0)
        return;
    ReadChildState(reader);
    lastTargetTime = NetClock::GameTime();
}

void NetworkTransformChild::ReadChildState(PackedIntReader* reader)
{
    // The record is read to its end before any reason to drop it is looked at, so the reader
    // stands behind it whichever return is taken.
    Vector3 position = reader->ReadVector3();
    const bool rotates = rotationAxes != RotationAxes::None;
    // Without rotation on the wire the identity merely passes the finite test; the stored goal
    // rotation is left as it was.
    Quaternion rotation = rotates ? NetworkTransform::ReadRotation3D(reader, rotationAxes, angleEncoding) : Quaternion::GetIdentity();
    // The side with authority is the source of the pose, and taking over a received one would pull
    // it back.
    if (GetHoldsAuthority())
        return;
    if (!Finite(position) || !Finite(rotation))
    {
        NetLog::Warning(SyncTexts::kNotFinite);
        return;
    }
    if (GetRunsOnServer() && moveCheck3D != nullptr)
    {
        // A child's record carries no velocity, so the check is given zero.
        Vector3 velocity{0, 0, 0};
        // The callback can refuse the pose, or destroy this component while it runs, hence the
        // second test.
        if (!moveCheck3D->Invoke(position, velocity, rotation) || !Object::op_Implicit(this))
            return;
    }
    targetLocalPosition = position;
    if (rotates)
        targetLocalRotation = rotation;
}

void NetworkTransformChild::FixedUpdate()
{
    if (GetRunsOnServer())
        ServerFixedStep();
    if (GetRunsOnClient())
        ClientFixedStep();
}

void NetworkTransformChild::ServerFixedStep()
{
    // A mask already set means a record is due anyway, and it will hold the pose of the moment it
    // is written.
    if (dirtyMask != 0 || !ServerHub::IsActive() || !GetRunsOnServer() || SendInterval() == 0.0f || !HasTarget())
        return;
    // The squared distance against the threshold (the transform compares the distance itself).
    if (SquaredDistance(target->GetLocalPosition(), sentLocalPosition) < moveThreshold &&
        Quaternion::Angle(sentLocalRotation, target->GetLocalRotation()) < moveThreshold)
        return;
    // One bit is enough, as WriteState tests the mask for non-zero and writes the whole pose. At
    // the default threshold of 0.001 a pure move counts from about 0.032 units, whose square is
    // 0.001024.
    MarkDirty(1u);
}

void NetworkTransformChild::ClientFixedStep()
{
    // Time zero stands for no record received yet; blending then would drag the child towards the
    // initial goal.
    if (lastTargetTime == 0.0f || !HasTarget())
        return;
    if (!ServerHub::IsActive() && !ClientPeer::IsRunning())
        return;
    if (!GetRunsOnServer() && !GetRunsOnClient())
        return;
    if (SendInterval() == 0.0f || GetHoldsAuthority())
        return;
    // The blend is a share of what is left per step, independent of the step's length: at 0.5 a
    // gap of 8 shrinks to 4, 2, 1. Zero skips blending and sets the goal.
    target->SetLocalPosition(movementBlend > 0.0f ? Vector3::Lerp(target->GetLocalPosition(), targetLocalPosition, movementBlend) : targetLocalPosition);
    target->SetLocalRotation(rotationBlend > 0.0f ? Quaternion::Slerp(target->GetLocalRotation(), targetLocalRotation, rotationBlend) : targetLocalRotation);
}

void NetworkTransformChild::Update()
{
    // With a server active in this process the pose goes out through WriteState, so no owner
    // message is needed.
    if (!GetHoldsAuthority() || !GetOwnerAuthority() || ServerHub::IsActive())
        return;
    const float now = NetClock::GameTime();
    // The time is stamped even if SendMovement finds nothing to send. With an interval of 0.1 and
    // a check at 0.5, a move at 0.55 goes out just after 0.6.
    if (now - lastMoveSendTime > SendInterval())
    {
        SendMovement();
        lastMoveSendTime = now;
    }
}

bool NetworkTransformChild::MovedSinceSend()
{
    if (!HasTarget())
        return false;
    return SquaredDistance(target->GetLocalPosition(), sentLocalPosition) > NetworkTransform::kSendTolerance ||
           Quaternion::Angle(target->GetLocalRotation(), sentLocalRotation) > NetworkTransform::kSendTolerance;
}

void NetworkTransformChild::SendMovement()
{
    PeerConnection* server = ClientWorld::ServerConnection();
    if (!MovedSinceSend() || server == nullptr)
        return;
    if (moveWriter == nullptr)
        Tarnix::Collector::StoreReference(&moveWriter, PackedIntWriter::New());
    moveWriter->BeginMessage(NetMessageKind::ChildMovementUpdate);
    // Id, index, then record: OnChildMovementMessage reads them in this order.
    moveWriter->WritePackedUInt32(GetObjectId().GetRawValue());
    moveWriter->WritePackedUInt32(childIndex);
    // This also renews the snapshot, which keeps the next check from sending the same pose again.
    WriteChildState(moveWriter);
    moveWriter->EndMessage();
    server->TransmitWriter(moveWriter, SendChannel());
}

void NetworkTransformChild::OnChildMovementMessage(ReceivedMessage* message)
{
    auto* connection = static_cast<PeerConnection*>(message->connection);
    const NetObjectId id = message->reader->ReadObjectId();
    const uint32_t index = message->reader->ReadPackedUInt32();
    GameObject* object = ServerHub::ObjectForId(id);
    if (!Object::op_Implicit(object))
    {
        NetLog::Error(SyncTexts::kChildUnknownObject);
        return;
    }
    Tarnix::ArrayOf<NetworkTransformChild*>* children = object->GetComponents<NetworkTransformChild>();
    if (children == nullptr || children->GetLength() == 0)
    {
        NetLog::Error(SyncTexts::kChildNoChildren);
        return;
    }
    // Compared unsigned before the cast below; 0xFFFFFFFF would become -1 as a signed index.
    if (index >= static_cast<uint32_t>(children->GetLength()))
    {
        NetLog::Error(SyncTexts::kChildIndexOutOfRange);
        return;
    }
    NetworkTransformChild* child = (*children)[static_cast<int32_t>(index)];
    if (!Object::op_Implicit(child))
    {
        NetLog::Error(SyncTexts::kChildMissing);
        return;
    }
    // Two separate conditions: the object must let its owner drive it, and this sender must be
    // that owner.
    if (!child->GetOwnerAuthority())
    {
        NetLog::Error(SyncTexts::kChildNoOwnerAuthority);
        return;
    }
    if (!NetworkTransform::SenderOwns(connection, id.GetRawValue(), SyncTexts::kChildNoOwnedObjects, SyncTexts::kChildNotOwned))
        return;
    child->ReadChildState(message->reader);
    // On a host this stamp is what lets ClientFixedStep start blending.
    child->lastTargetTime = NetClock::GameTime();
    // The check may have destroyed the child or its target; a host's fixed step blends instead.
    if (!Object::op_Implicit(child) || !child->HasTarget() || child->GetRunsOnClient())
        return;
    // A pure server runs no client step that could blend, so the pose is set in one go.
    child->target->SetLocalPosition(child->targetLocalPosition);
    child->target->SetLocalRotation(child->targetLocalRotation);
}

void RegisterNetworkTransformChild(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkTransformChild S;
    // Received goals, snapshots and the writer stay out of serialization, so they do not travel
    // with the saved settings marked SerializeField.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkTransformChild")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("target", &S::target, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("childIndex", &S::childIndex, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("rootTransform", &S::rootTransform, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("sendInterval", &S::sendInterval, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("rotationAxes", &S::rotationAxes, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("angleEncoding", &S::angleEncoding, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("moveThreshold", &S::moveThreshold, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("rotationBlend", &S::rotationBlend, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("movementBlend", &S::movementBlend, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("moveCheck3D", &S::moveCheck3D, kRunTime)
        .Field("targetLocalPosition", &S::targetLocalPosition, kRunTime)
        .Field("targetLocalRotation", &S::targetLocalRotation, kRunTime)
        .Field("lastTargetTime", &S::lastTargetTime, kRunTime)
        .Field("lastMoveSendTime", &S::lastMoveSendTime, kRunTime)
        .Field("sentLocalPosition", &S::sentLocalPosition, kRunTime)
        .Field("sentLocalRotation", &S::sentLocalRotation, kRunTime)
        .Field("moveWriter", &S::moveWriter, kRunTime)
        .Constructor<&S::Ctor>()
        .Method("Awake", &S::Awake, MethodAttributes::Private)
        .Method("OnValidate", &S::OnValidate, MethodAttributes::Private)
        .Method("FixedUpdate", &S::FixedUpdate, MethodAttributes::Private)
        .Method("Update", &S::Update, MethodAttributes::Private)
        .Method("get_target", &S::GetTarget, kAccessor)
        .Method("set_target", &S::SetTarget, kAccessor)
        .Method("WriteState", &S::WriteState, kOverride)
        .Method("ReadState", &S::ReadState, kOverride)
        .Method("SendChannel", &S::SendChannel, kOverride)
        .Method("SendInterval", &S::SendInterval, kOverride)
        .Method("OnChildMovementMessage", &S::OnChildMovementMessage);
}
} // namespace Networking
} // namespace TrelmEngine
