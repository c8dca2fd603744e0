#pragma once
// How GL hands back the pixels of a colour target for conversion on the CPU: RGBA8 for
// fixed-point targets, RGBA32 float for float targets, or halves where the driver reads a
// half-float target only as halves (ES drivers may refuse floats for it).

#include <cstdint>

class ApiGLES;

struct ReadLayoutGLES
{
    int textureFormat; // of the image the pixels are read into
    uint32_t type;     // GL type with GL_RGBA
};

ReadLayoutGLES ChooseReadLayoutGLES(ApiGLES& api, uint32_t surfaceFormat);
