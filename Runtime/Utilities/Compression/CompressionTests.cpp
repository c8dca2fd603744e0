/*
 * Packs generated data with the LZ4 and LZMA encoders, decodes it through objects from
 * CreateDecompressor and compares the bytes. Damaged, truncated and oversized input then has to be
 * refused, or at least stay within the sizes given. The size arguments carry capacities in and
 * counts out, so the tests set them again wherever an earlier call may have changed them. The
 * stream tests create a context, feed it pieces while advancing by the returned counts, and
 * destroy or re-create it afterwards. The last test checks GetMaximumDecompressedSize against real
 * encoder output.
 */
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    // Compressible but not trivial: runs of text with a slowly changing counter.
    std::vector<uint8_t> MakeSample(size_t size)
    {
        // Each 64-byte block is 48 copies of one letter followed by 16 pseudo-random bytes. At i =
        // 130, 130 % 64 is 2 and 130 / 64 is 2, which gives 'c'. The fixed seed makes every run
        // produce the same data.
        std::vector<uint8_t> data(size);
        uint32_t state = 12345;
        for (size_t i = 0; i < size; ++i)
        {
            // Advances for the letter bytes too, so the noise depends only on the position.
            state = state * 1103515245u + 12345u;
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            data[i] = (i % 64) < 48 ? uint8_t('a' + (i / 64) % 26) : uint8_t(state >> 24);
        }
        return data;
    }

    std::vector<uint8_t> CompressLz4(const std::vector<uint8_t>& data)
    {
        // LZ4_compressBound is the worst case for this size, so the compressor cannot run out of
        // room.
        std::vector<uint8_t> out(size_t(LZ4_compressBound(int(data.size()))));
        const int size = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()), int(data.size()), int(out.size()));
        // The LZ4 decoder needs the exact block length, so the unused tail has to go.
        out.resize(size_t(size));
        return out;
    }

    void* EncoderAlloc(void*, size_t size) { return malloc(size); }
    void EncoderFree(void*, void* address) { free(address); }
    // Encoder memory comes from malloc rather than kMemFile, whose total the dictionary test
    // measures.
    ISzAlloc s_EncoderAllocator = { EncoderAlloc, EncoderFree };

    // The 5 property bytes followed by the raw stream, as the engine's archives store it.
    std::vector<uint8_t> CompressLzma(const std::vector<uint8_t>& data, bool endMark)
    {
        CLzmaEncProps props;
        LzmaEncProps_Init(&props);
        props.level = 5;
        // 64 KiB is less than the larger samples, so decoding those as a stream has to wrap around
        // the dictionary.
        props.dictSize = 1 << 16;
        // Leaves space for data that grows when packed: 10 input bytes get 10 + 5 + 1024 + 5 =
        // 1044.
        std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024 + LzmaDecompressor::kPropertiesSize);
        // Capacity going in, bytes written coming out; destLength works the same way.
        SizeT propsSize = LzmaDecompressor::kPropertiesSize;
        SizeT destLength = out.size() - propsSize;
        // The encoder writes the properties and the stream through separate pointers, so aiming
        // the stream 5 bytes into out puts the two back to back.
        const SRes result = LzmaEncode(out.data() + propsSize, &destLength, data.data(), data.size(), &props, out.data(), &propsSize, endMark ? 1 : 0, nullptr, &s_EncoderAllocator, &s_EncoderAllocator);
        EXPECT_EQ(SZ_OK, result);
        EXPECT_EQ(LzmaDecompressor::kPropertiesSize, propsSize);
        out.resize(LzmaDecompressor::kPropertiesSize + destLength);
        return out;
    }

    // Deletes under the same label it creates with. A temporary holder lives until the end of its
    // full expression, so a call chained onto it still has a live object.
    struct DecompressorHolder
    {
        explicit DecompressorHolder(int32_t type) : decompressor(CreateDecompressor(type, kMemFile)) {}
        ~DecompressorHolder() { TRELM_DELETE(decompressor, kMemFile); }
        IDecompressor* operator->() const { return decompressor; }
        IDecompressor* decompressor;
    };
}

TEST(CompressionTests, FactoryPicksDecompressorByType)
{
    TestLogCapture log;
    EXPECT_EQ(nullptr, CreateDecompressor(kCompressionNone, kMemFile));
    EXPECT_EQ(0u, log.Count());
    // 4 is one past the largest CompressionType. It gives null like kCompressionNone, and only the
    // log entry tells the two apart.
    EXPECT_EQ(nullptr, CreateDecompressor(4, kMemFile));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Decompressing this format (4) is not supported on this platform.", log.Messages()[0]);

    EXPECT_EQ(kCompressionLz4, DecompressorHolder(kCompressionLz4)->GetCompressionType());
    // One class serves both LZ4 types, so the high-compression type is reported as plain LZ4.
    EXPECT_EQ(kCompressionLz4, DecompressorHolder(kCompressionLz4HC)->GetCompressionType());
    EXPECT_EQ(kCompressionLzma, DecompressorHolder(kCompressionLzma)->GetCompressionType());
}

TEST(CompressionTests, Lz4RoundTripAndRefusals)
{
    const std::vector<uint8_t> data = MakeSample(100000);
    const std::vector<uint8_t> packed = CompressLz4(data);
    DecompressorHolder lz4(kCompressionLz4);

    std::vector<uint8_t> out(data.size());
    size_t sourceSize = packed.size();
    size_t destinationSize = out.size();
    ASSERT_TRUE(lz4->DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    EXPECT_EQ(packed.size(), sourceSize);
    EXPECT_EQ(data.size(), destinationSize);
    EXPECT_EQ(data, out);

    // Too small a destination, a truncated block, an empty block, garbage.
    destinationSize = data.size() - 1;
    // sourceSize still holds the full packed size here, because the LZ4 decompressor never writes
    // to it.
    EXPECT_FALSE(lz4->DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    // A failed decode leaves 0 here, so each case below has to set the capacity again.
    EXPECT_EQ(0u, destinationSize);
    sourceSize = packed.size() / 2;
    destinationSize = out.size();
    EXPECT_FALSE(lz4->DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    sourceSize = 0;
    destinationSize = out.size();
    EXPECT_FALSE(lz4->DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    // A 0xFF token announces a long literal run, and each following 0xFF extends its length, so
    // the input ends before any literal arrives.
    const std::vector<uint8_t> garbage(64, 0xFF);
    sourceSize = garbage.size();
    destinationSize = out.size();
    EXPECT_FALSE(lz4->DecompressMemory(garbage.data(), &sourceSize, out.data(), &destinationSize));

    // Sizes the decoder cannot count are refused before it runs.
    sourceSize = 2147483647;
    // packed holds far fewer bytes than the claimed size, one above the limit of 2147483646. The
    // call must therefore return before reading the source.
    destinationSize = 16;
    EXPECT_FALSE(lz4->DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    // Unlike a failed decode, this refusal leaves both sizes as they were given.
    EXPECT_EQ(2147483647u, sourceSize);
    EXPECT_EQ(16u, destinationSize);

    void* context = nullptr;
    // LZ4 offers no streaming, so context stays null and there is nothing to destroy.
    EXPECT_FALSE(lz4->CreateStreamContext(&context, 0));
}

TEST(CompressionTests, LzmaOneShotRoundTripAndRefusals)
{
    const std::vector<uint8_t> data = MakeSample(200000);
    const std::vector<uint8_t> packed = CompressLzma(data, false);
    DecompressorHolder lzma(kCompressionLzma);

    std::vector<uint8_t> out(data.size());
    size_t sourceSize = packed.size();
    size_t destinationSize = out.size();
    ASSERT_TRUE(lzma->DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    // The consumed count includes the 5 property bytes as well as the raw stream.
    EXPECT_EQ(packed.size(), sourceSize);
    EXPECT_EQ(data.size(), destinationSize);
    EXPECT_EQ(data, out);

    // Shorter than the properties header: refused without reading past the source.
    for (size_t shortSize = 0; shortSize < LzmaDecompressor::kPropertiesSize; ++shortSize)
    {
        // A copy of exactly shortSize bytes, so that a read of the full header would leave the
        // buffer instead of landing on valid packed data.
        std::vector<uint8_t> shortSource(packed.begin(), packed.begin() + long(shortSize));
        sourceSize = shortSize;
        destinationSize = out.size();
        EXPECT_FALSE(lzma->DecompressMemory(shortSource.data(), &sourceSize, out.data(), &destinationSize)) << shortSize;
    }

    // Invalid properties (lc/lp/pb byte out of range).
    std::vector<uint8_t> badProps = packed;
    // The first property byte packs lc, lp and pb as lc + 9 * lp + 45 * pb and must be below 225;
    // 0xFF is 255.
    badProps[0] = 0xFF;
    sourceSize = badProps.size();
    destinationSize = out.size();
    EXPECT_FALSE(lzma->DecompressMemory(badProps.data(), &sourceSize, out.data(), &destinationSize));

    // Corrupt stream bytes: refused or decoded to something, never a crash or an overrun.
    std::vector<uint8_t> corrupt = packed;
    // Starts after the 5 property bytes so that they stay valid, then changes bytes 5, 102, 199
    // and so on. XOR with a nonzero value alters every byte it touches.
    for (size_t i = 5; i < corrupt.size(); i += 97)
        corrupt[i] ^= 0x5A;
    sourceSize = corrupt.size();
    destinationSize = out.size();
    // Either result is accepted; on success the returned sizes must still lie within the buffers.
    if (lzma->DecompressMemory(corrupt.data(), &sourceSize, out.data(), &destinationSize))
    {
        EXPECT_LE(sourceSize, corrupt.size());
        EXPECT_LE(destinationSize, out.size());
    }
}

TEST(CompressionTests, LzmaStreamInPiecesStopsAtEndMark)
{
    const std::vector<uint8_t> data = MakeSample(150000);
    std::vector<uint8_t> packed = CompressLzma(data, true);
    // Taken before the padding is added, since this is where consumption has to stop.
    const size_t streamSize = packed.size();
    packed.resize(streamSize + 100, 0xEE); // bytes after the end mark are not consumed
    DecompressorHolder lzma(kCompressionLzma);

    void* context = nullptr;
    ASSERT_TRUE(lzma->CreateStreamContext(&context, data.size()));
    ASSERT_NE(nullptr, context);

    // A first call with fewer than the 5 property bytes reads nothing.
    size_t sourceSize = 4;
    // The extra 1000 bytes let a call ask for more than the decoded size, so the decoder can go on
    // to the end mark.
    std::vector<uint8_t> out(data.size() + 1000);
    size_t destinationSize = out.size();
    // The refusal comes before the context is changed, so the next call can still supply the
    // properties.
    EXPECT_FALSE(lzma->DecompressStream(context, packed.data(), &sourceSize, out.data(), &destinationSize, 0));

    // Room 0 on the first call: just the properties.
    sourceSize = packed.size();
    destinationSize = 0;
    ASSERT_TRUE(lzma->DecompressStream(context, packed.data(), &sourceSize, out.data(), &destinationSize, 0));
    EXPECT_EQ(LzmaDecompressor::kPropertiesSize, sourceSize);
    EXPECT_EQ(0u, destinationSize);

    // Then small input pieces and small output windows.
    size_t consumed = sourceSize;
    size_t produced = 0;
    // A cap, so that a decoder that never finishes fails the test instead of hanging it.
    int calls = 0;
    while (consumed < packed.size() && calls < 100000)
    {
        size_t offer = std::min<size_t>(777, packed.size() - consumed);
        size_t room = std::min<size_t>(1013, out.size() - produced);
        // A call may stop at a full output window with input left over. Only the reported count is
        // added, so the rest is offered again.
        ASSERT_TRUE(lzma->DecompressStream(context, packed.data() + consumed, &offer, out.data() + produced, &room, 0));
        consumed += offer;
        produced += room;
        ++calls;
        // After the end mark the 100 padding bytes keep the loop condition true. A call that
        // neither reads nor writes is the sign that the stream is over.
        if (offer == 0 && room == 0)
            break;
    }
    EXPECT_EQ(streamSize, consumed);
    ASSERT_EQ(data.size(), produced);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));

    // Re-creating resets the context for a new stream; a whole stream in one call.
    ASSERT_TRUE(lzma->CreateStreamContext(&context, data.size()));
    sourceSize = packed.size();
    destinationSize = out.size();
    ASSERT_TRUE(lzma->DecompressStream(context, packed.data(), &sourceSize, out.data(), &destinationSize, 0));
    EXPECT_EQ(streamSize, sourceSize);
    EXPECT_EQ(data.size(), destinationSize);
    lzma->DestroyStreamContext(context);
    lzma->DestroyStreamContext(nullptr);
    // A null context is refused before the sizes are looked at.
    EXPECT_FALSE(lzma->DecompressStream(nullptr, packed.data(), &sourceSize, out.data(), &destinationSize, 0));
}

TEST(CompressionTests, LzmaStreamTruncatedAndCorruptInputEndCleanly)
{
    const std::vector<uint8_t> data = MakeSample(50000);
    const std::vector<uint8_t> packed = CompressLzma(data, false);
    DecompressorHolder lzma(kCompressionLzma);
    std::vector<uint8_t> out(data.size());

    // Truncated: what arrives decodes, the rest is simply not there.
    void* context = nullptr;
    ASSERT_TRUE(lzma->CreateStreamContext(&context, data.size()));
    size_t sourceSize = packed.size() / 2;
    size_t destinationSize = out.size();
    // A stream cut short is not an error here, because more input could still follow. The caller
    // learns of it from the smaller produced count.
    ASSERT_TRUE(lzma->DecompressStream(context, packed.data(), &sourceSize, out.data(), &destinationSize, 0));
    EXPECT_EQ(packed.size() / 2, sourceSize);
    EXPECT_LT(destinationSize, data.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(destinationSize), data.begin()));

    // The end required within the room while the input is cut short.
    ASSERT_TRUE(lzma->CreateStreamContext(&context, data.size()));
    sourceSize = packed.size() / 2;
    destinationSize = out.size();
    // The result is ignored on purpose: a failure leaves destinationSize at the capacity and a
    // success lowers it or keeps it, so the check below applies to both.
    lzma->DecompressStream(context, packed.data(), &sourceSize, out.data(), &destinationSize, 1);
    EXPECT_LE(destinationSize, out.size());

    // Corrupt stream bytes.
    std::vector<uint8_t> corrupt = packed;
    // Starting at 7 spares the properties and the first stream byte, which the decoder requires to
    // be zero, so the damage is met later. No byte maps to itself: x * 7 + 3 = x modulo 256 would
    // need the even number 6x to equal 253.
    for (size_t i = 7; i < corrupt.size(); i += 31)
        corrupt[i] = uint8_t(corrupt[i] * 7 + 3);
    // The context has to be re-created before other data, whatever the call above returned.
    ASSERT_TRUE(lzma->CreateStreamContext(&context, data.size()));
    sourceSize = corrupt.size();
    destinationSize = out.size();
    if (lzma->DecompressStream(context, corrupt.data(), &sourceSize, out.data(), &destinationSize, 0))
    {
        EXPECT_LE(sourceSize, corrupt.size());
        EXPECT_LE(destinationSize, out.size());
    }
    lzma->DestroyStreamContext(context);
}

// The properties name a dictionary far beyond what the stream can use (a hostile archive's
// block): the context takes no more than the block's decoded size, and still decodes it.
TEST(CompressionTests, LzmaStreamDictionaryIsBoundedByDecodedSize)
{
    const std::vector<uint8_t> data = MakeSample(64u << 10);
    std::vector<uint8_t> packed = CompressLzma(data, false);
    const uint32_t named = 1u << 30;
    // Overwrites the little-endian dictionary size in property bytes 1 to 4; 1 GiB becomes 00 00
    // 00 40.
    for (int i = 0; i < 4; ++i)
        packed[1 + size_t(i)] = uint8_t(named >> (8 * i));
    DecompressorHolder lzma(kCompressionLzma);
    BaseAllocator* file = GetMemoryManager().GetAllocator(kMemFile);

    // Read after the decompressor is made, because that object is also under kMemFile and must not
    // count.
    const size_t before = file->GetAllocatedMemorySize();
    void* context = nullptr;
    ASSERT_TRUE(lzma->CreateStreamContext(&context, data.size()));
    std::vector<uint8_t> out(data.size());
    size_t consumed = 0;
    size_t produced = 0;
    size_t held = 0;
    while (consumed < packed.size())
    {
        size_t offer = std::min<size_t>(4096, packed.size() - consumed);
        size_t room = std::min<size_t>(8192, out.size() - produced);
        ASSERT_TRUE(lzma->DecompressStream(context, packed.data() + consumed, &offer, out.data() + produced, &room, 0));
        // Sampled after every call while the context is alive, to catch the peak.
        held = std::max(held, file->GetAllocatedMemorySize() - before);
        consumed += offer;
        produced += room;
        // Once out is full the room is 0 and the call takes no input, so the loop ends even if
        // packed bytes remain.
        if (offer == 0 && room == 0)
            break;
    }
    EXPECT_EQ(data, out);
    // The dictionary, the probabilities (lc 3: about 16 KiB) and the context itself.
    EXPECT_GE(held, data.size());
    // 65,536 bytes of dictionary plus 32,768 for everything else; honouring the named 1 GiB would
    // go far past this.
    EXPECT_LT(held, data.size() + (32u << 10));
    lzma->DestroyStreamContext(context);
    // Destroying must give back the dictionary and probabilities as well as the context itself.
    EXPECT_EQ(before, file->GetAllocatedMemorySize());

    // A tiny block still gets the decoder's minimum dictionary.
    context = nullptr;
    // context has to be null again first, since CreateStreamContext treats any other value as a
    // live context to reset.
    ASSERT_TRUE(lzma->CreateStreamContext(&context, 10));
    const std::vector<uint8_t> small(data.begin(), data.begin() + 10);
    const std::vector<uint8_t> smallPacked = CompressLzma(small, true);
    size_t offer = smallPacked.size();
    size_t room = out.size();
    ASSERT_TRUE(lzma->DecompressStream(context, smallPacked.data(), &offer, out.data(), &room, 0));
    EXPECT_EQ(small.size(), room);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), out.begin()));
    lzma->DestroyStreamContext(context);
}

// A stream that decodes past the size its block names is damaged, however the room is offered;
// exactly the size, with or without an end mark, is fine.
TEST(CompressionTests, LzmaStreamPastDecodedSizeFails)
{
    const std::vector<uint8_t> data = MakeSample(20000);
    DecompressorHolder lzma(kCompressionLzma);
    struct Case
    {
        bool endMark;
        size_t decodedSize;
        size_t room; // per call
        bool succeeds;
    };
    // In the fourth case the call asks for 19,999 + 1 bytes, gets 20,000 and fails. In the sixth,
    // twelve calls of 1000 succeed and the thirteenth fails on its first extra byte.
    const Case cases[] = {
        { false, 20000, 30000, true },
        { true, 20000, 30000, true },
        { true, 20000, 20000, true },
        { false, 19999, 30000, false },
        { true, 19999, 30000, false },
        { false, 12000, 1000, false },
        { true, 12000, 12000, false },
    };
    // Twice the largest room, so a call made after 20,000 bytes still gets its full 30,000.
    std::vector<uint8_t> out(30000 * 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "end mark " << c.endMark << ", size " << c.decodedSize << ", room " << c.room);
        const std::vector<uint8_t> packed = CompressLzma(data, c.endMark);
        void* context = nullptr;
        ASSERT_TRUE(lzma->CreateStreamContext(&context, c.decodedSize));
        size_t consumed = 0;
        size_t produced = 0;
        bool ok = true;
        for (int call = 0; call < 1000 && ok; ++call)
        {
            size_t offer = packed.size() - consumed;
            size_t room = std::min(c.room, out.size() - produced);
            ok = lzma->DecompressStream(context, packed.data() + consumed, &offer, out.data() + produced, &room, 0);
            // Leaves before the counters move, because a failed call does not turn offer and room
            // into counts.
            if (!ok)
                break;
            consumed += offer;
            produced += room;
            if (offer == 0 && room == 0)
                break;
        }
        EXPECT_EQ(c.succeeds, ok);
        // Holds for the failing cases too, since the call that runs over adds nothing to produced.
        EXPECT_LE(produced, c.decodedSize);
        if (c.succeeds)
        {
            EXPECT_EQ(data.size(), produced);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
        }
        lzma->DestroyStreamContext(context);
    }
}

// The most compressible data (one repeated byte) compressed by the encoders as hard as they go
// stays within the bound, and LZ4's bound is close to what its encoder reaches.
TEST(CompressionTests, MaximumDecompressedSizeHoldsForTheMostCompressibleData)
{
    const std::vector<uint8_t> zeros(4u << 20, 0);
    std::vector<uint8_t> lz4(size_t(LZ4_compressBound(int(zeros.size()))));
    const int lz4Size = LZ4_compress_HC(reinterpret_cast<const char*>(zeros.data()), reinterpret_cast<char*>(lz4.data()), int(zeros.size()), int(lz4.size()), LZ4HC_CLEVEL_MAX);
    ASSERT_GT(lz4Size, 0);
    EXPECT_GE(GetMaximumDecompressedSize(kCompressionLz4HC, uint64_t(lz4Size)), zeros.size());
    // 4,194,304 / 255 is about 16,449 bytes, so the 1% margin leaves roughly 160 bytes for
    // whatever else the block holds.
    EXPECT_LT(GetMaximumDecompressedSize(kCompressionLz4, uint64_t(lz4Size)), zeros.size() * 101 / 100);

    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    // 273 is the longest match LZMA can code, so the encoder may use the cheapest output there is.
    props.fb = 273;
    // Only 1% of the input size, so the encode below succeeds only if the data really shrinks that
    // far.
    std::vector<uint8_t> lzma(zeros.size() / 100);
    SizeT propsSize = LzmaDecompressor::kPropertiesSize;
    SizeT lzmaSize = lzma.size() - propsSize;
    ASSERT_EQ(SZ_OK, LzmaEncode(lzma.data() + propsSize, &lzmaSize, zeros.data(), zeros.size(), &props, lzma.data(), &propsSize, 0, nullptr, &s_EncoderAllocator, &s_EncoderAllocator));
    // The header counts as part of the compressed size. With a factor of 8300 the bound holds from
    // 506 bytes up: 505 * 8300 is 4,191,500, just short of 4,194,304.
    EXPECT_GE(GetMaximumDecompressedSize(kCompressionLzma, propsSize + lzmaSize), zeros.size()) << propsSize + lzmaSize;

    EXPECT_EQ(10u, GetMaximumDecompressedSize(kCompressionNone, 10));
    // The product would not fit in 64 bits, so the result saturates instead of wrapping to a small
    // bound.
    EXPECT_EQ(UINT64_MAX, GetMaximumDecompressedSize(kCompressionLzma, UINT64_MAX / 2));
    EXPECT_EQ(UINT64_MAX, GetMaximumDecompressedSize(4, 10));
}
