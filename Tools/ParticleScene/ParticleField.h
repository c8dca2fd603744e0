#pragma once
// The particle field of the particle frame benchmark (tools/particle-cpu): an orthographic camera
// over a 512 x 512 screen at one pixel a unit and ten looping particle systems in two rows of
// five, each holding a tenth of the particles (prewarmed, so the count is steady from the first
// frame): 4 x 4 alpha-blended billboards of one material leaving a circle at 40 units a second,
// living 2 s under a downward pull. Fixed seeds, so runs repeat.

#include <string>

class KitSceneBuilder;

namespace ParticleField
{
    constexpr int kSystems = 10;
    // Each system's share is at least one particle; far more would only measure the writer.
    constexpr int kMinimumParticles = kSystems;
    constexpr int kMaximumParticles = 1000000;
}

// The camera, material and systems for particles (kMinimumParticles to kMaximumParticles; a
// remainder of the division by ten goes to the first systems). False with error when something
// cannot be made.
bool WriteParticleField(KitSceneBuilder& builder, int particles, std::string& error);
