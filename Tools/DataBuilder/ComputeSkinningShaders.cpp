// The engine's built-in compute shaders: "Internal-Skinning.compute" (sixteen kernels: for each
// bone kind, 255 (read as four bones), one, two and four bones, the positions alone, with
// normals, with tangents, with both) and "Internal-BlendShape.compute" (positions; with normals;
// with normals and tangents).
//
// Vertex records are tightly packed floats: position (3), then normal (3) and tangent (4) when
// the kernel has them. Skin records per vertex: four bones, 4 weights then 4 indices; two bones,
// 2 weights then 2 indices; one bone, its index. Bone matrices are column-major 4x4 floats.
// A blend-shape record: the vertex index, then the position, normal and tangent deltas (3 each).

#include "Tools/DataBuilder/ComputeShaderWriter.h"

#include <string>

namespace
{
    // Work comes in whole groups of 64, so 65 vertices take 128 invocations and those past
    // g_VertCount must return. Offsets count array elements: with STRIDE 10 vertex 3 starts at
    // float 30, and its four-bone skin record at word 24. Weights share the uint array with the
    // indices and are read as float bits. Normals and tangents use the 3x3 part of the blended
    // matrix, so translation does not touch them, and are normalized again. The tangent's fourth
    // float is copied because the output is a separate buffer.
    const char* const kSkinningBody = R"(
layout(local_size_x = 64) in;
layout(std430, binding = 0) readonly buffer inMatrices { mat4 bones[]; };
layout(std430, binding = 1) readonly buffer inVertices { float source[]; };
layout(std430, binding = 2) readonly buffer inSkin { uint skin[]; };
layout(std430, binding = 3) writeonly buffer outVertices { float target[]; };
uniform uint g_VertCount;

vec3 Load3(uint at) { return vec3(source[at], source[at + 1u], source[at + 2u]); }
void Store3(uint at, vec3 v) { target[at] = v.x; target[at + 1u] = v.y; target[at + 2u] = v.z; }

mat4 Blend(uint vertex)
{
#if BONES == 1
    return bones[skin[vertex]];
#elif BONES == 2
    uint at = vertex * 4u;
    return bones[skin[at + 2u]] * uintBitsToFloat(skin[at]) + bones[skin[at + 3u]] * uintBitsToFloat(skin[at + 1u]);
#else
    uint at = vertex * 8u;
    return bones[skin[at + 4u]] * uintBitsToFloat(skin[at]) + bones[skin[at + 5u]] * uintBitsToFloat(skin[at + 1u])
         + bones[skin[at + 6u]] * uintBitsToFloat(skin[at + 2u]) + bones[skin[at + 7u]] * uintBitsToFloat(skin[at + 3u]);
#endif
}

void main()
{
    uint vertex = gl_GlobalInvocationID.x;
    if (vertex >= g_VertCount)
        return;
    uint at = vertex * STRIDE;
    mat4 m = Blend(vertex);
    Store3(at, (m * vec4(Load3(at), 1.0)).xyz);
#if NORMALS
    Store3(at + 3u, normalize(mat3(m) * Load3(at + 3u)));
#endif
#if TANGENTS
    uint t = at + (NORMALS == 1 ? 6u : 3u);
    Store3(t, normalize(mat3(m) * Load3(t)));
    target[t + 3u] = source[t + 3u];
#endif
}
)";

    // Invocations run over shape records, not mesh vertices: g_FirstVert picks the first record
    // and g_VertCount counts records. A record has ten words whatever the kernel uses, so the
    // position-only kernel steps over the last six. The mesh is changed in place by a plain read,
    // add and write, so the records of one dispatch must name different vertices. Normals and
    // tangents are not normalized here.
    const char* const kBlendShapeBody = R"(
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer inOutMeshVertices { float mesh[]; };
layout(std430, binding = 1) readonly buffer inBlendShapeVertices { uint shape[]; };
uniform uint g_FirstVert;
uniform uint g_VertCount;
uniform float g_Weight;

vec3 Delta(uint at) { return vec3(uintBitsToFloat(shape[at]), uintBitsToFloat(shape[at + 1u]), uintBitsToFloat(shape[at + 2u])); }
void Add3(uint at, vec3 d) { mesh[at] += d.x; mesh[at + 1u] += d.y; mesh[at + 2u] += d.z; }

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i >= g_VertCount)
        return;
    uint record = (g_FirstVert + i) * 10u;
    uint at = shape[record] * STRIDE;
    Add3(at, Delta(record + 1u) * g_Weight);
#if NORMALS
    Add3(at + 3u, Delta(record + 4u) * g_Weight);
#endif
#if TANGENTS
    Add3(at + 6u, Delta(record + 7u) * g_Weight);
#endif
}
)";

    core::string KernelText(int bones, bool normals, bool tangents, const char* body)
    {
        // Floats per vertex: 3, 6, 7 or 10. The vertex buffers bound to the kernel must be packed
        // the same way.
        const int stride = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
        // GLSL ES wants the #version line before anything else, and the defines must come before
        // the body that tests them.
        std::string text = "#version 310 es\n";
        text += "#define BONES " + std::to_string(bones) + "\n";
        text += "#define NORMALS " + std::string(normals ? "1" : "0") + "\n";
        text += "#define TANGENTS " + std::string(tangents ? "1" : "0") + "\n";
        // The u suffix is needed because GLSL ES does not convert int to uint by itself, and the
        // bodies multiply STRIDE by a uint.
        text += "#define STRIDE " + std::to_string(stride) + "u\n";
        text += body;
        return core::string(text.c_str());
    }
}

ComputeShaderDescription DescribeSkinningComputeShader()
{
    ComputeShaderDescription description;
    description.name = "Internal-Skinning.compute";
    const char* const kindNames[4] = {"Variable", "One", "Two", "Four"};
    const int kindBones[4] = {4, 1, 2, 4};
    const char* const channelNames[4] = {"Pos", "PosNormal", "PosTangent", "PosNormalTangent"};
    // A kernel's index is kind * 4 + channels, where bit 0 of channels adds normals and bit 1 adds
    // tangents: index 11 is mainTwoBonePosNormalTangent with stride 10, index 2 is
    // mainVariableBonePosTangent with stride 7.
    for (int kind = 0; kind < 4; ++kind)
        for (int channels = 0; channels < 4; ++channels)
        {
            ComputeKernelDescription& kernel = description.kernels.emplace_back();
            kernel.name = (std::string("main") + kindNames[kind] + "Bone" + channelNames[channels]).c_str();
            kernel.code = KernelText(kindBones[kind], (channels & 1) != 0, (channels & 2) != 0, kSkinningBody);
            // These numbers repeat the binding values in kSkinningBody, so the two must be changed
            // together.
            kernel.inBuffers = {{"inMatrices", 0}, {"inVertices", 1}, {"inSkin", 2}};
            kernel.outBuffers = {{"outVertices", 3}};
        }
    return description;
}

ComputeShaderDescription DescribeBlendShapeComputeShader()
{
    ComputeShaderDescription description;
    description.name = "Internal-BlendShape.compute";
    const char* const names[3] = {"mainPos", "mainPosNormal", "mainPosNormalTangent"};
    for (int kernelIndex = 0; kernelIndex < 3; ++kernelIndex)
    {
        ComputeKernelDescription& kernel = description.kernels.emplace_back();
        kernel.name = names[kernelIndex];
        // BONES is 0 because the blend-shape body does not read it. Tangents come only together
        // with normals, which is why that body can use the fixed offset 6 for them.
        kernel.code = KernelText(0, kernelIndex >= 1, kernelIndex == 2, kBlendShapeBody);
        kernel.inBuffers = {{"inBlendShapeVertices", 1}};
        kernel.outBuffers = {{"inOutMeshVertices", 0}};
    }
    return description;
}
