#pragma once
// TrelmEngine.Networking.NetworkTransformChild: keeps the local position and rotation of one
// descendant (`target`) of a networked object in step. It sits on the object that carries the
// NetworkIdentity and the NetworkTransform; several can, told apart on the wire by childIndex,
// their position among the object's NetworkTransformChild components. Receivers blend towards
// the target by a fixed fraction per fixed step; an owner with authority sends kind 16. A record
// holding a value that is not finite is read whole and applied nowhere. Main thread only.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Transform;

namespace Networking
{
class ReceivedMessage;

class NetworkTransformChild : public NetworkScript
{
    TARNIX_CLASS(NetworkTransformChild, NetworkScript)
public:
    // childIndex while this component is not among the root object's.
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    void Ctor();
    void Awake();
    // Also run by the target setter: finds the root's NetworkTransform and this component's index,
    // clearing an invalid target with an error, then clamps the settings.
    void OnValidate();
    Transform* GetTarget() { return target; }
    void SetTarget(Transform* value);

    bool WriteState(PackedIntWriter* writer, bool initial) override;
    void ReadState(PackedIntReader* reader, bool initial) override;
    int32_t SendChannel() override { return 1; }
    float SendInterval() override { return sendInterval; }

    void WriteChildState(PackedIntWriter* writer);
    void ReadChildState(PackedIntReader* reader);
    void FixedUpdate();
    void Update();
    void ServerFixedStep();
    void ClientFixedStep();
    bool MovedSinceSend();
    void SendMovement();
    // Kind 16 on the server.
    static void OnChildMovementMessage(ReceivedMessage* message);

    Transform* target;
    uint32_t childIndex;
    NetworkTransform* rootTransform;
    float sendInterval;
    RotationAxes rotationAxes;
    AngleEncoding angleEncoding;
    float moveThreshold;
    float rotationBlend;
    float movementBlend;
    NetworkTransform::MoveCheck3D* moveCheck3D;
    Vector3 targetLocalPosition;
    Quaternion targetLocalRotation;
    float lastTargetTime;
    float lastMoveSendTime;
    Vector3 sentLocalPosition;
    Quaternion sentLocalRotation;
    PackedIntWriter* moveWriter;

private:
    bool HasTarget();
    void ClearTarget(const char* error);
};

void RegisterNetworkTransformChild(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
