// The stored form of VertexData ("VertexData" version 3, "ChannelInfo") in every transfer
// kind, with the conversions of versions 1 and 2 in the checked read.
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/VertexData"

namespace VertexDataTransferDetail
{
    // The six channels of the oldest layouts by their legacy bit, packed in that order.
    const ShaderChannel kLegacyChannels[6] = {
        kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor, kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelTangent,
    };

    // Turns a version 1 channel mask into six entries, one per legacy bit, all in stream 0. A set
    // bit takes the channel's default format and the next free offset: 0b100001 gives positions at
    // 0 and tangents at 12. The formats carry current numbers, but just 0 and 2 occur here, so the
    // format shift in TransferChannels leaves them alone.
    void BuildLegacyChannelList(uint32_t legacyMask, dynamic_array<ChannelInfo>& list)
    {
        // Clear bits keep an all-zero entry instead of being dropped: TransferChannels needs more
        // than five entries to pick the tangent-last order.
        list.resize_initialized(6, ChannelInfo{});
        uint32_t offset = 0;
        for (int bit = 0; bit < 6; ++bit)
        {
            if ((legacyMask & (1u << bit)) == 0)
                continue;
            const VertexFormatAndDimension pair = kDefaultVertexChannelFormats[kLegacyChannels[bit]];
            ChannelInfo& channel = list[bit];
            channel.stream = 0;
            channel.offset = uint8_t(offset);
            channel.format = uint8_t(GetVertexFormatOf(pair));
            channel.dimension = uint8_t(GetVertexDimensionOf(pair));
            offset += channel.GetSize();
        }
    }

    uint64_t BytesLeft(CachedReader& reader)
    {
        // The subtraction is unsigned, so without the comparison a position past the range end
        // would wrap to a huge count.
        return reader.GetRangeEnd() > reader.GetPosition() ? reader.GetRangeEnd() - reader.GetPosition() : 0;
    }
}

template<class TransferFunction>
void ChannelInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(stream, "stream");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(format, "format");
    transfer.Transfer(dimension, "dimension");
}
template void ChannelInfo::Transfer(BinaryStreamWrite&);
template void ChannelInfo::Transfer(BinaryStreamRead&);
template void ChannelInfo::Transfer(PPtrRemapper&);
template void ChannelInfo::Transfer(TypeTreeBuilder&);
template void ChannelInfo::Transfer(SafeBinaryRead&);

template<class TransferFunction>
void VertexData::TransferChannels(TransferFunction& transfer)
{
    dynamic_array<ChannelInfo> channels(kMemTempAlloc);
    if constexpr (!TransferFunction::kIsReading)
        for (const ChannelInfo& channel : m_Channels)
            channels.push_back(channel);
    transfer.Transfer(channels, "m_Channels");
    transfer.Align();
    if constexpr (!TransferFunction::kIsReading)
        return;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        const int version = transfer.IsVersionSmallerOrEqual(1) ? 1 : (transfer.IsVersionSmallerOrEqual(2) ? 2 : 3);
        // A version 1 object without a channel list carries a legacy mask; expanding it here lets
        // both version 1 forms share the reordering below.
        if (version <= 1 && channels.empty())
        {
            uint32_t legacyMask = 0;
            transfer.Transfer(legacyMask, "m_CurrentChannels");
            VertexDataTransferDetail::BuildLegacyChannelList(legacyMask, channels);
        }
        std::memset(m_Channels, 0, sizeof(m_Channels));
        // Six entries map as 0 to vertex, 1 to normal, 2 to colour, 3 and 4 to the first two
        // texture coordinates and 5 to tangent. Shorter lists, and those of versions 2 and 3, are
        // copied by index.
        if (version <= 1 && channels.size() > 5)
        {
            // Oldest order: vertex, normal, the middle channels from colour on, tangent last.
            m_Channels[kShaderChannelVertex] = channels[0];
            m_Channels[kShaderChannelNormal] = channels[1];
            m_Channels[kShaderChannelTangent] = channels.back();
            for (size_t entry = 2, c = kShaderChannelColor; entry + 1 < channels.size() && c < size_t(kShaderChannelCount); ++entry, ++c)
                m_Channels[c] = channels[entry];
            // A version 1 colour may be stored with a single UNorm8 component, which GetSize would
            // count as 1 byte. The count becomes 4, while bits 4-7 of the dimension stay.
            if (m_Channels[kShaderChannelColor].format == kVertexFormatUNorm8)
                m_Channels[kShaderChannelColor].SetDimension(4);
        }
        else if (!channels.empty())
            std::memcpy(m_Channels, channels.data(), sizeof(ChannelInfo) * std::min<size_t>(channels.size(), kShaderChannelCount));
        // Up to version 2 the formats after UNorm8 stood one number higher: 3 becomes 2, 4 becomes
        // 3, and 0 to 2 stay. This has to precede UpdateStreams, since a channel's size is looked
        // up by its format.
        if (version <= 2)
            for (ChannelInfo& channel : m_Channels)
                if (channel.format > 2)
                    --channel.format;
    }
    else
    {
        std::memset(m_Channels, 0, sizeof(m_Channels));
        if (!channels.empty())
            std::memcpy(m_Channels, channels.data(), sizeof(ChannelInfo) * std::min<size_t>(channels.size(), kShaderChannelCount));
    }
}

template<class TransferFunction>
void VertexData::TransferData(TransferFunction& transfer, bool bytesMayBeStreamed)
{
    uint32_t count = 0;
    if constexpr (TransferFunction::kIsWriting)
    {
        // Without a buffer, or with more bytes than 32 bits can count, the stored size is 0 and no
        // vertex bytes follow; the second case is also logged.
        if (m_Data != nullptr && m_DataSize <= UINT32_MAX)
            count = uint32_t(m_DataSize);
        else if (m_Data != nullptr)
            TRELM_ERROR(
                                    "VertexData: %llu bytes of vertices do not fit the stored size field; they are not written", (unsigned long long)m_DataSize);
        transfer.TransferTypelessCount(&count, "m_DataSize", 1);
        transfer.TransferTypelessBytes(count, m_Data, 1);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        transfer.TransferTypelessCount(&count, "m_DataSize", 1);
        // The former buffer goes before the exits below, so none of them can leave it paired with
        // the layout just read.
        Deallocate();
        CachedReader& reader = transfer.GetCachedReader();
        const uint64_t left = VertexDataTransferDetail::BytesLeft(reader);
        // With the flag set, a size of 0 is accepted for a sound layout: the object keeps its
        // vertex count and channels but has no buffer. Without it, the next check refuses 0 for a
        // layout that needs bytes.
        if (bytesMayBeStreamed && count == 0 && !reader.HasFailed() && IsLayoutSound())
            return;
        // Conversion and upload read every byte the layout names: stored bytes that do not
        // fill it exactly, or channels outside their stream, leave the object empty.
        if (reader.HasFailed() || !IsLayoutSound() || uint64_t(count) != m_DataSize || count > left)
        {
            TRELM_ERROR(
                                    "VertexData: the stored vertex data (%u bytes) does not match its layout (%u vertices, channels 0x%x, %llu bytes); the vertices are not loaded",
                                    count, m_VertexCount, m_CurrentChannels, (unsigned long long)m_DataSize);
            transfer.TransferTypelessBytes(uint32_t(std::min<uint64_t>(count, left)), nullptr, 1);
            Clear();
            return;
        }
        m_Data = AllocateDataBuffer(count);
        transfer.TransferTypelessBytes(m_Data != nullptr ? count : 0, m_Data, 1);
    }
    else
    {
        transfer.TransferTypelessCount(&count, "m_DataSize", 1);
        transfer.TransferTypelessBytes(count, nullptr, 1);
    }
}

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    TransferLayoutAndData(transfer, false);
}

template<class TransferFunction>
void VertexData::TransferWithStreamedBytes(TransferFunction& transfer)
{
    TransferLayoutAndData(transfer, true);
}

template<class TransferFunction>
void VertexData::TransferLayoutAndData(TransferFunction& transfer, bool bytesMayBeStreamed)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    TransferChannels(transfer);
    // UpdateStreams has to sit between channels and data: TransferData checks the stored byte
    // count against the size derived from the vertex count and channels read above.
    if constexpr (TransferFunction::kIsReading)
        UpdateStreams();
    TransferData(transfer, bytesMayBeStreamed);
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The oldest data placed the tangent last: re-packed in the order its offsets give.
        if (transfer.IsVersionSmallerOrEqual(1) && m_Data != nullptr && HasChannel(kShaderChannelTangent))
        {
            // Each channel passes its own format, so the re-pack asks for new positions and not
            // for conversions. GetFormatAndDimension carries bits 0-3 of the dimension and drops
            // bits 4-7.
            VertexFormatAndDimension formats[kShaderChannelCount];
            for (int c = 0; c < kShaderChannelCount; ++c)
                formats[c] = m_Channels[c].GetFormatAndDimension();
            VertexData repacked(*this, m_CurrentChannels, GetChannelOrder(), formats, m_MemLabel);
            Swap(repacked);
        }
    }
}
template void VertexData::Transfer(BinaryStreamWrite&);
template void VertexData::Transfer(BinaryStreamRead&);
template void VertexData::Transfer(PPtrRemapper&);
template void VertexData::Transfer(TypeTreeBuilder&);
template void VertexData::Transfer(SafeBinaryRead&);
template void VertexData::TransferWithStreamedBytes(BinaryStreamWrite&);
template void VertexData::TransferWithStreamedBytes(BinaryStreamRead&);
template void VertexData::TransferWithStreamedBytes(PPtrRemapper&);
template void VertexData::TransferWithStreamedBytes(TypeTreeBuilder&);
template void VertexData::TransferWithStreamedBytes(SafeBinaryRead&);
