// KitProbeCheck: checks the frames a headless run of a kit scene captured against the scene's
// probes, as WritePlayerData --kit-probes wrote them (KitScenes.h: KitProbeText).
//
//     KitProbeCheck <probes file> <capture folder>
//     KitProbeCheck <probes file> --frame <n> <picture>
//
// Every frame the run was asked for must be there at the scene's screen size, each probe's
// pixel its colour within the probe's tolerance and each ink probe's ink its box
// (KitInkProbes.h). With --frame, the probes of frame n are checked against the picture alone (a
// reviewed reference of that frame). Exit 0 when all hold; 1 with each wrong probe on standard
// error; 2 on bad arguments or a malformed probes file.

#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/SpriteKitScene/KitCountProbes.h"
#include "Tools/SpriteKitScene/KitInkProbes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Probe
{
    int frame, x, y;
    int rgba[4];
    int tolerance;
    std::string what;
};

struct Probes
{
    int frames = 0, width = 0, height = 0;
    std::vector<Probe> probes;
    std::vector<KitInkProbeLine> inks;
    std::vector<KitCountProbeLine> counts;
};

bool ReadProbes(const char* path, Probes& read, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "cannot read it";
        return false;
    }
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++lineNumber;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        bool good = true;
        if (kind == "frames")
            good = bool(words >> read.frames) && read.frames > 0;
        else if (kind == "screen")
        {
            char by = 0;
            good = bool(words >> read.width >> by >> read.height) && by == 'x' && read.width > 0 && read.height > 0;
        }
        else if (kind == "probe")
        {
            Probe probe;
            good = bool(words >> probe.frame >> probe.x >> probe.y >> probe.rgba[0] >> probe.rgba[1] >> probe.rgba[2] >> probe.rgba[3] >> probe.tolerance);
            std::getline(words >> std::ws, probe.what);
            good = good && probe.frame >= 1 && probe.frame <= read.frames && probe.x >= 0 && probe.x < read.width && probe.y >= 0 && probe.y < read.height;
            read.probes.push_back(probe);
        }
        else if (kind == "ink")
        {
            KitInkProbeLine ink;
            good = ReadInkProbe(words, read.frames, read.width, read.height, ink);
            read.inks.push_back(ink);
        }
        else if (kind == "count")
        {
            KitCountProbeLine count;
            good = ReadCountProbe(words, read.frames, read.width, read.height, count);
            read.counts.push_back(count);
        }
        else
            good = kind.empty() || kind == "output" || kind == "input" || kind == "ordered" || kind == "exact" ||
                   kind == "logged" || kind == "preference" || kind == "scene-frame"; // the run's lines, replay, preferences and
                                                                                       // the scene's first frame are the run script's
        if (!good)
        {
            error = "line " + std::to_string(lineNumber) + " is not a frames, screen, probe or ink line of this scene: " + line;
            return false;
        }
    }
    if (read.frames == 0 || read.width == 0 || (read.probes.empty() && read.inks.empty() && read.counts.empty()))
    {
        error = "it lacks its frames, its screen or its probes";
        return false;
    }
    return true;
}

// The frames to check: frame number to its RGBA rows; a frame that cannot be read is reported
// and counted in wrong.
using Frames = std::map<int, std::vector<uint8_t>>;

void ReadFrame(const Probes& probes, int frame, const std::string& path, Frames& frames, int& wrong)
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ReadPNGRows(path.c_str(), width, height);
    if (pixels.empty() || width != probes.width || height != probes.height)
    {
        std::fprintf(stderr, "KitProbeCheck: %s is not a readable %d x %d PNG\n", path.c_str(), probes.width, probes.height);
        ++wrong;
        return;
    }
    frames[frame] = std::move(pixels);
}

// Checks every probe of the frames given; counts the wrong ones in wrong and returns how many
// were checked.
size_t CheckProbes(const Probes& probes, const Frames& frames, int& wrong)
{
    size_t checked = 0;
    for (const Probe& probe : probes.probes)
    {
        auto found = frames.find(probe.frame);
        if (found == frames.end())
            continue;
        ++checked;
        const uint8_t* got = &found->second[(size_t(probe.y) * probes.width + probe.x) * 4];
        bool right = true;
        for (int c = 0; c < 4; ++c)
            right = right && std::abs(int(got[c]) - probe.rgba[c]) <= probe.tolerance;
        if (right)
            continue;
        ++wrong;
        std::fprintf(stderr, "KitProbeCheck: frame %d pixel %d, %d is %d %d %d %d, want %d %d %d %d (within %d): %s\n", probe.frame, probe.x, probe.y, got[0],
                     got[1], got[2], got[3], probe.rgba[0], probe.rgba[1], probe.rgba[2], probe.rgba[3], probe.tolerance, probe.what.c_str());
    }
    for (const KitInkProbeLine& ink : probes.inks)
    {
        auto found = frames.find(ink.frame);
        if (found == frames.end())
            continue;
        ++checked;
        const std::string failure = CheckInkProbe(found->second.data(), probes.width, ink);
        if (failure.empty())
            continue;
        ++wrong;
        std::fprintf(stderr, "KitProbeCheck: %s\n", failure.c_str());
    }
    for (const KitCountProbeLine& count : probes.counts)
    {
        auto found = frames.find(count.frame);
        if (found == frames.end())
            continue;
        ++checked;
        const std::string failure = CheckCountProbe(found->second.data(), probes.width, count);
        if (failure.empty())
            continue;
        ++wrong;
        std::fprintf(stderr, "KitProbeCheck: %s\n", failure.c_str());
    }
    return checked;
}
} // namespace

int main(int argc, char** argv)
{
    const bool oneFrame = argc == 5 && std::strcmp(argv[2], "--frame") == 0;
    if (argc != 3 && !oneFrame)
    {
        std::fprintf(stderr, "usage: KitProbeCheck <probes file> (<capture folder> | --frame <n> <picture>)\n");
        return 2;
    }
    Probes probes;
    std::string error;
    if (!ReadProbes(argv[1], probes, error))
    {
        std::fprintf(stderr, "KitProbeCheck: the probes file %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    Frames frames;
    int wrong = 0;
    if (oneFrame)
    {
        char* end = nullptr;
        const long frame = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || frame < 1 || frame > probes.frames)
        {
            std::fprintf(stderr, "KitProbeCheck: --frame %s is no frame of the run (1 to %d)\n", argv[3], probes.frames);
            return 2;
        }
        ReadFrame(probes, int(frame), argv[4], frames, wrong);
    }
    else
        for (int frame = 1; frame <= probes.frames; ++frame)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "/frame-%06d.png", frame);
            ReadFrame(probes, frame, std::string(argv[2]) + name, frames, wrong);
        }
    const char* checkedIn = oneFrame ? argv[4] : argv[2];
    const size_t checked = CheckProbes(probes, frames, wrong);
    if (wrong != 0)
    {
        std::fprintf(stderr, "KitProbeCheck: %d of %zu probes (or frames) wrong in %s\n", wrong, checked, checkedIn);
        return 1;
    }
    std::printf("KitProbeCheck: %zu probes over %zu frames right in %s\n", checked, frames.size(), checkedIn);
    return 0;
}
