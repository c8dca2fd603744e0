// WavTones: where tones sound in a WAV file the audio kit wrote: the file cut into blocks of
// 1,024 frames (the mixer's), each block's amplitude of each frequency by the Goertzel recurrence
// over its first channel, and the runs of blocks where it is above the threshold. Decoded by the
// kit's own decoder (its bytes are untrusted like any sound's), once for all the frequencies.
//
//     WavTones [--levels] <file> <hertz>[,<hertz>...] [threshold]
//         prints a line "WavTones: <hertz> Hz in blocks a-b c-d ..." per frequency, in the given
//         order ("none" when it never sounds); threshold 0.02; with --levels each run is followed
//         by its loudest block's amplitude ("a-b@0.1234"), which compares the levels of one sound
//         played at different volumes (a run's loudest block lies inside the sound when it spans
//         two blocks or more)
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

namespace
{
    // One frequency's runs of blocks, built block by block.
    struct Tone
    {
        double hertz = 0.0;
        double coefficient = 0.0;
        std::string runs;
        int64_t runStart = -1;
        double runPeak = 0.0;

        void Close(int64_t last, bool levels)
        {
            runs += " " + std::to_string(runStart) + "-" + std::to_string(last);
            if (levels)
            {
                char level[32];
                std::snprintf(level, sizeof(level), "@%.4f", runPeak);
                runs += level;
            }
            runStart = -1;
            runPeak = 0.0;
        }
    };

    // "880,1500" as its frequencies; false unless every one is a positive number.
    bool ParseHertzList(const char* text, std::vector<Tone>& tones)
    {
        const char* at = text;
        while (true)
        {
            char* end = nullptr;
            const double hertz = std::strtod(at, &end);
            if (end == at || !(hertz > 0.0) || (*end != ',' && *end != '\0'))
                return false;
            Tone tone;
            tone.hertz = hertz;
            tones.push_back(tone);
            if (*end == '\0')
                return true;
            at = end + 1;
        }
    }
}

int main(int argc, char** argv)
{
    constexpr uint64_t kBlock = 1024;
    const bool levels = argc > 1 && std::strcmp(argv[1], "--levels") == 0;
    if (levels)
    {
        --argc;
        ++argv;
    }
    std::vector<Tone> tones;
    const double threshold = argc == 4 ? std::strtod(argv[3], nullptr) : 0.02;
    if ((argc != 3 && argc != 4) || !ParseHertzList(argv[2], tones) || !(threshold > 0.0))
    {
        std::fprintf(stderr, "usage: WavTones [--levels] <file> <hertz>[,<hertz>...] [threshold]\n");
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
    for (Tone& tone : tones)
        tone.coefficient = 2.0 * std::cos(2.0 * M_PI * tone.hertz / double(decoder.Format().rate));
    std::vector<float> block(size_t(kBlock) * size_t(channels));
    int64_t index = 0;
    for (uint64_t read; (read = decoder.Read(block.data(), kBlock)) > 0; ++index)
    {
        for (Tone& tone : tones)
        {
            double s1 = 0.0, s2 = 0.0;
            for (uint64_t i = 0; i < read; ++i)
            {
                const double s0 = double(block[size_t(i) * size_t(channels)]) + tone.coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - tone.coefficient * s1 * s2;
            const double amplitude = 2.0 * std::sqrt(std::fmax(0.0, power)) / double(read);
            const bool sounds = amplitude > threshold;
            if (sounds && tone.runStart < 0)
                tone.runStart = index;
            if (sounds)
                tone.runPeak = std::fmax(tone.runPeak, amplitude);
            if (!sounds && tone.runStart >= 0)
                tone.Close(index - 1, levels);
        }
    }
    for (Tone& tone : tones)
    {
        if (tone.runStart >= 0)
            tone.Close(index - 1, levels);
        std::printf("WavTones: %g Hz in blocks%s\n", tone.hertz, tone.runs.empty() ? " none" : tone.runs.c_str());
    }
    return 0;
}
