#include "Tools/DataBuilder/MetalStandInShaders.h"

#include "Tools/DataBuilder/ShaderDescriptionParts.h"

using namespace ShaderDescriptionParts;

namespace
{
    // Metal Shading Language as a translator writes it; the stand-in scans the declarations
    // (functions, stage inputs) and runs the functions as the CPU kernels of their names.
    const char* const kVertexColorSource =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct VGlobals { float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; };\n"
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; };\n"
        "vertex Mtl_VertexOut trelm_vertex_color_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n"
        "    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * (g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));\n"
        "    output.COLOR0 = input.COLOR0;\n"
        "    return output;\n"
        "}\n"
        "struct Mtl_FragmentIn { float4 COLOR0 [[user(COLOR0)]]; };\n"
        "fragment half4 trelm_vertex_color_frag(Mtl_FragmentIn input [[stage_in]])\n"
        "{\n"
        "    return half4(input.COLOR0);\n"
        "}\n";

    const char* const kTextureTintSource =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct VGlobals { float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; float4 _MainTex_ST; };\n"
        "struct FGlobals { float4 _Color; };\n"
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
        "vertex Mtl_VertexOut trelm_texture_tint_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n"
        "    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * (g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));\n"
        "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
        "    return output;\n"
        "}\n"
        "struct Mtl_FragmentIn { float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
        "fragment half4 trelm_texture_tint_frag(Mtl_FragmentIn input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
        "    texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])\n"
        "{\n"
        "    return _MainTex.sample(sampler_MainTex, input.TEXCOORD0) * half4(f._Color);\n"
        "}\n";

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

    constexpr int32_t kFirstVertexTarget = 13;
    // MTLTessellationPartitionModeFractionalEven, MTLWindingCounterClockwise.
    constexpr uint32_t kPartitionFractionalEven = 3;
    constexpr uint32_t kWindingCounterClockwise = 1;

    ConstantBuffer Buffer(const char* name, int32_t size)
    {
        ConstantBuffer buffer;
        buffer.m_Name = name;
        buffer.m_Size = size;
        return buffer;
    }

    ShaderMetalVariantDescription MetalForm(const char* source, const char* vertexEntry, const char* fragmentEntry, int32_t secondChannel, bool textured)
    {
        ShaderMetalVariantDescription metal;
        metal.source = source;
        metal.vertex.entry = vertexEntry;
        metal.fragment.entry = fragmentEntry;
        metal.vertex.channels.push_back(ShaderBindChannel { kChannelVertex, kFirstVertexTarget + 0 });
        metal.vertex.channels.push_back(ShaderBindChannel { secondChannel, kFirstVertexTarget + secondChannel });
        ConstantBuffer vertexGlobals = Buffer("VGlobals", textured ? 144 : 128);
        vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
        vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
        if (textured)
        {
            vertexGlobals.m_VectorParams.push_back(Vector("_MainTex_ST", 128));
            ConstantBuffer fragmentGlobals = Buffer("FGlobals", 16);
            fragmentGlobals.m_VectorParams.push_back(Vector("_Color", 0));
            metal.fragment.constantBuffers.push_back(fragmentGlobals);
            metal.fragment.textures.push_back(Texture2DParameter("_MainTex", 0));
        }
        metal.vertex.constantBuffers.push_back(vertexGlobals);
        return metal;
    }
}

ShaderDescription DescribeMetalUnlitTextureShader()
{
    ShaderDescription description = DescribeUnlitTextureShader();
    description.subShaders[0].passes[0].variants[0].metal =
        MetalForm(kTextureTintSource, MetalStandInShaders::kTextureTintVertex, MetalStandInShaders::kTextureTintFragment, kChannelTexCoord0, true);
    return description;
}

ShaderDescription DescribeMetalVertexColorShader()
{
    ShaderDescription description = DescribeVertexColorShader();
    description.subShaders[0].passes[0].variants[0].metal =
        MetalForm(kVertexColorSource, MetalStandInShaders::kVertexColorVertex, MetalStandInShaders::kVertexColorFragment, kChannelColor, false);
    return description;
}

ShaderDescription DescribeMetalTransparentVertexColorShader()
{
    ShaderDescription description = DescribeTransparentVertexColorShader();
    description.subShaders[0].passes[0].variants[0].metal =
        MetalForm(kVertexColorSource, MetalStandInShaders::kVertexColorVertex, MetalStandInShaders::kVertexColorFragment, kChannelColor, false);
    return description;
}

ShaderDescription DescribeMetalTessellatedVertexColorShader()
{
    ShaderDescription description = DescribeVertexColorShader();
    description.assetName = "Test-TessellatedVertexColor.shader";
    description.name = "Test/Tessellated Vertex Color";
    ShaderMetalVariantDescription metal =
        MetalForm(kTessellatedSource, MetalStandInShaders::kTessellatedVertex, MetalStandInShaders::kVertexColorFragment, kChannelColor, false);
    metal.tessellation.partitionMode = kPartitionFractionalEven;
    metal.tessellation.winding = kWindingCounterClockwise;
    metal.tessellation.maxFactor = 7; // the device makes it even
    metal.tessellation.bufferIndex = MetalStandInShaders::kTessellationBufferIndex;
    description.subShaders[0].passes[0].variants[0].metal = metal;
    return description;
}
