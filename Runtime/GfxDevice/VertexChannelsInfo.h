#pragma once
// VertexChannelsInfo, the key of a vertex layout: 14 channel records of 4 bytes (stream, offset
// in the stream's vertex, format, dimension in the low four bits), compared as raw bytes; a
// channel of four zero bytes is absent. Channels: 0 position, 1 normal, 2 tangent, 3 colour,
// 4-11 texture coordinates 0-7, 12 blend weights, 13 blend indices. And the device's small
// most-recently-used cache of declarations keyed by it.

#include <cstdint>

class VertexDeclaration;

constexpr int kVertexChannelCount = 14;
constexpr int kVertexStreamCount = 4;

struct VertexChannelDesc
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension; // low four bits
};

struct VertexChannelsInfo
{
    VertexChannelDesc channels[kVertexChannelCount];

    bool IsPresent(int channel) const;
    // The seven 64-bit words of the key, compared from the last to the first.
    bool operator<(const VertexChannelsInfo& other) const;
    bool operator==(const VertexChannelsInfo& other) const;
};
static_assert(sizeof(VertexChannelsInfo) == 56, "a vertex layout key is 56 bytes");

// A device's small most-recently-used cache of declarations (four entries) in front of its
// GetVertexDeclaration. Thread of the device.
struct VertexDeclarationMRU
{
    static constexpr uint8_t kEmpty = 255;
    VertexDeclaration* declarations[4] = {};
    VertexChannelsInfo keys[4] = {};
    uint8_t order[4] = {kEmpty, kEmpty, kEmpty, kEmpty}; // entry numbers, most recent first
};
