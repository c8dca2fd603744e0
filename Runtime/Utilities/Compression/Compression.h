#pragma once
// The decompressor factory. Any thread.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class IDecompressor;

// A new decompressor under label for a CompressionType, freed with TRELM_DELETE(d, label).
// Null for kCompressionNone, and for any unknown type (with an error logged).
IDecompressor* CreateDecompressor(int32_t compressionType, MemLabelId label);
