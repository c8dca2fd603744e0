#pragma once
// TrelmEngine.Networking.NetworkTransform: keeps the copies of a networked object's motion in
// step. The server (or, with ownerAuthority, the owning client through movement messages of
// kind 6) writes a state record of one motion source (the transform, a 2-D or 3-D body or a
// character controller); receivers apply it at once (the transform) or blend towards it each
// fixed step (the bodies and the controller). Records carry no lengths or tags: sender and
// receiver must share the settings. A received record holding a value that is not finite is
// read whole and applied nowhere. Main thread only.
//
//   NetworkTransform.cpp        settings, validation, the records and how a receiver applies them
//   NetworkTransformMotion.cpp  the fixed step (server change test, blending), the owner's sends
//                               and the server's kind-6 handler
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class CharacterController;
class Rigidbody;
class Rigidbody2D;

namespace Networking
{
class PeerConnection;
class ReceivedMessage;

enum class MotionSource : int32_t
{
    None = 0,
    Transform = 1,
    Body2D = 2,
    Body3D = 3,
    CharacterController = 4,
};
TARNIX_ENUM(MotionSource)

// Which Euler components of a rotation (and of an angular velocity) travel.
enum class RotationAxes : int32_t
{
    None = 0,
    X = 1,
    Y = 2,
    Z = 3,
    XY = 4,
    XZ = 5,
    YZ = 6,
    XYZ = 7,
};
TARNIX_ENUM(RotationAxes)

// The wire form of one angle; Int16 and Int16B write the same bytes, other values write nothing.
enum class AngleEncoding : int32_t
{
    Float32 = 0,
    Int16 = 1,
    Int16B = 2,
};
TARNIX_ENUM(AngleEncoding)

class NetworkTransform : public NetworkScript
{
    TARNIX_CLASS(NetworkTransform, NetworkScript)
public:
    // bool(ref position, ref velocity, ref rotation): the server's check of a movement; the values
    // it leaves are the ones applied, false drops the movement. The last subscriber's answer counts.
    class MoveCheck3D : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(MoveCheck3D, Tarnix::MulticastDelegate)
    public:
        bool Invoke(Vector3& position, Vector3& velocity, Quaternion& rotation);
    };
    // bool(ref position, ref velocity, ref rotation in degrees).
    class MoveCheck2D : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(MoveCheck2D, Tarnix::MulticastDelegate)
    public:
        bool Invoke(Vector2& position, Vector2& velocity, float& rotation);
    };

    // Below this a move, turn or change of squared speed is no change for an owner's send.
    static constexpr float kSendTolerance = 0.00001f;
    // The share of the target's velocity it is advanced by per fixed step between records.
    static constexpr float kTargetDrift = 0.1f;

    void Ctor();
    void Awake();
    void OnValidate();

    bool WriteState(PackedIntWriter* writer, bool initial) override;
    void ReadState(PackedIntReader* reader, bool initial) override;
    // A server starting to serve the object, or a side taking authority over it, must not pass
    // an old owner's target on.
    void OnServerStarted() override { lastTargetTime = 0.0f; }
    void OnAuthorityGained() override { lastTargetTime = 0.0f; }
    int32_t SendChannel() override { return 1; }
    float SendInterval() override { return sendInterval; }

    // Caches the component motionSource needs; raises InvalidOperationException when it is missing.
    void EnsureBody();
    bool VelocityChanged();

    // --- the records (also the owner's movement message, after its id) -------------------------
    void WriteTransformState(PackedIntWriter* writer);
    void WriteBody3DState(PackedIntWriter* writer);
    void WriteBody2DState(PackedIntWriter* writer);
    void WriteControllerState(PackedIntWriter* writer);
    void ReadTransformState(PackedIntReader* reader);
    void ReadBody3DState(PackedIntReader* reader, bool initial);
    void ReadBody2DState(PackedIntReader* reader, bool initial);
    void ReadControllerState(PackedIntReader* reader, bool initial);

    // --- the fixed step, the owner's sends, the server's handler (NetworkTransformMotion.cpp) ----
    void FixedUpdate();
    void Update();
    void ServerFixedStep();
    void ClientFixedStep();
    void Blend3D();
    void Blend2D();
    void BlendController();
    bool MovedSinceSend();
    void SendMovement();
    // Kind 6 on the server.
    static void OnMovementMessage(ReceivedMessage* message);
    // Whether the sender of a movement message (kind 6 or 16) owns the object it names; else an
    // error (it owns nothing) or a warning naming the object, in the kind's texts.
    static bool SenderOwns(PeerConnection* connection, uint32_t objectId, const char* ownsNothing, const char* notOwned);

    // --- the value forms -----------------------------------------------------------------------
    static void WriteAngle(PackedIntWriter* writer, AngleEncoding encoding, float angle);
    static float ReadAngle(PackedIntReader* reader, AngleEncoding encoding);
    static void WriteRotation3D(PackedIntWriter* writer, RotationAxes axes, AngleEncoding encoding, Quaternion rotation);
    static Quaternion ReadRotation3D(PackedIntReader* reader, RotationAxes axes, AngleEncoding encoding);
    static void WriteSpin3D(PackedIntWriter* writer, RotationAxes axes, AngleEncoding encoding, Vector3 angularVelocity);
    static Vector3 ReadSpin3D(PackedIntReader* reader, RotationAxes axes, AngleEncoding encoding);
    static void WriteVelocity2D(PackedIntWriter* writer, Vector2 velocity);
    static void WriteVelocity3D(PackedIntWriter* writer, Vector3 velocity);
    static void WriteRotation2D(PackedIntWriter* writer, AngleEncoding encoding, float angle) { WriteAngle(writer, encoding, angle); }
    static void WriteSpin2D(PackedIntWriter* writer, AngleEncoding encoding, float spin) { WriteAngle(writer, encoding, spin); }
    static Vector3 ReadVelocity3D(PackedIntReader* reader);
    static Vector3 ReadVelocity2D(PackedIntReader* reader);
    static float ReadRotation2D(PackedIntReader* reader, AngleEncoding encoding) { return ReadAngle(reader, encoding); }
    static float ReadSpin2D(PackedIntReader* reader, AngleEncoding encoding) { return ReadAngle(reader, encoding); }
    // Degrees into [0, 360).
    static float NormalizeAngle2D(float degrees);

    MotionSource motionSource;
    float sendInterval;
    RotationAxes rotationAxes;
    AngleEncoding angleEncoding;
    bool sendAngularVelocity;
    float moveThreshold;
    float velocityThreshold;
    float snapDistance;
    float rotationBlend;
    float movementBlend;
    MoveCheck3D* moveCheck3D;
    MoveCheck2D* moveCheck2D;
    Rigidbody* body3D;
    Rigidbody2D* body2D;
    CharacterController* characterController;
    bool interpolateDownward;
    Vector3 targetPosition;
    Vector3 targetVelocity;
    Vector3 stepMove;
    Quaternion targetRotation;
    Vector3 targetAngularVelocity;
    float targetAngle2D;
    float targetAngularSpeed2D;
    // Engine time a record or an owner's movement was last taken in; 0: none since the reset.
    float lastTargetTime;
    float lastMoveSendTime;
    Vector3 sentPosition;
    Quaternion sentRotation;
    float sentAngle2D;
    float sentSpeedSq;
    PackedIntWriter* moveWriter;

private:
    bool IsPureServer();
    bool Check3D(Vector3& position, Vector3& velocity, Quaternion& rotation);
    void WriteMovementRecord(PackedIntWriter* writer);
};

void RegisterNetworkTransform(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
