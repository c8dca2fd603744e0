#pragma once
// The Metal vertex formats of engine vertex channels and of Metal data types, and the sizes of
// data types, for the Metal device's vertex descriptors and shader reflection. Pure tables
// (values of the Metal enumerations). Any thread.

#include "Platform/Metal/MTLTypes.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>

// The channel's engine vertex format (0-11) at its dimension (the low four bits, 1-4); 0
// (invalid) for anything else, as a mesh's data may hold.
MTLVertexFormat MetalVertexFormatForChannel(const VertexChannelDesc& channel);
// The vertex format of a data type (3-52), else 0.
MTLVertexFormat MetalVertexFormatForDataType(MTLDataType type);
// The bytes of a data type rounded up to a power of two (256 for unknown types); its vertex
// format through format when given (0 for matrices, Bool and unknown types).
uint32_t MetalDataTypeSize(MTLDataType type, MTLVertexFormat* format);
