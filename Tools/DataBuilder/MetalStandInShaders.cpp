/*
 * Returns shader descriptions for exercising the Metal device. Three of the functions hand back
 * shipped descriptions as they are; the fourth takes the vertex colour description and puts a
 * tessellated Metal form in its first variant. TessellatedForm ties the entry names, vertex
 * channels and constant buffer layout to the Metal source text, and its caller then adds the
 * tessellation settings.
 */
#include "Tools/DataBuilder/MetalStandInShaders.h"

#include "Tools/DataBuilder/ShaderDescriptionParts.h"

using namespace ShaderDescriptionParts;

namespace
{
    // Metal Shading Language as a translator writes it; the stand-in scans the declarations
    // (functions, stage inputs, patches) and runs the functions as the CPU kernels of their names.
    const char* const kTessellatedSource =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct VGlobals { float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; };\n"
        "struct TessParams { uint patchCount; ushort controlPoints; };\n"
        "struct ControlPoint { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; };\n"
        "struct ControlPointOut { float4 POSITION0; float4 COLOR0; };\n"
        "kernel void patchKernel(device ControlPointOut* points [[buffer(24)]], device MTLTriangleTessellationFactorsHalf* factors [[buffer(25)]],\n"
        "    constant TessParams& params [[buffer(26)]],\n"
        "    uint id [[thread_position_in_grid]])\n"
        "{\n"
        "    if (id % params.controlPoints != 0 || id / params.controlPoints >= params.patchCount) return;\n"
        "    device MTLTriangleTessellationFactorsHalf& f = factors[id / params.controlPoints];\n"
        "    f.edgeTessellationFactor[0] = f.edgeTessellationFactor[1] = f.edgeTessellationFactor[2] = 4.0h;\n"
        "    f.insideTessellationFactor = 2.0h;\n"
        "}\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; };\n"
        "[[patch(triangle, 3)]] vertex Mtl_VertexOut trelm_tess_vertex_color_vert(patch_control_point<ControlPoint> patch [[stage_in]],\n"
        "    float3 uvw [[position_in_patch]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n"
        "    Mtl_VertexOut output;\n"
        "    float4 p = patch[0].POSITION0 * uvw.x + patch[1].POSITION0 * uvw.y + patch[2].POSITION0 * uvw.z;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * (g.trelm_ObjectToWorld * float4(p.xyz, 1.0));\n"
        "    output.COLOR0 = patch[0].COLOR0 * uvw.x + patch[1].COLOR0 * uvw.y + patch[2].COLOR0 * uvw.z;\n"
        "    return output;\n"
        "}\n"
        "struct Mtl_FragmentIn { float4 COLOR0 [[user(COLOR0)]]; };\n"
        "fragment half4 trelm_vertex_color_frag(Mtl_FragmentIn input [[stage_in]])\n"
        "{\n"
        "    return half4(input.COLOR0);\n"
        "}\n";

    // Bind target of vertex attribute 0. A channel's target is this plus its number, so the
    // position (0) goes to 13 and the colour (3) to 16, matching attribute(0) and attribute(3) in
    // ControlPoint.
    constexpr int32_t kFirstVertexTarget = 13;
    // MTLTessellationPartitionModeFractionalEven, MTLWindingCounterClockwise.
    constexpr uint32_t kPartitionFractionalEven = 3;
    constexpr uint32_t kWindingCounterClockwise = 1;

    // Adds no parameters; the caller appends the matrices, which must fit within size bytes.
    ConstantBuffer Buffer(const char* name, int32_t size)
    {
        ConstantBuffer buffer;
        buffer.m_Name = name;
        buffer.m_Size = size;
        return buffer;
    }

    ShaderMetalVariantDescription TessellatedForm()
    {
        ShaderMetalVariantDescription metal;
        // patchKernel runs once per control point and writes factors only for the first point of
        // each patch: with 3 points a patch, id 3 writes factors[1] while ids 4 and 5 return
        // early.
        metal.source = kTessellatedSource;
        metal.vertex.entry = MetalStandInShaders::kTessellatedVertex;
        metal.fragment.entry = MetalStandInShaders::kVertexColorFragment;
        metal.vertex.channels.push_back(ShaderBindChannel { kChannelVertex, kFirstVertexTarget + kChannelVertex });
        metal.vertex.channels.push_back(ShaderBindChannel { kChannelColor, kFirstVertexTarget + kChannelColor });
        // Two float4x4 of 64 bytes each, in the order VGlobals declares them: hence offsets 0 and
        // 64 and a size of 128.
        ConstantBuffer vertexGlobals = Buffer("VGlobals", 128);
        vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
        vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
        metal.vertex.constantBuffers.push_back(vertexGlobals);
        return metal;
    }
}

// The shipped shaders carry their Metal forms themselves (MetalShaderTexts.h).
ShaderDescription DescribeMetalUnlitTextureShader() { return DescribeUnlitTextureShader(); }
ShaderDescription DescribeMetalVertexColorShader() { return DescribeVertexColorShader(); }
ShaderDescription DescribeMetalTransparentVertexColorShader() { return DescribeTransparentVertexColorShader(); }

ShaderDescription DescribeMetalTessellatedVertexColorShader()
{
    ShaderDescription description = DescribeVertexColorShader();
    description.assetName = "Test-TessellatedVertexColor.shader";
    description.name = "Test/Tessellated Vertex Color";
    ShaderMetalVariantDescription metal = TessellatedForm();
    metal.tessellation.partitionMode = kPartitionFractionalEven;
    metal.tessellation.winding = kWindingCounterClockwise;
    metal.tessellation.maxFactor = 7; // the device makes it even
    // The patch kernel's text has 24, 25 and 26 written out for its points, factors and
    // parameters, so changing this constant means changing the text too.
    metal.tessellation.bufferIndex = MetalStandInShaders::kTessellationBufferIndex;
    // Replaces the Metal form of the first variant alone, and needs that subshader, pass and
    // variant to exist already.
    description.subShaders[0].passes[0].variants[0].metal = metal;
    return description;
}
