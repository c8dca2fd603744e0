// FrameDifference: how far one captured frame is from another, channel by channel (RGBA, 0-255):
// the largest absolute difference, the mean of all of them, and the fraction of pixels with a
// channel more than 2 apart ("differing"), on one line:
//
//     FrameDifference <frame.png> <reference.png> [<largest mean> <largest differing fraction>]
//
//     max 3 mean 0.0123 differing 0.000456 (12 of 26320 pixels)
//
// With the two limits it also checks them. Exit 0 (within them), 1 when a frame cannot be
// read, their sizes differ or a limit is passed, 2 on bad arguments.

#include "Tools/BoardScene/CapturedPNG.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    constexpr int kDifferingAbove = 2;

    bool ParseLimit(const char* text, double& value)
    {
        char* end = nullptr;
        value = std::strtod(text, &end);
        return end != text && *end == '\0' && value >= 0.0;
    }
}

int main(int argc, char** argv)
{
    double meanLimit = 0.0, differingLimit = 0.0;
    if ((argc != 3 && argc != 5) || (argc == 5 && (!ParseLimit(argv[3], meanLimit) || !ParseLimit(argv[4], differingLimit))))
    {
        std::fprintf(stderr, "usage: FrameDifference <frame.png> <reference.png> [<largest mean> <largest differing fraction>]\n");
        return 2;
    }
    int width = 0, height = 0, referenceWidth = 0, referenceHeight = 0;
    const std::vector<uint8_t> frame = ReadPNGRows(argv[1], width, height);
    const std::vector<uint8_t> reference = ReadPNGRows(argv[2], referenceWidth, referenceHeight);
    if (frame.empty() || reference.empty())
    {
        std::fprintf(stderr, "FrameDifference: %s cannot be read\n", frame.empty() ? argv[1] : argv[2]);
        return 1;
    }
    if (width != referenceWidth || height != referenceHeight)
    {
        std::fprintf(stderr, "FrameDifference: %s is %d x %d, %s %d x %d\n", argv[1], width, height, argv[2], referenceWidth, referenceHeight);
        return 1;
    }
    int largest = 0;
    uint64_t sum = 0, differing = 0;
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i)
    {
        int pixelLargest = 0;
        for (size_t c = 0; c < 4; ++c)
        {
            const int d = std::abs(int(frame[4 * i + c]) - int(reference[4 * i + c]));
            sum += uint64_t(d);
            pixelLargest = d > pixelLargest ? d : pixelLargest;
        }
        largest = pixelLargest > largest ? pixelLargest : largest;
        differing += pixelLargest > kDifferingAbove ? 1 : 0;
    }
    const double mean = double(sum) / double(4 * pixels), fraction = double(differing) / double(pixels);
    std::printf("max %d mean %.4f differing %.6f (%llu of %zu pixels)\n", largest, mean, fraction, (unsigned long long)differing, pixels);
    if (argc == 5 && (mean > meanLimit || fraction > differingLimit))
    {
        std::fprintf(stderr, "FrameDifference: %s is past the limits (mean %g, differing %g) from %s\n", argv[1], meanLimit, differingLimit, argv[2]);
        return 1;
    }
    return 0;
}
