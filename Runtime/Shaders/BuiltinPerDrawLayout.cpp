/*
 * Checks the members of per-draw constant buffers against a fixed table of ten parameter groups
 * and works out where each group lies. The validator runs in phases: BeginBuffer and then AddParam
 * for each member, repeated per stage buffer, then Finish, then CopyResult. AddParam records in a
 * shared byte map which group and position cover each byte, and Finish scans that map to derive
 * offsets and sizes. A member error stops later AddParam calls, but BeginBuffer and Finish may
 * still replace it with their own.
 */
#include "Runtime/Shaders/BuiltinPerDrawLayout.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/BuiltinPerDrawLayout.cpp"

namespace
{
    // One row takes 16 bytes, or 8 when the parameter is halfable and the buffers use half
    // precision.
    struct PerDrawParamDef
    {
        const char* name;
        int32_t rows;
        bool halfable;
    };

    struct PerDrawGroup
    {
        const PerDrawParamDef* params;
        int count;
    };

    // Order and row counts define the byte layout. At full precision these members sit at 0, 64,
    // 128 and 144, so the group takes 160 bytes; reordering them changes the offsets Finish
    // derives.
    const PerDrawParamDef kGroup0[] = { { "trelm_ObjectToWorld", 4, false }, { "trelm_WorldToObject", 4, false }, { "trelm_LODFade", 1, false }, { "trelm_WorldTransformParams", 1, true } };
    const PerDrawParamDef kGroup1[] = { { "trelm_RenderingLayer", 1, false } };
    const PerDrawParamDef kGroup2[] = { { "trelm_LightmapST", 1, false }, { "trelm_DynamicLightmapST", 1, false } };
    const PerDrawParamDef kGroup3[] = { { "trelm_SHAr", 1, true }, { "trelm_SHAg", 1, true }, { "trelm_SHAb", 1, true }, { "trelm_SHBr", 1, true },
                                        { "trelm_SHBg", 1, true }, { "trelm_SHBb", 1, true }, { "trelm_SHC", 1, true } };
    const PerDrawParamDef kGroup4[] = { { "trelm_ProbeVolumeParams", 1, false }, { "trelm_ProbeVolumeWorldToObject", 4, false },
                                        { "trelm_ProbeVolumeSizeInv", 1, false }, { "trelm_ProbeVolumeMin", 1, false } };
    const PerDrawParamDef kGroup5[] = { { "trelm_ProbesOcclusion", 1, false } };
    const PerDrawParamDef kGroup6[] = { { "trelm_MatrixPreviousM", 4, false }, { "trelm_MatrixPreviousMI", 4, false }, { "trelm_MotionVectorsParams", 1, false } };
    const PerDrawParamDef kGroup7[] = { { "trelm_SpecCube0_HDR", 1, true } };
    const PerDrawParamDef kGroup8[] = { { "trelm_SpecCube1_HDR", 1, true } };
    const PerDrawParamDef kGroup9[] = { { "trelm_LightData", 1, true }, { "trelm_LightIndices", 2, true } };

#define TRELM_PER_DRAW_GROUP(g) { g, int(sizeof(g) / sizeof(g[0])) }
    const PerDrawGroup kGroups[kPerDrawGroupCount] = {
        TRELM_PER_DRAW_GROUP(kGroup0), TRELM_PER_DRAW_GROUP(kGroup1), TRELM_PER_DRAW_GROUP(kGroup2), TRELM_PER_DRAW_GROUP(kGroup3),
        TRELM_PER_DRAW_GROUP(kGroup4), TRELM_PER_DRAW_GROUP(kGroup5), TRELM_PER_DRAW_GROUP(kGroup6), TRELM_PER_DRAW_GROUP(kGroup7),
        TRELM_PER_DRAW_GROUP(kGroup8), TRELM_PER_DRAW_GROUP(kGroup9),
    };
#undef TRELM_PER_DRAW_GROUP

    // Cannot clash with a group index, as those run from 0 to 9.
    constexpr uint8_t kFree = 0xFF;
    const char* const kBufferName = "TrelmPerDraw";

    // Scans the whole table and leaves group and position untouched when nothing matches.
    bool FindByName(const char* name, int& group, int& position)
    {
        for (int g = 0; g < kPerDrawGroupCount; ++g)
            for (int p = 0; p < kGroups[g].count; ++p)
                if (StrICmp(kGroups[g].params[p].name, name) == 0)
                {
                    group = g;
                    position = p;
                    return true;
                }
        return false;
    }

    const char* NameOf(int32_t id)
    {
        FastPropertyName property;
        property.index = id;
        return property.GetName();
    }
}

bool IsBuiltinPerRendererParamName(const char* name)
{
    int group = 0, position = 0;
    return FindByName(name, group, position);
}

bool FindBuiltinPerRendererParam(const PerDrawParam& param, int& group, int& position)
{
    return FindByName(NameOf(param.name), group, position);
}

void PerDrawLayout::Reset()
{
    groupMask = 0;
    bufferSize = -1;
    for (int g = 0; g < kPerDrawGroupCount; ++g)
    {
        // Zero is a valid offset, so -1 marks an absent group.
        groupOffset[g] = -1;
        groupSize[g] = 0;
    }
    halfPrecision = false;
}

PerDrawLayoutValidator::~PerDrawLayoutValidator()
{
    TRELM_FREE(kMemTempJobAlloc, m_ByteMap);
}

// The constructor calls this too, so m_ByteMap needs its null initializer in the class: without it
// the free below would get an indeterminate pointer. Clearing both the map and the size makes the
// next BeginBuffer count as the first.
void PerDrawLayoutValidator::Reset()
{
    m_GroupMask = 0;
    m_Error = kPerDrawOK;
    m_ErrorName.assign("", 0);
    m_BufferSize = 0;
    m_HalfCount = 0;
    m_FloatCount = 0;
    TRELM_FREE(kMemTempJobAlloc, m_ByteMap);
    m_ByteMap = nullptr;
    for (int g = 0; g < kPerDrawGroupCount; ++g)
    {
        m_GroupOffset[g] = -1;
        m_GroupSize[g] = 0;
    }
}

// Overwrites any earlier error, so callers decide which one wins. The name must not be null
// because strlen reads it.
void PerDrawLayoutValidator::SetError(int32_t code, const char* name)
{
    m_Error = code;
    m_ErrorName.assign(name, strlen(name));
}

void PerDrawLayoutValidator::BeginBuffer(int32_t size)
{
    if (m_ByteMap == nullptr && m_BufferSize == 0)
    {
        // Leaves the state untouched, so a later positive size still counts as the first one.
        if (size <= 0)
            return;
        // Stored before the limit check so that a refused size is remembered: the same size again
        // is neither logged nor refused twice, while another size becomes a mismatch.
        m_BufferSize = size;
        TRELM_ERROR_FAIL_COND_V(size > kMaxPerDrawBufferSize, SetError(kPerDrawBufferTooLarge, kBufferName), "The %s constant buffer of %d bytes is larger than the %d bytes a device binds; its per-draw layout is refused.",
                                kBufferName, size, kMaxPerDrawBufferSize);
        m_ByteMap = static_cast<uint8_t*>(TRELM_MALLOC(kMemTempJobAlloc, 2 * size_t(size)));
        // No memory for the map (reported by the memory manager): refused as well.
        if (m_ByteMap == nullptr)
            return SetError(kPerDrawBufferTooLarge, kBufferName);
        memset(m_ByteMap, kFree, 2 * size_t(size));
        return;
    }
    if (size != m_BufferSize)
        SetError(kPerDrawBufferSizeMismatch, "");
}

void PerDrawLayoutValidator::AddParam(const PerDrawParam& param)
{
    if (m_Error != kPerDrawOK)
        return;
    const char* name = NameOf(param.name);
    // Type and column checks come before the name lookup, so they also reject members that belong
    // to no group.
    if (param.type != 0 && param.type != 3)
        return SetError(kPerDrawBadType, name);
    if (param.columns < 3)
        return SetError(kPerDrawTooFewColumns, name);
    int group = 0, position = 0;
    if (!FindByName(name, group, position))
        return;
    const PerDrawParamDef& def = kGroups[group].params[position];
    const bool half = param.type == 3;
    if (def.halfable && half)
    {
        // Only halfable members are counted. A full-precision trelm_ObjectToWorld can therefore
        // sit beside a half trelm_SHAr without counting as mixed precision.
        ++m_HalfCount;
        if (param.offset % 8 != 0)
            return SetError(kPerDrawMisalignedHalf, name);
    }
    else if (def.halfable)
    {
        ++m_FloatCount;
        if (param.offset % 16 != 0)
            return SetError(kPerDrawMisalignedFull, name);
    }
    else if (half)
        return SetError(kPerDrawMustBeFull, name);
    else if (param.offset % 16 != 0)
        return SetError(kPerDrawMisalignedFull, name);
    // 64-bit arithmetic keeps an offset near the int32_t maximum from overflowing when the size is
    // added.
    const int64_t size = int64_t(def.rows) * (half ? 8 : 16);
    // Also protects the map access below: with no buffer begun, m_BufferSize is 0 and every table
    // parameter ends past it.
    if (param.offset < 0 || int64_t(param.offset) + size > m_BufferSize)
        return SetError(kPerDrawPastBufferEnd, name);
    for (int64_t at = param.offset; at < param.offset + size; ++at)
    {
        uint8_t* mark = m_ByteMap + 2 * at;
        // Bytes already marked by the same group keep their first mark, so the same member seen
        // again in another stage's buffer passes.
        if (mark[0] == kFree)
        {
            mark[0] = uint8_t(group);
            mark[1] = uint8_t(position);
        }
        else if (mark[0] != group)
            return SetError(kPerDrawOverlap, name);
    }
}

void PerDrawLayoutValidator::Finish()
{
    if (m_HalfCount >= 1 && m_FloatCount >= 1)
        return SetError(kPerDrawMixedPrecision, kBufferName);
    // A refused buffer has no map, and its error stays.
    if (m_ByteMap == nullptr)
        return;
    const bool halfLayout = m_HalfCount >= 1;
    // Ascending order means a group is first met at its lowest marked byte; the mask then skips
    // its remaining bytes.
    for (int32_t at = 0; at < m_BufferSize; ++at)
    {
        const uint8_t group = m_ByteMap[2 * at];
        if (group == kFree || (m_GroupMask & (1u << group)) != 0)
            continue;
        const PerDrawGroup& def = kGroups[group];
        int32_t size = 0;
        int32_t recordedOffset = 0;
        for (int p = 0; p < def.count; ++p)
        {
            // Sums the rows before the member found to get its offset inside the group. With only
            // trelm_WorldToObject at 64, recordedOffset is 64, so the group starts at 0 and spans
            // 160 bytes.
            if (p == m_ByteMap[2 * at + 1])
                recordedOffset = size;
            size += def.params[p].rows * (def.params[p].halfable && halfLayout ? 8 : 16);
        }
        const int32_t start = at - recordedOffset;
        if (start < 0 || start + size > m_BufferSize)
            return SetError(kPerDrawOverlap, kBufferName);
        // Catches another group's member placed in the gap of a missing one. With
        // trelm_ObjectToWorld at 0 and trelm_LightmapST at 128, AddParam sees no clash, but group
        // 0 reaches 160 and byte 128 belongs to group 2.
        for (int32_t b = start; b < start + size; ++b)
            if (m_ByteMap[2 * b] != kFree && m_ByteMap[2 * b] != group)
                return SetError(kPerDrawOverlap, kBufferName);
        m_GroupMask |= 1u << group;
        m_GroupOffset[group] = start;
        m_GroupSize[group] = size;
    }
}

// Does not look at m_Error, so call it after Finish and only when GetError returns kPerDrawOK; a
// failed Finish can leave some groups filled in.
void PerDrawLayoutValidator::CopyResult(PerDrawLayout& layout) const
{
    layout.groupMask = m_GroupMask;
    layout.bufferSize = m_BufferSize;
    for (int g = 0; g < kPerDrawGroupCount; ++g)
    {
        layout.groupOffset[g] = m_GroupOffset[g];
        layout.groupSize[g] = m_GroupSize[g];
    }
    layout.halfPrecision = m_HalfCount > 0;
}
