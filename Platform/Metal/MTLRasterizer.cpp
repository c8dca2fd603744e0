#include "Platform/Metal/MTLRasterizer.h"

#include "Platform/Metal/MTLRenderKernels.h"
#include "Platform/Metal/MTLRenderPassExecution.h"
#include "Platform/Metal/MTLVertexFetch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // A draw counts once its arguments are accepted, a triangle once it survives culling, and a
    // fragment before its kernel runs, so discarded fragments are included.
    std::atomic<int> s_Draws{0}, s_Triangles{0}, s_Fragments{0};

    // Window positions are whole numbers of 1/256 pixel: x = 10.5 is stored as 2688. Integer
    // positions make the edge tests exact, which the fill rule depends on.
    constexpr int kSubpixelBits = 8;
    constexpr double kSubpixels = double(1 << kSubpixelBits);
    // Window coordinates past this many pixels are not snapped (the products of the edge
    // functions stay inside 128 bits); such triangles are dropped as if clipped away.
    constexpr double kMaxWindowCoordinate = double(1ull << 40);
    // The stand-in shades a draw's vertices into memory of its own: a count past this (an
    // indirect buffer may hold any) is refused before anything is allocated.
    constexpr NSUInteger kMaxDrawVertices = NSUInteger(1) << 24;

    // Coordinates stay below 2^40 pixels, or 2^48 on the grid, so their differences reach 2^49 and
    // the products in Edge 2^98, far past 64 bits.
    typedef __int128 Wide;

    // One attachment's texels at its level and slice (or depth plane).
    struct Target
    {
        // Null while nothing is bound; the code that reads or writes texels tests this before it
        // touches bytes.
        const MTLPixelFormatInfo* info = nullptr;
        uint8_t* bytes = nullptr;
        NSUInteger width = 0, height = 0, samples = 1;
        // The samples of a pixel lie next to each other. With width 4, 4 samples and 4 bytes a
        // texel, sample 3 of pixel (1, 2) is at ((2 * 4 + 1) * 4 + 3) * 4 = 156. No bounds are
        // checked here; Rasterize keeps x and y inside the targets.
        uint8_t* At(NSUInteger x, NSUInteger y, NSUInteger s) const { return bytes + ((y * width + x) * samples + s) * info->bytesPerBlock; }
    };

    struct Targets
    {
        Target color[8];
        Target depth, stencil;
        // The area common to all bound attachments. With none bound it stays 0 x 0, and the pixel
        // loops in Rasterize have nothing to visit.
        NSUInteger width = 0, height = 0, samples = 1;
    };

    // Fills target from one attachment and narrows the common area in all. A missing attachment or
    // texture is no error: the target stays unbound and the result is true.
    bool Bind(const MTLRenderPassAttachmentDescriptor* a, Target& target, Targets& all, std::string& message)
    {
        if (a == nullptr || a->texture() == nullptr)
            return true;
        const MTLTexture& t = *a->texture();
        const bool is3D = t.textureType() == MTLTextureType3D;
        const NSUInteger level = a->level();
        // The level is tested first because the plane test asks the texture for the depth of that
        // level.
        if (level >= t.mipmapLevelCount() || (is3D ? a->depthPlane() >= t.levelDepth(level) : a->slice() >= t.sliceCount()))
            return message = "a draw into an attachment level, slice or plane outside its texture", false;
        target.info = &t.formatInfo();
        // The planes of a 3D level follow one another in memory, so a plane is reached by skipping
        // whole images from slice 0; other texture types go straight to their slice.
        target.bytes = t.standInLevelBytes(level, is3D ? 0 : a->slice()) + (is3D ? a->depthPlane() * t.levelImageBytes(level) : 0);
        target.width = t.levelWidth(level), target.height = t.levelHeight(level), target.samples = t.sampleCount();
        // The pass draws where every attachment has texels.
        all.width = all.width == 0 ? target.width : std::min(all.width, target.width);
        all.height = all.height == 0 ? target.height : std::min(all.height, target.height);
        all.samples = target.samples;
        return true;
    }

    bool BindTargets(const MTLRenderPassDescriptor& d, Targets& targets, std::string& message)
    {
        for (size_t i = 0; i < 8; ++i)
            if (!Bind(d.colorAttachments().peek(i), targets.color[i], targets, message))
                return false;
        // Depth and stencil get a Target each even when both name one combined texture; the
        // format's stencilOffset then finds the stencil byte within the shared texel.
        return Bind(d.depthAttachment(), targets.depth, targets, message) && Bind(d.stencilAttachment(), targets.stencil, targets, message);
    }

    // Turns one stage's bindings into plain pointers and lengths for the kernels. Nothing is
    // copied: the pointers lead into the draw's own bindings, so they are good while the draw
    // lives. A slot with neither bytes nor a buffer is left as it was in out.
    bool BindStage(const MTLStandInBufferBinding* buffers, const MTLRef<MTLTexture>* textures, const MTLRef<MTLSamplerState>* samplers, MTLStageResources& out, std::string& message)
    {
        for (int i = 0; i < 31; ++i)
        {
            const MTLStandInBufferBinding& b = buffers[i];
            // Bytes set directly on the slot win over a buffer bound there.
            if (b.bytes)
                out.buffers[i] = b.bytes->data(), out.bufferLengths[i] = b.bytes->size();
            else if (b.buffer)
            {
                // Tested before the subtraction below, which is unsigned and would wrap. An offset
                // equal to the length passes and binds zero bytes.
                if (b.offset > b.buffer->length())
                    return message = "a draw with buffer " + std::to_string(i) + " bound past its end", false;
                out.buffers[i] = b.buffer->standInBytes() + b.offset, out.bufferLengths[i] = b.buffer->length() - b.offset;
            }
            out.textures[i] = textures[i].get();
        }
        for (int i = 0; i < 16; ++i)
            out.samplers[i] = samplers[i].get();
        return true;
    }

    // The kinds whose shader output WriteColors clamps to 0..1 before blending. Float,
    // extended-range and shared-exponent kinds are in neither this list nor the next, so their
    // values enter the blend unclamped.
    bool IsNormalisedUnsigned(MTLPixelKind k) { return k == MTLPixelKind::kUnorm8 || k == MTLPixelKind::kUnorm16 || k == MTLPixelKind::kB5G6R5 || k == MTLPixelKind::kRGB10A2 || k == MTLPixelKind::kBGR10A2; }
    bool IsNormalisedSigned(MTLPixelKind k) { return k == MTLPixelKind::kSnorm8 || k == MTLPixelKind::kSnorm16; }

    // Metal's factors from 15 up take a second source colour. Factor has no case for them, so
    // Drawable turns such draws away.
    bool UsesDualSource(MTLBlendFactor f) { return f >= 15; }

    // Whether the stand-in draws it at all; otherwise it stays recorded.
    bool Drawable(const MTLStandInDraw& draw, const MTLRenderPipelineDescriptor& p)
    {
        const MTLStandInRenderState& s = draw.state;
        // A false from here on is no error: MTLStandInRasterizeDraws skips the draw and goes on
        // with the next.
        if (draw.kind == MTLStandInDraw::kPatches || draw.kind == MTLStandInDraw::kIndexedPatches)
            return false;
        if (draw.primitiveType != MTLPrimitiveTypeTriangle && draw.primitiveType != MTLPrimitiveTypeTriangleStrip)
            return false;
        if (!p.isRasterizationEnabled() || p.isAlphaToCoverageEnabled() || s.triangleFillMode != MTLTriangleFillModeFill)
            return false;
        if (s.depthBias != 0 || s.depthSlopeScale != 0)
            return false;
        // Run relies on this test: it uses the vertex function and its kernel without checking
        // again.
        if (p.vertexFunction() == nullptr || !MTLStandInFindVertexKernel(p.vertexFunction()->name()))
            return false;
        // No fragment function at all is fine and gives a draw that touches just depth and
        // stencil; one without a kernel here is not.
        if (p.fragmentFunction() != nullptr && !MTLStandInFindFragmentKernel(p.fragmentFunction()->name()))
            return false;
        for (size_t i = 0; i < 8; ++i)
        {
            const MTLRenderPipelineColorAttachmentDescriptor* a = p.colorAttachments().peek(i);
            // An attachment that writes nothing is passed over before the codec test, so a format
            // without a codec does not hold back a draw that masks it out.
            if (a == nullptr || a->pixelFormat() == MTLPixelFormatInvalid || a->writeMask() == 0)
                continue;
            const MTLPixelFormatInfo* info = MTLPixelFormatGetInfo(a->pixelFormat());
            if (info == nullptr || !MTLPixelFormatHasCodec(*info))
                return false;
            if (a->isBlendingEnabled() && (UsesDualSource(a->sourceRGBBlendFactor()) || UsesDualSource(a->destinationRGBBlendFactor()) ||
                    UsesDualSource(a->sourceAlphaBlendFactor()) || UsesDualSource(a->destinationAlphaBlendFactor())))
                return false;
        }
        if (const MTLVertexDescriptor* vd = p.vertexDescriptor())
            for (size_t i = 0; i < 31; ++i)
                if (const MTLVertexBufferLayoutDescriptor* l = vd->layouts().peek(i))
                    if (l->stepFunction() == MTLVertexStepFunctionPerPatch || l->stepFunction() == MTLVertexStepFunctionPerPatchControlPoint)
                        return false;
        return true;
    }

    // The incoming value is the left operand: Less passes when the new depth is smaller than the
    // stored one. The stencil test passes the masked reference as incoming. Always has no case of
    // its own and falls to the default.
    bool Compare(MTLCompareFunction f, double incoming, double stored)
    {
        switch (f)
        {
            case MTLCompareFunctionNever: return false;
            case MTLCompareFunctionLess: return incoming < stored;
            case MTLCompareFunctionEqual: return incoming == stored;
            case MTLCompareFunctionLessEqual: return incoming <= stored;
            case MTLCompareFunctionGreater: return incoming > stored;
            case MTLCompareFunctionNotEqual: return incoming != stored;
            case MTLCompareFunctionGreaterEqual: return incoming >= stored;
            default: return true;
        }
    }

    // Computes the full 8-bit result; the write mask is applied by the caller. At 255 the clamping
    // increment stays at 255 and the wrapping one gives 0; at 0 the clamping decrement stays at 0
    // and the wrapping one gives 255. Keep falls to the default.
    uint8_t StencilOp(MTLStencilOperation op, uint8_t value, uint8_t reference)
    {
        switch (op)
        {
            case MTLStencilOperationZero: return 0;
            case MTLStencilOperationReplace: return reference;
            case MTLStencilOperationIncrementClamp: return value == 255 ? 255 : uint8_t(value + 1);
            case MTLStencilOperationDecrementClamp: return value == 0 ? 0 : uint8_t(value - 1);
            case MTLStencilOperationInvert: return uint8_t(~value);
            case MTLStencilOperationIncrementWrap: return uint8_t(value + 1);
            case MTLStencilOperationDecrementWrap: return uint8_t(value - 1);
            default: return value;
        }
    }

    // The weight of one channel c, 3 being alpha. For c = 3 the colour factors therefore yield the
    // alpha value, since src[c] and src[3] are then the same.
    double Factor(MTLBlendFactor f, int c, const double* src, const double* dst, const float* constant)
    {
        switch (f)
        {
            case MTLBlendFactorZero: return 0;
            case MTLBlendFactorOne: return 1;
            case MTLBlendFactorSourceColor: return src[c];
            case MTLBlendFactorOneMinusSourceColor: return 1 - src[c];
            case MTLBlendFactorSourceAlpha: return src[3];
            case MTLBlendFactorOneMinusSourceAlpha: return 1 - src[3];
            case MTLBlendFactorDestinationColor: return dst[c];
            case MTLBlendFactorOneMinusDestinationColor: return 1 - dst[c];
            case MTLBlendFactorDestinationAlpha: return dst[3];
            case MTLBlendFactorOneMinusDestinationAlpha: return 1 - dst[3];
            // Colour takes the smaller of source alpha and the room left in destination alpha: 0.8
            // over 0.5 gives 0.5. The alpha channel's factor is 1.
            case MTLBlendFactorSourceAlphaSaturated: return c < 3 ? std::min(src[3], 1 - dst[3]) : 1;
            // Codes 11 to 14 use the draw's constant blend colour: its channel, one minus that,
            // its alpha, and one minus that.
            case 11: return constant[c];
            case 12: return 1 - constant[c];
            case 13: return constant[3];
            case 14: return 1 - constant[3];
            default: return 0;
        }
    }

    // Min and max ignore both factors. With s = 0.6, d = 0.8 and factors of 0.5, add gives 0.7,
    // subtract -0.1, reverse subtract 0.1 and min 0.6.
    double Blend(MTLBlendOperation op, double s, double sf, double d, double df)
    {
        switch (op)
        {
            case MTLBlendOperationSubtract: return s * sf - d * df;
            case MTLBlendOperationReverseSubtract: return d * df - s * sf;
            case MTLBlendOperationMin: return std::min(s, d);
            case MTLBlendOperationMax: return std::max(s, d);
            default: return s * sf + d * df;
        }
    }

    // A shaded vertex: its clip position, window position on the subpixel grid, NDC depth,
    // 1 / w, varyings.
    struct Vertex
    {
        // Set by Project. While it is false, x, y, z and invW must not be relied on, and Rasterize
        // drops any triangle with such a vertex.
        bool visible = false;
        int64_t x = 0, y = 0;
        double z = 0, invW = 0;
        // Kept after projection because Triangle cuts in clip space, where a vertex behind the eye
        // still has a usable position.
        double clip[4] = {};
        float varyings[kMTLStandInMaxVaryings];
    };

    // Twice the signed area of a, b and the point, in grid units; positive when the three run
    // clockwise on screen with y down. For (0, 0), (256, 0) and (0, 256) it is 65536, twice the
    // area of a half pixel. The differences fit in 64 bits, and the products are widened before
    // multiplying.
    Wide Edge(const Vertex& a, const Vertex& b, int64_t px, int64_t py) { return Wide(b.x - a.x) * Wide(py - a.y) - Wide(b.y - a.y) * Wide(px - a.x); }

    // Top and left edges own the pixels exactly on them (a clockwise triangle, y down).
    bool OwnsEdge(const Vertex& a, const Vertex& b) { return (b.y == a.y && b.x > a.x) || b.y < a.y; }

    // Sample positions within a pixel on the subpixel grid: Metal's standard ones for 2, 4 and 8
    // samples; the centre for one (any other count: the centre, for every sample).
    constexpr NSUInteger kMaxSamples = 8;
    // The most samples a target has (the coverage mask's bits).
    constexpr NSUInteger kMaxTargetSamples = 32;
    struct SamplePositions
    {
        NSUInteger count;
        int64_t x[kMaxSamples], y[kMaxSamples];
    };
    // The positions in the tables are multiples of 1/16 pixel, so they convert exactly: 0.0625
    // becomes 16.
    constexpr int64_t P(double v) { return int64_t(v * kSubpixels); }
    const SamplePositions& PositionsFor(NSUInteger samples)
    {
        static const SamplePositions one = {1, {P(0.5)}, {P(0.5)}};
        static const SamplePositions two = {2, {P(0.75), P(0.25)}, {P(0.75), P(0.25)}};
        static const SamplePositions four = {4, {P(0.375), P(0.875), P(0.125), P(0.625)}, {P(0.125), P(0.375), P(0.625), P(0.875)}};
        static const SamplePositions eight = {8, {P(0.5625), P(0.4375), P(0.8125), P(0.3125), P(0.1875), P(0.0625), P(0.6875), P(0.9375)},
            {P(0.3125), P(0.6875), P(0.5625), P(0.1875), P(0.8125), P(0.4375), P(0.9375), P(0.0625)}};
        switch (samples)
        {
            case 1: return one;
            case 2: return two;
            case 4: return four;
            case 8: return eight;
            default: break;
        }
        // The returned count is then 1 and differs from the target's, by which Rasterize knows to
        // spread the centre's result over every sample.
        return one;
    }

    // Executes one draw. It keeps references to the targets, the draw and the message, so all
    // three must outlive it, and Run sets up the pipeline, kernels and resources that the private
    // methods use.
    class DrawRasterizer
    {
    public:
        DrawRasterizer(const Targets& targets, const MTLStandInDraw& draw, std::string& message) : m_Targets(targets), m_Draw(draw), m_State(draw.state), m_Message(message) {}

        // False means the message is set. Instances are drawn one after another, so a failure
        // while shading a later one leaves the pixels of the earlier ones in the targets.
        bool Run()
        {
            const MTLRenderPipelineDescriptor& p = m_State.pipeline->descriptor();
            m_Pipeline = &p;
            m_VertexKernel = MTLStandInFindVertexKernel(p.vertexFunction()->name());
            if (p.fragmentFunction() != nullptr)
                m_FragmentKernel = MTLStandInFindFragmentKernel(p.fragmentFunction()->name());
            // CheckFormats needs m_Pipeline from above, and the resources must be bound before any
            // vertex is fetched.
            if (!CheckFormats() || !BindStage(m_State.vertexBuffers, m_State.vertexTextures, m_State.vertexSamplers, m_VertexResources, m_Message) ||
                !BindStage(m_State.fragmentBuffers, m_State.fragmentTextures, m_State.fragmentSamplers, m_FragmentResources, m_Message))
                return false;
            NSUInteger count = 0, start = 0, instances = 0, baseInstance = 0;
            NSInteger baseVertex = 0;
            // Also proves the count and the index range, which the allocation and the unchecked
            // index reads below depend on.
            if (!Arguments(count, start, instances, baseVertex, baseInstance))
                return false;
            ++s_Draws;
            const bool indexed = m_Draw.kind == MTLStandInDraw::kIndexed || m_Draw.kind == MTLStandInDraw::kIndexedIndirect;
            // Resolved once and shared by all instances, since neither indices nor base vertex
            // change between them.
            std::vector<NSUInteger> ids(count);
            for (NSUInteger k = 0; k < count; ++k)
            {
                if (!indexed)
                {
                    ids[k] = start + k;
                    continue;
                }
                const NSUInteger size = m_Draw.indexType == MTLIndexTypeUInt32 ? 4 : 2;
                // Indices are copied out with memcpy because the buffer offset need not be aligned
                // to the index size.
                const uint8_t* at = m_Draw.indexBuffer->standInBytes() + m_Draw.indexBufferOffset + (start + k) * size;
                uint32_t index = 0;
                if (size == 4)
                    std::memcpy(&index, at, 4);
                else
                {
                    uint16_t i16;
                    std::memcpy(&i16, at, 2);
                    index = i16;
                }
                // The base vertex may be negative, so the sum is formed in a signed type: index 3
                // with base -5 gives -2 and is refused, where an unsigned sum would wrap to a huge
                // id.
                const NSInteger id = NSInteger(index) + baseVertex;
                if (id < 0)
                    return m_Message = "an indexed draw reaches a vertex before the first", false;
                ids[k] = NSUInteger(id);
            }
            // One entry for each position in the draw, not for each distinct vertex: a repeated
            // index is shaded again. The storage is overwritten by the next instance.
            std::vector<Vertex> vertices(count);
            for (NSUInteger instance = 0; instance < instances; ++instance)
            {
                for (NSUInteger k = 0; k < count; ++k)
                    if (!Shade(ids[k], instance, baseInstance, vertices[k]))
                        return false;
                // Vertices left over at the end are ignored: a list of 7 gives 2 triangles. In a
                // strip every odd triangle swaps its first two vertices, so 4 vertices give 0 1 2
                // and then 2 1 3; without the swap, odd triangles would turn the other way and be
                // culled wrongly.
                if (m_Draw.primitiveType == MTLPrimitiveTypeTriangle)
                    for (NSUInteger k = 0; k + 2 < count; k += 3)
                        Triangle(vertices[k], vertices[k + 1], vertices[k + 2]);
                else
                    for (NSUInteger k = 0; k + 2 < count; ++k)
                        (k % 2 == 0) ? Triangle(vertices[k], vertices[k + 1], vertices[k + 2]) : Triangle(vertices[k + 1], vertices[k], vertices[k + 2]);
            }
            return true;
        }

    private:
        // Compares a colour slot when both the pipeline and the pass have one there; a slot
        // missing on either side is left to WriteColors, which skips it.
        bool CheckFormats()
        {
            for (size_t i = 0; i < 8; ++i)
            {
                const MTLRenderPipelineColorAttachmentDescriptor* a = m_Pipeline->colorAttachments().peek(i);
                const MTLPixelFormat format = a != nullptr ? a->pixelFormat() : MTLPixelFormatInvalid;
                if (format != MTLPixelFormatInvalid && m_Targets.color[i].info != nullptr && m_Targets.color[i].info->format != format)
                    return m_Message = "the pipeline's colour attachment " + std::to_string(i) + " is of pixel format " + std::to_string(format) + ", the pass's of " + std::to_string(m_Targets.color[i].info->format), false;
            }
            return true;
        }

        // The draw's counts, reading indirect arguments now (after the work before it ran).
        bool Arguments(NSUInteger& count, NSUInteger& start, NSUInteger& instances, NSInteger& baseVertex, NSUInteger& baseInstance)
        {
            const MTLStandInDraw& d = m_Draw;
            const bool indexed = d.kind == MTLStandInDraw::kIndexed || d.kind == MTLStandInDraw::kIndexedIndirect;
            if (d.kind == MTLStandInDraw::kPrimitives)
                count = d.vertexCount, start = d.vertexStart, instances = d.instanceCount, baseInstance = d.baseInstance;
            else if (d.kind == MTLStandInDraw::kIndexed)
                count = d.indexCount, start = 0, instances = d.instanceCount, baseVertex = d.baseVertex, baseInstance = d.baseInstance;
            else
            {
                // Metal's argument layouts: vertex or index count, instance count and start come
                // first in both. The indexed form then has a signed base vertex and the base
                // instance, the other just the base instance.
                uint32_t words[5] = {};
                const NSUInteger bytes = indexed ? 20 : 16;
                // The offset is compared before it is subtracted, so the remaining length cannot
                // wrap.
                if (!d.indirectBuffer || d.indirectBufferOffset > d.indirectBuffer->length() || d.indirectBuffer->length() - d.indirectBufferOffset < bytes)
                    return m_Message = "an indirect draw's arguments are outside their buffer", false;
                std::memcpy(words, d.indirectBuffer->standInBytes() + d.indirectBufferOffset, bytes);
                count = words[0], instances = words[1], start = words[2];
                if (indexed)
                    baseVertex = int32_t(words[3]), baseInstance = words[4];
                else
                    baseInstance = words[3];
            }
            // Holds for direct draws as well, and comes before Run sizes its vectors by this
            // count.
            if (count > kMaxDrawVertices)
                return m_Message = "a draw of " + std::to_string(count) + " vertices, more than the stand-in shades", false;
            if (indexed)
            {
                // Counts whole indices after the offset and subtracts, rather than adding start
                // and count, which could overflow. A buffer of 100 bytes at offset 4 holds 48
                // two-byte indices; start 40 with count 9 is refused, since 8 remain.
                const NSUInteger size = d.indexType == MTLIndexTypeUInt32 ? 4 : 2;
                const NSUInteger length = d.indexBuffer ? d.indexBuffer->length() : 0;
                if (!d.indexBuffer || d.indexBufferOffset > length || (length - d.indexBufferOffset) / size < start || (length - d.indexBufferOffset) / size - start < count)
                    return m_Message = "an indexed draw reads indices outside its index buffer", false;
            }
            return true;
        }

        bool Fetch(NSUInteger vertex, NSUInteger instance, NSUInteger baseInstance, MTLVertexInvocation& call)
        {
            // Without a vertex descriptor no attributes are filled, and the kernel has the bound
            // buffers and the vertex id to work from.
            const MTLVertexDescriptor* vd = m_Pipeline->vertexDescriptor();
            if (vd == nullptr)
                return true;
            for (size_t i = 0; i < 31; ++i)
            {
                const MTLVertexAttributeDescriptor* a = vd->attributes().peek(i);
                if (a == nullptr || a->format() == 0)
                    continue;
                const NSUInteger size = MTLStandInVertexFormatSize(a->format());
                if (size == 0)
                    return m_Message = "attribute " + std::to_string(i) + " has vertex format " + std::to_string(a->format()) + ", which is none", false;
                const NSUInteger b = a->bufferIndex();
                const MTLVertexBufferLayoutDescriptor* layout = b < 31 ? vd->layouts().peek(b) : nullptr;
                const NSUInteger stride = layout != nullptr ? layout->stride() : 0;
                const MTLVertexStepFunction step = layout != nullptr ? layout->stepFunction() : MTLVertexStepFunctionPerVertex;
                // Stays 0 for a constant step function, so every vertex reads the same element.
                NSUInteger element = 0;
                if (step == MTLVertexStepFunctionPerVertex)
                    element = vertex;
                else if (step == MTLVertexStepFunctionPerInstance)
                {
                    if (layout->stepRate() == 0)
                        return m_Message = "buffer layout " + std::to_string(b) + " steps per instance at rate 0", false;
                    // The base instance is added after the division, not scaled by the rate: base
                    // 10, instance 5 and rate 2 read element 12.
                    element = baseInstance + instance / layout->stepRate();
                }
                if (b >= 31 || m_VertexResources.buffers[b] == nullptr)
                    return m_Message = "attribute " + std::to_string(i) + " reads buffer " + std::to_string(b) + ", which is not bound", false;
                // Computed in 128 bits because the element times the stride can pass 64 bits and
                // wrap back into range. Element 3 with stride 20, offset 12 and size 8 ends at 80
                // and is read from byte 72.
                const unsigned __int128 end = (unsigned __int128)element * stride + a->offset() + size;
                if (end > m_VertexResources.bufferLengths[b])
                    return m_Message = "attribute " + std::to_string(i) + " of vertex " + std::to_string(vertex) + " lies outside buffer " + std::to_string(b), false;
                MTLStandInDecodeVertexFormat(a->format(), m_VertexResources.buffers[b] + NSUInteger(end) - size, call.attributes[i]);
                call.hasAttribute[i] = true;
            }
            return true;
        }

        bool Shade(NSUInteger vertexID, NSUInteger instance, NSUInteger baseInstance, Vertex& out)
        {
            MTLVertexInvocation call;
            // The ids the kernel sees include the bases: the base vertex was added in Run, the
            // base instance is added here. Fetch takes the two instance numbers apart because its
            // step rate divides just the first.
            call.vertexID = vertexID, call.instanceID = baseInstance + instance;
            call.resources = &m_VertexResources;
            if (!Fetch(vertexID, instance, baseInstance, call))
                return false;
            m_VertexKernel(call);
            std::copy(call.position, call.position + 4, out.clip);
            std::copy(call.varyings, call.varyings + kMTLStandInMaxVaryings, out.varyings);
            Project(out);
            return true;
        }

        // The window position of a vertex in front of the eye (visible).
        void Project(Vertex& v) const
        {
            // A NaN w also fails this comparison and leaves the vertex invisible.
            const double w = v.clip[3];
            v.visible = w > 0;
            if (!v.visible)
                return;
            const MTLViewport& vp = m_State.viewport;
            // NDC -1..1 maps onto the viewport. In a 200 x 100 viewport at the origin, clip x = 1,
            // y = 1, w = 2 lands at (150, 25): y is flipped because NDC points up and window rows
            // run down.
            const double wx = vp.originX + (v.clip[0] / w + 1) * 0.5 * vp.width;
            const double wy = vp.originY + (1 - v.clip[1] / w) * 0.5 * vp.height;
            v.z = v.clip[2] / w;
            v.invW = 1 / w;
            // Written as a negated test so that a NaN coordinate, for which every comparison is
            // false, is rejected along with the oversized ones.
            if (!(std::fabs(wx) < kMaxWindowCoordinate && std::fabs(wy) < kMaxWindowCoordinate && std::isfinite(v.z)))
                v.visible = false;
            else
                v.x = std::llround(wx * kSubpixels), v.y = std::llround(wy * kSubpixels);
        }

        // A triangle reaching behind the eye (a vertex at w <= 0, which has no window position)
        // is cut to the clip volume's depth range, 0 <= z <= w, whichever way the projection
        // runs its depth, and its part in front drawn as a fan: a camera inside a box (a
        // skybox) sees its sides.
        void Triangle(const Vertex& a, const Vertex& b, const Vertex& c)
        {
            // The usual case: all vertices are in front and no cut is needed, as depth is then
            // clipped per sample. A NaN w also goes this way, and Rasterize drops it as not
            // visible.
            if (!(a.clip[3] <= 0 || b.clip[3] <= 0 || c.clip[3] <= 0))
                return Rasterize(a, b, c);
            // Two buffers that trade places as input and output. A plane adds at most one vertex
            // to a convex polygon, so a triangle cut twice needs 5.
            Vertex polygon[2][5] = {{a, b, c}};
            int count = 3;
            for (int plane = 0; plane < 2; ++plane)
            {
                const Vertex* in = polygon[plane];
                Vertex* out = polygon[1 - plane];
                // The first plane keeps z >= 0, the second z <= w. Together they imply w >= 0,
                // which is how cutting by depth also removes what lies behind the eye.
                const auto distance = [plane](const Vertex& v) { return plane == 0 ? v.clip[2] : v.clip[3] - v.clip[2]; };
                int kept = 0;
                for (int i = 0; i < count; ++i)
                {
                    const Vertex& p = in[i];
                    const Vertex& q = in[(i + 1) % count];
                    const double dp = distance(p), dq = distance(q);
                    if (dp >= 0)
                        out[kept++] = p;
                    if ((dp >= 0) == (dq >= 0))
                        continue;
                    // Varyings are linear in clip space, as the position.
                    const double t = dp / (dp - dq);
                    // One end is kept and the other is not, so dp - dq cannot be zero; dp = 1 and
                    // dq = -3 put the new vertex a quarter of the way to q. Just the clip position
                    // and varyings are filled here; Project derives the rest after both cuts.
                    Vertex& v = out[kept++];
                    for (int k = 0; k < 4; ++k)
                        v.clip[k] = p.clip[k] + t * (q.clip[k] - p.clip[k]);
                    for (int k = 0; k < kMTLStandInMaxVaryings; ++k)
                        v.varyings[k] = float(p.varyings[k] + t * (double(q.varyings[k]) - p.varyings[k]));
                }
                count = kept;
            }
            // Two cuts left the polygon where it started.
            for (int i = 0; i < count; ++i)
                Project(polygon[0][i]);
            // Each fan triangle keeps the polygon's direction, so culling treats it like the
            // original. With fewer than 3 vertices left nothing is drawn.
            for (int i = 1; i + 1 < count; ++i)
                Rasterize(polygon[0][0], polygon[0][i], polygon[0][i + 1]);
        }

        void Rasterize(const Vertex& a, const Vertex& b0, const Vertex& c0)
        {
            // (Devices make targets of at most 8 samples.)
            if (!a.visible || !b0.visible || !c0.visible || m_Targets.samples > kMaxTargetSamples)
                return;
            // Taken from the snapped positions, so a sliver that collapses on the grid has area 0
            // and is dropped here, before anything divides by it.
            const Wide area = Edge(a, b0, c0.x, c0.y);
            if (area == 0)
                return;
            const bool clockwise = area > 0;
            const bool front = clockwise == (m_State.frontFacingWinding == MTLWindingClockwise);
            if ((m_State.cullMode == MTLCullModeFront && front) || (m_State.cullMode == MTLCullModeBack && !front))
                return;
            ++s_Triangles;
            // Facing is settled above from the original order. From here the triangle is made
            // clockwise by swapping two vertices, so that inside means all edge values positive
            // and OwnsEdge gets the direction it expects.
            const Vertex& b = clockwise ? b0 : c0;
            const Vertex& c = clockwise ? c0 : b0;
            const Wide positive = clockwise ? area : -area;
            const MTLScissorRect& sc = m_State.scissor;
            // The clip volume's sides end at the viewport's: nothing is drawn outside it.
            const MTLViewport& vp = m_State.viewport;
            // Rounding outwards keeps pixels that the viewport touches just in part, and clamping
            // to the targets keeps the conversion to integer in range.
            const int64_t viewMinX = int64_t(std::floor(std::max(vp.originX, 0.0))), viewMinY = int64_t(std::floor(std::max(vp.originY, 0.0)));
            const int64_t viewMaxX = int64_t(std::ceil(std::clamp(vp.originX + vp.width, 0.0, double(m_Targets.width))));
            const int64_t viewMaxY = int64_t(std::ceil(std::clamp(vp.originY + vp.height, 0.0, double(m_Targets.height))));
            // The smallest grid coordinate shifted right by 8 rounds down to its pixel, also when
            // negative. The start is the largest of the triangle's, scissor's and viewport's.
            const int64_t minX = std::max<int64_t>({std::min({a.x, b.x, c.x}) >> kSubpixelBits, int64_t(std::min(sc.x, m_Targets.width)), viewMinX});
            const int64_t minY = std::max<int64_t>({std::min({a.y, b.y, c.y}) >> kSubpixelBits, int64_t(std::min(sc.y, m_Targets.height)), viewMinY});
            // The end is exclusive: grid x from 300 to 700 covers pixels 1 and 2, so it is 3. A
            // scissor starting past the target gives a start equal to the width and so an empty
            // range.
            const int64_t maxX = std::min<int64_t>(
                {(std::max({a.x, b.x, c.x}) >> kSubpixelBits) + 1, int64_t(std::min(sc.x + std::min(sc.width, m_Targets.width), m_Targets.width)), viewMaxX});
            const int64_t maxY = std::min<int64_t>(
                {(std::max({a.y, b.y, c.y}) >> kSubpixelBits) + 1, int64_t(std::min(sc.y + std::min(sc.height, m_Targets.height), m_Targets.height)), viewMaxY});
            // Named after the opposite vertex: ownA belongs to the edge from b to c, whose edge
            // value is also a's weight.
            const bool ownA = OwnsEdge(b, c), ownB = OwnsEdge(c, a), ownC = OwnsEdge(a, b);
            const SamplePositions& positions = PositionsFor(m_Targets.samples);
            for (int64_t y = minY; y < maxY; ++y)
                for (int64_t x = minX; x < maxX; ++x)
                {
                    // Which samples the triangle covers, each by the fill rule at its position;
                    // one sample: the pixel centre.
                    uint32_t covered = 0;
                    // An entry is set just for a sample that ends up in the covered mask.
                    double depths[kMaxTargetSamples];
                    for (NSUInteger s = 0; s < positions.count; ++s)
                    {
                        const int64_t sx = (x << kSubpixelBits) + positions.x[s], sy = (y << kSubpixelBits) + positions.y[s];
                        const Wide ea = Edge(b, c, sx, sy), eb = Edge(c, a, sx, sy), ec = Edge(a, b, sx, sy);
                        // A sample exactly on an edge counts if the triangle owns that edge. A
                        // neighbour on the other side runs along the shared edge in the opposite
                        // direction, so one of the two owns it: no gap, and no pixel blended
                        // twice.
                        if (ea < 0 || eb < 0 || ec < 0 || (ea == 0 && !ownA) || (eb == 0 && !ownB) || (ec == 0 && !ownC))
                            continue;
                        // The three edge values add up to the whole area, so each divided by it is
                        // a barycentric weight, and the third follows by subtraction.
                        const double sa = double(ea) / double(positive), sb = double(eb) / double(positive);
                        if (SampleDepth(a, b, c, sa, sb, 1 - sa - sb, depths[s]))
                            covered |= 1u << s;
                    }
                    if (covered == 0)
                        continue;
                    if (positions.count != m_Targets.samples)
                    {
                        // The shift is done in 64 bits so that 32 samples yield a full mask; a
                        // 32-bit shift by 32 is undefined.
                        covered = uint32_t((uint64_t(1) << m_Targets.samples) - 1);
                        std::fill(depths + 1, depths + m_Targets.samples, depths[0]);
                    }
                    // The fragment runs once, its values at the pixel centre (outside the
                    // triangle too when only other samples are covered, as without per-sample
                    // shading).
                    const int64_t px = (x << kSubpixelBits) + (1 << (kSubpixelBits - 1)), py = (y << kSubpixelBits) + (1 << (kSubpixelBits - 1));
                    const double la = double(Edge(b, c, px, py)) / double(positive), lb = double(Edge(c, a, px, py)) / double(positive);
                    Pixel(NSUInteger(x), NSUInteger(y), front, a, b, c, la, lb, 1 - la - lb, covered, depths);
                }
        }

        // The depth at a sample from its barycentrics; false when depth clipping cuts it.
        bool SampleDepth(const Vertex& a, const Vertex& b, const Vertex& c, double la, double lb, double lc, double& depth) const
        {
            const MTLViewport& vp = m_State.viewport;
            // Depth after the division by w is linear across the window, so it needs no
            // perspective correction, unlike the varyings in Pixel.
            const double zNDC = la * a.z + lb * b.z + lc * c.z;
            if (m_State.depthClipMode == MTLDepthClipModeClip && (zNDC < 0 || zNDC > 1))
                return false;
            // With znear 0.2 and zfar 0.8, an NDC depth of 0.25 becomes 0.35.
            depth = vp.znear + zNDC * (vp.zfar - vp.znear);
            // znear may be the larger of the two for a reversed range, and std::clamp requires its
            // lower bound first.
            if (m_State.depthClipMode == MTLDepthClipModeClamp)
                depth = std::clamp(depth, std::min(vp.znear, vp.zfar), std::max(vp.znear, vp.zfar));
            return true;
        }

        void Pixel(NSUInteger x, NSUInteger y, bool front, const Vertex& a, const Vertex& b, const Vertex& c, double la, double lb, double lc, uint32_t covered,
            const double* depths)
        {
            double depth = depths[0];
            for (NSUInteger s = 0; s < m_Targets.samples; ++s)
                if ((covered & (1u << s)) != 0)
                {
                    depth = depths[s];
                    break;
                }
            // The result is ignored on purpose of the fallback: if the centre itself is clipped,
            // depth is left at the first covered sample's value.
            if (m_Targets.samples > 1)
                SampleDepth(a, b, c, la, lb, lc, depth); // [[position]].z at the centre; clipping was per sample
            MTLFragmentInvocation call;
            // 1 / w is linear across the window, and so is a varying divided by w. Halfway between
            // a vertex with w = 1 and varying 0 and one with w = 4 and varying 1, invW is 0.625
            // and the weighted sum 0.125, so the varying is 0.2, not 0.5.
            const double invW = la * a.invW + lb * b.invW + lc * c.invW;
            call.position[0] = float(x) + 0.5f, call.position[1] = float(y) + 0.5f, call.position[2] = float(depth), call.position[3] = float(invW);
            call.frontFacing = front;
            for (int i = 0; i < kMTLStandInMaxVaryings; ++i)
                call.varyings[i] = float((la * a.invW * a.varyings[i] + lb * b.invW * b.varyings[i] + lc * c.invW * c.varyings[i]) / invW);
            call.resources = &m_FragmentResources;
            ++s_Fragments;
            if (m_FragmentKernel)
            {
                // Runs before the tests because it may discard or replace the depth. A discard
                // returns before any stencil, depth or colour is written.
                m_FragmentKernel(call);
                if (call.discard)
                    return;
            }
            // A depth written by the kernel applies to every covered sample; otherwise each sample
            // is tested with its own. Colour is written just for samples that pass.
            for (NSUInteger s = 0; s < m_Targets.samples; ++s)
                if ((covered & (1u << s)) != 0 && DepthStencil(x, y, s, front, call.writesDepth ? double(call.depth) : depths[s]) && m_FragmentKernel)
                    WriteColors(x, y, s, call.colors);
        }

        // The stencil and depth tests of one sample and what they write; whether it passes.
        bool DepthStencil(NSUInteger x, NSUInteger y, NSUInteger s, bool front, double depth)
        {
            // Without a depth-stencil state every sample passes and nothing is written to depth or
            // stencil.
            const MTLDepthStencilDescriptor* ds = m_State.depthStencil ? &m_State.depthStencil->descriptor() : nullptr;
            if (ds == nullptr)
                return true;
            const MTLStencilDescriptor* st = front ? ds->frontFaceStencil() : ds->backFaceStencil();
            const Target& stencil = m_Targets.stencil;
            // Null when the face has no stencil descriptor, nothing is bound, or the format has no
            // stencil; the test then passes and update does nothing.
            uint8_t* stencilByte = st != nullptr && stencil.info != nullptr && stencil.info->stencilOffset >= 0 ? stencil.At(x, y, s) + stencil.info->stencilOffset : nullptr;
            const uint8_t reference = uint8_t(front ? m_State.frontStencilReference : m_State.backStencilReference);
            // Changes just the bits in the write mask: replacing a stored 12 with reference 5
            // under mask 3 gives 12 | 1 = 13.
            auto update = [&](MTLStencilOperation op) {
                if (stencilByte != nullptr)
                    *stencilByte = uint8_t((*stencilByte & ~st->writeMask()) | (StencilOp(op, *stencilByte, reference) & st->writeMask()));
            };
            // Stencil comes before depth: a sample failing here takes the stencil-fail operation
            // and is not tested for depth.
            if (stencilByte != nullptr && !Compare(st->stencilCompareFunction(), reference & st->readMask(), *stencilByte & st->readMask()))
                return update(st->stencilFailureOperation()), false;
            const Target& d = m_Targets.depth;
            if (d.info != nullptr && d.info->depthBytes != 0)
            {
                uint8_t* texel = d.At(x, y, s);
                // Compared as the format stores it, as the hardware does.
                uint8_t incoming[4] = {};
                // Encoding first rounds the new depth the same way as the stored one. Otherwise a
                // surface drawn twice could miss an equal test by the bits the format drops.
                MTLStandInEncodeDepth(*d.info, depth, incoming);
                if (!Compare(ds->depthCompareFunction(), MTLStandInDecodeDepth(*d.info, incoming), MTLStandInDecodeDepth(*d.info, texel)))
                    return update(st != nullptr ? st->depthFailureOperation() : MTLStencilOperationKeep), false;
                // Copies the depth bytes alone, so a stencil value in the same texel is not
                // overwritten.
                if (ds->isDepthWriteEnabled())
                    std::memcpy(texel, incoming, d.info->depthBytes);
            }
            // Also reached without a depth attachment, which counts as a passed depth test.
            update(st != nullptr ? st->depthStencilPassOperation() : MTLStencilOperationKeep);
            return true;
        }

        void WriteColors(NSUInteger x, NSUInteger y, NSUInteger s, const float (&colors)[8][4])
        {
            for (size_t i = 0; i < 8; ++i)
            {
                const Target& t = m_Targets.color[i];
                const MTLRenderPipelineColorAttachmentDescriptor* a = m_Pipeline->colorAttachments().peek(i);
                if (t.info == nullptr || a == nullptr || a->pixelFormat() == MTLPixelFormatInvalid || (a->writeMask() & 15) == 0)
                    continue;
                const MTLPixelFormatInfo& info = *t.info;
                uint8_t* texel = t.At(x, y, s);
                double dst[4], src[4], out[4];
                // Decoding turns sRGB texels into linear values, so the blend below works in
                // linear light and MTLPixelEncode converts back.
                MTLPixelDecode(info, texel, dst);
                for (int k = 0; k < 4; ++k)
                {
                    // Clamped before blending, since the factors are computed from src: an alpha
                    // of 1.5 would otherwise make one minus source alpha negative. NaN becomes 0
                    // for the normalised kinds.
                    src[k] = colors[i][k];
                    if (IsNormalisedUnsigned(info.kind))
                        src[k] = std::isnan(src[k]) ? 0 : std::clamp(src[k], 0.0, 1.0);
                    else if (IsNormalisedSigned(info.kind))
                        src[k] = std::isnan(src[k]) ? 0 : std::clamp(src[k], -1.0, 1.0);
                }
                // Integer formats take the shader's value as it is, even if blending is enabled.
                const bool blend = a->isBlendingEnabled() && !MTLPixelFormatIsInteger(info);
                for (int k = 0; k < 4; ++k)
                {
                    if (!blend)
                    {
                        out[k] = src[k];
                        continue;
                    }
                    const bool alpha = k == 3;
                    // Factors read src and dst while results go to out, so a channel does not see
                    // another's blended value.
                    const double sf = Factor(alpha ? a->sourceAlphaBlendFactor() : a->sourceRGBBlendFactor(), k, src, dst, m_State.blendColor);
                    const double df = Factor(alpha ? a->destinationAlphaBlendFactor() : a->destinationRGBBlendFactor(), k, src, dst, m_State.blendColor);
                    out[k] = Blend(alpha ? a->alphaBlendOperation() : a->rgbBlendOperation(), src[k], sf, dst[k], df);
                }
                // Write mask bits: red 8, green 4, blue 2, alpha 1.
                for (int k = 0; k < 4; ++k)
                    if ((a->writeMask() & (8u >> k)) == 0)
                        out[k] = dst[k];
                // The whole texel is encoded again, with masked channels taken from their decoded
                // old values.
                MTLPixelEncode(info, out, texel);
            }
        }

        const Targets& m_Targets;
        const MTLStandInDraw& m_Draw;
        const MTLStandInRenderState& m_State;
        std::string& m_Message;
        const MTLRenderPipelineDescriptor* m_Pipeline = nullptr;
        MTLStandInVertexKernel m_VertexKernel;
        // Empty for a pipeline without a fragment function; Pixel then writes no colours.
        MTLStandInFragmentKernel m_FragmentKernel;
        MTLStageResources m_VertexResources, m_FragmentResources;
    };
}

// Returns false with the message set at the first failure. Later draws are then not run, and what
// earlier ones wrote stays in the textures.
bool MTLStandInRasterizeDraws(const MTLCommandBuffer::RenderPass& pass, std::string& message)
{
    // Returns before binding, so a pass without draws does not fail over its attachments.
    if (pass.draws.empty())
        return true;
    Targets targets;
    if (!BindTargets(*pass.descriptor, targets, message))
        return false;
    for (const MTLStandInDraw& draw : pass.draws)
    {
        // Without a pipeline the platform would refuse the draw; here it stays recorded.
        if (!draw.state.pipeline || !Drawable(draw, draw.state.pipeline->descriptor()))
            continue;
        if (!DrawRasterizer(targets, draw, message).Run())
            return false;
    }
    return true;
}

// The three values are loaded one after another, so while a pass is drawing on another thread they
// may belong to slightly different moments.
MTLStandInRasterCounters MTLStandInGetRasterCounters() { return {s_Draws.load(), s_Triangles.load(), s_Fragments.load()}; }

void MTLStandInResetRasterCounters() { s_Draws = 0, s_Triangles = 0, s_Fragments = 0; }
