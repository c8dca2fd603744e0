// WavTones: where a tone sounds in a WAV file the audio kit wrote: the file cut into blocks of
// 1,024 frames (the mixer's), each block's amplitude of the frequency by the Goertzel recurrence
// over its first channel, and the runs of blocks where it is above the threshold. Decoded by the
// kit's own decoder (its bytes are untrusted like any sound's).
//
//     WavTones [--levels] <file> <hertz> [threshold]
//         prints "WavTones: <hertz> Hz in blocks a-b c-d ..." ("none" when it never sounds);
//         threshold 0.02; with --levels each run is followed by its loudest block's amplitude
//         ("a-b@0.1234"), which compares the levels of one sound played at different volumes
//         (a run's loudest block lies inside the sound when it spans two blocks or more)
//
// Exit 1 when the file does not decode; 2 on bad arguments.

#include "Platform/AudioKit/AudioKitDecoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    constexpr uint64_t kBlock = 1024;
    const bool levels = argc > 1 && std::strcmp(argv[1], "--levels") == 0;
    if (levels)
    {
        --argc;
        ++argv;
    }
    char* end = nullptr;
    const double hertz = argc >= 3 ? std::strtod(argv[2], &end) : 0.0;
    const double threshold = argc == 4 ? std::strtod(argv[3], nullptr) : 0.02;
    if ((argc != 3 && argc != 4) || end == argv[2] || *end != '\0' || !(hertz > 0.0) || !(threshold > 0.0))
    {
        std::fprintf(stderr, "usage: WavTones [--levels] <file> <hertz> [threshold]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AudioKit::Decoder decoder;
    decoder.Source().OpenMemory(bytes.data(), bytes.size());
    if (bytes.empty() || decoder.Open(0, nullptr) != AudioKit::ResultOk || decoder.Format().channels <= 0 || decoder.Format().rate <= 0)
    {
        std::printf("WavTones: %s does not decode\n", argv[1]);
        return 1;
    }
    const int channels = decoder.Format().channels;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hertz / double(decoder.Format().rate));
    std::vector<float> block(size_t(kBlock) * size_t(channels));
    std::string runs;
    int64_t index = 0, runStart = -1;
    double runPeak = 0.0;
    auto close = [&](int64_t last) {
        runs += " " + std::to_string(runStart) + "-" + std::to_string(last);
        if (levels)
        {
            char level[32];
            std::snprintf(level, sizeof(level), "@%.4f", runPeak);
            runs += level;
        }
        runStart = -1;
        runPeak = 0.0;
    };
    for (uint64_t read; (read = decoder.Read(block.data(), kBlock)) > 0; ++index)
    {
        double s1 = 0.0, s2 = 0.0;
        for (uint64_t i = 0; i < read; ++i)
        {
            const double s0 = double(block[size_t(i) * size_t(channels)]) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        const double amplitude = 2.0 * std::sqrt(std::fmax(0.0, power)) / double(read);
        const bool sounds = amplitude > threshold;
        if (sounds && runStart < 0)
            runStart = index;
        if (sounds)
            runPeak = std::fmax(runPeak, amplitude);
        if (!sounds && runStart >= 0)
            close(index - 1);
    }
    if (runStart >= 0)
        close(index - 1);
    std::printf("WavTones: %g Hz in blocks%s\n", hertz, runs.empty() ? " none" : runs.c_str());
    return 0;
}
