#pragma once
// CompressedMesh: a mesh's geometry stored quantised in packed bit vectors instead of raw
// vertex and index bytes ("CompressedMesh"), and the bit sizes of each compression level.
// Compressing a mesh into it and decompressing it back belong to the mesh.

#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <cstdint>

class CompressedMesh
{
public:
    CompressedMesh();

    PackedFloatVector m_Vertices;     // positions, 3 per vertex
    PackedFloatVector m_UV;           // every texture coordinate channel, one after another
    PackedFloatVector m_Normals;      // x and y of each normal
    PackedFloatVector m_Tangents;     // x and y of each tangent
    PackedIntVector m_Weights;        // skin weights in 31ths
    PackedIntVector m_NormalSigns;    // one sign bit per normal (z)
    PackedIntVector m_TangentSigns;   // two sign bits per tangent (z, then w)
    PackedFloatVector m_FloatColors;  // 4 per vertex
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;      // the index buffer
    // Four bits per texture coordinate channel i at bits 4i..4i+3: bit 2 present, bits 0-1
    // the dimension - 1.
    uint32_t m_UVInfo;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Bits per value of one compression level ("m_MeshCompression"); all 0 for level 0 (off) and
// for levels past the table.
struct MeshCompressionBitSizes
{
    int positions;
    int normals;  // normals and tangents
    int uvs;
    int colors;
};
MeshCompressionBitSizes GetMeshCompressionBitSizes(int level);
