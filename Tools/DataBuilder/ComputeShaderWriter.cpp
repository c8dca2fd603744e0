/*
 * Turns a compute shader description into a ComputeShader object and, if asked, adds that object
 * to a serialized file at a chosen identifier. NewComputeShader empties the variant list, then
 * fills it through AddVariant: the same GLSL text for both GLES levels, and Metal code only when
 * every kernel has it. AddVariant copies names, bind points and code bytes kernel by kernel, so
 * the kernel order in each variant is that of the description. AddComputeShaderAt builds such an
 * object, hands it to the writer and destroys it again.
 */
#include "Tools/DataBuilder/ComputeShaderWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
    // The GL shader levels of OpenGL ES 3.1 and 3.2 (the caps' context levels).
    constexpr int32_t kLevelES31 = 3;
    constexpr int32_t kLevelES32 = 5;
    constexpr int32_t kRendererGLES = 11;
    constexpr int32_t kRendererMetal = 16;

    void AddResources(dynamic_array<ComputeShaderResource>& list, const std::vector<std::pair<core::string, int32_t>>& names)
    {
        for (const auto& [name, bindPoint] : names)
        {
            ComputeShaderResource resource;
            resource.name.Init(name.c_str());
            resource.generatedName.Init(name.c_str());
            resource.bindPoint = bindPoint;
            list.push_back(resource);
        }
    }

    bool EveryKernelHasMetalCode(const ComputeShaderDescription& description)
    {
        for (const ComputeKernelDescription& kernel : description.kernels)
            if (kernel.metalCode.empty())
                return false;
        // Without kernels the loop finds nothing missing, so this test keeps an empty description
        // from getting a Metal variant.
        return !description.kernels.empty();
    }

    // The library text, then the thread-group size as three little-endian words.
    void AppendMetalCode(dynamic_array<uint8_t>& code, const ComputeKernelDescription& kernel)
    {
        for (char c : kernel.metalCode)
            code.push_back(uint8_t(c));
        // Lowest byte first, whatever the host's byte order: 64 becomes 40 00 00 00 in hex, 256
        // becomes 00 01 00 00. The three words take 12 bytes, so the text ends 12 bytes before the
        // end of the code.
        for (uint32_t size : kernel.metalThreadGroupSize)
            for (int i = 0; i < 4; ++i)
                code.push_back(uint8_t(size >> (8 * i)));
    }

    void AddVariant(ComputeShader& shader, const ComputeShaderDescription& description, int32_t renderer, int32_t level)
    {
        ComputeShaderVariant& variant = shader.GetVariants().emplace_back();
        variant.targetRenderer = renderer;
        variant.targetLevel = level;
        variant.resourcesResolved = renderer == kRendererMetal;
        for (const ComputeKernelDescription& kernelDescription : description.kernels)
        {
            ComputeShaderKernel& kernel = variant.kernels.emplace_back();
            kernel.name.Init(kernelDescription.name.c_str());
            AddResources(kernel.textures, kernelDescription.textures);
            AddResources(kernel.inBuffers, kernelDescription.inBuffers);
            AddResources(kernel.outBuffers, kernelDescription.outBuffers);
            AddResources(kernel.cbs, kernelDescription.constantBuffers);
            if (renderer == kRendererMetal)
                AppendMetalCode(kernel.code, kernelDescription);
            else
                for (char c : kernelDescription.code)
                    kernel.code.push_back(uint8_t(c));
        }
    }
}

ComputeShader* NewComputeShader(const ComputeShaderDescription& description)
{
    ComputeShader* shader = CreateObjectFromCode<ComputeShader>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    shader->SetName(description.name.c_str());
    // Awoken at creation, it may have appended an empty variant for the running device.
    shader->GetVariants().clear();
    for (int32_t level : {kLevelES31, kLevelES32})
        AddVariant(*shader, description, kRendererGLES, level);
    if (EveryKernelHasMetalCode(description))
        AddVariant(*shader, description, kRendererMetal, 0);
    return shader;
}

bool AddComputeShaderAt(SerializedFileWriter& writer, const ComputeShaderDescription& description, int64_t localIdentifier)
{
    ComputeShader* shader = NewComputeShader(description);
    // When the writer refuses the identifier, AddObject is not called. The shader is destroyed
    // below in either case, as NewComputeShader leaves that to its caller.
    const bool added = writer.SetNextLocalIdentifier(localIdentifier) && writer.AddObject(*shader) == localIdentifier;
    Object::DestroyObject(shader);
    return added;
}
