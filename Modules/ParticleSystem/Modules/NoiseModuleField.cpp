/*
 * Computes the two derivatives of lattice noise that a curl needs, for four points at once.
 * Decompose turns a scaled coordinate into a cell index and a fraction; the 1-D, 2-D and 3-D
 * functions hash the cell's corners through the permutation, pick a gradient per corner and blend
 * with the fade and its slope. FractalNoiseDerivative repeats that at further frequencies and
 * averages by weight. CurlNoise takes three such samples, plain or fractal, and subtracts their
 * derivatives in pairs.
 */
#include "Modules/ParticleSystem/Modules/NoiseModuleField.h"

#include <cmath>

using namespace math4;

// Ken Perlin's improved-noise permutation, twice.
#define TRELM_NOISE_PERMUTATION                                                                                                            \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6,  \
        148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136,   \
        171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41,   \
        55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116,  \
        188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207,   \
        206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167,    \
        43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238,   \
        210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176,     \
        115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

// Nested lookups add a cell index of up to 255, and 1 for the far corner, to a hash of up to 255.
// The largest index is 255 + 255 + 1 = 511, the last entry, so they need no second mask.
const int32_t kNoisePermutation[512] = {TRELM_NOISE_PERMUTATION, TRELM_NOISE_PERMUTATION};

#undef TRELM_NOISE_PERMUTATION

// Named: the area builds in batches, where file-local names of several files meet.
namespace NoiseFieldDetail
{
    constexpr float kG1[2] = {1.0f, -1.0f};

    // 1 / sqrt(2), which gives the diagonal directions the same length 1 as the axis directions.
    constexpr float kS = 0.70710677f;
    constexpr float kG2[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {kS, kS}, {-kS, kS}, {kS, -kS}, {-kS, -kS}};

    // Rows 12 to 15 repeat four of the twelve edge directions.
    constexpr float kG3[16][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                  {0, 1, 1},  {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

    // With unit gradients the 2-D blend reaches at most 0.7071, at a cell's centre, so this factor
    // brings its peak to 1.
    constexpr float kSqrt2 = 1.4142135f;

    const int32_t* const P = kNoisePermutation;

    // One coordinate at frequency f: the fraction above the cell's floor, and the cell's index
    // in 0..255. A coordinate that is not finite gets cell 0 (its fraction is NaN).
    struct Lattice4
    {
        float4 t;
        int32_t i[4];
    };

    Lattice4 Decompose(float4 c, float f)
    {
        alignas(16) float u[4];
        Store(u, c * Splat(f));
        Lattice4 lattice;
        alignas(16) float t[4];
        for (int k = 0; k < 4; ++k)
        {
            // floor and not truncation, so that the fraction also rises from 0 below zero: -0.25
            // gives cell -1 and fraction 0.75.
            const float cell = std::floor(u[k]);
            t[k] = u[k] - cell;
            // The test comes before the cast because converting a float outside the int64 range is
            // undefined. The mask works for negative cells too: -1 & 255 is 255. Finite cells
            // beyond the limit are multiples of 256 in float, so 0 is what the mask would have
            // given.
            lattice.i[k] = std::isfinite(cell) && std::fabs(cell) < 4.0e18f ? int32_t(int64_t(cell) & 255) : 0;
        }
        lattice.t = Load(t);
        return lattice;
    }

    // The quintic 6t^5 - 15t^4 + 10t^3 maps 0 to 0, 0.5 to 0.5 and 1 to 1. Its first and second
    // derivatives vanish at both ends, so the noise derivatives join without a jump at cell
    // borders.
    float4 Fade(float4 t)
    {
        return t * t * t * (t * (t * Splat(6.0f) - Splat(15.0f)) + Splat(10.0f));
    }

    // 30 t^2 (t - 1)^2.
    float4 FadeSlope(float4 t)
    {
        return Splat(30.0f) * t * t * (t * (t - Splat(2.0f)) + Splat(1.0f));
    }

    float4 Lerp(float4 a, float4 b, float4 t)
    {
        return a + t * (b - a);
    }

    struct Gradient3
    {
        float4 x, y, z;
    };

    // The G3 rows of four hashes.
    Gradient3 Gather3(const int32_t h[4])
    {
        alignas(16) float x[4], y[4], z[4];
        for (int k = 0; k < 4; ++k)
        {
            const float* g = kG3[h[k] & 15];
            x[k] = g[0];
            y[k] = g[1];
            z[k] = g[2];
        }
        return {Load(x), Load(y), Load(z)};
    }

    template<int Dimension>
    NoiseDerivatives4 Derivative(const float4* point, float f)
    {
        if constexpr (Dimension == 1)
            return NoiseDerivative1D(point[0], f);
        else if constexpr (Dimension == 2)
            return NoiseDerivative2D(point[0], point[1], f);
        else
            return NoiseDerivative3D(point[0], point[1], point[2], f);
    }

    template<int Dimension, bool Fractal>
    NoiseDerivatives4 Sample(const float4* point, float f, const NoiseOctaves& octaves)
    {
        if constexpr (Fractal)
            return FractalNoiseDerivative<Dimension>(point, f, octaves);
        else
            return Derivative<Dimension>(point, f);
    }
}

NoiseDerivatives4 NoiseDerivative1D(float4 a, float f)
{
    using namespace NoiseFieldDetail;
    const Lattice4 l = Decompose(a, f);
    alignas(16) float g0[4], g1[4];
    for (int k = 0; k < 4; ++k)
    {
        // Neighbouring cells share the gradient at their common corner, which keeps the noise
        // continuous. Cell 255 reads entry 256, the copy of entry 0, so the pattern repeats every
        // 256 cells.
        g0[k] = kG1[P[l.i[k]] & 1];
        g1[k] = kG1[P[l.i[k] + 1] & 1];
    }
    const float4 a0 = Load(g0), a1 = Load(g1);
    const float4 t = l.t;
    // The product-rule derivative of n = a0 t + Fade(t) (a1 (t - 1) - a0 t). In cell 0 the hashes
    // 151 and 160 give a0 = -1 and a1 = 1; at t = 0.25 the sum is -1 + 0.20703125 - 0.52734375 =
    // -1.3203125, which 2 f with f = 1 turns into -2.640625.
    const float4 dn = a0 + Fade(t) * (a1 - a0) + FadeSlope(t) * (a1 * (t - Splat(1.0f)) - a0 * t);
    // f is the chain rule's factor, and 2 brings the 1-D noise, which peaks at 0.5, to 1. The 0
    // makes the subtracted terms in CurlNoise drop out.
    return {dn * Splat(2.0f * f), Splat(0.0f)};
}

NoiseDerivatives4 NoiseDerivative2D(float4 a, float4 b, float f)
{
    using namespace NoiseFieldDetail;
    const Lattice4 lx = Decompose(a, f);
    const Lattice4 ly = Decompose(b, f);
    alignas(16) float g[4][2][4];  // corner (00, 10, 01, 11), component, lane
    for (int k = 0; k < 4; ++k)
    {
        const int32_t A = P[lx.i[k]];
        const int32_t B = P[lx.i[k] + 1];
        const int32_t iy = ly.i[k];
        const int32_t h[4] = {P[A + iy], P[B + iy], P[A + iy + 1], P[B + iy + 1]};
        for (int c = 0; c < 4; ++c)
        {
            g[c][0][k] = kG2[h[c] & 7][0];
            g[c][1][k] = kG2[h[c] & 7][1];
        }
    }
    const float4 one = Splat(1.0f);
    const float4 tx = lx.t, ty = ly.t;
    const float4 g00x = Load(g[0][0]), g00y = Load(g[0][1]);
    const float4 g10x = Load(g[1][0]), g10y = Load(g[1][1]);
    const float4 g01x = Load(g[2][0]), g01y = Load(g[2][1]);
    const float4 g11x = Load(g[3][0]), g11y = Load(g[3][1]);
    const float4 n00 = g00x * tx + g00y * ty;
    const float4 n10 = g10x * (tx - one) + g10y * ty;
    const float4 n01 = g01x * tx + g01y * (ty - one);
    const float4 n11 = g11x * (tx - one) + g11y * (ty - one);
    const float4 u = Fade(tx), v = Fade(ty);
    // The blended noise is n00 + u (n10 - n00) + v (n01 - n00) + u v K. Its derivative has two
    // parts per axis: the corner gradients blended with the same weights, and the fade slope times
    // the difference across that axis.
    const float4 K = n00 - n10 - n01 + n11;
    const float4 gx = g00x + u * (g10x - g00x) + v * (g01x - g00x) + u * v * (g00x - g10x - g01x + g11x);
    const float4 gy = g00y + u * (g10y - g00y) + v * (g01y - g00y) + u * v * (g00y - g10y - g01y + g11y);
    const float4 dx = gx + FadeSlope(tx) * (n10 - n00 + v * K);
    const float4 dy = gy + FadeSlope(ty) * (n01 - n00 + u * K);
    const float4 scale = Splat(kSqrt2 * f);
    return {dx * scale, dy * scale};
}

NoiseDerivatives4 NoiseDerivative3D(float4 a, float4 b, float4 c, float f)
{
    using namespace NoiseFieldDetail;
    const Lattice4 lx = Decompose(a, f);
    const Lattice4 ly = Decompose(b, f);
    const Lattice4 lz = Decompose(c, f);
    // Corner hashes by corner index x + 2 y + 4 z.
    alignas(16) int32_t h[8][4];
    for (int k = 0; k < 4; ++k)
    {
        const int32_t iy = ly.i[k], iz = lz.i[k];
        // Hashes x, adds y, hashes again, adds z and hashes a third time. FindLatticePointWithHash
        // in the tests repeats this order, so both must change together.
        const int32_t A = P[lx.i[k]] + iy, AA = P[A], AB = P[A + 1];
        const int32_t B = P[lx.i[k] + 1] + iy, BA = P[B], BB = P[B + 1];
        h[0][k] = P[AA + iz];
        h[1][k] = P[BA + iz];
        h[2][k] = P[AB + iz];
        h[3][k] = P[BB + iz];
        h[4][k] = P[AA + iz + 1];
        h[5][k] = P[BA + iz + 1];
        h[6][k] = P[AB + iz + 1];
        h[7][k] = P[BB + iz + 1];
    }
    const float4 one = Splat(1.0f);
    const float4 tx = lx.t, ty = ly.t, tz = lz.t;
    Gradient3 g[8];
    float4 n[8];
    for (int corner = 0; corner < 8; ++corner)
    {
        g[corner] = Gather3(h[corner]);
        const float4 dx = (corner & 1) != 0 ? tx - one : tx;
        const float4 dy = (corner & 2) != 0 ? ty - one : ty;
        const float4 dz = (corner & 4) != 0 ? tz - one : tz;
        n[corner] = g[corner].x * dx + g[corner].y * dy + g[corner].z * dz;
    }
    const float4 u = Fade(tx), v = Fade(ty), w = Fade(tz);
    // Blends x, then y, then z. This relies on the corner numbering: indices that differ by 1 are
    // neighbours in x, by 2 in y and by 4 in z.
    auto blend = [&](const float4 q[8]) {
        return Lerp(Lerp(Lerp(q[0], q[1], u), Lerp(q[2], q[3], u), v), Lerp(Lerp(q[4], q[5], u), Lerp(q[6], q[7], u), v), w);
    };
    float4 gx[8], gy[8];
    for (int corner = 0; corner < 8; ++corner)
    {
        gx[corner] = g[corner].x;
        gy[corner] = g[corner].y;
    }
    // The x-differences blended by v and w; the y-differences of the x-blends by w.
    const float4 xDiff = Lerp(Lerp(n[1] - n[0], n[3] - n[2], v), Lerp(n[5] - n[4], n[7] - n[6], v), w);
    const float4 yDiff = Lerp(Lerp(n[2], n[3], u) - Lerp(n[0], n[1], u), Lerp(n[6], n[7], u) - Lerp(n[4], n[5], u), w);
    const float4 dx = blend(gx) + FadeSlope(tx) * xDiff;
    const float4 dy = blend(gy) + FadeSlope(ty) * yDiff;
    const float4 scale = Splat(f);
    return {dx * scale, dy * scale};
}

template<int Dimension>
NoiseDerivatives4 FractalNoiseDerivative(const float4* point, float f, const NoiseOctaves& octaves)
{
    // The first octave has weight 1 and runs whatever the count is. With a multiplier that is not
    // negative the sum of weights therefore stays at 1 or more, and the division below never meets
    // 0.
    NoiseDerivatives4 r = NoiseFieldDetail::Derivative<Dimension>(point, f);
    float weights = 1.0f;
    float amplitude = 1.0f;
    float frequency = f;
    for (int32_t octave = 1; octave < octaves.count; ++octave)
    {
        // Each derivative already carries its own frequency as a factor, so scale 2 with
        // multiplier 0.5 gives layers of equal strength: 2 x 0.5 = 1.
        frequency *= octaves.scale;
        amplitude *= octaves.multiplier;
        weights += amplitude;
        const NoiseDerivatives4 d = NoiseFieldDetail::Derivative<Dimension>(point, frequency);
        r.first = r.first + Splat(amplitude) * d.first;
        r.second = r.second + Splat(amplitude) * d.second;
    }
    return {r.first / Splat(weights), r.second / Splat(weights)};
}

template<int Dimension, bool Fractal>
NoiseVector4 CurlNoise(float4 X, float4 Y, float4 Z, float scroll, float f, const NoiseOctaves& octaves)
{
    using NoiseFieldDetail::Sample;
    // Without the shift a point with X = Y = Z would give the three samples equal coordinates, and
    // the result three equal components.
    const float4 X100 = X + Splat(100.0f);
    float4 p1[3] = {Z, Y, X};
    float4 p2[3] = {X100, Z, Y};
    float4 p3[3] = {Y, X100, Z};
    const float4 s = Splat(scroll);
    p1[Dimension - 1] = p1[Dimension - 1] + s;
    p2[Dimension - 1] = p2[Dimension - 1] + s;
    p3[Dimension - 1] = p3[Dimension - 1] + s;
    const NoiseDerivatives4 psi1 = Sample<Dimension, Fractal>(p1, f, octaves);
    const NoiseDerivatives4 psi2 = Sample<Dimension, Fractal>(p2, f, octaves);
    const NoiseDerivatives4 psi3 = Sample<Dimension, Fractal>(p3, f, octaves);
    // The curl's x is d psi3/dY - d psi2/dZ. psi3 has Y first and psi2 has Z second, so the two
    // derivatives at hand are the ones needed; y and z work out the same way. Reordering the
    // coordinates above breaks these pairs.
    return {psi3.first - psi2.second, psi1.first - psi3.second, psi2.first - psi1.second};
}

// The template bodies live here, so these instantiations are what callers link to. Another
// Dimension needs its own line here and in the header.
template NoiseDerivatives4 FractalNoiseDerivative<1>(const float4*, float, const NoiseOctaves&);
template NoiseDerivatives4 FractalNoiseDerivative<2>(const float4*, float, const NoiseOctaves&);
template NoiseDerivatives4 FractalNoiseDerivative<3>(const float4*, float, const NoiseOctaves&);
template NoiseVector4 CurlNoise<1, false>(float4, float4, float4, float, float, const NoiseOctaves&);
template NoiseVector4 CurlNoise<1, true>(float4, float4, float4, float, float, const NoiseOctaves&);
template NoiseVector4 CurlNoise<2, false>(float4, float4, float4, float, float, const NoiseOctaves&);
template NoiseVector4 CurlNoise<2, true>(float4, float4, float4, float, float, const NoiseOctaves&);
template NoiseVector4 CurlNoise<3, false>(float4, float4, float4, float, float, const NoiseOctaves&);
template NoiseVector4 CurlNoise<3, true>(float4, float4, float4, float, float, const NoiseOctaves&);
