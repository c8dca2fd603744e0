/*
 * Translates between the names of built-in shader parameters and their positions, for vectors,
 * matrices and textures. The order of a primary table is the numbering itself: a name's place in
 * the array is its position. Lookups by name go through FindBuiltinParam, which tries the primary
 * table and then the aliases. Lookups by position index the primary table directly, so an alias
 * does not survive the round trip: "_World2Shadow" gives 6, and 6 gives "trelm_WorldToShadow0".
 * The tables are constant, so calls need no order and share no changing state.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <cstring>

namespace
{
    // A further name for a position that the primary table already names; several aliases may
    // share one position.
    struct BuiltinParamAlias
    {
        const char* name;
        // Written out by hand, so it must move along when a primary name is inserted or removed
        // before it. For example "_ShadowOffsets" holds 48, the place of "_ShadowOffsets0" after
        // the 32 light entries and 16 others.
        int position;
    };

    // Positions index the device's block of built-in values.
    const char* const kBuiltinVectorNames[] = {
    "trelm_LightColor0", "trelm_LightColor1", "trelm_LightColor2", "trelm_LightColor3", "trelm_LightColor4",
    "trelm_LightColor5", "trelm_LightColor6", "trelm_LightColor7", "trelm_LightPosition0", "trelm_LightPosition1",
    "trelm_LightPosition2", "trelm_LightPosition3", "trelm_LightPosition4", "trelm_LightPosition5",
    "trelm_LightPosition6", "trelm_LightPosition7", "trelm_SpotDirection0", "trelm_SpotDirection1",
    "trelm_SpotDirection2", "trelm_SpotDirection3", "trelm_SpotDirection4", "trelm_SpotDirection5",
    "trelm_SpotDirection6", "trelm_SpotDirection7", "trelm_LightAtten0", "trelm_LightAtten1", "trelm_LightAtten2",
    "trelm_LightAtten3", "trelm_LightAtten4", "trelm_LightAtten5", "trelm_LightAtten6", "trelm_LightAtten7",
    "trelm_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "trelm_WorldTransformParams", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "trelm_OrthoParams", "_LightPositionRange", "_LightProjectionParams", "trelm_Ambient", "trelm_LightmapFade",
    "trelm_OcclusionMaskSelector", "trelm_ProbesOcclusion", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "trelm_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "trelm_ShadowSplitSpheres0", "trelm_ShadowSplitSpheres1", "trelm_ShadowSplitSpheres2", "trelm_ShadowSplitSpheres3",
    "trelm_ShadowSplitSqRadii", "trelm_ShadowCascadeScales", "trelm_ShadowFadeCenterAndType", "trelm_ShadowColor",
    "trelm_LODFade", "trelm_RenderingLayer", "trelm_LightmapST", "trelm_DynamicLightmapST", "trelm_SHAr", "trelm_SHAg",
    "trelm_SHAb", "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC", "_Time", "_LastTime", "_SinTime", "_CosTime",
    "_PiTime", "trelm_DeltaTime", "trelm_4LightPosX0", "trelm_4LightPosY0", "trelm_4LightPosZ0", "trelm_4LightAtten0",
    "trelm_FogStart", "trelm_FogEnd", "trelm_FogDensity", "trelm_FogColor", "trelm_FogParams",
    "trelm_CameraWorldClipPlanes0", "trelm_CameraWorldClipPlanes1", "trelm_CameraWorldClipPlanes2",
    "trelm_CameraWorldClipPlanes3", "trelm_CameraWorldClipPlanes4", "trelm_CameraWorldClipPlanes5", "trelm_AmbientSky",
    "trelm_AmbientEquator", "trelm_AmbientGround", "trelm_IndirectSpecColor", "trelm_SpecCube0_HDR",
    "trelm_SpecCube0_BoxMax", "trelm_SpecCube0_BoxMin", "trelm_SpecCube0_ProbePosition", "trelm_SpecCube1_HDR",
    "trelm_SpecCube1_BoxMax", "trelm_SpecCube1_BoxMin", "trelm_SpecCube1_ProbePosition", "trelm_BillboardNormal",
    "trelm_BillboardTangent", "trelm_BillboardCameraParams", "trelm_ProbeVolumeMin", "trelm_ProbeVolumeSizeInv",
    "trelm_ProbeVolumeParams", "trelm_StereoEyeIndex", "trelm_LightData", "trelm_LightIndices0", "trelm_LightIndices1",
    "trelm_ReflectionProbeData", "trelm_MotionVectorsParams", "trelm_HalfStereoSeparation",
    };
    // Aliases and array names (an array name stands for its first element).
    const BuiltinParamAlias kBuiltinVectorAliases[] = {
    { "glstate_light0_diffuse", 0 }, { "glstate_light1_diffuse", 1 }, { "glstate_light2_diffuse", 2 },
    { "glstate_light3_diffuse", 3 }, { "glstate_light0_position", 8 }, { "glstate_light1_position", 9 },
    { "glstate_light2_position", 10 }, { "glstate_light3_position", 11 }, { "glstate_light0_spotDirection", 16 },
    { "glstate_light1_spotDirection", 17 }, { "glstate_light2_spotDirection", 18 },
    { "glstate_light3_spotDirection", 19 }, { "glstate_light0_attenuation", 24 }, { "glstate_light1_attenuation", 25 },
    { "glstate_light2_attenuation", 26 }, { "glstate_light3_attenuation", 27 }, { "trelm_LightColor", 0 },
    { "trelm_LightPosition", 8 }, { "trelm_SpotDirection", 16 }, { "trelm_LightAtten", 24 }, { "_ShadowOffsets", 48 },
    { "trelm_ShadowSplitSpheres", 56 }, { "trelm_CameraWorldClipPlanes", 90 }, { "trelm_LightIndices", 116 },
    };
    const char* const kBuiltinMatrixNames[] = {
    "glstate_matrix_projection", "trelm_MatrixV", "trelm_MatrixInvV", "trelm_MatrixVP", "trelm_WorldToCamera",
    "trelm_CameraToWorld", "trelm_WorldToShadow0", "trelm_WorldToShadow1", "trelm_WorldToShadow2",
    "trelm_WorldToShadow3", "trelm_LightmapMatrix", "trelm_Projector", "trelm_ProjectorDistance",
    "trelm_ProjectorClip", "trelm_GUIClipTextureMatrix", "trelm_WorldToLight", "trelm_CameraProjection",
    "trelm_CameraInvProjection", "trelm_ProbeVolumeWorldToObject", "trelm_MatrixPreviousM", "trelm_MatrixPreviousMI",
    };
    // "_World2Shadow", "trelm_World2Shadow" and "trelm_WorldToShadow" are array names and land on
    // 6, as do the World2Shadow spellings ending in 0; those ending in 1, 2 and 3 land on 7, 8 and
    // 9.
    const BuiltinParamAlias kBuiltinMatrixAliases[] = {
    { "_World2Shadow", 6 }, { "_World2Shadow0", 6 }, { "_World2Shadow1", 7 }, { "_World2Shadow2", 8 },
    { "_World2Shadow3", 9 }, { "trelm_World2Shadow", 6 }, { "trelm_World2Shadow0", 6 }, { "trelm_World2Shadow1", 7 },
    { "trelm_World2Shadow2", 8 }, { "trelm_World2Shadow3", 9 }, { "_WorldToCamera", 4 }, { "_CameraToWorld", 5 },
    { "_GUIClipTextureMatrix", 14 }, { "_LightMatrix0", 15 }, { "_Projector", 11 }, { "_ProjectorDistance", 12 },
    { "_ProjectorClip", 13 }, { "trelm_WorldToShadow", 6 },
    };
    // Both spellings of a colour have entries of their own instead of an alias: "gray" is 3 and
    // "grey" is 4, so code that treats them alike must handle both positions.
    const char* const kBuiltinTextureNames[] = {
    "white", "black", "red", "gray", "grey", "linearGray", "linearGrey", "grayscaleRamp", "greyscaleRamp", "bump",
    "blackCube", "lightmap", "trelm_Lightmap", "trelm_LightmapInd", "trelm_ShadowMask", "trelm_DynamicLightmap",
    "trelm_DynamicDirectionality", "trelm_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D",
    "trelm_RandomRotation16", "trelm_NHxRoughness", "trelm_SpecCube0", "trelm_SpecCube1", "trelm_ProbeVolumeSH",
    };

    // These tie the tables to the counts in the header, which bound both the search and the range
    // checks. They compare sizes only, so the order of the names has to be kept by hand.
    static_assert(sizeof(kBuiltinVectorNames) / sizeof(kBuiltinVectorNames[0]) == kBuiltinVectorParamCount, "121 vectors");
    static_assert(sizeof(kBuiltinMatrixNames) / sizeof(kBuiltinMatrixNames[0]) == kBuiltinMatrixParamCount, "21 matrices");
    static_assert(sizeof(kBuiltinTextureNames) / sizeof(kBuiltinTextureNames[0]) == kBuiltinTextureParamCount, "25 textures");

    // Linear search with exact, case-sensitive comparison; name must be a null-terminated string.
    // position is written only on a match, so a default set by the caller survives a miss.
    bool FindBuiltinParam(const char* name, const char* const* primary, int primaryCount, const BuiltinParamAlias* aliases,
                          size_t aliasCount, int& position)
    {
        // Primary names win over aliases, and the first match ends the search.
        for (int i = 0; i < primaryCount; ++i)
            if (strcmp(primary[i], name) == 0)
            {
                position = i;
                return true;
            }
        for (size_t i = 0; i < aliasCount; ++i)
            if (strcmp(aliases[i].name, name) == 0)
            {
                // The stored position is returned, not the alias's own row: "_LightMatrix0" sits
                // in row 13 of its table, counted from 0, but gives 15.
                position = aliases[i].position;
                return true;
            }
        return false;
    }
}

// "trelm_LightColor0" and the array name "trelm_LightColor" both give 0, whereas "_LightColor0" is
// a primary name of its own at 35.
bool GetBuiltinVectorParamIndex(const char* name, int& position)
{
    return FindBuiltinParam(name, kBuiltinVectorNames, kBuiltinVectorParamCount, kBuiltinVectorAliases,
                            sizeof(kBuiltinVectorAliases) / sizeof(kBuiltinVectorAliases[0]), position);
}

bool GetBuiltinMatrixParamIndex(const char* name, int& position)
{
    return FindBuiltinParam(name, kBuiltinMatrixNames, kBuiltinMatrixParamCount, kBuiltinMatrixAliases,
                            sizeof(kBuiltinMatrixAliases) / sizeof(kBuiltinMatrixAliases[0]), position);
}

bool GetBuiltinTextureParamIndex(const char* name, int& position)
{
    // Textures have no alias table: with a count of 0 the second loop never reads the null
    // pointer.
    return FindBuiltinParam(name, kBuiltinTextureNames, kBuiltinTextureParamCount, nullptr, 0, position);
}

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed. Positions 0 to 120 have names; -1 and 121 give the placeholder, which is itself no name
// in the tables.
const char* GetBuiltinVectorParamName(int position)
{
    return position >= 0 && position < kBuiltinVectorParamCount ? kBuiltinVectorNames[position] : "<noninit>";
}

const char* GetBuiltinMatrixParamName(int position)
{
    return position >= 0 && position < kBuiltinMatrixParamCount ? kBuiltinMatrixNames[position] : "<noninit>";
}

const char* GetBuiltinTextureParamName(int position)
{
    return position >= 0 && position < kBuiltinTextureParamCount ? kBuiltinTextureNames[position] : "<noninit>";
}
