/*
 * Builds and copies the data block a mesh shares, and reads single indices out of its raw index
 * bytes. The index format decides whether 2 or 4 bytes make an index. Callers bound their loop
 * with GetReadableIndexCount first, because GetIndex does no range check of its own.
 */
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cstring>

SharedMeshData::SharedMeshData(MemLabelId label)
    : SharedObject(label)
    , indexBuffer(label)
    , subMeshes(label)
    , bindPoses(label)
    , oneBoneCache(label)
    , twoBoneCache(label)
    , fourBoneCache(label)
    , variableBoneCountWeights(label)
{
}

SharedMeshData::SharedMeshData(MemLabelId label, const SharedMeshData& source)
    : SharedMeshData(label)
{
    // The vertex data is copied into a local and swapped in; the other members are assigned
    // directly.
    VertexData copy(source.m_VertexData, source.m_VertexData.GetChannelMask(), kMemVertexData);
    m_VertexData.Swap(copy);
    indexBuffer = source.indexBuffer;
    subMeshes = source.subMeshes;
    bindPoses = source.bindPoses;
    oneBoneCache = source.oneBoneCache;
    twoBoneCache = source.twoBoneCache;
    fourBoneCache = source.fourBoneCache;
    variableBoneCountWeights = source.variableBoneCountWeights;
    indexFormat = source.indexFormat;
}

uint32_t SharedMeshData::GetReadableIndexCount(const SubMesh& subMesh) const
{
    // Without this test the unsigned subtraction below would wrap for a range starting past the
    // end.
    if (subMesh.firstByte >= indexBuffer.size())
        return 0;
    // Rounds down to whole indices: 7 bytes left hold three 16-bit indices.
    const size_t available = (indexBuffer.size() - subMesh.firstByte) / GetIndexSize();
    return available < subMesh.indexCount ? uint32_t(available) : subMesh.indexCount;
}

uint32_t SharedMeshData::GetIndex(const SubMesh& subMesh, uint32_t i) const
{
    const uint8_t* bytes = indexBuffer.data() + subMesh.firstByte + size_t(i) * GetIndexSize();
    if (indexFormat == kIndexFormat32)
    {
        uint32_t value;
        // Copying bytes avoids a misaligned read, since firstByte may be any offset.
        std::memcpy(&value, bytes, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, bytes, 2);
    return value;
}
