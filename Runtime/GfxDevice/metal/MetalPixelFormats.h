#pragma once
// The Metal device's format tables: the pixel format an engine texture format is uploaded as
// (and the format its data is converted to first), the engine format of a Metal texture's
// contents, bytes per pixel, the smallest copy extent, and the formats rendering can fill. Any
// thread.

#include "Platform/Metal/MTLPixelFormat.h"

#include <cstdint>

struct MetalPixelFormatChoice
{
    MTLPixelFormat pixelFormat; // invalid (0) for a format Metal cannot take
    int convertedFormat;        // the engine format the data must be in
};

MetalPixelFormatChoice GetMetalPixelFormat(int engineFormat, bool sRGB);
int GetEngineFormatForMetalPixelFormat(uint32_t pixelFormat);
int GetMetalPixelFormatBytesPerPixel(uint32_t pixelFormat);
int GetMetalPixelFormatBlockSize(uint32_t pixelFormat);
bool CanRenderToMetalPixelFormat(uint32_t pixelFormat);
// Stencil 8, depth 32 float with stencil 8 and its stencil view.
inline bool MetalPixelFormatCarriesStencil(uint32_t pixelFormat) { return pixelFormat == 253 || pixelFormat == 260 || pixelFormat == 261; }
