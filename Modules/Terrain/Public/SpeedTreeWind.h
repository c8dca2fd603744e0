#pragma once
// SpeedTreeWind: one tree's wind state. Wind direction and strength reach it from the scene; it
// eases towards them over the tree's response times, adds random gusts and turns the result into
// the sixteen shader vectors ("_ST_WindVector" ... "_ST_WindAnimation") its vertex shader bends
// branches, leaves and fronds by. The parameters come with the tree asset. Main thread.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct Random;

// The output block's vectors, in the order of their property names.
enum SpeedTreeWindVector : int32_t
{
    kWindVector,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindAnimation,
    kWindVectorCount
};

extern const char* const kSpeedTreeWindPropertyNames[kWindVectorCount];

// Ten samples over effective strength 0 ... 1.
struct SpeedTreeWindCurve
{
    static constexpr int kSamples = 10;
    float samples[kSamples] = {};
    float Sample(float strength) const;
};

// The curves of the tree's effects besides the ten speeds; each feeds one output component
// (the table in SpeedTreeWind.cpp).
enum SpeedTreeWindEffectCurve : int32_t
{
    kCurveGlobalHeight,
    kCurveGlobalHeightExponent,
    kCurveBranchDistance,
    kCurveBranchTwitch,
    kCurveBranchWhip,
    kCurveBranchAdherence,
    kCurveFrondAdherence,
    kCurveTurbulence,
    kCurveLeaf1RippleDistance,
    kCurveLeaf1TumbleFlip,
    kCurveLeaf1TumbleTwist,
    kCurveLeaf1TwitchAmount,
    kCurveLeaf1TwitchSharpness,
    kCurveLeaf2RippleDistance,
    kCurveLeaf2TumbleFlip,
    kCurveLeaf2TumbleTwist,
    kCurveLeaf2TwitchAmount,
    kCurveLeaf2TwitchSharpness,
    kCurveFrondRippleTile,
    kCurveFrondRippleLighting,
    kEffectCurveCount
};

// The tree's fixed numbers besides those with their own field; each feeds one output component.
enum SpeedTreeWindScalar : int32_t
{
    kScalarGlobalDirectionAdherence,
    kScalarBranchTwitchFreqScale,
    kScalarBranchWhipFreq,
    kScalarBranchAnchorAdherence,
    kScalarTurbulenceFreq,
    kScalarLeaf1RippleFreq,
    kScalarLeaf1TumbleFreq,
    kScalarLeaf1TwitchThrow,
    kScalarLeaf2RippleFreq,
    kScalarLeaf2TumbleFreq,
    kScalarLeaf2TwitchThrow,
    kScalarFrondRippleFreq,
    kScalarAnimationShimmer,
    kScalarAnimationRollSpeed,
    kScalarAnimationRollScale,
    kScalarAnimationStrength,
    kWindScalarCount
};

struct SpeedTreeWindParameters
{
    float strengthResponse = 5.0f;  // T_s, seconds
    float directionResponse = 2.5f; // T_d, seconds
    float anchorOffset = 0.0f;
    float anchorDistanceScale = 1.0f;
    Vector3f anchorBase = Vector3f(0.0f, 0.0f, 0.0f);
    float globalSpeed = 1.0f;
    float gustFrequency = 0.0f;
    float gustStrengthMin = 0.0f, gustStrengthMax = 0.0f;
    float gustDurationMin = 0.0f, gustDurationMax = 0.0f;
    float gustRiseScale = 1.0f, gustFallScale = 1.0f;
    float treeSize = 1.0f; // S
    bool sizeScalesBranchAdherence = false;
    bool sizeScalesFrondAdherence = false;
    // The ten speeds: curve k advances accumulator k.
    SpeedTreeWindCurve speeds[10];
    SpeedTreeWindCurve effects[kEffectCurveCount];
    float scalars[kWindScalarCount] = {};
};

class SpeedTreeWind
{
public:
    SpeedTreeWind();

    SpeedTreeWindParameters& GetParameters() { return m_Parameters; }
    // Whether gusts are simulated (off by default).
    void SetGusting(bool gusting) { m_Gusting = gusting; }

    // A new target: a direction other than the current target starts a turn from the last
    // advance, a strength other than the target a strength transition.
    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    // Moves the state to now (seconds): the neutral block when disabled, else gusts,
    // transitions, the global offset, the accumulators and the output block.
    void Advance(bool enabled, double now);
    // Only the clock: a state not drawn this frame gathers no time.
    void SetTime(double time) { m_LastTime = time; }

    const Vector4f* GetOutput() const { return m_Output; }
    const Vector3f& GetDirection() const { return m_Direction; }
    const Vector3f& GetTargetDirection() const { return m_TargetDirection; }
    float GetTargetStrength() const { return m_TargetStrength; }
    float GetBaseStrength() const { return m_BaseStrength; }
    float GetGustStrength() const { return m_GustStrength; }
    double GetDirectionEndTime() const { return m_DirectionEnd; }
    double GetDirectionStartTime() const { return m_DirectionStart; }
    float GetAccumulator(int index) const { return m_Accumulators[index]; }
    float GetGlobalOffset(int index) const { return m_GlobalOffset[index]; }

    // The process-wide gust generator, in the state Random::SetSeed(0) gives until drawn.
    static Random& GetGustGenerator();

private:
    void UpdateGust(double now, float dt);
    void WriteNeutralBlock();

    SpeedTreeWindParameters m_Parameters;
    double m_LastTime = -1.0;
    float m_BaseStrength = 0.0f;
    Vector3f m_Direction = Vector3f(1.0f, 0.0f, 0.0f);
    bool m_Gusting = false;
    float m_GustStrength = 0.0f, m_GustTarget = 0.0f, m_GustStartStrength = 0.0f;
    double m_GustStart = 0.0, m_GustRiseEnd = 0.0, m_GustFallStart = 0.0, m_GustEnd = 0.0;
    float m_TargetStrength = 0.0f, m_StrengthFrom = 0.0f;
    double m_StrengthStart = 0.0, m_StrengthEnd = 0.0;
    Vector3f m_TargetDirection = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f m_DirectionFrom = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f m_MidDirection = Vector3f(1.0f, 0.0f, 0.0f);
    double m_DirectionStart = 0.0, m_DirectionEnd = 0.0;
    float m_GlobalOffset[2] = {};
    float m_Deltas[10] = {};
    float m_Accumulators[10] = {};
    Vector4f m_Output[kWindVectorCount];
};
