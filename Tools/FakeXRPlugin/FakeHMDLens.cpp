/*
 * Maps a screen point to its image point: (1, 0.5) stays put, (1, 1) gives (1.1, 1.1).
 */
#include "Tools/FakeXRPlugin/FakeHMDLens.h"

void FakeHMDLens::Sample(float x, float y, float& u, float& v)
{
    const float dx = 2.0f * x - 1.0f, dy = 2.0f * y - 1.0f;
    const float stretch = (1.0f + kBarrel * (dx * dx + dy * dy)) / (1.0f + kBarrel);
    u = 0.5f + 0.5f * dx * stretch;
    v = 0.5f + 0.5f * dy * stretch;
}
