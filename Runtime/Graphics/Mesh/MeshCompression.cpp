/*
 * Converts a mesh's vertex channels, skin and indices to bit-packed vectors and back. CompressMesh
 * extracts channels as floats, packs them at bit sizes chosen by level, and reduces normals and
 * tangents to x, y and signs. DecompressMesh first checks the sizes and counts in the record and
 * decodes indices and skin into temporaries, and only then changes the mesh. The two directions
 * share unwritten layout rules: texture-coordinate sets lie one after another, tangents have two
 * signs per vertex, and weights are a variable-length stream in 31ths. A change to either side of
 * such a rule needs the same change on the other.
 */
#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/CompressedMesh"

namespace MeshCompressionDetail
{
    // A vector of 0-bit values stores no bytes for its items; this many is the most it may
    // claim, so a few bytes of data cannot size gigabytes of vertices.
    constexpr uint32_t kMaxZeroBitItems = 1u << 16;
    // Weights are stored as whole 31ths: 1.0 is 31 and 0.5 is cut to 15. A vertex is complete when
    // its weights reach this sum.
    constexpr uint32_t kWeightUnits = 31;

    // Rounds up to whole bytes: 5 items of 3 bits are 15 bits and take 2 bytes. The product is
    // taken in 64 bits because 32-bit counts and sizes could wrap.
    uint64_t ByteCount(uint32_t items, uint32_t bitSize) { return (uint64_t(items) * bitSize + 7) / 8; }

    // The claimed count and bit size must account for exactly the bytes present. Unpacking relies
    // on this, since it is driven by the count and not by the data size.
    bool IsSound(uint32_t items, uint32_t bitSize, size_t bytes)
    {
        if (bitSize > 32 || ByteCount(items, bitSize) != bytes)
            return false;
        return bitSize != 0 || items <= kMaxZeroBitItems;
    }
    bool IsSound(const PackedFloatVector& v) { return IsSound(v.m_NumItems, v.m_BitSize, v.m_Data.size()); }
    bool IsSound(const PackedIntVector& v) { return IsSound(v.m_NumItems, v.m_BitSize, v.m_Data.size()); }

    // Each set owns four bits of the info word: the low two hold the dimension minus 1, the third
    // says the set is present. A two-component set 1 is stored as (1 | 4) << 4 = 0x50, which reads
    // back here as ((0x50 >> 4) & 3) + 1 = 2.
    uint32_t UVDimension(uint32_t uvInfo, int set) { return ((uvInfo >> (4 * set)) & 3u) + 1; }
    bool UVPresent(uint32_t uvInfo, int set) { return ((uvInfo >> (4 * set)) & 4u) != 0; }

    // The texture-coordinate sets the record holds and their dimensions (0: absent).
    void UVLayout(const CompressedMesh& compressed, uint32_t n, uint32_t dimensions[8])
    {
        for (int set = 0; set < 8; ++set)
            dimensions[set] = 0;
        if (compressed.m_UVInfo != 0)
        {
            for (int set = 0; set < 8; ++set)
                if (UVPresent(compressed.m_UVInfo, set))
                    dimensions[set] = UVDimension(compressed.m_UVInfo, set);
            return;
        }
        // Without an info word the layout follows from the count alone: one set of two components,
        // or two such sets when there are exactly four floats per vertex. For 100 vertices, 400
        // items mean two sets and 200 mean one.
        if (compressed.m_UV.m_NumItems != 0)
        {
            dimensions[0] = 2;
            if (uint64_t(compressed.m_UV.m_NumItems) == uint64_t(n) * 4)
                dimensions[1] = 2;
        }
    }

    // Walks the weights in 31ths: each vertex's slots until they sum to 31, the fourth slot
    // taking what the first three leave. False when the walk passes the last vertex or the
    // bone indices run out.
    bool DecodeWeights(const dynamic_array<uint32_t>& weights, const dynamic_array<uint32_t>& bones, uint32_t n, dynamic_array<BoneWeights4>& out)
    {
        BoneWeights4 empty = {};
        // All records start at zero, so slots and vertices the walk does not fill have weight 0
        // and bone 0.
        out.resize_initialized(n, empty);
        uint32_t vertex = 0, slot = 0, sum = 0;
        size_t boneCursor = 0;
        // On entry slot is 0, 1 or 2, because the fourth slot is filled inside the third one's
        // step. Weights 15, 16 with bones 2, 5 make one vertex: 15/31 on bone 2 and 16/31 on bone
        // 5. The sum is then 31, and the next weight starts a new vertex.
        for (uint32_t weight : weights)
        {
            // Tested before each read and write, so neither the records nor the bone list is
            // overrun whatever the stream holds.
            if (vertex >= n || boneCursor >= bones.size())
                return false;
            BoneWeights4& record = out[vertex];
            record.weight[slot] = float(weight) / float(kWeightUnits);
            record.boneIndex[slot] = int32_t(bones[boneCursor++]);
            sum += weight;
            if (sum >= kWeightUnits)
            {
                for (uint32_t rest = slot + 1; rest < 4; ++rest)
                {
                    record.weight[rest] = 0.0f;
                    record.boneIndex[rest] = 0;
                }
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else if (slot == 2)
            {
                // The fourth weight is implied but its bone index is stored, so this step consumes
                // a second bone. Weights 10, 10, 5 sum to 25 and leave 6/31 for the fourth bone.
                if (boneCursor >= bones.size())
                    return false;
                record.weight[3] = float(kWeightUnits - sum) / float(kWeightUnits);
                record.boneIndex[3] = int32_t(bones[boneCursor++]);
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else
                ++slot;
        }
        return true;
    }

    // z from x and y of a unit vector; (x, y, 0) made unit when x² + y² > 1.
    void CompleteUnitVector(float& x, float& y, float& z, bool positive)
    {
        // A unit vector has x² + y² + z² = 1, so x = 0.6 and y = 0 give z = 0.8, or -0.8 when the
        // stored sign is not positive. Quantized x and y can land slightly outside the unit
        // circle; the root would then be of a negative number, hence the second branch.
        const float zz = 1.0f - x * x - y * y;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
        if (!positive)
            z = -z;
    }

    void CorruptMessage() { TRELM_ERROR("Corrupt compressed mesh"); }
}

// Returns false with an error logged, and the mesh unchanged, when the record fails a check. The
// mesh's index format must be set before the call, as it decides the width of the indices written.
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    using namespace MeshCompressionDetail;
    // Every packed vector read below is in one of these two lists, so none is unpacked without its
    // size being checked.
    const PackedFloatVector* floats[] = { &compressed.m_Vertices, &compressed.m_UV, &compressed.m_Normals, &compressed.m_Tangents, &compressed.m_FloatColors };
    const PackedIntVector* ints[] = { &compressed.m_Weights, &compressed.m_NormalSigns, &compressed.m_TangentSigns, &compressed.m_BoneIndices, &compressed.m_Triangles };
    bool sound = compressed.m_Vertices.m_NumItems % 3 == 0;
    for (const PackedFloatVector* v : floats)
        sound = sound && IsSound(*v);
    for (const PackedIntVector* v : ints)
        sound = sound && IsSound(*v);
    const uint32_t n = compressed.m_Vertices.m_NumItems / 3;
    // Kept in 64 bits so that doubling a large vertex count cannot wrap to a number that happens
    // to match.
    const uint64_t n2 = uint64_t(n) * 2;
    // An empty vector means the channel is absent. One that is present must match the vertex count
    // exactly, with one sign per normal.
    if (compressed.m_Normals.m_NumItems != 0)
        sound = sound && compressed.m_Normals.m_NumItems == n2 && compressed.m_NormalSigns.m_NumItems == n;
    // Tangents carry two signs per vertex, one for z and one for w.
    if (compressed.m_Tangents.m_NumItems != 0)
        sound = sound && compressed.m_Tangents.m_NumItems == n2 && compressed.m_TangentSigns.m_NumItems == n2;
    if (compressed.m_FloatColors.m_NumItems != 0)
        sound = sound && compressed.m_FloatColors.m_NumItems == uint64_t(n) * 4;
    uint32_t uvDimensions[8];
    UVLayout(compressed, n, uvDimensions);
    uint64_t uvItems = 0;
    for (uint32_t dimension : uvDimensions)
        uvItems += uint64_t(n) * dimension;
    // Coordinates beyond those the layout needs are tolerated; too few are not. This also keeps
    // the 32-bit uvFirst from wrapping later, since the total fits the 32-bit item count.
    sound = sound && compressed.m_UV.m_NumItems >= uvItems;

    dynamic_array<uint32_t> triangles(kMemTempAlloc), weights(kMemTempAlloc), bones(kMemTempAlloc);
    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    if (sound)
    {
        // Unpacked only after the size checks, and into a temporary, so a bad index can still
        // reject the record before the mesh is touched.
        triangles.resize_uninitialized(compressed.m_Triangles.m_NumItems);
        sound = compressed.m_Triangles.m_NumItems == 0 || compressed.m_Triangles.UnpackInts(triangles.data());
        // Every index must name an existing vertex. With no vertices, any index at all fails.
        for (uint32_t index : triangles)
            sound = sound && index < n;
    }
    if (sound && compressed.m_Weights.m_NumItems != 0)
    {
        weights.resize_uninitialized(compressed.m_Weights.m_NumItems);
        bones.resize_uninitialized(compressed.m_BoneIndices.m_NumItems);
        // An empty bone list is not unpacked; DecodeWeights then fails at the first weight, so
        // weights without bones count as corrupt.
        sound = compressed.m_Weights.UnpackInts(weights.data()) && (bones.empty() || compressed.m_BoneIndices.UnpackInts(bones.data()))
            && DecodeWeights(weights, bones, n, skin);
    }
    if (!sound)
    {
        CorruptMessage();
        return false;
    }

    // The const_cast below writes straight into the shared data, so unsharing has to come first.
    mesh.UnshareMeshData();
    SharedMeshData& shared = const_cast<SharedMeshData&>(mesh.GetSharedMeshData());
    if (shared.indexFormat == kIndexFormat32 || shared.indexFormat == kIndexFormat16)
    {
        const uint32_t size = shared.GetIndexSize();
        shared.indexBuffer.resize_uninitialized(triangles.size() * size);
        for (size_t i = 0; i < triangles.size(); ++i)
        {
            if (size == 4)
                std::memcpy(shared.indexBuffer.data() + i * 4, &triangles[i], 4);
            else
            {
                const uint16_t value = uint16_t(triangles[i]);
                std::memcpy(shared.indexBuffer.data() + i * 2, &value, 2);
            }
        }
    }
    else
        TRELM_ERROR("Unknown mesh index format %i\n", int(shared.indexFormat));

    // Starts from the default formats; only texture coordinates and out-of-range colours replace
    // theirs.
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
    uint32_t mask = 0;
    if (compressed.m_Vertices.m_NumItems != 0)
        mask |= 1u << kShaderChannelVertex;
    if (compressed.m_Normals.m_NumItems != 0)
        mask |= 1u << kShaderChannelNormal;
    for (int set = 0; set < 8; ++set)
        if (uvDimensions[set] != 0)
        {
            mask |= 1u << (kShaderChannelTexCoord0 + set);
            formats[kShaderChannelTexCoord0 + set] = MakeVertexFormatAndDimension(kVertexFormatFloat, uvDimensions[set]);
        }
    if (compressed.m_Tangents.m_NumItems != 0)
        mask |= 1u << kShaderChannelTangent;
    const PackedFloatVector& colors = compressed.m_FloatColors;
    // Start and start + range bound the packed values. Colours that leave 0 to 1, such as start 0
    // with range 2, need a float channel, because bytes would clamp them. The same flag picks the
    // writing path further down.
    const bool floatColors = colors.m_Start < 0.0f || colors.m_Start + colors.m_Range > 1.0f;
    if (colors.m_NumItems != 0)
    {
        mask |= 1u << kShaderChannelColor;
        if (floatColors)
            formats[kShaderChannelColor] = MakeVertexFormatAndDimension(kVertexFormatFloat, 4);
    }
    if (compressed.m_Weights.m_NumItems != 0)
        mask |= (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    // Lays out the channels, so it must come before any channel pointer is fetched below.
    mesh.ResizeVertices(n, mask, formats, kShaderChannelsAll);

    if (n == 0)
        return true;
    dynamic_array<float> values(kMemTempAlloc);
    // Unpacks n tightly packed vertices into the scratch array, then copies them one by one at the
    // channel's stride. The channel must be in float format with at least this many components,
    // because raw floats are copied. A channel without data is skipped.
    auto unpackInto = [&](const PackedFloatVector& source, int channel, uint32_t dimension, uint32_t firstItem) {
        values.resize_uninitialized(size_t(n) * dimension);
        source.UnpackFloats(values.data(), int(dimension), int(dimension * sizeof(float)), int(firstItem), int(n));
        const MeshChannelAccess access = mesh.GetChannelBegin(channel);
        for (uint32_t v = 0; access.data != nullptr && v < n; ++v)
            std::memcpy(access.data + size_t(v) * access.stride, values.data() + size_t(v) * dimension, dimension * sizeof(float));
    };
    if (compressed.m_Vertices.m_NumItems != 0)
        unpackInto(compressed.m_Vertices, kShaderChannelVertex, 3, 0);
    // First float of the current set. With 4 vertices and sets of 2 and 3 components, the sets
    // start at 0 and 8 and end at 20. Absent sets take no room.
    uint32_t uvFirst = 0;
    for (int set = 0; set < 8; ++set)
    {
        if (uvDimensions[set] == 0)
            continue;
        unpackInto(compressed.m_UV, kShaderChannelTexCoord0 + set, uvDimensions[set], uvFirst);
        uvFirst += n * uvDimensions[set];
    }
    if (compressed.m_Normals.m_NumItems != 0)
    {
        dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(n, kMemTempAlloc);
        compressed.m_Normals.UnpackFloats(xy.data(), 2, 2 * sizeof(float));
        compressed.m_NormalSigns.UnpackInts(signs.data());
        StridedChannel<Vector3f> normals = mesh.GetNormals();
        for (uint32_t v = 0; !normals.IsNull() && v < n; ++v)
        {
            Vector3f normal(xy[v * 2], xy[v * 2 + 1], 0.0f);
            // The third component was not stored; it is rebuilt from x, y and the sign, where any
            // non-zero sign means positive.
            CompleteUnitVector(normal.x, normal.y, normal.z, signs[v] != 0);
            normals[v] = normal;
        }
    }
    if (compressed.m_Tangents.m_NumItems != 0)
    {
        dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(size_t(n) * 2, kMemTempAlloc);
        compressed.m_Tangents.UnpackFloats(xy.data(), 2, 2 * sizeof(float));
        compressed.m_TangentSigns.UnpackInts(signs.data());
        StridedChannel<Vector4f> tangents = mesh.GetTangents();
        for (uint32_t v = 0; !tangents.IsNull() && v < n; ++v)
        {
            // The second sign of each pair is w, restored as exactly 1 or -1; the first is the
            // sign of z.
            Vector4f tangent(xy[v * 2], xy[v * 2 + 1], 0.0f, signs[v * 2 + 1] != 0 ? 1.0f : -1.0f);
            CompleteUnitVector(tangent.x, tangent.y, tangent.z, signs[v * 2] != 0);
            tangents[v] = tangent;
        }
    }
    if (colors.m_NumItems != 0)
    {
        if (floatColors)
            unpackInto(colors, kShaderChannelColor, 4, 0);
        else
        {
            values.resize_uninitialized(size_t(n) * 4);
            colors.UnpackFloats(values.data(), 4, 4 * sizeof(float));
            StridedChannel<ColorRGBA32> bytes = mesh.GetColors32();
            for (uint32_t v = 0; !bytes.IsNull() && v < n; ++v)
            {
                uint8_t component[4];
                // Clamped first, since a conversion outside 0 to 255 would not be valid, then
                // rounded by adding a half: 0.5 gives 127.5 + 0.5 = 128.
                for (int k = 0; k < 4; ++k)
                    component[k] = uint8_t(std::min(std::max(values[v * 4 + k], 0.0f), 1.0f) * 255.0f + 0.5f);
                bytes[v] = ColorRGBA32(component[0], component[1], component[2], component[3]);
            }
        }
    }
    // The skin was decoded during the checks, before the mesh was changed, and has one record per
    // vertex.
    if (!skin.empty())
        mesh.SetBoneWeightsRaw(skin.data(), skin.size());
    return true;
}

namespace MeshCompressionDetail
{
    // The sign integer of a completed component: 1 when positive.
    uint32_t SignOf(float value) { return value > 0.0f ? 1u : 0u; }

    // One vertex's weights in 31ths and its bone indices, as the decoding walk reads them back.
    void EncodeWeights(const BoneWeights4& record, dynamic_array<uint32_t>& weights, dynamic_array<uint32_t>& bones)
    {
        // Finds the last slot in use; gaps before it are written as zero weights so that slots
        // keep their positions.
        int highest = 0;
        for (int slot = 1; slot < 4; ++slot)
            if (record.weight[slot] != 0.0f)
                highest = slot;
        uint32_t sum = 0;
        size_t lastWeight = weights.size();
        // Stops once 31 is reached, because the decoder moves to the next vertex there and would
        // take a further weight as the start of that vertex. At most three weights are written.
        for (int slot = 0; slot <= std::min(highest, 2) && sum <= 30; ++slot)
        {
            // Cutting to whole 31ths loses the fraction, so the sum usually falls short and is
            // made up below. Negative weights count as 0.
            const uint32_t weight = uint32_t(std::max(record.weight[slot], 0.0f) * float(kWeightUnits));
            lastWeight = weights.size();
            weights.push_back(weight);
            bones.push_back(uint32_t(record.boneIndex[slot]));
            sum += weight;
        }
        // With a fourth slot in use only its bone is written, as the decoder works out its weight.
        // Otherwise the last weight takes the shortfall so that the vertex ends at 31: 0.5 and 0.5
        // become 15 and 15, then 15 and 16. An unweighted vertex gets the full 31 on its first
        // bone.
        if (sum <= 30 && highest == 3)
            bones.push_back(uint32_t(record.boneIndex[3]));
        else if (sum <= 30 && lastWeight < weights.size())
            weights[lastWeight] += kWeightUnits - sum;
    }
}

// Replaces everything in the record with the packed form of the mesh. Channels the mesh lacks
// leave their vectors empty, which is how DecompressMesh recognizes them.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level)
{
    using namespace MeshCompressionDetail;
    compressed = CompressedMesh();
    // Levels past the table store at the coarsest sizes: a level without sizes would keep
    // nothing of the values.
    const MeshCompressionBitSizes bits = GetMeshCompressionBitSizes(std::min(std::max(level, 1), 3));
    const uint32_t n = mesh.GetVertexCount();
    dynamic_array<float> values(kMemTempAlloc);
    // Refills the shared scratch array, so each caller must pack or copy the values before the
    // next call. It is zeroed first, so a component the extraction does not write reads as 0.
    auto channelFloats = [&](int channel, uint32_t dimension) {
        values.resize_initialized(size_t(n) * dimension, 0.0f);
        mesh.ExtractChannelAsFloats(channel, values.data(), dimension);
    };
    if (mesh.HasChannel(kShaderChannelVertex))
    {
        channelFloats(kShaderChannelVertex, 3);
        // Packed as n * 3 single floats, so the three axes share one start and range, and a mesh
        // that is long in one axis is coarser in the others too.
        compressed.m_Vertices.PackFloats(values.data(), 1, sizeof(float), int(n * 3), bits.positions, false);
    }
    dynamic_array<float> uvs(kMemTempAlloc);
    for (int set = 0; set < 8; ++set)
    {
        const int channel = kShaderChannelTexCoord0 + set;
        if (!mesh.HasChannel(channel))
            continue;
        // Held to 1 to 4 because the info word has only two bits for the dimension minus 1.
        const uint32_t dimension = std::max<uint32_t>(1, std::min<uint32_t>(4, mesh.GetVertexData().GetChannel(channel).GetDimension()));
        channelFloats(channel, dimension);
        // Whole sets are appended in ascending order, the order in which decompression advances
        // uvFirst. They are packed together and share one range.
        uvs.insert(uvs.end(), values.begin(), values.end());
        compressed.m_UVInfo |= ((dimension - 1) | 4u) << (4 * set);
    }
    if (!uvs.empty())
        compressed.m_UV.PackFloats(uvs.data(), 1, sizeof(float), int(uvs.size()), bits.uvs, false);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (mesh.HasChannel(kShaderChannelNormal))
    {
        channelFloats(kShaderChannelNormal, 3);
        dynamic_array<float> xy(kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy.push_back(values[v * 3]);
            xy.push_back(values[v * 3 + 1]);
            signs.push_back(SignOf(values[v * 3 + 2]));
        }
        compressed.m_Normals.PackFloats(xy.data(), 1, sizeof(float), int(xy.size()), bits.normals, false);
        compressed.m_NormalSigns.PackInts(signs.data(), int(signs.size()));
    }
    if (mesh.HasChannel(kShaderChannelTangent))
    {
        channelFloats(kShaderChannelTangent, 4);
        dynamic_array<float> xy(kMemTempAlloc);
        // The array still holds the normals' signs; left in, they would shift every tangent sign
        // and break the count of two per vertex.
        signs.clear();
        for (uint32_t v = 0; v < n; ++v)
        {
            xy.push_back(values[v * 4]);
            xy.push_back(values[v * 4 + 1]);
            // The z sign goes before the w sign, the order in which DecompressMesh reads each
            // pair.
            signs.push_back(SignOf(values[v * 4 + 2]));
            signs.push_back(SignOf(values[v * 4 + 3]));
        }
        compressed.m_Tangents.PackFloats(xy.data(), 1, sizeof(float), int(xy.size()), bits.normals, false);
        compressed.m_TangentSigns.PackInts(signs.data(), int(signs.size()));
    }
    if (mesh.HasChannel(kShaderChannelColor))
    {
        channelFloats(kShaderChannelColor, 4);
        compressed.m_FloatColors.PackFloats(values.data(), 1, sizeof(float), int(n * 4), bits.colors, false);
    }
    if (mesh.HasChannel(kShaderChannelBlendWeights) && mesh.HasChannel(kShaderChannelBlendIndices))
    {
        dynamic_array<float> weightValues(size_t(n) * 4, 0.0f, kMemTempAlloc);
        dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
        mesh.ExtractChannelAsFloats(kShaderChannelBlendWeights, weightValues.data(), 4);
        const MeshChannelAccess indices = mesh.GetChannelBegin(kShaderChannelBlendIndices);
        const ChannelInfo& indexInfo = mesh.GetVertexData().GetChannel(kShaderChannelBlendIndices);
        const bool wide = indexInfo.format == kVertexFormatUInt32 || indexInfo.format == kVertexFormatSInt32;
        for (uint32_t v = 0; v < n; ++v)
        {
            // Starts at zero, so an index channel with fewer than four components leaves the
            // remaining bone indices 0.
            BoneWeights4 record = {};
            for (uint32_t k = 0; k < 4; ++k)
            {
                record.weight[k] = weightValues[v * 4 + k];
                if (wide && k < indexInfo.GetDimension())
                    std::memcpy(&record.boneIndex[k], indices.data + size_t(v) * indices.stride + k * 4, 4);
            }
            // Appends a varying number of entries per vertex. Nothing marks where a vertex begins,
            // so the vertices must go in order and none may be left out.
            EncodeWeights(record, weights, bones);
        }
        compressed.m_Weights.PackInts(weights.data(), int(weights.size()));
        compressed.m_BoneIndices.PackInts(bones.data(), int(bones.size()));
    }
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    const uint32_t size = shared.GetIndexSize();
    // Takes the whole index buffer regardless of submeshes. Bytes at the end that do not fill an
    // index are dropped.
    for (size_t i = 0; i + size <= shared.indexBuffer.size(); i += size)
    {
        // Cleared because a 16-bit index fills only two of the four bytes; on a little-endian
        // machine these are the low ones.
        uint32_t value = 0;
        std::memcpy(&value, shared.indexBuffer.data() + i, size);
        triangles.push_back(value);
    }
    compressed.m_Triangles.PackInts(triangles.data(), int(triangles.size()));
}
