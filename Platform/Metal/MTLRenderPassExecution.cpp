/*
 * Carries out a render pass directly on texture memory: it loads the attachments, rasterises the
 * draws and stores the attachments, stopping at the first failure with a message. Load and Store
 * find the texels through AttachmentArea and the bytes of a depth or stencil part through
 * PartRange, so the two parts of one texture can be handled separately. A deferred store action
 * has to be filled in before the pass executes. The depth encoding used for clears and resolves
 * also serves texture sampling, and mipmap generation works on the same texture memory outside any
 * pass.
 */
#include "Platform/Metal/MTLRenderPassExecution.h"

#include "Platform/Metal/MTLRasterizer.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Written over contents that a don't-care action leaves undefined, so a pass that wrongly
    // relies on them meets a fixed pattern and not plausible old data.
    constexpr uint8_t kDontCare = 0xCD;

    // The texels one attachment covers: its level of its slice (or depth plane), every sample.
    struct Area
    {
        // Points into the texture's own storage; an Area owns nothing.
        uint8_t* bytes = nullptr;
        NSUInteger texels = 0; // texels times samples
        // The step from one sample to the next, which can be larger than the part of it an
        // attachment owns.
        NSUInteger texelBytes = 0;
    };

    bool AttachmentArea(const MTLTexture& t, NSUInteger level, NSUInteger slice, NSUInteger plane, Area& area, std::string& message)
    {
        // A 3-D texture is addressed by plane and its slice is ignored; for other types the plane
        // is ignored.
        const bool is3D = t.textureType() == MTLTextureType3D;
        // The level is tested first because levelDepth is then asked only about a level that
        // exists.
        if (level >= t.mipmapLevelCount() || (is3D ? plane >= t.levelDepth(level) : slice >= t.sliceCount()))
        {
            message = "attachment level " + std::to_string(level) + ", slice " + std::to_string(slice) + " or plane " + std::to_string(plane) + " outside its texture";
            return false;
        }
        // Plane 2 of a 3-D level starts two whole images after the start of that level.
        area.bytes = t.standInLevelBytes(level, is3D ? 0 : slice) + (is3D ? plane * t.levelImageBytes(level) : 0);
        area.texelBytes = t.formatInfo().bytesPerBlock;
        // A 4 x 4 level with 4 samples counts 64. FillBytes walks them as one run, with no gap
        // between rows.
        area.texels = t.levelWidth(level) * t.levelHeight(level) * t.sampleCount();
        return true;
    }

    // Writes `count` bytes of each texel from `offset`.
    void FillBytes(const Area& area, NSUInteger offset, NSUInteger count, const uint8_t* pattern)
    {
        // Bytes of the texel outside the range are left alone, which is how clearing depth keeps
        // the stencil beside it. The pattern must hold at least count bytes.
        for (NSUInteger i = 0; i < area.texels; ++i)
            std::memcpy(area.bytes + i * area.texelBytes + offset, pattern, count);
    }

    void FillConstant(const Area& area, NSUInteger offset, NSUInteger count, uint8_t value)
    {
        const std::vector<uint8_t> pattern(count, value);
        FillBytes(area, offset, count, pattern.data());
    }

    // Also tells Load and Resolve which descriptor type they may cast an attachment to.
    enum class Part { kColor, kDepth, kStencil };

    // The byte range of a texel an attachment owns: a depth-stencil texture's depth and stencil
    // are separate attachments.
    bool PartRange(const MTLPixelFormatInfo& info, Part part, NSUInteger& offset, NSUInteger& count)
    {
        // Set on every path: the resolve and store read them even when the part is missing.
        offset = 0;
        count = 0;
        // The comma sets count first and then returns the test: a colour attachment owns the whole
        // texel and may not have a depth-stencil format.
        if (part == Part::kColor)
            return count = info.bytesPerBlock, info.kind != MTLPixelKind::kDepthStencil;
        if (info.kind != MTLPixelKind::kDepthStencil)
            return false;
        if (part == Part::kDepth)
            return offset = 0, count = info.depthBytes, info.depthBytes != 0;
        // A negative stencil offset means there is no stencil. The converted offset is then
        // meaningless, but the result is false and Load refuses the attachment before using it.
        return offset = NSUInteger(info.stencilOffset), count = 1, info.stencilOffset >= 0;
    }

    // Prepares an attachment's texels before the first draw. The caller has already checked that
    // it has a texture.
    bool Load(const MTLRenderPassAttachmentDescriptor& a, Part part, std::string& message)
    {
        const MTLTexture& t = *a.texture();
        const MTLPixelFormatInfo& info = t.formatInfo();
        NSUInteger offset, count;
        // The one place where a format unfit for its part is refused. Resolve and Store ignore
        // PartRange's result because the same attachment has passed here earlier in the pass.
        if (!PartRange(info, part, offset, count))
        {
            message = "attachment of pixel format " + std::to_string(info.format) + " cannot be a " + (part == Part::kColor ? "colour" : part == Part::kDepth ? "depth" : "stencil") + " attachment";
            return false;
        }
        Area area;
        if (!AttachmentArea(t, a.level(), a.slice(), a.depthPlane(), area, message))
            return false;
        // A load action other than don't-care or clear falls through both tests and keeps the
        // texels as they are.
        if (a.loadAction() == MTLLoadActionDontCare)
            FillConstant(area, offset, count, kDontCare);
        else if (a.loadAction() == MTLLoadActionClear)
        {
            // Room for one encoded texel of up to four 32-bit channels.
            uint8_t texel[16] = {};
            if (part == Part::kColor)
            {
                // Only clearing needs to encode a colour; the other load actions work on raw bytes
                // and accept formats without a codec.
                if (!MTLPixelFormatHasCodec(info))
                    return message = "the stand-in cannot clear pixel format " + std::to_string(info.format), false;
                // The cast is valid because ForEachAttachment pairs kColor with colour descriptors
                // only; the depth and stencil casts rest on the same pairing.
                const MTLClearColor c = static_cast<const MTLRenderPassColorAttachmentDescriptor&>(a).clearColor();
                const double rgba[4] = {c.red, c.green, c.blue, c.alpha};
                MTLPixelEncode(info, rgba, texel);
            }
            else if (part == Part::kDepth)
                MTLStandInEncodeDepth(info, static_cast<const MTLRenderPassDepthAttachmentDescriptor&>(a).clearDepth(), texel);
            else
                texel[0] = uint8_t(static_cast<const MTLRenderPassStencilAttachmentDescriptor&>(a).clearStencil());
            // The value sits at the start of the pattern and is copied to the part's offset, so a
            // stencil clear takes texel[0] and writes only the stencil byte.
            FillBytes(area, offset, count, texel);
        }
        return true;
    }

    // Resolves every texel of the attachment's samples into the resolve texture: the average
    // of a colour (sample 0 for integer formats and formats the stand-in cannot decode), depth by
    // the filter, stencil from sample 0.
    bool Resolve(const MTLRenderPassAttachmentDescriptor& a, Part part, std::string& message)
    {
        const MTLTexture& t = *a.texture();
        const MTLTexture* r = a.resolveTexture();
        // Tested before anything reads the resolve texture.
        if (r == nullptr)
            return message = "a resolve store action without a resolve texture", false;
        const MTLPixelFormatInfo& info = t.formatInfo();
        NSUInteger offset, count;
        PartRange(info, part, offset, count);
        Area from, to;
        if (!AttachmentArea(t, a.level(), a.slice(), a.depthPlane(), from, message) || !AttachmentArea(*r, a.resolveLevel(), a.resolveSlice(), a.resolveDepthPlane(), to, message))
            return false;
        const NSUInteger samples = t.sampleCount();
        // An 8 x 8 target holds 64 texels, so 4 samples need 256 in the attachment. The equality
        // also keeps the loop below within both areas.
        if (r->sampleCount() != 1 || r->pixelFormat() != t.pixelFormat() || to.texels * samples != from.texels)
            return message = "the resolve texture does not match its attachment (format, size, one sample)", false;
        const bool average = part == Part::kColor && !MTLPixelFormatIsInteger(info) && MTLPixelFormatHasCodec(info);
        // Colour and stencil get sample 0 here, so the filter branch below is for depth alone.
        const MTLMultisampleDepthResolveFilter filter = part == Part::kDepth ? static_cast<const MTLRenderPassDepthAttachmentDescriptor&>(a).depthResolveFilter() : MTLMultisampleDepthResolveFilterSample0;
        for (NSUInteger i = 0; i < to.texels; ++i)
        {
            // The samples of a texel lie next to each other: with 4 samples, texel 3 owns samples
            // 12 to 15.
            const uint8_t* first = from.bytes + i * samples * from.texelBytes;
            uint8_t* out = to.bytes + i * to.texelBytes;
            if (average)
            {
                // Averages decoded values and encodes once at the end, so sRGB colours average in
                // linear light and rounding happens a single time.
                double sum[4] = {}, rgba[4];
                for (NSUInteger s = 0; s < samples; ++s)
                {
                    MTLPixelDecode(info, first + s * from.texelBytes, rgba);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgba[c];
                }
                for (double& c : sum)
                    c /= double(samples);
                MTLPixelEncode(info, sum, out);
            }
            else if (part == Part::kDepth && filter != MTLMultisampleDepthResolveFilterSample0)
            {
                // Remembers which sample wins and not its value. For depths 0.7, 0.3, 0.3, 0.9 the
                // minimum picks sample 1, as a tie keeps the earlier one, and the maximum picks
                // sample 3.
                NSUInteger chosen = 0;
                for (NSUInteger s = 1; s < samples; ++s)
                {
                    const double d = MTLStandInDecodeDepth(info, first + s * from.texelBytes), best = MTLStandInDecodeDepth(info, first + chosen * from.texelBytes);
                    if (filter == MTLMultisampleDepthResolveFilterMin ? d < best : d > best)
                        chosen = s;
                }
                // Copies the stored bytes, so the depth is not rounded again, and only the depth's
                // own range, so the stencil in the target stays.
                std::memcpy(out + offset, first + chosen * from.texelBytes + offset, count);
            }
            else
                std::memcpy(out + offset, first + offset, count);
        }
        return true;
    }

    // Finishes an attachment after the draws. The drawing has already written to the texture, so
    // keeping the contents needs no copy.
    bool Store(const MTLRenderPassAttachmentDescriptor& a, Part part, std::string& message)
    {
        const MTLTexture& t = *a.texture();
        NSUInteger offset, count;
        PartRange(t.formatInfo(), part, offset, count);
        Area area;
        if (!AttachmentArea(t, a.level(), a.slice(), a.depthPlane(), area, message))
            return false;
        switch (a.storeAction())
        {
            case MTLStoreActionStore:
            case MTLStoreActionCustomSampleDepthStore:
                return true;
            case MTLStoreActionDontCare:
                FillConstant(area, offset, count, kDontCare);
                return true;
            case MTLStoreActionMultisampleResolve:
                // The resolve has to come before the fill, which overwrites the samples it reads.
                if (!Resolve(a, part, message))
                    return false;
                FillConstant(area, offset, count, kDontCare);
                return true;
            // Differs from the plain resolve only in keeping the samples afterwards.
            case MTLStoreActionStoreAndMultisampleResolve:
                return Resolve(a, part, message);
            // The pass fails here if MTLStandInSetDeferredStoreAction did not replace the deferred
            // action in time.
            case MTLStoreActionUnknown:
                message = "a deferred store action was never given";
                return false;
        }
        // Reached by values that none of the cases name.
        message = "store action " + std::to_string(unsigned(a.storeAction())) + " is no store action";
        return false;
    }

    // Visits colour slots 0 to 7, then depth, then stencil, skipping those without a texture, and
    // stops at the first false. A texture bound as both depth and stencil is visited twice, once
    // for each part.
    template<typename F> bool ForEachAttachment(const MTLRenderPassDescriptor& d, F&& f)
    {
        for (size_t i = 0; i < 8; ++i)
            if (const MTLRenderPassColorAttachmentDescriptor* a = d.colorAttachments().peek(i))
                if (a->texture() != nullptr && !f(*a, Part::kColor))
                    return false;
        if (d.depthAttachment() != nullptr && d.depthAttachment()->texture() != nullptr && !f(*d.depthAttachment(), Part::kDepth))
            return false;
        if (d.stencilAttachment() != nullptr && d.stencilAttachment()->texture() != nullptr && !f(*d.stencilAttachment(), Part::kStencil))
            return false;
        return true;
    }
}

void MTLStandInEncodeDepth(const MTLPixelFormatInfo& info, double depth, uint8_t* out)
{
    // NaN is handled first because clamp would pass it through to the integer conversion.
    depth = std::isnan(depth) ? 0.0 : std::clamp(depth, 0.0, 1.0);
    if (info.format == MTLPixelFormatDepth16Unorm)
    {
        // Rounds to the nearest step: depth 0.5 is 32767.5 and is stored as 32768.
        const uint16_t v = uint16_t(std::lround(depth * 65535.0));
        std::memcpy(out, &v, 2);
    }
    else if (info.format == MTLPixelFormatDepth24Unorm_Stencil8)
    {
        // 16777215 is the largest 24-bit value; depth 0.5 becomes 8388608, stored as bytes 0x00,
        // 0x00, 0x80.
        const uint32_t v = uint32_t(std::lround(depth * 16777215.0));
        // Writes three bytes, lowest first, and leaves the fourth byte of the texel alone.
        out[0] = uint8_t(v), out[1] = uint8_t(v >> 8), out[2] = uint8_t(v >> 16);
    }
    else
    {
        // The remaining depth formats hold a 32-bit float, still limited to 0 to 1 by the clamp
        // above.
        const float v = float(depth);
        std::memcpy(out, &v, 4);
    }
}

// The inverse of MTLStandInEncodeDepth; the two must treat each format alike, or clears, resolves
// and sampling would disagree.
double MTLStandInDecodeDepth(const MTLPixelFormatInfo& info, const uint8_t* in)
{
    if (info.format == MTLPixelFormatDepth16Unorm)
    {
        uint16_t v;
        std::memcpy(&v, in, 2);
        return v / 65535.0;
    }
    // Bytes 0x00, 0x00, 0x80 give 8388608 / 16777215, just above 0.5. The fourth byte is not read.
    if (info.format == MTLPixelFormatDepth24Unorm_Stencil8)
        return (in[0] | in[1] << 8 | in[2] << 16) / 16777215.0;
    // A float depth is returned as stored, without a clamp.
    float v;
    std::memcpy(&v, in, 4);
    return v;
}

void MTLStandInSetDeferredStoreAction(MTLCommandBuffer::RenderPass& pass, int attachment, MTLStoreAction action)
{
    MTLRenderPassDescriptor& d = *pass.descriptor;
    // Negative or too large indices that are not the depth or stencil constant give null and are
    // reported below.
    MTLRenderPassAttachmentDescriptor* a = attachment == kMTLStandInDepthAttachment ? d.depthAttachment()
        : attachment == kMTLStandInStencilAttachment ? static_cast<MTLRenderPassAttachmentDescriptor*>(d.stencilAttachment())
        : attachment >= 0 && attachment < 8 ? d.colorAttachments()[size_t(attachment)] : nullptr;
    // Only an action still unknown may be set, so a second call for the same attachment is an
    // error once the first has given a real action.
    if (a == nullptr || a->storeAction() != MTLStoreActionUnknown)
        return MTLStandInReportError("a store action for attachment %d, whose pass did not defer it", attachment);
    a->setStoreAction(action);
}

bool MTLStandInExecuteRenderPass(const MTLCommandBuffer::RenderPass& pass, std::string& message)
{
    const MTLRenderPassDescriptor& d = *pass.descriptor;
    // The && chain fixes the order and skips the rest after a failure: if a load or a draw fails,
    // nothing is stored or resolved. Attachments already loaded keep their changes.
    return ForEachAttachment(d, [&](const MTLRenderPassAttachmentDescriptor& a, Part part) { return Load(a, part, message); }) &&
        MTLStandInRasterizeDraws(pass, message) &&
        ForEachAttachment(d, [&](const MTLRenderPassAttachmentDescriptor& a, Part part) { return Store(a, part, message); });
}

bool MTLStandInGenerateMipmaps(const MTLTexture& t, std::string& message)
{
    const MTLPixelFormatInfo& info = t.formatInfo();
    // Averaging needs decoding and encoding, has no meaning for integer formats here, and the
    // loops address one sample per texel.
    if (!MTLPixelFormatHasCodec(info) || MTLPixelFormatIsInteger(info) || t.sampleCount() != 1)
    {
        message = "generateMipmapsForTexture: on pixel format " + std::to_string(info.format) + " (compressed, integer, packed or multisample)";
        return false;
    }
    const NSUInteger bytes = info.bytesPerBlock;
    // Levels must be built in ascending order because each one is averaged from the level before
    // it. Level 0 is only read, and a texture with one level succeeds unchanged.
    for (NSUInteger slice = 0; slice < t.sliceCount(); ++slice)
        for (NSUInteger level = 1; level < t.mipmapLevelCount(); ++level)
        {
            const uint8_t* src = t.standInLevelBytes(level - 1, slice);
            uint8_t* dst = t.standInLevelBytes(level, slice);
            const NSUInteger sw = t.levelWidth(level - 1), sh = t.levelHeight(level - 1), sd = t.levelDepth(level - 1);
            const NSUInteger w = t.levelWidth(level), h = t.levelHeight(level), d = t.levelDepth(level);
            for (NSUInteger z = 0; z < d; ++z)
                for (NSUInteger y = 0; y < h; ++y)
                    for (NSUInteger x = 0; x < w; ++x)
                    {
                        double sum[4] = {}, rgba[4];
                        int taken = 0;
                        // An axis already down to one texel contributes one, not two, so a 4 x 1
                        // source averages 2 texels and a 4 x 4 source 4.
                        for (NSUInteger dz = 0; dz < (sd > 1 ? 2u : 1u); ++dz)
                            for (NSUInteger dy = 0; dy < (sh > 1 ? 2u : 1u); ++dy)
                                for (NSUInteger dx = 0; dx < (sw > 1 ? 2u : 1u); ++dx)
                                {
                                    // With a width of 5 halved to 2, x = 1 averages texels 2 and
                                    // 3, and texel 4 is not taken. The min keeps the coordinates
                                    // inside the source level.
                                    const NSUInteger px = std::min(2 * x + dx, sw - 1), py = std::min(2 * y + dy, sh - 1), pz = std::min(2 * z + dz, sd - 1);
                                    // Texels are addressed as tightly packed rows and planes, in
                                    // the source here and in the target below.
                                    MTLPixelDecode(info, src + ((pz * sh + py) * sw + px) * bytes, rgba);
                                    for (int c = 0; c < 4; ++c)
                                        sum[c] += rgba[c];
                                    ++taken;
                                }
                        // Divides by the number really taken: 1, 2, 4 or 8, depending on how many
                        // axes still have more than one texel.
                        for (double& c : sum)
                            c /= taken;
                        MTLPixelEncode(info, sum, dst + ((z * h + y) * w + x) * bytes);
                    }
        }
    return true;
}
