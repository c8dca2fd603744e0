/*
 * Passes every field of the compressed mesh through one Transfer template, shared by all the
 * transfer types instantiated below, and maps a compression level to its bit sizes.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include "Runtime/Serialize/SerializeTransfer.h"

CompressedMesh::CompressedMesh() : m_UVInfo(0) {}

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_FloatColors, "m_FloatColors");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}
// The template's body is visible only in this source file, so a transfer type used elsewhere needs
// its instantiation here or the link fails.
template void CompressedMesh::Transfer(BinaryStreamWrite&);
template void CompressedMesh::Transfer(BinaryStreamRead&);
template void CompressedMesh::Transfer(PPtrRemapper&);
template void CompressedMesh::Transfer(TypeTreeBuilder&);
template void CompressedMesh::Transfer(SafeBinaryRead&);

MeshCompressionBitSizes GetMeshCompressionBitSizes(int level)
{
    static const MeshCompressionBitSizes kLevels[4] = {
        { 0, 0, 0, 0 },
        { 20, 10, 16, 8 },
        { 16, 8, 10, 6 },
        { 10, 6, 8, 4 },
    };
    // Both bounds are tested before the table is read: level 2 gives 16-bit positions, while -1
    // and 4 fall back to the all-zero row.
    return level >= 0 && level < 4 ? kLevels[level] : kLevels[0];
}
