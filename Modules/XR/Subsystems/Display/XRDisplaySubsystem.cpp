/*
 * Drives a display plug-in across the main and the graphics thread. While the display runs, frame
 * hooks update its focus state, check the current frame and queue the submit and populate events,
 * which call the plug-in on the graphics thread. Hints travel to the plug-in and frames travel
 * back through two pairs of blocks; each thread works on its own block of a pair until SwapBuffers
 * exchanges them after the GPU wait. A failed graphics call leaves its code in the frame block,
 * and CheckFrame stops the display once that block reaches the main thread.
 */
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraScripting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/TickClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/XR/Subsystems/Display/XRDisplaySubsystem"


namespace XRDisplaySubsystemDetail
{
    // The values travel as the plain int of a marker callback and are told apart again in
    // GraphicsCall.
    enum GraphicsEvent
    {
        kGraphicsStart,
        kGraphicsSubmit,
        kGraphicsPopulate,
        kGraphicsStop,
    };

    // Both scales are shared by all displays and reach a plug-in only through the next
    // UpdateHints.
    float s_RenderViewportScale = 1.0f;
    float s_RenderScale = 1.0f;

    // The defaults fill the slots a plug-in leaves empty, so the stored functions are called
    // without a null check. They report success because a failure from a graphics call would stop
    // the display.
    int32_t DefaultUpdateDisplayState(XRSubsystemHandle, void*, uint8_t*) { return kXRErrorCodeSuccess; }
    int32_t DefaultFrameTimeout(XRSubsystemHandle, void*, XRNextFrame*) { return kXRErrorCodeSuccess; }
    int32_t DefaultStart(XRSubsystemHandle, void*, XRRenderingCaps*) { return kXRErrorCodeSuccess; }
    int32_t DefaultSubmitFrame(XRSubsystemHandle, void*) { return kXRErrorCodeSuccess; }
    int32_t DefaultPopulateNextFrame(XRSubsystemHandle, void*, const XRFrameHints*, XRNextFrame*) { return kXRErrorCodeSuccess; }
    int32_t DefaultStop(XRSubsystemHandle, void*) { return kXRErrorCodeSuccess; }

    double SecondsSinceStartup()
    {
        return TicksToSeconds(GetTimeSinceStartupTicks());
    }

    template<class Function>
    void Keep(Function& stored, Function given)
    {
        if (given != nullptr)
            stored = given;
    }

    // The device's plug-in rendering brackets, when the plug-in asks for them.
    struct PluginRenderingScope
    {
        // The decision is stored once, so the destructor ends exactly what the constructor began.
        explicit PluginRenderingScope(bool wrap) : active(wrap && IsGfxDeviceValid())
        {
            if (active)
                GetGfxDevice().BeginPluginRendering();
        }
        ~PluginRenderingScope()
        {
            if (active)
                GetGfxDevice().EndPluginRendering();
        }
        bool active;
    };
}

namespace DisplayDetail = XRDisplaySubsystemDetail;

XRDisplaySubsystem::XRDisplaySubsystem()
{
    m_DisplayProvider = XRDisplayProvider{nullptr, &DisplayDetail::DefaultUpdateDisplayState, &DisplayDetail::DefaultFrameTimeout};
    m_GraphicsProvider = XRDisplayGraphicsProvider{nullptr, &DisplayDetail::DefaultStart, &DisplayDetail::DefaultSubmitFrame, &DisplayDetail::DefaultPopulateNextFrame, &DisplayDetail::DefaultStop};
    memset(&m_Hints.blocks, 0, sizeof(m_Hints.blocks));
    memset(&m_Frames.blocks, 0, sizeof(m_Frames.blocks));
    for (HintsBlock& block : m_Hints.blocks)
    {
        // Both blocks point at the same provider member, so a later registration is seen through
        // either of them.
        block.provider = &m_GraphicsProvider;
        block.handle = GetHandle();
    }
    // The main thread writes hints block 0 and reads frame block 1; the graphics thread the other.
    m_Hints.written = 0;
    m_Hints.mainBlock = &m_Hints.blocks[0];
    m_Hints.graphicsBlock = &m_Hints.blocks[1];
    m_Frames.written = 0;
    m_Frames.graphicsBlock = &m_Frames.blocks[0];
    m_Frames.mainBlock = &m_Frames.blocks[1];
}

XRDisplaySubsystem::~XRDisplaySubsystem()
{
    // The hooks go first, so that no frame step queues another event behind the fence below.
    UnregisterFrameSteps();
    // GetIfCreated is used so that destroying a display does not bring the hooks into being.
    if (m_PauseHooked)
        if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
            hooks->onPauseChanged.Unregister(&OnPauseChanged, this);
    VRDeviceToXRDisplay::Uninstall(*this);
    // Nothing queued for the graphics thread may reach a freed subsystem.
    if (IsGfxDeviceValid())
        GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
}

XRDisplaySubsystem* XRDisplaySubsystem::FromDisplayHandle(XRSubsystemHandle handle)
{
    // The dynamic cast is what turns the handle of another subsystem kind into null.
    return handle != nullptr ? dynamic_cast<XRDisplaySubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

size_t XRDisplaySubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRDisplaySubsystem;
}

float XRDisplaySubsystem::GetRenderViewportScale() { return DisplayDetail::s_RenderViewportScale; }
void XRDisplaySubsystem::SetRenderViewportScale(float scale) { DisplayDetail::s_RenderViewportScale = scale; }
float XRDisplaySubsystem::GetRenderScale() { return DisplayDetail::s_RenderScale; }
void XRDisplaySubsystem::SetRenderScale(float scale) { DisplayDetail::s_RenderScale = scale; }

int32_t XRDisplaySubsystem::RegisterDisplayProvider(const XRDisplayProvider* provider)
{
    if (provider == nullptr)
        return kXRErrorCodeInvalidArgument;
    // The user data is replaced even where a null entry keeps the earlier function.
    m_DisplayProvider.userData = provider->userData;
    DisplayDetail::Keep(m_DisplayProvider.UpdateDisplayState, provider->UpdateDisplayState);
    DisplayDetail::Keep(m_DisplayProvider.FrameTimeout, provider->FrameTimeout);
    return kXRErrorCodeSuccess;
}

int32_t XRDisplaySubsystem::RegisterGraphicsProvider(const XRDisplayGraphicsProvider* provider)
{
    if (provider == nullptr)
        return kXRErrorCodeInvalidArgument;
    m_GraphicsProvider.userData = provider->userData;
    DisplayDetail::Keep(m_GraphicsProvider.Start, provider->Start);
    DisplayDetail::Keep(m_GraphicsProvider.SubmitFrame, provider->SubmitFrame);
    DisplayDetail::Keep(m_GraphicsProvider.PopulateNextFrame, provider->PopulateNextFrame);
    DisplayDetail::Keep(m_GraphicsProvider.Stop, provider->Stop);
    m_Hints.mainBlock->provider = &m_GraphicsProvider;
    return kXRErrorCodeSuccess;
}

int32_t XRDisplaySubsystem::CreateTexture(const XRTextureDesc* desc, uint32_t* outId)
{
    if (desc == nullptr || outId == nullptr)
        return kXRErrorCodeInvalidArgument;
    *outId = m_Textures.RequestCreateTexture(*desc);
    // Id 0 means no texture, so it doubles as the sign that the request failed.
    return *outId != 0 ? kXRErrorCodeSuccess : kXRErrorCodeFailure;
}

int32_t XRDisplaySubsystem::QueryTextureDesc(uint32_t id, XRTextureDesc* out) const
{
    if (out == nullptr)
        return kXRErrorCodeInvalidArgument;
    return m_Textures.QueryTextureDesc(id, out) ? kXRErrorCodeSuccess : kXRErrorCodeFailure;
}

int32_t XRDisplaySubsystem::DestroyTexture(uint32_t id)
{
    if (id == 0)
        return kXRErrorCodeFailure;
    return m_Textures.RequestDestroyTexture(id) ? kXRErrorCodeSuccess : kXRErrorCodeFailure;
}

int32_t XRDisplaySubsystem::GetLegacyDeviceTable(void** out)
{
    if (out == nullptr)
        return kXRErrorCodeInvalidArgument;
    IVRDevice* device = GetEffectiveVRDevice();
    if (device == nullptr)
        return kXRErrorCodeFailure;
    // Table B is preferred; table A is the fallback and is passed on as it comes.
    void* table = device->GetInputTableB();
    *out = table != nullptr ? table : device->GetInputTableA();
    return kXRErrorCodeSuccess;
}

int32_t XRDisplaySubsystem::Initialize()
{
    const int32_t code = InitializeProvider();
    // The flag keeps a repeated Initialize from hooking twice. The hook lasts until Shutdown and
    // not merely until Stop, because the resume call has to reach a display that the pause has
    // stopped.
    if (code == kXRErrorCodeSuccess && !m_PauseHooked)
    {
        XRFrameHooks::Get().onPauseChanged.Register(&OnPauseChanged, this);
        m_PauseHooked = true;
    }
    return code;
}

void XRDisplaySubsystem::OnPauseChanged(const void* self, int32_t paused)
{
    XRDisplaySubsystem* display = static_cast<XRDisplaySubsystem*>(const_cast<void*>(self));
    if (paused != 0)
        display->Stop();
    else
        display->Start();
}

void XRDisplaySubsystem::OnStarted()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onEarlyUpdateB.Register(&UpdateStateCallback, this);
    hooks.onBeforeRender.Register(&CheckFrameCallback, this);
    hooks.onEndOfFrame.Register(&QueueSubmitCallback, this);
    hooks.onPostPresent.Register(&QueuePopulateCallback, this);
    hooks.onAfterGPUWait.Register(&SwapBuffersCallback, this);
    VRDeviceToXRDisplay::Install(*this);
    // The plug-in's Start goes ahead of a fence, and the wait on it comes before the first
    // populate is queued. The closing fence covers that populate for the next GPU wait.
    RunOnGraphicsThread(DisplayDetail::kGraphicsStart);
    hooks.RecordGPUFence();
    hooks.WaitForGPU();
    RunOnGraphicsThread(DisplayDetail::kGraphicsPopulate);
    hooks.RecordGPUFence();
}

void XRDisplaySubsystem::Stop()
{
    // Without this check a second Stop would queue another stop event for a plug-in that is
    // already stopped.
    if (!IsRunning())
        return;
    // With a graphics device this only queues the plug-in's graphics stop; nothing here waits for
    // it. Shutdown and the destructor do the waiting.
    RunOnGraphicsThread(DisplayDetail::kGraphicsStop);
    StopProvider();
    VRDeviceToXRDisplay::Uninstall(*this);
    UnregisterFrameSteps();
}

void XRDisplaySubsystem::UnregisterFrameSteps()
{
    // Null means the hooks were never created, so there is nothing to remove.
    XRFrameHooks* hooks = XRFrameHooks::GetIfCreated();
    if (hooks == nullptr)
        return;
    hooks->onAfterGPUWait.Unregister(&SwapBuffersCallback, this);
    hooks->onEndOfFrame.Unregister(&QueueSubmitCallback, this);
    hooks->onPostPresent.Unregister(&QueuePopulateCallback, this);
    hooks->onBeforeRender.Unregister(&CheckFrameCallback, this);
    hooks->onEarlyUpdateB.Unregister(&UpdateStateCallback, this);
}

void XRDisplaySubsystem::Shutdown()
{
    if (IsRunning())
        Stop();
    XRFrameHooks& hooks = XRFrameHooks::Get();
    // The stop event queued above has to finish on the graphics thread before the provider is shut
    // down.
    hooks.RecordGPUFence();
    hooks.WaitForGPU();
    ShutdownProvider();
    if (m_PauseHooked)
    {
        hooks.onPauseChanged.Unregister(&OnPauseChanged, this);
        m_PauseHooked = false;
    }
    // Comes after the provider's shutdown, so textures the plug-in destroys by itself during it
    // are still known.
    m_Textures.DestroyAll();
}

// The hooks carry a const pointer; casting the const away is valid because the display registered
// itself as a non-const object.
void XRDisplaySubsystem::UpdateStateCallback(const void* self)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(self))->UpdateState();
}
void XRDisplaySubsystem::CheckFrameCallback(const void* self)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(self))->CheckFrame();
}
void XRDisplaySubsystem::QueueSubmitCallback(const void* self)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(self))->RunOnGraphicsThread(DisplayDetail::kGraphicsSubmit);
}
void XRDisplaySubsystem::QueuePopulateCallback(const void* self)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(self))->RunOnGraphicsThread(DisplayDetail::kGraphicsPopulate);
    // Fencing the populate lets the GPU wait that precedes SwapBuffers cover it, so the frame is
    // complete when the blocks change hands.
    XRFrameHooks::Get().RecordGPUFence();
}
void XRDisplaySubsystem::SwapBuffersCallback(const void* self)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(self))->SwapBuffers();
}

void XRDisplaySubsystem::UpdateState()
{
    const uint8_t before = m_FocusLost;
    // A failed update keeps the value heard last, so that a change it hides is heard later.
    if (m_DisplayProvider.UpdateDisplayState(GetHandle(), m_DisplayProvider.userData, &m_FocusLost) != kXRErrorCodeSuccess)
    {
        m_FocusLost = before;
        return;
    }
    // Compared as booleans, since the plug-in may write any byte: going from 1 to 2 is no change,
    // going from 0 to 2 is.
    const bool lost = m_FocusLost != 0;
    if (lost == (before != 0))
        return;
    // Either call may end this subsystem: nothing of it is read after them.
    XRFrameHooks::Get().RaiseFocusChanged(lost);
    // The sense is inverted: the hook is told that focus was lost, the script event that the
    // display has focus.
    InvokeXRDisplayFocusChanged(!lost);
}

// Builds the wanted values apart, compares them with the main block to set the change bits, then
// copies them in. Fields without a source stay zero, such as the clip planes when there is no main
// camera.
void XRDisplaySubsystem::UpdateHints()
{
    const FrameBlock& frame = *m_Frames.mainBlock;
    const XRRenderPass* passes = frame.frame.renderPasses;
    XRFrameHints fresh = {};
    // A lone pass counts as shared whatever the unused second entry holds. With culling indices 0
    // and 1, a count of 2 gives false and a count of 1 gives true.
    const bool sharedCulling = passes[0].cullingPassIndex == passes[1].cullingPassIndex || frame.frame.renderPassCount == 1;
    fresh.singlePassAllowed = XRSubsystemManager::Get().HasDisplayDescriptors() && (frame.caps.noSinglePass & 1) == 0 && sharedCulling;
    const float s = DisplayDetail::s_RenderViewportScale;
    // Only width and height follow the scale: 0.8 gives the viewport 0, 0, 0.8, 0.8.
    fresh.renderViewport[2] = fresh.renderViewport[3] = s;
    fresh.renderScale = DisplayDetail::s_RenderScale;
    if (Camera* camera = CameraScripting::FindMainCamera())
    {
        fresh.nearClip = camera->GetNear();
        fresh.farClip = camera->GetFar();
    }
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        fresh.linearColorSpace = settings->m_ActiveColorSpace == 1;
        fresh.no32BitDisplayBuffer = !settings->use32BitDisplayBuffer;
    }

    XRFrameHints& hints = m_Hints.mainBlock->hints;
    // Bits are added and not assigned, so a change stays marked until CheckFrame clears it, even
    // if hints are updated again before that.
    if (fresh.singlePassAllowed != hints.singlePassAllowed)
        hints.changed |= kXRHintSinglePassChanged;
    if (!ApproximatelyEqual4(fresh.renderViewport, hints.renderViewport, 0.0001f))
        hints.changed |= kXRHintViewportChanged;
    // Written as a negated comparison so that a NaN scale counts as a change.
    if (!(std::fabs(fresh.renderScale - hints.renderScale) <= 0.000001f))
        hints.changed |= kXRHintRenderScaleChanged;
    // Copies bytes 0 to 35, up to and including the render scale. The layers, their descriptions
    // and the change bits behind them are kept.
    memcpy(&hints, &fresh, offsetof(XRFrameHints, layers));
}

void XRDisplaySubsystem::CheckFrame()
{
    FrameBlock& frame = *m_Frames.mainBlock;
    if (frame.status != kXRErrorCodeSuccess)
    {
        Stop();
        return;
    }
    // With a time-out of 0.5 and a frame populated at 10.0 seconds, the plug-in is called from
    // 10.5 on. A time-out of 0, the value when Start sets none, calls it at every check.
    if (DisplayDetail::SecondsSinceStartup() - frame.populatedAt >= double(frame.caps.frameTimeout))
        m_DisplayProvider.FrameTimeout(GetHandle(), m_DisplayProvider.userData, &frame.frame);
    // The time-out function may have rewritten the frame, so its counts are bounded again.
    ClampMainFrame();
    // Clears the main block only; the graphics block keeps the bits it received at the last swap.
    m_Hints.mainBlock->hints.changed = 0;
}

// Exchanges pointers and whole blocks without a lock, so the graphics thread must have finished
// its queued events; this is why it is hooked after the GPU wait.
void XRDisplaySubsystem::SwapBuffers()
{
    m_Textures.HookIfRequested();
    // Hints: the block the main thread wrote goes to the graphics thread.
    m_Hints.graphicsBlock = &m_Hints.blocks[m_Hints.written];
    m_Hints.written ^= 1;
    // The new main block starts as a copy, so values not written again, such as the layers, carry
    // over. With written 0, the graphics thread gets block 0 and the main thread continues in
    // block 1.
    m_Hints.blocks[m_Hints.written] = *m_Hints.graphicsBlock;
    m_Hints.mainBlock = &m_Hints.blocks[m_Hints.written];
    // Frames: the block the graphics thread populated goes to the main thread.
    m_Frames.mainBlock = &m_Frames.blocks[m_Frames.written];
    m_Frames.written ^= 1;
    // The copy also carries the status and the caps. Start writes the caps into one block only,
    // and a failure has to stay visible to later graphics events.
    m_Frames.blocks[m_Frames.written] = *m_Frames.mainBlock;
    m_Frames.graphicsBlock = &m_Frames.blocks[m_Frames.written];
    ClampMainFrame();
}

// The plug-in's counts bound every loop over the frame's passes: the record holds 4 passes of
// 2 parameter sets.
void XRDisplaySubsystem::ClampMainFrame()
{
    XRNextFrame& frame = m_Frames.mainBlock->frame;
    bool clamped = false;
    auto clamp = [&clamped](int32_t& count, int32_t limit) {
        const int32_t bounded = std::clamp(count, 0, limit);
        clamped |= bounded != count;
        count = bounded;
    };
    clamp(frame.renderPassCount, kXRMaxRenderPasses);
    // Covers all 4 passes, also those beyond the pass count. A count of 6 passes becomes 4, and -1
    // becomes 0.
    for (XRRenderPass& pass : frame.renderPasses)
        clamp(pass.renderParamsCount, kXRMaxRenderParams);
    // Warns once per display, since a plug-in with wrong counts would otherwise log at each swap.
    if (clamped && !m_CountsWarned)
    {
        m_CountsWarned = true;
        TRELM_WARNING("XR display: the plug-in's frame holds at most %d render passes of %d parameter sets; the counts beyond were ignored.",
                      kXRMaxRenderPasses, kXRMaxRenderParams);
    }
}

// With a device the event is queued together with the bare this pointer, so the display must
// outlive it; the destructor's fence sees to that. Without a device the event runs at once on the
// calling thread.
void XRDisplaySubsystem::RunOnGraphicsThread(int event)
{
    if (IsGfxDeviceValid())
        GetGfxDevice().InsertCustomMarkerCallback(&GraphicsCall, event, this);
    else
        GraphicsCall(event, this);
}

void XRDisplaySubsystem::GraphicsCall(int event, void* self)
{
    XRDisplaySubsystem* display = static_cast<XRDisplaySubsystem*>(self);
    switch (event)
    {
        case DisplayDetail::kGraphicsStart: display->GraphicsStart(); break;
        case DisplayDetail::kGraphicsSubmit: display->GraphicsSubmit(); break;
        case DisplayDetail::kGraphicsPopulate: display->GraphicsPopulate(); break;
        case DisplayDetail::kGraphicsStop: display->GraphicsStop(); break;
        default: break;
    }
}

void XRDisplaySubsystem::GraphicsStart()
{
    FrameBlock& frame = *m_Frames.graphicsBlock;
    const HintsBlock& hints = *m_Hints.graphicsBlock;
    // The status is overwritten without being checked, so a new start clears the failure that
    // ended the last run.
    frame.status = hints.provider->Start(hints.handle, hints.provider->userData, &frame.caps);
}

void XRDisplaySubsystem::GraphicsSubmit()
{
    FrameBlock& frame = *m_Frames.graphicsBlock;
    // After a failure the plug-in gets no more submits or populates until a start or stop writes a
    // new status.
    if (frame.status != kXRErrorCodeSuccess)
        return;
    const HintsBlock& hints = *m_Hints.graphicsBlock;
    DisplayDetail::PluginRenderingScope scope(frame.caps.wrapGraphicsCalls != 0);
    frame.status = hints.provider->SubmitFrame(hints.handle, hints.provider->userData);
}

void XRDisplaySubsystem::GraphicsPopulate()
{
    FrameBlock& frame = *m_Frames.graphicsBlock;
    if (frame.status != kXRErrorCodeSuccess)
        return;
    const HintsBlock& hints = *m_Hints.graphicsBlock;
    {
        DisplayDetail::PluginRenderingScope scope(frame.caps.wrapGraphicsCalls != 0);
        // The plug-in gets a copy, so clearing the single-pass flag for it leaves the shared block
        // as UpdateHints wrote it.
        XRFrameHints copy = hints.hints;
        if (frame.caps.noSinglePass != 0)
            copy.singlePassAllowed = 0;
        frame.status = hints.provider->PopulateNextFrame(hints.handle, hints.provider->userData, &copy, &frame.frame);
        // Taken when the plug-in returns, so the time spent populating does not count toward the
        // time-out.
        frame.populatedAt = DisplayDetail::SecondsSinceStartup();
    }
    // Records the viewport this frame was made with, as the main thread may have moved on to
    // another by the time it reads the frame.
    memcpy(frame.appliedViewport, hints.hints.renderViewport, sizeof(frame.appliedViewport));
}

void XRDisplaySubsystem::GraphicsStop()
{
    FrameBlock& frame = *m_Frames.graphicsBlock;
    const HintsBlock& hints = *m_Hints.graphicsBlock;
    // Runs whatever the status is, so a plug-in whose earlier call failed is still told to stop.
    frame.status = hints.provider->Stop(hints.handle, hints.provider->userData);
}
