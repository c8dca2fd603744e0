/*
 * Both DrawTriangles overloads pass their stride and uv choice to one function, which makes a
 * vertex buffer for each call and draws from it. The texel pattern and the read-back share one
 * layout, four bytes per pixel in tightly packed rows from the bottom, so either can be handed to
 * the pixel comparison as it is.
 */
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

std::vector<PositionVertex> RectangleTriangles(float x0, float x1, float z, bool flipped)
{
    std::vector<PositionVertex> vertices = {{x0, -1, z}, {x1, -1, z}, {x1, 1, z}, {x0, -1, z}, {x1, 1, z}, {x0, 1, z}};
    // Swapping the last two corners of each triangle reverses its winding and leaves its area
    // where it was. The step of 3 keeps the swap within one triangle.
    if (flipped)
        for (size_t i = 0; i < vertices.size(); i += 3)
            std::swap(vertices[i + 1], vertices[i + 2]);
    return vertices;
}

std::vector<PositionUVVertex> ClipSpaceQuad()
{
    // Each uv is (position + 1) / 2, so x = -1 gives u = 0 and x = 1 gives u = 1.
    return {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
}

namespace
{
    void DrawTriangleList(GfxDevice& device, const void* vertices, size_t count, uint32_t stride, bool uv, std::vector<GfxBuffer*>& buffers)
    {
        GfxBufferDesc desc;
        desc.size = uint32_t(count * stride);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = stride;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        device.UpdateBuffer(buffer, vertices, 0);
        // The buffer is handed over rather than deleted here, so it stays alive after the draw
        // until the caller lets it go.
        buffers.push_back(buffer);
        VertexChannelsInfo channels = {};
        channels.channels[0] = {0, 0, 0, 3};
        // The uv starts 12 bytes in, after three 4-byte floats. These channel entries must follow
        // the member order of the vertex structs.
        if (uv)
            channels.channels[4] = {0, 12, 0, 2};
        VertexStreamSource source;
        source.buffer = buffer;
        source.stride = stride;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = uint32_t(count);
        device.DrawBuffers(nullptr, 2, &source, 1, &range, 1, device.GetVertexDeclaration(channels));
    }
}

void DrawTriangles(GfxDevice& device, const std::vector<PositionVertex>& vertices, std::vector<GfxBuffer*>& buffers)
{
    DrawTriangleList(device, vertices.data(), vertices.size(), sizeof(PositionVertex), false, buffers);
}

void DrawTriangles(GfxDevice& device, const std::vector<PositionUVVertex>& vertices, std::vector<GfxBuffer*>& buffers)
{
    DrawTriangleList(device, vertices.data(), vertices.size(), sizeof(PositionUVVertex), true, buffers);
}

std::vector<uint8_t> GradientTexels(int width, int height)
{
    std::vector<uint8_t> texels;
    // The texel at column 2, row 1 is 11, 10, 250, 255. At column 63, row 63 it is 194, 196, 66,
    // 255, so nothing wraps in a byte within the 64 by 64 limit.
    texels.reserve(size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int value : {x * 3 + 5, y * 3 + 7, 255 - x * 2 - y, 255})
                texels.push_back(uint8_t(value));
    return texels;
}

std::vector<uint8_t> ReadBackRGBA(int width, int height, const char* png)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL keeps an error until it is asked for, so one raised by an earlier draw also shows up
    // here.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    if (png != nullptr)
    {
        const std::string path = ::testing::TempDir() + png;
        EXPECT_TRUE(WriteCapturePNG(path.c_str(), pixels.data(), width, height, true)) << path;
    }
    return pixels;
}

void ExpectPixels(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& expected, int width, const char* what, int tolerance)
{
    // A size mismatch returns from here, which keeps the indexing of expected below in range.
    ASSERT_EQ(expected.size(), pixels.size()) << what;
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        bool differs = false;
        for (size_t c = 0; c < 4; ++c)
            differs = differs || std::abs(int(pixels[i + c]) - int(expected[i + c])) > tolerance;
        // The counter moves only for pixels that differ, and from the sixth on they are not
        // printed. The position comes from the byte index: with width 4, i = 24 is pixel 6, at
        // column 2, row 1.
        if (differs && wrong++ < 5)
            ADD_FAILURE() << what << " pixel " << (i / 4) % size_t(width) << ", " << (i / 4) / size_t(width) << ": " << int(pixels[i]) << " "
                          << int(pixels[i + 1]) << " " << int(pixels[i + 2]) << " " << int(pixels[i + 3]) << " (want " << int(expected[i]) << " "
                          << int(expected[i + 1]) << " " << int(expected[i + 2]) << " " << int(expected[i + 3]) << ")";
    }
}
