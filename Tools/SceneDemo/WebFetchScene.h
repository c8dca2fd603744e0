#pragma once
// The web-fetch scene: one root object, "WebFetch", carrying the game's Game.WebFetch
// (Scripts/Game/Online/WebFetch.h) aimed at a loopback HTTP server ("http://127.0.0.1:<port>")
// and at a local file's URL. The behaviour fetches "/image.png", "/text.txt" and "/failing" from
// the server; the scene holds nothing else.

#include <string>

class KitSceneBuilder;

// Seconds before the behaviour gives up.
inline constexpr float kWebFetchGiveUpSeconds = 30.0f;

// False with error when the behaviour cannot be made.
bool WriteWebFetchScene(KitSceneBuilder& builder, const char* server, const char* fileUrl, std::string& error);
