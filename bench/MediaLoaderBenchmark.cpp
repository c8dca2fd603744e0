// The media loader's frames into a GL texture: the 300 frames of the shared 640 x 360 clip pulled
// once a frame through the loader's copyPixelBufferForItemTime (the media stand-in's video output
// decoding through FFmpeg, BGRA through libswscale) of a loader the tests' owner made ready, and
// turned into GL textures by CMVideoSampling, beside the peer a user would write (VideoBench:
// FFmpeg's decoder and libswscale called directly, each frame uploaded with glTexSubImage2D) in
// the same program.
#include "bench/VideoBench.h"

#include "Classes/Video/CMVideoSampling.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/TestSupport/MediaLoaderOwner.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/NSObject.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <GLES3/gl3.h>

namespace
{
void BM_MediaLoaderFrames_CopyPixelBufferCMVideoSampling(benchmark::State& state)
{
    const VideoBench::Setup& setup = VideoBench::SetUpOnce();
    if (setup.failure != nullptr)
    {
        state.SkipWithError(setup.failure);
        return;
    }
    NSAutoreleasePoolScope pool;
    if (GetFileSystem() == nullptr)
        CreateFileSystem(); // the loader makes locations absolute through it
    AVAsset::hostSetDeterministicLoads(true);
    MediaLoaderOwner owner;
    AVFoundationMediaLoader* loader = owner.loader();
    if (!loader->OpenWithURL(setup.clip.c_str()) || !owner.FramesUntilReady())
    {
        state.SkipWithError("the loader did not become ready");
        return;
    }
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    int64_t frames = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < VideoBench::kFrames; ++frame)
        {
            CVPixelBuffer* buffer = loader->copyPixelBufferForItemTime(CMTimeMake(frame, 30));
            if (buffer == nullptr)
                continue;
            size_t width = 0, height = 0;
            benchmark::DoNotOptimize(CMVideoSampling_SampleBuffer(&sampling, buffer, &width, &height));
            buffer->release();
            ++frames;
        }
        // The next pass's first frame starts the decoding again.
        glFinish();
    }
    CMVideoSampling_Uninitialize(&sampling);
    state.SetItemsProcessed(frames);
}
} // namespace

BENCHMARK(BM_MediaLoaderFrames_CopyPixelBufferCMVideoSampling)->Name("MediaLoaderFrames/project")->Unit(benchmark::kMillisecond);
BENCHMARK(VideoBench::FFmpegTexSubImage)->Name("MediaLoaderFrames/peer-ffmpeg")->Unit(benchmark::kMillisecond);
