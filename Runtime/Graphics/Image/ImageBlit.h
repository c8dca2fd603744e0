#pragma once
// Copies, conversions, scaling, flips, clears and borders of images (ImageReference.h). Every
// operation does nothing when a participating reference has no data. Errors are logged with the
// source "Runtime/Graphics/Image". Any thread.

struct ColorRGBA32;
class ImageReference;

enum ImageBlitMode
{
    kImageBlitCopy = 0, // convert without scaling, over the common rectangle
    kImageBlitBilinearScale = 1, // scale to the destination size
    kImageBlitBoxScale = 2, // scale to the destination size, averaging; mip levels use it
    kImageBlitResample = 3, // scale through the resampler (ImageResample.h) and a working format
};

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode);
// The source converted into the destination with its first pixel at (x, y), clipped.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
// The same with the source read last row first.
void BlitImageAtFlipped(const ImageReference& destination, int x, int y, const ImageReference& source);

// The sub-rectangle clamped to the image; no data when it is empty.
ImageReference ClipImage(const ImageReference& image, int x, int y, int width, int height);
void FlipImageY(const ImageReference& image);
// Fills with an 8-bit colour: mask bit 0 writes the colour channels, bit 1 alpha. Float
// formats are refused.
void ClearImage(const ImageReference& image, const ColorRGBA32& color, int mask);
// Extends the used top-left rectangle to the whole image by repeating its last column and row.
void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight);

// Copies block-compressed data block row by block row into a larger image; with clearPadding
// the rest of each row and the remaining block rows are zeroed.
void CopyCompressedImagePadded(int format, const void* source, int sourceWidth, int sourceHeight, void* destination, int destinationWidth,
    int destinationHeight, bool clearPadding);
