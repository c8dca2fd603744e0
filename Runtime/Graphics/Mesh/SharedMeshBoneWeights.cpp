// The shared mesh data's bone weights in the forms skinning reads: read straight from the vertex
// data when a stream holds exactly the records of the form, else converted once into a cache.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/Mesh/SharedMeshData"

namespace SharedMeshBoneWeightsDetail
{
    // Compared below with a stream's whole channel mask, so a stream that carries any further
    // channel does not match.
    constexpr uint32_t kWeightsBit = 1u << kShaderChannelBlendWeights;
    constexpr uint32_t kIndicesBit = 1u << kShaderChannelBlendIndices;

    bool ChannelIs(const ChannelInfo& channel, uint32_t format, uint32_t dimension)
    {
        return channel.format == format && channel.GetDimension() == dimension;
    }

    // Sizes a cache without initialising it, so the caller must write every element. Returns null
    // when the array did not reach the count.
    template<class T>
    T* Resized(dynamic_array<T>& cache, uint32_t count)
    {
        cache.resize_uninitialized(count);
        return cache.size() == count ? cache.data() : nullptr;
    }
}

// Blend indices alone are enough, because missing weights are read as one full bone. The variable
// weights are not checked for soundness here, so GetBoneWeights may still return null.
bool SharedMeshData::HasBoneWeights() const
{
    return m_VertexData.GetChannel(kShaderChannelBlendIndices).IsValid() || !variableBoneCountWeights.empty();
}

void SharedMeshData::ClearBoneWeightCaches()
{
    twoBoneCache.clear_dealloc();
    oneBoneCache.clear_dealloc();
}

// Lets a temporary vertex data object convert the two skin channels to the default formats, then
// copies the result as whole records. The destination must have room for one record per source
// vertex; without converted data it is zeroed.
void SharedMeshData::ConvertSkinChannelsToBoneWeights4(const VertexData& source, BoneWeights4* destination)
{
    using namespace SharedMeshBoneWeightsDetail;
    const uint32_t count = source.GetVertexCount();
    VertexData converted(source, kWeightsBit | kIndicesBit, ChannelOrder::Identity(), kDefaultVertexChannelFormats, kMemTempAlloc);
    if (converted.GetDataPtr() != nullptr)
        std::memcpy(destination, converted.GetDataPtr(), size_t(count) * sizeof(BoneWeights4));
    else
        std::memset(destination, 0, size_t(count) * sizeof(BoneWeights4));
    // Without a weight channel each vertex follows its first bone entirely. This has to run after
    // the copy, which would otherwise overwrite it.
    if (source.GetChannel(kShaderChannelBlendWeights).GetDimension() == 0)
    {
        for (uint32_t i = 0; i < count; ++i)
            destination[i].weight[0] = 1.0f;
    }
}

// Looks for the cheapest source first: the variable array itself, a filled cache, the vertex
// stream, and last a conversion that fills a cache. The pointer refers to storage the mesh owns,
// so it must not be freed or kept across changes to that storage. The size may be written before a
// later step fails, so it counts only when the result is not null.
const void* SharedMeshData::GetBoneWeights(int bonesPerVertex, size_t* size)
{
    using namespace SharedMeshBoneWeightsDetail;
    size_t ignored = 0;
    size_t& bytes = size != nullptr ? *size : ignored;
    const uint32_t v = m_VertexData.GetVertexCount();
    // Offsets and influences are outside bytes: an unsound array serves nothing.
    const bool variable = !variableBoneCountWeights.empty() && AreVariableBoneCountWeightsSound(variableBoneCountWeights, v);
    if (bonesPerVertex == kVariableBonesPerVertex)
    {
        if (!variable)
            return nullptr;
        bytes = 4 * variableBoneCountWeights.size();
        return variableBoneCountWeights.data();
    }
    if (!m_VertexData.GetChannel(kShaderChannelBlendIndices).IsValid() && variableBoneCountWeights.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
        case 4:
            // Four floats and four 32-bit indices make 32 bytes. Two of each make 16, and the
            // one-bone form is a bare index of 4 bytes.
            bytes = 32 * size_t(v);
            // A filled cache is returned without comparing it to its source, so a cache must be
            // emptied when the data behind it changes.
            if (!fourBoneCache.empty())
                return fourBoneCache.data();
            break;
        case 2:
            bytes = 16 * size_t(v);
            if (!twoBoneCache.empty())
                return twoBoneCache.data();
            break;
        case 1:
            bytes = 4 * size_t(v);
            if (!oneBoneCache.empty())
                return oneBoneCache.data();
            break;
        default:
            TRELM_ERROR("Unknown bonesPerVertex in GetBoneWeights()");
            return nullptr;
    }
    // The variable weights take precedence over the vertex channels. When they are unsound the
    // call fails and does not fall back to those channels.
    if (!variableBoneCountWeights.empty())
    {
        if (!variable)
            return nullptr;
        if (bonesPerVertex == 4)
        {
            BoneWeights4* out = Resized(fourBoneCache, v);
            if (out != nullptr)
                GetBoneWeights4(variableBoneCountWeights, out, v);
            return out;
        }
        if (bonesPerVertex == 2)
        {
            BoneWeights2* out = Resized(twoBoneCache, v);
            if (out != nullptr)
                GetBoneWeights2(variableBoneCountWeights, out, v);
            return out;
        }
        int32_t* out = Resized(oneBoneCache, v);
        if (out != nullptr)
            GetBoneIndices1(variableBoneCountWeights, out, v);
        return out;
    }

    const ChannelInfo& weights = m_VertexData.GetChannel(kShaderChannelBlendWeights);
    const ChannelInfo& indices = m_VertexData.GetChannel(kShaderChannelBlendIndices);
    // The mask keeps the stream index within 0 to 3.
    const StreamInfo& stream = m_VertexData.GetStream(indices.stream & 3);
    uint8_t* streamData = m_VertexData.GetDataPtr() != nullptr ? m_VertexData.GetDataPtr() + stream.offset : nullptr;
    if (streamData == nullptr)
        return nullptr;
    // Skinning steps through bare 4-byte indices here, so the stream may hold nothing else.
    if (bonesPerVertex == 1 && stream.channelMask == kIndicesBit && ChannelIs(indices, kVertexFormatUInt32, 1))
        return streamData;
    // With only these two channels and the weights at offset 0, the indices follow the weights, as
    // in the bone weight records.
    const bool weightsFirst = stream.channelMask == (kWeightsBit | kIndicesBit) && weights.offset == 0;
    if (bonesPerVertex == 2 && weightsFirst && ChannelIs(weights, kVertexFormatFloat, 2) && ChannelIs(indices, kVertexFormatUInt32, 2))
        return streamData;

    // The smaller forms are derived from four-bone records, so asking for one or two bones can
    // fill fourBoneCache as well.
    const BoneWeights4* source;
    if (weightsFirst && ChannelIs(weights, kVertexFormatFloat, 4) && ChannelIs(indices, kVertexFormatUInt32, 4))
        source = reinterpret_cast<const BoneWeights4*>(streamData);
    else
    {
        if (fourBoneCache.empty())
        {
            BoneWeights4* out = Resized(fourBoneCache, v);
            if (out == nullptr)
                return nullptr;
            ConvertSkinChannelsToBoneWeights4(m_VertexData, out);
        }
        source = fourBoneCache.data();
    }
    if (bonesPerVertex == 4)
        return source;
    if (bonesPerVertex == 1)
    {
        int32_t* out = Resized(oneBoneCache, v);
        // The first bone is taken without comparing weights. If the resize failed, the loop is
        // skipped and null is returned.
        for (uint32_t i = 0; out != nullptr && i < v; ++i)
            out[i] = source[i].boneIndex[0];
        return out;
    }
    BoneWeights2* out = Resized(twoBoneCache, v);
    for (uint32_t i = 0; out != nullptr && i < v; ++i)
    {
        const float w0 = source[i].weight[0];
        const float w1 = source[i].weight[1];
        // Dropping the last two influences leaves a sum below 1, so the pair is rescaled: 0.5 and
        // 0.3 sum to 0.8 and become 0.625 and 0.375.
        const float sum = w0 + w1;
        // Weights that sum to nothing keep the first bone whole.
        out[i].weight[0] = sum > 0.0f ? w0 / sum : 1.0f;
        out[i].weight[1] = sum > 0.0f ? w1 / sum : 0.0f;
        out[i].boneIndex[0] = source[i].boneIndex[0];
        out[i].boneIndex[1] = source[i].boneIndex[1];
    }
    return out;
}
