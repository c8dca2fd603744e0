/*
 * Maps the names of built-in shader parameters to positions and back. Lookups by name search
 * sorted tables, built on first use or by InitBuiltinShaderParamNames and shared by all threads
 * through one atomic pointer. Lookups by position read the constant name arrays directly and need
 * no tables. Array sizes come from the built tables too. CleanupBuiltinShaderParamNames frees the
 * tables, and a later name lookup builds them again.
 */
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

namespace
{
    // A second name for a position that already has its main name; looking up by position gives
    // the main name only.
    struct BuiltinParamAlias
    {
        const char* name;
        int position;
    };

    // An array name stands for its first element and gives that position its element count.
    struct BuiltinArrayName
    {
        const char* name;
        int position;
        uint16_t size;
    };

    // The index in this array is the position. Some names also occur in kBuiltinMatrixNames with
    // another position: trelm_MatrixV is 2 here and 1 there, so a position means nothing without
    // its table.
    const char* const kBuiltinPerDrawMatrixNames[] = {
    "trelm_ObjectToWorld", "trelm_WorldToObject", "trelm_MatrixV", "trelm_MatrixInvV", "glstate_matrix_projection",
    "trelm_MatrixVP",
    };
    const BuiltinParamAlias kBuiltinPerDrawMatrixAliases[] = {
    { "_Object2World", 0 }, { "_World2Object", 1 },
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
    // Further names of a position.
    const BuiltinParamAlias kBuiltinVectorAliases[] = {
    { "glstate_light0_diffuse", 0 }, { "glstate_light1_diffuse", 1 }, { "glstate_light2_diffuse", 2 },
    { "glstate_light3_diffuse", 3 }, { "glstate_light0_position", 8 }, { "glstate_light1_position", 9 },
    { "glstate_light2_position", 10 }, { "glstate_light3_position", 11 }, { "glstate_light0_spotDirection", 16 },
    { "glstate_light1_spotDirection", 17 }, { "glstate_light2_spotDirection", 18 },
    { "glstate_light3_spotDirection", 19 }, { "glstate_light0_attenuation", 24 }, { "glstate_light1_attenuation", 25 },
    { "glstate_light2_attenuation", 26 }, { "glstate_light3_attenuation", 27 },
    };
    // Positions here and in the aliases are written out by hand and must follow the order of
    // kBuiltinVectorNames. _ShadowOffsets, 48, 4 covers _ShadowOffsets0 at 48 to _ShadowOffsets3
    // at 51; a name inserted before them would shift those, and the size checks below would not
    // notice.
    const BuiltinArrayName kBuiltinVectorArrays[] = {
    { "trelm_LightColor", 0, 8 }, { "trelm_LightPosition", 8, 8 }, { "trelm_SpotDirection", 16, 8 },
    { "trelm_LightAtten", 24, 8 }, { "_ShadowOffsets", 48, 4 }, { "trelm_ShadowSplitSpheres", 56, 4 },
    { "trelm_CameraWorldClipPlanes", 90, 6 }, { "trelm_LightIndices", 116, 2 },
    };
    const char* const kBuiltinMatrixNames[] = {
    "glstate_matrix_projection", "trelm_MatrixV", "trelm_MatrixInvV", "trelm_MatrixVP", "trelm_WorldToCamera",
    "trelm_CameraToWorld", "trelm_WorldToShadow0", "trelm_WorldToShadow1", "trelm_WorldToShadow2",
    "trelm_WorldToShadow3", "trelm_LightmapMatrix", "trelm_Projector", "trelm_ProjectorDistance",
    "trelm_ProjectorClip", "trelm_GUIClipTextureMatrix", "trelm_WorldToLight", "trelm_CameraProjection",
    "trelm_CameraInvProjection", "trelm_ProbeVolumeWorldToObject", "trelm_MatrixPreviousM", "trelm_MatrixPreviousMI",
    };
    // Older spellings share a position with the current name: _World2Shadow2 and
    // trelm_World2Shadow2 both give 8, the place of trelm_WorldToShadow2.
    const BuiltinParamAlias kBuiltinMatrixAliases[] = {
    { "_World2Shadow", 6 }, { "_World2Shadow0", 6 }, { "_World2Shadow1", 7 }, { "_World2Shadow2", 8 },
    { "_World2Shadow3", 9 }, { "trelm_World2Shadow", 6 }, { "trelm_World2Shadow0", 6 }, { "trelm_World2Shadow1", 7 },
    { "trelm_World2Shadow2", 8 }, { "trelm_World2Shadow3", 9 }, { "_WorldToCamera", 4 }, { "_CameraToWorld", 5 },
    { "_GUIClipTextureMatrix", 14 }, { "_LightMatrix0", 15 }, { "_Projector", 11 }, { "_ProjectorDistance", 12 },
    { "_ProjectorClip", 13 },
    };
    const BuiltinArrayName kBuiltinMatrixArrays[] = {
    { "trelm_WorldToShadow", 6, 4 },
    };
    // Spelling variants are entries of their own here, not aliases: gray is 3 and grey is 4.
    const char* const kBuiltinTextureNames[] = {
    "white", "black", "red", "gray", "grey", "linearGray", "linearGrey", "grayscaleRamp", "greyscaleRamp", "bump",
    "blackCube", "lightmap", "trelm_Lightmap", "trelm_LightmapInd", "trelm_ShadowMask", "trelm_DynamicLightmap",
    "trelm_DynamicDirectionality", "trelm_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D",
    "trelm_RandomRotation16", "trelm_NHxRoughness", "trelm_SpecCube0", "trelm_SpecCube1", "trelm_ProbeVolumeSH",
    };

    // Build reads as many names as the count constant says, so a name array and its constant must
    // change together or the build stops here.
    static_assert(std::size(kBuiltinPerDrawMatrixNames) == kBuiltinPerDrawMatrixCount, "6 per-draw matrices");
    static_assert(std::size(kBuiltinVectorNames) == kBuiltinVectorParamCount, "121 vectors");
    static_assert(std::size(kBuiltinMatrixNames) == kBuiltinMatrixParamCount, "21 matrices");
    static_assert(std::size(kBuiltinTextureNames) == kBuiltinTextureParamCount, "25 textures");

    // The name points at a string literal, so entries can be moved about by the sort without
    // owning any text.
    struct NameEntry
    {
        const char* name;
        int32_t position;
    };

    // One table: every name of it sorted by strcmp, and the element count per position when
    // the table has array names.
    struct NameTable
    {
        dynamic_array<NameEntry> entries{kMemShader};
        // Indexed by position, not by the sorted order of entries; stays empty in tables built
        // without sizes.
        dynamic_array<uint16_t> arraySizes{kMemShader};

        // Passing arrays requires hasSizes, since their counts are written into arraySizes, which
        // has elements only then. Alias and array positions must be below count.
        void Build(const char* const* names, int count, const BuiltinParamAlias* aliases, size_t aliasCount,
                   const BuiltinArrayName* arrays, size_t arrayCount, bool hasSizes)
        {
            // Room for all three kinds of name: 121 + 16 + 8 = 145 for the vectors.
            entries.reserve(count + aliasCount + arrayCount, true);
            for (int i = 0; i < count; ++i)
                entries.push_back(NameEntry{ names[i], i });
            // A plain parameter counts as one element, so 1 is the start value and only array
            // names change it.
            if (hasSizes)
                arraySizes.resize_initialized(count, 1);
            for (size_t i = 0; i < aliasCount; ++i)
                entries.push_back(NameEntry{ aliases[i].name, aliases[i].position });
            for (size_t i = 0; i < arrayCount; ++i)
            {
                entries.push_back(NameEntry{ arrays[i].name, arrays[i].position });
                // Only the first element's position gets the count: trelm_LightColor sets position
                // 0 to 8, and positions 1 to 7 keep 1.
                arraySizes[arrays[i].position] = arrays[i].size;
            }
            // Must use the same order as Find, or its binary search would miss names. Names have
            // to be unique within a table, as equal ones could end up in either order and Find
            // would return whichever came first.
            std::sort(entries.begin(), entries.end(), [](const NameEntry& a, const NameEntry& b) { return strcmp(a.name, b.name) < 0; });
        }

        // Case-sensitive binary search. On a miss, position is left untouched, which the index
        // functions below rely on; it may be null when only the name's presence matters.
        bool Find(const char* name, int* position) const
        {
            const NameEntry* found = std::lower_bound(entries.begin(), entries.end(), name,
                [](const NameEntry& entry, const char* key) { return strcmp(entry.name, key) < 0; });
            // lower_bound gives the first entry not less than the name, which can be a different
            // name or the end, so equality is checked separately.
            if (found == entries.end() || strcmp(found->name, name) != 0)
                return false;
            if (position != nullptr)
                *position = found->position;
            return true;
        }
    };

    struct BuiltinParamNames
    {
        NameTable perDrawMatrices;
        NameTable vectors;
        NameTable matrices;
        NameTable textures;
    };

    // Null until the tables are complete. Readers use this pointer without the lock; s_NamesLock
    // only orders building and cleanup.
    std::atomic<BuiltinParamNames*> s_Names{nullptr};
    SimpleLock s_NamesLock;

    // The usual path is a single atomic load. The acquire pairs with the release store in
    // InitBuiltinShaderParamNames, so a thread that sees the pointer also sees the filled tables.
    const BuiltinParamNames& Names()
    {
        if (BuiltinParamNames* names = s_Names.load(std::memory_order_acquire))
            return *names;
        // Threads arriving together may all get here; the lock lets one build while the others
        // wait and then find the pointer set.
        InitBuiltinShaderParamNames();
        return *s_Names.load(std::memory_order_acquire);
    }

    // N is taken from the array itself, so the bound cannot differ from the table. The sign is
    // tested before the cast, which would turn -1 into a huge index. Outside the range the result
    // is a placeholder text, not null.
    template<size_t N>
    const char* NameAt(const char* const (&names)[N], int position)
    {
        return position >= 0 && static_cast<size_t>(position) < N ? names[position] : "<noninit>";
    }
}

void InitBuiltinShaderParamNames()
{
    s_NamesLock.Lock();
    // Checked again under the lock, as another thread may have built the tables while this one
    // waited; this also makes repeated calls harmless. Relaxed is enough because the lock already
    // orders the access.
    if (s_Names.load(std::memory_order_relaxed) == nullptr)
    {
        BuiltinParamNames* names = TRELM_NEW(BuiltinParamNames, kMemShader)();
        names->perDrawMatrices.Build(kBuiltinPerDrawMatrixNames, kBuiltinPerDrawMatrixCount, kBuiltinPerDrawMatrixAliases,
                                     std::size(kBuiltinPerDrawMatrixAliases), nullptr, 0, false);
        names->vectors.Build(kBuiltinVectorNames, kBuiltinVectorParamCount, kBuiltinVectorAliases, std::size(kBuiltinVectorAliases),
                             kBuiltinVectorArrays, std::size(kBuiltinVectorArrays), true);
        names->matrices.Build(kBuiltinMatrixNames, kBuiltinMatrixParamCount, kBuiltinMatrixAliases, std::size(kBuiltinMatrixAliases),
                              kBuiltinMatrixArrays, std::size(kBuiltinMatrixArrays), true);
        names->textures.Build(kBuiltinTextureNames, kBuiltinTextureParamCount, nullptr, 0, nullptr, 0, false);
        // Stored last: publishing the pointer before the four builds were done would let readers
        // search unsorted or partly filled tables.
        s_Names.store(names, std::memory_order_release);
    }
    s_NamesLock.Unlock();
}

// No lookup may be running at this point, because readers hold no lock and would be left with
// freed tables.
void CleanupBuiltinShaderParamNames()
{
    s_NamesLock.Lock();
    // Taking the pointer out and clearing it in one step under the lock gives the tables a single
    // owner, so the delete can happen after unlocking.
    BuiltinParamNames* names = s_Names.exchange(nullptr, std::memory_order_acq_rel);
    s_NamesLock.Unlock();
    TRELM_DELETE(names, kMemShader);
}

bool FindBuiltinPerDrawMatrix(const char* name, int* position) { return Names().perDrawMatrices.Find(name, position); }
bool FindBuiltinVectorParam(const char* name, int* position) { return Names().vectors.Find(name, position); }
bool FindBuiltinMatrixParam(const char* name, int* position) { return Names().matrices.Find(name, position); }
// Gives -1 for an unknown name, as Find leaves the start value alone. Array and element names can
// agree: trelm_LightColor and trelm_LightColor0 both give 0, while _LightColor0 is a separate
// parameter at 35.
int BuiltinVectorParamIndex(const char* name)
{
    int position = -1;
    FindBuiltinVectorParam(name, &position);
    return position;
}
// As for vectors, -1 means unknown; _LightMatrix0 gives 15, the position of trelm_WorldToLight.
int BuiltinMatrixParamIndex(const char* name)
{
    int position = -1;
    FindBuiltinMatrixParam(name, &position);
    return position;
}
bool FindBuiltinTextureParam(const char* name, int* position) { return Names().textures.Find(name, position); }

// These four work before the tables are built and after cleanup, since they read constant arrays
// only.
const char* GetBuiltinPerDrawMatrixName(int position) { return NameAt(kBuiltinPerDrawMatrixNames, position); }
const char* GetBuiltinVectorParamName(int position) { return NameAt(kBuiltinVectorNames, position); }
const char* GetBuiltinMatrixParamName(int position) { return NameAt(kBuiltinMatrixNames, position); }
const char* GetBuiltinTextureParamName(int position) { return NameAt(kBuiltinTextureNames, position); }

// Gives 0 outside the range, 1 for a plain vector and the element count at an array's first
// position: 48 gives 4, but 49, inside the same array, gives 1. The range is checked first, so a
// bad position does not cause the tables to be built.
uint16_t GetBuiltinVectorArraySize(int position)
{
    return position >= 0 && position < kBuiltinVectorParamCount ? Names().vectors.arraySizes[position] : 0;
}

// Only position 6, the start of trelm_WorldToShadow, has a count above 1, namely 4.
uint16_t GetBuiltinMatrixArraySize(int position)
{
    return position >= 0 && position < kBuiltinMatrixParamCount ? Names().matrices.arraySizes[position] : 0;
}
