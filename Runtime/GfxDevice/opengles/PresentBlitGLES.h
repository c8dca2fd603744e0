#pragma once
// The present copy of the OpenGL ES device: a program drawing a texture over the whole bound
// framebuffer, built once on first use. Thread of the device, with its context current.

#include <cstdint>

class GfxDeviceGLES;

struct GLESPresentBlit
{
    uint32_t program;
    uint32_t vertexBuffer;
    uint32_t indexBuffer;
    uint32_t texture; // auxiliary texture (none made by this copy)
    int32_t texLocation;
    int32_t uvOffsetAndScaleLocation;
    bool linearToSRGB; // the conversion the program was built with
};

// Builds the program ("#version 300 es" on an ES 3 context, "#version 100" on ES 2) with the
// attribute "vertex" and the uniforms "tex" and "uvOffsetAndScale", and the quad's buffers;
// with linearToSRGB the fragment shader converts with LinearToSRGB. Later calls return at
// once, unless linearToSRGB changed: the program is then built again (the buffers are kept).
// False when the program does not build (the record's program stays zero).
bool GLESPresentBlitEnsure(GLESPresentBlit& blit, uint32_t sourceFormat, bool linearToSRGB);
// Deletes the program, buffers and texture and zeroes the record.
void GLESPresentBlitRelease(GLESPresentBlit& blit);
// The device's state for a full-screen draw: no blending, depth, stencil, scissor or culling.
// invalidate: forget the cache first.
void ApplyStateGLES(GfxDeviceGLES& device, bool invalidate);
// Clears the colour of the bound draw framebuffer to (0, 0, 0, 0).
void ClearGLES(GfxDeviceGLES& device);
// Draws the texture registered under textureID over the bound framebuffer.
void DrawPresentBlitGLES(const GLESPresentBlit& blit, GfxDeviceGLES& device, uint32_t textureID);
