#pragma once
// Software decoding of PVRTC (version 1) images, 2 or 4 bits a pixel, into four bytes a pixel
// (R, G, B, A). Blocks lie in Morton order, at least 2 in each direction; the block counts must
// be powers of two and the source must hold them all, else nothing is written and false comes
// back. Destination: dstHeight rows of dstWidth x 4 bytes; pixels past the decoded blocks stay
// untouched. Stateless; any thread.

#include <cstddef>
#include <cstdint>

bool DecompressPVRTC(const uint8_t* source, size_t sourceSize, int width, int height, bool twoBitsPerPixel,
                     uint8_t* destination, int dstWidth, int dstHeight);
