#pragma once
// The one routine behind every change of vertex layout: copies the channels of a mask from one
// layout into another, converting each component between formats and padding or truncating the
// component count. Any thread, as long as neither buffer is written elsewhere meanwhile.

#include "Runtime/Graphics/Mesh/VertexFormat.h"

#include <cstdint>

// For each channel of mask (lowest first) present on both sides, for vertexCount vertices.
// Same formats copy the common bytes and zero the rest; different formats convert (padding:
// component 3 gets 1.0 for positions and 0.0 otherwise, other padding components 0). A pair
// without a rule leaves that channel's destination bytes as they were and logs one error per
// call. The destination must already have its layout's size.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t mask, const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels,
                           const uint8_t* sourceData, const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData);
