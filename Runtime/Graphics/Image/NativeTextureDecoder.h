#pragma once
// The software decoder of device block formats, as the image layer reaches it through its
// hooks (ImageHooks.h). Any thread.

#include <cstddef>
#include <cstdint>

// False when no decoder is installed or it does not handle the format.
bool DecodeNativeTexture(int sourceFormat, int destinationFormat, int width, int height, const uint8_t* source, size_t sourceSize,
    int destinationWidth, int destinationHeight, uint8_t* destination);
