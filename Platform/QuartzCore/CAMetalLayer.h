#pragma once
// The layer of a Metal rendering view and its drawables: a ring of three textures of the
// layer's drawable size and pixel format. nextDrawable hands out a free one, waiting up to a
// second while all three are in flight; a drawable goes back to the ring once the command
// buffer presenting it completes (or when it is let go unpresented). A headless host's capture
// sink gets every presented frame as top-down RGBA8. nextDrawable on the thread that renders;
// presents on the stand-in GPU thread.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/QuartzCore/CALayer.h"

#include <condition_variable>
#include <mutex>

class CAMetalLayer;

class CAMetalDrawable : public MTLDrawable
{
public:
    MTLTexture* texture() const { return m_Texture.get(); }
    CAMetalLayer* layer() const { return m_Layer.get(); }
    // Presents now (without a command buffer).
    void present();
    void standInPresent(double minimumDuration) override;

private:
    friend class CAMetalLayer;
    CAMetalDrawable(CAMetalLayer* layer, int slot, MTLTexture* texture);
    ~CAMetalDrawable() override;

    MTLRef<CAMetalLayer> m_Layer;
    MTLRef<MTLTexture> m_Texture;
    int m_Slot;
    bool m_Returned = false; // under the layer's mutex
};

// A headless host's sink for presented frames (EAGLContext::hostCaptureImage writes them as
// frame-NNNNNN.png); false when the frame could not be kept.
typedef bool (*CAMetalLayerCaptureSink)(const unsigned char* rgba, int width, int height);

class CAMetalLayer : public CALayer
{
public:
    static const CALayerClass* layerClass(); // "CAMetalLayer"
    static constexpr int kDrawableCount = 3;

    CAMetalLayer();

    MTLDevice* device() const { return m_Device.get(); }
    void setDevice(MTLDevice* device);
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    void setPixelFormat(MTLPixelFormat format);
    // Pixels; (0, 0) until set.
    CGSize drawableSize() const { return m_DrawableSize; }
    void setDrawableSize(CGSize size);
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool only);
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }

    // A drawable with one reference, or null: no device, no size, or none came free within the
    // wait (one second unless a host changed it, or the host's default for new layers).
    CAMetalDrawable* nextDrawable();

    // --- Host side ---
    static void hostSetCaptureSink(CAMetalLayerCaptureSink sink);
    void hostSetDrawableWait(double seconds) { m_WaitSeconds = seconds; }
    // The wait of layers made from now on (1 second at start).
    static void hostSetDefaultDrawableWait(double seconds);
    // Frames presented by this layer.
    int hostPresentedCount() const;
    // Drawables handed out and not yet back.
    int hostDrawablesInFlight() const;

private:
    friend class CAMetalDrawable;
    void Return(CAMetalDrawable& drawable, bool presented);
    // Each slot's texture; remade when the size, format or framebuffer-only flag changed.
    void DropTextures();

    MTLRef<MTLDevice> m_Device;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    CGSize m_DrawableSize{0, 0};
    bool m_FramebufferOnly = true;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    double m_WaitSeconds;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Returned;
    bool m_InFlight[kDrawableCount] = {};
    MTLRef<MTLTexture> m_Textures[kDrawableCount];
    int m_Presented = 0;
};
