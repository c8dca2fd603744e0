#pragma once
// The noise module's turbulence field: analytic derivatives of gradient noise (the improved
// noise lattice with its quintic fade) in one, two and three dimensions, their octave sums, and
// the curl of a potential made of three permuted samples. Four points at a time, one per lane;
// the lattice lookups go lane by lane. Pure functions over constant tables: any thread.

#include "Runtime/Math/Simd/Float4.h"

#include <cstdint>

// d n / d a and d n / d b at the scaled point, times the frequency and the dimension's factor.
struct NoiseDerivatives4
{
    math4::float4 first;
    math4::float4 second;
};

struct NoiseVector4
{
    math4::float4 x, y, z;
};

// The octave settings as the module keeps them after a load: octaves in 1..4, scale in [1, 4],
// multiplier in [0, 1].
struct NoiseOctaves
{
    int32_t count;
    float scale;
    float multiplier;
};

// The doubled permutation: index i + 1 may reach 256 without a wrap.
extern const int32_t kNoisePermutation[512];

// f > 0 in every call. 1-D: (2 f dn/da, 0); 2-D: 1.4142135 f (dn/da, dn/db); 3-D: f (dn/da,
// dn/db), the third derivative not computed.
NoiseDerivatives4 NoiseDerivative1D(math4::float4 a, float f);
NoiseDerivatives4 NoiseDerivative2D(math4::float4 a, math4::float4 b, float f);
NoiseDerivatives4 NoiseDerivative3D(math4::float4 a, math4::float4 b, math4::float4 c, float f);

// The weighted sum of the octaves' derivatives (octave k at f scale^k, weight multiplier^k),
// divided by the sum of the weights. Points give Dimension coordinates.
template<int Dimension>
NoiseDerivatives4 FractalNoiseDerivative(const math4::float4* point, float f, const NoiseOctaves& octaves);

// The curl of the potential (psi1 at (Z, Y, X), psi2 at (X + 100, Z, Y), psi3 at (Y, X + 100, Z)),
// each sample taking its first Dimension coordinates with scroll added to the last of them;
// the octave sum when Fractal, the plain derivative otherwise.
template<int Dimension, bool Fractal>
NoiseVector4 CurlNoise(math4::float4 X, math4::float4 Y, math4::float4 Z, float scroll, float f, const NoiseOctaves& octaves);

extern template NoiseDerivatives4 FractalNoiseDerivative<1>(const math4::float4*, float, const NoiseOctaves&);
extern template NoiseDerivatives4 FractalNoiseDerivative<2>(const math4::float4*, float, const NoiseOctaves&);
extern template NoiseDerivatives4 FractalNoiseDerivative<3>(const math4::float4*, float, const NoiseOctaves&);
extern template NoiseVector4 CurlNoise<1, false>(math4::float4, math4::float4, math4::float4, float, float, const NoiseOctaves&);
extern template NoiseVector4 CurlNoise<1, true>(math4::float4, math4::float4, math4::float4, float, float, const NoiseOctaves&);
extern template NoiseVector4 CurlNoise<2, false>(math4::float4, math4::float4, math4::float4, float, float, const NoiseOctaves&);
extern template NoiseVector4 CurlNoise<2, true>(math4::float4, math4::float4, math4::float4, float, float, const NoiseOctaves&);
extern template NoiseVector4 CurlNoise<3, false>(math4::float4, math4::float4, math4::float4, float, float, const NoiseOctaves&);
extern template NoiseVector4 CurlNoise<3, true>(math4::float4, math4::float4, math4::float4, float, float, const NoiseOctaves&);
