#pragma once
// Rotation curves in the compressed form of animation clips: key times in hundredths of a
// second, delta-coded; the key quaternions in 32 bits each; the slopes at 6 bits per value, the
// in-slopes alone when none of their components is NaN (the out-slopes then come back equal).
// Decompressed keys are unweighted with weights of one third.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Math/AnimationCurve.h"

#include <cstdint>

class CompressedAnimationCurve
{
public:
    CompressedAnimationCurve();

    void CompressQuatCurve(const core::string& path, const AnimationCurveQuat& curve);
    // False, leaving curve and path as they were, when the vectors do not hold one time, one
    // value and four or eight slope floats per key (the form comes from files).
    bool DecompressQuatCurve(core::string& path, AnimationCurveQuat& curve) const;

    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    core::string m_Path;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
