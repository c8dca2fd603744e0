#pragma once
// MeshCombiner: many mesh instances (a submesh of a mesh, placed by a matrix, with lightmap
// scale-offsets) merged into one target mesh on the CPU copies of the meshes: the union of the
// instances' channels, optionally in one common space, and one merged submesh or one submesh per
// instance. Sources and target must allow read access. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // Its channels replace the mesh's where it has them; the same vertex count.
    Mesh* vertexStreamMesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // (scale x, scale y, offset x, offset y) of the second texture coordinates.
    Vector4f lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // The same for the third.
    Vector4f realtimeLightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // Carried along; the index pass always rebases.
    int32_t vertexOffset = 0;
};

namespace MeshCombiner
{
// Inputs that cannot be combined are skipped with a warning; a target without read access or
// among the inputs is an error that leaves it unchanged.
void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes, bool useMatrices);
}
