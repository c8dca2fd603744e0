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
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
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
    // Decoded on a few threads (a long replay captures thousands of frames); printed in order.
    std::vector<uint64_t> hashes(names.size());
    std::vector<char> read(names.size(), 0);
    std::atomic<size_t> next{ 0 };
    auto decode = [&] {
        for (size_t i; (i = next.fetch_add(1)) < names.size();)
        {
            int width = 0, height = 0;
            const std::vector<uint8_t> rows = ReadPNGRows((std::filesystem::path(argv[1]) / names[i]).c_str(), width, height);
            read[i] = rows.empty() ? 0 : 1;
            hashes[i] = rows.empty() ? 0 : Fnv1a::Hash64(rows.data(), rows.size());
        }
    };
    const size_t threadCount = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    for (size_t t = 1; t < threadCount; ++t)
        threads.emplace_back(decode);
    decode();
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (!read[i])
        {
            std::fprintf(stderr, "FrameHashes: %s/%s cannot be read as a PNG\n", argv[1], names[i].c_str());
            return 1;
        }
        std::printf("%s %016" PRIx64 "\n", names[i].c_str(), hashes[i]);
    }
    return 0;
}
