#pragma once
// Projection of cube-map faces into spherical harmonics: run once per face, with that face's
// axes, into one output, which then receives one sixth of each face's normalised projection.

#include <cstdint>

class SphericalHarmonicsL2;
struct Vector3f;

// A square face's pixels as the texture holds them: format 5 (bytes A, R, G, B) or 6 (floats
// A, R, G, B); rows of rowStride bytes, size pixels each.
struct CubemapFaceImage
{
    int32_t format;
    int32_t size;
    int32_t rowStride;
    const uint8_t* data;
};

// Adds the face's projection to sh, each texel weighted by the solid angle it covers. Faces of
// other formats, and empty ones, add nothing.
void ProjectCubemapFaceToSH(SphericalHarmonicsL2& sh, const CubemapFaceImage& face, const Vector3f& right, const Vector3f& up,
                            const Vector3f& forward, bool convertFromGamma);
