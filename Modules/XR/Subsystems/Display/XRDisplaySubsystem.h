#pragma once
// The XR display kind ("displays" in a manifest): a plug-in that decides each frame's render
// passes, their textures, eye poses, projections and viewports, and the culling parameters. While
// it runs, the bridge (VRDeviceToXRDisplay.h) answers the engine's VR device questions from the
// plug-in's frame.
//
// Two double buffers are the only data the main and graphics threads share: the hints the main
// thread writes for the plug-in, and the frames the plug-in populates on the graphics thread.
// They are exchanged after the GPU wait, once the graphics thread has done the work queued
// before the fence, so neither side locks. The frame populated after frame n is presented is
// the one frame n + 1 renders with. Per frame (XR frame hooks):
//   early update ..... UpdateState: the plug-in's focus, its change reported to scripts
//   after GPU wait ... SwapBuffers (the frame's counts clamped to what the record holds)
//   before render .... CheckFrame: a failed graphics call stops the display; frame time-out
//   end of frame ..... the graphics thread submits the frame
//   post present ..... the graphics thread populates the next frame; a fence is recorded
// A failed graphics-thread call is kept in the frame's status: the graphics thread skips
// submit and populate from then on, until a Start of the plug-in succeeds again.

#include "Modules/XR/Subsystems/Display/XRDisplayInterface.h"
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <atomic>
#include <cstdint>

class XRDisplaySubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRDisplaySubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    // The current interface and the two legacy ones under their GUIDs.
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "displays"; }
    uint32_t GetLegacyVRKindMask() const override { return 2; }
};

class XRDisplaySubsystem final : public XRSubsystem
{
public:
    // What the graphics thread reads: the provider record, the handle and the hints.
    struct HintsBlock
    {
        const XRDisplayGraphicsProvider* provider;
        XRSubsystemHandle handle;
        XRFrameHints hints;
    };
    struct FrameBlock
    {
        int32_t status; // the last graphics-thread call's result
        XRNextFrame frame;
        double populatedAt; // seconds, the engine's clock
        XRRenderingCaps caps;
        float appliedViewport[4];
    };

    XRDisplaySubsystem();
    ~XRDisplaySubsystem() override;

    int32_t Initialize() override;
    void Stop() override;
    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entries 1-6.
    int32_t RegisterDisplayProvider(const XRDisplayProvider* provider);
    int32_t RegisterGraphicsProvider(const XRDisplayGraphicsProvider* provider);
    int32_t CreateTexture(const XRTextureDesc* desc, uint32_t* outId);
    int32_t QueryTextureDesc(uint32_t id, XRTextureDesc* out) const;
    int32_t DestroyTexture(uint32_t id);
    static int32_t GetLegacyDeviceTable(void** out);

    // The main thread's side: the frame it renders with and the hints it writes.
    const FrameBlock& GetMainFrame() const { return *m_Frames.mainBlock; }
    XRFrameHints& GetMainHints() { return m_Hints.mainBlock->hints; }
    XRTextureManager& GetTextures() { return m_Textures; }
    const XRTextureManager& GetTextures() const { return m_Textures; }
    bool GetFocusLost() const { return m_FocusLost != 0; }
    // Set by the legacy plug-ins' populate (graphics thread): their poses are not relative to
    // the centre eye.
    bool ArePosesInTrackingSpace() const { return m_PosesAreTrackingSpace.load(std::memory_order_relaxed) != 0; }
    void SetPosesInTrackingSpace() { m_PosesAreTrackingSpace.store(1, std::memory_order_relaxed); }

    // The engine's view of the frame into the main thread's hints, with their changed bits.
    void UpdateHints();

    // The render viewport scale and the render scale, process-wide, stored unchecked.
    static float GetRenderViewportScale();
    static void SetRenderViewportScale(float scale);
    static float GetRenderScale();
    static void SetRenderScale(float scale);

    // The handle's display subsystem, or null for a null handle or another kind's.
    static XRDisplaySubsystem* FromDisplayHandle(XRSubsystemHandle handle);

protected:
    void OnStarted() override;

private:
    template<class Block>
    struct DoubleBuffer
    {
        Block blocks[2];
        int written; // the block the writer fills
        Block* mainBlock;
        Block* graphicsBlock;
    };

    static void OnPauseChanged(const void* self, int32_t paused);
    static void UpdateStateCallback(const void* self);
    static void CheckFrameCallback(const void* self);
    static void QueueSubmitCallback(const void* self);
    static void QueuePopulateCallback(const void* self);
    static void SwapBuffersCallback(const void* self);
    static void GraphicsCall(int event, void* self);

    void UpdateState();
    void CheckFrame();
    void SwapBuffers();
    void ClampMainFrame();
    void RunOnGraphicsThread(int event);
    void GraphicsStart();
    void GraphicsSubmit();
    void GraphicsPopulate();
    void GraphicsStop();
    void UnregisterFrameSteps();

    std::atomic<uint8_t> m_PosesAreTrackingSpace{0};
    XRDisplayProvider m_DisplayProvider;
    XRDisplayGraphicsProvider m_GraphicsProvider;
    DoubleBuffer<HintsBlock> m_Hints;
    DoubleBuffer<FrameBlock> m_Frames;
    XRTextureManager m_Textures;
    uint8_t m_FocusLost = 0;
    bool m_PauseHooked = false;
    bool m_CountsWarned = false;
};

// Registers the display kind with the subsystem manager.
void RegisterXRDisplayKind();
