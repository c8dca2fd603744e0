// NetworkTransform's motion between records: the server's change test and the receivers'
// blending each fixed step, the owner's movement messages (kind 6) paced by sendInterval, and
// the server's handler of them.
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <cmath>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
// A host has both roles and runs both steps, the server's first.
void NetworkTransform::FixedUpdate()
{
    if (GetRunsOnServer())
        ServerFixedStep();
    if (GetRunsOnClient())
        ClientFixedStep();
}

void NetworkTransform::ServerFixedStep()
{
    // A record is already due, so comparing again would change nothing.
    if (dirtyMask != 0)
        return;
    if (!ServerHub::IsActive() || !GetRunsOnServer() || SendInterval() == 0.0f)
        return;
    Transform* transform = GetTransform();
    // Distance and angle are each held against the same threshold, and both must stay below it for
    // the object to count as still.
    const bool still = Vector3::Distance(transform->GetPosition(), sentPosition) < moveThreshold &&
                       Quaternion::Angle(sentRotation, transform->GetRotation()) < moveThreshold;
    // Velocity is tested apart from the pose, so a body whose speed changed before it got far
    // still sends a record.
    if (still && !VelocityChanged())
        return;
    MarkDirty(1u);
}

void NetworkTransform::ClientFixedStep()
{
    // Zero means no record has arrived, and the target fields hold nothing to move towards yet.
    if (lastTargetTime == 0.0f)
        return;
    if (!ServerHub::IsActive() && !ClientPeer::IsRunning())
        return;
    if (!GetRunsOnServer() && !GetRunsOnClient())
        return;
    // The return on a zero interval also protects the blends below, which divide by it.
    if (SendInterval() == 0.0f || GetHoldsAuthority())
        return;
    // A plain Transform source has no case here, so the fixed step does not blend it.
    switch (motionSource)
    {
    case MotionSource::Body2D: Blend2D(); break;
    case MotionSource::CharacterController: BlendController(); break;
    case MotionSource::Body3D: Blend3D(); break;
    default: break;
    }
}

void NetworkTransform::Blend3D()
{
    if (!Object::op_Implicit(body3D))
        return;
    const float dt = NetClock::FixedStep();
    const float interval = SendInterval();
    // The body is steered by velocity and not placed. With 2 units left, a blend of 1 and an
    // interval of 0.1 the speed is 20 units per second, which covers the rest in one interval.
    if (movementBlend != 0.0f)
        body3D->SetVelocity((targetPosition - body3D->GetPosition()) * movementBlend / interval);
    // Rotation takes dt times the blend as its share: with a step of 0.02 and a blend of 1, 2
    // percent of the remaining turn.
    if (rotationBlend != 0.0f)
        body3D->MoveRotation(Quaternion::Slerp(body3D->GetRotation(), targetRotation, dt * rotationBlend));
    // Moves the goal on along the last received velocity, so the body keeps travelling between
    // records and does not settle at an old position.
    targetPosition = targetPosition + targetVelocity * (dt * kTargetDrift);
}

void NetworkTransform::Blend2D()
{
    if (!Object::op_Implicit(body2D))
        return;
    const float dt = NetClock::FixedStep();
    const float interval = SendInterval();
    if (movementBlend != 0.0f)
    {
        const Vector2 at = body2D->GetPosition();
        Vector2 velocity = Vector2{targetPosition.x - at.x, targetPosition.y - at.y} * movementBlend / interval;
        // Unless downward interpolation is on, a falling body keeps its own vertical speed, which
        // leaves the fall to the physics; upward and sideways correction still applies.
        if (velocity.y < 0.0f && !interpolateDownward)
            velocity.y = body2D->GetVelocity().y;
        body2D->SetVelocity(velocity);
    }
    if (rotationBlend != 0.0f)
    {
        // Unlike in 3D the share is divided by the interval: a step of 0.02, a blend of 1 and an
        // interval of 0.1 give 0.2 of the remaining turn per step.
        const Quaternion turned = Quaternion::Slerp(GetTransform()->GetRotation(), Quaternion::Euler(0.0f, 0.0f, targetAngle2D), dt * rotationBlend / interval);
        body2D->MoveRotation(turned.GetEulerAngles().z);
        // The goal angle runs on with the received angular speed, but just while rotation is
        // blended at all.
        targetAngle2D += targetAngularSpeed2D * dt * kTargetDrift;
    }
    targetPosition = targetPosition + targetVelocity * (dt * kTargetDrift);
}

void NetworkTransform::BlendController()
{
    if (!Object::op_Implicit(characterController))
        return;
    Transform* transform = GetTransform();
    // Both the pending move and the turn must be done before the step is skipped; a turn still
    // open keeps it running.
    if (stepMove == Vector3{0, 0, 0} && targetRotation == transform->GetRotation())
        return;
    const float dt = NetClock::FixedStep();
    // stepMove is applied again on each fixed step until a record is overdue, so it is a share of
    // the way and not the whole distance.
    if (movementBlend != 0.0f)
        characterController->Move(stepMove * movementBlend);
    if (rotationBlend != 0.0f)
        transform->SetRotation(Quaternion::Slerp(transform->GetRotation(), targetRotation, dt * rotationBlend * 10.0f));
    // No record for longer than an interval: the repeated move is stopped, since it would carry
    // the controller past the goal, and the rest is covered in one call. Going through Move keeps
    // collisions in force.
    if (NetClock::GameTime() - lastTargetTime > SendInterval())
    {
        stepMove = Vector3{0, 0, 0};
        characterController->Move(targetPosition - transform->GetPosition());
    }
}

void NetworkTransform::Update()
{
    // Just an owning client without an active server sends; a server spreads its own pose through
    // its records.
    if (!GetHoldsAuthority() || !GetOwnerAuthority() || ServerHub::IsActive())
        return;
    const float now = NetClock::GameTime();
    if (now - lastMoveSendTime > SendInterval())
    {
        SendMovement();
        // Stamped even when SendMovement returned without sending, so the comparison too runs at
        // most once per interval.
        lastMoveSendTime = now;
    }
}

// Measures on the 3D body if there is one, else the 2D body, else the transform. SendMovement
// takes its snapshot in the same order, so like is compared with like.
bool NetworkTransform::MovedSinceSend()
{
    if (Object::op_Implicit(body3D))
    {
        if (Vector3::Distance(body3D->GetPosition(), sentPosition) > kSendTolerance)
            return true;
        if (Quaternion::Angle(body3D->GetRotation(), sentRotation) > kSendTolerance)
            return true;
        // Speeds are compared as squares, as sentSpeedSq is stored: going from 3 to 4 counts as a
        // difference of 7.
        return std::fabs(body3D->GetVelocity().GetSqrMagnitude() - sentSpeedSq) > kSendTolerance;
    }
    if (Object::op_Implicit(body2D))
    {
        const Vector2 at = body2D->GetPosition();
        // Depth is ignored for a 2D body; the snapshot stores z as 0.
        if (Vector2{at.x - sentPosition.x, at.y - sentPosition.y}.GetMagnitude() > kSendTolerance)
            return true;
        if (std::fabs(body2D->GetRotation() - sentAngle2D) > kSendTolerance)
            return true;
        return std::fabs(body2D->GetVelocity().GetSqrMagnitude() - sentSpeedSq) > kSendTolerance;
    }
    Transform* transform = GetTransform();
    return Vector3::Distance(transform->GetPosition(), sentPosition) > kSendTolerance ||
           Quaternion::Angle(transform->GetRotation(), sentRotation) > kSendTolerance;
}

void NetworkTransform::SendMovement()
{
    if (!MovedSinceSend())
        return;
    PeerConnection* server = ClientWorld::ServerConnection();
    if (server == nullptr)
        return;
    // Has to come before BeginMessage, because this source has no record to write and the message
    // would consist of an id alone.
    if (motionSource == MotionSource::None)
        return;
    // ownerAuthority set after the initialisation: the writer is made at the first send.
    if (moveWriter == nullptr)
        Tarnix::Collector::StoreReference(&moveWriter, PackedIntWriter::New());
    moveWriter->BeginMessage(NetMessageKind::MovementUpdate);
    moveWriter->WritePackedUInt32(GetObjectId().GetRawValue());
    WriteMovementRecord(moveWriter);
    // Taken after the record is written and without a physics step in between, so the snapshot
    // stands for the pose just sent.
    if (Object::op_Implicit(body3D))
    {
        sentPosition = body3D->GetPosition();
        sentRotation = body3D->GetRotation();
        sentSpeedSq = body3D->GetVelocity().GetSqrMagnitude();
    }
    else if (Object::op_Implicit(body2D))
    {
        const Vector2 at = body2D->GetPosition();
        sentPosition = Vector3{at.x, at.y, 0.0f};
        sentAngle2D = body2D->GetRotation();
        sentSpeedSq = body2D->GetVelocity().GetSqrMagnitude();
    }
    else
    {
        sentPosition = GetTransform()->GetPosition();
        sentRotation = GetTransform()->GetRotation();
    }
    moveWriter->EndMessage();
    server->TransmitWriter(moveWriter, SendChannel());
}

// The source is not named in the message. OnMovementMessage picks its reader by the server's own
// motionSource, so both sides must use the same one.
void NetworkTransform::WriteMovementRecord(PackedIntWriter* writer)
{
    switch (motionSource)
    {
    case MotionSource::Transform: WriteTransformState(writer); break;
    case MotionSource::Body2D: WriteBody2DState(writer); break;
    case MotionSource::Body3D: WriteBody3DState(writer); break;
    case MotionSource::CharacterController: WriteControllerState(writer); break;
    default: break;
    }
}

// Shared with NetworkTransformChild, which is why the texts are passed in. A connection without a
// list of owned ids gets an error, one that lists other objects gets a warning, and both are
// refused.
bool NetworkTransform::SenderOwns(PeerConnection* connection, uint32_t objectId, const char* ownsNothing, const char* notOwned)
{
    if (connection->ownedObjectIds == nullptr)
    {
        NetLog::Error(ownsNothing);
        return false;
    }
    if (connection->ownedObjectIds->Contains(objectId))
        return true;
    // The text is put together just when warnings are shown, which spares the string work for
    // refused messages otherwise.
    if (LogFilter::ShowsWarnings())
    {
        std::string text = notOwned;
        text += std::to_string(objectId);
        text += SyncTexts::kMovementNotOwnedTail;
        NetLog::Warning(text);
    }
    return false;
}

void NetworkTransform::OnMovementMessage(ReceivedMessage* message)
{
    auto* connection = static_cast<PeerConnection*>(message->connection);
    // The id comes first in the message and selects the script; the record behind it stays unread
    // if one of the checks below fails.
    const NetObjectId id = message->reader->ReadObjectId();
    GameObject* object = ServerHub::ObjectForId(id);
    if (!Object::op_Implicit(object))
    {
        NetLog::Error(SyncTexts::kMovementUnknownObject);
        return;
    }
    NetworkTransform* script = object->GetComponent<NetworkTransform>();
    if (!Object::op_Implicit(script))
    {
        NetLog::Error(SyncTexts::kMovementNoTransform);
        return;
    }
    // Asked before ownership: an object that does not let its owner drive it refuses its owner as
    // well.
    if (!script->GetOwnerAuthority())
    {
        NetLog::Error(SyncTexts::kMovementNoOwnerAuthority);
        return;
    }
    if (!SenderOwns(connection, id.GetRawValue(), SyncTexts::kMovementNoOwnedObjects, SyncTexts::kMovementNotOwned))
        return;
    switch (script->motionSource)
    {
    case MotionSource::Transform: script->ReadTransformState(message->reader); break;
    case MotionSource::Body2D: script->ReadBody2DState(message->reader, false); break;
    case MotionSource::Body3D: script->ReadBody3DState(message->reader, false); break;
    case MotionSource::CharacterController: script->ReadControllerState(message->reader, false); break;
    // Returns instead of breaking, so lastTargetTime is not stamped and no blending starts from a
    // record that was not read.
    case MotionSource::None: return;
    default: break;
    }
    // On a host this stamp opens ClientFixedStep, and BlendController measures from it whether the
    // next record is overdue.
    script->lastTargetTime = NetClock::GameTime();
}
} // namespace Networking
} // namespace TrelmEngine
