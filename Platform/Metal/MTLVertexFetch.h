#pragma once
// Vertex formats as the stand-in rasteriser reads them: the bytes each takes and its values
// widened to four floats. Any thread.

#include "Platform/Metal/MTLTypes.h"

// Bytes of one element; 0 for a code that is no vertex format.
NSUInteger MTLStandInVertexFormatSize(MTLVertexFormat format);
// One element's components into out (missing ones 0, 0, 0, 1): integers as their values,
// normalised ones in [0, 1] or [-1, 1]. False for a code that is no vertex format.
bool MTLStandInDecodeVertexFormat(MTLVertexFormat format, const uint8_t* bytes, float out[4]);
