#pragma once
// The player settings' splash screen as WritePlayerData --splash writes it: the splash on, one
// generated logo ("SplashLogo", a capsule badge 128 x 64, wider than tall) shown for 2 s over a
// warm background colour that the overlay darkens towards 0.5 for the light logos, the engine
// logo below it. The logo's texture and sprite go into their own file ("splash.assets"), which
// the folder's references point to. Main thread.

#include "Runtime/Math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

class DataFolderWriter;
class Object;
class PlayerSettings;

constexpr const char* kSplashAssetsFileName = "splash.assets";
constexpr int32_t kSplashLogoWidth = 128;
constexpr int32_t kSplashLogoHeight = 64;
constexpr float kSplashLogoDuration = 2.0f;
// The stored background colour (before the overlay).
constexpr ColorRGBAf kSplashBackgroundColor = ColorRGBAf(0.9f, 0.6f, 0.3f, 1.0f);

// The logo's RGBA32 texels, rows bottom first: an opaque badge with a lighter capsule inside.
std::vector<uint8_t> SplashLogoPixels();

// The frames a headless run at ticksPerSecond draws the splash in: its logo's, then the fade's
// (the first scene's frames start under the fade).
int SplashFrameCount(int ticksPerSecond);
// The frame of a headless run at ticksPerSecond that the first scene first shows in: the first
// frame past the logos (frame k is drawn (k - 1) / ticksPerSecond seconds into the splash), when
// the scene may activate; its load, done by then, finishes in that frame.
int SplashSceneFrame(int ticksPerSecond);
// Probe lines of those frames on a width x height screen (KitScene.h's form: "probe <frame>
// <x> <y> <r> <g> <b> <a> <tolerance> <what>", x and y from the lower left), computed from the
// settings: mid-logo the background colour after the overlay, the logo's two colours at its
// placed rectangle and the engine logo's three faces below it; at the fade's start the background
// alone.
std::string SplashProbeText(int width, int height, int ticksPerSecond);

// Off: only the switch, off. On: the file written into dataFolder, the settings filled and the
// folder told where the logo's objects are, which go to made (the caller destroys them once the
// settings are written). False (logged) when something is refused.
bool WriteSplashScreen(bool on, const char* dataFolder, PlayerSettings& player, DataFolderWriter& folder, std::vector<Object*>& made);
