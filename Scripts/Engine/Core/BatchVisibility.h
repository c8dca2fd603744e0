#pragma once
// TrelmEngine.Rendering.BatchVisibility: one batch's entry in a batch renderer group's cull,
// laid out as the engine writes it. Registered with the group's classes.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace TrelmEngine::Rendering
{
// visibleIndices[offset] .. [offset + visibleCount - 1] name instances of the batch; visibleCount
// is -1 until the callback writes it.
struct BatchVisibility
{
    TARNIX_VALUE_TYPE(BatchVisibility)
    int32_t offset;
    int32_t instanceCount;
    int32_t visibleCount;
};
static_assert(sizeof(BatchVisibility) == 12, "the engine's record");
} // namespace TrelmEngine::Rendering
