/*
 * Turns one block of bytes into LZMA or LZ4 output through a single dispatcher. Each encoder first
 * grows the caller's array to a worst-case size, compresses straight into it, then cuts it to the
 * bytes written, so no second output buffer is needed. After a false result the array may hold
 * leftovers, so its content counts only after true.
 */
#include "Tools/DataBuilder/ArchiveBlockEncoder.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>

namespace
{
    constexpr size_t kLzmaPropertiesSize = 5;
    constexpr int kLz4HighCompressionLevel = 9;
    constexpr int kLzmaLevel = 5;

    // A null result reaches the LZMA encoder as a failed allocation, which it reports through its
    // result code.
    void* AllocateForEncoder(void*, size_t size)
    {
        return AllocateLabelled(size, 16, kMemTempAlloc, kAllocateOptionMayFail, "Tools/DataBuilder/ArchiveBlockEncoder", 16);
    }

    void FreeForEncoder(void*, void* address)
    {
        FreeLabelled(address, kMemTempAlloc);
    }

    ISzAlloc s_EncoderAllocator = { AllocateForEncoder, FreeForEncoder };

    bool EncodeLz4(bool high, const uint8_t* source, size_t size, dynamic_array<uint8_t>& out)
    {
        // Checked before the casts below: LZ4 takes int sizes, and LZ4_compressBound returns 0
        // above this limit.
        if (size > size_t(LZ4_MAX_INPUT_SIZE))
            return false;
        const size_t bound = size_t(LZ4_compressBound(int(size)));
        out.resize_uninitialized(bound);
        // A refused resize shows as a wrong size; going on would hand the encoder a capacity that
        // has no memory behind it.
        if (out.size() != bound)
            return false;
        const char* in = reinterpret_cast<const char*>(source);
        char* to = reinterpret_cast<char*>(out.data());
        const int written = high ? LZ4_compress_HC(in, to, int(size), int(out.size()), kLz4HighCompressionLevel)
                                 : LZ4_compress_default(in, to, int(size), int(out.size()));
        if (written <= 0)
            return false;
        out.resize_uninitialized(size_t(written));
        return true;
    }

    bool EncodeLzma(const uint8_t* source, size_t size, dynamic_array<uint8_t>& out)
    {
        CLzmaEncProps properties;
        LzmaEncProps_Init(&properties);
        properties.level = kLzmaLevel;
        // A dictionary no larger than the block: the decoder allocates what the data names.
        uint32_t dictionary = 1u << 12;
        // Doubles from 4096 until it covers the block or reaches 16 MiB; a 40000-byte block gets
        // 65536.
        while (dictionary < size && dictionary < (1u << 24))
            dictionary <<= 1;
        properties.dictSize = dictionary;
        // Incompressible data grows by a little; anything beyond is stored instead by the caller.
        const size_t room = kLzmaPropertiesSize + size + size / 2 + 1024;
        out.resize_uninitialized(room);
        if (out.size() != room)
            return false;
        SizeT propertiesSize = kLzmaPropertiesSize;
        // On entry the capacity left after the property bytes, on return the length of the raw
        // stream without them.
        SizeT written = out.size() - kLzmaPropertiesSize;
        const SRes result = LzmaEncode(out.data() + kLzmaPropertiesSize, &written, source, size, &properties,
            out.data(), &propertiesSize, 0, nullptr, &s_EncoderAllocator, &s_EncoderAllocator);
        if (result != SZ_OK || propertiesSize != kLzmaPropertiesSize)
            return false;
        out.resize_uninitialized(kLzmaPropertiesSize + written);
        return true;
    }
}

bool EncodeArchiveBlock(uint32_t kind, const uint8_t* source, size_t size, dynamic_array<uint8_t>& out)
{
    switch (kind)
    {
        case 1: return EncodeLzma(source, size, out);
        case 2: return EncodeLz4(false, source, size, out);
        case 3: return EncodeLz4(true, source, size, out);
        default: return false;
    }
}
