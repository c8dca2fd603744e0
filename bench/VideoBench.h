#pragma once
// What the video benchmarks share: a 640 x 360 "mpeg4" clip of 300 frames at 30 a second written
// once by MovieWriter into a temporary folder; the main display with its OpenGL ES 3 context and
// device on the host's driver (Mesa's llvmpipe through the EGL stand-in); and the peer a user
// would write: FFmpeg's decoder and libswscale called directly, each frame uploaded into one
// texture with glTexSubImage2D, glFinish at the end of each pass.

#include <benchmark/benchmark.h>

#include <string>

namespace VideoBench
{
constexpr int kWidth = 640, kHeight = 360, kFrames = 300;

// The clip and the display; failure null, or what failed.
struct Setup
{
    std::string clip;
    const char* failure = nullptr;
};
const Setup& SetUpOnce();

// The peer: each pass decodes the whole clip and uploads every frame.
void FFmpegTexSubImage(benchmark::State& state);
} // namespace VideoBench
