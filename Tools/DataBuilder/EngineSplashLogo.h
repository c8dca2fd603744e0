#pragma once
// The engine's splash logo, "TrelmSplash-cube.png" in the built-in resources: a generated
// image of a cube seen corner-on (three faces, lit from the top left, on transparency, white
// so that the splash tints it), a texture under the table's identifier 10403 and a sprite over
// all of it under 10404. Main thread.

#include <cstdint>
#include <vector>

class SerializedFileWriter;

constexpr int32_t kEngineSplashLogoSize = 128;

// The logo's RGBA32 texels, rows bottom first.
std::vector<uint8_t> EngineSplashLogoPixels();
// The texture, then the sprite, into the file the data refers to by referencePath; false when
// either is refused.
bool AddEngineSplashLogo(SerializedFileWriter& writer, const char* referencePath);
