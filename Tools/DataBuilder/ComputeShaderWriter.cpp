#include "Tools/DataBuilder/ComputeShaderWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
    // The GL shader levels of OpenGL ES 3.1 and 3.2 (the caps' context levels).
    constexpr int32_t kLevelES31 = 3;
    constexpr int32_t kLevelES32 = 5;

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
}

ComputeShader* NewComputeShader(const ComputeShaderDescription& description)
{
    ComputeShader* shader = CreateObjectFromCode<ComputeShader>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    shader->SetName(description.name.c_str());
    // Awoken at creation, it may have appended an empty variant for the running device.
    shader->GetVariants().clear();
    for (int32_t level : {kLevelES31, kLevelES32})
    {
        ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
        variant.targetRenderer = 11;
        variant.targetLevel = level;
        variant.resourcesResolved = false;
        for (const ComputeKernelDescription& kernelDescription : description.kernels)
        {
            ComputeShaderKernel& kernel = variant.kernels.emplace_back();
            kernel.name.Init(kernelDescription.name.c_str());
            AddResources(kernel.textures, kernelDescription.textures);
            AddResources(kernel.inBuffers, kernelDescription.inBuffers);
            AddResources(kernel.outBuffers, kernelDescription.outBuffers);
            AddResources(kernel.cbs, kernelDescription.constantBuffers);
            for (char c : kernelDescription.code)
                kernel.code.push_back(uint8_t(c));
        }
    }
    return shader;
}

bool AddComputeShaderAt(SerializedFileWriter& writer, const ComputeShaderDescription& description, int64_t localIdentifier)
{
    ComputeShader* shader = NewComputeShader(description);
    const bool added = writer.SetNextLocalIdentifier(localIdentifier) && writer.AddObject(*shader) == localIdentifier;
    Object::DestroyObject(shader);
    return added;
}
