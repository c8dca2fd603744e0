// Video frames into GL textures: the 300 frames of the shared 640 x 360 "mpeg4" clip decoded by
// the asset reader (FFmpeg under the AVFoundation stand-in, BGRA through libswscale) and turned
// into textures by CMVideoSampling, beside the peer a user would write (VideoBench: FFmpeg's
// decoder and libswscale called directly, each frame uploaded with glTexSubImage2D).
#include "bench/VideoBench.h"

#include "Classes/Video/CMVideoSampling.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/FoundationValues.h"

#include <GLES3/gl3.h>

#include <string>

namespace
{
    // The clip's asset with its keys loaded.
    AVURLAsset* LoadedAsset(const std::string& clip)
    {
        NSURL* url = NSURL::fileURLWithPath(clip);
        AVURLAsset* asset = static_cast<AVURLAsset*>(AVURLAsset::URLAssetWithURL(url, nullptr)->retain());
        url->release();
        AVAsset::hostSetDeterministicLoads(true);
        asset->loadValuesAsynchronouslyForKeys({ "tracks" }, [] {});
        return asset;
    }

    void BM_VideoFrames_AssetReaderCMVideoSampling(benchmark::State& state)
    {
        const VideoBench::Setup& setup = VideoBench::SetUpOnce();
        if (setup.failure != nullptr)
        {
            state.SkipWithError(setup.failure);
            return;
        }
        NSAutoreleasePoolScope pool;
        AVURLAsset* asset = LoadedAsset(setup.clip);
        CMVideoSampling sampling;
        CMVideoSampling_Initialize(&sampling);
        int64_t frames = 0;
        for (auto _ : state)
        {
            NSAutoreleasePoolScope pass;
            AVAssetReader* reader = AVAssetReader::assetReaderWithAsset(asset, nullptr);
            AVAssetReaderTrackOutput* output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(asset->tracksWithMediaType(AVMediaTypeVideo)[0], nullptr);
            reader->addOutput(output);
            reader->startReading();
            while (CMSampleBuffer* sample = output->copyNextSampleBuffer())
            {
                size_t width = 0, height = 0;
                benchmark::DoNotOptimize(CMVideoSampling_SampleBuffer(&sampling, CMSampleBufferGetImageBuffer(sample), &width, &height));
                sample->release();
                ++frames;
            }
            glFinish();
        }
        CMVideoSampling_Uninitialize(&sampling);
        asset->release();
        state.SetItemsProcessed(frames);
    }
}

BENCHMARK(BM_VideoFrames_AssetReaderCMVideoSampling)->Name("VideoFrames/project")->Unit(benchmark::kMillisecond);
BENCHMARK(VideoBench::FFmpegTexSubImage)->Name("VideoFrames/peer-ffmpeg")->Unit(benchmark::kMillisecond);
