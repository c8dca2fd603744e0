// libFuzzer target: LZMA blocks (5 property bytes + raw stream) from outside data, one-shot and
// streamed in pieces. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
    // Traps rather than returning an error, so a broken bound ends the run at the input that
    // caused it.
    void Check(bool condition)
    {
        if (!condition)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    std::vector<uint8_t> out(1 << 16);

    size_t sourceSize = size;
    size_t destinationSize = out.size();
    // Both sizes go in as limits and come back as amounts used, so neither may have grown. They
    // are looked at only on success.
    if (decompressor->DecompressMemory(data, &sourceSize, out.data(), &destinationSize))
        Check(sourceSize <= size && destinationSize <= out.size());

    void* context = nullptr;
    if (decompressor->CreateStreamContext(&context, out.size()))
    {
        // The last input byte picks the piece size, so one input replays with the same split: 130
        // % 64 + 1 gives 3.
        const size_t piece = size > 0 ? size_t(data[size - 1] % 64) + 1 : 1;
        size_t consumed = 0;
        size_t produced = 0;
        for (int call = 0; call < 4096; ++call)
        {
            // Until something is consumed at least 5 bytes are offered, so the property bytes
            // arrive together even when piece is 1.
            size_t offer = std::min(std::max<size_t>(piece, consumed == 0 ? 5 : 0), size - consumed);
            size_t room = std::min(piece * 3, out.size() - produced);
            if (!decompressor->DecompressStream(context, data + consumed, &offer, out.data() + produced, &room, 0))
                break;
            Check(consumed + offer <= size && produced + room <= out.size());
            consumed += offer;
            produced += room;
            // A call that neither reads nor writes would repeat itself; the loop limit bounds the
            // rest.
            if (offer == 0 && room == 0)
                break;
        }
        decompressor->DestroyStreamContext(context);
    }
    TRELM_DELETE(decompressor, kMemFile);
    return 0;
}
