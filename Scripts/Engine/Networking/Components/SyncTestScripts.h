#pragma once
// The synchronising components' test scripts in "Game.dll": a connection that keeps every framed
// message handed to it instead of sending it, the movement checks a test subscribes (they record
// what they were handed, and can change it, refuse it or destroy the object), and an animator
// with a send interval of 0.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TrelmEngine
{
class GameObject;
}

namespace NetworkingTest
{
struct KeptMessage
{
    int32_t channel;
    int16_t kind;
    // The whole frame: length, kind and payload.
    std::vector<uint8_t> frame;
};

class KeepingConnection : public TrelmEngine::Networking::PeerConnection
{
    TARNIX_CLASS(KeepingConnection, TrelmEngine::Networking::PeerConnection)
public:
    static KeepingConnection* Make();
    bool TransmitWriter(TrelmEngine::Networking::PackedIntWriter* writer, int32_t channel) override;

    static std::vector<KeptMessage> Take();
};

// The checks' behaviour and what they saw, process-wide.
struct MoveChecks
{
    bool answer = true;
    // Replaces the position when set.
    bool movePosition = false;
    TrelmEngine::Vector3 position{};
    // Destroyed inside the check when set.
    TrelmEngine::GameObject* destroy = nullptr;
    std::vector<std::string> seen;
};
MoveChecks& Checks();

class MoveCheckProbe : public Tarnix::Object
{
    TARNIX_CLASS(MoveCheckProbe, Tarnix::Object)
public:
    static bool Check3D(TrelmEngine::Vector3& position, TrelmEngine::Vector3& velocity, TrelmEngine::Quaternion& rotation);
    static bool Check2D(TrelmEngine::Vector2& position, TrelmEngine::Vector2& velocity, float& rotation);
    // Delegates of the transform's check types over the two.
    static Tarnix::Object* New3D();
    static Tarnix::Object* New2D();
};

// An animator whose class sends nothing periodically.
class UnpacedAnimator : public TrelmEngine::Networking::NetworkAnimator
{
    TARNIX_CLASS(UnpacedAnimator, TrelmEngine::Networking::NetworkAnimator)
public:
    float SendInterval() override { return 0.0f; }
};

void RegisterSyncTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
