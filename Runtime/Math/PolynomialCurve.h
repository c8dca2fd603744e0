#pragma once
// Fast curve forms the particle system bakes from a float AnimationCurve over normalised
// lifetime [0, 1]: PolynomialCurve (two cubic segments, for curves of at most three keys from
// 0 to 1) and OptimizedPolyCurve (up to eight cubic segments). Both integrate once (velocity ->
// position) or twice (acceleration -> position) analytically, and find the minimum and maximum
// of the integrated forms. Segment coefficients (c0, c1, c2, c3) mean c0 d^3 + c1 d^2 + c2 d +
// c3 in the segment's local time d, as the curve's evaluation cache holds them.
// Plain values; not thread safe.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

struct PolynomialCurve
{
    float segments[2][4];
    float timeValue;      // where segment 1 starts; segment 0 starts at 0
    float velocityValue;  // set by DoubleIntegrate: segment 0 integrated over [0, timeValue]

    // At most three keys, none weighted, and (with two or more) spanning 0 to 1 within 0.0001.
    static bool IsValid(const AnimationCurve& curve);
    // False (unchanged) when the curve is not valid.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();

    // Plain, once-integrated (after Integrate) and twice-integrated (after DoubleIntegrate)
    // values at t in [0, 1]. Evaluate picks segment 1 when min(t, 0.99999) reaches timeValue,
    // so t = 1 ends a two-key curve on its last key, and a t past 1 extrapolates.
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // Four twice-integrated values (after DoubleIntegrate): P0(b) + P1(f) + f velocityValue with
    // b = min(t, timeValue), f = max(t - timeValue, 0), P(x) = x^2 (c3 + x (c2 + x (c1 + x c0))).
    void EvaluateDoubleIntegral4(const float t[4], float out[4]) const;

    // (min, max) of the twice-integrated curve from 20 samples; of the once-integrated curve
    // exactly. Both start from (0, 0).
    Vector2f FindMinMaxDoubleIntegrated() const;
    Vector2f FindMinMaxIntegrated() const;
};

struct OptimizedPolyCurve
{
    enum { kMaxSegments = 8 };

    float segments[kMaxSegments][4];
    float integrationCache[kMaxSegments];        // the integral from 0 to each segment's start
    float doubleIntegrationCache[kMaxSegments];  // the double integral from 0 to each start
    float timeValue[kMaxSegments];               // segment ends; the last one is 1.01
    int32_t count;

    // 0 when the curve fits: 1 when it starts after 0 with a repeating pre wrap mode, 2 when it
    // ends before 1 with a repeating post wrap mode, 3 when it needs more than eight segments.
    static int GetStatus(const AnimationCurve& curve);
    // Constant segments lead in before the first key and trail after the last. False (and a
    // curve of the constant scale) when the curve needs more than eight segments.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();

    // Beyond every segment end: 1.
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // Four once- (after Integrate) or twice-integrated (after DoubleIntegrate) values, searched
    // as one group: no segments, or every t past every end, gives 1; a t past the last end
    // while another is not extrapolates the last segment.
    void EvaluateIntegral4(const float t[4], float out[4]) const;
    void EvaluateDoubleIntegral4(const float t[4], float out[4]) const;

    Vector2f FindMinMaxDoubleIntegrated() const;
    Vector2f FindMinMaxIntegrated() const;
};

// The cubic Hermite segment from left to right as (a, b, c, d) of a u^3 + b u^2 + c u + d,
// u = t - left.time; the segment spans at least 0.0001. A slope of +infinity at either end makes
// it the constant left.value.
void HermiteSegment(const Keyframe& left, const Keyframe& right, float out[4]);

// min(t, 0.99999) as the fast forms' segment test takes it: bits 0x3F7FFF58.
constexpr float kFastFormLastTime = 0.99999f;

// The real roots of a x^3 + b x^2 + c x + d, worked in double: the count (0-3) and the roots,
// the largest Cardano or trigonometric root first. A near-zero a falls back to the quadratic.
int SolveCubic(double a, double b, double c, double d, float roots[3]);

// (min, max) widened by the four values.
Vector2f ExtendMinMax(const Vector2f& minMax, const float values[4]);
