#pragma once
// The vocabulary of vertex layouts: the 14 shader channels, the 12 component formats, the
// channel and stream descriptors of a layout, the order in which a layout places its channels,
// and the default format of every channel.

#include <cstdint>

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelTangent,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTexCoord4,
    kShaderChannelTexCoord5,
    kShaderChannelTexCoord6,
    kShaderChannelTexCoord7,
    kShaderChannelBlendWeights,
    kShaderChannelBlendIndices,
    kShaderChannelCount
};

// Channel masks: bit i for channel i.
constexpr uint32_t kShaderChannelsAll = (1u << kShaderChannelCount) - 1u;
constexpr uint32_t kShaderChannelsTexCoords = 0xFFu << kShaderChannelTexCoord0;

// The display names used in messages ("vertices", "normals", ... "uv", "uv2" ... "blend indices").
const char* GetShaderChannelName(int channel);

enum VertexFormat
{
    kVertexFormatFloat = 0,
    kVertexFormatFloat16,
    kVertexFormatUNorm8,
    kVertexFormatSNorm8,
    kVertexFormatUNorm16,
    kVertexFormatSNorm16,
    kVertexFormatUInt8,
    kVertexFormatSInt8,
    kVertexFormatUInt16,
    kVertexFormatSInt16,
    kVertexFormatUInt32,
    kVertexFormatSInt32,
    kVertexFormatCount
};

// Bytes of one component per format.
extern const uint8_t kVertexFormatSizes[kVertexFormatCount];

// Bytes of one component; 0 for a value past the table (a format byte read from data).
inline uint32_t GetVertexFormatSize(uint32_t format) { return format < kVertexFormatCount ? kVertexFormatSizes[format] : 0u; }

constexpr int kMaxVertexStreams = 4;

// A (format, dimension) pair: the low byte the format, bits 8-11 the component count.
typedef uint16_t VertexFormatAndDimension;

constexpr VertexFormatAndDimension MakeVertexFormatAndDimension(uint32_t format, uint32_t dimension)
{
    return VertexFormatAndDimension((format & 0xFFu) | ((dimension & 0xFu) << 8));
}
constexpr uint32_t GetVertexFormatOf(VertexFormatAndDimension pair) { return pair & 0xFFu; }
constexpr uint32_t GetVertexDimensionOf(VertexFormatAndDimension pair) { return (pair >> 8) & 0xFu; }

// Float32 x 3 positions and normals, Float32 x 4 tangents, UNorm8 x 4 colours, Float32 x 2
// texture coordinates, Float32 x 4 blend weights and UInt32 x 4 blend indices.
extern const VertexFormatAndDimension kDefaultVertexChannelFormats[kShaderChannelCount];

// One channel of a layout, the same 4 bytes in memory and on file. All four zero: absent.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    // Bits 0-3: the component count. Bits 4-7: a second count that the device fallback
    // restores when it re-encodes the channel as Float32.
    uint8_t dimension;

    bool IsValid() const { return (stream | offset | format | dimension) != 0; }
    uint32_t GetDimension() const { return dimension & 0xFu; }
    // Keeps bits 4-7.
    void SetDimension(uint32_t count) { dimension = uint8_t((dimension & 0xF0u) | (count & 0xFu)); }
    // Bytes per vertex, kept in 8 bits.
    uint32_t GetSize() const { return uint8_t(GetDimension() * GetVertexFormatSize(format)); }
    VertexFormatAndDimension GetFormatAndDimension() const { return MakeVertexFormatAndDimension(format, GetDimension()); }
    bool operator==(const ChannelInfo& other) const
    {
        return stream == other.stream && offset == other.offset && format == other.format && dimension == other.dimension;
    }

    static const char* GetTypeString() { return "ChannelInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ChannelInfo) == 4, "a channel descriptor is 4 bytes");

// One stream of a layout (not stored).
struct StreamInfo
{
    uint32_t channelMask;
    // Byte offset of the stream's first vertex in the buffer, a multiple of 16.
    uint32_t offset;
    // Bytes per vertex, at most 224.
    uint32_t stride;

    bool operator==(const StreamInfo& other) const
    {
        return channelMask == other.channelMask && offset == other.offset && stride == other.stride;
    }
};

// The order in which a layout places its channels: each byte a channel index (bits 0-3) and
// the stream it goes to (bits 4-7).
struct ChannelOrder
{
    uint8_t entries[kShaderChannelCount];

    // Every channel in stream 0, by index.
    static ChannelOrder Identity();
};
