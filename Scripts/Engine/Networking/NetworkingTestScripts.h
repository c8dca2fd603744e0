#pragma once
// The networking tests' script classes in "Game.dll": a delegate target that counts the
// transport's events (on the "TNET" thread: atomics only), and an end point of the native
// socket-address kind, which ConnectEndPoint must refuse.
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"

#include <atomic>
#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace NetworkingTest
{
class EventCounter : public Tarnix::Object
{
    TARNIX_CLASS(EventCounter, Tarnix::Object)
public:
    void OnEvent(int32_t hostId);
    static inline std::atomic<int32_t> s_Events{0};
};

// Its bytes: family 23 in the serialised form's header, a "pointer" in bytes 6 .. 13.
class NativeSocketEndPoint : public TrelmEngine::Networking::TransportEndPoint
{
    TARNIX_CLASS(NativeSocketEndPoint, TrelmEngine::Networking::TransportEndPoint)
public:
    int32_t GetAddressFamily() override { return 23; }
    Tarnix::ArrayOf<uint8_t>* Serialize() override;
};

void RegisterNetworkingTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
