#pragma once
// Compute shaders as the data builder writes them: a description (kernels with their GLSL ES
// 3.10 text and the names of what they read and write, the constant-buffer layouts) becomes a
// ComputeShader with one variant for renderer 11 at each of the levels of ES 3.1 and ES 3.2. The
// texts bind everything explicitly (layout(binding = n)), so the device's reflection finds the
// records' bind points; the variants are written unresolved and the device rebuilds the
// resource lists from the compiled programs (random-write targets stay those named here).
// A shader whose every kernel also has Metal text gets a variant for renderer 16 as well: each
// kernel's code is its library text (entry "computeMain") followed by its thread-group size, and
// its resources are resolved as named here (Metal programs carry no reflection).
// Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <utility>
#include <vector>

class ComputeShader;
class SerializedFileWriter;

struct ComputeKernelDescription
{
    core::string name;
    core::string code;
    // (property name, bind point)
    std::vector<std::pair<core::string, int32_t>> textures;
    std::vector<std::pair<core::string, int32_t>> inBuffers;
    std::vector<std::pair<core::string, int32_t>> outBuffers;
    std::vector<std::pair<core::string, int32_t>> constantBuffers;
    // Metal Shading Language text; empty: the kernel has no Metal form.
    core::string metalCode;
    uint32_t metalThreadGroupSize[3] = {1, 1, 1};
};

struct ComputeShaderDescription
{
    // The asset's name ("Internal-Skinning.compute").
    core::string name;
    std::vector<ComputeKernelDescription> kernels;
};

// A new ComputeShader object (not awoken); the caller destroys it.
ComputeShader* NewComputeShader(const ComputeShaderDescription& description);
// Adds the shader at the local identifier; false when the identifier is taken or not above the
// last one.
bool AddComputeShaderAt(SerializedFileWriter& writer, const ComputeShaderDescription& description, int64_t localIdentifier);

// The engine's two built-in compute shaders.
ComputeShaderDescription DescribeSkinningComputeShader();
ComputeShaderDescription DescribeBlendShapeComputeShader();
// Their local identifiers in "trelm default resources" (the built-in resource table's).
constexpr int64_t kSkinningComputeLocalIdentifier = 300;
constexpr int64_t kBlendShapeComputeLocalIdentifier = 301;
