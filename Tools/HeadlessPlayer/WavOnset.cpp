// WavOnset: where sound starts in a WAV file the audio kit wrote, and how long it lasts, for the
// headless player's audio case. Decoded by the kit's own decoder (its bytes are untrusted like
// any sound's).
//
//     WavOnset <file>   prints "WavOnset: onset <frame> sounding <frames> of <total> frames"
//
// A frame sounds when a channel's sample is beyond 1e-4; "sounding" counts the frames from the
// onset up to the first silent one. Exit 1 when the file does not decode.

#include "Platform/AudioKit/AudioKitDecoder.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: WavOnset <file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AudioKit::Decoder decoder;
    decoder.Source().OpenMemory(bytes.data(), bytes.size());
    if (bytes.empty() || decoder.Open(0, nullptr) != AudioKit::ResultOk || decoder.Format().channels <= 0)
    {
        std::printf("WavOnset: %s does not decode\n", argv[1]);
        return 1;
    }
    const int channels = decoder.Format().channels;
    std::vector<float> block(size_t(4096) * size_t(channels));
    int64_t frame = 0, onset = -1, sounding = 0;
    bool ended = false;
    for (uint64_t read; (read = decoder.Read(block.data(), 4096)) > 0;)
        for (uint64_t i = 0; i < read; ++i, ++frame)
        {
            bool loud = false;
            for (int c = 0; c < channels; ++c)
                loud = loud || std::fabs(block[size_t(i) * size_t(channels) + size_t(c)]) > 1e-4f;
            if (loud && onset < 0)
                onset = frame;
            if (onset >= 0 && !ended)
            {
                if (loud)
                    ++sounding;
                else
                    ended = true;
            }
        }
    std::printf("WavOnset: onset %lld sounding %lld of %lld frames\n", static_cast<long long>(onset), static_cast<long long>(sounding),
        static_cast<long long>(frame));
    return 0;
}
