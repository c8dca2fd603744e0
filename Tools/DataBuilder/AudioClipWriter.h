#pragma once
// The bytes of an audio clip's resource as the data builder writes them: float samples encoded
// by libsndfile as 16-bit PCM WAV (compression format 0) or Ogg Vorbis (1). The player's audio
// kit reads the bytes, not the number. Other formats (AAC, tracker modules, ...) are refused.
#include <cstdint>
#include <string>
#include <vector>

struct AudioClipSamples
{
    int channels = 1;
    int frequency = 44100;
    std::vector<float> interleaved; // frames x channels, -1..1
};

enum AudioClipCompression : int32_t
{
    AudioClipPcm = 0,
    AudioClipVorbis = 1
};

// Empty when the clip was encoded into bytes; else why not (bytes left empty).
// vorbisQuality: 0 (smallest) .. 1 (best).
std::string EncodeAudioClip(const AudioClipSamples& samples, int32_t compressionFormat, std::vector<uint8_t>* bytes,
                            double vorbisQuality = 0.5);

class AudioClip;

// What the caller decides about a clip; the rest comes from its decoded bytes.
struct AudioClipDef
{
    const char* name = "";
    const char* sourceFile = "";   // for the refusal texts
    int32_t compressionFormat = AudioClipPcm;
    int32_t loadType = 0;          // 0 decompress on load, 1 compressed in memory, 2 streaming
    bool preloadAudioData = true;
    bool loadInBackground = false;
};

// AudioClipWriter: the clips of one level or shared-assets file. Each clip's encoded bytes go
// into the resource file next to it (a plain ".resource" file, clips back to back at 16-byte
// offsets); the AudioClip object names that file by the player's path for it.
class AudioClipWriter
{
public:
    // resourcePath: the player's (VFS) path of the resource file.
    explicit AudioClipWriter(const char* resourcePath);

    // A new AudioClip for encoded (WAV for PCM, Ogg Vorbis for Vorbis) with frequency, channels,
    // length and bits per sample of the decoded bytes; the caller adds it to its file and destroys
    // it. Null with *error naming the source file when the kit cannot decode the bytes as that
    // format.
    AudioClip* AddClip(const AudioClipDef& def, const std::vector<uint8_t>& encoded, std::string* error);

    const std::vector<uint8_t>& ResourceBytes() const { return m_Bytes; }
    // The resource file at its path on disk; false when it cannot be written.
    bool WriteResourceFile(const char* diskPath) const;

private:
    std::string m_ResourcePath;
    std::vector<uint8_t> m_Bytes;
};
