#pragma once
// The colour gamut the rendering surfaces are set up in: the first of the player settings'
// gamuts (m_ColorGamuts, in order of preference) that the device can show, asked once a frame.
// Gamuts: 0 sRGB, 3 Display P3. Main thread.

#include <cstdint>

constexpr int32_t kColorGamutSRGB = 0;
constexpr int32_t kColorGamutDisplayP3 = 3;

// The active gamut, cached for the frame (the frame count of the time manager's clock; without
// one the first answer holds); 0 when no listed gamut can be shown.
int32_t GetActiveColorGamut();

// Tests: the cache forgotten.
void ResetActiveColorGamutForTests();
