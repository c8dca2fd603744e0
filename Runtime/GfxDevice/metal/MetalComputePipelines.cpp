/*
 * Finds a compute pipeline by its key and creates it on a miss. Get hands a new key to
 * NewPipeline, which fills a descriptor and, for a kernel reading vertex data, lets NewStageInput
 * turn the vertex program's channels and the declaration into attributes and buffer layouts. The
 * result is stored with a reference to the function, nil included, so a later Get with the same
 * key ends at the map.
 */
#include "Runtime/GfxDevice/metal/MetalComputePipelines.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/Console.h"

namespace
{
    constexpr uint8_t kNoStream = 0xFF;

    // The vertex program's channels as the kernel's stage input: attributes at the program's
    // attribute indices, one layout per used stream stepped by the thread position.
    MTLStageInputOutputDescriptor* NewStageInput(const MetalComputePipelineKey& key)
    {
        MTLStageInputOutputDescriptor* stage = MetalNewObject<MTLStageInputOutputDescriptor>(kMetalStageInputOutputDescriptor);
        if (stage == nullptr)
            return nullptr;
        // Dereferenced unchecked: the caller asks for a stage input only when key.stageInput is
        // set.
        const GpuProgramMetal& program = *key.stageInput;
        bool used[kVertexStreamCount] = {};
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            const int attribute = program.GetAttributeIndex(channel);
            // Skips channels the program does not read and attribute indices outside 0 to 30, the
            // slots Metal has.
            if ((program.GetVertexInputMask() & (1u << channel)) == 0 || key.declaration == nullptr || attribute < 0 || attribute >= 31)
                continue;
            const VertexChannelDesc& desc = key.declaration->GetChannels().channels[channel];
            if (desc.stream >= kVertexStreamCount)
                continue;
            MTLAttributeDescriptor* described = stage->attributes()[size_t(attribute)];
            described->setFormat(MetalVertexFormatOfChannel(desc));
            described->setOffset(desc.offset);
            // Streams follow each other from the first buffer: with 3 as the first, stream 1 is
            // read from buffer 4.
            described->setBufferIndex(NSUInteger(key.firstStageInputBuffer) + desc.stream);
            used[desc.stream] = true;
        }
        for (int stream = 0; stream < 4; ++stream)
        {
            const uint8_t byte = key.strides[stream];
            const NSUInteger index = NSUInteger(key.firstStageInputBuffer) + NSUInteger(stream);
            if (byte == kNoStream || !used[stream] || index >= 31)
                continue;
            MTLBufferLayoutDescriptor* layout = stage->layouts()[index];
            // A stride byte of 12 gives stride 12, stepped once per thread in x, through the index
            // buffer if there is one. A byte of 0 means the same value for every thread: stride
            // 16, constant step, rate 0.
            layout->setStride(byte != 0 ? byte : 16);
            layout->setStepFunction(byte == 0 ? MTLStepFunctionConstant : key.indexType != 0 ? MTLStepFunctionThreadPositionInGridXIndexed : MTLStepFunctionThreadPositionInGridX);
            layout->setStepRate(byte != 0 ? 1 : 0);
        }
        if (key.indexType != 0)
        {
            stage->setIndexType(key.indexType == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16);
            // The index buffer sits just before vertex stream 0, so an indexed key needs a first
            // buffer of at least 1.
            stage->setIndexBufferIndex(NSUInteger(key.firstStageInputBuffer) - 1);
        }
        return stage;
    }

    MTLComputePipelineState* NewPipeline(const MetalComputePipelineKey& key)
    {
        MTLRef<MTLComputePipelineDescriptor> descriptor = MTLRef<MTLComputePipelineDescriptor>::Adopt(
            MetalNewObject<MTLComputePipelineDescriptor>(kMetalComputePipelineDescriptor));
        if (!descriptor || key.function == nullptr)
            return nullptr;
        descriptor->setComputeFunction(key.function);
        const GraphicsCapsMetal& metal = GetGraphicsCaps().metal;
        if (metal.hasFunctionLabels && !key.function->label().empty())
            descriptor->setLabel(key.function->label());
        // The temporary releases the creation reference at the end of this statement.
        if (key.stageInput != nullptr)
            descriptor->setStageInputDescriptor(MTLRef<MTLStageInputOutputDescriptor>::Adopt(NewStageInput(key)).get());
        NSError* error = nullptr;
        MTLDevice* device = GetMetalGlobals().device.get();
        // Without stage-input support the pipeline is made from the function alone, and the
        // descriptor's label and stage input have no effect.
        MTLComputePipelineState* pipeline = metal.hasStageInputCompute ? device->newComputePipelineStateWithDescriptor(descriptor.get(), &error)
                                                                       : device->newComputePipelineStateWithFunction(key.function, &error);
        if (error != nullptr)
        {
            printf_console("%s", ("Metal: Error creating compute pipeline state: " + error->localizedDescription() + "\n" + error->localizedFailureReason() + "\n").c_str());
            error->release();
        }
        return pipeline;
    }
}

MetalComputePipelines::MetalComputePipelines() = default;
MetalComputePipelines::~MetalComputePipelines() = default;

void MetalComputePipelines::Clear()
{
    m_Pipelines.clear();
}

MTLComputePipelineState* MetalComputePipelines::Get(const MetalComputePipelineKey& key)
{
    auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second.pipeline.get();
    MTLComputePipelineState* pipeline = NewPipeline(key);
    // The function gets an additional reference, while Adopt takes over the one from creation. The
    // caller receives a plain pointer that the map keeps alive until Remove or Clear.
    m_Pipelines.emplace(key, Entry{MTLRef<MTLFunction>(key.function), MTLRef<MTLComputePipelineState>::Adopt(pipeline)});
    return pipeline;
}

void MetalComputePipelines::Remove(const MTLComputePipelineState* pipeline)
{
    // Walks the whole map, as several keys can hold the same pipeline. A null argument matches
    // every failed entry.
    for (auto it = m_Pipelines.begin(); it != m_Pipelines.end();)
        it = it->second.pipeline.get() == pipeline ? m_Pipelines.erase(it) : std::next(it);
}
