#pragma once
// What the GI file tests share: a system's and a probe set's files written by hand into a data
// folder, and an allocator for the kit that records the largest request.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <string>
#include <vector>

namespace GIFilesTest
{
    Hash128 MakeHash(uint8_t firstByte, uint8_t secondByte);
    std::string Hex(const Hash128& hash);

    // The bytes of each file kind for a two-point system with a 4 × 2 output.
    std::vector<uint8_t> InputWorkspaceFile(const Hash128& hash);
    std::vector<uint8_t> VisibilityFile();
    std::vector<uint8_t> SystemCoreFile(const Hash128& hash, uint32_t version = 37);
    std::vector<uint8_t> RGBXFile();
    std::vector<uint8_t> ChartMaskFile(int32_t width, int32_t height, size_t idsWritten);
    std::vector<uint8_t> MaterialDataFile(const Hash128& hash);
    std::vector<uint8_t> ProbeSetCoreFile(const Hash128& hash);
    std::vector<uint8_t> PositionsFile(uint32_t declared, uint32_t written);

    // Writes bytes at folder/xx/<hex>.<extension>, making the folders.
    void WriteHashFile(const std::string& folder, const Hash128& hash, const std::string& extension, const std::vector<uint8_t>& bytes);
    // The six files of a system; the probe set's two.
    void WriteSystemFiles(const std::string& folder, const Hash128& hash);
    void WriteProbeSetFiles(const std::string& folder, const Hash128& hash);

    class LargestAllocation : public Geo::AnsiAllocator
    {
    public:
        LargestAllocation() { Geo::SetMemoryAllocator(this); }
        ~LargestAllocation() override { Geo::SetMemoryAllocator(nullptr); }
        void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* name) override
        {
            if (size > largest)
                largest = size;
            return AnsiAllocator::Allocate(size, alignment, file, line, name);
        }
        size_t largest = 0;
    };
}
