/*
 * Turns a wind direction and strength into the block of shader vectors that animates a tree.
 * SetDirectionAndStrength only records targets and the time span of each change; Advance then
 * eases towards them, adds the gust strength, and rebuilds m_Output from sampled curves, scalars
 * and ten running accumulators. The time of each Advance is kept in m_LastTime, which gives the
 * next step its length and the next change its start, so times must not run backwards. All
 * instances draw their gusts from one generator.
 */
#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include "Runtime/Math/Random.h"

#include <algorithm>
#include <cmath>

const char* const kSpeedTreeWindPropertyNames[kWindVectorCount] = {
    "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch", "_ST_WindBranchWhip", "_ST_WindBranchAnchor",
    "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",
    "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple", "_ST_WindAnimation",
};

namespace
{
// The smallest sharpness a twitch divides by.
constexpr float kTwitchEpsilon = 1.1920929e-7f;

float Clamp01(float v)
{
    // With this argument order NaN comes out as 0.
    return std::min(1.0f, std::max(0.0f, v));
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}

// Zero stays zero.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

float& Component(Vector4f& v, int component)
{
    return component == 0 ? v.x : component == 1 ? v.y : component == 2 ? v.z : v.w;
}

// Where each accumulator goes, in curve order.
const struct
{
    SpeedTreeWindVector vector;
    int component;
} kAccumulatorTargets[10] = {
    {kWindGlobal, 0}, {kWindBranch, 0}, {kWindBranch, 2}, {kWindLeaf1Ripple, 0}, {kWindLeaf1Tumble, 0},
    {kWindLeaf1Twitch, 2}, {kWindLeaf2Ripple, 0}, {kWindLeaf2Tumble, 0}, {kWindLeaf2Twitch, 2}, {kWindFrondRipple, 0},
};

// The components the rules leave to the tree: each a sampled curve or a scalar; components not
// listed stay 0.
struct EffectSource
{
    SpeedTreeWindVector vector;
    int component;
    // Chooses the array that index refers to: true samples p.effects at the current strength,
    // false takes p.scalars unchanged.
    bool curve;
    int index;
};
// No component listed here is also an accumulator target, so the two loops in Advance do not
// overwrite each other.
const EffectSource kEffectSources[] = {
    {kWindGlobal, 1, true, kCurveGlobalHeight},
    {kWindGlobal, 2, true, kCurveGlobalHeightExponent},
    {kWindGlobal, 3, false, kScalarGlobalDirectionAdherence},
    {kWindBranch, 1, true, kCurveBranchDistance},
    {kWindBranch, 3, true, kCurveBranchDistance},
    {kWindBranchTwitch, 0, true, kCurveBranchTwitch},
    {kWindBranchTwitch, 1, false, kScalarBranchTwitchFreqScale},
    {kWindBranchWhip, 0, true, kCurveBranchWhip},
    {kWindBranchWhip, 1, false, kScalarBranchWhipFreq},
    {kWindBranchAdherences, 0, false, kScalarBranchAnchorAdherence},
    {kWindTurbulences, 0, true, kCurveTurbulence},
    {kWindTurbulences, 1, false, kScalarTurbulenceFreq},
    {kWindLeaf1Ripple, 1, true, kCurveLeaf1RippleDistance},
    {kWindLeaf1Ripple, 2, false, kScalarLeaf1RippleFreq},
    {kWindLeaf1Tumble, 1, true, kCurveLeaf1TumbleFlip},
    {kWindLeaf1Tumble, 2, true, kCurveLeaf1TumbleTwist},
    {kWindLeaf1Tumble, 3, false, kScalarLeaf1TumbleFreq},
    {kWindLeaf1Twitch, 0, true, kCurveLeaf1TwitchAmount},
    {kWindLeaf2Ripple, 1, true, kCurveLeaf2RippleDistance},
    {kWindLeaf2Ripple, 2, false, kScalarLeaf2RippleFreq},
    {kWindLeaf2Tumble, 1, true, kCurveLeaf2TumbleFlip},
    {kWindLeaf2Tumble, 2, true, kCurveLeaf2TumbleTwist},
    {kWindLeaf2Tumble, 3, false, kScalarLeaf2TumbleFreq},
    {kWindLeaf2Twitch, 0, true, kCurveLeaf2TwitchAmount},
    {kWindFrondRipple, 1, true, kCurveFrondRippleTile},
    {kWindFrondRipple, 2, true, kCurveFrondRippleLighting},
    {kWindFrondRipple, 3, false, kScalarFrondRippleFreq},
    {kWindAnimation, 0, false, kScalarAnimationShimmer},
    {kWindAnimation, 1, false, kScalarAnimationRollSpeed},
    {kWindAnimation, 2, false, kScalarAnimationRollScale},
    {kWindAnimation, 3, false, kScalarAnimationStrength},
};

// 10 x throw / sharpness, 0 for a sharpness too small to divide by.
float TwitchThrow(float throwScalar, float sharpness)
{
    // A throw of 0.5 and a sharpness of 2 give 2.5.
    return sharpness < kTwitchEpsilon ? 0.0f : 10.0f * throwScalar / sharpness;
}
} // namespace

float SpeedTreeWindCurve::Sample(float strength) const
{
    // The ten samples lie at strengths 0, 1/9 .. 1. Strength 0.5 gives 4.5, the mean of samples 4
    // and 5.
    const float f = 9.0f * strength;
    const float floorF = std::floor(f);
    // Written as a negation so that NaN ends here too, before the cast to int.
    if (!(floorF >= 0.0f))
        return samples[0];
    // Strength 1 lands here; interpolating from index 9 would read past the array.
    if (floorF >= 9.0f)
        return samples[9];
    const int i = int(floorF);
    const float frac = f - floorF;
    return (1.0f - frac) * samples[i] + frac * samples[i + 1];
}

Random& SpeedTreeWind::GetGustGenerator()
{
    // One sequence serves every instance, so gusts repeat from run to run only if the instances
    // draw in the same order.
    static Random generator = [] {
        Random r;
        r.SetSeed(0);
        return r;
    }();
    return generator;
}

SpeedTreeWind::SpeedTreeWind()
{
    WriteNeutralBlock();
    m_Output[kWindAnimation] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void SpeedTreeWind::SetDirectionAndStrength(const Vector3f& direction, float strength)
{
    const SpeedTreeWindParameters& p = m_Parameters;
    if (direction != m_TargetDirection)
    {
        m_TargetDirection = direction;
        m_DirectionStart = m_LastTime;
        // 0 for the same direction, 1 for the opposite one.
        const float e = 1.0f - (Dot(m_Direction, direction) + 1.0f) * 0.5f;
        // The span runs from half the response time for a tiny turn to all of it for a reversal; a
        // right angle has e = 0.5 and takes 0.75 of it.
        m_DirectionEnd = m_DirectionStart + p.directionResponse * e + 0.5f * p.directionResponse * (1.0f - e);
        // Starts from the direction reached so far, so a new target in the middle of a turn causes
        // no jump.
        m_DirectionFrom = m_Direction;
        // Exactly opposite directions cancel to a zero middle. The blend then keeps the old
        // heading through its first half and shows the new one in the second.
        m_MidDirection = NormalizeOrZero((m_Direction + direction) * 0.5f);
    }
    if (strength != m_TargetStrength)
    {
        m_StrengthStart = m_LastTime;
        // Measured from the eased strength without the gust. A change of 0.5 takes 0.75 of the
        // response time.
        const float e = std::fabs(strength - m_BaseStrength);
        m_StrengthEnd = m_StrengthStart + p.strengthResponse * e + 0.5f * p.strengthResponse * (1.0f - e);
        m_StrengthFrom = m_BaseStrength;
        m_TargetStrength = strength;
    }
}

// Leaves kWindAnimation alone, so a disabled wind keeps its last values there; the constructor
// clears that vector itself for this reason.
void SpeedTreeWind::WriteNeutralBlock()
{
    for (int v = 0; v < kWindAnimation; ++v)
        m_Output[v] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_Output[kWindVector] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    m_Output[kWindGlobal] = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    m_Output[kWindLeaf1Ripple] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    m_Output[kWindLeaf2Ripple] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    m_Output[kWindFrondRipple] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void SpeedTreeWind::UpdateGust(double now, float dt)
{
    const SpeedTreeWindParameters& p = m_Parameters;
    Random& random = GetGustGenerator();
    // A new gust may start after the last one has ended or while it holds its peak, but not while
    // it rises or falls.
    if (now > m_GustEnd || (now > m_GustRiseEnd && now < m_GustFallStart))
    {
        const float r = random.GetFloat();
        // With dt 0, as on the first Advance, both sides are 0 and no gust starts.
        if (p.gustFrequency * dt * 0.01f > (1.0f - r) * dt)
        {
            m_GustStart = now;
            m_GustStartStrength = m_GustStrength;
            // Capped so that the gust on top of the base strength does not pass 1.
            m_GustTarget = std::min(Lerp(p.gustStrengthMax, p.gustStrengthMin, random.GetFloat()), 1.0f - m_BaseStrength);
            const float difference = std::fabs(m_GustTarget - m_BaseStrength);
            const float t0 = p.strengthResponse * difference + 0.5f * p.strengthResponse * (1.0f - difference);
            const float scale = m_GustTarget > m_GustStrength ? p.gustRiseScale : p.gustFallScale;
            const float r3 = random.GetFloat();
            // The rise lasts between t0 and 2 x t0, and the fall below between 2 and 3 x t0, each
            // times its scale. A response of 2 and a difference of 0.4 give t0 = 0.8 + 0.6 = 1.4,
            // so an unscaled rise takes 1.4 to 2.8.
            m_GustRiseEnd = now + scale * (t0 * r3 + 2.0f * t0 * (1.0f - r3));
            m_GustFallStart = m_GustRiseEnd + Lerp(p.gustDurationMax, p.gustDurationMin, random.GetFloat());
            const float r5 = random.GetFloat();
            m_GustEnd = m_GustFallStart + p.gustFallScale * (2.0f * t0 * r5 + 3.0f * t0 * (1.0f - r5));
        }
    }
    if (now < m_GustRiseEnd)
    {
        const float g = float((now - m_GustStart) / (m_GustRiseEnd - m_GustStart));
        // A logistic curve, about 0.0025 at g = 0 and 0.9975 at g = 1, so the rise leaves the old
        // strength and nears the target smoothly. During the hold neither branch runs and the last
        // value stays.
        const float s = 1.0f / (1.0f + std::exp(-(12.0f * g - 6.0f)));
        m_GustStrength = s * m_GustTarget + (1.0f - s) * m_GustStartStrength;
    }
    else if (now > m_GustFallStart && m_GustEnd > 0.0 && m_GustEnd > m_GustFallStart)
    {
        const float g = float((now - m_GustFallStart) / (m_GustEnd - m_GustFallStart));
        // Half linear, half logistic. Past m_GustEnd g goes on growing: at 1.2, s is about 1.1 and
        // the strength turns negative, which the clamp below makes 0. That clamp is what finishes
        // a gust.
        const float s = 0.5f * g + 0.5f / (1.0f + std::exp(-(12.0f * g - 6.0f)));
        m_GustStrength = (1.0f - s) * m_GustTarget;
    }
    m_GustStrength = Clamp01(m_GustStrength);
}

void SpeedTreeWind::Advance(bool enabled, double now)
{
    const float dt = m_LastTime == -1.0 ? 0.0f : float(now - m_LastTime);
    // Stored before the early return, so time spent disabled does not reach the accumulators as
    // one large step later.
    m_LastTime = now;
    if (!enabled)
    {
        WriteNeutralBlock();
        return;
    }
    const SpeedTreeWindParameters& p = m_Parameters;
    // Runs before the base strength is eased, so the gust works with the value from the previous
    // call.
    if (m_Gusting)
        UpdateGust(now, dt);

    // Direction: eased through the mid direction.
    const float u = m_DirectionEnd == m_DirectionStart ? 1.0f : Clamp01(float((now - m_DirectionStart) / (m_DirectionEnd - m_DirectionStart)));
    // Averages a linear and a smoothstep ramp, reaching 0.5 at half time, where the blend passes
    // the mid direction. At u = 0.25, f is about 0.203 and the first blend is about 0.41 of the
    // way.
    const float f = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    const Vector3f blended = f < 0.5f ? Lerp(m_DirectionFrom, m_MidDirection, 2.0f * f) : Lerp(m_MidDirection, m_TargetDirection, 2.0f * (f - 0.5f));
    m_Direction = NormalizeOrZero(blended);

    const float v = m_StrengthEnd == m_StrengthStart ? 0.0f : Clamp01(float((now - m_StrengthStart) / (m_StrengthEnd - m_StrengthStart)));
    const float c = v * v * (3.0f - 2.0f * v);
    m_BaseStrength = m_TargetStrength * c + m_StrengthFrom * (1.0f - c);
    const float strength = Clamp01(m_GustStrength + m_BaseStrength);

    m_GlobalOffset[0] += dt * p.globalSpeed * m_Direction.x * strength;
    m_GlobalOffset[1] += dt * p.globalSpeed * m_Direction.y * strength;
    for (int k = 0; k < 10; ++k)
    {
        // Adding up steps, rather than multiplying the time by a speed, lets a change of strength
        // alter the pace without a jump in phase.
        m_Deltas[k] = dt * p.speeds[k].Sample(strength);
        m_Accumulators[k] += m_Deltas[k];
    }

    // Clears what the last call or the neutral block left, so components that no step below writes
    // are 0.
    for (Vector4f& vector : m_Output)
        vector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_Output[kWindVector] = Vector4f(m_Direction.x, m_Direction.y, m_Direction.z, strength);
    const Vector3f toAnchor = NormalizeOrZero(Vector3f(m_Direction.x, m_Direction.y + p.anchorOffset, m_Direction.z));
    const Vector3f anchor = p.anchorBase + toAnchor * (p.anchorDistanceScale * p.treeSize);
    const Vector3f anchorDirection = NormalizeOrZero(anchor);
    // The unit direction goes in xyz and the distance in w; an anchor at zero gives all zeros.
    m_Output[kWindBranchAnchor] = Vector4f(anchorDirection.x, anchorDirection.y, anchorDirection.z, Magnitude(anchor));
    for (int k = 0; k < 10; ++k)
        Component(m_Output[kAccumulatorTargets[k].vector], kAccumulatorTargets[k].component) = m_Accumulators[k];
    for (const EffectSource& source : kEffectSources)
        Component(m_Output[source.vector], source.component) = source.curve ? p.effects[source.index].Sample(strength) : p.scalars[source.index];
    // These four components combine a curve with a second parameter, so they cannot come from the
    // table.
    m_Output[kWindLeaf1Twitch].y = TwitchThrow(p.scalars[kScalarLeaf1TwitchThrow], p.effects[kCurveLeaf1TwitchSharpness].Sample(strength));
    m_Output[kWindLeaf2Twitch].y = TwitchThrow(p.scalars[kScalarLeaf2TwitchThrow], p.effects[kCurveLeaf2TwitchSharpness].Sample(strength));
    m_Output[kWindBranchAdherences].y = p.effects[kCurveBranchAdherence].Sample(strength) * (p.sizeScalesBranchAdherence ? p.treeSize : 1.0f);
    m_Output[kWindBranchAdherences].z = p.effects[kCurveFrondAdherence].Sample(strength) * (p.sizeScalesFrondAdherence ? p.treeSize : 1.0f);
}
