#pragma once
// Surface colours of a system's points. The engine renders a system's albedo (RGBA8) and
// emission (RGBA half float) images at the albedo texture size (the output size halved) and
// hands them here; the albedo and emissive buffers hold one colour per input point, sampled at
// the point's albedo texel. Materials marked dynamic take their emission from the dynamic
// material workspace instead of the image. Buffers and workspaces are built in memory the
// caller allocates at the sizes asked for first. A size of 0 means the input was unusable.

#include "Platform/Enlighten/GeoCore.h"

namespace Enlighten
{
    struct InputWorkspace;
    struct RadSystemCore;
    struct ClusterAlbedoWorkspaceMaterialData;
    struct DebugPoint;

    struct Rgba { float r, g, b, a; };

    // Per point: the linear colour and the albedo texel it came from.
    struct PointColour
    {
        float rgb[3];
        uint32_t texel;
    };

    struct SurfaceBufferHeader
    {
        uint32_t kind;          // 1 albedo, 2 emissive
        uint32_t pointCount;
        uint32_t version;       // bumped on every change, so systems see new colours
        uint32_t reserved;
    };
    struct AlbedoBuffer { SurfaceBufferHeader header; };
    struct EmissiveBuffer { SurfaceBufferHeader header; };
    struct DynamicMaterialWorkspace;

    // An image the engine rendered: rowBytes per row, 4 bytes (RGBA8) or 8 bytes (RGBA half)
    // per texel.
    struct TextureImage
    {
        const void* data;
        int32_t width;
        int32_t height;
        int32_t rowBytes;
    };

    uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
    AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
    uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
    EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
    uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials);
    DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materials, void* memory);
    // The output size shifted right by shift (the albedo image size for shift 1); false for a
    // core whose texel weights do not cover its output.
    bool GetTextureSize(const RadSystemCore* core, int shift, int32_t& width, int32_t& height);
    uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials);

    // The materials matching (material, instance, mesh); an all-ones instance or mesh matches
    // any. lookupWorkspace has CalcMaterialGuidsLookupWorkspaceSize bytes. False when none match.
    bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                                             const Geo::GeoGuid& material, const Geo::GeoGuid* instance, const Geo::GeoGuid* mesh, void* lookupWorkspace);
    bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, const Geo::GeoGuid& material,
                                   const Geo::GeoGuid* instance, const Geo::GeoGuid* mesh, const Rgba& colour, void* lookupWorkspace);

    // Each point's colour from the image at its texel, times scale (RGBA8 as value / 255).
    bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                                           const TextureImage& image, float scale, AlbedoBuffer* buffer);
    // As above from a half-float image; points of dynamic materials take the material's colour.
    bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                                             const TextureImage& image, float scale, EmissiveBuffer* buffer);
    // Apply the dynamic materials' current values to the buffers and mark them changed.
    bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, AlbedoBuffer* buffer);
    bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, EmissiveBuffer* buffer);

    const PointColour* GetPointColours(const SurfaceBufferHeader& header);

    // Input-workspace points (debug views). index in [0, count); false outside.
    int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
    bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, DebugPoint& point);
    // The point with its input lighting (the system's per-point direct light, 4 floats a point).
    bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int32_t index, const float* inputLighting, DebugPoint& point, Rgba& lighting);

    float HalfToFloat(uint16_t half);
}
