// LitFrameCompare: holds the frames of one headless capture to those of another of the same
// scene drawn another way (a deferred path against its forward reference).
//
//     LitFrameCompare <capture folder> <reference folder> <tolerance> <share>
//
// Every frame of the reference must be in the capture at its size, and in each frame at least
// share (0..1) of the pixels must be within tolerance (of 255) of the reference's in every
// channel. Exit 0 when all hold; 1 with each frame that does not on standard error (its share and
// its worst pixel); 2 on bad arguments or a frame that cannot be read.

#include "Tools/BoardScene/CapturedPNG.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> PNGFiles(const char* folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

bool ParseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    double tolerance = 0.0, share = 0.0;
    if (argc != 5 || !ParseNumber(argv[3], tolerance) || !ParseNumber(argv[4], share) || tolerance < 0.0 || share < 0.0 || share > 1.0)
    {
        std::fprintf(stderr, "usage: LitFrameCompare <capture folder> <reference folder> <tolerance> <share 0..1>\n");
        return 2;
    }
    const std::vector<std::string> frames = PNGFiles(argv[2]);
    if (frames.empty())
    {
        std::fprintf(stderr, "LitFrameCompare: no frames in %s\n", argv[2]);
        return 2;
    }
    bool all = true;
    for (const std::string& name : frames)
    {
        const std::string shownPath = std::string(argv[1]) + "/" + name, referencePath = std::string(argv[2]) + "/" + name;
        int width = 0, height = 0, referenceWidth = 0, referenceHeight = 0;
        const std::vector<uint8_t> shown = ReadPNGRows(shownPath.c_str(), width, height);
        const std::vector<uint8_t> reference = ReadPNGRows(referencePath.c_str(), referenceWidth, referenceHeight);
        if (reference.empty() || shown.empty())
        {
            std::fprintf(stderr, "LitFrameCompare: cannot read %s\n", reference.empty() ? referencePath.c_str() : shownPath.c_str());
            return 2;
        }
        if (width != referenceWidth || height != referenceHeight)
        {
            std::fprintf(stderr, "LitFrameCompare: %s is %d x %d, its reference %d x %d\n", name.c_str(), width, height, referenceWidth, referenceHeight);
            all = false;
            continue;
        }
        size_t within = 0;
        int worst = -1, worstX = 0, worstY = 0;
        const size_t pixels = size_t(width) * size_t(height);
        for (size_t i = 0; i < pixels; ++i)
        {
            int difference = 0;
            for (int c = 0; c < 4; ++c)
                difference = std::max(difference, std::abs(int(shown[i * 4 + c]) - int(reference[i * 4 + c])));
            if (difference <= tolerance)
                ++within;
            if (difference > worst)
            {
                worst = difference;
                worstX = int(i % size_t(width));
                worstY = int(i / size_t(width));
            }
        }
        if (double(within) < share * double(pixels))
        {
            std::fprintf(stderr, "LitFrameCompare: %s has %.2f%% of its pixels within %g of the reference, not %.2f%%; the worst, %d off, at %d, %d\n",
                         name.c_str(), 100.0 * double(within) / double(pixels), tolerance, 100.0 * share, worst, worstX, worstY);
            all = false;
        }
    }
    if (all)
        std::printf("LitFrameCompare: %zu frames of %s hold to %s\n", frames.size(), argv[1], argv[2]);
    return all ? 0 : 1;
}
