#pragma once
// TrelmEngine.Keyframe, one key of an animation curve: the engine's keyframe layout, so keys
// cross the curve's internal calls as raw copies. A script-made key has weight 0 on both sides
// (the engine's own keys use 1/3). Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Keyframe
{
    TARNIX_VALUE_TYPE(Keyframe)
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;
    int32_t m_WeightedMode;
    float m_InWeight;
    float m_OutWeight;

    static Keyframe Make(float time, float value) { return {time, value, 0.0f, 0.0f, 0, 0.0f, 0.0f}; }
    static Keyframe Make(float time, float value, float inTangent, float outTangent) { return {time, value, inTangent, outTangent, 0, 0.0f, 0.0f}; }
    void Ctor(float time, float value) { *this = Make(time, value); }
    void Ctor(float time, float value, float inTangent, float outTangent) { *this = Make(time, value, inTangent, outTangent); }

    float GetTime() const { return m_Time; }
    float GetValue() const { return m_Value; }
    float GetInTangent() const { return m_InTangent; }
    float GetOutTangent() const { return m_OutTangent; }
    void SetInTangent(float value) { m_InTangent = value; }
    void SetOutTangent(float value) { m_OutTangent = value; }
    // The obsolete tangent mode: reads 0, writes nothing.
    int32_t GetTangentMode() const { return 0; }
    void SetTangentMode(int32_t) {}
};
static_assert(sizeof(Keyframe) == 28 && offsetof(Keyframe, m_WeightedMode) == 16 && offsetof(Keyframe, m_OutWeight) == 24);

void RegisterKeyframe(Tarnix::Image* coreModule);
} // namespace TrelmEngine
