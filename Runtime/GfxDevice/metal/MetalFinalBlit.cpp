/*
 * Draws one texture into another in two steps that must run in order. PrepareFinalBlit makes the
 * functions and the quad once, builds a pipeline when the pixel format changes, and stores the
 * target. FinalBlit reads that stored target and pipeline, ends the device's running pass, and
 * draws in a pass of its own. FinalBlitTextureId finds the texture of an id and takes the same
 * path with slice and level 0. The blits return nothing, so a call that lacks something it needs
 * just draws nothing.
 */
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/Console.h"

#include <cstdint>

// PrepareFinalBlit looks both functions up by name, and attribute 0 must match the vertex
// descriptor it fills in. The position goes out as clip coordinates without a matrix, so the
// viewport alone decides where the quad lands.
const char kMetalFinalBlitShaderSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct BlitIn { float4 in_pos [[attribute(0)]]; };\n"
    "struct BlitOut { float4 position [[position]]; float2 uv; };\n"
    "vertex BlitOut vprog(BlitIn in [[stage_in]])\n"
    "{\n"
    "    BlitOut o;\n"
    "    o.position = float4(in.in_pos.xy, 0.0, 1.0);\n"
    "    o.uv = in.in_pos.zw;\n"
    "    return o;\n"
    "}\n"
    "constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);\n"
    "fragment half4 fshader(BlitOut in [[stage_in]], texture2d<half> tex [[texture(0)]])\n"
    "{\n"
    "    return tex.sample(blit_tex_sampler, in.uv);\n"
    "}\n";

namespace
{
    // (x, y, u, v): top left, bottom left, bottom right, top right.
    const float kQuad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
    // The triangles share the diagonal from top left to bottom right. In kQuad v is 0 where y is
    // 1, because Metal's clip space points up while its texture rows run down.
    const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
    static_assert(sizeof(kQuad) == MetalFinalBlit::kQuadVertexBytes && sizeof(kQuadIndices) == MetalFinalBlit::kQuadIndexBytes, "the quad's buffers");

    // The types of which one slice can be viewed as a plain 2-D texture; for a cube the slice is a
    // face.
    bool ViewableSource(MTLTextureType type) { return type == MTLTextureType2D || type == MTLTextureType2DArray || type == MTLTextureTypeCube; }
}

RectInt MetalFinalBlitFitRect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return RectInt{0, 0, 0, 0};
    // Widened to 64 bits because the products of two sizes can exceed an int.
    const int64_t sw = sourceWidth, sh = sourceHeight, tw = targetWidth, th = targetHeight;
    int64_t width = tw, height = th;
    // Compares the aspects by cross-multiplying, without fractions. For 16 x 9 into 100 x 50, 16 *
    // 50 = 800 is less than 9 * 100 = 900, so the height stays 50, the width becomes 800 / 9 = 88
    // and x is (100 - 88) / 2 = 6. Equal aspects take the other branch and fill the target.
    if (sw * th < sh * tw)
        width = sw * th / sh;
    else
        height = sh * tw / sw;
    return RectInt{int32_t((tw - width) / 2), int32_t((th - height) / 2), int32_t(width), int32_t(height)};
}

bool MetalFinalBlit::PrepareFinalBlit(MTLTexture* target)
{
    MTLDevice* device = GetMetalGlobals().device.get();
    if (device == nullptr || target == nullptr)
        return false;
    if (!functionsMade)
    {
        // The built-in text compiles the same every time: a failure is printed once, not per frame.
        functionsMade = true;
        // The length leaves out the literal's terminating zero.
        MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(CompileMetalLibrary(kMetalFinalBlitShaderSource, sizeof(kMetalFinalBlitShaderSource) - 1, kMetalIdentityRemap));
        if (!library)
            return false;
        vertexFunction = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("vprog"));
        fragmentFunction = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("fshader"));
        // Resource options 16 (managed) under the buffer mask: the managed bit does not exist here.
        const MTLResourceOptions options = MTLResourceOptions(16u & GetMetalGlobals().bufferOptionMask & ~0x10u);
        quadVertices = MTLRef<MTLBuffer>::Adopt(device->newBufferWithBytes(kQuad, sizeof(kQuad), options));
        quadIndices = MTLRef<MTLBuffer>::Adopt(device->newBufferWithBytes(kQuadIndices, sizeof(kQuadIndices), options));
        vertexDescriptor = MTLRef<MTLVertexDescriptor>::Adopt(MetalNewObject<MTLVertexDescriptor>(kMetalVertexDescriptor));
        if (vertexDescriptor)
        {
            MTLVertexAttributeDescriptor* position = vertexDescriptor->attributes()[0];
            position->setFormat(31); // float4
            position->setOffset(0);
            position->setBufferIndex(0);
            MTLVertexBufferLayoutDescriptor* layout = vertexDescriptor->layouts()[0];
            // Four floats of 4 bytes a corner, so the 64 bytes of kQuad hold four vertices.
            layout->setStride(16);
            layout->setStepFunction(MTLVertexStepFunctionPerVertex);
            layout->setStepRate(1);
        }
    }
    // Also catches the calls after a failed compile, which skip the block above because
    // functionsMade is already set. They return before the target is stored.
    if (!vertexFunction)
        return false;
    const MTLPixelFormat format = target->pixelFormat();
    // The flag is needed beside the format, since pipelineFormat starts as a valid enum value
    // before anything was built. Both are set ahead of the build, so a failure is remembered like
    // a success and not tried again each frame.
    if (!pipelineBuilt || pipelineFormat != format)
    {
        pipelineBuilt = true;
        pipelineFormat = format;
        // Dropped first, so that a failed build can't leave the pipeline of the previous format to
        // be used with this target.
        pipeline.reset();
        MTLRef<MTLRenderPipelineDescriptor> d = MTLRef<MTLRenderPipelineDescriptor>::Adopt(MetalNewObject<MTLRenderPipelineDescriptor>(kMetalRenderPipelineDescriptor));
        if (d)
        {
            // These must agree with the pass FinalBlit opens, which has a single colour attachment
            // and no depth or stencil.
            d->setDepthAttachmentPixelFormat(MTLPixelFormatInvalid);
            d->setStencilAttachmentPixelFormat(MTLPixelFormatInvalid);
            d->setSampleCount(1);
            MTLRenderPipelineColorAttachmentDescriptor* color = d->colorAttachments()[0];
            color->setPixelFormat(format);
            // The hook may be unset, which means no blending. It is asked while a pipeline is
            // built, so its answer holds until the format changes.
            const auto preserveAlpha = GetGfxDeviceMetalPlatformHooks().preserveFramebufferAlpha;
            color->setBlendingEnabled(preserveAlpha != nullptr && preserveAlpha());
            d->setVertexFunction(vertexFunction.get());
            d->setFragmentFunction(fragmentFunction.get());
            d->setVertexDescriptor(vertexDescriptor.get());
            d->setLabel("Final Blit");
            NSError* error = nullptr;
            pipeline = MTLRef<MTLRenderPipelineState>::Adopt(device->newRenderPipelineStateWithDescriptor(d.get(), &error));
            if (error != nullptr)
            {
                printf_console("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
                error->release();
                pipeline.reset();
            }
        }
    }
    // Stored even when the pipeline failed: true says that the functions exist, not that a blit
    // will draw.
    lastTarget = target;
    return bool(vertexFunction);
}

void MetalFinalBlit::FinalBlit(GfxDeviceMetal& device, MTLTexture* source, int slice, int level, int targetSlice, int targetLevel, bool fit)
{
    MTLTexture* target = lastTarget.get();
    if (source == nullptr || target == nullptr || !pipeline || slice < 0 || level < 0 || targetSlice < 0 || targetLevel < 0)
        return;
    MTLRef<MTLTexture> view = source;
    // A plain 2-D source at slice 0 and level 0 is sampled directly; others need a 2-D view of the
    // one slice and level, as the shader takes a texture2d. The bounds are checked before the view
    // is made.
    if (slice != 0 || level != 0 || source->textureType() != MTLTextureType2D)
    {
        if (!ViewableSource(source->textureType()) || NSUInteger(level) >= source->mipmapLevelCount() || NSUInteger(slice) >= source->sliceCount())
            return;
        view = MTLRef<MTLTexture>::Adopt(source->newTextureViewWithPixelFormat(source->pixelFormat(), MTLTextureType2D, MTLRange{NSUInteger(level), 1}, MTLRange{NSUInteger(slice), 1}));
        if (!view)
            return;
    }
    // A command buffer has one open encoder at a time, so the device's pass must end before the
    // blit's begins. The returns above come earlier, so a refused source leaves the running pass
    // alone.
    device.FinishCurrentPass(true);

    // The size of the target's mip level, at least 1: a width of 40 gives 5 at level 3, and 40 >>
    // 6 = 0 becomes 1.
    const int targetWidth = int(std::max<NSUInteger>(target->width() >> targetLevel, 1));
    const int targetHeight = int(std::max<NSUInteger>(target->height() >> targetLevel, 1));
    const RectInt full{0, 0, targetWidth, targetHeight};
    const RectInt rect = fit ? MetalFinalBlitFitRect(int(view->width()), int(view->height()), targetWidth, targetHeight) : full;
    const bool letterbox = !(rect == full);

    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
    if (!pass)
        return;
    MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachments()[0];
    attachment->setTexture(target);
    attachment->setLevel(NSUInteger(targetLevel));
    (target->textureType() == MTLTextureType3D ? attachment->setDepthPlane(NSUInteger(targetSlice)) : attachment->setSlice(NSUInteger(targetSlice)));
    // Without bars the quad covers every pixel, so the old contents need not be loaded. With bars
    // the clear paints them, as it covers the whole attachment whatever the viewport is.
    attachment->setLoadAction(letterbox ? MTLLoadActionClear : MTLLoadActionDontCare);
    attachment->setClearColor(MTLClearColorMake(0, 0, 0, 1));
    attachment->setStoreAction(MTLStoreActionStore);
    device.StartRenderEncoder(pass.get());
    MTLRenderCommandEncoder* encoder = device.GetCommandState().m_RenderEncoder.get();
    if (encoder != nullptr)
    {
        // The device's own viewport and scissor do not apply to the blit.
        const RectInt& area = letterbox ? rect : full;
        // The viewport scales the fixed quad into the fitted rectangle, so the same vertices serve
        // every size.
        encoder->setViewport(MTLViewport{double(area.x), double(area.y), double(area.width), double(area.height), 0.0, 1.0});
        encoder->setScissorRect(MTLScissorRect{0, 0, NSUInteger(targetWidth), NSUInteger(targetHeight)});
        encoder->setRenderPipelineState(pipeline.get());
        encoder->setCullMode(MTLCullModeNone);
        device.GetBufferBindings().SetStageBuffer(1, 0, quadVertices.get(), 0, true);
        encoder->setFragmentTexture(view.get(), 0);
        // A very thin source can be fitted to a side of 0: 1 x 1000 into 100 x 100 gives a width
        // of 100 / 1000 = 0. The pass still clears the target to black.
        if (rect.width > 0 && rect.height > 0)
            encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, quadIndices.get(), 0);
    }
    device.FinishCurrentPass(true);
}

void MetalFinalBlit::FinalBlitTextureId(GfxDeviceMetal& device, TextureID texture, bool fit)
{
    const MetalTextureEntry* entry = device.GetTextures().Find(texture);
    if (entry == nullptr)
        return;
    // The second texture, when there is one, takes precedence over the entry's own.
    MTLTexture* source = entry->secondTexture != nullptr ? entry->secondTexture : entry->texture;
    if (source != nullptr)
        FinalBlit(device, source, 0, 0, 0, 0, fit);
}
