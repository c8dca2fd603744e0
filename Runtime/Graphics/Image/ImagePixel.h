#pragma once
// One pixel at a pointer, by TextureFormat code and its pixel layout. Channels a format lacks
// read as 255 (8-bit) or 1.0 (float). Codes without a layout log "Unsupported TextureFormat(%d)
// for GetPixel operations." (reads, which then give white) or "... for SetPixel operations."
// (writes, which change nothing). Any thread.

#include "Runtime/Math/Color.h"

// True for the codes with a pixel layout: 1..9, 13..20, 22, 23, 62, 63, 1000..1002.
bool HasPixelLayout(int format);

ColorRGBA32 ReadPixel32(const void* pixel, int format);
ColorRGBAf ReadPixelFloat(const void* pixel, int format);
// Every layout but code 6 (four floats), which refuses 8-bit writes.
void WritePixel32(void* pixel, const ColorRGBA32& color, int format);
void WritePixelFloat(void* pixel, const ColorRGBAf& color, int format);

// The log texts of unsupported codes, shared by the pixel and rectangle routines.
void LogUnsupportedGetPixelFormat(int format);
void LogUnsupportedSetPixelFormat(int format);
