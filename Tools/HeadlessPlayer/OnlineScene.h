#pragma once
// The online scene: one root object, "OnlineProbe", carrying the game's Game.OnlineProbe
// (Scripts/Game/Online/OnlineProbe.h) aimed at a server text ("127.0.0.1:<port>"). The probe
// makes the game's online client as it starts and connects it; the scene holds nothing else.

#include <string>

class KitSceneBuilder;

// The keep-alive period and the time the probe stays connected (seconds): short, so that a run
// sees the client's pings and a few of a fast-pinging server's.
inline constexpr float kOnlineScenePingInterval = 0.2f;
inline constexpr float kOnlineSceneHoldSeconds = 0.6f;
inline constexpr float kOnlineSceneGiveUpSeconds = 15.0f;

// False with error when the probe cannot be made.
bool WriteOnlineScene(KitSceneBuilder& builder, const char* server, std::string& error);
