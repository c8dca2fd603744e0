// libFuzzer target: LZ4 blocks from outside data. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemFile);
    // The first byte picks the room, so too-small destinations are exercised too.
    const size_t room = size > 0 ? (size_t(data[0]) << 8) + 1 : 1;
    std::vector<uint8_t> out(room);
    size_t sourceSize = size;
    size_t destinationSize = out.size();
    if (decompressor->DecompressMemory(data, &sourceSize, out.data(), &destinationSize) && destinationSize > out.size())
        __builtin_trap();
    TRELM_DELETE(decompressor, kMemFile);
    return 0;
}
