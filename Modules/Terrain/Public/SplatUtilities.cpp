/*
 * Builds the one shared record of splat ids and work arrays at start-up, hands it out read-only,
 * and frees it at clean-up.
 */
#include "Modules/Terrain/Public/SplatUtilities.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
constexpr int kDynamicArrayLabelled = 3;

SplatUtilitiesState* s_State = nullptr;
} // namespace

SplatUtilitiesState::SplatUtilitiesState()
{
    // The arrays are built without a label of their own, so each is replaced here: index 3 gets
    // kMemDynamicArray, indices 0-2 and 4-12 get kMemTerrain.
    for (int i = 0; i < kSplatWorkArrayCount; ++i)
        workArrays[i] = dynamic_array<int32_t>(i == kDynamicArrayLabelled ? kMemDynamicArray : kMemTerrain);
}

const SplatUtilitiesState* GetSplatUtilities()
{
    return s_State;
}

void CreateSplatUtilities(void*)
{
    // The run-time statics run before the shader class makes the keyword and tag registries;
    // both calls keep registries that already exist.
    InitShaderKeywords();
    ShaderTags::StaticInitialize();
    SplatUtilitiesState* state = TRELM_NEW(SplatUtilitiesState, kMemTerrain)();
    state->controlProperty = GetPropertyId("_Control");
    state->dstBlendProperty = GetPropertyId("_DstBlend");
    state->normalMapKeyword = GetShaderGlobalKeywordMap()->Create("_NORMALMAP", kSplatKeywordType);
    state->maskMapKeyword = GetShaderGlobalKeywordMap()->Create("_MASKMAP", kSplatKeywordType);
    state->splatCountTag = ShaderTags::FindTagID("SplatCount");
    state->nameTag = ShaderTags::FindTagID("Name");
    state->formatTag = ShaderTags::FindTagID("Format");
    state->sizeTag = ShaderTags::FindTagID("Size");
    // Published last, so GetSplatUtilities gives null until every id is filled in.
    s_State = state;
}

void DestroySplatUtilities(void*)
{
    TRELM_DELETE(s_State, kMemTerrain);
    s_State = nullptr;
}
