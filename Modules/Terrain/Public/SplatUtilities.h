#pragma once
// The splat-map utilities' start-up record: the ids of the shader names, keywords and tags the
// splat passes read, taken once, and their thirteen work arrays, empty until a splat pass fills
// them. Made and freed by the run-time static of the tree wind manager's file (order 1). The
// splat passes themselves are not built. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr int kSplatWorkArrayCount = 13;
// The keyword type of the splat keywords.
constexpr int32_t kSplatKeywordType = 6;

struct SplatUtilitiesState
{
    SplatUtilitiesState();

    int32_t controlProperty = -1;
    // The fourth under the dynamic-array label, the others under the terrain label.
    dynamic_array<int32_t> workArrays[kSplatWorkArrayCount];
    int32_t dstBlendProperty = -1;
    int32_t normalMapKeyword = -1;
    int32_t maskMapKeyword = -1;
    int32_t splatCountTag = 0;
    int32_t nameTag = 0;
    int32_t formatTag = 0;
    int32_t sizeTag = 0;
};

// Null before the run-time statics run and after their clean-up.
const SplatUtilitiesState* GetSplatUtilities();
void CreateSplatUtilities(void*);
void DestroySplatUtilities(void*);
