#pragma once
// What the benchmarks on the OpenGL ES device share (the host's driver through the EGL stand-in,
// a pbuffer context): the device made current with the global pass context and the dynamic
// vertex buffer; the builder's unlit texture shader with the benchmarks' own two stages (the
// texture times the vertex colour times "_Color"; position, packed colour and texture
// coordinate, 24 bytes a vertex) and RGBA pages, written to a temporary folder and loaded back;
// a colour target; and the peers' program linked from the same two stages and their textures
// from the same texels. Each start-up step answers null, or what failed (the benchmarks' skip
// reason). A benchmark process never shuts down: what is made stays.

#include "Runtime/Math/Matrix4x4.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

class GfxDeviceGLES;
class Shader;
class Texture2D;

namespace GLESBench
{
    constexpr int kVertexStride = 24;

    // RGBA texels, rows from the bottom.
    struct Page
    {
        const char* name;
        int width, height;
        std::vector<uint8_t> texels;
    };

    const char* MakeDevice(GfxDeviceGLES*& device);
    // The shader, then the pages in order (point-sampled, clamped).
    const char* LoadAssets(const std::vector<Page>& pages, Shader*& shader, std::vector<Texture2D*>& loaded);
    const char* MakeTarget(int width, int height, GLuint& framebuffer);
    // Bound, the viewport over it, cleared to transparent black.
    void BeginTarget(GLuint framebuffer, int width, int height);
    // One unit a pixel from the lower left of a size x size target.
    Matrix4x4f PixelProjection(int size);

    // The two stages linked, with the attribute and uniform locations the peers set.
    struct Program
    {
        GLuint program = 0;
        GLint position = -1, color = -1, uv = -1;
        GLint objectToWorld = -1, matrixVP = -1, mainTexST = -1, tint = -1, mainTex = -1;
    };
    Program LinkProgram();
    // The page as a point-sampled texture.
    GLuint UploadTexture(const Page& page);
    // The 24-byte vertices of the bound array buffer as the program's three attributes.
    void BindVertexLayout(const Program& program);
}
