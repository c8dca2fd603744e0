#pragma once
// The per-animator state of its avatar: the body and feet transforms, the pivot between the feet,
// whether an update of a non-zero delta time has happened and whether the pose was written, with
// their stored form.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

namespace orvane
{
struct alignas(16) AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f; // from the left foot (0) to the right (1)
    bool m_FirstEvaluation = true;
    bool m_PoseWritten = false;

    static const char* GetTypeString() { return "AvatarMemory"; }
    // Every field, in this order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(AvatarMemory) == 176);

// The flag stays only while every delta time is 0.
inline void UpdateFirstEvaluation(AvatarMemory& memory, float deltaTime)
{
    memory.m_FirstEvaluation = memory.m_FirstEvaluation && deltaTime == 0.0f;
}
} // namespace orvane
