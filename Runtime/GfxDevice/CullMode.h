#pragma once
// Which faces a draw culls; Unknown only as "not forced" (GfxDevice::SetForceCullMode). Shaders
// store the same numbers in their culling state.

#include <cstdint>

enum class CullMode : int32_t { Unknown = -1, Off = 0, Front = 1, Back = 2 };
