#pragma once
// The software decoder of device block formats, as the image layer reaches it. The decoder is
// built above the image routines and installs itself here at start-up (a null decoder means
// none: compressed pixel reads and conversions then fail). Any thread.

#include <cstddef>
#include <cstdint>

// Decodes one level of width x height pixels of sourceFormat (sourceSize bytes readable) into
// destinationHeight rows of destinationWidth pixels of destinationFormat (TextureFormat codes).
typedef bool (*NativeTextureDecoder)(int sourceFormat, int destinationFormat, int width, int height, const uint8_t* source, size_t sourceSize,
    int destinationWidth, int destinationHeight, uint8_t* destination);

void SetNativeTextureDecoder(NativeTextureDecoder decoder);
// False when no decoder is installed or it does not handle the format.
bool DecodeNativeTexture(int sourceFormat, int destinationFormat, int width, int height, const uint8_t* source, size_t sourceSize,
    int destinationWidth, int destinationHeight, uint8_t* destination);
