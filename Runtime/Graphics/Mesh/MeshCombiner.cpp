/*
 * Joins submeshes of several meshes into one target mesh, either as a single submesh or as one
 * submesh per usable instance. Instances are checked first and reduced to a list of sources with
 * rebased triangles; the target is cleared only after that. The sources then decide the channels
 * and dimensions of the new layout, and their vertices, bone weights and indices are appended in
 * list order. Vertex, bone and index offsets are running sums over that same order, so the loops
 * must all walk the sources alike.
 */
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/Mesh/MeshCombiner"

namespace MeshCombinerDetail
{
    constexpr int kTexCoordCount = 8;
    // Serves both as the tolerance when scale is classified and as the shortest length that a
    // direction may have and still be normalised.
    constexpr float kTransformEpsilon = 1e-5f;
    // Stands in for a missing normal and for a transformed direction, normal or tangent, that is
    // too short to normalise.
    const Vector3f kDefaultNormal(0.0f, 1.0f, 0.0f);

    enum TransformKind
    {
        kTransformNoScale = 0,
        kTransformUniformScale = 1,
        kTransformNonUniformScale = 2,
    };

    // From the squared lengths of the first three columns.
    TransformKind ComputeTransformType(const Matrix4x4f& m, float epsilon)
    {
        float lengths[3];
        for (int c = 0; c < 3; ++c)
            lengths[c] = m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c);
        // These are squared lengths, so the tolerance on the scale itself is about half of
        // epsilon.
        if (std::fabs(lengths[0] - 1.0f) <= epsilon && std::fabs(lengths[1] - 1.0f) <= epsilon && std::fabs(lengths[2] - 1.0f) <= epsilon)
            return kTransformNoScale;
        const float shortest = std::sqrt(std::min({ lengths[0], lengths[1], lengths[2] }));
        const float longest = std::sqrt(std::max({ lengths[0], lengths[1], lengths[2] }));
        // Scale (2, 2, 2) gives a ratio of 1 and is uniform; (1, 1, 2) gives 2 and is not. A
        // zero-length column counts as non-uniform, and testing it first avoids dividing by zero.
        return shortest > 0.0f && longest / shortest < 1.0f + epsilon ? kTransformUniformScale : kTransformNonUniformScale;
    }

    bool IsIdentityScaleOffset(const Vector4f& v)
    {
        return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
    }

    // One usable instance: where its vertices come from and what it emits.
    struct Source
    {
        // Points into the caller's array, so a Source must not outlive the CombineMeshes call.
        const CombineInstance* instance;
        // Counted in the whole source mesh with the submesh's base vertex included; channel reads
        // start here.
        uint32_t firstVertex;
        uint32_t vertexCount;
        // Rebased to the instance's own first vertex.
        dynamic_array<int32_t> triangles { kMemTempAlloc };
        // The transform has a negative determinant, so the triangle list is emitted backwards.
        bool mirrored;
    };

    const Mesh& MeshFor(const CombineInstance& instance, int channel)
    {
        // The choice is made channel by channel: a stream mesh that holds only colours supplies
        // those, while the rest still comes from the instance's mesh. Both are indexed with the
        // same vertex range, which is why CombineMeshes demands equal vertex counts.
        if (instance.vertexStreamMesh != nullptr && instance.vertexStreamMesh->HasChannel(channel))
            return *instance.vertexStreamMesh;
        return *instance.mesh;
    }

    bool Has(const CombineInstance& instance, int channel)
    {
        return MeshFor(instance, channel).HasChannel(channel);
    }

    uint32_t DimensionOf(const CombineInstance& instance, int channel)
    {
        const Mesh& mesh = MeshFor(instance, channel);
        // Zero means that neither mesh has the channel, so it never raises a maximum taken over
        // instances.
        return mesh.HasChannel(channel) ? mesh.GetVertexData().GetChannel(channel).GetDimension() : 0;
    }

    // The instance's range of a channel as floats, dimension components a vertex.
    void ReadRange(const Source& source, int channel, uint32_t dimension, dynamic_array<float>& out)
    {
        const Mesh& mesh = MeshFor(*source.instance, channel);
        // The extraction covers the whole mesh, so the range is cut out of a temporary copy
        // afterwards. With firstVertex 100 and dimension 3 the copy starts at float 300.
        dynamic_array<float> all(size_t(mesh.GetVertexCount()) * dimension, kMemTempAlloc);
        mesh.ExtractChannelAsFloats(channel, all.data(), dimension);
        out.resize_uninitialized(size_t(source.vertexCount) * dimension);
        if (!out.empty())
            std::memcpy(out.data(), all.data() + size_t(source.firstVertex) * dimension, out.size() * sizeof(float));
    }

    Vector3f TransformedDirection(const Matrix3x3f& m, const Vector3f& v, bool normalise)
    {
        const Vector3f r = m.MultiplyVector3(v);
        // Callers skip normalising when their matrix keeps lengths, so the input's own length then
        // passes through.
        if (!normalise)
            return r;
        const float length = Magnitude(r);
        return length > kTransformEpsilon ? r / length : kDefaultNormal;
    }

    // Checks the submesh and takes its triangles; false when it cannot be combined.
    bool Prepare(const CombineInstance& instance, Source& source)
    {
        const Mesh& mesh = *instance.mesh;
        // The caller has already checked that the mesh exists and that the submesh index is in
        // range.
        const SubMesh& subMesh = mesh.GetSubMesh(size_t(instance.subMeshIndex));
        source.instance = &instance;
        source.firstVertex = subMesh.firstVertex + subMesh.baseVertex;
        source.vertexCount = subMesh.vertexCount;
        // Summed in 64 bits so that a large first vertex plus count cannot wrap round and pass the
        // test below.
        const uint64_t end = uint64_t(source.firstVertex) + source.vertexCount;
        if (end > mesh.GetVertexCount())
            return false;
        mesh.GetTriangles(source.triangles, size_t(instance.subMeshIndex), true);
        // Indices outside the submesh's own vertices would reach another instance's, or none.
        for (int32_t& index : source.triangles)
        {
            // With firstVertex 100 and 50 vertices, index 120 becomes 20 and index 150 is refused.
            // A negative index fails the first comparison, before the unsigned cast could turn it
            // into a huge value. On failure the list is left partly rebased, so the caller has to
            // drop the source.
            if (index < int64_t(source.firstVertex) || uint64_t(index) >= end)
                return false;
            index -= int32_t(source.firstVertex);
        }
        Matrix3x3f linear;
        linear.SetFromMatrix4x4(instance.transform);
        source.mirrored = linear.GetDeterminant() < 0.0f;
        return true;
    }
}

namespace MeshCombiner
{
using namespace MeshCombinerDetail;

// The steps depend on their order: choose the sources, settle the index format and layout, clear
// and resize the target, fill the vertices, then write the indices and notify. Both early error
// returns come before the target is altered. If no instance is usable, the target still ends up
// cleared, with one empty submesh when merging and none otherwise.
void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    if (!target.IsReadable())
    {
        TRELM_ERROR_OBJECT(target.GetInstanceID(), "Cannot combine into mesh that does not allow access: %s", target.GetName());
        return;
    }
    dynamic_array<Source> sources(kMemTempAlloc);
    sources.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            TRELM_WARNING("Combine mesh instance %zu is null.", i);
            continue;
        }
        // This ends the whole call rather than skipping the instance, because clearing the target
        // would destroy vertices that are still to be read.
        if (mesh == &target)
        {
            TRELM_ERROR_OBJECT(target.GetInstanceID(), "Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName());
            return;
        }
        if (instance.subMeshIndex < 0 || size_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        {
            TRELM_WARNING_OBJECT(mesh->GetInstanceID(), "Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName());
            continue;
        }
        if (!mesh->IsReadable())
        {
            TRELM_WARNING_OBJECT(mesh->GetInstanceID(), "Cannot combine mesh that does not allow access: %s", mesh->GetName());
            continue;
        }
        // An empty mesh adds nothing and is passed over without a warning.
        if (mesh->GetVertexCount() == 0)
            continue;
        // The entry is added first so that Prepare can fill it in place; a failed check takes it
        // off again.
        Source& source = sources.emplace_back();
        // A stream mesh of another size would pair its channels with the wrong vertices.
        const bool streamMatches = instance.vertexStreamMesh == nullptr || instance.vertexStreamMesh->GetVertexCount() == mesh->GetVertexCount();
        if (!mesh->HasVertexDataInMemory() || !streamMatches || !Prepare(instance, source))
        {
            sources.pop_back();
            TRELM_WARNING_OBJECT(mesh->GetInstanceID(), "Cannot combine mesh: %s", mesh->GetName());
        }
    }

    // One 32-bit source is enough to widen the result, and a target that is already 32-bit stays
    // so. The same flag later picks the element size of the index bytes, so the two must agree.
    bool wide = target.GetIndexFormat() == kIndexFormat32;
    for (const Source& source : sources)
        wide = wide || source.instance->mesh->GetIndexFormat() == kIndexFormat32;
    target.SetIndexFormat(wide ? kIndexFormat32 : kIndexFormat16);

    // --- Layout ---------------------------------------------------------------------------
    uint32_t vertexCount = 0;
    // Positions are always present, even when there are no sources.
    uint32_t channels = 1u << kShaderChannelVertex;
    uint32_t dimensions[kTexCoordCount] = {};
    bool skinned = false;
    size_t bindPoseTotal = 0;
    for (const Source& source : sources)
    {
        const CombineInstance& instance = *source.instance;
        vertexCount += source.vertexCount;
        uint32_t own = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            own |= Has(instance, c) ? 1u << c : 0u;
        for (int t = 0; t < kTexCoordCount; ++t)
            dimensions[t] = std::max(dimensions[t], DimensionOf(instance, kShaderChannelTexCoord0 + t));
        const uint32_t uv0 = 1u << kShaderChannelTexCoord0, uv1 = 1u << kShaderChannelTexCoord1, uv2 = 1u << kShaderChannelTexCoord2;
        // A lightmap scale and offset needs a second texture coordinate set to act on. When the
        // instance has only the first set, the second is added to the layout here and filled from
        // the first in the vertex loop.
        if ((own & uv0) != 0 && (own & uv1) == 0 && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
        {
            own |= uv1;
            dimensions[1] = std::max(dimensions[1], dimensions[0]);
        }
        if ((own & uv0) != 0 && (own & uv2) == 0 && !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
        {
            own |= uv2;
            dimensions[2] = std::max(dimensions[2], dimensions[0]);
        }
        channels |= own;
        const size_t poses = instance.mesh->GetBindPoses().size();
        // One skinned instance makes the whole result skinned; vertices of instances without
        // weights keep zero weights.
        if (poses != 0 && instance.mesh->GetSharedMeshData().HasBoneWeights())
            skinned = true;
        // Poses of unskinned instances count too, because the pose and bone offset loops below
        // include them.
        bindPoseTotal += poses;
    }
    // A lower set can stand in for a missing higher one, so a higher set must be at least as wide
    // or components would be cut. Dimensions 3, 2, 0 become 3, 3, 3.
    for (int t = 1; t < kTexCoordCount; ++t)
        dimensions[t] = std::max(dimensions[t], dimensions[t - 1]);
    const uint32_t skinBits = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    // Skin data is gathered separately and handed over through SetBoneWeightsRaw, not written as
    // vertex channels.
    channels &= ~skinBits;

    VertexFormatAndDimension formats[kShaderChannelCount];
    uint32_t formatMask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = kDefaultVertexChannelFormats[c];
    for (int t = 0; t < kTexCoordCount; ++t)
    {
        if ((channels & (1u << (kShaderChannelTexCoord0 + t))) == 0)
            continue;
        // Float is forced whatever the sources use, since the vertex loop copies raw floats into
        // these channels.
        formats[kShaderChannelTexCoord0 + t] = MakeVertexFormatAndDimension(kVertexFormatFloat, std::clamp(dimensions[t], 1u, 4u));
        formatMask |= 1u << (kShaderChannelTexCoord0 + t);
    }
    // These four layouts must match the element types that the vertex loop writes through:
    // Vector3f, Vector3f, Vector4f and ColorRGBA32.
    formats[kShaderChannelVertex] = MakeVertexFormatAndDimension(kVertexFormatFloat, 3);
    formats[kShaderChannelNormal] = MakeVertexFormatAndDimension(kVertexFormatFloat, 3);
    formats[kShaderChannelTangent] = MakeVertexFormatAndDimension(kVertexFormatFloat, 4);
    formats[kShaderChannelColor] = MakeVertexFormatAndDimension(kVertexFormatUNorm8, 4);
    formatMask |= 0xFu;

    // Copied out before the clear and set again after it, so combining keeps the target's name.
    const core::string name = target.GetName();
    target.Clear(false);
    target.SetName(name.c_str());
    target.ResizeVertices(vertexCount, channels, formats, formatMask);
    if (skinned)
    {
        dynamic_array<Matrix4x4f> poses(kMemTempAlloc);
        dynamic_array<uint32_t> hashes(kMemTempAlloc);
        poses.reserve(bindPoseTotal);
        hashes.reserve(bindPoseTotal);
        for (const Source& source : sources)
        {
            const Mesh& mesh = *source.instance->mesh;
            const dynamic_array<Matrix4x4f>& own = mesh.GetBindPoses();
            // A mesh whose hash count does not match its poses gets zeros, which keeps the hash
            // array parallel to the pose array.
            const bool hashed = mesh.GetBoneNameHashes().size() == own.size();
            for (size_t b = 0; b < own.size(); ++b)
            {
                poses.push_back(own[b]);
                hashes.push_back(hashed ? mesh.GetBoneNameHashes()[b] : 0u);
            }
        }
        target.SetBindPoses(poses.data(), poses.size());
        target.SetBoneNameHashes(hashes.data(), hashes.size());
        // Only the first source's root is kept. The index is valid because skinned can be set only
        // by a source.
        target.SetRootBoneNameHash(sources[0].instance->mesh->GetRootBoneNameHash());
    }

    // --- Vertices ---------------------------------------------------------------------------
    dynamic_array<float> scratch(kMemTempAlloc);
    dynamic_array<BoneWeights4> weights(kMemTempAlloc);
    // Zero-filled up front, so a source whose weights cannot be fetched still leaves defined
    // entries.
    if (skinned)
        weights.resize_initialized(vertexCount, BoneWeights4{});
    uint32_t first = 0;
    int32_t boneOffset = 0;
    for (Source& source : sources)
    {
        const CombineInstance& instance = *source.instance;
        const uint32_t n = source.vertexCount;
        Matrix3x3f linear;
        linear.SetFromMatrix4x4(instance.transform);
        const TransformKind kind = ComputeTransformType(instance.transform, kTransformEpsilon);

        StridedChannel<Vector3f> positions = target.GetPositions();
        ReadRange(source, kShaderChannelVertex, 3, scratch);
        for (uint32_t v = 0; v < n; ++v)
        {
            const Vector3f p(scratch[3 * v], scratch[3 * v + 1], scratch[3 * v + 2]);
            positions[first + v] = useMatrices ? instance.transform.MultiplyPoint3x4(p) : p;
        }

        // An unscaled transform can turn normals and tangents as it is. Non-uniform scale needs
        // the inverse transpose for normals to stay perpendicular to the surface, while tangents
        // lie along the surface and keep the plain matrix.
        Matrix3x3f normalMatrix = linear;
        Matrix3x3f tangentMatrix = linear;
        if (kind == kTransformNonUniformScale)
            normalMatrix.InvertTranspose();
        else if (kind == kTransformUniformScale)
        {
            // With uniform scale any column gives the factor: a scale of 2 is multiplied by 0.5,
            // leaving a matrix that keeps lengths, so no vertex has to be normalised.
            const float scale = Magnitude(linear.GetColumn(0));
            const float inverse = scale > 0.0f ? 1.0f / scale : 0.0f;
            normalMatrix.Scale(Vector3f(inverse, inverse, inverse));
            tangentMatrix = normalMatrix;
        }
        if ((channels & (1u << kShaderChannelNormal)) != 0)
        {
            StridedChannel<Vector3f> normals = target.GetNormals();
            const bool has = Has(instance, kShaderChannelNormal);
            if (has)
                ReadRange(source, kShaderChannelNormal, 3, scratch);
            for (uint32_t v = 0; v < n; ++v)
            {
                const Vector3f normal = has ? Vector3f(scratch[3 * v], scratch[3 * v + 1], scratch[3 * v + 2]) : kDefaultNormal;
                normals[first + v] = has && useMatrices ? TransformedDirection(normalMatrix, normal, kind == kTransformNonUniformScale) : normal;
            }
        }
        if ((channels & (1u << kShaderChannelTangent)) != 0)
        {
            StridedChannel<Vector4f> tangents = target.GetTangents();
            const bool has = Has(instance, kShaderChannelTangent);
            if (has)
                ReadRange(source, kShaderChannelTangent, 4, scratch);
            for (uint32_t v = 0; v < n; ++v)
            {
                Vector4f tangent = has ? Vector4f(scratch[4 * v], scratch[4 * v + 1], scratch[4 * v + 2], scratch[4 * v + 3]) : Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
                if (has && useMatrices)
                {
                    const Vector3f xyz = TransformedDirection(tangentMatrix, Vector3f(tangent.x, tangent.y, tangent.z), kind == kTransformNonUniformScale);
                    // Only the direction is transformed; w is carried over unchanged.
                    tangent = Vector4f(xyz.x, xyz.y, xyz.z, tangent.w);
                }
                tangents[first + v] = tangent;
            }
        }
        for (int t = 0; t < kTexCoordCount; ++t)
        {
            const int channel = kShaderChannelTexCoord0 + t;
            if ((channels & (1u << channel)) == 0)
                continue;
            const uint32_t dimension = std::clamp(dimensions[t], 1u, 4u);
            const MeshChannelAccess out = target.GetChannelBegin(channel);
            // The nearest lower channel the instance has stands in, the first last of all.
            int from = -1;
            // For set 3 of an instance that has sets 0 and 1, this tries 3 and 2, then settles on
            // 1. Set 0 is left to the check after the loop.
            for (int s = t; s >= 1 && from < 0; --s)
                from = Has(instance, kShaderChannelTexCoord0 + s) ? kShaderChannelTexCoord0 + s : -1;
            if (from < 0 && Has(instance, kShaderChannelTexCoord0))
                from = kShaderChannelTexCoord0;
            // With no set to draw on, own is 0, so the copy below ignores what an earlier channel
            // left in scratch.
            const uint32_t own = from >= 0 ? DimensionOf(instance, from) : 0;
            if (from >= 0)
                ReadRange(source, from, own, scratch);
            const Vector4f* scaleOffset = t == 1 ? &instance.lightmapScaleOffset : (t == 2 ? &instance.realtimeLightmapScaleOffset : nullptr);
            const bool apply = scaleOffset != nullptr && dimension > 1 && !IsIdentityScaleOffset(*scaleOffset);
            for (uint32_t v = 0; v < n; ++v)
            {
                float values[4] = {};
                // Components that the source lacks stay zero, such as the last two when a
                // 2-component set fills a 4-component one.
                for (uint32_t k = 0; k < own && k < dimension; ++k)
                    values[k] = scratch[size_t(v) * own + k];
                if (apply)
                {
                    // Coordinate (0.5, 0.5) with scale (0.25, 0.25) and offset (0.5, 0) becomes
                    // (0.625, 0.125).
                    values[0] = values[0] * scaleOffset->x + scaleOffset->z;
                    values[1] = values[1] * scaleOffset->y + scaleOffset->w;
                }
                std::memcpy(out.data + size_t(first + v) * out.stride, values, dimension * sizeof(float));
            }
        }
        if ((channels & (1u << kShaderChannelColor)) != 0)
        {
            StridedChannel<ColorRGBA32> colors = target.GetColors32();
            const Mesh& mesh = MeshFor(instance, kShaderChannelColor);
            if (mesh.HasChannel(kShaderChannelColor))
            {
                dynamic_array<ColorRGBA32> all(mesh.GetVertexCount(), kMemTempAlloc);
                mesh.ExtractColors32(all.data());
                for (uint32_t v = 0; v < n; ++v)
                    colors[first + v] = all[source.firstVertex + v];
            }
            else
            {
                // Once one source has colours the target has the channel for all vertices, so the
                // others are filled with opaque white.
                for (uint32_t v = 0; v < n; ++v)
                    colors[first + v] = ColorRGBA32(255, 255, 255, 255);
            }
        }
        if (skinned)
        {
            // Takes a reference that the Release below gives back; the weights are read from this
            // data, so the release must follow the copy.
            SharedMeshData* shared = instance.mesh->AcquireSharedMeshData();
            const auto* own = static_cast<const BoneWeights4*>(shared->GetBoneWeights(4));
            for (uint32_t v = 0; own != nullptr && v < n; ++v)
            {
                BoneWeights4 w = own[source.firstVertex + v];
                // Bones are renumbered to the joined pose array: after a first mesh with 20 poses,
                // bone 3 of the second becomes 23. All four slots move, used or not.
                for (int32_t& bone : w.boneIndex)
                    bone += boneOffset;
                weights[first + v] = w;
            }
            SharedObject::Release(shared);
            // Advances even when no weights were found, because the mesh's poses were appended
            // regardless.
            boneOffset += int32_t(instance.mesh->GetBindPoses().size());
        }
        first += n;
    }
    if (skinned)
        target.SetBoneWeightsRaw(weights.data(), weights.size());

    // --- Indices ----------------------------------------------------------------------------
    const uint32_t sizeFlag = wide ? 0u : Mesh::kIndices16Bit;
    const auto write = [&](const dynamic_array<int32_t>& indices, uint32_t subMesh, uint32_t flags) {
        // The 4 extra bytes keep the buffer from being empty when a source has no triangles.
        dynamic_array<uint8_t> bytes(indices.size() * (wide ? 4 : 2) + 4, kMemTempAlloc);
        for (size_t i = 0; i < indices.size(); ++i)
        {
            if (wide)
                reinterpret_cast<uint32_t*>(bytes.data())[i] = uint32_t(indices[i]);
            else
                reinterpret_cast<uint16_t*>(bytes.data())[i] = uint16_t(indices[i]);
        }
        target.SetIndices(bytes.data(), uint32_t(indices.size()), subMesh, kPrimitiveTriangles, flags | sizeFlag, 0);
    };
    // One instance's rebased list, reversed for a mirroring transform so triangles keep facing.
    const auto append = [](dynamic_array<int32_t>& out, const Source& source, uint32_t base) {
        const size_t n = source.triangles.size();
        // Reading from the back turns 0 1 2, 2 1 3 into 3 1 2, 2 1 0: each triple keeps its
        // corners with the winding flipped, and the order of the triangles is reversed as well.
        for (size_t i = 0; i < n; ++i)
            out.push_back(int32_t(base) + source.triangles[source.mirrored ? n - 1 - i : i]);
    };
    if (mergeSubMeshes)
    {
        size_t total = 0;
        for (const Source& source : sources)
            total += source.triangles.size();
        dynamic_array<int32_t> merged(kMemTempAlloc);
        merged.reserve(total + 1);
        uint32_t base = 0;
        for (const Source& source : sources)
        {
            append(merged, source, base);
            // Moves on by vertices, not indices, to match where the vertex loop placed the next
            // source.
            base += source.vertexCount;
        }
        target.SetSubMeshCount(1, false);
        write(merged, 0, 0x70);
        target.RecalculateSubMeshBounds(0);
    }
    else
    {
        // Submeshes follow the usable sources, not the input: if instance 0 was skipped, instance
        // 1 becomes submesh 0.
        target.SetSubMeshCount(sources.size(), false);
        dynamic_array<int32_t> own(kMemTempAlloc);
        uint32_t base = 0;
        for (size_t j = 0; j < sources.size(); ++j)
        {
            // The list is reused between submeshes, so it must be emptied or the previous source's
            // triangles would be written again.
            own.clear();
            append(own, sources[j], base);
            write(own, uint32_t(j), 0x40);
            base += sources[j].vertexCount;
        }
    }

    // Sent once vertices and indices are both in place, so receivers find the finished geometry. A
    // false result ends the call before CreateMesh.
    if (!target.NotifyObjectUsers(EngineMessages::kOnDidModifyMeshMessage))
        return;
    target.CreateMesh();
}
}
