/*
 * Moves sampled mesh vertices to their deformed place, working from a held snapshot of the mesh's
 * skinning data. Hold decides once whether the snapshot has usable bones and which blend shapes
 * are active; Apply then takes four vertices at a time through the blend shapes and after them the
 * bones. The bone records come in fixed forms of one, two or four terms and a variable form, and
 * ForEachTerm hides the difference from the code that checks them and the code that blends
 * matrices. A vertex without usable terms skips the bone step and keeps what it had.
 */
#include "Modules/ParticleSystem/Modules/ShapeMeshSkin.h"

#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstring>

namespace ShapeMeshSkinRecords
{
    // Copies the record out byte by byte, so the untyped array need not be aligned for Record. The
    // index is not checked; callers pass a vertex below the vertex count.
    template<class Record>
    Record Read(const void* records, uint32_t vertex)
    {
        Record r;
        std::memcpy(&r, static_cast<const uint8_t*>(records) + size_t(vertex) * sizeof(Record), sizeof(Record));
        return r;
    }

    // Calls term(bone, weight) for each of the vertex's skin terms as stored; false when its
    // variable-form range lies outside the list.
    template<class Term>
    bool ForEachTerm(const MeshSkinningData& s, size_t variableEntries, uint32_t vertex, Term&& term)
    {
        switch (s.bonesPerVertex)
        {
            case 4:
            {
                const BoneWeights4 r = Read<BoneWeights4>(s.boneWeights, vertex);
                for (int k = 0; k < 4; ++k)
                    term(int64_t(r.boneIndex[k]), r.weight[k]);
                return true;
            }
            case 2:
            {
                const BoneWeights2 r = Read<BoneWeights2>(s.boneWeights, vertex);
                for (int k = 0; k < 2; ++k)
                    term(int64_t(r.boneIndex[k]), r.weight[k]);
                return true;
            }
            // The single-bone form stores a bare index, which takes the full weight.
            case 1: term(int64_t(Read<int32_t>(s.boneWeights, vertex)), 1.0f); return true;
            default:
            {
                const uint32_t* list = static_cast<const uint32_t*>(s.boneWeights);
                // The list opens with offsets, and a vertex needs its own and the next one.
                // Widening before adding 1 keeps the largest vertex number from wrapping to 0.
                if (size_t(vertex) + 1 >= variableEntries)
                    return false;
                const uint32_t start = list[vertex], end = list[vertex + 1];
                // Equal offsets are allowed: the vertex then has no terms and the result is still
                // true.
                if (start > end || end > variableEntries)
                    return false;
                // An entry packs the bone in its low 16 bits and the weight in its high 16:
                // 0x80000003 is bone 3 with 32768 / 65535, just over a half.
                for (uint32_t e = start; e < end; ++e)
                    term(int64_t(list[e] & 0xFFFFu), float(list[e] >> 16) * (1.0f / 65535.0f));
                return true;
            }
        }
    }
}

// Takes over the snapshot, which Clear later releases. The previous one is released first, and
// null simply leaves the object empty.
void ShapeMeshSkin::Hold(MeshSkinningData* snapshot)
{
    Clear();
    m_Snapshot = snapshot;
    if (snapshot == nullptr)
        return;
    m_Skins = snapshot->boneWeights != nullptr && snapshot->boneCount > 0 && snapshot->bonesPerVertex != 0;
    // Without shared data the entry count stays 0, so ForEachTerm refuses every vertex of the
    // variable form rather than reading a list of unknown length.
    if (m_Skins && snapshot->bonesPerVertex == kVariableBonesPerVertex)
        m_VariableEntries = snapshot->sharedData != nullptr ? snapshot->sharedData->variableBoneCountWeights.size() : 0;
    if (snapshot->blendShapeCount > 0 && snapshot->blendShapeData != nullptr && snapshot->blendShapeWeights != nullptr)
    {
        m_BlendShapes.data = snapshot->blendShapeData;
        m_BlendShapes.weights = snapshot->blendShapeWeights;
        m_BlendShapes.channelCount = uint32_t(snapshot->blendShapeCount);
        m_BlendShapes.minimum = 0.0f;
        m_BlendShapes.maximum = 1.0f;
        m_BlendShapes.applyToNormals = true;
        // Worked out once per snapshot; when the list comes out empty, Apply skips the blend step.
        ComputeActiveBlendShapes(m_ActiveShapes, *m_BlendShapes.data, m_BlendShapes.channelCount, m_BlendShapes.weights, m_BlendShapes.minimum,
                                 m_BlendShapes.maximum);
    }
}

void ShapeMeshSkin::Clear()
{
    MeshSkinningData::Release(m_Snapshot);
    m_Snapshot = nullptr;
    m_VariableEntries = 0;
    m_Skins = false;
    // The evaluation holds pointers taken from the snapshot, so it must not outlive the release
    // above.
    m_BlendShapes = BlendShapeEvaluation();
    m_ActiveShapes.clear();
}

// True when a variable range falls outside its list or a term names a bone outside the skeleton,
// even one of weight 0. The scan stops after the first vertex that has such a term.
bool ShapeMeshSkin::HasRecordsOutOfRange() const
{
    if (!m_Skins)
        return false;
    const MeshSkinningData& s = *m_Snapshot;
    const int64_t bones = s.boneCount;
    bool outside = false;
    for (uint32_t v = 0; v < uint32_t(s.vertexCount) && !outside; ++v)
        if (!ShapeMeshSkinRecords::ForEachTerm(s, m_VariableEntries, v, [&](int64_t bone, float) { outside |= bone < 0 || bone >= bones; }))
            outside = true;
    return outside;
}

// Sums the vertex's bone matrices by weight. It reads the snapshot unchecked, so m_Skins must be
// set; out is written only when the result is true.
bool ShapeMeshSkin::ComputeSkinMatrix(uint32_t vertex, Matrix4x4f& out) const
{
    const MeshSkinningData& s = *m_Snapshot;
    if (vertex >= uint32_t(s.vertexCount))
        return false;
    const int64_t bones = s.boneCount;
    float sum[16] = {};
    float weights = 0.0f;
    const bool inside = ShapeMeshSkinRecords::ForEachTerm(s, m_VariableEntries, vertex, [&](int64_t bone, float weight) {
        // Terms with a bone out of range are dropped before the matrix array is indexed.
        if (bone < 0 || bone >= bones)
            return;
        const Matrix4x4f& b = s.skinMatrices[bone];
        for (int k = 0; k < 16; ++k)
            sum[k] += weight * b[k];
        weights += weight;
    });
    // Nothing left to weigh (the unused slots of a record weigh 0): the vertex as stored.
    if (!inside || weights == 0.0f)
        return false;
    std::memcpy(out.m_Data, sum, sizeof(sum));
    return true;
}

// Where skinned is false the lane's matrix is left unset and must not be read.
void ShapeMeshSkin::ComputeSkinMatrices(const uint32_t vertices[4], Matrix4x4f matrices[4], bool skinned[4]) const
{
    for (int lane = 0; lane < 4; ++lane)
        skinned[lane] = m_Skins && ComputeSkinMatrix(vertices[lane], matrices[lane]);
}

// Changes the positions and normals in place. Blend shapes go first because their offsets belong
// to the unposed mesh; added after the bones they would not turn with them.
void ShapeMeshSkin::Apply(const uint32_t vertices[4], Vector3f positions[4], Vector3f normals[4]) const
{
    if (m_Snapshot == nullptr)
        return;
    if (!m_ActiveShapes.empty())
    {
        // The blend step works on one array per component, so the vectors are taken apart here and
        // put together again below.
        float px[4], py[4], pz[4], nx[4], ny[4], nz[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            px[lane] = positions[lane].x, py[lane] = positions[lane].y, pz[lane] = positions[lane].z;
            nx[lane] = normals[lane].x, ny[lane] = normals[lane].y, nz[lane] = normals[lane].z;
        }
        ApplyBlendShapes(m_BlendShapes, m_ActiveShapes, vertices, px, py, pz, nx, ny, nz);
        for (int lane = 0; lane < 4; ++lane)
        {
            positions[lane] = Vector3f(px[lane], py[lane], pz[lane]);
            normals[lane] = Vector3f(nx[lane], ny[lane], nz[lane]);
        }
    }
    Matrix4x4f matrices[4];
    bool skinned[4];
    ComputeSkinMatrices(vertices, matrices, skinned);
    for (int lane = 0; lane < 4; ++lane)
        if (skinned[lane])
        {
            // The position takes the matrix's translation, the normal just its 3x3 part; the
            // normal is not brought back to unit length here.
            positions[lane] = matrices[lane].MultiplyPoint3x4(positions[lane]);
            normals[lane] = matrices[lane].MultiplyVector3x3(normals[lane]);
        }
}
