/*
 * Keeps a mesh's vertices in one buffer split into up to four interleaved streams, and converts
 * between such layouts. The channel table and the vertex count are the source of truth:
 * UpdateStreams derives strides, stream offsets, the channel mask and the data size from them, so
 * UpdateLayout and SetSingleChannel end with it. Those two leave the buffer alone; the copying
 * constructors therefore set the layout, allocate m_DataSize bytes and only then fill them. Other
 * functions hand out strided pointers into the buffer, rewrite it in place, or work out formats
 * that a graphics device accepts.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexFormatConversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

const uint8_t kVertexFormatSizes[kVertexFormatCount] = { 4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4 };

const VertexFormatAndDimension kDefaultVertexChannelFormats[kShaderChannelCount] = {
    MakeVertexFormatAndDimension(kVertexFormatFloat, 3),  MakeVertexFormatAndDimension(kVertexFormatFloat, 3),
    MakeVertexFormatAndDimension(kVertexFormatFloat, 4),  MakeVertexFormatAndDimension(kVertexFormatUNorm8, 4),
    MakeVertexFormatAndDimension(kVertexFormatFloat, 2),  MakeVertexFormatAndDimension(kVertexFormatFloat, 2),
    MakeVertexFormatAndDimension(kVertexFormatFloat, 2),  MakeVertexFormatAndDimension(kVertexFormatFloat, 2),
    MakeVertexFormatAndDimension(kVertexFormatFloat, 2),  MakeVertexFormatAndDimension(kVertexFormatFloat, 2),
    MakeVertexFormatAndDimension(kVertexFormatFloat, 2),  MakeVertexFormatAndDimension(kVertexFormatFloat, 2),
    MakeVertexFormatAndDimension(kVertexFormatFloat, 4),  MakeVertexFormatAndDimension(kVertexFormatUInt32, 4),
};

const char* GetShaderChannelName(int channel)
{
    static const char* const kNames[kShaderChannelCount] = {
        "vertices", "normals", "tangents", "colors", "uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8", "blend weights", "blend indices",
    };
    return channel >= 0 && channel < kShaderChannelCount ? kNames[channel] : "";
}

// An entry holds the channel in its low four bits and the stream in the next four, so plain
// channel numbers put everything in stream 0.
ChannelOrder ChannelOrder::Identity()
{
    ChannelOrder order;
    for (int i = 0; i < kShaderChannelCount; ++i)
        order.entries[i] = uint8_t(i);
    return order;
}

namespace VertexDataDetail
{
    // Zeroed bytes kept past the end of the data. They are added at each allocation and are not
    // part of m_DataSize.
    constexpr size_t kBufferSlack = 16;
    constexpr size_t kBufferAlignment = 32;

    uint32_t AlignTo16(uint64_t value) { return uint32_t((value + 15u) & ~uint64_t(15u)); }
}

// ---------------------------------------------------------------- buffer

uint8_t* VertexData::AllocateDataBuffer(size_t size)
{
    if (size == 0)
        return nullptr;
    uint8_t* buffer = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemVertexData, size + VertexDataDetail::kBufferSlack, VertexDataDetail::kBufferAlignment));
    if (buffer != nullptr)
        std::memset(buffer, 0, size + VertexDataDetail::kBufferSlack);
    return buffer;
}

uint8_t* VertexData::ReallocateDataBuffer(uint8_t* buffer, size_t newSize, size_t oldSize)
{
    if (newSize == oldSize && buffer != nullptr)
        return buffer;
    if (newSize == 0)
    {
        FreeDataBuffer(buffer);
        return nullptr;
    }
    if (buffer == nullptr)
        return AllocateDataBuffer(newSize);
    uint8_t* resized = static_cast<uint8_t*>(TRELM_REALLOC_ALIGNED(kMemVertexData, buffer, newSize + VertexDataDetail::kBufferSlack, VertexDataDetail::kBufferAlignment));
    // Growing from 100 to 164 clears bytes 100 to 179: the 64 new ones and the 16 of slack. When
    // shrinking, the new slack still holds old vertex data, so it is cleared as well.
    if (resized != nullptr && newSize > oldSize)
        std::memset(resized + oldSize, 0, newSize - oldSize + VertexDataDetail::kBufferSlack);
    else if (resized != nullptr)
        std::memset(resized + newSize, 0, VertexDataDetail::kBufferSlack);
    return resized;
}

// Accepts null. The label is the one AllocateDataBuffer uses, not m_MemLabel, so the two have to
// be changed together.
void VertexData::FreeDataBuffer(uint8_t* buffer)
{
    if (buffer != nullptr)
        TRELM_FREE(kMemVertexData, buffer);
}

// ---------------------------------------------------------------- construction

VertexData::VertexData()
    : m_VertexSize(0), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0), m_IsStandardLayout(true), m_MemLabel(kMemVertexData), m_Data(nullptr)
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
}

// Copies the source into a new layout with the given channels, order and formats. A channel in
// mask that the source lacks stays zero, because FillFrom converts only shared channels and the
// buffer starts zeroed.
VertexData::VertexData(const VertexData& source, uint32_t mask, const ChannelOrder& order, const VertexFormatAndDimension* formats, MemLabelId label)
    : VertexData()
{
    m_MemLabel = label;
    UpdateLayout(source.m_VertexCount, mask, 0, order, formats);
    m_Data = AllocateDataBuffer(size_t(m_DataSize));
    FillFrom(source, mask);
}

VertexData::VertexData(const VertexData& source, uint32_t mask, MemLabelId label)
    : VertexData()
{
    m_MemLabel = label;
    VertexFormatAndDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = source.m_Channels[c].GetFormatAndDimension();
    mask &= source.m_CurrentChannels;
    // The source's order keeps each channel in its stream and sequence, while offsets are packed
    // again, so a left-out channel leaves no gap.
    UpdateLayout(source.m_VertexCount, mask, 0, source.GetChannelOrder(), formats);
    // The second component counts travel with the channels.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Channels[c].IsValid())
            m_Channels[c].dimension = uint8_t((m_Channels[c].dimension & 0x0Fu) | (source.m_Channels[c].dimension & 0xF0u));
    m_Data = AllocateDataBuffer(size_t(m_DataSize));
    FillFrom(source, mask);
}

void VertexData::FillFrom(const VertexData& source, uint32_t mask)
{
    if (m_Data == nullptr || source.m_Data == nullptr)
        return;
    // A block copy only where every byte lands where it belongs: an equal data size alone
    // can hide channels that moved.
    if (m_DataSize == source.m_DataSize && m_CurrentChannels == source.m_CurrentChannels && LayoutEquals(*this, source))
        std::memcpy(m_Data, source.m_Data, size_t(m_DataSize));
    else
        ConvertChannels(m_VertexCount, mask & source.m_CurrentChannels, source.m_Streams, source.m_Channels, source.m_Data, m_Data);
}

VertexData::~VertexData()
{
    FreeDataBuffer(m_Data);
}

// Frees the contents but keeps the layout and vertex count, so m_DataSize still gives the size a
// new buffer would need. The pointer is nulled so that the destructor does not free it twice.
void VertexData::Deallocate()
{
    FreeDataBuffer(m_Data);
    m_Data = nullptr;
}

void VertexData::Clear()
{
    Deallocate();
    std::memset(m_Channels, 0, sizeof(m_Channels));
    m_VertexCount = 0;
    UpdateStreams();
}

// ---------------------------------------------------------------- layout

void VertexData::UpdateStreams()
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (!channel.IsValid())
            continue;
        const uint32_t size = channel.GetSize();
        m_VertexSize += size;
        m_CurrentChannels |= 1u << c;
        // A stream number past the four (read from data) joins no stream; IsLayoutSound
        // refuses such a layout.
        if (channel.stream < kMaxVertexStreams)
        {
            m_Streams[channel.stream].channelMask |= 1u << c;
            m_Streams[channel.stream].stride += size;
        }
    }
    uint64_t offset = 0;
    // Streams without channels take no room. Three vertices with strides 24 and 12 put stream 0 at
    // bytes 0 to 71 and stream 1 at 80, the next multiple of 16, so the data size is 80 + 36 =
    // 116; the end is not padded.
    for (StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        offset = VertexDataDetail::AlignTo16(offset);
        stream.offset = uint32_t(offset);
        offset += uint64_t(m_VertexCount) * stream.stride;
    }
    m_DataSize = offset;
    m_IsStandardLayout = IsStandardVertexLayout(m_Channels);
}

// Channels in addMask take their format from formats; those already present keep theirs, but all
// are packed anew in the given order. The buffer is not touched, so its contents may no longer
// match until the caller converts or replaces them.
void VertexData::UpdateLayout(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const ChannelOrder& order, const VertexFormatAndDimension* formats)
{
    // Removal comes before adding, so a channel in both masks ends up present, cleared and then
    // given its new format.
    m_CurrentChannels = (m_CurrentChannels & ~removeMask) | addMask;
    m_VertexCount = vertexCount;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((removeMask & (1u << c)) != 0)
            m_Channels[c] = ChannelInfo{};
    // The next free byte in each stream. Position and normal as three floats and a UV of two in
    // stream 0 get offsets 0, 12 and 24; a UV sent to stream 1 starts at 0.
    uint32_t offsets[kMaxVertexStreams] = {};
    uint32_t placed = 0;
    const uint32_t mask = m_CurrentChannels & kShaderChannelsAll;
    for (int i = 0; i < kShaderChannelCount && placed != mask; ++i)
    {
        const uint32_t c = order.entries[i] & 0x0Fu;
        const uint32_t stream = (order.entries[i] >> 4) & 0x0Fu;
        // Skips numbers beyond the channel count, which four bits can hold, channels that are not
        // wanted, and repeats, of which the first wins.
        if (c >= uint32_t(kShaderChannelCount) || (mask & (1u << c)) == 0 || (placed & (1u << c)) != 0)
            continue;
        placed |= 1u << c;
        ChannelInfo& channel = m_Channels[c];
        channel.stream = uint8_t(stream);
        if ((addMask & (1u << c)) != 0)
        {
            channel.format = uint8_t(GetVertexFormatOf(formats[c]));
            channel.SetDimension(GetVertexDimensionOf(formats[c]));
        }
        const uint32_t slot = stream & 3u;
        channel.offset = uint8_t(offsets[slot]);
        offsets[slot] += channel.GetSize();
    }
    UpdateStreams();
}

void VertexData::SetSingleChannel(uint32_t vertexCount, int channel, VertexFormatAndDimension format)
{
    ChannelInfo& info = m_Channels[channel];
    info.stream = 0;
    info.offset = 0;
    info.format = uint8_t(GetVertexFormatOf(format));
    info.SetDimension(GetVertexDimensionOf(format));
    m_VertexCount = vertexCount;
    UpdateStreams();
}

// Reads the strides, so UpdateStreams must have run on these channels.
bool VertexData::IsLayoutSound() const
{
    for (const ChannelInfo& channel : m_Channels)
    {
        if (!channel.IsValid())
            continue;
        if (channel.format >= kVertexFormatCount || channel.GetDimension() < 1 || channel.GetDimension() > 4 || channel.stream >= kMaxVertexStreams)
            return false;
        // Three floats at offset 24 end at 36 and do not fit a stride of 32.
        if (uint32_t(channel.offset) + channel.GetSize() > m_Streams[channel.stream].stride)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- channel order

bool VertexData::IsChannelOrderAscending() const
{
    int largest[kMaxVertexStreams] = { -1, -1, -1, -1 };
    for (const ChannelInfo& channel : m_Channels)
    {
        if (!channel.IsValid())
            continue;
        int& seen = largest[channel.stream & 3];
        if (int(channel.offset) < seen)
            return false;
        seen = channel.offset;
    }
    return true;
}

// Turns the layout back into an order that UpdateLayout can replay. With ascending offsets the
// channel numbers serve as they are, because UpdateLayout counts offsets per stream; otherwise the
// channels are sorted by stream and offset.
ChannelOrder VertexData::GetChannelOrder() const
{
    ChannelOrder order;
    if (IsChannelOrderAscending())
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
            order.entries[c] = uint8_t(c | (m_Channels[c].IsValid() ? (m_Channels[c].stream & 0x0F) << 4 : 0));
        return order;
    }
    int count = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Channels[c].IsValid())
            order.entries[count++] = uint8_t(c | ((m_Channels[c].stream & 0x0F) << 4));
    // Position at offset 12 and normals at 0 in stream 0 come out as normals, position. The
    // channel number settles ties, so equal offsets give a fixed order.
    const auto before = [this](uint8_t a, uint8_t b) {
        const ChannelInfo& x = m_Channels[a & 0x0F];
        const ChannelInfo& y = m_Channels[b & 0x0F];
        if (x.stream != y.stream)
            return x.stream < y.stream;
        if (x.offset != y.offset)
            return x.offset < y.offset;
        return (a & 0x0F) < (b & 0x0F);
    };
    // An insertion sort of the few entries: std::sort's heap fallback, inlined, was a path the
    // optimiser could not bound inside the array.
    for (int i = 1; i < count; ++i)
    {
        const uint8_t entry = order.entries[i];
        int j = i;
        for (; j > 0 && before(entry, order.entries[j - 1]); --j)
            order.entries[j] = order.entries[j - 1];
        order.entries[j] = entry;
    }
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!m_Channels[c].IsValid())
            order.entries[count++] = uint8_t(c);
    return order;
}

// ---------------------------------------------------------------- contents

uint8_t* VertexData::GetChannelDataPtr(int channel)
{
    const ChannelInfo& info = m_Channels[channel];
    if (m_Data == nullptr || !info.IsValid())
        return nullptr;
    return m_Data + m_Streams[info.stream & 3].offset + info.offset;
}

const uint8_t* VertexData::GetChannelDataPtr(int channel) const
{
    return const_cast<VertexData*>(this)->GetChannelDataPtr(channel);
}

uint8_t* VertexData::GetChannelDataStrided(int channel, uint32_t firstVertex, uint32_t& stride)
{
    // On failure the stride is 1 here, while GetChannelDataIfFormat below reports 0.
    stride = 1;
    if (channel < 0 || channel >= kShaderChannelCount)
        return nullptr;
    uint8_t* data = GetChannelDataPtr(channel);
    if (data == nullptr)
        return nullptr;
    stride = GetChannelStride(channel);
    // Widened first, since vertex times stride can exceed 32 bits. The caller has to keep
    // firstVertex within the vertex count.
    return data + size_t(firstVertex) * stride;
}

uint8_t* VertexData::GetChannelDataIfFormat(int channel, uint32_t format, uint32_t minDimension, uint32_t& stride)
{
    // The range test stands first, as the others index with the channel. A larger dimension is
    // accepted too: asking for 2 floats matches a channel of 4, and the caller steps by the
    // stride.
    const bool matches = channel >= 0 && channel < kShaderChannelCount && m_Channels[channel].IsValid()
        && m_Channels[channel].format == format && m_Channels[channel].GetDimension() >= minDimension;
    uint8_t* data = matches ? GetChannelDataStrided(channel, 0, stride) : nullptr;
    if (data == nullptr)
        stride = 0;
    return data;
}

void VertexData::ConvertChannels(uint32_t vertexCount, uint32_t mask, const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels,
                                 const uint8_t* sourceData, uint8_t* destinationData) const
{
    ConvertVertexChannels(vertexCount, mask, sourceStreams, sourceChannels, sourceData, m_Streams, m_Channels, destinationData);
}

void VertexData::FillChannelDefaults(uint32_t first, uint32_t count, uint32_t mask)
{
    if (m_Data == nullptr || first >= m_VertexCount)
        return;
    // Subtracting rather than adding avoids overflow: with 10 vertices, first 8 and the largest
    // count, 2 are filled.
    count = std::min(count, m_VertexCount - first);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & m_CurrentChannels & (1u << c)) == 0)
            continue;
        const ChannelInfo& channel = m_Channels[c];
        const uint32_t stride = m_Streams[channel.stream & 3].stride;
        uint8_t* bytes = GetChannelDataPtr(c) + size_t(first) * stride;
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v, bytes += stride)
            std::memset(bytes, value, channel.GetSize());
    }
}

void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0 || m_VertexCount == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            uint32_t componentStart = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& channel = m_Channels[c];
                uint8_t* component = vertex + componentStart;
                const uint32_t dimension = channel.GetDimension();
                if (channel.format == kVertexFormatFloat)
                    for (uint32_t k = 0; k < dimension; ++k)
                        std::reverse(component + 4 * k, component + 4 * k + 4);
                else if (channel.format == kVertexFormatFloat16)
                    for (uint32_t k = 0; k < dimension; ++k)
                        std::swap(component[2 * k], component[2 * k + 1]);
                componentStart += channel.GetSize();
            }
        }
    }
}

// Exchanges the pointers, not the contents, so each buffer keeps one owner and is freed once. A
// new member has to be added here, or it would stay behind with the wrong buffer.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_IsStandardLayout, other.m_IsStandardLayout);
    std::swap(m_MemLabel, other.m_MemLabel);
    std::swap(m_Data, other.m_Data);
}

// The target's buffer stays as it was, although its m_DataSize now describes this layout; the
// caller has to bring the buffer to that size.
void VertexData::CopyLayout(VertexData& target) const
{
    std::memcpy(target.m_Channels, m_Channels, sizeof(m_Channels));
    std::memcpy(target.m_Streams, m_Streams, sizeof(m_Streams));
    target.m_VertexSize = m_VertexSize;
    target.m_CurrentChannels = m_CurrentChannels;
    target.m_VertexCount = m_VertexCount;
    target.m_DataSize = m_DataSize;
    target.m_IsStandardLayout = m_IsStandardLayout;
    target.m_MemLabel = m_MemLabel;
}

// The vertex count is not compared: with one stream at offset 0, layouts of 3 and 5 vertices are
// equal. FillFrom therefore tests the data sizes as well.
bool VertexData::LayoutEquals(const VertexData& a, const VertexData& b)
{
    return std::memcmp(a.m_Channels, b.m_Channels, sizeof(a.m_Channels)) == 0 && std::memcmp(a.m_Streams, b.m_Streams, sizeof(a.m_Streams)) == 0;
}

// ---------------------------------------------------------------- device formats

namespace VertexDataDetail
{
    // Bit n - 1 stands for n components, so 0b1010 allows 2 and 4. The range tests guard the array
    // index and the shift.
    bool IsSupported(const GraphicsCaps& caps, uint32_t format, uint32_t dimension)
    {
        return format < kVertexFormatCount && dimension >= 1 && dimension <= 4 && (caps.vertexFormatDimensions[format] & (1u << (dimension - 1))) != 0;
    }
}

// Only reports; the layout is unchanged. formats receives an entry for every channel, changed or
// not, so it can go to the constructor that takes formats.
void VertexData::GetDeviceSupportedFormats(const GraphicsCaps& caps, VertexFormatAndDimension* formats, uint32_t& changedMask) const
{
    changedMask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = m_Channels[c].GetFormatAndDimension();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (!channel.IsValid() || channel.format == kVertexFormatFloat || channel.format >= kVertexFormatCount)
            continue;
        uint32_t format = channel.format;
        uint32_t dimension = channel.GetDimension();
        // Each step grows the dimension (at most 4) or moves along a chain that ends at
        // Float32 or a 32-bit integer, so the walk ends.
        while (!VertexDataDetail::IsSupported(caps, format, dimension))
        {
            // Widening within the format is tried first, as it keeps the component type: three
            // SNorm8 components become four if the device takes only four.
            if (dimension <= 3 && VertexDataDetail::IsSupported(caps, format, dimension + 1))
            {
                ++dimension;
                continue;
            }
            // Integers stay integers of the same signedness. One UInt8 on a device that takes only
            // UInt32 goes through UInt16, and four UNorm8 go to Float16 and, failing that, to
            // Float.
            if (format == kVertexFormatUInt8)
                format = kVertexFormatUInt16;
            else if (format == kVertexFormatSInt8)
                format = kVertexFormatSInt16;
            else if (format == kVertexFormatUInt16)
                format = kVertexFormatUInt32;
            else if (format == kVertexFormatSInt16)
                format = kVertexFormatSInt32;
            else if (format == kVertexFormatUNorm8 || format == kVertexFormatSNorm8)
                format = kVertexFormatFloat16;
            else if (format == kVertexFormatUInt32 || format == kVertexFormatSInt32 || format == kVertexFormatFloat)
                break;
            else
            {
                // A second component count in the high bits applies once the channel becomes
                // Float: 0x24 holds four components now and yields two.
                format = kVertexFormatFloat;
                if ((channel.dimension >> 4) != 0)
                    dimension = channel.dimension >> 4;
            }
        }
        const VertexFormatAndDimension pair = MakeVertexFormatAndDimension(format, dimension);
        if (pair != channel.GetFormatAndDimension())
        {
            formats[c] = pair;
            changedMask |= 1u << c;
        }
    }
    // Runs after the walk and overrides it: even a format the device supports is replaced here.
    if (HasChannel(kShaderChannelBlendIndices) && !caps.allowsPackedSkinnedVertices)
    {
        const VertexFormatAndDimension required[3] = {
            MakeVertexFormatAndDimension(kVertexFormatFloat, 3),
            MakeVertexFormatAndDimension(kVertexFormatFloat, 3),
            MakeVertexFormatAndDimension(kVertexFormatFloat, 4),
        };
        for (int c = kShaderChannelVertex; c <= kShaderChannelTangent; ++c)
        {
            if (!HasChannel(c) || formats[c] == required[c])
                continue;
            formats[c] = required[c];
            changedMask |= 1u << c;
        }
    }
}

// ---------------------------------------------------------------- free layout functions

uint32_t BuildChannelLayoutWithDefaults(ChannelInfo* channels, const VertexFormatAndDimension* formats, uint32_t mask, uint32_t defaultMask, uint32_t mirrorMask)
{
    // Channels are packed in channel order into stream 0. If mask has position as three floats and
    // a UV as two, and defaultMask adds normals, the offsets are 0, 12 and 24 and the returned
    // stride is 32. Entries in none of the masks are left unwritten.
    uint32_t offset = 0;
    // A mirrored channel copies the last placed one and so reads the same bytes, without adding to
    // the stride; before any placed one it gets a zeroed entry.
    ChannelInfo last = {};
    const uint32_t placed = mask | defaultMask;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const uint32_t bit = 1u << c;
        if ((placed & bit) != 0)
        {
            const VertexFormatAndDimension pair = (mask & bit) != 0 ? formats[c] : kDefaultVertexChannelFormats[c];
            ChannelInfo& channel = channels[c];
            channel.stream = 0;
            channel.offset = uint8_t(offset);
            channel.format = uint8_t(GetVertexFormatOf(pair));
            channel.SetDimension(GetVertexDimensionOf(pair));
            offset += channel.GetSize();
            last = channel;
        }
        else if ((mirrorMask & bit) != 0)
            channels[c] = last;
    }
    return offset;
}

uint32_t BuildChannelLayout(ChannelInfo* channels, const VertexFormatAndDimension* formats, uint32_t mask, uint32_t mirrorMask)
{
    return BuildChannelLayoutWithDefaults(channels, formats, mask, 0, mirrorMask);
}

uint32_t BuildChannelLayout(ChannelInfo* channels, uint32_t mask, uint32_t mirrorMask)
{
    return BuildChannelLayoutWithDefaults(channels, kDefaultVertexChannelFormats, mask, 0, mirrorMask);
}

bool IsStandardVertexLayout(const ChannelInfo* channels)
{
    // Position, normal and tangent are each optional but have to be three, three and four floats
    // with no gap: with all three present the tangent is at 24 and the next channel at 40.
    const uint32_t kDimensions[3] = { 3, 3, 4 };
    uint32_t offset = 0;
    for (int c = kShaderChannelVertex; c <= kShaderChannelTangent; ++c)
    {
        const ChannelInfo& channel = channels[c];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || channel.format != kVertexFormatFloat || channel.GetDimension() != kDimensions[c] || channel.offset != offset)
            return false;
        offset += channel.GetSize();
    }
    // Colour and UV formats are free, but their sizes have to add up to a multiple of four: 2 and
    // 6 pass, 2 alone does not. The blend channels are not looked at.
    uint32_t packed = 0;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord7; ++c)
    {
        const ChannelInfo& channel = channels[c];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || channel.offset != offset)
            return false;
        offset += channel.GetSize();
        packed += channel.GetSize();
    }
    return packed % 4 == 0;
}
