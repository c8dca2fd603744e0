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
