#pragma once
// The ETC1, ETC2 and EAC block readers and block decoders the ETC drivers combine. Each decoder
// decodes one 4 x 4 block into a local texel array and writes its top-left writeWidth x
// writeHeight texels: texels of a row pixelStep bytes apart, rows rowPitchBytes apart. Two-part
// formats run two decoders over the same pixels, each filling its own channels. Stateless; any
// thread.

#include <cstdint>

namespace etc
{
    // One 8-byte half of a block read big-endian (the first byte becomes bits 63-56).
    using BlockReader = uint64_t (*)(const uint8_t* source, int blockIndex);
    using BlockDecoder = void (*)(uint64_t block, uint8_t* destination, int rowPitchBytes,
                                  int writeWidth, int writeHeight, int pixelStep);

    uint64_t ReadBlock64(const uint8_t* source, int blockIndex);
    uint64_t ReadBlock128First(const uint8_t* source, int blockIndex);
    uint64_t ReadBlock128Second(const uint8_t* source, int blockIndex);
    uint64_t ReadNoBlock(const uint8_t* source, int blockIndex);

    // ETC1 / ETC2 RGB colour blocks.
    void DecodeETC2ColorRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    void DecodeETC2ColorRGB565(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // Keeps the alpha nibble already in each word.
    void DecodeETC2ColorRGBA4444(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // Keeps the alpha byte already in each pixel.
    void DecodeETC2ColorKeepAlphaRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // ETC2 RGB with punch-through alpha.
    void DecodeETC2A1RGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    void DecodeETC2A1RGBA4444(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // EAC alpha half of ETC2 RGBA8: byte A only.
    void DecodeEACAlphaRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // Writes the whole word as alpha (colour nibbles 0): runs before the colour decoder.
    void DecodeEACAlphaRGBA4444(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // Each written pixel becomes (value, 0, 0, 255).
    void DecodeEACRedRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // The second byte of each pixel; the others untouched.
    void DecodeEACGreen(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    // The first byte of each pixel; the others untouched.
    void DecodeEACChannel(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
    void DecodeNothing(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep);
}
