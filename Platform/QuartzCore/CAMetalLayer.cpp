/*
 * Lends out a layer's three texture slots as drawables and takes them back. nextDrawable claims a
 * slot under the mutex, waiting on m_Returned while none is free; Return, reached from a present
 * or from the drawable's destructor, frees it and wakes the waiters. A presented frame passes
 * through the capture sink before its slot is freed. Textures are made when a slot is first used
 * and dropped whenever a property they depend on is set.
 */
#include "Platform/QuartzCore/CAMetalLayer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    CALayer* MakeMetalLayer() { return new CAMetalLayer(); }
    const CALayerClass kMetalLayerClass = { "CAMetalLayer", &MakeMetalLayer };
    // Atomic because the host sets it on one thread while presents read it on another.
    std::atomic<CAMetalLayerCaptureSink> s_CaptureSink{nullptr};
    // Read once in a layer's constructor, so a change leaves existing layers as they are.
    std::atomic<double> s_DefaultWaitSeconds{1.0};

    // Top-down RGBA8 of level 0 of a drawable's texture (sRGB-encoded where the texture is);
    // empty for a format the capture cannot convert.
    std::vector<unsigned char> CapturePixels(const MTLTexture& texture)
    {
        const MTLPixelFormatInfo& info = texture.formatInfo();
        const NSUInteger width = texture.width(), height = texture.height();
        std::vector<unsigned char> rgba(width * height * 4);
        const uint8_t* texels = texture.standInLevelBytes(0, 0);
        const bool bgra8 = texture.pixelFormat() == MTLPixelFormatBGRA8Unorm || texture.pixelFormat() == MTLPixelFormatBGRA8Unorm_sRGB;
        const bool rgba8 = texture.pixelFormat() == MTLPixelFormatRGBA8Unorm || texture.pixelFormat() == MTLPixelFormatRGBA8Unorm_sRGB;
        // The four 8-bit formats are copied byte by byte and need no codec. For another format
        // without one, the empty result makes Return print a message instead of calling the sink.
        if (!bgra8 && !rgba8 && !MTLPixelFormatHasCodec(info))
            return {};
        const MTLPixelFormatInfo& eight = *MTLPixelFormatGetInfo(info.srgb ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm);
        for (NSUInteger i = 0; i < width * height; ++i)
        {
            unsigned char* out = &rgba[i * 4];
            // Rows are packed without padding: at width 4 and 4 bytes a texel, row 1 starts at
            // byte 16.
            const uint8_t* in = texels + i * info.bytesPerBlock;
            if (bgra8)
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
            else if (rgba8)
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3];
            else
            {
                // Decoded to linear, then 8 bits in the texture's own transfer.
                double c[4];
                MTLPixelDecode(info, in, c);
                MTLPixelEncode(eight, c, out);
            }
        }
        return rgba;
    }
}

// ---------------------------------------------------------------- drawables
CAMetalDrawable::CAMetalDrawable(CAMetalLayer* layer, int slot, MTLTexture* texture) : m_Layer(layer), m_Texture(texture), m_Slot(slot) {}

// Gives back a drawable that was never presented. After a present, Return finds m_Returned set and
// leaves at once, so a slot already lent out again is not freed under its new holder.
CAMetalDrawable::~CAMetalDrawable()
{
    m_Layer->Return(*this, false);
}

void CAMetalDrawable::present()
{
    standInPresent(0.0);
}

// The minimum duration is ignored: the frame counts as presented at once.
void CAMetalDrawable::standInPresent(double)
{
    m_Layer->Return(*this, true);
}

// ---------------------------------------------------------------- layer
CAMetalLayer::CAMetalLayer() : CALayer(&kMetalLayerClass), m_WaitSeconds(s_DefaultWaitSeconds.load()) {}

void CAMetalLayer::hostSetDefaultDrawableWait(double seconds) { s_DefaultWaitSeconds.store(seconds); }

const CALayerClass* CAMetalLayer::layerClass() { return &kMetalLayerClass; }

void CAMetalLayer::hostSetCaptureSink(CAMetalLayerCaptureSink sink) { s_CaptureSink.store(sink); }

void CAMetalLayer::DropTextures()
{
    // Clears only the textures, not the in-flight flags. A slot still lent out stays taken until
    // its old drawable returns, and its next drawable gets a texture with the new properties.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (MTLRef<MTLTexture>& texture : m_Textures)
        texture.reset(); // a drawable in flight keeps its own
}

void CAMetalLayer::setDevice(MTLDevice* device)
{
    m_Device = device;
    DropTextures();
}

void CAMetalLayer::setPixelFormat(MTLPixelFormat format)
{
    m_PixelFormat = format;
    DropTextures();
}

void CAMetalLayer::setDrawableSize(CGSize size)
{
    m_DrawableSize = size;
    DropTextures();
}

void CAMetalLayer::setFramebufferOnly(bool only)
{
    m_FramebufferOnly = only;
    DropTextures();
}

int CAMetalLayer::hostPresentedCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Presented;
}

// A presented drawable is still counted here while the sink reads it, although hostPresentedCount
// already includes it.
int CAMetalLayer::hostDrawablesInFlight() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (bool inFlight : m_InFlight)
        count += inFlight ? 1 : 0;
    return count;
}

CAMetalDrawable* CAMetalLayer::nextDrawable()
{
    // Fractions are cut off, so a side of 0.5 becomes 0 and counts as no size.
    const NSUInteger width = NSUInteger(m_DrawableSize.width), height = NSUInteger(m_DrawableSize.height);
    if (!m_Device || width == 0 || height == 0)
        return nullptr;
    std::unique_lock<std::mutex> lock(m_Mutex);
    int slot = -1;
    // The wait condition also picks the slot: it stores the lowest free index and then answers
    // true. It runs with the mutex held, so the slot is still free when the wait ends.
    auto free = [&] {
        for (int i = 0; i < kDrawableCount; ++i)
            if (!m_InFlight[i])
                return slot = i, true;
        return false;
    };
    // Returns at once if a slot is free. A wake-up that finds none goes back to waiting, and false
    // means the time ran out.
    if (!m_Returned.wait_for(lock, std::chrono::duration<double>(m_WaitSeconds), free))
        return nullptr;
    if (!m_Textures[slot])
    {
        MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(m_PixelFormat, width, height, false));
        d->setUsage(m_FramebufferOnly ? MTLTextureUsageRenderTarget : MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
        m_Textures[slot] = MTLRef<MTLTexture>::Adopt(m_Device->newTextureWithDescriptor(d.get()));
        // The slot is not marked yet, so a failed allocation leaves it free for the next call.
        if (!m_Textures[slot])
            return nullptr;
        m_Textures[slot]->standInSetFramebufferOnly(m_FramebufferOnly);
    }
    // Marked under the same lock that found it free, so two callers cannot get one slot.
    m_InFlight[slot] = true;
    return new CAMetalDrawable(this, slot, m_Textures[slot].get());
}

// Works in three steps. The flag is taken under the mutex, so a drawable goes back once however
// often this is called. The capture then runs without the mutex, so a slow sink does not block the
// layer's other methods. The slot is freed last, because freeing it earlier would let a new frame
// be drawn into the texture while its pixels are being read.
void CAMetalLayer::Return(CAMetalDrawable& drawable, bool presented)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (drawable.m_Returned)
            return;
        drawable.m_Returned = true;
        if (presented)
            ++m_Presented;
    }
    if (presented)
        if (CAMetalLayerCaptureSink sink = s_CaptureSink.load())
        {
            const std::vector<unsigned char> rgba = CapturePixels(*drawable.texture());
            if (rgba.empty())
                std::fprintf(stderr, "CAMetalLayer: no capture of pixel format %u\n", unsigned(drawable.texture()->pixelFormat()));
            else
                sink(rgba.data(), int(drawable.texture()->width()), int(drawable.texture()->height()));
        }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_InFlight[drawable.m_Slot] = false;
    }
    m_Returned.notify_all();
}
