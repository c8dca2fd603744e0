#pragma once
// The Crunch decompression kit as the texture loader calls it (stand-in: the kit is absent, so
// no stream opens; see README.md). Any thread: a context belongs to the one caller that opened it.

#include <cstdint>

struct CrunchUnpackContextRecord;
typedef CrunchUnpackContextRecord* CrunchUnpackContext;

// The kit's 40-byte texture information record.
struct CrunchTextureInfo
{
    uint32_t structSize;
    uint32_t width;
    uint32_t height;
    uint32_t levels;
    uint32_t faces;
    uint32_t bytesPerBlock;
    uint32_t userData0; // the encoder's version marker: 1 for current streams
    uint32_t userData1;
    uint32_t format;    // the kit's block format code (0..12)
    uint32_t reserved;
};
static_assert(sizeof(CrunchTextureInfo) == 40, "the kit's information record is 40 bytes");

// Null when the stream cannot be opened.
CrunchUnpackContext CrunchUnpackBegin(const void* data, uint32_t size);
bool CrunchGetTextureInfo(CrunchUnpackContext context, CrunchTextureInfo* info);
// Unpacks one level of every face into destinations[face]; a destination size of 0xFFFFFFFF is
// no limit.
bool CrunchUnpackLevel(CrunchUnpackContext context, void** destinations, uint32_t destinationSize, uint32_t rowPitchBytes, uint32_t level);
bool CrunchUnpackEnd(CrunchUnpackContext context);

// The kit's calls as a table: the loader takes the platform's, tests a scripted one.
struct CrunchKitCalls
{
    CrunchUnpackContext (*unpackBegin)(const void* data, uint32_t size);
    bool (*getTextureInfo)(CrunchUnpackContext context, CrunchTextureInfo* info);
    bool (*unpackLevel)(CrunchUnpackContext context, void** destinations, uint32_t destinationSize, uint32_t rowPitchBytes, uint32_t level);
    bool (*unpackEnd)(CrunchUnpackContext context);
};
const CrunchKitCalls& GetPlatformCrunchKit();
