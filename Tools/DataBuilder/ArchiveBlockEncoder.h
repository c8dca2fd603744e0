#pragma once
// Compresses one archive block in the form the player's decompressors read: LZ4 blocks (plain
// and high-compression), LZMA as the 5 property bytes and the raw stream without an end mark.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// kind: 1 LZMA, 2 LZ4, 3 LZ4HC. out is replaced; false when the kind is unknown or encoding
// failed.
bool EncodeArchiveBlock(uint32_t kind, const uint8_t* source, size_t size, dynamic_array<uint8_t>& out);
