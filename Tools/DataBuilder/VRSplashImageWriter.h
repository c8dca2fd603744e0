#pragma once
// The player settings' VR splash image as WritePlayerData --vr-splash writes it: a generated
// badge ("VRSplashImage", 128 x 64, twice as wide as tall), a blue field inside a yellow frame,
// in its own file ("vrsplash.assets"), which the folder's references point to. A VR device that
// is loaded then shows it while the first scene loads. Main thread.

#include "Runtime/Math/Color.h"

#include <cstdint>
#include <vector>

class DataFolderWriter;
class Object;
class PlayerSettings;

constexpr const char* kVRSplashAssetsFileName = "vrsplash.assets";
constexpr int32_t kVRSplashImageWidth = 128;
constexpr int32_t kVRSplashImageHeight = 64;
constexpr int32_t kVRSplashFrameWidth = 8;
constexpr ColorRGBA32 kVRSplashField = ColorRGBA32(40, 90, 200, 255);
constexpr ColorRGBA32 kVRSplashFrame = ColorRGBA32(250, 210, 40, 255);

// The image's RGBA32 texels, rows bottom first.
std::vector<uint8_t> VRSplashImagePixels();

// Off: nothing written, the settings name no image. On: the file written into dataFolder, the
// settings naming its texture and the folder told where it is; the texture goes to made (the
// caller destroys it once the settings are written). False (logged) when something is refused.
bool WriteVRSplashImage(bool on, const char* dataFolder, PlayerSettings& player, DataFolderWriter& folder, std::vector<Object*>& made);
