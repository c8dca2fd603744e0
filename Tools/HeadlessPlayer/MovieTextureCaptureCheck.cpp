// MovieTextureCaptureCheck <capture folder> <tolerance> <frame>...: the centre pixel of each named
// captured frame (frame-NNNNNN.png) against the colour of the clip frame its engine clock shows.
// Frame N of a headless run presents at clock (N - 1) / 30 s (the first at 0); the quad then
// shows the first clip frame after that time (the clip's frames are 0.1 s apart: index
// floor((N - 1) / 3) + 1). Exits 1 naming
// each pixel that is further than the tolerance from its colour.
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: MovieTextureCaptureCheck <capture folder> <tolerance> <frame>...\n");
        return 2;
    }
    const int tolerance = std::atoi(argv[2]);
    int failures = 0;
    for (int i = 3; i < argc; ++i)
    {
        const int frame = std::atoi(argv[i]);
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", frame);
        const std::string path = std::string(argv[1]) + name;
        int width = 0, height = 0;
        const std::vector<uint8_t> rows = ReadPNGRows(path.c_str(), width, height);
        if (rows.empty())
        {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            ++failures;
            continue;
        }
        const uint8_t* centre = &rows[(size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4];
        const int clipFrame = (frame - 1) / 3 + 1;
        const MovieClipColour colour = MovieClipFrameColour(clipFrame);
        const int expected[3] = { colour.r, colour.g, colour.b };
        bool near = true;
        for (int c = 0; c < 3; ++c)
            near = near && std::abs(int(centre[c]) - expected[c]) <= tolerance;
        std::printf("frame %d: centre %d,%d,%d, clip frame %d is %d,%d,%d%s\n", frame, centre[0], centre[1], centre[2], clipFrame, expected[0],
            expected[1], expected[2], near ? "" : " (too far)");
        failures += near ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
