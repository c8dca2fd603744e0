/*
 * Writes a textured quad into the device's dynamic buffer and draws it from there. Filling must
 * come first, since drawing names no chunk and relies on the one the buffer currently holds. The
 * vertex format is shared by all draws and looked up when one is made. Filling reports failure to
 * its caller, while drawing silently does nothing.
 */
#include "Runtime/Graphics/Mesh/ScreenQuad.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <cstring>

namespace ScreenQuadDetail
{
    StaticVertexFormat s_Format;

    // Registered on first use; resolved here too when graphics started without the player's
    // resolution (tools, tests) or after a shut-down cleared it.
    MeshVertexFormat* GetFormat()
    {
        // The initialiser of a local static runs once, so registration is not repeated when the
        // format has to be resolved again.
        static const bool s_Registered = RegisterStaticVertexFormat(s_Format, kScreenQuadChannelMask);
        (void)s_Registered;
        if (s_Format.format == nullptr)
            ResolveStaticVertexFormat(s_Format);
        return s_Format.format;
    }
}

bool FillScreenQuad(GfxDevice& device, bool flipV, const Rectf& uv)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || !vbo->GetChunk(sizeof(ScreenQuadVertex), 4, 6, kPrimitiveTriangles, &vertices, &indices) || vertices == nullptr || indices == nullptr)
        return false;
    // With y 0.5 and height 0.25, flipping gives v0 = 0.75 and v1 = 0.5.
    const float v0 = flipV ? uv.y + uv.height : uv.y;
    const float v1 = flipV ? uv.y : uv.y + uv.height;
    const ScreenQuadVertex quad[4] = {
        { 0.0f, 0.0f, 0.1f, uv.x, v0 },
        { 0.0f, 1.0f, 0.1f, uv.x, v1 },
        { 1.0f, 1.0f, 0.1f, uv.x + uv.width, v1 },
        { 1.0f, 0.0f, 0.1f, uv.x + uv.width, v0 },
    };
    // Both triangles share the diagonal 0-2 and wind the same way, so culling treats them alike.
    static const uint16_t kIndices[6] = { 0, 1, 2, 0, 2, 3 };
    std::memcpy(vertices, quad, sizeof(quad));
    std::memcpy(indices, kIndices, sizeof(kIndices));
    vbo->ReleaseChunk(4, 6);
    return true;
}

void DrawScreenQuad(GfxDevice& device)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    MeshVertexFormat* format = ScreenQuadDetail::GetFormat();
    if (vbo == nullptr || format == nullptr)
        return;
    vbo->DrawChunk(format->GetVertexDeclaration(device, kScreenQuadChannelMask));
}
