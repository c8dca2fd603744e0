#pragma once
// The decompressor factory. Any thread.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class IDecompressor;

// A new decompressor under label for a CompressionType, freed with TRELM_DELETE(d, label).
// Null for kCompressionNone, and for any unknown type (with an error logged).
IDecompressor* CreateDecompressor(int32_t compressionType, MemLabelId label);

// The most bytes a well-formed stream of compressedSize bytes of a CompressionType decodes to,
// for bounding sizes that damaged data may claim: compressedSize for kCompressionNone, and no
// bound (UINT64_MAX) for an unknown type, which never decodes.
uint64_t GetMaximumDecompressedSize(int32_t compressionType, uint64_t compressedSize);
