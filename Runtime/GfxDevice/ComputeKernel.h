#pragma once
// What a compute shader and the device share about one kernel: the stored records of a kernel
// (its resources, built-in samplers, code and thread-group size) and of the constant buffers of
// a variant, which the device fills or refreshes from the compiled program
// (BindComputeProgramResources), and the resource arrays a dispatch hands to the device
// (UpdateComputeResources). The stored records' field walks are the shader's
// (Runtime/Shaders/ComputeShaderTransfer.cpp).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

#define TRELM_COMPUTE_RECORD(Name) \
    static const char* GetTypeString() { return #Name; } \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer);

typedef int32_t ComputeBufferID;

// Counter information of a storage buffer: the atomic-counter binding in the low 32 bits, the
// counter's byte offset in the device's shared counter buffer in the high 32 bits; either part
// negative: no counter.
constexpr uint64_t MakeComputeCounterInfo(int32_t binding, int32_t offset)
{
    return uint64_t(uint32_t(binding)) | (uint64_t(uint32_t(offset)) << 32);
}
constexpr uint64_t kComputeNoCounter = MakeComputeCounterInfo(-1, -1);

struct ComputeShaderResource
{
    FastPropertyName name;
    FastPropertyName generatedName;
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    int32_t texDimension = -1; // -1: any
    // Not stored: the device's binding data (a storage buffer's counter information).
    int32_t deviceData[2] = {-1, -1};

    uint64_t GetCounterInfo() const { return MakeComputeCounterInfo(deviceData[0], deviceData[1]); }
    void SetCounterInfo(int32_t binding, int32_t offset)
    {
        deviceData[0] = binding;
        deviceData[1] = offset;
    }

    TRELM_COMPUTE_RECORD(ComputeShaderResource)
};

struct ComputeShaderBuiltinSampler
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;

    TRELM_COMPUTE_RECORD(ComputeShaderBuiltinSampler)
};

struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0; // 1 and 4 signed, 5 unsigned integers, else float
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    TRELM_COMPUTE_RECORD(ComputeShaderParam)
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    dynamic_array<ComputeShaderParam> params;

    TRELM_COMPUTE_RECORD(ComputeShaderCB)
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    dynamic_array<ComputeShaderResource> cbs;
    dynamic_array<ComputeShaderResource> textures;
    dynamic_array<ComputeShaderBuiltinSampler> builtinSamplers;
    dynamic_array<ComputeShaderResource> inBuffers;
    dynamic_array<ComputeShaderResource> outBuffers;
    dynamic_array<uint8_t> code;
    uint32_t threadGroupSize[3] = {0, 0, 0};

    TRELM_COMPUTE_RECORD(ComputeShaderKernel)
};

// What BindComputeProgramResources fills: the kernel's lists, the variant's constant-buffer
// layouts and the kernel's loose uniforms (entries in the reflection's form: property id,
// location, array size, base type, rows, columns).
struct ComputeKernelBinding
{
    ComputeShaderKernel* kernel = nullptr;
    dynamic_array<ComputeShaderCB>* constantBuffers = nullptr;
    dynamic_array<GpuValueParameter>* uniforms = nullptr;
};

// The resources of one dispatch (UpdateComputeResources), four groups of parallel arrays.
// Output bind points with bit 31 set bind the texture (as an image on the low 31 bits); the
// others bind the buffer. Buffers are named by their ComputeBufferID.
struct ComputeResourceList
{
    int32_t textureCount = 0;
    const int32_t* textureBindPoints = nullptr;
    const int32_t* textureSamplerBindPoints = nullptr;
    const TextureID* textures = nullptr;
    const int32_t* textureDimensions = nullptr;

    int32_t samplerCount = 0;
    const uint32_t* samplers = nullptr;
    const int32_t* samplerBindPoints = nullptr;

    int32_t inBufferCount = 0;
    const int32_t* inBufferBindPoints = nullptr;
    const ComputeBufferID* inBuffers = nullptr;
    const uint64_t* inBufferCounters = nullptr;

    int32_t outCount = 0;
    const int32_t* outBindPoints = nullptr;
    const ComputeBufferID* outBuffers = nullptr;
    const TextureID* outTextures = nullptr;
    const uint8_t* outMipLevels = nullptr;
    const int32_t* outDimensions = nullptr;
    const uint64_t* outCounters = nullptr;
};
