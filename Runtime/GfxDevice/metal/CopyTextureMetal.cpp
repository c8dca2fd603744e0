// Texture copies: blits between textures of one pixel format, or through a view of the
// destination in the source's format (equal texel size, other channel order); copies into
// another renderable format are drawn by the device's built-in copy shader, one pass per element
// and mip.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/CopyTextureMetal"

namespace
{
    // The copy shader: a full-target strip whose fragments read the source texel under them
    // (no filtering), from a one-level, one-slice view of the source.
    const char kCopyShaderSource[] =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct CopyOut { float4 position [[position]]; };\n"
        "vertex CopyOut trelm_copy_texture_vert(uint vid [[vertex_id]])\n"
        "{\n"
        "    CopyOut o;\n"
        "    o.position = float4((vid & 1) != 0 ? 1.0 : -1.0, (vid & 2) != 0 ? -1.0 : 1.0, 0.0, 1.0);\n"
        "    return o;\n"
        "}\n"
        "fragment float4 trelm_copy_texture_frag(CopyOut in [[stage_in]], texture2d<float> source [[texture(0)]])\n"
        "{\n"
        "    return source.read(uint2(in.position.xy));\n"
        "}\n";

    // A range test is enough because Metal numbers the PVRTC formats consecutively, from the 2-bit
    // RGB one to the 4-bit sRGB RGBA one.
    bool IsPVRTC(MTLPixelFormat f) { return f >= MTLPixelFormatPVRTC_RGB_2BPP && f <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB; }

    // Counts what a copy steps through one by one. A 3D texture counts as one element, since its
    // depth travels in the copy size instead.
    NSUInteger CopyElementCount(const MTLTexture& t)
    {
        switch (t.textureType())
        {
            case MTLTextureType1DArray: case MTLTextureType2DArray: return t.arrayLength();
            case MTLTextureTypeCube: return 6;
            default: return 1;
        }
    }

    // The size of a mip level, kept from falling to 0: a width of 5 is 2 at mip 1, and at mip 3
    // the shift gives 0 and the minimum is returned.
    NSUInteger Shifted(NSUInteger value, NSUInteger mip, NSUInteger minimum) { return std::max<NSUInteger>(value >> mip, minimum); }
}

// One copy's two textures and what of them it covers.
struct GfxDeviceMetal::CopyPair
{
    MTLRef<MTLTexture> source, destination;
    TextureID destinationID = TextureID(0);
    NSUInteger elements = 0, mips = 0;
    // True when the copy can be a blit, directly or through a view of the destination; false sends
    // differing formats to the draw path.
    bool compatible = true;
    NSUInteger block = 1;
};

bool GfxDeviceMetal::MakeCopyPair(TextureID source, TextureID destination, bool region, CopyPair& pair)
{
    const MetalTextureEntry* from = m_Textures.Find(source);
    const MetalTextureEntry* to = m_Textures.Find(destination);
    if (from == nullptr || to == nullptr || from->texture == nullptr || to->texture == nullptr)
        return false;
    pair.source = from->texture;
    pair.destination = to->texture;
    pair.destinationID = destination;
    FillCopyPair(region, pair);
    return true;
}

void GfxDeviceMetal::FillCopyPair(bool region, CopyPair& pair)
{
    MTLTexture& s = *pair.source;
    MTLTexture& d = *pair.destination;
    // The copy covers what both textures have: a cube of 6 faces into an array of 4 slices copies
    // 4.
    pair.elements = std::min(CopyElementCount(s), CopyElementCount(d));
    pair.mips = std::min(s.mipmapLevelCount(), d.mipmapLevelCount());
    // Only a whole copy into a different, renderable format is marked for drawing. A region is
    // kept out of it because DrawCopy takes no origin or size and fills the complete level.
    pair.compatible = !(s.pixelFormat() != d.pixelFormat() && CanRenderToMetalPixelFormat(d.pixelFormat()) && !region);
    pair.block = NSUInteger(std::max(GetMetalPixelFormatBlockSize(s.pixelFormat()), 1));
}

// A texture that allows usage: the one given, or a copy of it with the usage added (the ID's
// entry takes the copy when one is given).
MTLRef<MTLTexture> GfxDeviceMetal::WithUsage(MTLTexture* texture, MTLTextureUsage usage, TextureID id)
{
    // All the wanted bits must be present; sharing just one of several is not enough.
    if ((texture->usage() & usage) == usage)
        return MTLRef<MTLTexture>(texture);
    MTLRef<MTLTexture> copy = MTLRef<MTLTexture>::Adopt(CloneTextureWithUsage(*texture, usage, -1));
    if (!copy)
        return copy;
    if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
        CopyTextureContents(*blit, *texture, *copy);
    EndBlitEncoder();
    // Later lookups of the ID must find the new texture, or they would go on using the old one
    // without the usage. An ID of 0 leaves the table alone.
    if (id != TextureID(0))
        m_Textures.ReplaceTextureInEntry(id, texture, copy.get());
    return copy;
}

void GfxDeviceMetal::RunCopy(CopyPair& pair, NSUInteger sourceElement, NSUInteger sourceMip, NSUInteger destinationElement, NSUInteger destinationMip,
    MTLOrigin sourceOrigin, MTLOrigin destinationOrigin, MTLSize size, NSUInteger elements, NSUInteger mips)
{
    // Metal allows one open encoder in a command buffer, so the current pass has to end before a
    // blit or a copy pass can begin.
    FinishCurrentPass(true);
    MTLRef<MTLTexture> sourceRef = pair.source, destinationRef = pair.destination;
    if (sourceRef->pixelFormat() != destinationRef->pixelFormat())
    {
        if (pair.compatible)
        {
            // A view reads the same bytes in another format, so the texel sizes must agree: 4-byte
            // RGBA into 4-byte BGRA passes, 4-byte into 8-byte is refused.
            TRELM_ERROR_FAIL_COND(GetMetalPixelFormatBytesPerPixel(sourceRef->pixelFormat()) != GetMetalPixelFormatBytesPerPixel(destinationRef->pixelFormat()),
                "Metal: CopyTexture between pixel formats %u and %u of different texel sizes", unsigned(sourceRef->pixelFormat()), unsigned(destinationRef->pixelFormat()));
            MTLRef<MTLTexture> viewable = WithUsage(destinationRef.get(), MTLTextureUsagePixelFormatView, pair.destinationID);
            if (!viewable)
                return;
            // The view spans every mip and slice, so the element and mip numbers of the caller
            // still fit it unchanged. A cube's array length is 1 while its slices are its 6 faces,
            // hence the separate count. Source and destination now have one format, which lets the
            // loop below blit.
            destinationRef = MTLRef<MTLTexture>::Adopt(viewable->newTextureViewWithPixelFormat(sourceRef->pixelFormat(), viewable->textureType(),
                MTLRange{0, viewable->mipmapLevelCount()}, MTLRange{0, viewable->textureType() == MTLTextureTypeCube ? 6 : viewable->arrayLength()}));
        }
        else
        {
            // DrawCopy reads the source through a view and renders into the destination, so each
            // needs its own usage. A clone of the source lives just for this copy and goes into no
            // table entry.
            sourceRef = WithUsage(sourceRef.get(), MTLTextureUsagePixelFormatView, TextureID(0));
            if (sourceRef)
                destinationRef = WithUsage(destinationRef.get(), MTLTextureUsageRenderTarget, pair.destinationID);
        }
        if (!sourceRef || !destinationRef)
            return;
    }
    MTLTexture* source = sourceRef.get();
    MTLTexture* destination = destinationRef.get();
    auto subRegion = [&](const MTLTexture& t, NSUInteger mip, MTLOrigin origin) {
        // The size is compared with the level being copied, not the base: a 64-texel-wide texture
        // is 16 wide at mip 2, so a width of 16 from origin 0 covers it and 8 does not.
        return origin.x != 0 || origin.y != 0 || origin.z != 0 || size.width < Shifted(t.width(), mip, 1) || size.height < Shifted(t.height(), mip, 1);
    };
    if ((IsPVRTC(source->pixelFormat()) && subRegion(*source, sourceMip, sourceOrigin)) || (IsPVRTC(destination->pixelFormat()) && subRegion(*destination, destinationMip, destinationOrigin)))
    {
        printf_console("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n");
        return;
    }
    // Neither texture's last mip is passed.
    mips = std::min({mips, source->mipmapLevelCount() - std::min(sourceMip, source->mipmapLevelCount()), destination->mipmapLevelCount() - std::min(destinationMip, destination->mipmapLevelCount())});
    // With 5 levels in both textures and a start at mip 3, two levels are left to copy. A start at
    // or past the end leaves 0, because the inner minimum keeps the unsigned subtraction from
    // wrapping, and the loop copies nothing.
    for (NSUInteger i = 0; i < elements; ++i)
        for (NSUInteger j = 0; j < mips; ++j)
        {
            // Origins and sizes are given for the first level copied and halve with each further
            // one: origin 32 and width 64 become 8 and 16 at j = 2. Width and height stop at the
            // block size, since a compressed level cannot be copied in less than one block.
            const MTLOrigin from{sourceOrigin.x >> j, sourceOrigin.y >> j, sourceOrigin.z >> j};
            const MTLOrigin to{destinationOrigin.x >> j, destinationOrigin.y >> j, destinationOrigin.z >> j};
            const MTLSize extent{Shifted(size.width, j, pair.block), Shifted(size.height, j, pair.block), Shifted(size.depth, j, 1)};
            // A framebuffer-only texture (a drawable's) takes render passes only, never blits.
            if (source->pixelFormat() == destination->pixelFormat() && !destination->isFramebufferOnly())
            {
                if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
                    blit->copyFromTexture(source, sourceElement + i, sourceMip + j, from, extent, destination, destinationElement + i, destinationMip + j, to);
            }
            else
                DrawCopy(*source, sourceElement + i, sourceMip + j, *destination, destinationElement + i, destinationMip + j);
        }
    EndBlitEncoder();
}

// One pass drawing a level and slice of source into one of destination.
void GfxDeviceMetal::DrawCopy(MTLTexture& source, NSUInteger sourceSlice, NSUInteger sourceMip, MTLTexture& destination, NSUInteger destinationSlice, NSUInteger destinationMip)
{
    // An open blit encoder would keep the render encoder below from being made on the same command
    // buffer.
    EndBlitEncoder();
    MTLRenderPipelineState* pipeline = CopyPipeline(destination.pixelFormat());
    // The shader reads level 0 of a plain 2D texture. Narrowing the view to one level and one
    // slice makes the wanted image appear there, so mip 3 of slice 2 needs no shader parameters.
    MTLRef<MTLTexture> view = MTLRef<MTLTexture>::Adopt(source.newTextureViewWithPixelFormat(source.pixelFormat(), MTLTextureType2D, MTLRange{sourceMip, 1}, MTLRange{sourceSlice, 1}));
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
    MTLCommandBuffer* commands = GetCommandBuffer(true);
    if (pipeline == nullptr || !view || !pass || commands == nullptr)
        return;
    MTLRenderPassColorAttachmentDescriptor* target = pass->colorAttachments()[0];
    target->setTexture(&destination);
    // Level and slice choose the single image drawn into. A 3D texture has no slices, so its index
    // is given as a depth plane instead.
    target->setLevel(destinationMip);
    (destination.textureType() == MTLTextureType3D ? target->setDepthPlane(destinationSlice) : target->setSlice(destinationSlice));
    // The strip covers the whole level, so its old contents need not be loaded; the result has to
    // be stored or it would be lost with the pass.
    target->setLoadAction(MTLLoadActionDontCare);
    target->setStoreAction(MTLStoreActionStore);
    MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(commands->renderCommandEncoderWithDescriptor(pass.get()));
    if (!encoder)
        return;
    encoder->setLabel("CopyTexture");
    encoder->setRenderPipelineState(pipeline);
    encoder->setFragmentTexture(view.get(), 0);
    // No vertex buffer is bound, as the shader derives the corners from the vertex ID: 0 to 3 give
    // (-1, 1), (1, 1), (-1, -1) and (1, -1), two triangles over the full target.
    encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4);
    encoder->endEncoding();
}

// Finds or builds the pipeline for one destination format and keeps it in m_CopyPipelines, which
// owns what is returned. A pipeline must match the format of the attachment it draws into, hence
// one per format. A failed build is not remembered, so the next copy to that format tries again.
MTLRenderPipelineState* GfxDeviceMetal::CopyPipeline(MTLPixelFormat format)
{
    for (const auto& [pixelFormat, state] : m_CopyPipelines)
        if (pixelFormat == format)
            return state.get();
    MTLDevice* device = GetMetalGlobals().device.get();
    if (!m_CopyLibraryCompiled)
    {
        // Set before compiling, so a library that fails to compile is not compiled again on later
        // copies; they return null at the check below.
        m_CopyLibraryCompiled = true;
        // The size leaves out the string's terminating zero, which is not part of the source.
        m_CopyLibrary = MTLRef<MTLLibrary>::Adopt(CompileMetalLibrary(kCopyShaderSource, sizeof(kCopyShaderSource) - 1, 0x0123456701234567ull));
    }
    MTLRef<MTLRenderPipelineDescriptor> d = MTLRef<MTLRenderPipelineDescriptor>::Adopt(MetalNewObject<MTLRenderPipelineDescriptor>(kMetalRenderPipelineDescriptor));
    if (device == nullptr || !m_CopyLibrary || !d)
        return nullptr;
    MTLRef<MTLFunction> vertex = MTLRef<MTLFunction>::Adopt(m_CopyLibrary->newFunctionWithName("trelm_copy_texture_vert"));
    MTLRef<MTLFunction> fragment = MTLRef<MTLFunction>::Adopt(m_CopyLibrary->newFunctionWithName("trelm_copy_texture_frag"));
    d->setLabel("CopyTexture");
    d->setVertexFunction(vertex.get());
    d->setFragmentFunction(fragment.get());
    d->colorAttachments()[0]->setPixelFormat(format);
    NSError* error = nullptr;
    MTLRef<MTLRenderPipelineState> state = MTLRef<MTLRenderPipelineState>::Adopt(device->newRenderPipelineStateWithDescriptor(d.get(), &error));
    if (error != nullptr)
        error->release();
    TRELM_ERROR_FAIL_COND_V(!state, nullptr, "Metal: no copy pipeline for pixel format %u", unsigned(format));
    m_CopyPipelines.emplace_back(format, state);
    return state.get();
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    CopyPair pair;
    if (!MakeCopyPair(source, destination, false, pair))
        return;
    // The size of the base level, depth included; RunCopy derives the smaller levels from it.
    const MTLSize size{pair.source->width(), pair.source->height(), pair.source->depth()};
    RunCopy(pair, 0, 0, 0, 0, MTLOrigin{}, MTLOrigin{}, size, pair.elements, pair.mips);
}

void GfxDeviceMetal::CopyTextureMetal(MTLTexture* source, MTLTexture* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    CopyPair pair;
    pair.source = source;
    pair.destination = destination;
    FillCopyPair(false, pair);
    RunCopy(pair, 0, 0, 0, 0, MTLOrigin{}, MTLOrigin{}, MTLSize{source->width(), source->height(), source->depth()}, pair.elements, pair.mips);
}

// arguments: source id, element, mip, mip count, destination id, element, mip, mip count.
void GfxDeviceMetal::CopyTextureElement(const int32_t (&arguments)[8])
{
    CopyPair pair;
    // Negative numbers are turned away before the casts, where -1 would become a huge unsigned
    // index. The two mip counts are not read: one element and one level are copied.
    if (!MakeCopyPair(TextureID(arguments[0]), TextureID(arguments[4]), false, pair) || arguments[1] < 0 || arguments[2] < 0 || arguments[5] < 0 || arguments[6] < 0)
        return;
    const NSUInteger mip = NSUInteger(arguments[2]);
    // The size is that of the chosen source level, as RunCopy starts from there: a source 256 wide
    // copied from mip 2 gives 64.
    const MTLSize size{Shifted(pair.source->width(), mip, pair.block), Shifted(pair.source->height(), mip, pair.block), 1};
    RunCopy(pair, NSUInteger(arguments[1]), mip, NSUInteger(arguments[5]), NSUInteger(arguments[6]), MTLOrigin{}, MTLOrigin{}, size, 1, 1);
}

// arguments: source id, element, mip, mip count, x, y, z, width, height, depth, destination id,
// element, mip, mip count, x, y, z.
void GfxDeviceMetal::CopyTextureRegion(const int32_t (&arguments)[17])
{
    CopyPair pair;
    // Passing true for the region keeps the pair on the blit path, so differing formats go through
    // a view and need equal texel sizes.
    if (!MakeCopyPair(TextureID(arguments[0]), TextureID(arguments[10]), true, pair))
        return;
    // The indices left out are the two IDs, the two unused mip counts at 3 and 13, and the depth
    // at 9, which is raised to at least 1 further down.
    for (int i : {1, 2, 4, 5, 6, 7, 8, 11, 12, 14, 15, 16})
        if (arguments[i] < 0)
            return;
    const MTLOrigin from{NSUInteger(arguments[4]), NSUInteger(arguments[5]), NSUInteger(arguments[6])};
    const MTLOrigin to{NSUInteger(arguments[14]), NSUInteger(arguments[15]), NSUInteger(arguments[16])};
    const MTLSize size{NSUInteger(arguments[7]), NSUInteger(arguments[8]), NSUInteger(std::max(arguments[9], 1))};
    // Origins and size are in texels of the chosen levels, not of the base. RunCopy still raises
    // width and height to the block size, so with a block of 4 a width of 2 is copied as 4.
    RunCopy(pair, NSUInteger(arguments[1]), NSUInteger(arguments[2]), NSUInteger(arguments[11]), NSUInteger(arguments[12]), from, to, size, 1, 1);
}
