#pragma once
// Persistent class IDs of the animation module's own assets (outside every ID the game data's
// classes use).

#include <cstdint>

namespace AnimationClassIDs
{
constexpr int32_t kMotion = 1106040101;
constexpr int32_t kAnimationClip = 1106040102;
constexpr int32_t kAvatar = 1106040103;
constexpr int32_t kAnimatorController = 1106040104;
} // namespace AnimationClassIDs
