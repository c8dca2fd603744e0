#pragma once
// Source images of the data builder: PNG and JPEG files decoded by the player's own image
// conversion module into a texture of the writer (PNG as ARGB8, JPEG as RGB8, rows bottom
// first), with every mip level when the definition asks for more than one.

#include <cstdint>
#include <string>
#include <vector>

class Texture2D;
class Texture2DWriter;
struct Texture2DDef;

// def's size, format and mip count come from the file (mipCount above 1 asks for the full
// chain); the rest is the definition's. Null with *error naming the texture when the bytes are
// no PNG or JPEG the decoders take, or the writer refuses the result.
Texture2D* AddImageFileTexture(Texture2DWriter& writer, const Texture2DDef& def, const std::vector<uint8_t>& fileBytes, std::string* error);
