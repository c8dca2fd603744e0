#pragma once
// Decoding of a sound's bytes: a byte range of memory or of a file read through the file hooks,
// sniffed (RIFF/WAVE, FORM/AIFF, fLaC, OggS, or raw PCM described by the info) and decoded to
// float frames by libsndfile over that range. One thread at a time uses a decoder.
#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

struct sf_private_tag;

namespace AudioKit
{
struct FileHooks
{
    FileOpenHook open = nullptr;
    FileCloseHook close = nullptr;
    FileReadHook read = nullptr;
    FileSeekHook seek = nullptr;
    void* userData = nullptr;
};

// The bytes [offset, offset + length) of memory or of a file. A failed read leaves the error
// (ResultFileBad) and reads nothing more.
class ByteSource
{
public:
    ByteSource() = default;
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    void OpenMemory(const uint8_t* data, uint64_t size);
    // length 0: to the end of the file; a range past the end is cut to what the file holds.
    Result OpenFile(const char* path, const FileHooks& hooks, uint32_t offset, uint32_t length);
    uint64_t Size() const { return m_Size; }
    uint64_t Tell() const { return m_Position; }
    bool Seek(uint64_t position);
    uint64_t Read(void* out, uint64_t bytes);
    Result Error() const { return m_Error; }

private:
    const uint8_t* m_Memory = nullptr;
    FileHooks m_Hooks;
    void* m_File = nullptr;
    bool m_FileOpen = false;
    uint64_t m_Offset = 0, m_Size = 0, m_Position = 0;
    bool m_FilePositioned = false; // the file's own position is m_Offset + m_Position
    Result m_Error = ResultOk;
};

struct DecodedFormat
{
    int32_t type = SoundTypeUnknown; // what the bytes are
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0; // as the data claims; a sample counts what it decodes
    int bits = 0;        // per sample as stored (compressed encodings decode to 16)
};

class Decoder
{
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    ByteSource& Source() { return m_Source; }
    // Sniffs and opens the source (opened already). info gives raw PCM's format with open-raw.
    Result Open(uint32_t mode, const CreateSoundInfo* info);
    const DecodedFormat& Format() const { return m_Format; }
    // Up to frames float frames into out; fewer at the end of the data or on a read failure.
    uint64_t Read(float* out, uint64_t frames);
    bool Seek(uint64_t frame);
    // ResultFileBad once the source failed or the data proved corrupt.
    Result Error() const;

private:
    ByteSource m_Source;
    sf_private_tag* m_File = nullptr;
    DecodedFormat m_Format;
    bool m_Corrupt = false;
};

// Decodes a whole sound into kit memory (MemorySample): *samples holds *frames frames. Nothing
// is allocated on failure.
Result DecodeAll(Decoder& decoder, float** samples, uint32_t* frames);
} // namespace AudioKit
