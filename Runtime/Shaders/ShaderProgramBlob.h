#pragma once
// The compiled programs of a shader asset: per graphics platform one LZ4 block inside
// "compressedBlob", indexed by four parallel lists. A read keeps one platform's block,
// decompressed, as the shader's program data: N, then N {offset, length} pairs, then the
// entries (one sub-program data record each).

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IDecompressor;

// The shader compiler platform a renderer kind wants; 21 for none.
int32_t GetShaderCompilerPlatform(int32_t renderer);

// The position in platforms of the current device's platform: 0 without a real device
// (renderer 4) and, after an error, when the blob lacks it.
uint32_t SelectShaderPlatformIndex(const dynamic_array<uint32_t>& platforms);

// The five stored lists; temporaries of a read, never members.
struct ShaderProgramBlob
{
    dynamic_array<uint32_t> platforms { kMemTempAlloc };
    dynamic_array<uint32_t> offsets { kMemTempAlloc };
    dynamic_array<uint32_t> compressedLengths { kMemTempAlloc };
    dynamic_array<uint32_t> decompressedLengths { kMemTempAlloc };
    dynamic_array<uint8_t> compressedBlob { kMemTempAlloc };
};

// Decompresses the current platform's entry of blob into programData. An entry whose block is
// damaged or short leaves programData empty and logs an error naming the shader and platform;
// zero lengths and ranges outside the blob leave it as it was.
void DecompressShaderProgramData(const ShaderProgramBlob& blob, dynamic_array<uint8_t>& programData, const char* shaderName);

// The bytes of entry blobIndex; false when the data is empty, the index past its count or the
// index table or the entry lies outside the data.
bool GetSubProgramData(const dynamic_array<uint8_t>& programData, uint32_t blobIndex, const uint8_t*& data, uint32_t& length);
