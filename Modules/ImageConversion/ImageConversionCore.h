#pragma once
// Image files from CPU images: PNG (libpng, compression level 1), JPEG (libjpeg-turbo), EXR
// (tinyexr) and TGA (written here). Every encoder appends to the caller's byte array and
// reports success exactly when it appended bytes; a failed encode leaves the array as it was.
// File rows run from the image's last row in memory to its first (the file's top row is the
// texture's top row), except TGA, whose bottom-left origin keeps memory order. No state
// between calls: any thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ImageReference;

// Where encoded bytes go; false when the bytes could not be taken.
typedef bool (*ImageWriteFunction)(void* context, const void* bytes, size_t count);

// Appends to a dynamic_array<uint8_t>, growing its capacity to max(needed, 1.5 x capacity).
bool AppendToByteArray(void* output, const void* bytes, size_t count);

// A format writer: pixels of 3 or 4 channels, rows of rowBytes, first row first in memory.
typedef bool (*ImageFileWriter)(const uint8_t* pixels, int width, int height, int rowBytes, int channels, void* output, ImageWriteFunction write);
bool WritePngFile(const uint8_t* pixels, int width, int height, int rowBytes, int channels, void* output, ImageWriteFunction write);
bool WriteTgaFile(const uint8_t* pixels, int width, int height, int rowBytes, int channels, void* output, ImageWriteFunction write);

// The image as RGBA8 (when its format has alpha) or RGB8, through the writer.
bool EncodePngOrTga(const ImageReference& image, dynamic_array<uint8_t>& output, ImageFileWriter writer);
// RGB8 at quality (0..100, passed on as given); alpha is dropped.
bool EncodeJpg(const ImageReference& image, dynamic_array<uint8_t>& output, int quality);
// The same into any destination; a destination that refuses bytes fails the encode (the
// library's error is caught, never fatal).
bool EncodeJpgTo(const ImageReference& image, int quality, void* output, ImageWriteFunction write);

// EXR flags: bit 0 32-bit float channels (else half); compression by the first set bit of
// 1 ZIP, 2 RLE, 3 PIZ (none: uncompressed).
constexpr int kEXRFlagFloat = 1 << 0;
constexpr int kEXRFlagZip = 1 << 1;
constexpr int kEXRFlagRle = 1 << 2;
constexpr int kEXRFlagPiz = 1 << 3;
// Channels "A" (with alpha), "B", "G", "R" from the image as four or three floats.
bool EncodeExr(const ImageReference& image, dynamic_array<uint8_t>& output, int flags);
