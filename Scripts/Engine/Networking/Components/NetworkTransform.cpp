/*
 * Carries an object's motion over the network as a position with, depending on the motion source,
 * velocity, rotation and spin. WriteState and ReadState branch on motionSource to a matching
 * writer and reader, which must handle the same values in the same order. The axes, the angle
 * encoding and the spin switch do not travel, so both ends need equal settings. Body and
 * controller readers keep what arrives as targets, then apply it at once or leave it to blending.
 * ReadState stamps lastTargetTime, and from then on a server's body and controller writers hand on
 * the targets instead of the local pose.
 */
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <cmath>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Rejects NaN as well as both infinities. The overloads below require it of each component, so a
// single bad one condemns the whole value.
bool Finite(float value) { return std::isfinite(value); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(Vector2 v) { return Finite(v.x) && Finite(v.y); }
bool Finite(Quaternion q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

// A received value that no body or transform may take: a hostile or broken peer's.
bool RefuseNotFinite(bool finite)
{
    // The result is true when the value must be refused, which lets the readers chain it behind
    // their authority test with ||. A peer that holds authority therefore ignores the value
    // without logging a warning.
    if (!finite)
        NetLog::Warning(SyncTexts::kNotFinite);
    return !finite;
}

// Which of x, y, z travel.
struct AxisSelection
{
    bool x, y, z;
};

// None and values outside the enum select no axis, so nothing is written or read for them.
AxisSelection Selected(RotationAxes axes)
{
    switch (axes)
    {
    case RotationAxes::X: return {true, false, false};
    case RotationAxes::Y: return {false, true, false};
    case RotationAxes::Z: return {false, false, true};
    case RotationAxes::XY: return {true, true, false};
    case RotationAxes::XZ: return {true, false, true};
    case RotationAxes::YZ: return {false, true, true};
    case RotationAxes::XYZ: return {true, true, true};
    default: return {false, false, false};
    }
}

// The chosen values go out in x, y, z order with no mark of which axes they are. For XZ, the
// values 10, 20, 30 are written as 10 and 30, and ReadSelected with the same axes returns 10, 0,
// 30.
void WriteSelected(PackedIntWriter* writer, RotationAxes axes, AngleEncoding encoding, Vector3 values)
{
    const AxisSelection s = Selected(axes);
    if (s.x)
        NetworkTransform::WriteAngle(writer, encoding, values.x);
    if (s.y)
        NetworkTransform::WriteAngle(writer, encoding, values.y);
    if (s.z)
        NetworkTransform::WriteAngle(writer, encoding, values.z);
}

Vector3 ReadSelected(PackedIntReader* reader, RotationAxes axes, AngleEncoding encoding)
{
    const AxisSelection s = Selected(axes);
    // Axes that did not travel stay at 0, so a rotation built from the result has no turn about
    // them.
    Vector3 values{0, 0, 0};
    if (s.x)
        values.x = NetworkTransform::ReadAngle(reader, encoding);
    if (s.y)
        values.y = NetworkTransform::ReadAngle(reader, encoding);
    if (s.z)
        values.z = NetworkTransform::ReadAngle(reader, encoding);
    return values;
}

// EnsureBody asks for a name only for the three sources that need a component, so the default case
// stands for the character controller.
const char* MissingTypeName(MotionSource source)
{
    switch (source)
    {
    case MotionSource::Body2D: return "Rigidbody2D";
    case MotionSource::Body3D: return "Rigidbody";
    default: return "CharacterController";
    }
}
} // namespace

bool NetworkTransform::MoveCheck3D::Invoke(Vector3& position, Vector3& velocity, Quaternion& rotation)
{
    // The delegate receives the addresses of the caller's variables, so a handler can correct the
    // values as well as accept or refuse them. Its boxed result is the verdict.
    void* arguments[] = {&position, &velocity, &rotation};
    return Tarnix::UnboxAs<bool>(MulticastDelegate::Invoke(arguments, nullptr));
}

bool NetworkTransform::MoveCheck2D::Invoke(Vector2& position, Vector2& velocity, float& rotation)
{
    // In 2-D the rotation is a single angle, so the third argument points to a float instead of a
    // quaternion.
    void* arguments[] = {&position, &velocity, &rotation};
    return Tarnix::UnboxAs<bool>(MulticastDelegate::Invoke(arguments, nullptr));
}

void NetworkTransform::Ctor()
{
    // With no source chosen, neither WriteState nor ReadState handles any motion values.
    motionSource = MotionSource::None;
    sendInterval = 0.1f;
    rotationAxes = RotationAxes::XYZ;
    angleEncoding = AngleEncoding::Float32;
    moveThreshold = 0.001f;
    velocityThreshold = 0.0001f;
    snapDistance = 5.0f;
    rotationBlend = 1.0f;
    movementBlend = 1.0f;
    interpolateDownward = true;
    // No body can take a zero quaternion: a side that never received a rotation hands on none.
    targetRotation = Quaternion::GetIdentity();
    sentRotation = Quaternion::GetIdentity();
}

void NetworkTransform::Awake()
{
    Tarnix::Collector::StoreReference(&body3D, GetComponent<Rigidbody>());
    Tarnix::Collector::StoreReference(&body2D, GetComponent<Rigidbody2D>());
    Tarnix::Collector::StoreReference(&characterController, GetComponent<CharacterController>());
    Transform* transform = GetTransform();
    // The record of what was last sent starts from the pose at awakening and a speed of zero, so
    // VelocityChanged measures the first movement against rest.
    sentPosition = transform->GetPosition();
    sentRotation = transform->GetRotation();
    sentSpeedSq = 0.0f;
    // The writer is created just for an object that has an identity and owner authority at this
    // moment. Elsewhere moveWriter is not set here.
    if (GetComponent<NetworkIdentity>() != nullptr && GetOwnerAuthority())
        Tarnix::Collector::StoreReference(&moveWriter, PackedIntWriter::New());
}

void NetworkTransform::OnValidate()
{
    // Settings out of range are pulled back to usable values, and an unknown source falls back to
    // the plain transform.
    if (motionSource < MotionSource::None || motionSource > MotionSource::CharacterController)
        motionSource = MotionSource::Transform;
    if (sendInterval < 0.0f)
        sendInterval = 0.0f;
    if (rotationAxes < RotationAxes::None || rotationAxes > RotationAxes::XYZ)
        rotationAxes = RotationAxes::None;
    if (moveThreshold < 0.0f)
        moveThreshold = 0.0f;
    if (velocityThreshold < 0.0f)
        velocityThreshold = 0.0f;
    // A negative distance becomes small rather than zero, because at zero the readers would snap
    // on the slightest difference.
    if (snapDistance < 0.0f)
        snapDistance = 0.01f;
    // Zero has a meaning of its own for both blends: the readers then apply the target directly. A
    // negative value is therefore raised to 0.01, which keeps blending switched on.
    if (rotationBlend < 0.0f)
        rotationBlend = 0.01f;
    if (movementBlend < 0.0f)
        movementBlend = 0.01f;
}

// Finds the component the motion source needs, or raises. The writers call it first and then use
// the component without further tests. A cached reference that is null or destroyed is looked up
// again, so a component added after Awake is found.
void NetworkTransform::EnsureBody()
{
    switch (motionSource)
    {
    case MotionSource::Body2D:
        if (!Object::op_Implicit(body2D))
            Tarnix::Collector::StoreReference(&body2D, GetComponent<Rigidbody2D>());
        if (Object::op_Implicit(body2D))
            return;
        break;
    case MotionSource::Body3D:
        if (!Object::op_Implicit(body3D))
            Tarnix::Collector::StoreReference(&body3D, GetComponent<Rigidbody>());
        if (Object::op_Implicit(body3D))
            return;
        break;
    case MotionSource::CharacterController:
        if (!Object::op_Implicit(characterController))
            Tarnix::Collector::StoreReference(&characterController, GetComponent<CharacterController>());
        if (Object::op_Implicit(characterController))
            return;
        break;
    // The None and Transform sources need no extra component.
    default: return;
    }
    // Reached when the lookup failed too. The message gives the number of the source and the name
    // of the component it needs.
    std::string text = SyncTexts::kMissingBody;
    text += std::to_string(static_cast<int32_t>(motionSource));
    text += SyncTexts::kMissingBodyNeeds;
    text += MissingTypeName(motionSource);
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), text.c_str());
}

bool NetworkTransform::VelocityChanged()
{
    // A threshold of zero or less switches the velocity test off.
    if (velocityThreshold <= 0.0f)
        return false;
    float speedSq;
    if (motionSource == MotionSource::Body3D)
    {
        if (!Object::op_Implicit(body3D))
            return false;
        speedSq = body3D->GetVelocity().GetSqrMagnitude();
    }
    else if (motionSource == MotionSource::Body2D)
    {
        if (!Object::op_Implicit(body2D))
            return false;
        speedSq = body2D->GetVelocity().GetSqrMagnitude();
    }
    else
        return false;
    // Squared speeds are compared, so the threshold is in squared units and a change of direction
    // at equal speed does not count. From rest with the default 0.0001, a speed of 0.02 gives
    // 0.0004 and counts, while 0.005 gives 0.000025 and does not.
    return std::fabs(speedSq - sentSpeedSq) >= velocityThreshold;
}

bool NetworkTransform::IsPureServer()
{
    // False on a host, which runs the client side as well. The readers use it to apply a received
    // state directly, without snapping or blending.
    return GetRunsOnServer() && !GetRunsOnClient();
}

bool NetworkTransform::Check3D(Vector3& position, Vector3& velocity, Quaternion& rotation)
{
    // Clients, and servers without a check installed, accept the values unchanged. Otherwise the
    // handler may alter them through the references before they are applied.
    if (!GetRunsOnServer() || moveCheck3D == nullptr)
        return true;
    // The check may destroy the object: nothing is applied to a destroyed one.
    return moveCheck3D->Invoke(position, velocity, rotation) && Object::op_Implicit(this);
}

// --- writing -------------------------------------------------------------------------------------

bool NetworkTransform::WriteState(PackedIntWriter* writer, bool initial)
{
    // An initial state starts directly with its values. A later one starts with a packed 0 or 1,
    // and ReadState stops after a 0, so the flag must be written even when nothing is dirty.
    if (!initial)
    {
        if (dirtyMask == 0)
        {
            writer->WritePackedUInt32(0);
            return false;
        }
        writer->WritePackedUInt32(1);
    }
    switch (motionSource)
    {
    case MotionSource::None: return false;
    case MotionSource::Transform: WriteTransformState(writer); break;
    case MotionSource::Body2D: WriteBody2DState(writer); break;
    case MotionSource::Body3D: WriteBody3DState(writer); break;
    case MotionSource::CharacterController: WriteControllerState(writer); break;
    default: break;
    }
    return true;
}

void NetworkTransform::WriteTransformState(PackedIntWriter* writer)
{
    Transform* transform = GetTransform();
    // No velocity is sent for a plain transform, and the reader expects none.
    writer->WriteVector3(transform->GetPosition());
    if (rotationAxes != RotationAxes::None)
        WriteRotation3D(writer, rotationAxes, angleEncoding, transform->GetRotation());
    // The stored pose is the full one, even when some rotation axes were left out of the message.
    // A transform source has no speed, so that record is cleared.
    sentPosition = transform->GetPosition();
    sentRotation = transform->GetRotation();
    sentSpeedSq = 0.0f;
}

void NetworkTransform::WriteBody3DState(PackedIntWriter* writer)
{
    EnsureBody();
    // A non-zero lastTargetTime means that a state has been received. The server then relays the
    // received target, because the body itself may not have reached it yet.
    if (GetRunsOnServer() && lastTargetTime != 0.0f)
    {
        writer->WriteVector3(targetPosition);
        writer->WriteVector3(targetVelocity);
        if (rotationAxes != RotationAxes::None)
            WriteRotation3D(writer, rotationAxes, angleEncoding, targetRotation);
    }
    else
    {
        writer->WriteVector3(body3D->GetPosition());
        writer->WriteVector3(body3D->GetVelocity());
        if (rotationAxes != RotationAxes::None)
            WriteRotation3D(writer, rotationAxes, angleEncoding, body3D->GetRotation());
    }
    // Spin comes from the body in both cases, even when position and velocity were relayed from
    // the targets. It follows the rotation in the message, as ReadBody3DState expects.
    if (sendAngularVelocity)
        WriteSpin3D(writer, rotationAxes, angleEncoding, body3D->GetAngularVelocity());
    // The record holds the body's actual motion and not the relayed target, so later comparisons
    // are made against the local body.
    sentPosition = body3D->GetPosition();
    sentRotation = GetTransform()->GetRotation();
    sentSpeedSq = body3D->GetVelocity().GetSqrMagnitude();
}

void NetworkTransform::WriteBody2DState(PackedIntWriter* writer)
{
    EnsureBody();
    if (GetRunsOnServer() && lastTargetTime != 0.0f)
    {
        // Both branches must produce the same layout, since the reader takes two Vector2 values
        // whichever one ran.
        writer->WriteFloat(targetPosition.x);
        writer->WriteFloat(targetPosition.y);
        writer->WriteFloat(targetVelocity.x);
        writer->WriteFloat(targetVelocity.y);
        // A 2-D angle may lie outside a single turn, so it is brought into one first: -90 travels
        // as 270. This also keeps it within what the 16-bit encodings can hold.
        if (rotationAxes != RotationAxes::None)
            WriteAngle(writer, angleEncoding, NormalizeAngle2D(targetAngle2D));
    }
    else
    {
        writer->WriteVector2(body2D->GetPosition());
        WriteVelocity2D(writer, body2D->GetVelocity());
        if (rotationAxes != RotationAxes::None)
            WriteAngle(writer, angleEncoding, NormalizeAngle2D(body2D->GetRotation()));
    }
    if (sendAngularVelocity)
        WriteAngle(writer, angleEncoding, body2D->GetAngularVelocity());
    // The shared record is three-dimensional, so a 2-D position is stored with z at 0.
    const Vector2 position = body2D->GetPosition();
    sentPosition = Vector3{position.x, position.y, 0.0f};
    sentRotation = GetTransform()->GetRotation();
    sentSpeedSq = body2D->GetVelocity().GetSqrMagnitude();
}

void NetworkTransform::WriteControllerState(PackedIntWriter* writer)
{
    EnsureBody();
    Transform* transform = GetTransform();
    // One flag decides both position and rotation, so a message never mixes a received target with
    // the local pose.
    const bool passOn = GetRunsOnServer() && lastTargetTime != 0.0f;
    writer->WriteVector3(passOn ? targetPosition : transform->GetPosition());
    if (rotationAxes != RotationAxes::None)
        WriteRotation3D(writer, rotationAxes, angleEncoding, passOn ? targetRotation : transform->GetRotation());
    sentPosition = transform->GetPosition();
    sentRotation = transform->GetRotation();
    sentSpeedSq = 0.0f;
}

// --- reading and applying ------------------------------------------------------------------------

void NetworkTransform::ReadState(PackedIntReader* reader, bool initial)
{
    // A server that has a local client takes no state from the stream and leaves the reader
    // untouched.
    if (GetRunsOnServer() && ServerHub::HasLocalClient())
        return;
    // An initial state carries no flag, so just the later ones consume it here, mirroring
    // WriteState.
    if (!initial && reader->ReadPackedUInt32() == 0)
        return;
    switch (motionSource)
    {
    case MotionSource::None: return;
    case MotionSource::Transform: ReadTransformState(reader); break;
    case MotionSource::Body2D: ReadBody2DState(reader, initial); break;
    case MotionSource::Body3D: ReadBody3DState(reader, initial); break;
    case MotionSource::CharacterController: ReadControllerState(reader, initial); break;
    default: break;
    }
    // The stamp doubles as the sign that a state has arrived, which the server's body and
    // controller writers test before relaying.
    lastTargetTime = NetClock::GameTime();
}

void NetworkTransform::ReadTransformState(PackedIntReader* reader)
{
    Vector3 position = reader->ReadVector3();
    const bool rotates = rotationAxes != RotationAxes::None;
    // The whole state is read before the first return, so the reader ends up behind it even when
    // the values are then ignored.
    Quaternion rotation = rotates ? ReadRotation3D(reader, rotationAxes, angleEncoding) : Quaternion::GetIdentity();
    if (GetHoldsAuthority() || RefuseNotFinite(Finite(position) && Finite(rotation)))
        return;
    // The check expects a velocity that this source does not have. It is given zero, and whatever
    // it puts there is dropped.
    Vector3 velocity{0, 0, 0};
    if (!Check3D(position, velocity, rotation))
        return;
    Transform* transform = GetTransform();
    transform->SetPosition(position);
    // Without rotation axes the identity above is a mere placeholder for the check and must not
    // reach the transform.
    if (rotates)
        transform->SetRotation(rotation);
}

void NetworkTransform::ReadBody3DState(PackedIntReader* reader, bool initial)
{
    Vector3 position = reader->ReadVector3();
    Vector3 velocity = reader->ReadVector3();
    const bool rotates = rotationAxes != RotationAxes::None;
    Quaternion rotation = rotates ? ReadRotation3D(reader, rotationAxes, angleEncoding) : Quaternion::GetIdentity();
    // Spin is consumed after the rotation, in the order WriteBody3DState sent it, and before any
    // return so that the reader stays aligned.
    const Vector3 spin = sendAngularVelocity ? ReadSpin3D(reader, rotationAxes, angleEncoding) : Vector3{0, 0, 0};
    if (GetHoldsAuthority() || RefuseNotFinite(Finite(position) && Finite(velocity) && Finite(rotation) && Finite(spin)))
        return;
    if (!Check3D(position, velocity, rotation))
        return;
    // The targets are taken after the check, so they hold its corrections. They are stored even
    // when no body exists to move.
    targetPosition = position;
    targetVelocity = velocity;
    if (rotates)
        targetRotation = rotation;
    if (sendAngularVelocity)
        targetAngularVelocity = spin;
    if (!Object::op_Implicit(body3D))
        return;
    if (IsPureServer())
    {
        body3D->MovePosition(targetPosition);
        body3D->MoveRotation(targetRotation);
        body3D->SetVelocity(targetVelocity);
        return;
    }
    // With no interval there is no time to blend over, so the complete state goes to the body now.
    if (SendInterval() == 0.0f)
    {
        body3D->MovePosition(targetPosition);
        body3D->SetVelocity(targetVelocity);
        if (rotates)
            body3D->MoveRotation(targetRotation);
        if (sendAngularVelocity)
            body3D->SetAngularVelocity(targetAngularVelocity);
        return;
    }
    // Beyond this distance blending would take too long or look wrong, so the body jumps. With the
    // default of 5, a target 6 away is taken at once, while one 4 away is left to blending.
    if (Vector3::Distance(body3D->GetPosition(), targetPosition) > snapDistance)
    {
        body3D->SetPosition(targetPosition);
        body3D->SetVelocity(targetVelocity);
    }
    // A blend of 0 switches interpolation off for that part, so the target is set directly.
    // Rotation and movement are decided separately.
    if (rotationBlend == 0.0f && rotates)
    {
        body3D->SetRotation(targetRotation);
        if (sendAngularVelocity)
            body3D->SetAngularVelocity(targetAngularVelocity);
    }
    if (movementBlend == 0.0f)
        body3D->SetPosition(targetPosition);
    // The first state sets the orientation at once, whatever the blend, so a new object does not
    // visibly turn into place.
    if (initial && rotates)
        body3D->SetRotation(targetRotation);
}

void NetworkTransform::ReadBody2DState(PackedIntReader* reader, bool initial)
{
    const bool rotates = rotationAxes != RotationAxes::None;
    if (GetHoldsAuthority())
    {
        // The values are read and thrown away to move the reader past this state. The conditions
        // must match those used for writing, or the next data would be read from the wrong place.
        reader->ReadVector2();
        reader->ReadVector2();
        if (rotates)
            ReadAngle(reader, angleEncoding);
        if (sendAngularVelocity)
            ReadAngle(reader, angleEncoding);
        return;
    }
    if (!Object::op_Implicit(body2D))
        return;
    Vector2 position = reader->ReadVector2();
    Vector2 velocity = reader->ReadVector2();
    float rotation = rotates ? ReadAngle(reader, angleEncoding) : 0.0f;
    const float spin = sendAngularVelocity ? ReadAngle(reader, angleEncoding) : 0.0f;
    if (RefuseNotFinite(Finite(position) && Finite(velocity) && Finite(rotation) && Finite(spin)))
        return;
    // The handler runs first, and the tests for a live object and body come after it, because the
    // check itself may destroy either of them.
    if (GetRunsOnServer() && moveCheck2D != nullptr && (!moveCheck2D->Invoke(position, velocity, rotation) || !Object::op_Implicit(this) || !Object::op_Implicit(body2D)))
        return;
    // Targets are shared with the 3-D sources, so 2-D values are widened with z at 0.
    targetPosition = Vector3{position.x, position.y, 0.0f};
    targetVelocity = Vector3{velocity.x, velocity.y, 0.0f};
    if (rotates)
        targetAngle2D = rotation;
    if (sendAngularVelocity)
        targetAngularSpeed2D = spin;
    const Vector2 target2D{targetPosition.x, targetPosition.y};
    const Vector2 velocity2D{targetVelocity.x, targetVelocity.y};
    if (IsPureServer())
    {
        GetTransform()->SetPosition(targetPosition);
        body2D->MoveRotation(targetAngle2D);
        body2D->SetVelocity(velocity2D);
        return;
    }
    // As in 3-D, an interval of zero applies everything now and skips the snap and blend tests
    // below.
    if (SendInterval() == 0.0f)
    {
        GetTransform()->SetPosition(targetPosition);
        body2D->SetVelocity(velocity2D);
        if (rotates)
            body2D->MoveRotation(targetAngle2D);
        if (sendAngularVelocity)
            body2D->SetAngularVelocity(targetAngularSpeed2D);
        return;
    }
    const Vector2 at = body2D->GetPosition();
    // The comparison is strict: from the origin with a snap distance of 5, a target at 3, 4 is
    // exactly 5 away and does not snap, while one at 3, 5 does.
    if (Vector2{at.x - target2D.x, at.y - target2D.y}.GetMagnitude() > snapDistance)
    {
        body2D->SetPosition(target2D);
        body2D->SetVelocity(velocity2D);
    }
    if (rotationBlend == 0.0f && rotates)
    {
        body2D->SetRotation(targetAngle2D);
        if (sendAngularVelocity)
            body2D->SetAngularVelocity(targetAngularSpeed2D);
    }
    if (movementBlend == 0.0f)
        body2D->SetPosition(target2D);
    if (initial)
        body2D->SetRotation(targetAngle2D);
}

void NetworkTransform::ReadControllerState(PackedIntReader* reader, bool initial)
{
    Vector3 position = reader->ReadVector3();
    const bool rotates = rotationAxes != RotationAxes::None;
    Quaternion rotation = rotates ? ReadRotation3D(reader, rotationAxes, angleEncoding) : Quaternion::GetIdentity();
    // Position and rotation have been consumed by now, so ignoring them under own authority or for
    // bad values does not disturb the reader.
    if (GetHoldsAuthority() || RefuseNotFinite(Finite(position) && Finite(rotation)))
        return;
    if (!Object::op_Implicit(characterController))
        return;
    if (GetRunsOnServer() && moveCheck3D != nullptr)
    {
        // Velocity is not part of a controller's message, so the check gets the controller's own.
        // Check3D is not used here because the controller, too, must still be alive after the
        // handler returns.
        Vector3 velocity = characterController->GetVelocity();
        if (!moveCheck3D->Invoke(position, velocity, rotation) || !Object::op_Implicit(this) || !Object::op_Implicit(characterController))
            return;
        targetVelocity = velocity;
    }
    targetPosition = position;
    if (rotates)
        targetRotation = rotation;
    Transform* transform = GetTransform();
    const float interval = SendInterval();
    // Spreads the way to the target over the fixed steps of one interval. For a target 1 unit
    // away, an interval of 0.1 and a step of 0.02, each step moves 0.2. An interval of zero is
    // left out because it would divide by zero.
    if (interval != 0.0f)
        stepMove = (targetPosition - transform->GetPosition()) / interval * NetClock::FixedStep();
    if (IsPureServer())
    {
        transform->SetPosition(targetPosition);
        transform->SetRotation(targetRotation);
        return;
    }
    if (interval == 0.0f)
    {
        transform->SetPosition(targetPosition);
        if (rotates)
            transform->SetRotation(targetRotation);
        return;
    }
    // Measured from the transform's present position, because a controller source has no body
    // whose position could be used.
    if (Vector3::Distance(transform->GetPosition(), targetPosition) > snapDistance)
        transform->SetPosition(targetPosition);
    if (rotationBlend == 0.0f && rotates)
        transform->SetRotation(targetRotation);
    if (movementBlend == 0.0f)
        transform->SetPosition(targetPosition);
    if (initial && rotates)
        transform->SetRotation(targetRotation);
}

// --- the value forms -----------------------------------------------------------------------------

void NetworkTransform::WriteAngle(PackedIntWriter* writer, AngleEncoding encoding, float angle)
{
    switch (encoding)
    {
    // Full precision, with no rounding or range limit. ReadAngle must be called with the same
    // encoding, since the value carries no mark of its form.
    case AngleEncoding::Float32: writer->WriteFloat(angle); return;
    case AngleEncoding::Int16:
    case AngleEncoding::Int16B:
    {
        // Truncated toward zero; a value no 32-bit integer holds is clamped first (the cast of
        // one is undefined), one that is not a number travels as 0.
        const double clamped = std::isnan(angle) ? 0.0 : std::fmax(-2147483648.0, std::fmin(2147483647.0, static_cast<double>(angle)));
        // The fraction is lost: 359.9 travels as 359 and -12.7 as -12. The second cast keeps the
        // low 16 bits, so callers should stay within -32768 to 32767 for the value to survive.
        writer->WriteInt16(static_cast<int16_t>(static_cast<int32_t>(clamped)));
        return;
    }
    // An unknown encoding writes nothing, which matches ReadAngle returning 0 without reading.
    default: return;
    }
}

float NetworkTransform::ReadAngle(PackedIntReader* reader, AngleEncoding encoding)
{
    switch (encoding)
    {
    case AngleEncoding::Float32: return reader->ReadFloat();
    case AngleEncoding::Int16:
    // Both 16-bit encodings share one form on the wire and come back as whole numbers.
    case AngleEncoding::Int16B: return static_cast<float>(reader->ReadInt16());
    default: return 0.0f;
    }
}

void NetworkTransform::WriteRotation3D(PackedIntWriter* writer, RotationAxes axes, AngleEncoding encoding, Quaternion rotation)
{
    // The Euler angles are computed just when at least one axis travels. Otherwise nothing is
    // written, as ReadRotation3D expects.
    if (Selected(axes).x || Selected(axes).y || Selected(axes).z)
        WriteSelected(writer, axes, encoding, rotation.GetEulerAngles());
}

Quaternion NetworkTransform::ReadRotation3D(PackedIntReader* reader, RotationAxes axes, AngleEncoding encoding)
{
    const AxisSelection s = Selected(axes);
    if (!s.x && !s.y && !s.z)
        return Quaternion::GetIdentity();
    // Omitted axes come back as 0: Euler angles of 10, 90, 0 sent with the Y axis alone arrive as
    // 0, 90, 0.
    return Quaternion::Euler(ReadSelected(reader, axes, encoding));
}

void NetworkTransform::WriteSpin3D(PackedIntWriter* writer, RotationAxes axes, AngleEncoding encoding, Vector3 angularVelocity)
{
    // Spin shares the axes and encoding of the rotation. Under a 16-bit encoding its fraction is
    // lost as well, so 0.7 travels as 0.
    WriteSelected(writer, axes, encoding, angularVelocity);
}

Vector3 NetworkTransform::ReadSpin3D(PackedIntReader* reader, RotationAxes axes, AngleEncoding encoding)
{
    return ReadSelected(reader, axes, encoding);
}

void NetworkTransform::WriteVelocity2D(PackedIntWriter* writer, Vector2 velocity)
{
    // Two plain floats, x before y, which the receiving side takes back with a single ReadVector2.
    writer->WriteFloat(velocity.x);
    writer->WriteFloat(velocity.y);
}

void NetworkTransform::WriteVelocity3D(PackedIntWriter* writer, Vector3 velocity) { writer->WriteVector3(velocity); }
Vector3 NetworkTransform::ReadVelocity3D(PackedIntReader* reader) { return reader->ReadVector3(); }

Vector3 NetworkTransform::ReadVelocity2D(PackedIntReader* reader)
{
    const Vector2 velocity = reader->ReadVector2();
    // The result is widened with z at 0, the form in which targetVelocity is kept.
    return Vector3{velocity.x, velocity.y, 0.0f};
}

float NetworkTransform::NormalizeAngle2D(float degrees)
{
    // The remainder takes the sign of the input, so negative ones are moved up by a turn: -450
    // leaves -90 and becomes 270, while 725 leaves 5 and stays.
    const float remainder = std::fmod(degrees, 360.0f);
    return remainder < 0.0f ? remainder + 360.0f : remainder;
}

void RegisterNetworkTransform(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkTransform S;
    // Marks fields that hold state of the running object, such as targets and the record of what
    // was sent. They are kept out of serialization, unlike the private settings below, which carry
    // SerializeField.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The three enums come first because fields of the class are typed by them.
    ClassBuilder<MotionSource>(image, WireObjects::kNamespace, "MotionSource").ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<RotationAxes>(image, WireObjects::kNamespace, "RotationAxes").ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<AngleEncoding>(image, WireObjects::kNamespace, "AngleEncoding").ClassAttribute(WireObjects::Deprecated{});
    // The checks nest in the class and type its fields: the class, the checks, the members.
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkTransform").ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<S::MoveCheck3D>(S::StaticClass(), "MoveCheck3D", TypeAttributes::NestedPublic | TypeAttributes::Sealed).ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<S::MoveCheck2D>(S::StaticClass(), "MoveCheck2D", TypeAttributes::NestedPublic | TypeAttributes::Sealed).ClassAttribute(WireObjects::Deprecated{});
    // Extend adds to the class registered above, now that the delegate types of moveCheck3D and
    // moveCheck2D are known.
    ClassBuilder<S>::Extend(S::StaticClass())
        .Field("motionSource", &S::motionSource, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("sendInterval", &S::sendInterval, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("rotationAxes", &S::rotationAxes, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("angleEncoding", &S::angleEncoding, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("sendAngularVelocity", &S::sendAngularVelocity, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("moveThreshold", &S::moveThreshold, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("velocityThreshold", &S::velocityThreshold, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("snapDistance", &S::snapDistance, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("rotationBlend", &S::rotationBlend, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("movementBlend", &S::movementBlend, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("moveCheck3D", &S::moveCheck3D, kRunTime)
        .Field("moveCheck2D", &S::moveCheck2D, kRunTime)
        .Field("body3D", &S::body3D, kRunTime)
        .Field("body2D", &S::body2D, kRunTime)
        .Field("characterController", &S::characterController, kRunTime)
        .Field("interpolateDownward", &S::interpolateDownward, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("targetPosition", &S::targetPosition, kRunTime)
        .Field("targetVelocity", &S::targetVelocity, kRunTime)
        .Field("stepMove", &S::stepMove, kRunTime)
        .Field("targetRotation", &S::targetRotation, kRunTime)
        .Field("targetAngularVelocity", &S::targetAngularVelocity, kRunTime)
        .Field("targetAngle2D", &S::targetAngle2D, kRunTime)
        .Field("targetAngularSpeed2D", &S::targetAngularSpeed2D, kRunTime)
        .Field("lastTargetTime", &S::lastTargetTime, kRunTime)
        .Field("lastMoveSendTime", &S::lastMoveSendTime, kRunTime)
        .Field("sentPosition", &S::sentPosition, kRunTime)
        .Field("sentRotation", &S::sentRotation, kRunTime)
        .Field("sentAngle2D", &S::sentAngle2D, kRunTime)
        .Field("sentSpeedSq", &S::sentSpeedSq, kRunTime)
        .Field("moveWriter", &S::moveWriter, kRunTime)
        .Constructor<&S::Ctor>()
        .Method("Awake", &S::Awake, MethodAttributes::Private)
        .Method("OnValidate", &S::OnValidate, MethodAttributes::Private)
        .Method("FixedUpdate", &S::FixedUpdate, MethodAttributes::Private)
        .Method("Update", &S::Update, MethodAttributes::Private)
        .Method("WriteState", &S::WriteState, kOverride)
        .Method("ReadState", &S::ReadState, kOverride)
        .Method("OnServerStarted", &S::OnServerStarted, kOverride)
        .Method("OnAuthorityGained", &S::OnAuthorityGained, kOverride)
        .Method("SendChannel", &S::SendChannel, kOverride)
        .Method("SendInterval", &S::SendInterval, kOverride)
        .Method("EnsureBody", &S::EnsureBody, MethodAttributes::Private)
        .Method("ServerFixedStep", &S::ServerFixedStep, MethodAttributes::Private)
        .Method("VelocityChanged", &S::VelocityChanged, MethodAttributes::Private)
        .Method("OnMovementMessage", &S::OnMovementMessage)
        .Method("WriteAngle", &S::WriteAngle)
        .Method("ReadAngle", &S::ReadAngle)
        .Method("WriteRotation3D", &S::WriteRotation3D)
        .Method("ReadRotation3D", &S::ReadRotation3D)
        .Method("WriteSpin3D", &S::WriteSpin3D)
        .Method("ReadSpin3D", &S::ReadSpin3D)
        .Method("WriteVelocity2D", &S::WriteVelocity2D)
        .Method("WriteVelocity3D", &S::WriteVelocity3D)
        .Method("WriteRotation2D", &S::WriteRotation2D)
        .Method("WriteSpin2D", &S::WriteSpin2D)
        .Method("ReadVelocity3D", &S::ReadVelocity3D)
        .Method("ReadVelocity2D", &S::ReadVelocity2D)
        .Method("ReadRotation2D", &S::ReadRotation2D)
        .Method("ReadSpin2D", &S::ReadSpin2D);
}
} // namespace Networking
} // namespace TrelmEngine
