/*
 * Builds a Metal render pipeline state from a packed key and the formats of its target set.
 * CreateRenderPipelineState fills one descriptor step by step: depth, stencil and sample count,
 * then the colour attachments with their blending, then both shader functions and the vertex
 * input, and last the tessellation settings, before the device gets it. The vertex input comes
 * from one of three describers, picked by the key: tessellated first, then declared, then
 * constant. Vertex formats and type sizes are asked of platform hooks and fall back to 0 without
 * them. A tessellated build also writes the strides it computes back to the vertex program.
 */
#include "Runtime/GfxDevice/metal/MetalPipelines.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/Logging/Console.h"

#include <algorithm>

namespace
{
    // Engine blend factors 0-10 as Metal's.
    constexpr MTLBlendFactor kBlendFactors[11] = {
        MTLBlendFactorZero, MTLBlendFactorOne, MTLBlendFactorDestinationColor, MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceColor,
        MTLBlendFactorDestinationAlpha, MTLBlendFactorOneMinusDestinationAlpha, MTLBlendFactorSourceAlphaSaturated,
        MTLBlendFactorOneMinusSourceAlpha,
    };
    // Bytes of one component of each engine vertex format.
    constexpr uint8_t kVertexFormatSizes[12] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

    // The engine orders its factors differently from Metal, so they go through the table instead
    // of a cast: 5 gives source alpha, 10 gives one minus source alpha. Numbers from 11 up become
    // zero, which keeps the index inside the table.
    MTLBlendFactor BlendFactor(uint8_t factor) { return factor < 11 ? kBlendFactors[factor] : MTLBlendFactorZero; }
    // Add, subtract, reverse subtract, min, max; the logic and advanced operations add.
    MTLBlendOperation BlendOperation(uint8_t operation) { return operation <= 4 ? MTLBlendOperation(operation) : MTLBlendOperationAdd; }

    // Looks the raw pixel format up in a fixed list. Each value here is also accepted by
    // CanRenderToMetalPixelFormat, which takes 53, 103, 123 and 125 as well: those can be drawn to
    // but not blended.
    bool AcceptsBlending(uint32_t format)
    {
        static constexpr uint32_t kBlendable[] = {10, 11, 20, 25, 30, 31, 40, 41, 42, 55, 60, 65, 70, 71, 80, 81, 90, 92, 93, 105, 110, 115, 552, 553, 554, 555};
        return std::find(std::begin(kBlendable), std::end(kBlendable), format) != std::end(kBlendable);
    }

    // True when blending would write the source unchanged: one times source plus zero times
    // destination, on all channels. The write mask has to be part of the test, because
    // AddColorAttachments sets a mask only for targets that are not opaque; a target with mask 7
    // would otherwise write all four channels.
    bool IsOpaque(const GfxRenderTargetBlendState& target)
    {
        return target.srcColor == kBlendOne && target.srcAlpha == kBlendOne && target.dstColor == kBlendZero && target.dstAlpha == kBlendZero
            && target.colorOp == 0 && target.alphaOp == 0 && target.writeMask == kColorWriteAll;
    }

    // Returns the size of a shader data type and, when format is given, its vertex format. Without
    // the platform hook both are 0, so a caller that divides by the size has to guard against
    // that.
    uint32_t DataTypeSize(MTLDataType type, MTLVertexFormat* format)
    {
        const auto size = GetGfxDeviceMetalPlatformHooks().dataTypeSize;
        if (size != nullptr)
            return size(type, format);
        if (format != nullptr)
            *format = 0;
        return 0;
    }

    MTLVertexFormat FormatForDataType(MTLDataType type)
    {
        const auto format = GetGfxDeviceMetalPlatformHooks().vertexFormatForDataType;
        return format != nullptr ? format(type) : 0;
    }

    // Describes at most eight colour targets. A slot with format 0 still gets its attachment,
    // without blending, so attachment indices stay equal to target indices.
    void AddColorAttachments(MTLRenderPipelineDescriptor& descriptor, const metal::PipeKey& key, const MetalTargetFormatKey& formats)
    {
        const GfxBlendState* blend = key.blend != nullptr ? MetalBlendDesc(key.blend) : nullptr;
        for (int i = 0; i < formats.colorCount && i < 8; ++i)
        {
            MTLRef<MTLRenderPipelineColorAttachmentDescriptor> attachment = MTLRef<MTLRenderPipelineColorAttachmentDescriptor>::Adopt(
                MetalNewObject<MTLRenderPipelineColorAttachmentDescriptor>(kMetalRenderPipelineColorAttachmentDescriptor));
            // When an attachment cannot be allocated, the remaining ones are left as the
            // descriptor had them and the build goes on.
            if (!attachment)
                return;
            const uint32_t format = formats.colorFormats[i];
            attachment->setPixelFormat(MTLPixelFormat(format));
            if (format != 0 && blend != nullptr)
            {
                // Without separate blending all targets share entry 0; with it, target i reads
                // entry i.
                const GfxRenderTargetBlendState& target = blend->targets[blend->separateMRTBlend ? i : 0];
                if (!IsOpaque(target))
                {
                    if (AcceptsBlending(format))
                    {
                        attachment->setBlendingEnabled(true);
                        attachment->setRgbBlendOperation(BlendOperation(target.colorOp));
                        attachment->setAlphaBlendOperation(BlendOperation(target.alphaOp));
                        attachment->setSourceRGBBlendFactor(BlendFactor(target.srcColor));
                        attachment->setSourceAlphaBlendFactor(BlendFactor(target.srcAlpha));
                        attachment->setDestinationRGBBlendFactor(BlendFactor(target.dstColor));
                        attachment->setDestinationAlphaBlendFactor(BlendFactor(target.dstAlpha));
                        attachment->setWriteMask(MTLColorWriteMask(target.writeMask));
                    }
                    else
                    {
                        // Only a message: blending stays off for this attachment and the pipeline
                        // is still built.
                        printf_console("Metal: Blending not supported for format %d\n", int(format));
                    }
                }
            }
            descriptor.colorAttachments().setObject(attachment.get(), size_t(i));
        }
    }

    // The control points of a patch from one buffer, the per-patch data from the next.
    void DescribeTessellationInput(MTLVertexDescriptor& vertex, const metal::PipeKey& key, MTLFunction& function)
    {
        // Index 0 gathers control point data, index 1 per-patch data. The largest member starts at
        // 1, so the rounding below never divides by zero, even for a group without attributes.
        uint32_t strides[2] = {}, largest[2] = {1, 1};
        for (const MTLAttribute& attribute : function.stageInputAttributes())
        {
            if (!attribute.isPatchControlPointData && !attribute.isPatchData)
                continue;
            const int group = attribute.isPatchControlPointData ? 0 : 1;
            MTLVertexFormat format = 0;
            // At least 1, since the size is also the divisor that aligns the offset.
            const uint32_t size = std::max<uint32_t>(DataTypeSize(attribute.attributeType, &format), 1);
            // Each member is aligned to its own size, in the order the function reports them.
            // After a 16-byte member, an 8-byte one lands at (16 + 7) / 8 * 8 = 16 and the group
            // then ends at 24.
            const uint32_t offset = (strides[group] + size - 1) / size * size;
            // Metal has 31 vertex attribute slots, 0 to 30. An attribute beyond them is not
            // described but still takes up its bytes in the stride.
            if (attribute.attributeIndex < 31)
            {
                MTLVertexAttributeDescriptor* described = vertex.attributes()[attribute.attributeIndex];
                described->setFormat(format);
                described->setOffset(offset);
                described->setBufferIndex(NSUInteger(key.firstVertexBuffer) + NSUInteger(group));
            }
            strides[group] = offset + size;
            largest[group] = std::max(largest[group], size);
        }
        const MTLVertexStepFunction steps[2] = {MTLVertexStepFunctionPerPatchControlPoint, MTLVertexStepFunctionPerPatch};
        for (int group = 0; group < 2; ++group)
        {
            // The stride is rounded up to the largest member so that consecutive elements stay
            // aligned: 24 bytes with a 16-byte member become 32. An empty group stays at 0 and
            // gets no layout.
            strides[group] = (strides[group] + largest[group] - 1) / largest[group] * largest[group];
            const NSUInteger index = NSUInteger(key.firstVertexBuffer) + NSUInteger(group);
            if (strides[group] != 0 && index < 31)
            {
                MTLVertexBufferLayoutDescriptor* layout = vertex.layouts()[index];
                layout->setStride(strides[group]);
                layout->setStepFunction(steps[group]);
                layout->setStepRate(1);
            }
        }
        // The program is told both strides, 0 for an empty group. This happens only while a
        // pipeline is being built, so they reflect the latest build.
        key.vertexProgram->SetTessellationStrides(strides[0], strides[1]);
    }

    // Turns the declaration's channels into attributes and the key's stride bytes into buffer
    // layouts. Stream n is read from Metal buffer firstVertexBuffer + n in both halves, and the
    // two sums must stay the same.
    void DescribeDeclaredInput(MTLVertexDescriptor& vertex, const metal::PipeKey& key)
    {
        const VertexChannelsInfo& channels = key.declaration->GetChannels();
        const GpuProgramMetal& program = *key.vertexProgram;
        uint8_t computed[kVertexStreamCount] = {};
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            const VertexChannelDesc& desc = channels.channels[channel];
            if (!channels.IsPresent(channel) || desc.stream >= kVertexStreamCount)
                continue;
            const uint8_t size = desc.format < 12 ? kVertexFormatSizes[desc.format] : 0;
            // Tracks how far the channels of a stream reach, for use when its stride byte is 0. It
            // comes before the shader check below, so channels the program ignores count too. Only
            // the low four bits of the dimension are the component count: four 1-byte components
            // at offset 12 reach 16.
            computed[desc.stream] = std::max<uint8_t>(computed[desc.stream], uint8_t(desc.offset + size * (desc.dimension & 0xF)));
            const int attribute = program.GetAttributeIndex(channel);
            // Skips channels the program does not read and those without an attribute slot from 0
            // to 30.
            if ((program.GetVertexInputMask() & (1u << channel)) == 0 || attribute < 0 || attribute >= 31)
                continue;
            MTLVertexAttributeDescriptor* described = vertex.attributes()[size_t(attribute)];
            described->setFormat(MetalVertexFormatOfChannel(desc));
            described->setOffset(desc.offset);
            described->setBufferIndex(NSUInteger(key.firstVertexBuffer) + desc.stream);
        }
        for (int stream = 0; stream < kVertexStreamCount; ++stream)
        {
            // The byte decides between three cases: 0xFF means no layout, 0 a constant element as
            // wide as the channels reach, and anything else is the stride itself.
            const uint8_t byte = key.strides[stream];
            const uint32_t stride = byte != 0 ? byte : computed[stream];
            const NSUInteger index = NSUInteger(key.firstVertexBuffer) + NSUInteger(stream);
            // A stride of 0 is left only for a constant stream that no channel uses.
            if (byte == metal::kPipeNoStream || stride == 0 || index >= 31)
                continue;
            MTLVertexBufferLayoutDescriptor* layout = vertex.layouts()[index];
            layout->setStride(stride);
            layout->setStepFunction(byte != 0 ? MTLVertexStepFunctionPerVertex : MTLVertexStepFunctionConstant);
            // Metal demands a step rate of 0 with the constant step function, so the two have to
            // change together.
            layout->setStepRate(byte != 0 ? 1 : 0);
        }
    }

    // Without a declaration every attribute reads one constant 16-byte element of buffer 0.
    void DescribeConstantInput(MTLVertexDescriptor& vertex, MTLFunction& function)
    {
        // Buffer 0 gets a layout only if some attribute reads from it.
        bool any = false;
        for (const MTLVertexAttribute& attribute : function.vertexAttributes())
        {
            if (attribute.attributeIndex >= 31)
                continue;
            MTLVertexAttributeDescriptor* described = vertex.attributes()[attribute.attributeIndex];
            described->setFormat(FormatForDataType(attribute.attributeType));
            described->setOffset(0);
            described->setBufferIndex(0);
            any = true;
        }
        if (!any)
            return;
        MTLVertexBufferLayoutDescriptor* layout = vertex.layouts()[0];
        // With the constant step function each vertex fetches the same element, and 16 bytes hold
        // up to four 32-bit components.
        layout->setStride(16);
        layout->setStepRate(0);
        layout->setStepFunction(MTLVertexStepFunctionConstant);
    }
}

MTLVertexFormat MetalVertexFormatOfChannel(const VertexChannelDesc& channel)
{
    // The hooks are read on each call, so a table installed later applies to the pipelines built
    // after it.
    const auto format = GetGfxDeviceMetalPlatformHooks().vertexFormatForChannel;
    return format != nullptr ? format(channel) : 0;
}

MTLRenderPipelineState* CreateRenderPipelineState(const metal::PipeKey& key, const MetalTargetFormatKey& formats)
{
    // A key lacking either program yields null without a message, before anything is allocated.
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return nullptr;
    MTLRef<MTLRenderPipelineDescriptor> descriptor = MTLRef<MTLRenderPipelineDescriptor>::Adopt(
        MetalNewObject<MTLRenderPipelineDescriptor>(kMetalRenderPipelineDescriptor));
    if (!descriptor)
        return nullptr;
    descriptor->setDepthAttachmentPixelFormat(MTLPixelFormat(formats.depthFormat));
    // In Metal a combined depth and stencil format has to be named for both attachments; a
    // depth-only format leaves the stencil one invalid.
    descriptor->setStencilAttachmentPixelFormat(MetalPixelFormatCarriesStencil(formats.depthFormat) ? MTLPixelFormat(formats.depthFormat) : MTLPixelFormatInvalid);
    // A sample count of 0 is taken as 1.
    descriptor->setSampleCount(std::max<NSUInteger>(formats.sampleCount, 1));
    const GfxBlendState* blend = key.blend != nullptr ? MetalBlendDesc(key.blend) : nullptr;
    // Alpha to coverage turns alpha into a sample mask, so it is enabled only from two samples up,
    // even if the blend state asks for it.
    descriptor->setAlphaToCoverageEnabled(formats.sampleCount >= 2 && blend != nullptr && blend->alphaToMask);
    AddColorAttachments(*descriptor, key, formats);

    // The vertex function takes the identity remap; the key's output remap selects a variant of
    // the fragment function only.
    MTLFunction* vertexFunction = key.vertexProgram->GetFunction(kMetalIdentityRemap);
    MTLFunction* fragmentFunction = key.fragmentProgram->GetFunction(key.outputRemap);
    descriptor->setVertexFunction(vertexFunction);
    descriptor->setFragmentFunction(fragmentFunction);
    if (!key.fragmentProgram->GetLabel().empty())
        descriptor->setLabel(key.fragmentProgram->GetLabel());

    MTLRef<MTLVertexDescriptor> vertex = MTLRef<MTLVertexDescriptor>::Adopt(MetalNewObject<MTLVertexDescriptor>(kMetalVertexDescriptor));
    if (vertex && vertexFunction != nullptr)
    {
        // The tessellated flag wins over a declaration, which is then ignored: the layout follows
        // the function's own stage inputs.
        if ((key.flags & metal::kPipeTessellated) != 0)
            DescribeTessellationInput(*vertex, key, *vertexFunction);
        else if (key.declaration != nullptr)
            DescribeDeclaredInput(*vertex, key);
        else
            DescribeConstantInput(*vertex, *vertexFunction);
    }
    descriptor->setVertexDescriptor(vertex.get());
    if ((key.flags & metal::kPipeTessellated) != 0)
    {
        const GpuProgramMetal& program = *key.vertexProgram;
        descriptor->setTessellationPartitionMode(program.GetTessPartitionMode());
        // Limited to 16 whatever the program asks for; a program with 64 gets 16.
        descriptor->setMaxTessellationFactor(std::min<NSUInteger>(program.GetMaxTessFactor(), 16));
        descriptor->setTessellationFactorScaleEnabled(false);
        descriptor->setTessellationFactorFormat(0);
        descriptor->setTessellationControlPointIndexType(0);
        descriptor->setTessellationFactorStepFunction(uint32_t(program.GetTessFactorStepFunction()));
        descriptor->setTessellationOutputWindingOrder(MTLWinding(program.GetTessWinding()));
    }

    NSError* error = nullptr;
    MTLRenderPipelineState* pipeline = GetMetalGlobals().device->newRenderPipelineStateWithDescriptor(descriptor.get(), &error);
    if (error != nullptr)
    {
        // The message names the vertex program, while the pipeline's own label comes from the
        // fragment program.
        printf_console("Metal: Error creating pipeline state (%s): %s\n%s", key.vertexProgram->GetLabel().c_str(), error->localizedDescription().c_str(),
            error->localizedFailureReason().c_str());
        error->release();
    }
    return pipeline;
}
