#pragma once
// The software decoder of device block formats, as the image layer reaches it. The decoder
// writes its pixels through this layer, so it sits above and installs itself here at start-up
// (a null decoder means none: compressed pixel reads and conversions then fail).

typedef bool (*NativeTextureDecoder)(int sourceFormat, int destinationFormat, int width, int height, const void* source, int destinationWidth,
    int destinationHeight, void* destination);

void SetNativeTextureDecoder(NativeTextureDecoder decoder);
// Decodes one level; false when no decoder is installed or it does not handle the format.
bool DecodeNativeTexture(int sourceFormat, int destinationFormat, int width, int height, const void* source, int destinationWidth,
    int destinationHeight, void* destination);
