/*
 * Wraps four lanes of float or int in small value types and defines the same named operations on
 * them twice, once with loops and once with intrinsics. Clamp, MulAdd, Rcp and Rsqrt are written
 * once in a macro that is expanded inside each namespace, so their operators bind to that build's
 * types. Compares return masks, which flow into Select, the bitwise operators or MoveMask in place
 * of branches. A using-directive at the end exposes one build under math4, and where SSE2 exists
 * the scalar one stays reachable by its qualified name. An operation the shared macro uses must
 * exist in both namespaces.
 */
#pragma once
// Four-wide float and int values for the particle kernels. Two builds of one interface:
// math4::sse2 (x86-64) and math4::scalar, giving identical bits for identical inputs; math4::float4
// and math4::int4 name the one the platform uses. Multiplies and adds stay separate (this folder
// is built with -ffp-contract=off), so neither build fuses. Compares give all-ones lanes for true.
// Loads and stores move whole groups of four; the aligned forms need 16-byte addresses.
// An int4 also holds sixteen bytes or eight 16-bit lanes (packed colours widened per channel):
// the *16 operations wrap and shift logically, WidenLow8/WidenHigh8 zero-extend bytes 0-7 / 8-15
// and Narrow16 packs sixteen 16-bit lanes back to bytes with unsigned saturation.
//
// Rcp and Rsqrt seed from an estimate built of the exponent bits and a cubic in the mantissa
// (within 0.2 %) and refine it by two Newton-Raphson steps; the results are within 2 ULP for
// finite non-zero normal inputs whose result is normal (Rsqrt: positive). Rcp(+-0) is
// +-infinity and Rsqrt(0) +infinity; other inputs give unspecified values. Sqrt is the correctly
// rounded root of IEEE 754 (as std::sqrt), so both builds give its bits.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace math4
{
namespace detail
{
    // memcpy copies the bit pattern without breaking the aliasing rules, which a pointer cast
    // between float and uint32_t would do.
    inline uint32_t Bits(float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; }
    inline float FromBits(uint32_t u) { float f; std::memcpy(&f, &u, 4); return f; }
    // Seeds: cubics through the four Chebyshev nodes of [1, 2) for 1/m (relative error below
    // 0.18 %) and 1/sqrt(m) (below 0.06 %), lowest power first.
    constexpr float kRcpSeed[4] = {2.82842288f, -2.93934142f, 1.33102253f, -0.221837088f};
    // Rsqrt evaluates this on the mantissa and scales by the exponent. For q = 8 the exponent
    // field is 130 and m is 1, where the cubic gives about 0.99946. The scale exponent is 255 -
    // ((130 + 129) >> 1) = 126, which is 0.5, and the odd power of two adds the factor 0.7071. The
    // seed is then about 0.35336 against the exact 0.35355, and the Newton steps close the gap.
    constexpr float kRsqrtSeed[4] = {1.83668602f, -1.27515346f, 0.520738242f, -0.0828146190f};
}

// ---- scalar build ---------------------------------------------------------------------------
namespace scalar
{
    // Lane 0 is the lowest address, as in the SSE2 type. A plain array has only float's alignment,
    // though, so storage meant for both builds needs its own alignas(16).
    struct float4 { float v[4]; };
    struct int4 { int32_t v[4]; };

// The expression sees the loop index as i and runs once per lane. The do/while (0) makes the
// expansion a single statement. A comma outside parentheses in the expression would split it into
// two macro arguments.
#define TRELM_FLOAT4_LANES(expression) \
    do { for (int i = 0; i < 4; ++i) { expression; } } while (0)

    inline float4 Splat(float f) { return {{f, f, f, f}}; }
    inline float4 Set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
    // memcpy accepts any address, so a misaligned pointer goes unnoticed here but can fault in the
    // SSE2 Load. Callers must keep the 16-byte rule even when they only run this build.
    inline float4 Load(const float* p) { float4 r; std::memcpy(r.v, p, 16); return r; }
    inline float4 LoadUnaligned(const float* p) { return Load(p); }
    inline void Store(float* p, float4 a) { std::memcpy(p, a.v, 16); }
    inline void StoreUnaligned(float* p, float4 a) { Store(p, a); }
    inline float Lane(float4 a, int i) { return a.v[i]; }

    inline int4 SplatInt(int32_t n) { return {{n, n, n, n}}; }
    inline int4 SetInt(int32_t a, int32_t b, int32_t c, int32_t d) { return {{a, b, c, d}}; }
    inline int4 LoadInt(const int32_t* p) { int4 r; std::memcpy(r.v, p, 16); return r; }
    // Bits are kept, not converted: 3000000000 loads as the lane -1294967296, and the matching
    // StoreInt writes 3000000000 back. Only signed operations such as CompareGreater and ToFloat
    // see the difference.
    inline int4 LoadInt(const uint32_t* p) { int4 r; std::memcpy(r.v, p, 16); return r; }
    inline void StoreInt(int32_t* p, int4 a) { std::memcpy(p, a.v, 16); }
    inline void StoreInt(uint32_t* p, int4 a) { std::memcpy(p, a.v, 16); }
    inline int32_t Lane(int4 a, int i) { return a.v[i]; }

    inline float4 operator+(float4 a, float4 b) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] + b.v[i]); return r; }
    inline float4 operator-(float4 a, float4 b) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] - b.v[i]); return r; }
    inline float4 operator*(float4 a, float4 b) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] * b.v[i]); return r; }
    inline float4 operator/(float4 a, float4 b) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] / b.v[i]); return r; }
    // As minps/maxps: the second operand when either is NaN.
    inline float4 Min(float4 a, float4 b) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] < b.v[i] ? a.v[i] : b.v[i]); return r; }
    // Ties also take b: Max(+0, -0) is -0 because neither is greater, which is what maxps returns.
    // Rewriting this with std::max would change which operand wins.
    inline float4 Max(float4 a, float4 b) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] > b.v[i] ? a.v[i] : b.v[i]); return r; }
    inline float4 Sqrt(float4 a) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = std::sqrt(a.v[i])); return r; }

    // Reinterprets rather than converts: 1.0f becomes 0x3F800000, whereas TruncateToInt gives 1.
    inline int4 AsInt(float4 a) { int4 r; std::memcpy(r.v, a.v, 16); return r; }
    // Rcp and Rsqrt make powers of two through this, by shifting a biased exponent into bits 23-30
    // and reading the lane as a float. For an input of 4 the exponent field is 129, so Rcp shifts
    // 254 - 129 = 125 into place, which reads as 0.25.
    inline float4 AsFloat(int4 a) { float4 r; std::memcpy(r.v, a.v, 16); return r; }
    // Truncation toward zero; out of range (and NaN) gives INT32_MIN, as cvttps2dq.
    inline int4 TruncateToInt(float4 a)
    {
        int4 r;
        // The test comes before the cast because casting an out-of-range float is undefined. The
        // upper bound is a strict < 2^31, since INT32_MAX has no exact float; the largest value
        // that passes is 2147483520. A NaN fails both comparisons and so takes the INT32_MIN
        // branch.
        TRELM_FLOAT4_LANES(r.v[i] = (a.v[i] >= -2147483648.0f && a.v[i] < 2147483648.0f) ? int32_t(a.v[i]) : INT32_MIN);
        return r;
    }
    // Integers beyond 2^24 in magnitude may round: 16777217 becomes 16777216 under the default
    // rounding mode.
    inline float4 ToFloat(int4 a) { float4 r; TRELM_FLOAT4_LANES(r.v[i] = float(a.v[i])); return r; }

    inline int4 Mask(bool b) { return SplatInt(b ? -1 : 0); }
    // A true lane is -1, all 32 bits set, which read as a float is a NaN. Masks therefore belong
    // in the bitwise operations, Select and MoveMask, not in arithmetic or another float compare.
    inline float4 MaskLanes(const bool t[4]) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = t[i] ? -1 : 0); return AsFloat(r); }
    // A NaN in either operand makes the lane false, here and in the four compares below, as with
    // the SSE predicates. The negation of CompareLess is thus not CompareGreaterEqual when NaNs
    // can occur.
    inline float4 CompareLess(float4 a, float4 b) { bool t[4]; TRELM_FLOAT4_LANES(t[i] = a.v[i] < b.v[i]); return MaskLanes(t); }
    inline float4 CompareLessEqual(float4 a, float4 b) { bool t[4]; TRELM_FLOAT4_LANES(t[i] = a.v[i] <= b.v[i]); return MaskLanes(t); }
    inline float4 CompareGreater(float4 a, float4 b) { bool t[4]; TRELM_FLOAT4_LANES(t[i] = a.v[i] > b.v[i]); return MaskLanes(t); }
    inline float4 CompareGreaterEqual(float4 a, float4 b) { bool t[4]; TRELM_FLOAT4_LANES(t[i] = a.v[i] >= b.v[i]); return MaskLanes(t); }
    inline float4 CompareEqual(float4 a, float4 b) { bool t[4]; TRELM_FLOAT4_LANES(t[i] = a.v[i] == b.v[i]); return MaskLanes(t); }

    inline float4 And(float4 a, float4 b) { int4 x = AsInt(a), y = AsInt(b); TRELM_FLOAT4_LANES(x.v[i] &= y.v[i]); return AsFloat(x); }
    inline float4 Or(float4 a, float4 b) { int4 x = AsInt(a), y = AsInt(b); TRELM_FLOAT4_LANES(x.v[i] |= y.v[i]); return AsFloat(x); }
    inline float4 Xor(float4 a, float4 b) { int4 x = AsInt(a), y = AsInt(b); TRELM_FLOAT4_LANES(x.v[i] ^= y.v[i]); return AsFloat(x); }
    // mask ? a : b per bit.
    inline float4 Select(float4 mask, float4 a, float4 b) { return Or(And(mask, a), And(Xor(mask, AsFloat(SplatInt(-1))), b)); }
    // The lanes' top bits: bit i is lane i's sign.
    inline int MoveMask(float4 a) { int m = 0; int4 x = AsInt(a); TRELM_FLOAT4_LANES(m |= int(uint32_t(x.v[i]) >> 31) << i); return m; }

    // Signed overflow is undefined in C++, so lane arithmetic goes through unsigned values and
    // wraps as the SSE2 instructions do: INT32_MAX + 1 gives INT32_MIN.
    inline uint32_t U(int32_t n) { return uint32_t(n); }
    inline int4 operator+(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = int32_t(U(a.v[i]) + U(b.v[i]))); return r; }
    inline int4 operator-(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = int32_t(U(a.v[i]) - U(b.v[i]))); return r; }
    // The low 32 bits of the product.
    inline int4 operator*(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = int32_t(U(a.v[i]) * U(b.v[i]))); return r; }
    inline int4 operator&(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] & b.v[i]); return r; }
    inline int4 operator|(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] | b.v[i]); return r; }
    inline int4 operator^(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] ^ b.v[i]); return r; }
    // Logical shifts; n in [0, 31].
    inline int4 ShiftLeft(int4 a, int n) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = int32_t(U(a.v[i]) << n)); return r; }
    // The unsigned cast brings in zeros instead of copies of the sign: -1 shifted right by 28 is
    // 15. Rcp and Rsqrt rely on this to isolate the exponent field.
    inline int4 ShiftRight(int4 a, int n) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = int32_t(U(a.v[i]) >> n)); return r; }
    inline int4 CompareEqual(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] == b.v[i] ? -1 : 0); return r; }
    // Signed.
    inline int4 CompareGreater(int4 a, int4 b) { int4 r; TRELM_FLOAT4_LANES(r.v[i] = a.v[i] > b.v[i] ? -1 : 0); return r; }
    // Works bit by bit, with the XOR against -1 giving the mask's complement. A lane is chosen
    // whole only if its mask is all ones or all zeros, as the compares produce; any other mask
    // blends bits of a and b.
    inline int4 Select(int4 mask, int4 a, int4 b) { return (mask & a) | ((mask ^ SplatInt(-1)) & b); }

    // The same 16 bytes seen as eight unsigned lanes, in memory order. To16 and From16 copy
    // between the two views, so no value changes on the way.
    struct Lanes16 { uint16_t v[8]; };
    inline Lanes16 To16(int4 a) { Lanes16 r; std::memcpy(r.v, a.v, 16); return r; }
    inline int4 From16(const Lanes16& a) { int4 r; std::memcpy(r.v, a.v, 16); return r; }
// Forms a whole function body: it reads parameters that must be named a and b, exposes them as x
// and y, and returns r itself. Nothing placed after it in the function would run.
#define TRELM_INT16_LANES(expression) \
    do { Lanes16 x = To16(a), y = To16(b), r; for (int i = 0; i < 8; ++i) { expression; } return From16(r); } while (0)
    // The operands are promoted to int, so the sum cannot overflow, and the cast then keeps the
    // low 16 bits: 0xFFFF + 2 is 0x10001, stored as 1.
    inline int4 Add16(int4 a, int4 b) { TRELM_INT16_LANES(r.v[i] = uint16_t(x.v[i] + y.v[i])); }
    inline int4 Sub16(int4 a, int4 b) { TRELM_INT16_LANES(r.v[i] = uint16_t(x.v[i] - y.v[i])); }
    // The low 16 bits of the product.
    inline int4 Mul16(int4 a, int4 b) { TRELM_INT16_LANES(r.v[i] = uint16_t(uint32_t(x.v[i]) * y.v[i])); }
#undef TRELM_INT16_LANES
    inline int4 ShiftRight16(int4 a, int n) { Lanes16 x = To16(a); for (uint16_t& l : x.v) l = uint16_t(l >> n); return From16(x); }
    // Each byte gets a 16-bit lane with a zero upper byte, which leaves headroom for sums and
    // products. WidenHigh8 covers the other eight bytes, and Narrow16 of the two results restores
    // the original sixteen.
    inline int4 WidenLow8(int4 a) { uint8_t b[16]; std::memcpy(b, a.v, 16); Lanes16 r; for (int i = 0; i < 8; ++i) r.v[i] = b[i]; return From16(r); }
    inline int4 WidenHigh8(int4 a) { uint8_t b[16]; std::memcpy(b, a.v, 16); Lanes16 r; for (int i = 0; i < 8; ++i) r.v[i] = b[i + 8]; return From16(r); }
    inline int4 Narrow16(int4 lo, int4 hi)
    {
        const Lanes16 l = To16(lo), h = To16(hi);
        uint8_t b[16];
        for (int i = 0; i < 8; ++i)
        {
            // Lanes are read as signed before clamping, as packuswb does: 300 becomes 255, but
            // 0x8000 and above count as negative and become 0. A product such as 200 * 255 = 51000
            // must therefore be shifted down first; by 8 bits it is 199 and survives.
            b[i] = uint8_t(int16_t(l.v[i]) < 0 ? 0 : int16_t(l.v[i]) > 255 ? 255 : l.v[i]);
            // hi fills bytes 8-15, so swapping the arguments swaps the halves of the result.
            b[i + 8] = uint8_t(int16_t(h.v[i]) < 0 ? 0 : int16_t(h.v[i]) > 255 ? 255 : h.v[i]);
        }
        int4 r;
        std::memcpy(r.v, b, 16);
        return r;
    }
    // Lanes (a0, b0, a1, b1) and (a2, b2, a3, b3).
    inline int4 InterleaveLow(int4 a, int4 b) { return {{a.v[0], b.v[0], a.v[1], b.v[1]}}; }
    inline int4 InterleaveHigh(int4 a, int4 b) { return {{a.v[2], b.v[2], a.v[3], b.v[3]}}; }

#undef TRELM_FLOAT4_LANES
}

// ---- SSE2 build -----------------------------------------------------------------------------
#if defined(__SSE2__)
namespace sse2
{
    // The struct gives the operator overloads below a class type to bind to. It takes on the
    // 16-byte alignment of __m128, which also applies to any struct or array holding a float4.
    struct float4 { __m128 v; };
    struct int4 { __m128i v; };

    inline float4 Splat(float f) { return {_mm_set1_ps(f)}; }
    // The setr form puts its first argument in lane 0, matching the scalar Set; _mm_set_ps takes
    // the lanes in the opposite order.
    inline float4 Set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
    inline float4 Load(const float* p) { return {_mm_load_ps(p)}; }
    inline float4 LoadUnaligned(const float* p) { return {_mm_loadu_ps(p)}; }
    inline void Store(float* p, float4 a) { _mm_store_ps(p, a.v); }
    inline void StoreUnaligned(float* p, float4 a) { _mm_storeu_ps(p, a.v); }
    // The index is a run-time value, so the lanes are spilled to an aligned array and one is read
    // back. i must be 0 to 3. Each call costs a store and a load, which adds up in an inner loop.
    inline float Lane(float4 a, int i) { alignas(16) float f[4]; _mm_store_ps(f, a.v); return f[i]; }

    inline int4 SplatInt(int32_t n) { return {_mm_set1_epi32(n)}; }
    inline int4 SetInt(int32_t a, int32_t b, int32_t c, int32_t d) { return {_mm_setr_epi32(a, b, c, d)}; }
    // The cast is allowed because __m128i may alias other types, but p must still be 16-byte
    // aligned.
    inline int4 LoadInt(const int32_t* p) { return {_mm_load_si128(reinterpret_cast<const __m128i*>(p))}; }
    inline int4 LoadInt(const uint32_t* p) { return {_mm_load_si128(reinterpret_cast<const __m128i*>(p))}; }
    inline void StoreInt(int32_t* p, int4 a) { _mm_store_si128(reinterpret_cast<__m128i*>(p), a.v); }
    inline void StoreInt(uint32_t* p, int4 a) { _mm_store_si128(reinterpret_cast<__m128i*>(p), a.v); }
    inline int32_t Lane(int4 a, int i) { alignas(16) int32_t n[4]; _mm_store_si128(reinterpret_cast<__m128i*>(n), a.v); return n[i]; }

    inline float4 operator+(float4 a, float4 b) { return {_mm_add_ps(a.v, b.v)}; }
    inline float4 operator-(float4 a, float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    inline float4 operator*(float4 a, float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
    inline float4 operator/(float4 a, float4 b) { return {_mm_div_ps(a.v, b.v)}; }
    // Operand order matters: minps returns its second operand when either is NaN or both are
    // zeros. Together with Max this makes Clamp(NaN, lo, hi) return lo, because Max(NaN, lo)
    // yields lo first.
    inline float4 Min(float4 a, float4 b) { return {_mm_min_ps(a.v, b.v)}; }
    inline float4 Max(float4 a, float4 b) { return {_mm_max_ps(a.v, b.v)}; }
    inline float4 Sqrt(float4 a) { return {_mm_sqrt_ps(a.v)}; }

    inline int4 AsInt(float4 a) { return {_mm_castps_si128(a.v)}; }
    inline float4 AsFloat(int4 a) { return {_mm_castsi128_ps(a.v)}; }
    // The instruction itself yields 0x80000000 for NaN and out-of-range lanes, the INT32_MIN that
    // the scalar build selects by hand.
    inline int4 TruncateToInt(float4 a) { return {_mm_cvttps_epi32(a.v)}; }
    // Inexact values round by the current MXCSR mode, so matching the scalar build's bits assumes
    // both run under the same rounding mode.
    inline float4 ToFloat(int4 a) { return {_mm_cvtepi32_ps(a.v)}; }

    inline float4 CompareLess(float4 a, float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
    inline float4 CompareLessEqual(float4 a, float4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
    inline float4 CompareGreater(float4 a, float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
    inline float4 CompareGreaterEqual(float4 a, float4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
    inline float4 CompareEqual(float4 a, float4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }

    inline float4 And(float4 a, float4 b) { return {_mm_and_ps(a.v, b.v)}; }
    inline float4 Or(float4 a, float4 b) { return {_mm_or_ps(a.v, b.v)}; }
    inline float4 Xor(float4 a, float4 b) { return {_mm_xor_ps(a.v, b.v)}; }
    // andnot complements its first operand, so the mask has to come first; with the arguments
    // swapped it would compute mask & ~b.
    inline float4 Select(float4 mask, float4 a, float4 b) { return {_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v))}; }
    // On a compare result, 0 means no lane passed and 15 means all four did; lanes 0 and 2 alone
    // give 5.
    inline int MoveMask(float4 a) { return _mm_movemask_ps(a.v); }

    inline int4 operator+(int4 a, int4 b) { return {_mm_add_epi32(a.v, b.v)}; }
    inline int4 operator-(int4 a, int4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
    // SSE2 has no 32-bit low multiply: the even and odd lanes' 64-bit products, recombined.
    inline int4 operator*(int4 a, int4 b)
    {
        // Multiplies lanes 0 and 2 as unsigned into 64-bit products. The low 32 bits are the same
        // for signed operands: -2 * 3 is 0xFFFFFFFE * 3 = 0x2FFFFFFFA, whose low half is -6.
        const __m128i even = _mm_mul_epu32(a.v, b.v);
        // The shift moves lanes 1 and 3 into the positions _mm_mul_epu32 reads.
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a.v, 32), _mm_srli_epi64(b.v, 32));
        // Each shuffle gathers the two low halves into lanes 0 and 1, giving (p0, p2) and (p1,
        // p3). The unpack then interleaves them into p0, p1, p2, p3.
        return {_mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)))};
    }
    inline int4 operator&(int4 a, int4 b) { return {_mm_and_si128(a.v, b.v)}; }
    inline int4 operator|(int4 a, int4 b) { return {_mm_or_si128(a.v, b.v)}; }
    inline int4 operator^(int4 a, int4 b) { return {_mm_xor_si128(a.v, b.v)}; }
    // The count goes through a register, so n need not be a constant. Counts above 31 give zero
    // here but are undefined in the scalar build, so the [0, 31] limit holds for both.
    inline int4 ShiftLeft(int4 a, int n) { return {_mm_sll_epi32(a.v, _mm_cvtsi32_si128(n))}; }
    inline int4 ShiftRight(int4 a, int n) { return {_mm_srl_epi32(a.v, _mm_cvtsi32_si128(n))}; }
    inline int4 CompareEqual(int4 a, int4 b) { return {_mm_cmpeq_epi32(a.v, b.v)}; }
    inline int4 CompareGreater(int4 a, int4 b) { return {_mm_cmpgt_epi32(a.v, b.v)}; }
    inline int4 Select(int4 mask, int4 a, int4 b) { return {_mm_or_si128(_mm_and_si128(mask.v, a.v), _mm_andnot_si128(mask.v, b.v))}; }

    inline int4 Add16(int4 a, int4 b) { return {_mm_add_epi16(a.v, b.v)}; }
    inline int4 Sub16(int4 a, int4 b) { return {_mm_sub_epi16(a.v, b.v)}; }
    // The low half of a 16-bit product does not depend on signedness, so this signed-named
    // instruction matches the scalar build's unsigned multiply.
    inline int4 Mul16(int4 a, int4 b) { return {_mm_mullo_epi16(a.v, b.v)}; }
    inline int4 ShiftRight16(int4 a, int n) { return {_mm_srl_epi16(a.v, _mm_cvtsi32_si128(n))}; }
    // Interleaving with zero places each byte in the low half of its little-endian lane and a zero
    // above it. The data must be the first operand, or every byte would be scaled by 256.
    inline int4 WidenLow8(int4 a) { return {_mm_unpacklo_epi8(a.v, _mm_setzero_si128())}; }
    inline int4 WidenHigh8(int4 a) { return {_mm_unpackhi_epi8(a.v, _mm_setzero_si128())}; }
    // The inputs are taken as signed and the outputs as unsigned bytes, so lanes of 0x8000 and
    // above become 0 here too.
    inline int4 Narrow16(int4 lo, int4 hi) { return {_mm_packus_epi16(lo.v, hi.v)}; }
    // With a = (0, 1, 2, 3) and b = (4, 5, 6, 7) this gives (0, 4, 1, 5), and InterleaveHigh gives
    // (2, 6, 3, 7). Storing the low result and then the high one writes the a, b pairs in lane
    // order.
    inline int4 InterleaveLow(int4 a, int4 b) { return {_mm_unpacklo_epi32(a.v, b.v)}; }
    inline int4 InterleaveHigh(int4 a, int4 b) { return {_mm_unpackhi_epi32(a.v, b.v)}; }
}
#endif

// ---- shared on both builds ------------------------------------------------------------------
// Written once over either build's operations, so both refine the same seeds the same way.
#define TRELM_FLOAT4_SHARED                                                                         \
    inline float4 Clamp(float4 a, float4 lo, float4 hi) { return Min(Max(a, lo), hi); }             \
    /* a * b + c as a separate multiply and add. */                                                 \
    inline float4 MulAdd(float4 a, float4 b, float4 c) { return a * b + c; }                        \
    /* The mantissa of a positive float as a value in [1, 2). */                                    \
    inline float4 Mantissa(int4 bits) { return AsFloat((bits & SplatInt(0x7FFFFF)) | SplatInt(0x3F800000)); } \
    inline float4 Cubic(float4 m, const float c[4])                                                 \
    {                                                                                               \
        return ((Splat(c[3]) * m + Splat(c[2])) * m + Splat(c[1])) * m + Splat(c[0]);               \
    }                                                                                               \
    inline float4 Rsqrt(float4 q)                                                                   \
    {                                                                                               \
        const int4 bits = AsInt(q);                                                                 \
        const int4 exponent = ShiftRight(bits, 23);                                                 \
        /* q = m 2^(2k + j): the seed is p(m) 2^-k, times 1/sqrt(2) when j is 1. */                 \
        const int4 scaleBits = ShiftLeft(SplatInt(255) - ShiftRight(exponent + SplatInt(129), 1), 23); \
        const float4 odd = AsFloat(CompareEqual((exponent + SplatInt(1)) & SplatInt(1), SplatInt(1))); \
        float4 e = Cubic(Mantissa(bits), detail::kRsqrtSeed) * AsFloat(scaleBits);                  \
        e = Select(odd, e * Splat(0.70710678f), e);                                                 \
        for (int step = 0; step < 2; ++step)                                                        \
            e = e * (Splat(3.0f) - (e * q) * e) * Splat(0.5f);                                      \
        return Select(CompareEqual(q, Splat(0.0f)), Splat(__builtin_inff()), e);                    \
    }                                                                                               \
    inline float4 Rcp(float4 x)                                                                     \
    {                                                                                               \
        const float4 sign = And(x, AsFloat(SplatInt(INT32_MIN)));                                   \
        const float4 magnitude = Xor(x, sign);                                                      \
        const int4 bits = AsInt(magnitude);                                                         \
        const int4 scaleBits = ShiftLeft(SplatInt(254) - ShiftRight(bits, 23), 23);                 \
        float4 e = Cubic(Mantissa(bits), detail::kRcpSeed) * AsFloat(scaleBits);                    \
        for (int step = 0; step < 2; ++step)                                                        \
            e = e * (Splat(2.0f) - magnitude * e);                                                  \
        e = Select(CompareEqual(magnitude, Splat(0.0f)), Splat(__builtin_inff()), e);               \
        return Or(e, sign);                                                                         \
    }

namespace scalar { TRELM_FLOAT4_SHARED }
#if defined(__SSE2__)
namespace sse2 { TRELM_FLOAT4_SHARED }
#endif
#undef TRELM_FLOAT4_SHARED

#if defined(__SSE2__)
using namespace sse2;
#else
using namespace scalar;
#endif
}
