#pragma once
// The fake headsets' lenses: a barrel distortion of each eye's image. A point (x, y) of an eye's
// half of the screen (0..1 each way from its lower left) shows the eye image at (u, v): the
// offset from the centre, in half-sizes, stretched by (1 + k r²) / (1 + k), r its length. The
// middles of the edges stay in place, the centre is magnified by 1 + k and the corners sample
// beyond the image. A library of its own: the plug-in fills its distortion grids with it, and the
// player tests invert it themselves to find where a scene's lines land.

namespace FakeHMDLens
{
constexpr float kBarrel = 0.25f;

void Sample(float x, float y, float& u, float& v);
}
