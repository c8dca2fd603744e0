#pragma once
// The networking script image "TrelmEngine.Networking.dll" (namespace "TrelmEngine.Networking"):
// the transport's script API (TransportApi/: the configuration classes, their native records and
// NetworkTransport), the networking package's transport layer (Transport/) and the matchmaking
// client (Match/, namespace "TrelmEngine.Networking.Match"), registered after the engine's images by whoever makes them (the player, its
// tools and the tests).

namespace Tarnix
{
class Image;
}

inline constexpr const char* kNetworkingImageFileName = "TrelmEngine.Networking.dll";

void RegisterNetworkingScripts(Tarnix::Image* image);
