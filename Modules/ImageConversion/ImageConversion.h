#pragma once
// Image files to and from Texture2D: encoding a readable texture to PNG, JPEG, EXR or TGA, and
// loading PNG or JPEG bytes into a texture. Errors are logged with the texture's instance ID
// (sources "Modules/ImageConversion/Texture2D_EncodeTo" and "Modules/ImageConversion/
// ImageConversion"). Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Texture2D;

enum TextureEncodeFormat
{
    kTextureEncodePNG = 0,
    kTextureEncodeJPG = 1,
    kTextureEncodeEXR = 2,
    kTextureEncodeTGA = 3,
};

// Level 0 of image 0 appended to output; flags is the JPEG quality or the EXR flags
// (ImageConversionCore.h). False, with one error, for compressed textures, a texture without
// pixels, EXR of a texture that is not HDR, and any encoder failure.
bool EncodeTo(Texture2D& texture, dynamic_array<uint8_t>& output, int format, int flags);
// What the script API's EncodeToJPG runs: the quality clamped to 0..100.
bool EncodeToJPG(Texture2D& texture, dynamic_array<uint8_t>& output, int quality);

// JPEG (first byte FF) becomes RGB8, PNG (first byte 89) ARGB8, at the file's size. Bytes that
// are neither leave the 8 x 8 placeholder (a red question mark on white) and give false, as
// does a texture that cannot be re-created. The compress hint is accepted and ignored: the
// pixels are kept as decoded. markNonReadable drops readability and reloading either way.
// The pixels are not uploaded: UploadLoadedImage does that.
bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t count, bool compressHint, bool markNonReadable);
// Uploads after LoadImage: with rebuilt mips, or as they are for the DXT codes 10..12.
void UploadLoadedImage(Texture2D& texture);

// The placeholder's 8 x 8 RGB8 pixels, rows in memory order (192 bytes).
const uint8_t* GetPlaceholderImage();
