#pragma once
// The streaming scene (WritePlayerData --streaming-scene): a perspective camera over four quads
// at depths 1, 4, 16 and 64 units, each showing its own streamed 256 x 256 texture at the top
// level the texture streaming manager loaded (every one of its eight levels one solid colour of
// kStreamingLevelColors), within the quality levels' memory budget. Game.StreamingCameraMover
// takes the camera past the far quad and turns it round over frame counts 40 to 60, so that the
// far quad is near and the others far. The probes say which level each quad shows at captures 30
// and 80, computed from the level sizes, the quads' distances and the budget.

#include "Tools/SpriteKitScene/KitScene.h"

#include <array>
#include <cstdint>

inline constexpr int kStreamingLevelCount = 8;
inline constexpr std::array<KitTexel, kStreamingLevelCount> kStreamingLevelColors = {{
    {230, 25, 75, 255}, {60, 180, 75, 255}, {0, 130, 200, 255}, {255, 225, 25, 255},
    {245, 130, 48, 255}, {145, 30, 180, 255}, {70, 240, 240, 255}, {240, 50, 230, 255},
}};

extern const KitScene kStreamingScene;
