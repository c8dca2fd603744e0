#pragma once
// A skinned shape source's pose at acquisition, applied to the vertices the mesh samplers fetch:
// the renderer's blend shapes in effect first, then the skin matrices weighted by the mesh's skin
// records. The records are stored data: a term naming a bone at or beyond the snapshot's bone
// count adds nothing, and a vertex left with no weight (a variable-form range outside the packed
// list among them) keeps its unskinned position, so nothing reads past the matrices or the list.
// Held on the main thread, read by the emission job.

#include "Runtime/Graphics/Mesh/VertexTransform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class Vector3f;
struct MeshSkinningData;

class ShapeMeshSkin
{
public:
    explicit ShapeMeshSkin(MemLabelId label) : m_ActiveShapes(label) {}
    ~ShapeMeshSkin() { Clear(); }
    ShapeMeshSkin(const ShapeMeshSkin&) = delete;
    ShapeMeshSkin& operator=(const ShapeMeshSkin&) = delete;

    // Takes over the snapshot's reference (null holds nothing), releasing any held before.
    void Hold(MeshSkinningData* snapshot);
    void Clear();
    bool IsHeld() const { return m_Snapshot != nullptr; }
    // Some skin record names a bone the snapshot has no matrix for, or a variable-form range
    // lies outside the packed list.
    bool HasRecordsOutOfRange() const;
    // The skin matrix of each of four vertices; skinned[lane] false where no weight is left on
    // bones the snapshot has (its matrix is then left as it was).
    void ComputeSkinMatrices(const uint32_t vertices[4], Matrix4x4f matrices[4], bool skinned[4]) const;
    // Four vertices' positions and normals posed in place: p' = M (p, 1), n' = M (n, 0), the
    // normals not renormalised.
    void Apply(const uint32_t vertices[4], Vector3f positions[4], Vector3f normals[4]) const;

private:
    bool ComputeSkinMatrix(uint32_t vertex, Matrix4x4f& out) const;

    MeshSkinningData* m_Snapshot = nullptr;
    // Entries of the variable form's packed list (offsets, then influences).
    size_t m_VariableEntries = 0;
    bool m_Skins = false;
    BlendShapeEvaluation m_BlendShapes;
    dynamic_array<ActiveBlendShape> m_ActiveShapes;
};
