#pragma once
// Images from PNG files (libpng), held as RGBA8 pixels, top row first. Each maker returns the
// image with one reference for the caller. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class UIImage : public NSObject
{
public:
    // The bundle's "<name>.png"; null when there is none or it does not decode.
    static UIImage* imageNamed(const char* name);
    // A PNG file; null when it cannot be read or decoded.
    static UIImage* imageWithContentsOfFile(const char* path);
    // PNG bytes; null when they do not decode, or the image is wider or taller than 16,384
    // pixels.
    static UIImage* imageWithPNGData(const unsigned char* bytes, size_t size);

    // Points (pixels at scale 1).
    CGSize size() const { return CGSize{ CGFloat(m_Width), CGFloat(m_Height) }; }
    int pixelWidth() const { return m_Width; }
    int pixelHeight() const { return m_Height; }
    const std::vector<uint8_t>& pixels() const { return m_Pixels; }

private:
    UIImage() = default;

    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Pixels;
};

// The image as PNG bytes (RGBA8); empty for a null or empty image, or when encoding fails.
std::vector<uint8_t> UIImagePNGRepresentation(const UIImage* image);
