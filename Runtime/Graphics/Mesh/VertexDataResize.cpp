/*
 * Changes a vertex buffer's count and layout while keeping the bytes it can, and builds and
 * compares format keys. Resize saves the old descriptors and rebuilds the layout first, because
 * the choice between freeing, growing in place and converting needs both layouts.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>

void VertexData::Resize(uint32_t vertexCount, uint32_t mask, const ChannelOrder& order, const VertexFormatAndDimension* formats)
{
    mask &= kShaderChannelsAll;
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint64_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;

    // Every channel is placed afresh so that the order decides the streams.
    std::memset(m_Channels, 0, sizeof(m_Channels));
    m_CurrentChannels = 0;
    UpdateLayout(vertexCount, mask, 0, order, formats);
    // Clearing the channels also dropped bits 4-7 of each dimension. They come back where format
    // and component count are unchanged, so a 0x43 stays 0x43 and does not fail the byte
    // comparison below.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Channels[c].IsValid() && oldChannels[c].IsValid() && oldChannels[c].GetFormatAndDimension() == m_Channels[c].GetFormatAndDimension())
            m_Channels[c].dimension = oldChannels[c].dimension;

    if (vertexCount == 0)
    {
        FreeDataBuffer(oldData);
        m_Data = nullptr;
        return;
    }
    // Stream offsets count too. With stride 12 in stream 0, going from 3 to 5 vertices moves
    // stream 1 from 48 to 64, so the bytes must be converted, not just extended.
    const bool sameLayout = std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 && std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0;
    if (oldData != nullptr && sameLayout)
    {
        m_Data = ReallocateDataBuffer(oldData, size_t(m_DataSize), size_t(oldSize));
        return;
    }
    m_Data = AllocateDataBuffer(size_t(m_DataSize));
    if (oldData != nullptr)
    {
        ConvertChannels(std::min(oldCount, vertexCount), mask & oldMask, oldStreams, oldChannels, oldData, m_Data);
        FreeDataBuffer(oldData);
    }
}

VertexFormatKey VertexData::MakeFormatKey(const ChannelInfo* channels)
{
    // Zeroing supplies the closing word, which operator== compares as well. UNorm8 x 4 gives
    // 0x0402.
    VertexFormatKey key = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
        key.words[c] = uint16_t((uint32_t(channels[c].dimension & 0xFu) << 8) | channels[c].format);
    return key;
}

bool VertexFormatKey::operator==(const VertexFormatKey& other) const
{
    return std::memcmp(words, other.words, sizeof(words)) == 0;
}
