#pragma once
// What the image routines ask the software decoder of device block formats, which is built
// above them and installs itself at start-up. Without it compressed pixel reads and conversions
// fail. Any thread.

#include <cstddef>
#include <cstdint>

struct ImageHooks
{
    // Decodes one level of width x height pixels of sourceFormat (sourceSize bytes readable) into
    // destinationHeight rows of destinationWidth pixels of destinationFormat (TextureFormat
    // codes); false when it does not handle the format.
    bool (*decodeNativeTexture)(int sourceFormat, int destinationFormat, int width, int height, const uint8_t* source,
        size_t sourceSize, int destinationWidth, int destinationHeight, uint8_t* destination) = nullptr;
};

void SetImageHooks(const ImageHooks& hooks);
