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

// The two colours of a block's colour word in 5-bit red, green, blue and 4-bit alpha: the low
// half's (the word's lowest bit is the block's mode flag, so its blue is one bit shorter) and the
// high half's.
void PVRTCUnpackColors(uint32_t colourWord, int low[4], int high[4]);
// One pixel's colour, in 8 bits a channel, bilinear between the unpacked colours of the four
// blocks around it (p top left, q top right, r bottom left, s bottom right); x and y are the
// pixel's offsets from p's centre: x in quarters of a block in 4 bpp, in eighths in 2 bpp.
void PVRTCInterpolateColors4bpp(const int p[4], const int q[4], const int r[4], const int s[4], int x, int y, int out[4]);
void PVRTCInterpolateColors2bpp(const int p[4], const int q[4], const int r[4], const int s[4], int x, int y, int out[4]);
