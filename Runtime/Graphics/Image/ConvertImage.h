#pragma once
// Pixel data converted between graphics formats (Runtime/Graphics/Format). Any thread.

#include <cstdint>

// Converts sliceCount slices of width x height. A block-compressed source is decoded instead
// (one image: the slice count and destination row bytes are not used). False when the pair
// cannot be converted.
bool ConvertImageSlices(uint32_t sourceFormat, const void* sourceData, uint32_t destinationFormat, void* destinationData, int destinationRowBytes,
    int width, int height, int sliceCount);
// The same with tightly packed destination rows.
bool ConvertImage(uint32_t sourceFormat, const void* sourceData, uint32_t destinationFormat, void* destinationData, int width, int height,
    int sliceCount);
