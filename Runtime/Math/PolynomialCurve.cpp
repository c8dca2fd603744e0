/*
 * Turns keyframed curves into cubic segments and evaluates them, their integral and their double
 * integral, along with the value range of the integrated forms. For both curve types BuildCurve
 * writes plain coefficients, then either Integrate or DoubleIntegrate rescales them in place; from
 * then on only the matching evaluators and range functions apply, and integrating again needs a
 * new BuildCurve. Each segment is a cubic in the offset from its own start, highest power first,
 * so evaluators subtract the start time. Ranges of the single integral come from the roots
 * SolveCubic finds, those of the double integral from samples.
 */
#include "Runtime/Math/PolynomialCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Integrating c0 * d^3 gives c0 / 4 * d^4, and so on down to c3 * d. The factor d common to
    // all terms is left out here and multiplied back in by IntegratedPolynomial.
    const float kIntegrateScale[4] = {1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f};
    // Two integrations turn d^3 into d^5 / (4 * 5) and the constant into d^2 / 2; the evaluators
    // multiply the common d^2 back in.
    const float kDoubleIntegrateScale[4] = {1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f};
    // Past the lifetime range, so t = 1 always falls inside the last segment.
    constexpr float kLastSegmentEnd = 1.01f;

    float Polynomial(const float c[4], float d)
    {
        return c[3] + d * (c[2] + d * (c[1] + d * c[0]));
    }

    // d * (c3 + d * (c2 + d * (c1 + d * c0))): the value of once-integrated coefficients.
    float IntegratedPolynomial(const float c[4], float d)
    {
        return d * Polynomial(c, d);
    }

    // The plain segment integrated over [0, e], from coefficients not yet scaled.
    float IntegrateSegment(const float c[4], float e)
    {
        return e * (c[3] + e * (c[2] / 2.0f + e * (c[1] / 3.0f + e * c[0] / 4.0f)));
    }

    void ScaleCoefficients(float c[4], const float scale[4])
    {
        for (int i = 0; i < 4; ++i)
            c[i] *= scale[i];
    }

    // The integral up to each segment's start, then every segment's coefficients scaled.
    void IntegrateSegments(OptimizedPolyCurve& curve, const float scale[4])
    {
        curve.integrationCache[0] = 0.0f;
        float previousEnd = 0.0f;
        // This loop has to see plain coefficients, because IntegrateSegment does its own dividing;
        // scaling first would divide twice. The last segment is left out since no later one needs
        // its integral, which also keeps its artificial end of 1.01 out of the cache.
        for (int i = 0; i + 1 < curve.count; ++i)
        {
            curve.integrationCache[i + 1] = curve.integrationCache[i] + IntegrateSegment(curve.segments[i], curve.timeValue[i] - previousEnd);
            previousEnd = curve.timeValue[i];
        }
        for (int i = 0; i < curve.count; ++i)
            ScaleCoefficients(curve.segments[i], scale);
    }

    void CacheCoefficients(const AnimationCurve& curve, int left, int right, float out[4])
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, left, right, 0.0f);
        for (int i = 0; i < 4; ++i)
            out[i] = cache.coeff[i];
    }

    void SetConstant(float c[4], float value)
    {
        c[0] = 0.0f;
        c[1] = 0.0f;
        c[2] = 0.0f;
        c[3] = value;
    }

    void Widen(Vector2f& minMax, float value)
    {
        minMax.x = std::min(minMax.x, value);
        minMax.y = std::max(minMax.y, value);
    }

    // Samples at 0.05, 0.10, ... 1.00, four at a time.
    template<class Curve>
    Vector2f SampleDoubleIntegrated(const Curve& curve)
    {
        // Starting from 0 covers t = 0, where the double integral is 0, so the range always
        // contains 0. An extreme between two samples is met only as closely as the samples around
        // it.
        Vector2f minMax(0.0f, 0.0f);
        float times[4] = {0.05f, 0.10f, 0.15f, 0.20f};
        for (int set = 0; set < 5; ++set)
        {
            float values[4];
            for (int k = 0; k < 4; ++k)
                values[k] = curve.EvaluateDoubleIntegrated(times[k]);
            minMax = ExtendMinMax(minMax, values);
            for (float& t : times)
                t += 0.2f;
        }
        return minMax;
    }

    // The extremes of one integrated segment on [start, end): the roots of its derivative,
    // then its end value. value(t) evaluates the whole integrated curve at t.
    template<class Value>
    void WidenBySegment(Vector2f& minMax, const float c[4], float start, float end, Value value)
    {
        float roots[3];
        // c has already been scaled by kIntegrateScale, so the factors 4, 3 and 2 restore the
        // plain coefficients, which are the derivative of the integrated curve.
        const int rootCount = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int i = 0; i < rootCount; ++i)
        {
            const float t = start + roots[i];
            // Roots are offsets from the segment's start and may lie outside it, where this cubic
            // does not apply. The start value needs no look of its own: it is the previous
            // segment's end or the initial 0.
            if (t >= start && t < end)
                Widen(minMax, value(t));
        }
        Widen(minMax, value(end));
    }
}

void HermiteSegment(const Keyframe& left, const Keyframe& right, float out[4])
{
    const float m0 = left.outSlope;
    const float m1 = right.inSlope;
    // A slope of positive infinity on either side marks a step: the left value holds over the
    // whole segment.
    if (m0 == std::numeric_limits<float>::infinity() || m1 == std::numeric_limits<float>::infinity())
    {
        SetConstant(out, left.value);
        return;
    }
    // The floor of 0.0001 keeps the divisions below finite for two keys at the same time.
    const float dt = std::max(right.time - left.time, 0.0001f);
    const float dv = right.value - left.value;
    // The cubic that meets both values and both slopes. Keys (0, 0) and (1, 1) with flat slopes
    // give -2, 3, 0, 0, which is 0.5 at d = 0.5.
    out[0] = (m0 * dt + m1 * dt - 2.0f * dv) / (dt * dt * dt);
    out[1] = (3.0f * dv - 2.0f * m0 * dt - m1 * dt) / (dt * dt);
    out[2] = m0;
    out[3] = left.value;
}

// ---- PolynomialCurve ------------------------------------------------------------------------

bool PolynomialCurve::IsValid(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    // Two segments join at most three keys, and a weighted tangent makes a curve that is not a
    // plain cubic in time.
    if (keys > 3 || curve.HasWeightedKeys())
        return false;
    if (keys < 2)
        return true;
    // There is no room for constant stretches before the first or after the last key, so the keys
    // have to span 0 to 1 themselves.
    return std::fabs(curve.GetKey(0).time) <= 0.0001f && std::fabs(curve.GetKey(keys - 1).time - 1.0f) <= 0.0001f;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    // A rejected curve leaves the object as it was.
    if (!IsValid(curve))
        return false;
    std::memset(segments, 0, sizeof(segments));
    timeValue = 1.0f;
    const int keys = curve.GetKeyCount();
    // Without keys the zeroed segments are the result, and the curve evaluates to 0.
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        segments[0][3] = curve.GetKey(0).value * scale;
        segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    // Two keys or more: the first segment always spans keys 0 and 1; the second spans keys 1
    // and 2, or repeats the first when there is no third key.
    HermiteSegment(curve.GetKey(0), curve.GetKey(1), segments[0]);
    float candidate = 1.0f;
    if (keys > 2)
    {
        HermiteSegment(curve.GetKey(1), curve.GetKey(2), segments[1]);
        // With keys at 0, 0.4 and 1 the join is 0.4, and the second segment is evaluated at t -
        // 0.4.
        candidate = curve.GetKey(1).time;
    }
    else
    {
        std::memcpy(segments[1], segments[0], sizeof(segments[1]));
    }
    for (float* segment : segments)
    {
        for (int i = 0; i < 4; ++i)
            segment[i] *= scale;
    }
    timeValue = candidate;
    return true;
}

void PolynomialCurve::Integrate()
{
    ScaleCoefficients(segments[0], kIntegrateScale);
    ScaleCoefficients(segments[1], kIntegrateScale);
}

void PolynomialCurve::DoubleIntegrate()
{
    // The integral reached at the join, which is the rate at which the double integral carries on
    // from there. It must be taken before the scaling, since IntegrateSegment expects plain
    // coefficients.
    velocityValue = IntegrateSegment(segments[0], timeValue);
    ScaleCoefficients(segments[0], kDoubleIntegrateScale);
    ScaleCoefficients(segments[1], kDoubleIntegrateScale);
}

float PolynomialCurve::Evaluate(float t) const
{
    // Only the choice of segment uses the capped time; the chosen cubic gets t itself.
    return std::min(t, kFastFormLastTime) >= timeValue ? Polynomial(segments[1], t - timeValue) : Polynomial(segments[0], t);
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    // The min freezes the first part at its full integral once t passes the join, and the max
    // keeps the second part at 0 until then.
    return IntegratedPolynomial(segments[0], std::min(t, timeValue)) + IntegratedPolynomial(segments[1], std::max(t - timeValue, 0.0f));
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float b = std::min(t, timeValue);
    const float f = std::max(t - timeValue, 0.0f);
    // Past the join the first segment adds its final value plus velocityValue times the time
    // since. A constant 2 with the join at 0.5 has velocityValue 1 and both scaled c3 = 1, so t =
    // 1 gives 0.5 + 0.25 + 0.25 = 1.
    return f * velocityValue + b * b * Polynomial(segments[0], b) + f * f * Polynomial(segments[1], f);
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f minMax(0.0f, 0.0f);
    const auto value = [this](float t) { return EvaluateIntegrated(t); };
    WidenBySegment(minMax, segments[0], 0.0f, timeValue, value);
    // When timeValue is 1 this interval is empty and only the value at 1 is added again.
    WidenBySegment(minMax, segments[1], timeValue, 1.0f, value);
    return minMax;
}

// ---- OptimizedPolyCurve ---------------------------------------------------------------------

int OptimizedPolyCurve::GetStatus(const AnimationCurve& curve)
{
    // 0 accepts the curve, 1 and 2 reject the infinity modes tested below, and 3 means too many
    // segments. A mode matters only if the keys leave a gap on its side of the 0 to 1 range. The
    // checks run in order, so an earlier reason hides a later one.
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return 0;
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(keys - 1).time;
    int segmentCount = first == 0.0f ? keys - 1 : keys;
    if (first != 0.0f && (curve.GetPreInfinity() == 4 || curve.GetPreInfinity() == 2))
        return 1;
    if (last != 1.0f)
    {
        if (curve.GetPostInfinity() == 4 || curve.GetPostInfinity() == 2)
            return 2;
        ++segmentCount;
    }
    // Eight keys from 0.1 to 0.9 make 7 segments between keys and 2 constant ones, 9 in all, and
    // give 3.
    return segmentCount < 9 ? 0 : 3;
}

bool OptimizedPolyCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    // Wipes the whole object, so it may hold plain data only. The caches stay 0 until Integrate or
    // DoubleIntegrate fills them.
    std::memset(this, 0, sizeof(*this));
    count = 1;
    timeValue[0] = kLastSegmentEnd;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
    {
        SetConstant(segments[0], scale);
        return true;
    }
    if (keys == 1)
    {
        SetConstant(segments[0], curve.GetKey(0).value * scale);
        return true;
    }

    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(keys - 1).time;
    const int needed = (keys - 1) + (first != 0.0f ? 1 : 0) + (last != 1.0f ? 1 : 0);
    // Only curves GetStatus accepts fit; anything longer would run past the segments.
    if (needed > kMaxSegments)
    {
        // The object can still be evaluated after a failure: it is one constant segment, the same
        // as for an empty curve.
        SetConstant(segments[0], scale);
        return false;
    }

    int segment = 0;
    // The stretches before the first key and after the last become constant segments. Keys at 0.2
    // and 0.6 give three segments ending at 0.2, 0.6 and 1.01.
    if (first != 0.0f)
    {
        SetConstant(segments[segment], curve.GetKey(0).value);
        timeValue[segment] = first;
        ++segment;
    }
    for (int i = 0; i + 1 < keys; ++i)
    {
        CacheCoefficients(curve, i, i + 1, segments[segment]);
        timeValue[segment] = curve.GetKey(i + 1).time;
        ++segment;
    }
    if (last != 1.0f)
    {
        SetConstant(segments[segment], curve.GetKey(keys - 1).value);
        ++segment;
    }
    count = segment;
    // A trailing constant has no end yet, and a last key at 1 has set exactly 1. Both become 1.01,
    // so a t slightly above 1 still finds a segment.
    timeValue[count - 1] = kLastSegmentEnd;
    for (int s = 0; s < count; ++s)
    {
        for (float& c : segments[s])
            c *= scale;
    }
    return true;
}

void OptimizedPolyCurve::Integrate()
{
    IntegrateSegments(*this, kIntegrateScale);
}

void OptimizedPolyCurve::DoubleIntegrate()
{
    // Has to come first: the loop below reads both the integral at each segment's start and the
    // scaled coefficients.
    IntegrateSegments(*this, kDoubleIntegrateScale);

    doubleIntegrationCache[0] = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 0; i + 1 < count; ++i)
    {
        const float e = std::max(timeValue[i] - previousEnd, 0.0f);
        // Value at the segment's start, plus the integral so far times the duration, plus the
        // segment's own double integral: the sum EvaluateDoubleIntegrated forms, taken at the
        // segment's end.
        doubleIntegrationCache[i + 1] = doubleIntegrationCache[i] + integrationCache[i] * e + e * e * Polynomial(segments[i], e);
        previousEnd = timeValue[i];
    }
}

namespace
{
    // The first segment whose end is at least t, or -1 past every end; start is the segment's
    // start time.
    int FindSegment(const OptimizedPolyCurve& curve, float t, float& start)
    {
        start = 0.0f;
        for (int i = 0; i < curve.count; ++i)
        {
            // An end belongs to the segment it closes: with a first end of 0.2, t = 0.2 picks
            // segment 0.
            if (curve.timeValue[i] >= t)
                return i;
            start = curve.timeValue[i];
        }
        return -1;
    }
}

float OptimizedPolyCurve::Evaluate(float t) const
{
    float start;
    const int s = FindSegment(*this, t, start);
    // On a built curve, -1 means t lies past 1.01; the result is then 1, whatever scale was used.
    return s < 0 ? 1.0f : Polynomial(segments[s], t - start);
}

float OptimizedPolyCurve::EvaluateIntegrated(float t) const
{
    float start;
    const int s = FindSegment(*this, t, start);
    return s < 0 ? 1.0f : integrationCache[s] + IntegratedPolynomial(segments[s], t - start);
}

float OptimizedPolyCurve::EvaluateDoubleIntegrated(float t) const
{
    float start;
    const int s = FindSegment(*this, t, start);
    if (s < 0)
        return 1.0f;
    const float d = t - start;
    return doubleIntegrationCache[s] + d * integrationCache[s] + d * d * Polynomial(segments[s], d);
}

namespace
{
    // The group search of the four-wide integrals: value(j, o) of every unfinished element from
    // the first segment some element reaches; an element finishes at the first end at or past it.
    template<class Value>
    void EvaluateSegments4(const OptimizedPolyCurve& curve, const float t[4], float out[4], Value value)
    {
        // This 1 survives only if none of the four times reaches a segment; otherwise each element
        // is overwritten at least once.
        for (int k = 0; k < 4; ++k)
            out[k] = 1.0f;
        // Keeps the index inside the arrays whatever count holds.
        const int count = std::min<int>(std::max<int>(curve.count, 0), OptimizedPolyCurve::kMaxSegments);
        int s = 0;
        while (s < count && !(t[0] <= curve.timeValue[s] || t[1] <= curve.timeValue[s] || t[2] <= curve.timeValue[s] || t[3] <= curve.timeValue[s]))
            ++s;
        bool finished[4] = {false, false, false, false};
        for (int j = s; j < count && !(finished[0] && finished[1] && finished[2] && finished[3]); ++j)
        {
            const float start = j > 0 ? curve.timeValue[j - 1] : 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                if (finished[k])
                    continue;
                // The value is provisional until the element finishes, and the next segment
                // overwrites it. With ends 0.2, 0.6 and 1.01 and times 0.5, 0.7, 0.8 and 0.9, the
                // search starts at segment 1, which settles 0.5; segment 2 settles the rest.
                out[k] = value(j, t[k] - start);
                finished[k] = curve.timeValue[j] >= t[k];
            }
        }
    }
}

void OptimizedPolyCurve::EvaluateIntegral4(const float t[4], float out[4]) const
{
    EvaluateSegments4(*this, t, out, [this](int j, float o) { return integrationCache[j] + IntegratedPolynomial(segments[j], o); });
}

void OptimizedPolyCurve::EvaluateDoubleIntegral4(const float t[4], float out[4]) const
{
    EvaluateSegments4(*this, t, out, [this](int j, float o) {
        return doubleIntegrationCache[j] + o * integrationCache[j] + o * o * Polynomial(segments[j], o);
    });
}

void PolynomialCurve::EvaluateDoubleIntegral4(const float t[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        const float b = std::min(t[k], timeValue);
        const float f = std::max(t[k] - timeValue, 0.0f);
        // The same three terms as in EvaluateDoubleIntegrated but added in another order, so the
        // last bits can differ.
        out[k] = b * b * Polynomial(segments[0], b) + f * f * Polynomial(segments[1], f) + f * velocityValue;
    }
}

Vector2f OptimizedPolyCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

Vector2f OptimizedPolyCurve::FindMinMaxIntegrated() const
{
    Vector2f minMax(0.0f, 0.0f);
    const auto value = [this](float t) { return EvaluateIntegrated(t); };
    float start = 0.0f;
    // The last segment ends past 1; the range is of the lifetime [0, 1] only.
    for (int i = 0; i < count && start < 1.0f; ++i)
    {
        const float end = std::min(timeValue[i], 1.0f);
        WidenBySegment(minMax, segments[i], start, end, value);
        start = end;
    }
    return minMax;
}

// ---- roots ----------------------------------------------------------------------------------

int SolveCubic(double a, double b, double c, double d, float roots[3])
{
    // Below this limit the cubic term is dropped and the equation is solved as a quadratic, since
    // dividing by a tiny a would blow up the terms below.
    if (std::fabs(a) >= static_cast<double>(0.0001f))
    {
        // Substituting x = y - f removes the squared term and leaves y^3 + 3 * g * y + 2 * q = 0.
        // A positive discriminant means one real root, otherwise all three are real.
        const double f = (b / a) / 3.0;
        const double g = (c / a) / 3.0 - f * f;
        const double h = g * g * g;
        const double q = (d / a) * 0.5 + (f * f * f - (c / a) * f * 0.5);
        const double discriminant = h + q * q;
        double x0;
        if (discriminant > 0.0)
        {
            double s = std::sqrt(discriminant) - q;
            // s = 0 only when g = 0: the other cube root then carries the whole root, and
            // dividing by s would give NaN.
            if (s == 0.0)
                s = -std::sqrt(discriminant) - q;
            // pow gives NaN for a negative base with a fractional exponent, so the sign is taken
            // out first.
            const double l = s < 0.0 ? -std::pow(-s, 1.0 / 3.0) : std::pow(s, 1.0 / 3.0);
            x0 = l - f - g / l;
        }
        else if (h == 0.0)
        {
            // A triple root (g = q = 0): the trigonometric form would divide 0 by 0.
            x0 = -f;
        }
        else
        {
            const double sqrtMinusH = std::sqrt(-h);
            // Rounding can push the cosine a hair past +-1.
            const double cosine = std::min(std::max(-q / sqrtMinusH, -1.0), 1.0);
            const double theta = std::acos(cosine);
            const double rho = std::pow(sqrtMinusH, 1.0 / 3.0);
            const double k = rho - g / rho;
            const double twoPi = static_cast<double>(6.2831855f);
            const double fourPi = static_cast<double>(12.566371f);
            // Picks the largest of the three real roots. For x^3 - 6x^2 + 11x - 6, f = -2, g =
            // -1/3 and q = 0, so theta is a quarter turn, k is about 1.155 and x0 is 3.
            x0 = std::max(std::max(k * std::cos(theta / 3.0) - f, k * std::cos((theta + twoPi) / 3.0) - f), k * std::cos((theta + fourPi) / 3.0) - f);
        }

        // Deflate by the found root and solve the remaining quadratic.
        const float x = static_cast<float>(x0);
        roots[0] = x;
        // What remains is a * y^2 + r * y + t. In the example above r = -3 and t = 2, so the
        // discriminant is 1 and the roots come out as 3, 2, 1.
        const double r = x * a + b;
        const double t = x * b + c + x * a * x;
        double quadratic = r * r - 4.0 * a * t;
        // Deflating by the rounded x shifts a double root's zero discriminant by up to about
        // 3e-7 (r^2 + a^2 x^2), to either side: below that it is still a double root.
        if (quadratic < 0.0)
        {
            if (quadratic < -1e-6 * (r * r + a * a * x * x))
                return 1;
            quadratic = 0.0;
        }
        const double root = std::sqrt(quadratic);
        // A double root is written twice, so the cubic case returns either 1 or 3.
        roots[1] = static_cast<float>((0.5 / a) * (root - r));
        roots[2] = static_cast<float>((0.5 / a) * (-root - r));
        return 3;
    }

    // Linear or constant. A constant reports no roots even when it is zero everywhere, so for a
    // flat integral WidenBySegment relies on the end value alone.
    if (std::fabs(b) < 0.00001)
    {
        if (std::fabs(c) > 0.00001)
        {
            roots[0] = static_cast<float>(-d / c);
            return 1;
        }
        return 0;
    }
    // For x^2 - 3x + 2 this is 1 and the roots are 2 and 1; a discriminant of 0 writes the same
    // root twice.
    const double discriminant = c * c - 4.0 * b * d;
    if (discriminant < 0.0)
        return 0;
    const double root = std::sqrt(discriminant);
    roots[0] = static_cast<float>((0.5 / b) * (root - c));
    roots[1] = static_cast<float>((0.5 / b) * (-root - c));
    return 2;
}

Vector2f ExtendMinMax(const Vector2f& minMax, const float values[4])
{
    // Works on a copy, so the caller's range changes only if it assigns the result.
    Vector2f result = minMax;
    for (int i = 0; i < 4; ++i)
        Widen(result, values[i]);
    return result;
}
