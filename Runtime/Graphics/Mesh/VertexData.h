#pragma once
// VertexData: the CPU side of a geometry's vertex buffer: which of the 14 channels are present,
// how each is encoded, how they are packed into up to four interleaved streams, and the bytes.
//
// The buffer holds GetDataSize() bytes plus 16 bytes of slack, 32-byte aligned, zero-filled,
// under the vertex-data label. Streams follow each other in stream order, each at the next
// multiple of 16; vertex i of channel c lies at data + stream offset + i * stride + channel
// offset. One thread owns an instance at a time; there is no lock.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

#include <cstddef>
#include <cstdint>

struct GraphicsCaps;

// A layout's formats without its placement: per channel (dimension & 0xF) << 8 | format, then a
// zero word. Layouts with the same formats have equal keys whatever their streams and offsets.
struct VertexFormatKey
{
    uint16_t words[kShaderChannelCount + 1];

    bool operator==(const VertexFormatKey& other) const;
};

class VertexData
{
public:
    // Empty: no channels, no streams, no buffer.
    VertexData();
    // The layout of mask for the source's vertex count, placed in order with the formats (one
    // per channel), then filled from the source: one block copy when the layouts are equal,
    // else each channel of mask that the source has is converted; the others stay zero.
    VertexData(const VertexData& source, uint32_t mask, const ChannelOrder& order, const VertexFormatAndDimension* formats, MemLabelId label);
    // As above with the source's own channel order and formats (channels of mask the source
    // lacks are left out).
    VertexData(const VertexData& source, uint32_t mask, MemLabelId label);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // size + 16 bytes, 32-byte aligned, zero-filled, under label 19; null for size 0.
    static uint8_t* AllocateDataBuffer(size_t size);
    // Keeps the first min(old, new) bytes and zero-fills from oldSize to newSize + 16.
    static uint8_t* ReallocateDataBuffer(uint8_t* buffer, size_t newSize, size_t oldSize);
    static void FreeDataBuffer(uint8_t* buffer);
    // Frees the buffer and clears the pointer (the layout stays).
    void Deallocate();

    // Streams, vertex size, channel mask, data size and the standard-layout flag from the
    // channels and the vertex count. Channel offsets are kept as they are.
    void UpdateStreams();
    // The layout step of every resize or re-encode: removes the channels of removeMask, adds
    // those of addMask with their formats, places the mask's channels in order (packed per
    // stream) and updates the streams. The buffer is not touched.
    void UpdateLayout(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const ChannelOrder& order, const VertexFormatAndDimension* formats);
    // The layout of mask for vertexCount vertices placed by order, every channel of mask with
    // its pair from formats; the bytes follow: an unchanged layout reallocates in place
    // (new bytes zero), another one gets a zeroed buffer into which the channels both layouts
    // share are converted for the vertices both counts have. A count of 0 frees the buffer.
    void Resize(uint32_t vertexCount, uint32_t mask, const ChannelOrder& order, const VertexFormatAndDimension* formats);
    // A one-channel, one-stream layout of a fresh object; the caller points the data at its
    // own array (SetDataPointer) and clears it again before destruction.
    void SetSingleChannel(uint32_t vertexCount, int channel, VertexFormatAndDimension format);

    // Converts the channels of mask for vertexCount vertices from the source layout and bytes
    // into this layout's destination bytes.
    void ConvertChannels(uint32_t vertexCount, uint32_t mask, const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels,
                         const uint8_t* sourceData, uint8_t* destinationData) const;
    // 0xFF in every byte of the colour channel, 0 in every other masked channel, for count
    // vertices from first (clipped to the vertex count).
    void FillChannelDefaults(uint32_t first, uint32_t count, uint32_t mask);
    // Byte-swaps the Float32 and Float16 components of every vertex in place.
    void SwapEndianness();

    void Swap(VertexData& other);
    // Every member but the buffer pointer.
    void CopyLayout(VertexData& target) const;
    // The 14 channel and 4 stream descriptors equal byte for byte.
    static bool LayoutEquals(const VertexData& a, const VertexData& b);
    static VertexFormatKey MakeFormatKey(const ChannelInfo* channels);

    // The (format, dimension) of every channel that the device can read, and the mask of the
    // channels whose pair changed.
    void GetDeviceSupportedFormats(const GraphicsCaps& caps, VertexFormatAndDimension* formats, uint32_t& changedMask) const;

    // The order this layout already has: the identity order (each channel in its own stream)
    // when offsets ascend per stream in channel order, else the present channels by (stream,
    // offset, index) followed by the absent ones.
    ChannelOrder GetChannelOrder() const;
    bool IsChannelOrderAscending() const;
    // Every present channel has a known format, 1-4 components, a stream below 4 and lies
    // inside its stream's stride (after UpdateStreams).
    bool IsLayoutSound() const;

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint64_t GetDataSize() const { return m_DataSize; }
    bool IsStandardLayout() const { return m_IsStandardLayout; }
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    // Takes a buffer of AllocateDataBuffer (or a caller's array after SetSingleChannel).
    void SetDataPointer(uint8_t* data) { m_Data = data; }
    // The channel's first component, or null without buffer or channel.
    uint8_t* GetChannelDataPtr(int channel);
    const uint8_t* GetChannelDataPtr(int channel) const;
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream & 3].stride; }
    // The channel's bytes for vertex firstVertex and its stream stride; null and stride 1
    // without data, for channel -1 or an absent channel.
    uint8_t* GetChannelDataStrided(int channel, uint32_t firstVertex, uint32_t& stride);
    // Vertex 0 of the channel only when it has this format and at least minDimension
    // components; else null and stride 0.
    uint8_t* GetChannelDataIfFormat(int channel, uint32_t format, uint32_t minDimension, uint32_t& stride);

    static const char* GetTypeString() { return "VertexData"; }
    // Version 3. Reading refuses bytes that do not fill the stored layout exactly, leaving an
    // empty object, with one error.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // As Transfer, except that a stored size of 0 under a sound layout keeps the layout without
    // bytes: a mesh whose vertices are streamed from another file, which checks the layout
    // against its stream.
    template<class TransferFunction>
    void TransferWithStreamedBytes(TransferFunction& transfer);

private:
    template<class TransferFunction>
    void TransferLayoutAndData(TransferFunction& transfer, bool bytesMayBeStreamed);
    template<class TransferFunction>
    void TransferChannels(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferData(TransferFunction& transfer, bool bytesMayBeStreamed);
    // Empties the layout and frees the buffer after a refused read.
    void Clear();
    // Copies or converts the source's bytes into the freshly allocated buffer.
    void FillFrom(const VertexData& source, uint32_t mask);

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint64_t m_DataSize;
    bool m_IsStandardLayout;
    MemLabelId m_MemLabel;
    uint8_t* m_Data;
};

// Lays out the channels of mask in stream 0 by index with their formats (bits 4-7 of a
// dimension untouched); a channel only in mirrorMask copies the entry last written for a
// channel of mask. Returns the stride.
uint32_t BuildChannelLayout(ChannelInfo* channels, const VertexFormatAndDimension* formats, uint32_t mask, uint32_t mirrorMask);
// With kDefaultVertexChannelFormats.
uint32_t BuildChannelLayout(ChannelInfo* channels, uint32_t mask, uint32_t mirrorMask);
// Formats from formats for mask, from kDefaultVertexChannelFormats for channels only in
// defaultMask; mirrorMask as above.
uint32_t BuildChannelLayoutWithDefaults(ChannelInfo* channels, const VertexFormatAndDimension* formats, uint32_t mask, uint32_t defaultMask, uint32_t mirrorMask);

// True when positions, normals and tangents, where present, are Float32 x 3, x 3 and x 4 one
// after another from offset 0 of stream 0, and the colour and texture coordinates, where
// present, follow packed in stream 0 with a total size that is a multiple of 4.
bool IsStandardVertexLayout(const ChannelInfo* channels);
