// WriteMovieClips <folder>: the test clips of MovieWriter for the player's movie options:
// <folder>/lossless.mov (QuickTime, "png" frames, 16-bit PCM) and <folder>/lossy.mp4 ("mpeg4",
// "aac"), 64 x 48 at 10 frames a second for 3 s with a 440 Hz tone.
#include "Tools/DataBuilder/MovieWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: WriteMovieClips <folder>\n");
        return 2;
    }
    std::error_code made;
    std::filesystem::create_directories(argv[1], made);
    if (made)
    {
        std::fprintf(stderr, "WriteMovieClips: cannot make %s: %s\n", argv[1], made.message().c_str());
        return 1;
    }
    const std::string folder = argv[1];
    std::string error;
    if (!WriteMovieClip(folder + "/lossless.mov", MovieClipDesc(), error) || !WriteMovieClip(folder + "/lossy.mp4", LossyMovieClipDesc(), error))
    {
        std::fprintf(stderr, "WriteMovieClips: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
