#pragma once
// Test clips written with FFmpeg's own encoders: frames of one flat colour each, in a fixed
// sequence (MovieClipFrameColour), and a sine tone. The lossless clip is QuickTime with "png"
// frames and 16-bit PCM; the lossy one MP4 with "mpeg4" frames and "aac" sound.

#include <cstdint>
#include <string>

struct MovieClipDesc
{
    std::string container = "mov"; // an FFmpeg muxer: "mov" or "mp4"
    std::string videoCodec = "png"; // "png" or "mpeg4"; empty: no video track
    std::string audioCodec = "pcm_s16le"; // "pcm_s16le" or "aac"; empty: no audio track
    int width = 64;
    int height = 48;
    int framesPerSecond = 10;
    int frameCount = 30;
    int sampleRate = 44100;
    double toneHz = 440.0;
    double toneAmplitude = 0.5;
    // Sound tracks of the same tone, video tracks of the same frames (1 or 2 each).
    int audioTracks = 1;
    int videoTracks = 1;
};

// The lossy clip's description: the same frames and tone in MP4.
MovieClipDesc LossyMovieClipDesc();

struct MovieClipColour
{
    uint8_t r, g, b;
};

// The colour of every pixel of frame index (shown from index / framesPerSecond seconds).
MovieClipColour MovieClipFrameColour(int index);

// False with the reason when the clip could not be written.
bool WriteMovieClip(const std::string& path, const MovieClipDesc& desc, std::string& error);
