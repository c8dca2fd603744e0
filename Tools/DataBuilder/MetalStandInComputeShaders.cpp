/*
 * Builds a one-kernel compute shader description that holds the same doubling kernel twice, as
 * GLES text and as Metal text, with the binding and group size that go with them.
 */
#include "Tools/DataBuilder/MetalStandInComputeShaders.h"

namespace
{
    const char* const kDoubleIndexGLES = R"(#version 310 es
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer outData { uint values[]; };
void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 2u; }
)";

    const char* const kDoubleIndexMetal =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "kernel void computeMain(device uint* outData [[buffer(0)]], uint i [[thread_position_in_grid]])\n"
        "{\n"
        "    outData[i] = i * 2u;\n"
        "}\n";
}

ComputeShaderDescription DescribeMetalDoubleIndexComputeShader()
{
    ComputeShaderDescription description;
    description.name = "Test-DoubleIndex.compute";
    ComputeKernelDescription& kernel = description.kernels.emplace_back();
    kernel.name = "DoubleIndex";
    kernel.code = kDoubleIndexGLES;
    kernel.outBuffers.push_back({"outData", 0});
    kernel.metalCode = kDoubleIndexMetal;
    // Equals local_size_x in the GLES text. The Metal text names no group size, so it has to be
    // given here.
    kernel.metalThreadGroupSize[0] = 64;
    return description;
}
