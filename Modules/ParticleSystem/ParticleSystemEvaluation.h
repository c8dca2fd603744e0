#pragma once
// The evaluators the particle module kernels share, four particles at a time: per-particle
// random values, the five evaluation kinds of a MinMaxCurve, lookups of SampledGradient records
// and the colour kernels that multiply particle colours by a gradient. They allocate nothing;
// any thread, on values no other thread writes meanwhile (plain curves read a caller's caches).
//
// Index: random values · curve values · gradient lookups · colour kernels

#include "Modules/ParticleSystem/ParticleCurveEvaluationKind.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Simd/Float4.h"

#include <cstddef>
#include <cstdint>

// ---- random values --------------------------------------------------------------------------

// The float with bits 0x34000001, nearest 1/8388607: the largest 23-bit draw maps to exactly 1.
constexpr float kParticleRandomScale = 1.19209304e-7f;

struct ParticleRandomValue
{
    float value;  // [0, 1], both ends reachable
    uint32_t r;   // the draw's intermediate word
};

// The first draw of a xorshift128 generator seeded with seed + salt, in closed form. A particle
// draws the same value for one salt at every step.
inline ParticleRandomValue ParticleRandom01(uint32_t seed, uint32_t salt)
{
    const uint32_t x = seed + salt;
    const uint32_t w = 1790253981u * x + 1900727103u;
    const uint32_t m = x ^ (x << 11);
    const uint32_t r = w ^ (w >> 19) ^ m ^ (m >> 8);
    return {float(r & 0x7FFFFFu) * kParticleRandomScale, r};
}

// Four seeds (16-byte aligned) at once.
inline math4::float4 ParticleRandom01x4(const uint32_t* seeds, uint32_t salt)
{
    using namespace math4;
    const int4 x = LoadInt(seeds) + SplatInt(int32_t(salt));
    const int4 w = x * SplatInt(int32_t(1790253981u)) + SplatInt(int32_t(1900727103u));
    const int4 m = x ^ ShiftLeft(x, 11);
    const int4 r = w ^ ShiftRight(w, 19) ^ m ^ ShiftRight(m, 8);
    return ToFloat(r & SplatInt(0x7FFFFF)) * Splat(kParticleRandomScale);
}

// Draws 1, 2, 3 ... of the per-particle generators of four seeds (16-byte aligned) plus a salt;
// draw 1 equals ParticleRandom01x4. The seeds are never written back.
class ParticleRandomStream4
{
public:
    ParticleRandomStream4(const uint32_t* seeds, uint32_t salt)
    {
        using namespace math4;
        const int4 k = SplatInt(1812433253);
        m_X = LoadInt(seeds) + SplatInt(int32_t(salt));
        m_Y = k * m_X + SplatInt(1);
        m_Z = k * m_Y + SplatInt(1);
        m_W = k * m_Z + SplatInt(1);
    }
    math4::float4 Next()
    {
        using namespace math4;
        const int4 m = m_X ^ ShiftLeft(m_X, 11);
        m_X = m_Y;
        m_Y = m_Z;
        m_Z = m_W;
        m_W = m_W ^ ShiftRight(m_W, 19) ^ m ^ ShiftRight(m, 8);
        return ToFloat(m_W & SplatInt(0x7FFFFF)) * Splat(kParticleRandomScale);
    }

private:
    math4::int4 m_X, m_Y, m_Z, m_W;
};

// ---- curve values ---------------------------------------------------------------------------

inline CurveEvaluationKind GetCurveEvaluationKind(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kModeRandomBetweenScalars)
        return kCurveKindTwoConstants;
    if (curve.minMaxState == kModeScalar)
        return kCurveKindConstant;
    // A fast-form flag without its records (a mode changed without a rebuild) reads plainly.
    const bool fast = curve.IsFastForm() && curve.GetMaxRecord() != nullptr;
    if (fast && curve.minMaxState == kModeRandomBetweenCurves)
        return curve.GetMinRecord() != nullptr ? kCurveKindTwoFastCurves : kCurveKindPlain;
    return fast ? kCurveKindFastCurve : kCurveKindPlain;
}

// The fast form at four times: the segment test on min(t, 0.99999), the cubic at the unclamped t.
inline math4::float4 EvaluateFastForm4(const PolynomialCurve& form, math4::float4 t)
{
    using namespace math4;
    const float4 split = Splat(form.timeValue);
    const float4 second = CompareGreaterEqual(Min(t, Splat(kFastFormLastTime)), split);
    const float4 tau = Select(second, t - split, t);
    const float* c0 = form.segments[0];
    const float* c1 = form.segments[1];
    const float4 a = Select(second, Splat(c1[0]), Splat(c0[0]));
    const float4 b = Select(second, Splat(c1[1]), Splat(c0[1]));
    const float4 c = Select(second, Splat(c1[2]), Splat(c0[2]));
    const float4 d = Select(second, Splat(c1[3]), Splat(c0[3]));
    return ((a * tau + b) * tau + c) * tau + d;
}

// Plain curves evaluated from job threads use these, never the curves' own caches.
struct CurveEvaluationCaches
{
    AnimationCurve::Cache max;
    AnimationCurve::Cache min;
};

// The value of kind Kind at four times t with four random values r (read only by the kinds
// that draw). Kind must be GetCurveEvaluationKind(curve).
template<CurveEvaluationKind Kind>
inline math4::float4 EvaluateCurve4(const MinMaxCurve& curve, math4::float4 t, math4::float4 r, CurveEvaluationCaches& caches)
{
    using namespace math4;
    if constexpr (Kind == kCurveKindTwoConstants)
        return Splat(curve.minScalar) + r * (Splat(curve.scalar) - Splat(curve.minScalar));
    else if constexpr (Kind == kCurveKindConstant)
        return Splat(curve.scalar);
    else if constexpr (Kind == kCurveKindFastCurve)
        return EvaluateFastForm4(curve.GetMaxRecord()->polynomial, t);
    else if constexpr (Kind == kCurveKindTwoFastCurves)
    {
        const float4 lo = EvaluateFastForm4(curve.GetMinRecord()->polynomial, t);
        const float4 hi = EvaluateFastForm4(curve.GetMaxRecord()->polynomial, t);
        return lo + r * (hi - lo);
    }
    else
    {
        alignas(16) float times[4];
        alignas(16) float randoms[4];
        alignas(16) float out[4];
        Store(times, t);
        Store(randoms, r);
        const MinMaxCurveRecord* max = curve.GetMaxRecord();
        const MinMaxCurveRecord* min = curve.GetMinRecord();
        const bool two = curve.minMaxState == kModeRandomBetweenCurves;
        for (int k = 0; k < 4; ++k)
        {
            const float hi = max != nullptr ? max->curve.Evaluate(times[k], &caches.max) * curve.scalar : 0.0f;
            if (!two)
            {
                out[k] = hi;
                continue;
            }
            const float lo = min != nullptr ? min->curve.Evaluate(times[k], &caches.min) * curve.scalar : 0.0f;
            out[k] = lo + randoms[k] * (hi - lo);
        }
        return Load(out);
    }
}

// Calls kernel.template operator()<Kind>() for the curve's kind: the kernels' one dispatch.
template<class Kernel>
inline void DispatchCurveKind(const MinMaxCurve& curve, Kernel&& kernel)
{
    switch (GetCurveEvaluationKind(curve))
    {
        case kCurveKindTwoConstants: kernel.template operator()<kCurveKindTwoConstants>(); break;
        case kCurveKindConstant: kernel.template operator()<kCurveKindConstant>(); break;
        case kCurveKindTwoFastCurves: kernel.template operator()<kCurveKindTwoFastCurves>(); break;
        case kCurveKindFastCurve: kernel.template operator()<kCurveKindFastCurve>(); break;
        case kCurveKindPlain: kernel.template operator()<kCurveKindPlain>(); break;
    }
}

// The kind a value is read in when a group of values (x, y, z) takes its kernel's kind from
// another value: the group's kind where the value has what that kind reads (its constants
// always; the curve record or the fast forms), its own kind otherwise, so no kernel reads an
// absent curve.
inline CurveEvaluationKind GetCurveKindInGroup(CurveEvaluationKind group, const MinMaxCurve& curve)
{
    const CurveEvaluationKind own = GetCurveEvaluationKind(curve);
    switch (group)
    {
        case kCurveKindTwoConstants:
        case kCurveKindConstant:
            return group;
        case kCurveKindTwoFastCurves:
            return own == kCurveKindTwoFastCurves ? group : own;
        case kCurveKindFastCurve:
            return own == kCurveKindFastCurve || own == kCurveKindTwoFastCurves ? group : own;
        case kCurveKindPlain:
            return MinMaxCurve::UsesMaxCurve(curve.minMaxState) ? group : own;
    }
    return own;
}

// The kernel kind of a group of three values: x's constants, or x's curves in fast form when
// all three have the fast-form flag and plainly otherwise.
inline CurveEvaluationKind GetCurveGroupKind(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    const CurveEvaluationKind own = GetCurveEvaluationKind(x);
    if (own == kCurveKindTwoConstants || own == kCurveKindConstant)
        return own;
    const bool allFast = (own == kCurveKindFastCurve || own == kCurveKindTwoFastCurves) && y.IsFastForm() && z.IsFastForm();
    return allFast ? own : kCurveKindPlain;
}

// EvaluateCurve4 with the kind chosen at run time: for the members of a group read in a kind of
// their own.
inline math4::float4 EvaluateCurve4ByKind(CurveEvaluationKind kind, const MinMaxCurve& curve, math4::float4 t, math4::float4 r,
                                          CurveEvaluationCaches& caches)
{
    switch (kind)
    {
        case kCurveKindTwoConstants: return EvaluateCurve4<kCurveKindTwoConstants>(curve, t, r, caches);
        case kCurveKindConstant: return EvaluateCurve4<kCurveKindConstant>(curve, t, r, caches);
        case kCurveKindTwoFastCurves: return EvaluateCurve4<kCurveKindTwoFastCurves>(curve, t, r, caches);
        case kCurveKindFastCurve: return EvaluateCurve4<kCurveKindFastCurve>(curve, t, r, caches);
        case kCurveKindPlain: break;
    }
    return EvaluateCurve4<kCurveKindPlain>(curve, t, r, caches);
}

// ---- gradient lookups -----------------------------------------------------------------------

// Four times through a SampledGradient as one group, packed: blend (the 8-bit blend between
// neighbouring entries) or fixed (the entry at or after t). Fewer entries than the mode needs,
// or no entry any time reaches, gives white.
void LookupSampledGradientBlend4(const SampledGradient& gradient, const float t[4], ColorRGBA32 out[4]);
void LookupSampledGradientFixed4(const SampledGradient& gradient, const float t[4], ColorRGBA32 out[4]);

// two[0] is the max gradient, two[1] the min: the min colour blended towards the max by
// trunc(random * 255). One member per (min, max) mode pair: blend/blend, blend/fixed, fixed/blend
// (and fixed/fixed for the colour kernel).
template<bool MinFixed, bool MaxFixed>
void EvaluateRandomBetweenOptimizedGradients4(const SampledGradient two[2], const float t[4], const float random[4], ColorRGBA32 out[4]);

// ---- colour kernels -------------------------------------------------------------------------

// The columns a colour kernel reads and writes, each with room for count raised to a multiple
// of four and 16-byte aligned.
struct ParticleColorColumns
{
    const float* agingPercent;  // 0..100 over a particle's life
    const uint32_t* randomSeed;
    ColorRGBA32* colors;
    size_t count;
};

// Salt of the colour kernels' random value.
constexpr uint32_t kColorRandomSalt = 0x591BC05Cu;

// The kernels multiply c by g per 8-bit channel as x = c g + 128, (x + (x >> 8)) >> 8, in 16-bit
// lanes. Each particle's colour times the gradient at its age.
template<bool Fixed>
void ApplyOptimizedGradient(const ParticleColorColumns& columns, const SampledGradient& gradient);
// Each particle's colour times the random blend of two gradients at its age.
template<bool MinFixed, bool MaxFixed>
void ApplyRandomBetweenOptimizedGradients(const ParticleColorColumns& columns, const SampledGradient two[2]);
// Modes 0 (the max colour), 2 (a random colour between the two) and any other (a random time on
// the max gradient).
void ApplyMinMaxGradient(const ParticleColorColumns& columns, const MinMaxGradient& gradient);
