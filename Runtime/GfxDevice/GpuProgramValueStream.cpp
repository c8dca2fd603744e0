/*
 * Turns a program's parameters into one flat byte stream and reads such streams back.
 * FillParameterBuffer asks the value source for each parameter and writes the sections in a fixed
 * order; no section carries a tag, so a reader has to consume them in that same order. Slots a
 * display list refreshes later are noted as byte offsets, which hold only for the stream being
 * filled. On the way back, GpuValueStreamReader moves one cursor whose fault stays set, and the
 * Apply functions hand a section's records to the device straight from the stream's memory.
 */
#include "Runtime/GfxDevice/GpuProgramValueStream.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayListPatches.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstring>

namespace
{
    // Shifts the bytes out lowest first, so the result does not depend on the host's byte order:
    // 0x00030005 is stored as 05 00 03 00.
    void PutWord(dynamic_array<uint8_t>& stream, uint32_t word)
    {
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        stream.insert(stream.end(), bytes, bytes + 4);
    }

    // The matrix flag is tested before the column count, so a matrix is never classed by its
    // columns. The result also indexes the per-kind patch lists in PutValues.
    GpuProgramValueSource::Kind KindOf(const GpuValueParameter& value)
    {
        if (value.matrixFlag != kGpuValueNotMatrix)
            return GpuProgramValueSource::kMatrix;
        return value.columns == 1 ? GpuProgramValueSource::kFloat : GpuProgramValueSource::kVector;
    }

    void PutValues(dynamic_array<uint8_t>& stream, const dynamic_array<GpuValueParameter>& values, const GpuProgramValueSource& source,
                   GfxDisplayListPatches* patches)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            const GpuValueParameter& value = values[i];
            const uint32_t count = uint32_t(value.arraySize > 0 ? value.arraySize : 1);
            // The header holds the count and the position in 16 bits each, and position 0xFFFF
            // is the end word: a value beyond that (damaged program data) is left out, as one
            // without a property, instead of a header the reader misparses.
            if (count > kValueStreamEndOfValues || i >= kValueStreamEndOfValues)
                continue;
            const uint8_t* data = nullptr;
            int available = 0;
            if (!source.GetValues(value.nameID, KindOf(value), data, available))
                continue;
            const size_t elementSize = size_t(GpuProgramParameters::ElementSize(value));
            PutWord(stream, (count << 16) | uint32_t(i));
            // The slot keeps its full declared size whatever the source delivers. With 16-byte
            // elements, a count of 4 and 2 available, 32 bytes are copied and the other 32 stay
            // zero; a surplus beyond count is dropped.
            const size_t copied = (available > 0 ? (uint32_t(available) < count ? uint32_t(available) : count) : 0) * elementSize;
            // Kept as an offset, since growing the stream may move its memory.
            const size_t start = stream.size();
            stream.resize_zeroed(start + count * elementSize);
            if (copied > 0 && data != nullptr)
                std::memcpy(stream.data() + start, data, copied);
            const int kind = KindOf(value);
            // Asked only after GetValues has answered for this name. The patch points at the first
            // value byte, past the header, and covers all count elements, including those zeroed
            // above.
            if (patches != nullptr && source.IsRefreshed(value.nameID, kind))
            {
                patches->values[kind].push_back(GfxValuePatch{uint64_t(start), value.nameID, count});
                patches->valueTotals[kind] += count;
            }
        }
        PutWord(stream, kValueStreamEndOfValues);
    }
}

void FillParameterBuffer(const GpuProgramParameters& params, const GpuProgramValueSource& source, dynamic_array<uint8_t>& stream,
                         GfxDisplayListPatches* patches)
{
    // Emptied first, so that patch offsets count from the start of this stream. The patches
    // themselves are appended to, not cleared.
    stream.clear();
    stream.reserve(params.GetValueStreamSize());
    PutValues(stream, params.GetValues(), source, patches);

    const dynamic_array<GpuConstantBuffer>& buffers = params.GetConstantBuffers();
    dynamic_array<int32_t> wholeBuffers; // position, then three values, per bound buffer
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        int32_t bound[3] = {};
        if (source.GetConstantBuffer(buffers[i].nameID, bound))
        {
            // The lone end word keeps one value list per constant buffer, so a reader stays in
            // step; the bound values follow in the last section.
            PutWord(stream, kValueStreamEndOfValues);
            wholeBuffers.push_back(int32_t(i));
            wholeBuffers.insert(wholeBuffers.end(), bound, bound + 3);
        }
        else
            PutValues(stream, buffers[i].values, source, patches);
    }

    const dynamic_array<GpuTextureParameter>& textures = params.GetTextures();
    // The number of textures with a binding is known only after the loop, so a zero holds the
    // place and is overwritten through this offset. With 5 parameters and 2 bound, the word
    // becomes 2.
    const size_t countAt = stream.size();
    PutWord(stream, 0);
    uint32_t textureCount = 0;
    for (const GpuTextureParameter& texture : textures)
    {
        int32_t textureID = 0;
        if (!source.GetTexture(texture, textureID))
            continue;
        // Taken before the record is written, so the offset names its first word; the texture id
        // lies 12 bytes further on.
        if (patches != nullptr && source.IsRefreshed(texture.nameID, GpuProgramValueSource::kTextureValue))
            patches->textures.push_back(GfxTexturePatch{uint64_t(stream.size()), texture.nameID, {texture.index, texture.samplerIndex, texture.dimension}});
        PutWord(stream, uint32_t(texture.index));
        PutWord(stream, uint32_t(texture.samplerIndex));
        PutWord(stream, uint32_t(texture.dimension));
        PutWord(stream, uint32_t(textureID));
        ++textureCount;
    }
    std::memcpy(stream.data() + countAt, &textureCount, 4);

    const dynamic_array<GpuBufferParameter>& bufferParams = params.GetBuffers();
    for (size_t i = 0; i < bufferParams.size(); ++i)
    {
        int32_t handle = 0;
        if (!source.GetBuffer(bufferParams[i].nameID, handle))
            continue;
        PutWord(stream, uint32_t(i));
        // Taken after the position word, so the offset names the handle itself.
        if (patches != nullptr && source.IsRefreshed(bufferParams[i].nameID, GpuProgramValueSource::kBufferValue))
            patches->integers.push_back(GfxIntegerPatch{uint64_t(stream.size()), bufferParams[i].nameID});
        PutWord(stream, uint32_t(handle));
    }
    PutWord(stream, kValueStreamEndOfBuffers);

    // Samplers are the program's own; the value source has none to add.
    PutWord(stream, 0);

    // Four words were gathered per buffer, so 8 words give a count of 2. The count is written even
    // when it is 0.
    PutWord(stream, uint32_t(wholeBuffers.size() / 4));
    for (int32_t word : wholeBuffers)
        PutWord(stream, uint32_t(word));
}

uint32_t GpuValueStreamReader::ReadWord()
{
    // A failed read yields 0xFFFFFFFF, which also ends a loop over buffer pairs; Faulted tells a
    // real end word from a short stream.
    const uint8_t* bytes = ReadBytes(4);
    if (bytes == nullptr)
        return kValueStreamEndOfBuffers;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

const uint8_t* GpuValueStreamReader::ReadBytes(size_t count)
{
    // The position never exceeds the size, so the subtraction cannot wrap, whereas adding count to
    // the position could. With size 10 and position 8, a read of 4 faults, and even a later read
    // of 1 then fails.
    if (m_Faulted || count > m_Size - m_Position)
    {
        m_Faulted = true;
        return nullptr;
    }
    const uint8_t* bytes = m_Data + m_Position;
    m_Position += count;
    return bytes;
}

namespace
{
    // A section of a count and that many records of recordSize bytes; null when it is empty or
    // does not fit in the stream.
    const uint8_t* ReadCountedRecords(GpuValueStreamReader& reader, size_t recordSize, uint32_t& count)
    {
        count = reader.ReadWord();
        if (reader.Faulted() || count == 0)
            return nullptr;
        // The limit keeps the product from wrapping where size_t has 32 bits: 0x10000001 records
        // of 16 bytes would come out as 16. A larger count asks for an impossible size instead,
        // which sets the reader's fault.
        return count <= (1u << 24) ? reader.ReadBytes(size_t(count) * recordSize) : reader.ReadBytes(~size_t(0));
    }
}

void ApplyTextureBlock(GpuValueStreamReader& reader, GfxDevice& device, int stage)
{
    uint32_t count = 0;
    // An empty section and a faulted one both skip the call; the caller can tell them apart by
    // Faulted.
    if (const uint8_t* records = ReadCountedRecords(reader, sizeof(GpuTextureBinding), count))
        device.SetTextures(stage, int(count), records);
}

void ApplySamplerBlock(GpuValueStreamReader& reader, GfxDevice& device, int stage)
{
    uint32_t count = 0;
    if (const uint8_t* entries = ReadCountedRecords(reader, sizeof(GpuSamplerParameter), count))
        device.SetSamplers(stage, int(count), entries);
}
