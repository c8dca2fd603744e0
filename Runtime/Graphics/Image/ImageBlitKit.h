#pragma once
// The blitting kit: the image layer's own pixel converter and scaler, behind the operations
// the image routines use. Converts and scales between every pair of codes with a pixel layout
// (ImagePixel.h); equal formats copy row by row whatever their layout; an unsupported pair logs "Remapping between formats
// %d -> %d is not supported" and leaves the destination as it was. Float formats cannot be
// cleared ("Clearing float images not supported in player"). Negative row bytes read or write
// a flipped view. Any thread.

struct ColorRGBA32;
class ImageReference;

namespace ImageBlitKit
{
    // Whether the kit copies or converts between the two codes; logs the remapping error when not.
    bool CheckFormatPair(int sourceFormat, int destinationFormat);
    // Mode 0 converts over the common rectangle; 1 scales bilinearly and 2 by area averages to
    // the destination size.
    void ConvertScale(const ImageReference& source, const ImageReference& destination, int mode);
    // The source converted into the destination with its first pixel at (x, y), clipped.
    void BlitAt(const ImageReference& source, const ImageReference& destination, int x, int y);
    void FlipRows(const ImageReference& image);
    void Clear(const ImageReference& image, const ColorRGBA32& color, int mask);
}
