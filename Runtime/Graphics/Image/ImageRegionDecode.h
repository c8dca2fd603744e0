#pragma once
// Block-compressed pixels decoded for reading: the blocks covering a rectangle, through the
// installed decoder (ImageHooks.h). Any thread.

#include "Runtime/Math/Color.h"

#include <cstdint>

// Codes whose blocks decode one by one (ETC, EAC, ETC2, ASTC and their crunched forms).
bool IsRegionDecodableTextureFormat(int format);
bool IsPVRTCTextureFormat(int format);

// A temporary decoded rectangle (label 1), freed with the object. It covers whole blocks
// around the asked rectangle, or the whole image for PVRTC, in RGBA8 or, for the HDR block
// formats, RGBA32 float.
class DecodedImageRegion
{
public:
    DecodedImageRegion() = default;
    ~DecodedImageRegion();
    DecodedImageRegion(const DecodedImageRegion&) = delete;
    DecodedImageRegion& operator=(const DecodedImageRegion&) = delete;

    // The pixel at image column x and row y, which must lie in the decoded rectangle.
    ColorRGBAf Read(int x, int y) const;
    ColorRGBA32 Read32(int x, int y) const;

    bool IsFloat() const { return m_IsFloat; }
    int GetBlockEdge() const { return m_BlockEdge; }
    int GetWidth() const { return m_Width; }

private:
    friend bool DecompressImageRegion(const void*, int, int, int, int, int, int, int, DecodedImageRegion&);
    const uint8_t* PixelAt(int x, int y) const;

    uint8_t* m_Data = nullptr;
    int m_X = 0;
    int m_Y = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_BlockEdge = 4;
    bool m_IsFloat = false;
};

// False (nothing decoded) when the decoder is missing or refuses the format.
bool DecompressImageRegion(const void* data, int width, int height, int format, int x, int y, int regionWidth, int regionHeight,
    DecodedImageRegion& region);
