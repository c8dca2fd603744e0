/*
 * Clears by drawing a unit square with a built-in shader, whose pass is picked by the low three
 * bits of the flags. DrawClearPass first makes sure that the device, shader and passes exist, then
 * swaps in its own matrices, applies the pass and draws from a temporary vertex buffer. The
 * device's previous matrices are put back at the end, also when the buffer could not be created.
 */
#include "Runtime/Shaders/ClearPass.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

namespace ClearPassDetail
{
    // One pass for each value of the three flag bits, 0 to 7.
    constexpr int kClearPassCount = 8;

    // The byte layout must agree with the channel offsets set up for the draw: the position at 0
    // and the color at 12, 16 bytes in all.
    struct Vertex
    {
        float x, y, z;
        uint8_t color[4];
    };

    // Clamping first keeps the result within a byte, and adding 0.5 rounds to nearest: 0.5 becomes
    // 128 and 1.0 becomes 255.
    uint8_t ToByte(float value)
    {
        return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    // Looked up by name each time: the resource manager keeps the loaded shader, and a shader
    // destroyed since is loaded again instead of being used.
    Shader* ClearShader()
    {
        return dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::GetTypeStatic(), "Internal-Clear.shader"));
    }
}

void DrawClearPass(uint32_t flags, const ColorRGBAf& color, float, int stencil, const ShaderPropertySheet* properties)
{
    namespace CPD = ClearPassDetail;
    if (!IsGfxDeviceValid())
        return;
    Shader* shader = CPD::ClearShader();
    if (shader == nullptr)
        return;
    shader->EnsureBuilt();
    ShaderImpl* impl = shader->GetShaderImpl();
    // Requiring the exact count keeps the masked pass index below in range. The early returns all
    // come before any matrix is changed, so they have nothing to restore.
    if (impl == nullptr || impl->subShaders.empty() || impl->subShaders[0]->passes.size() != size_t(CPD::kClearPassCount))
        return;
    GfxDevice& device = GetGfxDevice();
    // Drawing both eyes in one pass, the matrices set here become both eyes' too: the eyes' own
    // are saved and put back after the mono ones.
    const bool stereo = device.GetStereoMode() != 0;
    if (stereo)
        device.PushStereoMatrices();
    // Held as copies, since the device's own matrices are overwritten below.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    Matrix4x4f square;
    square.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(square);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    device.UpdateViewProjectionMatrix();

    ShaderPropertySheet sheet{kMemShader};
    if (properties != nullptr)
        sheet.CopyFrom(*properties);
    FastPropertyName stencilRef;
    stencilRef.Init("_StencilRef");
    // Set after the copy, so the stencil argument wins over a _StencilRef in the caller's
    // properties, and before the key is computed from the sheet.
    sheet.SetFloat(stencilRef.index, 0, float(stencil));
    ShaderPass* pass = impl->subShaders[0]->passes[flags & 7u];
    const ShaderPropertySheet* global = &GetDefaultPassContext().m_Properties;
    const int32_t key = int32_t(ComputeMaterialStateKey(impl->statePropertyList, &sheet, global));
    // The entry is added under the same key that ApplyPass receives next.
    pass->state.AddCacheEntry(key, &sheet, global);
    ShaderPassContext context;
    pass->ApplyPass(key, &sheet, context, shader, nullptr);

    const uint8_t rgba[4] = {CPD::ToByte(color.r), CPD::ToByte(color.g), CPD::ToByte(color.b), CPD::ToByte(color.a)};
    // Two triangles sharing the diagonal from (0, 0) to (1, 1) fill the 0 to 1 range of the
    // projection.
    const float corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    CPD::Vertex vertices[6];
    for (int i = 0; i < 6; ++i)
        vertices[i] = {corners[i][0], corners[i][1], -100.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    GfxBufferDesc desc;
    desc.size = sizeof(vertices);
    desc.target = kGfxBufferTargetVertex;
    desc.stride = sizeof(CPD::Vertex);
    if (GfxBuffer* buffer = device.CreateBuffer(desc))
    {
        device.UpdateBuffer(buffer, vertices, 0);
        VertexChannelsInfo channels = {};
        channels.channels[0] = {0, 0, 0, 3};
        channels.channels[3] = {0, 12, 2, 4};
        VertexStreamSource source;
        source.buffer = buffer;
        source.stride = sizeof(CPD::Vertex);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 6;
        device.DrawBuffers(nullptr, 2, &source, 1, &range, 1, device.GetVertexDeclaration(channels));
        device.DeleteBuffer(buffer);
    }
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    device.UpdateViewProjectionMatrix();
    // Tests the value read before the push, so push and pop stay paired.
    if (stereo)
        device.PopStereoMatrices();
}
