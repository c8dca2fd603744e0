#pragma once
// What the engine holds of one real-time GI system (RadiosityData) and of one probe set
// (ProbeSetData), read from their GI data files. Plain records: cleared before use, freed by
// Destroy. Kit objects and buffers live in the kit's allocator, the chart mask in GI memory.
// Main thread.

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ChartMask;
namespace Geo { class GeoRGBXTexture; class IGeoStream; }
namespace Enlighten
{
    struct InputWorkspace;
    struct RadSystemCore;
    struct RadProbeSetCore;
    struct ClusterAlbedoWorkspaceMaterialData;
    struct DynamicMaterialWorkspace;
    struct AlbedoBuffer;
    struct EmissiveBuffer;
}

struct RadiosityData
{
    Enlighten::InputWorkspace* m_InputWorkspace;
    void* m_VisibilityData;
    Enlighten::RadSystemCore* m_SystemCore;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* m_MaterialData;
    Geo::GeoRGBXTexture* m_RGBXTexture;
    ChartMask* m_ChartMask;
    Hash128 m_SystemHash;
    // Created together on first use of any of the five getters below.
    uint8_t* m_AlbedoTextureData;       // width × height × 4 (RGBA8)
    uint8_t* m_EmissionTextureData;     // width × height × 8 (RGBA half)
    Enlighten::DynamicMaterialWorkspace* m_DynamicMaterialWorkspace;
    Enlighten::AlbedoBuffer* m_AlbedoBuffer;
    Enlighten::EmissiveBuffer* m_EmissiveBuffer;

    void Clear();
    // Frees everything the record owns; all fields become null.
    void Destroy();

    // Null when the system core, material data or input workspace is missing, or a member
    // cannot be made (then none of the five is kept).
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissionTextureData();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    // The output size halved; false without a system core.
    bool GetAlbedoTextureSize(int32_t& width, int32_t& height) const;

private:
    bool CreateLazyMembers();
    void DestroyLazyMembers();
};

// A probe position as the kit stores it (its fourth float is the kit's).
struct ProbeSetPosition
{
    float x, y, z, w;
};

struct ProbeSetPositions
{
    dynamic_array<ProbeSetPosition> m_Positions;

    // In the kit's allocator ("ProbeSetPositions"); null when it refuses.
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* positions);
    // A uint32 count, then count records of 16 bytes; a count the stream cannot hold fails
    // before anything is allocated.
    bool Read(Geo::IGeoStream& stream);

private:
    ProbeSetPositions();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* m_ProbeSetCore;
    ProbeSetPositions* m_Positions;
    Hash128 m_ProbeSetHash;

    void Clear();
    void Destroy();
};
