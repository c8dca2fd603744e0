#pragma once
// How a sprite meets the sprite masks. Stored as the sprite renderer's "m_MaskInteraction"
// with these values; a stored value outside them draws with no stencil state of its own.

#include <cstdint>

enum class SpriteMaskInteraction : int32_t
{
    kNone = 0,
    kVisibleInsideMask = 1,
    kVisibleOutsideMask = 2,
};

inline constexpr int kSpriteMaskInteractionCount = 3;
