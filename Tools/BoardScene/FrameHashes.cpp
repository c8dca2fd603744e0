// FrameHashes: one line per captured frame of a folder (frame-NNNNNN.png, in name order): its
// name and the FNV-1a 64 hash of its decoded RGBA rows, bottom row first, in hexadecimal. Two
// runs that drew the same frames print the same lines.
//
//     FrameHashes <folder>
//
// Exit 0 with the lines; 1 when the folder holds no frame or one cannot be read; 2 on bad
// arguments.

#include "Platform/Fnv1a/Fnv1a.h"
#include "Tools/BoardScene/CapturedPNG.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: FrameHashes <folder>\n");
        return 2;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(argv[1], error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) == 0 && entry.path().extension() == ".png")
            names.push_back(name);
    }
    if (error || names.empty())
    {
        std::fprintf(stderr, "FrameHashes: no captured frame in %s%s%s\n", argv[1], error ? ": " : "", error ? error.message().c_str() : "");
        return 1;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> rows = ReadPNGRows((std::filesystem::path(argv[1]) / name).c_str(), width, height);
        if (rows.empty())
        {
            std::fprintf(stderr, "FrameHashes: %s/%s cannot be read as a PNG\n", argv[1], name.c_str());
            return 1;
        }
        std::printf("%s %016" PRIx64 "\n", name.c_str(), Fnv1a::Hash64(rows.data(), rows.size()));
    }
    return 0;
}
