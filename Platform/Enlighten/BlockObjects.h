#pragma once
// The kit's precomputed data objects and their files. Each file is a header (magic 0xAD105174,
// version), a fixed part, then data blocks: int16 id, int16 flags, int32 length, that many
// bytes. In memory an object is its fixed part followed by its blocks, each block's data in its
// own 16-byte aligned kit allocation (none for a length of 0 or less). Optional blocks are kept
// only when their mask bit is in the reader's load mask; the others are skipped by position.
//
// What the fixed parts and blocks hold (KitData.h has the records):
//   input workspace (17):  GUID | points (InputPoint) | mask 2 debug points, mask 8 lit debug
//                          points (DebugPoint), mask 16 nothing
//   system core (37):      GUID, core word, output width, height, point count | texel weights
//                          (TexelWeights) | mask 8 nothing, mask 4 per-point albedo texels
//                          (uint32), mask 1 nothing
//   probe-set core (40):   GUID, probe count | mask 1 probe entry offsets and entries, mask 8
//                          the GUIDs of the systems the entries name, masks 2, 4, 16 nothing
//   material data (12):    GUID | per-point material indices (uint32) | material keys
//                          (MaterialKey)
//
// Readers report through the kit's report and answer null on a wrong magic (reported), another
// version (silent), a stored length beyond what the stream holds, or a stream that failed.

#include "Platform/Enlighten/GeoCore.h"

namespace Enlighten
{
    constexpr uint32_t kBlockObjectMagic = 0xAD105174u;
    constexpr uint32_t kInputWorkspaceVersion = 17;
    constexpr uint32_t kRadSystemCoreVersion = 37;
    constexpr uint32_t kRadProbeSetCoreVersion = 40;
    constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;

    struct DataBlock
    {
        void* m_DataStart;
        int32_t m_Length;
        int16_t m_Id;
        int16_t m_Flags;
    };

    struct InputWorkspace
    {
        Geo::GeoGuid m_SystemId;
        DataBlock m_Points;
        DataBlock m_DebugPoints;      // mask 2
        DataBlock m_LitDebugPoints;   // mask 8
        DataBlock m_Reserved;         // mask 16
    };

    struct RadSystemCore
    {
        Geo::GeoGuid m_SystemId;
        uint8_t m_CoreWord[8];        // copied by the engine's texture updaters, not read here
        int32_t m_OutputWidth;
        int32_t m_OutputHeight;
        int32_t m_PointCount;
        uint8_t m_Reserved[12];
        DataBlock m_TexelWeights;
        DataBlock m_Unused8;          // mask 8
        DataBlock m_AlbedoTexels;     // mask 4
        DataBlock m_Unused1;          // mask 1
    };

    struct RadProbeSetCore
    {
        Geo::GeoGuid m_ProbeSetId;
        int32_t m_ProbeCount;
        uint8_t m_Reserved[172];
        DataBlock m_Entries;          // mask 1
        DataBlock m_Systems;          // mask 8
        DataBlock m_Unused2;          // mask 2
        DataBlock m_Unused4;          // mask 4
        DataBlock m_Unused16;         // mask 16
    };

    struct ClusterAlbedoWorkspaceMaterialData
    {
        Geo::GeoGuid m_SystemId;
        DataBlock m_PointMaterials;
        DataBlock m_MaterialKeys;
    };

    // Load masks: the engine keeps everything but the system core's unused blocks.
    constexpr int32_t kLoadAll = -1;
    constexpr int32_t kRadSystemCoreLoadMask = 4;

    InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, int32_t loadMask);
    RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, int32_t loadMask);
    RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, int32_t loadMask);
    ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
    // The visibility data: an int32 length, then that many bytes (VisibilityHeader first).
    void* ReadVisibilityData(Geo::IGeoStream& stream);

    bool WriteInputWorkspace(Geo::IGeoStream& stream, const InputWorkspace& object);
    bool WriteRadSystemCore(Geo::IGeoStream& stream, const RadSystemCore& object);
    bool WriteRadProbeSetCore(Geo::IGeoStream& stream, const RadProbeSetCore& object);
    bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const ClusterAlbedoWorkspaceMaterialData& object);
    bool WriteVisibilityData(Geo::IGeoStream& stream, const void* data);

    // Free the blocks, then the object. Null does nothing.
    void FreeInputWorkspace(InputWorkspace* object);
    void FreeRadSystemCore(RadSystemCore* object);
    void FreeRadProbeSetCore(RadProbeSetCore* object);
    void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* object);
    void FreeVisibilityData(void* data);

    // A block whose data is a copy of size bytes (for writers and tests); false without memory.
    bool SetBlockData(DataBlock& block, const void* data, int32_t size);
    void FreeBlock(DataBlock& block);
}
