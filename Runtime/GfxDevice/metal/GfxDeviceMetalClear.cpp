// The drawn clear: inside an open render pass a clear is a full-target quad at the far end of
// the depth range, drawn by the built-in clear programs through immediate mode. Every state,
// program, matrix and constant block it changes is put back afterwards.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClearPrograms.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

// Draws a clear as one coloured quad. Ensure compiles both entry points from the source below on
// first use and describes their constants; ClearWithDraw then saves the state, draws and restores.
// It returns false before it changes any device state if a program or the dynamic VBO is missing,
// which leaves the clear to the caller. Blocks are saved before the clear programs are registered,
// and the quad is submitted before any state goes back. The two matrix arrays in VGlobals must
// match the offsets Ensure declares.
const char kMetalClearShaderSource[] =
    "#include <metal_stdlib>\n"
    "#include <metal_texture>\n"
    "using namespace metal;\n"
    "struct VGlobals_Type\n"
    "{\n"
    "    float4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
    "    float4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
    "};\n"
    "struct Mtl_VertexIn\n"
    "{\n"
    "    float4 POSITION0 [[ attribute(0) ]];\n"
    "    half4 COLOR0 [[ attribute(3) ]];\n"
    "};\n"
    "struct Mtl_VertexOut\n"
    "{\n"
    "    float4 mtl_Position [[ position ]];\n"
    "    half4 COLOR0 [[ user(COLOR0) ]];\n"
    "};\n"
    "vertex Mtl_VertexOut mtlClearVertexShader(\n"
    "    constant VGlobals_Type& VGlobals [[ buffer(0) ]],\n"
    "    Mtl_VertexIn input [[ stage_in ]])\n"
    "{\n"
    "    Mtl_VertexOut output;\n"
    "    float4 u_xlat0;\n"
    "    float4 u_xlat1;\n"
    "    u_xlat0 = input.POSITION0.yyyy * VGlobals.hlslcc_mtx4x4trelm_ObjectToWorld[1];\n"
    "    u_xlat0 = fma(VGlobals.hlslcc_mtx4x4trelm_ObjectToWorld[0], input.POSITION0.xxxx, u_xlat0);\n"
    "    u_xlat0 = fma(VGlobals.hlslcc_mtx4x4trelm_ObjectToWorld[2], input.POSITION0.zzzz, u_xlat0);\n"
    "    u_xlat0 = u_xlat0 + VGlobals.hlslcc_mtx4x4trelm_ObjectToWorld[3];\n"
    "    u_xlat1 = u_xlat0.yyyy * VGlobals.hlslcc_mtx4x4trelm_MatrixVP[1];\n"
    "    u_xlat1 = fma(VGlobals.hlslcc_mtx4x4trelm_MatrixVP[0], u_xlat0.xxxx, u_xlat1);\n"
    "    u_xlat1 = fma(VGlobals.hlslcc_mtx4x4trelm_MatrixVP[2], u_xlat0.zzzz, u_xlat1);\n"
    "    output.mtl_Position = fma(VGlobals.hlslcc_mtx4x4trelm_MatrixVP[3], u_xlat0.wwww, u_xlat1);\n"
    "    output.COLOR0 = input.COLOR0;\n"
    "    return output;\n"
    "}\n"
    "struct Mtl_FragmentOut\n"
    "{\n"
    "    half4 SV_Target0 [[ color(0) ]];\n"
    "};\n"
    "fragment Mtl_FragmentOut mtlClearFragmentShader(Mtl_VertexOut input [[ stage_in ]])\n"
    "{\n"
    "    Mtl_FragmentOut output;\n"
    "    output.SV_Target0 = input.COLOR0;\n"
    "    return output;\n"
    "}\n";

namespace
{
    // Gives back a compiled, labelled program or null; one that fails to compile is freed here, so
    // callers never hold a half-made one.
    GpuProgramMetal* BuildClearProgram(int kind, const char* entry)
    {
        GpuProgramMetal* program = TRELM_NEW(GpuProgramMetal, kMemGfxDevice)();
        if (program == nullptr)
            return nullptr;
        // sizeof counts the whole array with its terminating zero, hence the minus one. Were the
        // source a pointer, this would give the pointer's size.
        if (!program->CreateFromSource(kind, kMetalClearShaderSource, sizeof(kMetalClearShaderSource) - 1, entry))
        {
            TRELM_DELETE(program, kMemGfxDevice);
            return nullptr;
        }
        program->SetLabel(MetalClearPrograms::kLabel);
        return program;
    }
}

// ---------------------------------------------------------------- the clear programs

bool MetalClearPrograms::Ensure()
{
    // Only a built vertex program ends the work early, so after a failed compile the next call
    // tries again.
    if (vertex != nullptr)
        return true;
    vertex = BuildClearProgram(kMetalProgramVertex, kVertexEntry);
    // A retry for the vertex program can find the fragment program already built; replacing it
    // would leak the old one.
    if (fragment == nullptr)
        fragment = BuildClearProgram(kMetalProgramFragment, kFragmentEntry);
    if (vertexParameters.Get() == nullptr)
    {
        CreateGpuProgramParameters(vertexParameters);
        GpuProgramParameters& p = *vertexParameters.Get();
        // 128 bytes are two matrices of 16 floats, 64 bytes each: trelm_ObjectToWorld at 0 and
        // trelm_MatrixVP at 64, in the order of VGlobals, at the shader's buffer(0).
        const int buffer = p.AddConstantBuffer("VGlobals", 128, 0);
        p.AddValueParam("trelm_ObjectToWorld", 0, 0, kGpuValueFloat, 4, 4, buffer, kGpuValueMatrix, -1, nullptr);
        p.AddValueParam("trelm_MatrixVP", 64, 0, kGpuValueFloat, 4, 4, buffer, kGpuValueMatrix, -1, nullptr);
        p.Finalize();
        // The fragment program reads no constants, but its empty set is finalised too, so
        // ClearWithDraw has one to bind.
        CreateGpuProgramParameters(fragmentParameters);
        fragmentParameters.Get()->Finalize();
    }
    // True says nothing of the fragment program, which is why ClearWithDraw tests that one
    // separately.
    return vertex != nullptr;
}

void MetalClearPrograms::Release()
{
    if (vertex != nullptr)
        TRELM_DELETE(vertex, kMemGfxDevice);
    if (fragment != nullptr)
        TRELM_DELETE(fragment, kMemGfxDevice);
    // Nulled because Ensure takes a non-null pointer as a built program; after this it builds
    // afresh.
    vertex = fragment = nullptr;
    vertexParameters.Reset();
    fragmentParameters.Reset();
}

// ---------------------------------------------------------------- the drawn clear

bool GfxDeviceMetal::ClearWithDraw(uint32_t flags, const ColorRGBAf& color)
{
    // The quad goes through immediate mode, which needs the dynamic VBO (the mesh layer's).
    if (!m_ClearPrograms.Ensure() || m_ClearPrograms.fragment == nullptr || GetDynamicVBO() == nullptr)
        return false;
    // There is no early return from here to the end, so whatever is saved below is put back.
    MetalCommandState& c = GetCommandState();
    MetalBufferBindings& bindings = GetBufferBindings();

    // What the clear changes, to be put back.
    const DeviceBlendState* blend = static_cast<const DeviceBlendState*>(c.m_BlendState);
    const DeviceRasterState* raster = static_cast<const DeviceRasterState*>(c.m_RasterState);
    const DeviceDepthState* depth = static_cast<const DeviceDepthState*>(c.m_DepthState);
    const DeviceStencilState* stencil = static_cast<const DeviceStencilState*>(c.m_StencilState);
    const int stencilRef = c.m_StencilRef;
    GpuProgram* programs[6];
    const void* parameters[6];
    // Copied out by value, since the same arrays are overwritten below.
    std::memcpy(programs, c.m_Programs, sizeof(programs));
    std::memcpy(parameters, c.m_ProgramParams, sizeof(parameters));
    const bool wireframe = c.m_Wireframe;
    const Matrix4x4f world = GetWorldMatrix(), view = GetViewMatrix(), projection = GetProjectionMatrix();

    bindings.SaveBlocks();
    GpuProgram* clearPrograms[6] = {nullptr, m_ClearPrograms.vertex, m_ClearPrograms.fragment};
    const void* clearParameters[6] = {nullptr, m_ClearPrograms.vertexParameters.Get(), m_ClearPrograms.fragmentParameters.Get()};
    // Emptied first, so slots the clear does not name keep nothing of the caller's.
    std::memset(c.m_Programs, 0, sizeof(c.m_Programs));
    std::memset(c.m_ProgramParams, 0, sizeof(c.m_ProgramParams));
    SetShadersThreadable(clearPrograms, clearParameters, nullptr);

    // Colour 0 written only for a colour clear; the other targets never (the clear programs
    // write no colour there, and what a target would receive is undefined).
    GfxBlendState blendDesc;
    for (GfxRenderTargetBlendState& target : blendDesc.targets)
        target.writeMask = 0;
    blendDesc.targets[0].writeMask = (flags & 1) != 0 ? kColorWriteAll : 0;
    GfxDepthState depthDesc;
    depthDesc.depthWrite = (flags & 2) != 0;
    // Always passing lets the quad cover pixels nearer than the far plane; without the depth flag
    // the write stays off and the stored depth survives.
    depthDesc.depthFunc = kCompareAlways;
    GfxStencilState stencilDesc;
    stencilDesc.enabled = (flags & 4) != 0;
    stencilDesc.readMask = stencilDesc.writeMask = 0xFF;
    // Both faces get the same treatment, as culling is off and either may be the one that shows.
    stencilDesc.frontCompare = stencilDesc.backCompare = kCompareAlways;
    if (stencilDesc.enabled)
        stencilDesc.frontPass = stencilDesc.backPass = 1; // zero
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = CullMode::Off;
    rasterDesc.depthBias = 0;
    rasterDesc.slopeDepthBias = 0.0f;
    rasterDesc.depthClip = true;
    SetBlendState(CreateBlendState(blendDesc));
    SetDepthState(CreateDepthState(depthDesc));
    SetStencilState(CreateStencilState(stencilDesc), 0);
    SetRasterState(CreateRasterState(rasterDesc));
    // In wireframe only the quad's edges would be cleared.
    SetWireframe(false);

    // The unit square over the viewport, at the far plane of z -1 .. 100.
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    // The view (set after the projection, making the view-projection) resets the world too.
    SetProjectionMatrix(ortho);
    SetViewMatrix(Matrix4x4f::identity);
    // The mask names the channels each vertex carries: position, bit 0, and colour, bit 3, giving
    // 9.
    ImmediateBegin(kPrimitiveQuads, int(m_ClearPrograms.vertex->GetVertexInputMask()));
    ImmediateColor(color.r, color.g, color.b, color.a);
    // With near -1 and far 100, z -100 maps to (2 * 100 - 99) / 101 = 1, the far end of the
    // projected depth.
    ImmediateVertex(0.0f, 0.0f, -100.0f);
    ImmediateVertex(0.0f, 1.0f, -100.0f);
    ImmediateVertex(1.0f, 1.0f, -100.0f);
    ImmediateVertex(1.0f, 0.0f, -100.0f);
    ImmediateEnd();

    // The first programs registered again take the blocks they had.
    SetShadersThreadable(programs, parameters, nullptr);
    // Done after SetShadersThreadable, so that all six slots end exactly as saved, whatever that
    // call stored.
    std::memcpy(c.m_Programs, programs, sizeof(programs));
    std::memcpy(c.m_ProgramParams, parameters, sizeof(parameters));
    bindings.RestoreBlocks();
    SetBlendState(blend);
    SetDepthState(depth);
    SetStencilState(stencil, stencilRef);
    SetRasterState(raster);
    SetWireframe(wireframe);
    SetProjectionMatrix(projection);
    SetViewMatrix(view);
    // Last, because setting the view resets the world.
    SetWorldMatrix(world);
    return true;
}
