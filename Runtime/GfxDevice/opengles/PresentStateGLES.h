#pragma once
// The state the present copy draws in: no blending, depth, stencil, scissor or culling, and the
// colour of the bound draw framebuffer cleared. Thread of the device, with its context current.

class GfxDeviceGLES;

// invalidate: forget the cache first.
void ApplyStateGLES(GfxDeviceGLES& device, bool invalidate);
// Clears the colour of the bound draw framebuffer to (0, 0, 0, 0).
void ClearGLES(GfxDeviceGLES& device);
