#pragma once
// The graphics device base: so far the stereo record every device embeds and the device state
// the record reads and writes. Back ends derive from it and implement the constant-buffer
// operations, which do nothing here. Owned and used by the thread that drives the device.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/extensions/StereoSupport.h"

#include <cstddef>
#include <cstdint>
#include <thread>

struct RenderSurfaceBase;
struct RenderTargetSetup;

class GfxDevice
{
public:
    // rendererKind identifies the graphics API (21 needs no per-eye index buffers).
    explicit GfxDevice(int rendererKind = 0);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // The device's initialisation step for stereo: the back ends pass their implementation,
    // the base device none.
    void InitializeStereo(ISinglePassStereoImpl* implementation);
    StereoSupport& GetStereoSupport() { return m_Stereo; }

    int GetRendererKind() const { return m_RendererKind; }

    // The current stereo mode (0 at start). SetStereoMode hands a different mode to the stereo
    // record, which then stores it with StoreStereoMode.
    int GetStereoMode() const { return m_StereoMode; }
    void SetStereoMode(int mode);
    void StoreStereoMode(int mode);

    int GetStereoState() const { return m_StereoState; }
    void SetStereoState(int value);
    bool IsStereoStateDirty() const { return m_StereoStateDirty; }
    void MarkStereoStateDirty() { m_StereoStateDirty = true; }
    void ClearStereoStateDirty() { m_StereoStateDirty = false; }

    const RectInt& GetCurrentRect() const { return m_CurrentRect; }
    void SetCurrentRect(const RectInt& rect) { m_CurrentRect = rect; }

    // Replaces the contents of the global constant buffer (created on first use).
    virtual void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size);
    // Records that target draws its left-eye data from left and its right-eye data from right.
    virtual void PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size);

    // Frame operations of the player's rendering. The base device is always valid and does
    // nothing but keep the inside-frame flag and the linear-colour-space flag.
    virtual bool IsValidState() { return true; }
    // Tries to recover a lost device; true when it reports success.
    virtual bool HandleInvalidState() { return false; }
    virtual void SetActiveColorSpaceLinear(bool linear) { m_LinearColorSpace = linear; }
    bool GetActiveColorSpaceLinear() const { return m_LinearColorSpace; }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // 1: present right after drawing (what this build's devices answer); 0: present before the
    // next update.
    virtual int GetPresentTiming() { return 1; }
    virtual void ResetFrameStats() {}
    virtual void SetBackBufferDisplay(int displayIndex, const RectInt& rect) { (void)displayIndex; (void)rect; }
    virtual void SetStereoEye(int eye) { (void)eye; }
    virtual void PresentFrame() {}
    // After presenting: the frame is over for the device.
    virtual void SignalFrameEnd() {}
    // The bookkeeping at the end of a rendered frame.
    virtual void FinishFrameBookkeeping() {}
    // A profiler marker's start and end, announced to the device's own tools.
    virtual void BeginProfileEvent(const char* name) { (void)name; }
    virtual void EndProfileEvent() {}

    // --- Thread ownership ---
    // The thread that drives the device: the creating thread until another acquires it.
    bool IsOwnerThread() const;
    // Takes the device to the calling thread (the back end makes its context current there);
    // release hands it back to the previous owner.
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // --- Render surfaces ---
    // A new texture identifier (never 0).
    uint32_t CreateTextureID();
    // Frees a surface made by a back end; null does nothing.
    virtual void DestroyRenderSurface(RenderSurfaceBase* surface);
    // Forgets the native texture registered under the identifier (the back end's map).
    virtual void UnregisterNativeTexture(uint32_t textureID) { (void)textureID; }
    // Makes the setup's colour surfaces and depth surface current. A depth surface as colour or
    // a colour surface as depth is refused with an error and binds nothing.
    void SetRenderTargets(const RenderTargetSetup& setup);
    RenderSurfaceBase* GetActiveRenderColorSurface() const { return m_ActiveColor; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const { return m_ActiveDepth; }
    // The surfaces presented; both are marked as back-buffer surfaces. Not owned.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    RenderSurfaceBase* GetBackBufferColorSurface() const { return m_BackBufferColor; }
    RenderSurfaceBase* GetBackBufferDepthSurface() const { return m_BackBufferDepth; }

protected:
    // The back end's binding of an accepted setup.
    virtual void SetRenderTargetsImpl(const RenderTargetSetup& setup) { (void)setup; }

private:
    StereoSupport m_Stereo;
    int m_RendererKind;
    int m_StereoMode = 0;
    int m_StereoState = 0;
    bool m_StereoStateDirty = false;
    RectInt m_CurrentRect = {0, 0, 0, 0};
    bool m_InsideFrame = false;
    bool m_LinearColorSpace = false;
    RenderSurfaceBase* m_ActiveColor = nullptr;
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    std::thread::id m_OwnerThread;
    std::thread::id m_PreviousOwnerThread;
};

// The current device: null before graphics start-up and after shutdown. Set and cleared by
// graphics start-up and shutdown on the main thread; read from any thread once set.
GfxDevice& GetGfxDevice();
bool IsGfxDeviceValid();
void SetGfxDevice(GfxDevice* device);
