/*
 * Unpacks the shader program data stored for the current renderer and finds single sub-programs in
 * it. The renderer is mapped to a compiler platform, whose position in the blob's platform list
 * also indexes the offsets and lengths of its compressed block. That block is decompressed whole
 * into a caller's array, and sub-programs are then looked up there by index without copying.
 * Damaged data leaves the array empty, which makes every later lookup fail.
 */
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/Shader"

namespace
{
    // Also fills the table's gaps, so a renderer without a platform and one outside the table give
    // the same answer.
    constexpr int32_t kNoPlatform = 21;

    // By renderer kind 0-23.
    const int32_t kCompilerPlatforms[24] = {
        21, 21, 4, 21, 21, 21, 21, 21, 5, 21, 21, 9, 21, 11, 12, 21, 14, 15, 4, 21, 21, 18, 19, 20,
    };

    // Having no device counts as the null renderer, for which the platform selection takes index 0
    // without an error.
    GfxDeviceRenderer CurrentRenderer()
    {
        return IsGfxDeviceValid() ? GetGfxDevice().GetRenderer() : GfxDeviceRenderer::kNull;
    }
}

int32_t GetShaderCompilerPlatform(int32_t renderer)
{
    // For example, renderer 11 gives platform 9, and renderers 2 and 18 share platform 4.
    return renderer >= 0 && renderer < 24 ? kCompilerPlatforms[renderer] : kNoPlatform;
}

// Index 0 is also the answer after a failed search, so the caller must rule out an empty list
// first.
uint32_t SelectShaderPlatformIndex(const dynamic_array<uint32_t>& platforms)
{
    const GfxDeviceRenderer renderer = CurrentRenderer();
    if (renderer == GfxDeviceRenderer::kNull)
        return 0;
    const uint32_t wanted = uint32_t(GetShaderCompilerPlatform(int32_t(renderer)));
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == wanted)
            return uint32_t(i);
    TRELM_ERROR("Desired shader compiler platform %u is not available in shader blob", wanted);
    return 0;
}

void DecompressShaderProgramData(const ShaderProgramBlob& blob, dynamic_array<uint8_t>& programData, const char* shaderName)
{
    if (blob.platforms.empty())
        return;
    const uint32_t index = SelectShaderPlatformIndex(blob.platforms);
    // The lists run parallel to the platforms but may be shorter, so the index is checked against
    // each. Returning here leaves programData as it was.
    if (index >= blob.decompressedLengths.size() || index >= blob.offsets.size() || index >= blob.compressedLengths.size())
        return;
    const uint64_t offset = blob.offsets[index];
    const uint64_t compressed = blob.compressedLengths[index];
    const uint64_t decompressed = blob.decompressedLengths[index];
    if (compressed == 0 || decompressed == 0 || offset + compressed > blob.compressedBlob.size())
        return;
    const uint32_t platform = blob.platforms[index];
    // A damaged length must not make the data larger than its block can decode to.
    bool complete = decompressed <= GetMaximumDecompressedSize(kCompressionLz4HC, compressed);
    size_t produced = 0;
    if (complete)
    {
        IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
        programData.resize_uninitialized(size_t(decompressed), true);
        // The size is confirmed before the decoder writes into the array.
        complete = decompressor != nullptr && programData.size() == decompressed;
        if (complete)
        {
            size_t consumed = size_t(compressed);
            produced = size_t(decompressed);
            // Produced goes in as the capacity and comes back as the bytes decoded. A block that
            // decodes to fewer than promised counts as damaged.
            complete = decompressor->DecompressMemory(blob.compressedBlob.data() + offset, &consumed, programData.data(), &produced) && produced == decompressed;
        }
        TRELM_DELETE(decompressor, kMemTempAlloc);
    }
    if (!complete)
    {
        // Partly decoded bytes must not stay behind, or a lookup could read them as a table.
        programData.clear_dealloc();
        TRELM_ERROR("The program data of shader '%s' for shader compiler platform %u is damaged: %llu bytes were stored, %llu decoded",
                                shaderName, platform, (unsigned long long)decompressed, (unsigned long long)produced);
    }
}

// The data starts with a 4-byte count, followed by 8 bytes per entry: offset, then length. With a
// count of 2, entry 1 is at byte 12 and the table ends at 20. The returned pointer refers into
// programData and holds only while that array is unchanged.
bool GetSubProgramData(const dynamic_array<uint8_t>& programData, uint32_t blobIndex, const uint8_t*& data, uint32_t& length)
{
    data = nullptr;
    length = 0;
    const uint64_t size = programData.size();
    if (size < 4)
        return false;
    uint32_t count;
    memcpy(&count, programData.data(), 4);
    // The index table itself must lie inside the data.
    if (blobIndex >= count || 4 + 8 * uint64_t(count) > size)
        return false;
    uint32_t entry[2];
    memcpy(entry, programData.data() + 4 + 8 * uint64_t(blobIndex), sizeof(entry));
    // Added in 64 bits so that large values can't wrap: in 100 bytes, offset 90 with length 20
    // gives 110 and is refused.
    if (uint64_t(entry[0]) + entry[1] > size)
        return false;
    data = programData.data() + entry[0];
    length = entry[1];
    return true;
}
