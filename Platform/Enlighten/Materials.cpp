/*
 * Keeps the colour of each surface point, filled from textures and, for emission, overridden by
 * per-material colours that can change at run time. Sizes come from the Calc functions and the
 * caller supplies the memory, in which each object is a header followed directly by its array. A
 * material is first marked dynamic, then given a colour, and the colour reaches the points only
 * when the emissive buffer is next filled or updated. Point, material and texel indices come from
 * loaded data, so small helpers check them before use. Fills and updates raise the buffer's
 * version so that readers can notice a change.
 */
#include "Platform/Enlighten/Materials.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"

#include <cstring>

namespace Enlighten
{
    namespace
    {
        constexpr uint32_t kAlbedoKind = 1;
        constexpr uint32_t kEmissiveKind = 2;
        constexpr uint32_t kDynamic = 1;

        // One per material, in the order of the material keys. The emission has an effect only
        // while kDynamic is set in the flags.
        struct MaterialState
        {
            uint32_t flags;
            uint32_t reserved[3];
            Rgba emission;
        };

        // Counts whole records only: 100 bytes hold three 32-byte points. A null workspace or one
        // without data counts as empty.
        int32_t PointCount(const InputWorkspace* workspace)
        {
            return workspace && workspace->m_Points.m_DataStart ? workspace->m_Points.m_Length / int32_t(sizeof(InputPoint)) : 0;
        }

        // Does not check for null; call it only once PointCount has returned more than 0.
        const InputPoint* Points(const InputWorkspace* workspace)
        {
            return static_cast<const InputPoint*>(workspace->m_Points.m_DataStart);
        }

        uint32_t MaterialCount(const ClusterAlbedoWorkspaceMaterialData* materials)
        {
            return materials && materials->m_MaterialKeys.m_DataStart ? uint32_t(materials->m_MaterialKeys.m_Length) / sizeof(MaterialKey) : 0;
        }

        // The point's material index, or ~0u when the data has none for it.
        uint32_t MaterialOf(const ClusterAlbedoWorkspaceMaterialData* materials, uint32_t point)
        {
            // The entry has to lie wholly inside the block: 12 bytes cover points 0 to 2, and
            // point 3 would need 16.
            if (!materials || !materials->m_PointMaterials.m_DataStart || (point + 1) * 4ull > uint64_t(materials->m_PointMaterials.m_Length))
                return ~0u;
            const uint32_t index = static_cast<const uint32_t*>(materials->m_PointMaterials.m_DataStart)[point];
            // An index beyond the key table is treated as no material, so a result other than ~0u
            // can index the states of a compatible workspace.
            return index < MaterialCount(materials) ? index : ~0u;
        }
    }

    // The header of a single allocation. The states follow it directly, so the object must stay in
    // memory sized by CalcDynamicMaterialWorkspaceSize and cannot be copied by value.
    struct DynamicMaterialWorkspace
    {
        uint32_t materialCount;
        uint32_t reserved[3];
        MaterialState* States() { return reinterpret_cast<MaterialState*>(this + 1); }
        const MaterialState* States() const { return reinterpret_cast<const MaterialState*>(this + 1); }
    };
    static_assert(sizeof(DynamicMaterialWorkspace) == 16, "header");

    namespace
    {
        // The colours begin right after the header, the same layout that SurfaceBufferSize
        // measures and GetPointColours reads.
        PointColour* Colours(SurfaceBufferHeader& header) { return reinterpret_cast<PointColour*>(&header + 1); }

        uint32_t SurfaceBufferSize(const InputWorkspace* workspace)
        {
            const int32_t count = PointCount(workspace);
            return count > 0 ? uint32_t(sizeof(SurfaceBufferHeader) + size_t(count) * sizeof(PointColour)) : 0;
        }

        // Expects memory of at least SurfaceBufferSize bytes and takes no ownership of it. Returns
        // null when there is no memory or no points, in which case the size was 0 as well.
        SurfaceBufferHeader* CreateSurfaceBuffer(const InputWorkspace* workspace, void* memory, uint32_t kind)
        {
            const int32_t count = PointCount(workspace);
            if (!memory || count <= 0)
                return nullptr;
            SurfaceBufferHeader* header = static_cast<SurfaceBufferHeader*>(memory);
            header->kind = kind;
            header->pointCount = uint32_t(count);
            header->version = 0;
            header->reserved = 0;
            PointColour* colours = Colours(*header);
            // Each point's texel index is stored beside its colour, so later fills need only the
            // buffer and an image, not the input workspace.
            for (int32_t i = 0; i < count; ++i)
                colours[i] = PointColour {{0.0f, 0.0f, 0.0f}, Points(workspace)[i].albedoTexel};
            return header;
        }

        // Rows may be longer than their texels, to allow for padding, but not shorter: a width of
        // 2 at 8 bytes per texel needs at least 16 row bytes.
        bool ValidImage(const TextureImage& image, int32_t bytesPerTexel)
        {
            return image.data && image.width > 0 && image.height > 0 && image.rowBytes >= image.width * bytesPerTexel;
        }

        // Needs an image that passed ValidImage, since a width of 0 would divide by zero. The
        // index is split by this image's width: texel 3 of a 2-wide image is x 1, y 1. An image of
        // another width than the one the indices were made for would therefore give other texels.
        // Returns null past the last row.
        const uint8_t* TexelAt(const TextureImage& image, uint32_t texel, int32_t bytesPerTexel)
        {
            const uint32_t x = texel % uint32_t(image.width), y = texel / uint32_t(image.width);
            if (y >= uint32_t(image.height))
                return nullptr;
            return static_cast<const uint8_t*>(image.data) + size_t(y) * size_t(image.rowBytes) + size_t(x) * size_t(bytesPerTexel);
        }

        // Both a null filter and the all-ones GUID accept every key.
        bool Matches(const Geo::GeoGuid& key, const Geo::GeoGuid* filter)
        {
            return !filter || (filter->A == ~0ull && filter->B == ~0ull) || *filter == key;
        }

        // Writes the indices of the matching materials into lookup; returns their number.
        uint32_t FindMaterials(const ClusterAlbedoWorkspaceMaterialData* materials, const Geo::GeoGuid& material, const Geo::GeoGuid* instance,
                               const Geo::GeoGuid* mesh, uint32_t* lookup)
        {
            // The material has to be equal; only instance and mesh take wildcards, so one material
            // can match several keys. lookup needs room for every material, as all of them may
            // match.
            const MaterialKey* keys = static_cast<const MaterialKey*>(materials->m_MaterialKeys.m_DataStart);
            uint32_t found = 0;
            for (uint32_t i = 0; i < MaterialCount(materials); ++i)
                if (keys[i].material == material && Matches(keys[i].instance, instance) && Matches(keys[i].mesh, mesh))
                    lookup[found++] = i;
            return found;
        }

        // Compares counts only, not identity. That is enough to keep indices from MaterialOf and
        // FindMaterials inside the workspace's states.
        bool Compatible(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials)
        {
            return workspace && materials && workspace->materialCount == MaterialCount(materials);
        }

        // Replaces the colours of points with a dynamic material and leaves the rest as they were.
        // It assigns and does not add, so repeating it gives the same colours.
        void ApplyDynamicEmission(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, SurfaceBufferHeader& header)
        {
            PointColour* colours = Colours(header);
            for (uint32_t i = 0; i < header.pointCount; ++i)
            {
                const uint32_t material = MaterialOf(materials, i);
                if (material == ~0u || !(workspace->States()[material].flags & kDynamic))
                    continue;
                const Rgba& c = workspace->States()[material].emission;
                colours[i].rgb[0] = c.r;
                colours[i].rgb[1] = c.g;
                colours[i].rgb[2] = c.b;
            }
        }
    }

    uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace) { return SurfaceBufferSize(workspace); }
    uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace) { return SurfaceBufferSize(workspace); }

    AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
    {
        return reinterpret_cast<AlbedoBuffer*>(CreateSurfaceBuffer(workspace, memory, kAlbedoKind));
    }

    EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
    {
        return reinterpret_cast<EmissiveBuffer*>(CreateSurfaceBuffer(workspace, memory, kEmissiveKind));
    }

    uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials)
    {
        // With no materials this is still the 16-byte header, so an empty set gets a valid
        // workspace; only null data gives 0.
        return materials ? uint32_t(sizeof(DynamicMaterialWorkspace) + MaterialCount(materials) * sizeof(MaterialState)) : 0;
    }

    DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materials, void* memory)
    {
        if (!materials || !memory)
            return nullptr;
        DynamicMaterialWorkspace* workspace = static_cast<DynamicMaterialWorkspace*>(memory);
        // Clearing the states means that no material starts out dynamic and that every emission
        // starts at black.
        memset(workspace, 0, CalcDynamicMaterialWorkspaceSize(materials));
        workspace->materialCount = MaterialCount(materials);
        return workspace;
    }

    // The size of an output texture at a mip level given by shift. On failure width and height are
    // left untouched.
    bool GetTextureSize(const RadSystemCore* core, int shift, int32_t& width, int32_t& height)
    {
        // The output size is trusted only as far as the core's texel weights cover it (their
        // length was bounded by the file), so no caller sizes memory by an unchecked value.
        if (!core || shift < 0 || shift > 30 || core->m_OutputWidth < 0 || core->m_OutputHeight < 0)
            return false;
        // Multiplied in 64 bits, since two large 32-bit sizes would overflow.
        const int64_t texels = int64_t(core->m_OutputWidth) * int64_t(core->m_OutputHeight);
        // One weight record per texel, exactly: 16 × 8 needs 128 records, or 4096 bytes.
        if (!core->m_TexelWeights.m_DataStart || core->m_TexelWeights.m_Length / int32_t(sizeof(TexelWeights)) != texels)
            return false;
        // Each shift halves and rounds down: 16 × 8 at shift 1 gives 8 × 4. A side can reach 0
        // with the call still returning true, so callers have to expect that.
        width = core->m_OutputWidth >> shift;
        height = core->m_OutputHeight >> shift;
        return true;
    }

    uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials)
    {
        const uint32_t count = MaterialCount(materials);
        // One index per material, the most a search can write. At least one entry is asked for
        // even without materials, because the functions that take the lookup reject a null
        // pointer.
        return (count ? count : 1) * uint32_t(sizeof(uint32_t));
    }

    // Marks every matching material and returns whether there was one. A newly marked material
    // keeps its black emission until a colour is set, so an update before then turns its points
    // black.
    bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                                             const Geo::GeoGuid& material, const Geo::GeoGuid* instance, const Geo::GeoGuid* mesh, void* lookupWorkspace)
    {
        if (!Compatible(workspace, materials) || !lookupWorkspace)
            return false;
        uint32_t* lookup = static_cast<uint32_t*>(lookupWorkspace);
        const uint32_t found = FindMaterials(materials, material, instance, mesh, lookup);
        for (uint32_t i = 0; i < found; ++i)
            workspace->States()[lookup[i]].flags |= kDynamic;
        return found > 0;
    }

    // Stores the colour in the workspace only; UpdateEmissiveBuffer carries it to the points.
    // Matching materials that are not dynamic are skipped, and if no others match the result is
    // false.
    bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, const Geo::GeoGuid& material,
                                   const Geo::GeoGuid* instance, const Geo::GeoGuid* mesh, const Rgba& colour, void* lookupWorkspace)
    {
        if (!Compatible(workspace, materials) || !lookupWorkspace)
            return false;
        uint32_t* lookup = static_cast<uint32_t*>(lookupWorkspace);
        const uint32_t found = FindMaterials(materials, material, instance, mesh, lookup);
        uint32_t set = 0;
        for (uint32_t i = 0; i < found; ++i)
            if (workspace->States()[lookup[i]].flags & kDynamic)
            {
                workspace->States()[lookup[i]].emission = colour;
                ++set;
            }
        return set > 0;
    }

    bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                                           const TextureImage& image, float scale, AlbedoBuffer* buffer)
    {
        // The workspace and materials are checked for agreement but add nothing to albedo. The
        // image has four bytes per texel, of which the first three are read.
        if (!buffer || !Compatible(workspace, materials) || !ValidImage(image, 4))
            return false;
        PointColour* colours = Colours(buffer->header);
        for (uint32_t i = 0; i < buffer->header.pointCount; ++i)
        {
            const uint8_t* texel = TexelAt(image, colours[i].texel, 4);
            // A byte of 255 becomes scale itself. Points whose texel lies outside the image turn
            // black and do not keep their old colour.
            for (int c = 0; c < 3; ++c)
                colours[i].rgb[c] = texel ? float(texel[c]) / 255.0f * scale : 0.0f;
        }
        ++buffer->header.version;
        return true;
    }

    bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                                             const TextureImage& image, float scale, EmissiveBuffer* buffer)
    {
        if (!buffer || !Compatible(workspace, materials) || !ValidImage(image, 8))
            return false;
        PointColour* colours = Colours(buffer->header);
        for (uint32_t i = 0; i < buffer->header.pointCount; ++i)
        {
            const uint8_t* texel = TexelAt(image, colours[i].texel, 8);
            for (int c = 0; c < 3; ++c)
            {
                // Stays 0 when the point has no texel, which converts to black. memcpy reads the
                // half without requiring an aligned image.
                uint16_t half = 0;
                if (texel)
                    memcpy(&half, texel + 2 * c, 2);
                colours[i].rgb[c] = HalfToFloat(half) * scale;
            }
        }
        // Has to follow the texture loop, which writes every point and would otherwise overwrite
        // the dynamic colours.
        ApplyDynamicEmission(workspace, materials, buffer->header);
        ++buffer->header.version;
        return true;
    }

    bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, AlbedoBuffer* buffer)
    {
        // Albedo has no dynamic part in this kit: the buffer only counts as changed.
        if (!buffer || !Compatible(workspace, materials))
            return false;
        ++buffer->header.version;
        return true;
    }

    // Rewrites only points with dynamic materials; the others keep what the last texture fill gave
    // them, so the image is not needed again. The version rises even if no colour changed.
    bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials, EmissiveBuffer* buffer)
    {
        if (!buffer || !Compatible(workspace, materials))
            return false;
        ApplyDynamicEmission(workspace, materials, buffer->header);
        ++buffer->header.version;
        return true;
    }

    // Points into the buffer's own memory, with header.pointCount entries, and is valid only as
    // long as that memory.
    const PointColour* GetPointColours(const SurfaceBufferHeader& header)
    {
        return reinterpret_cast<const PointColour*>(&header + 1);
    }

    int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
    {
        return PointCount(workspace);
    }

    namespace
    {
        bool DebugPointAt(const DataBlock& block, int32_t index, DebugPoint& point)
        {
            // Widened to 64 bits before multiplying, so a large index cannot wrap past the check.
            // Index 2 needs 72 bytes. On failure point is not written.
            if (!block.m_DataStart || index < 0 || (uint64_t(index) + 1) * sizeof(DebugPoint) > uint64_t(block.m_Length))
                return false;
            memcpy(&point, static_cast<const uint8_t*>(block.m_DataStart) + size_t(index) * sizeof(DebugPoint), sizeof(point));
            return true;
        }
    }

    bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, DebugPoint& point)
    {
        return workspace && DebugPointAt(workspace->m_DebugPoints, index, point);
    }

    bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int32_t index, const float* inputLighting, DebugPoint& point, Rgba& lighting)
    {
        // inputLighting carries no length, so the index is limited by the point count and the
        // caller must supply four floats for each point. Negative indices are refused in
        // DebugPointAt, before the lighting is read.
        if (!workspace || !inputLighting || index >= PointCount(workspace) || !DebugPointAt(workspace->m_LitDebugPoints, index, point))
            return false;
        const float* l = inputLighting + size_t(index) * 4;
        lighting = Rgba {l[0], l[1], l[2], l[3]};
        return true;
    }

    // Widens a half to a float by rebuilding its bits. Every half value has an exact float, so
    // nothing is rounded.
    float HalfToFloat(uint16_t half)
    {
        const uint32_t sign = uint32_t(half & 0x8000) << 16;
        uint32_t exponent = (half >> 10) & 0x1f;
        uint32_t mantissa = half & 0x3ff;
        uint32_t bits;
        // Infinity and NaN keep an all-ones exponent; the mantissa bits are carried over, so a NaN
        // stays a NaN.
        if (exponent == 0x1f)
            bits = sign | 0x7f800000u | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa == 0)
            bits = sign;
        else
        {
            // Subnormal: normalise.
            exponent = 113;
            // Shifts until the leading one reaches the implicit bit, lowering the exponent each
            // time. The smallest half, 0x0001, takes ten shifts to exponent 103, which is 2^-24.
            // Zero was handled above; here it would loop forever.
            while (!(mantissa & 0x400))
            {
                mantissa <<= 1;
                --exponent;
            }
            // The leading one is masked off, because a normal float implies it.
            bits = sign | (exponent << 23) | ((mantissa & 0x3ff) << 13);
        }
        float value;
        memcpy(&value, &bits, 4);
        return value;
    }
}
