/*
 * Manages the memory behind one GI system's record and one probe set's record. A system's loaded
 * parts are set from outside, while its five working buffers are made together on the first getter
 * call and dropped together. Destroy releases the contents but keeps the hash, so an emptied
 * record can still be identified. Probe positions are read from a stream whose count is checked
 * against the bytes left before memory is sized.
 */
#include "Runtime/GI/Enlighten/RadiosityData.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/Materials.h"
#include "Runtime/GI/ChartMask.h"

#include <cstring>
#include <new>

// Overwrites the pointers without freeing them, so a record that owns anything needs Destroy
// instead. A byte-wise clear requires that the struct stays plain data, without virtual functions
// or members that need construction.
void RadiosityData::Clear()
{
    memset(static_cast<void*>(this), 0, sizeof(*this));
}

void RadiosityData::Destroy()
{
    Enlighten::FreeInputWorkspace(m_InputWorkspace);
    Enlighten::FreeVisibilityData(m_VisibilityData);
    Enlighten::FreeRadSystemCore(m_SystemCore);
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(m_MaterialData);
    if (m_RGBXTexture)
        m_RGBXTexture->Release();
    ChartMask::Destroy(m_ChartMask);
    DestroyLazyMembers();
    // Clear zeroes the hash too, so it is saved and put back.
    const Hash128 hash = m_SystemHash;
    Clear();
    m_SystemHash = hash;
}

void RadiosityData::DestroyLazyMembers()
{
    GEO_ALIGNED_FREE(m_DynamicMaterialWorkspace, "dynamicMaterialWorkspaceSize 16");
    GEO_ALIGNED_FREE(m_AlbedoBuffer, "albedoBuffersSize 16");
    GEO_ALIGNED_FREE(m_EmissiveBuffer, "emissiveBuffersSize 16");
    GEO_ALIGNED_FREE(m_AlbedoTextureData, "width * height * sizeA 16");
    GEO_ALIGNED_FREE(m_EmissionTextureData, "width * height * sizeE 16");
    // Nulling the pointers makes the next getter call build the set again and keeps a second call
    // from freeing the same blocks.
    m_DynamicMaterialWorkspace = nullptr;
    m_AlbedoBuffer = nullptr;
    m_EmissiveBuffer = nullptr;
    m_AlbedoTextureData = nullptr;
    m_EmissionTextureData = nullptr;
}

bool RadiosityData::GetAlbedoTextureSize(int32_t& width, int32_t& height) const
{
    return m_SystemCore && Enlighten::GetTextureSize(m_SystemCore, 1, width, height);
}

// All or nothing: returns true only with all five members in place. A failure is not remembered,
// so the next getter call tries again.
bool RadiosityData::CreateLazyMembers()
{
    if (m_DynamicMaterialWorkspace && m_AlbedoBuffer && m_EmissiveBuffer && m_AlbedoTextureData && m_EmissionTextureData)
        return true;
    if (!m_SystemCore || !m_MaterialData || !m_InputWorkspace)
        return false;
    // Removes any partial set first, since the assignments below would otherwise overwrite live
    // pointers.
    DestroyLazyMembers();
    int32_t width = 0, height = 0;
    if (!GetAlbedoTextureSize(width, height))
        return false;

    const uint32_t workspaceSize = Enlighten::CalcDynamicMaterialWorkspaceSize(m_MaterialData);
    void* workspace = workspaceSize ? GEO_ALIGNED_MALLOC(workspaceSize, 16, "dynamicMaterialWorkspaceSize 16") : nullptr;
    m_DynamicMaterialWorkspace = workspace ? Enlighten::CreateDynamicMaterialWorkspace(m_MaterialData, workspace) : nullptr;
    // The Create call builds inside the block passed to it. If it gives null, no member points at
    // the block, so it must be freed here. The two buffers below follow the same pattern.
    if (!m_DynamicMaterialWorkspace)
        GEO_ALIGNED_FREE(workspace, "dynamicMaterialWorkspaceSize 16");

    const uint32_t albedoSize = Enlighten::CalcAlbedoBufferSize(m_InputWorkspace);
    void* albedo = albedoSize ? GEO_ALIGNED_MALLOC(albedoSize, 16, "albedoBuffersSize 16") : nullptr;
    m_AlbedoBuffer = albedo ? Enlighten::CreateAlbedoBuffer(m_InputWorkspace, albedo) : nullptr;
    if (!m_AlbedoBuffer)
        GEO_ALIGNED_FREE(albedo, "albedoBuffersSize 16");

    const uint32_t emissiveSize = Enlighten::CalcEmissiveBufferSize(m_InputWorkspace);
    void* emissive = emissiveSize ? GEO_ALIGNED_MALLOC(emissiveSize, 16, "emissiveBuffersSize 16") : nullptr;
    m_EmissiveBuffer = emissive ? Enlighten::CreateEmissiveBuffer(m_InputWorkspace, emissive) : nullptr;
    if (!m_EmissiveBuffer)
        GEO_ALIGNED_FREE(emissive, "emissiveBuffersSize 16");

    // Widened before multiplying, so the product is not computed in 32 bits. A 64 × 32 texture has
    // 2048 texels: 8192 bytes of albedo and 16384 of emission.
    const size_t texels = size_t(width) * size_t(height);
    // With no texels both pointers stay null and the check at the end fails the whole set.
    if (texels > 0)
    {
        m_AlbedoTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 4, 16, "width * height * sizeA 16"));
        m_EmissionTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 8, 16, "width * height * sizeE 16"));
        if (m_AlbedoTextureData)
            memset(m_AlbedoTextureData, 0, texels * 4);
        if (m_EmissionTextureData)
            memset(m_EmissionTextureData, 0, texels * 8);
    }
    // Failures above are not returned one by one; this single check catches them, and whatever was
    // made is released.
    if (m_DynamicMaterialWorkspace && m_AlbedoBuffer && m_EmissiveBuffer && m_AlbedoTextureData && m_EmissionTextureData)
        return true;
    DestroyLazyMembers();
    return false;
}

// The first call to any getter may allocate all five members. The record keeps ownership, and the
// pointers last until Destroy.
uint8_t* RadiosityData::GetAlbedoTextureData() { return CreateLazyMembers() ? m_AlbedoTextureData : nullptr; }
uint8_t* RadiosityData::GetEmissionTextureData() { return CreateLazyMembers() ? m_EmissionTextureData : nullptr; }
Enlighten::AlbedoBuffer* RadiosityData::GetAlbedoBuffer() { return CreateLazyMembers() ? m_AlbedoBuffer : nullptr; }
Enlighten::EmissiveBuffer* RadiosityData::GetEmissiveBuffer() { return CreateLazyMembers() ? m_EmissiveBuffer : nullptr; }
Enlighten::DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace() { return CreateLazyMembers() ? m_DynamicMaterialWorkspace : nullptr; }

ProbeSetPositions::ProbeSetPositions() : m_Positions(kMemDynamicArray)
{
}

ProbeSetPositions* ProbeSetPositions::Create()
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(ProbeSetPositions), 16, "ProbeSetPositions");
    // Placement new on kit memory, so plain delete must not be used; Destroy runs the destructor,
    // which frees the array, and then returns the block.
    return memory ? new (memory) ProbeSetPositions() : nullptr;
}

void ProbeSetPositions::Destroy(ProbeSetPositions* positions)
{
    if (!positions)
        return;
    positions->~ProbeSetPositions();
    GEO_ALIGNED_FREE(positions, "ProbeSetPositions");
}

bool ProbeSetPositions::Read(Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    if (stream.Read(&count, sizeof(count), 1) != 1)
        return false;
    // Multiplied in 64 bits: a count of 0x10000000 needs 2^32 bytes, which would wrap to 0 in 32
    // bits and pass.
    if (uint64_t(count) * sizeof(ProbeSetPosition) > stream.BytesLeft())
        return false;
    m_Positions.resize_uninitialized(count, true);
    // Catches a resize that did not reach the requested size, before the read writes into the
    // array.
    if (m_Positions.size() != count)
        return false;
    // A count of zero succeeds with an empty array. After a short read the array still has count
    // entries, so its contents count only when this returns true.
    return count == 0 || stream.Read(m_Positions.data(), sizeof(ProbeSetPosition), count) == count;
}

void ProbeSetData::Clear()
{
    m_ProbeSetCore = nullptr;
    m_Positions = nullptr;
    m_ProbeSetHash.Reset();
}

// The hash is left alone, unlike in Clear.
void ProbeSetData::Destroy()
{
    Enlighten::FreeRadProbeSetCore(m_ProbeSetCore);
    ProbeSetPositions::Destroy(m_Positions);
    m_ProbeSetCore = nullptr;
    m_Positions = nullptr;
}
