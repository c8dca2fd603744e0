#pragma once
// TrelmEngine.Networking.NetMessageKind: the message kinds. 0..31 are the package's own (the
// public registration refuses them); 19..31 carry no message. 32, 33 and 34 never travel: they
// are raised locally on a connect, a disconnect and a transport error.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
namespace Networking
{
class NetMessageKind : public Tarnix::Object
{
    TARNIX_CLASS(NetMessageKind, Tarnix::Object)
public:
    static constexpr int16_t Unassigned = 0;
    static constexpr int16_t DespawnObject = 1;
    static constexpr int16_t ClientCall = 2;
    static constexpr int16_t SpawnFromAsset = 3;
    static constexpr int16_t LocalPlayerGrant = 4;
    static constexpr int16_t ServerCall = 5;
    static constexpr int16_t MovementUpdate = 6;
    static constexpr int16_t ScriptEvent = 7;
    static constexpr int16_t FieldUpdate = 8;
    static constexpr int16_t ListChange = 9;
    static constexpr int16_t SpawnFromScene = 10;
    static constexpr int16_t PeerRoster = 11;
    static constexpr int16_t SpawnBatchMark = 12;
    static constexpr int16_t HideObject = 13;
    static constexpr int16_t ScriptChannels = 14;
    static constexpr int16_t AuthorityGrant = 15;
    static constexpr int16_t ChildMovementUpdate = 16;
    static constexpr int16_t PacketPart = 17;
    static constexpr int16_t PeerPlayerOwner = 18;
    static constexpr int16_t LinkUp = 32;
    static constexpr int16_t LinkDown = 33;
    static constexpr int16_t LinkFault = 34;
    static constexpr int16_t ReadyRequest = 35;
    static constexpr int16_t ReadyRevoked = 36;
    static constexpr int16_t PlayerJoinRequest = 37;
    static constexpr int16_t PlayerLeaveRequest = 38;
    static constexpr int16_t SceneSwitch = 39;
    static constexpr int16_t AnimatorStateSync = 40;
    static constexpr int16_t AnimatorParamSync = 41;
    static constexpr int16_t AnimatorTriggerSync = 42;
    static constexpr int16_t LobbyReadyFlag = 43;
    static constexpr int16_t LobbySceneReady = 44;
    static constexpr int16_t LobbyPlayerRefused = 45;
    static constexpr int16_t LobbyBackRequest = 46;
    static constexpr int16_t PlayerReclaim = 47;
    // The first kind user code may register.
    static constexpr int16_t FirstUserKind = 32;
    static constexpr int16_t Highest = 47;

    // The kind's label; empty above 47 (compared unsigned, so negative kinds too); 19..31 a
    // text naming the number.
    static Tarnix::String* LabelOf(int16_t kind);
};

void RegisterNetMessageKind(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
