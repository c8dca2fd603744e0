#pragma once
// The project's colour space, as the player settings store it ("m_ActiveColorSpace"); Uninitialized
// where no settings are loaded. Scripts read the same numbers.

#include <cstdint>

enum class ColorSpace : int32_t { Uninitialized = -1, Gamma = 0, Linear = 1 };
