// Movie bytes through the demuxer and every track's decoder, as a file asset reads them.
#include "Platform/AVFoundation/MovieFile.h"

#include "Platform/CoreMedia/CMSampleBuffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<MovieFile> movie = MovieFile::open(MakeMovieMemorySource(data, size), error);
    if (movie == nullptr)
        return 0;
    for (const MovieTrackInfo& track : movie->tracks())
    {
        if (!movie->startDecoding(track.index, kCMTimeZero, kCMTimeInvalid, error))
            continue;
        // A bounded number of samples: the fuzzer looks for faults, not long clips.
        for (int i = 0; i < 64; ++i)
        {
            CMSampleBuffer* sample = movie->nextSample(error);
            if (sample == nullptr)
                break;
            sample->release();
        }
    }
    return 0;
}
