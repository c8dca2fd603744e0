#include "Platform/AudioKit/AudioKitDecoder.h"

#include "Platform/AudioKit/AudioKitInternal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace AudioKit
{
ByteSource::~ByteSource()
{
    if (m_FileOpen && m_Hooks.close != nullptr)
        m_Hooks.close(m_File, m_Hooks.userData);
}

void ByteSource::OpenMemory(const uint8_t* data, uint64_t size)
{
    m_Memory = data;
    m_Size = size;
}

Result ByteSource::OpenFile(const char* path, const FileHooks& hooks, uint32_t offset, uint32_t length)
{
    m_Hooks = hooks;
    uint32_t fileSize = 0;
    void* file = nullptr;
    Result result = hooks.open(path, &fileSize, &file, hooks.userData);
    if (result != ResultOk)
        return result == ResultFileEndOfData ? ResultFileBad : result;
    m_File = file;
    m_FileOpen = true;
    if (offset > fileSize)
        return ResultFileBad;
    m_Offset = offset;
    m_Size = length == 0 ? fileSize - offset : std::min<uint64_t>(length, fileSize - offset);
    return ResultOk;
}

bool ByteSource::Seek(uint64_t position)
{
    if (m_Error != ResultOk)
        return false;
    if (position != m_Position)
        m_FilePositioned = false;
    m_Position = position;
    return true;
}

uint64_t ByteSource::Read(void* out, uint64_t bytes)
{
    if (m_Error != ResultOk || m_Position >= m_Size)
        return 0;
    bytes = std::min(bytes, m_Size - m_Position);
    if (m_Memory != nullptr)
    {
        std::memcpy(out, m_Memory + m_Position, size_t(bytes));
        m_Position += bytes;
        return bytes;
    }
    // Only the range is ever read: the position is set first whenever it moved.
    if (!m_FilePositioned)
    {
        if (m_Hooks.seek(m_File, uint32_t(m_Offset + m_Position), m_Hooks.userData) != ResultOk)
        {
            m_Error = ResultFileBad;
            return 0;
        }
        m_FilePositioned = true;
    }
    uint64_t done = 0;
    while (done < bytes)
    {
        uint32_t ask = uint32_t(std::min<uint64_t>(bytes - done, 1u << 30));
        uint32_t got = 0;
        Result result = m_Hooks.read(m_File, static_cast<uint8_t*>(out) + done, ask, &got, m_Hooks.userData);
        got = std::min(got, ask);
        done += got;
        if (result == ResultFileEndOfData || (result == ResultOk && got == 0))
        {
            m_Size = m_Position + done; // the file ended before the range did
            break;
        }
        if (result != ResultOk)
        {
            m_Error = ResultFileBad;
            break;
        }
    }
    m_Position += done;
    return done;
}

namespace
{
sf_count_t SourceLength(void* user) { return sf_count_t(static_cast<ByteSource*>(user)->Size()); }

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    ByteSource& source = *static_cast<ByteSource*>(user);
    sf_count_t base = whence == SEEK_CUR ? sf_count_t(source.Tell()) : whence == SEEK_END ? sf_count_t(source.Size()) : 0;
    if (offset < -base || (offset > 0 && base > INT64_MAX - offset))
        return -1;
    return source.Seek(uint64_t(base + offset)) ? sf_count_t(source.Tell()) : -1;
}

sf_count_t SourceRead(void* out, sf_count_t count, void* user)
{
    return count <= 0 ? 0 : sf_count_t(static_cast<ByteSource*>(user)->Read(out, uint64_t(count)));
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SourceTell(void* user) { return sf_count_t(static_cast<ByteSource*>(user)->Tell()); }

SF_VIRTUAL_IO g_SourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

int32_t Sniff(const uint8_t* head, uint64_t size)
{
    if (size >= 4 && std::memcmp(head, "fLaC", 4) == 0)
        return SoundTypeFlac;
    if (size >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return SoundTypeOggVorbis;
    // A RIFF or FORM too short to name its form is a cut WAV or AIFF: bad, not foreign.
    if (size >= 4 && std::memcmp(head, "RIFF", 4) == 0)
        return size < 12 || std::memcmp(head + 8, "WAVE", 4) == 0 ? SoundTypeWav : SoundTypeUnknown;
    if (size >= 4 && std::memcmp(head, "FORM", 4) == 0)
        return size < 12 || std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0 ? SoundTypeAiff
                                                                                                          : SoundTypeUnknown;
    return SoundTypeUnknown;
}

// Every page of an Ogg stream lies whole inside the bytes. libsndfile refuses a cut stream
// anyway, but leaks its Vorbis state when it does, so a cut stream never reaches it.
bool OggPagesComplete(ByteSource& source)
{
    uint64_t position = 0;
    const uint64_t size = source.Size();
    while (position < size)
    {
        uint8_t header[27 + 255];
        if (!source.Seek(position) || source.Read(header, 27) != 27 || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
            return false;
        const int segments = header[26];
        if (source.Read(header + 27, uint64_t(segments)) != uint64_t(segments))
            return false;
        uint64_t body = 0;
        for (int i = 0; i < segments; ++i)
            body += header[27 + i];
        position += 27 + uint64_t(segments) + body;
        if (position > size)
            return false;
    }
    return source.Error() == ResultOk;
}

// The container libsndfile must have found for a sniffed type.
int MajorFormatOf(int32_t type)
{
    switch (type)
    {
    case SoundTypeWav: return SF_FORMAT_WAV;
    case SoundTypeAiff: return SF_FORMAT_AIFF;
    case SoundTypeFlac: return SF_FORMAT_FLAC;
    case SoundTypeOggVorbis: return SF_FORMAT_OGG;
    default: return SF_FORMAT_RAW;
    }
}

int BitsOfSubtype(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: return 8;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    default: return 16;
    }
}

int RawSubtype(int32_t format)
{
    switch (format)
    {
    case FormatPcm8: return SF_FORMAT_PCM_U8; // 8-bit PCM is unsigned, as WAV stores it
    case FormatPcm16: return SF_FORMAT_PCM_16;
    case FormatPcm24: return SF_FORMAT_PCM_24;
    case FormatPcm32: return SF_FORMAT_PCM_32;
    case FormatPcmFloat: return SF_FORMAT_FLOAT;
    default: return 0;
    }
}
} // namespace

Decoder::~Decoder()
{
    if (m_File != nullptr)
        sf_close(m_File);
}

Result Decoder::Open(uint32_t mode, const CreateSoundInfo* info)
{
    uint8_t head[12] = {};
    const uint64_t got = m_Source.Read(head, sizeof(head));
    if (m_Source.Error() != ResultOk)
        return m_Source.Error();
    if (got == 0)
        return ResultFileBad; // nothing to decode
    // Raw PCM has no header to sniff: the info describes it.
    int32_t type = (mode & ModeOpenRaw) != 0 ? SoundTypeRaw : Sniff(head, got);
    SF_INFO sf = {};
    if (type == SoundTypeUnknown)
        return ResultFormat; // bytes no decoder here reads (MPEG, AAC, trackers, banks, ...)
    if (type == SoundTypeRaw)
    {
        if (info == nullptr || info->numChannels < 1 || info->numChannels > 8 || info->defaultFrequency <= 0 ||
            RawSubtype(info->format) == 0)
            return ResultInvalidParam;
        sf.format = SF_FORMAT_RAW | RawSubtype(info->format) | SF_ENDIAN_LITTLE;
        sf.channels = info->numChannels;
        sf.samplerate = info->defaultFrequency;
    }
    if (type == SoundTypeOggVorbis && !OggPagesComplete(m_Source))
        return m_Source.Error() != ResultOk ? m_Source.Error() : ResultFileBad;
    if (!m_Source.Seek(0))
        return ResultFileBad;
    m_File = sf_open_virtual(&g_SourceIo, SFM_READ, &sf, &m_Source);
    if (m_File == nullptr)
        return m_Source.Error() != ResultOk ? m_Source.Error() : ResultFileBad;
    // libsndfile names the extensible WAV form (24-bit and multichannel files) apart.
    const int major = sf.format & SF_FORMAT_TYPEMASK;
    if ((major != MajorFormatOf(type) && !(type == SoundTypeWav && major == SF_FORMAT_WAVEX)) || sf.channels < 1 || sf.channels > 8 || sf.samplerate <= 0 ||
        sf.frames < 0)
        return ResultFileBad;
    m_Format.type = type;
    m_Format.channels = sf.channels;
    m_Format.rate = sf.samplerate;
    m_Format.frames = uint64_t(sf.frames);
    m_Format.bits = BitsOfSubtype(sf.format);
    return ResultOk;
}

uint64_t Decoder::Read(float* out, uint64_t frames)
{
    if (m_File == nullptr || m_Corrupt)
        return 0;
    sf_count_t got = sf_readf_float(m_File, out, sf_count_t(frames));
    if (got < 0)
        got = 0;
    if (got < sf_count_t(frames) && sf_error(m_File) != SF_ERR_NO_ERROR)
        m_Corrupt = true;
    return uint64_t(got);
}

bool Decoder::Seek(uint64_t frame)
{
    return m_File != nullptr && !m_Corrupt && sf_seek(m_File, sf_count_t(frame), SEEK_SET) == sf_count_t(frame);
}

Result Decoder::Error() const
{
    if (m_Source.Error() != ResultOk)
        return m_Source.Error();
    return m_Corrupt ? ResultFileBad : ResultOk;
}

namespace
{
// A new block of floats holding the first kept of data; data is freed either way.
float* Resize(float* data, uint64_t kept, uint64_t floats)
{
    float* resized = static_cast<float*>(KitAllocate(size_t(floats * sizeof(float)), MemorySample));
    if (resized != nullptr)
        std::memcpy(resized, data, size_t(kept * sizeof(float)));
    KitFree(data, MemorySample);
    return resized;
}
} // namespace

Result DecodeAll(Decoder& decoder, float** samples, uint32_t* frames)
{
    *samples = nullptr;
    *frames = 0;
    const uint64_t channels = uint64_t(decoder.Format().channels);
    // The kit's sounds hold at most 4 GiB of floats.
    const uint64_t maxFrames = (uint64_t(UINT32_MAX) / sizeof(float)) / channels;
    // The claimed length is only a first guess, bounded by the bytes (PCM stores a frame in a
    // byte or more, Vorbis at its lowest rates some ten frames in a byte): what the data decodes
    // to decides, so a header claiming hours allocates no more than the data can fill.
    constexpr uint64_t kFramesPerByte = 16;
    uint64_t capacity =
        std::clamp<uint64_t>(decoder.Format().frames, 1, std::min(maxFrames, (decoder.Source().Size() + 1) * kFramesPerByte));
    float* data = static_cast<float*>(KitAllocate(size_t(capacity * channels * sizeof(float)), MemorySample));
    if (data == nullptr)
        return ResultMemory;
    uint64_t count = 0;
    for (;;)
    {
        if (count == capacity)
        {
            // Full at the claimed length: grow only when the data goes on.
            float probe[8];
            if (decoder.Read(probe, 1) == 0)
                break;
            if (capacity == maxFrames)
            {
                KitFree(data, MemorySample);
                return ResultMemory;
            }
            capacity = std::min(maxFrames, capacity * 2);
            if ((data = Resize(data, count * channels, capacity * channels)) == nullptr)
                return ResultMemory;
            std::memcpy(data + count * channels, probe, size_t(channels * sizeof(float)));
            ++count;
        }
        const uint64_t got = decoder.Read(data + count * channels, capacity - count);
        count += got;
        if (got == 0)
            break;
    }
    const Result error = decoder.Error();
    if (error != ResultOk || count == 0)
    {
        KitFree(data, MemorySample);
        return error != ResultOk ? error : ResultFileBad;
    }
    if (count != capacity)
    {
        // Compressed data grew the buffer past its length: keep only what it holds.
        if ((data = Resize(data, count * channels, count * channels)) == nullptr)
            return ResultMemory;
    }
    *samples = data;
    *frames = uint32_t(count);
    return ResultOk;
}
} // namespace AudioKit
