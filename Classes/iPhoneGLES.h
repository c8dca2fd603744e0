#pragma once
// The OpenGL ES functions the engine and the display layer call on the platform layer: the
// extension query, the device's state cache seen from the display layer, the main context and
// the present-blit record. Main thread (the state cache: the device's thread).

#include <cstdint>

enum class GfxRenderingAPI : int32_t;

class EAGLContext;

// The frame's statistics handed to TrelmNotifyPresent; passed on, not read.
struct TrelmFrameStats
{
    uint64_t counters[9];
    int32_t values[2];
    uint64_t time;
    int32_t more[3];
    uint64_t frame;
    int32_t player[8];
};
class GfxDeviceGLES;
class TextureBlitterGLES;
struct RenderSurfaceBase;

// False with "no-extensions" on the command line. Name is one of the current context's
// extension names as the GL layer reads them (ES 2: the words of GL_EXTENSIONS; later
// versions: the GL_NUM_EXTENSIONS strings).
bool TrelmGLESHasExtension(const char* name);

// target: GL_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER or GL_READ_FRAMEBUFFER; redundant binds skipped
// through the device's state cache (a plain bind without a device).
void TrelmGLESBindFramebuffer(uint32_t target, uint32_t name);
void TrelmGLESSetCurrentContext(EAGLContext* context);
void TrelmGLESUnbindTexture(uint32_t name);
void TrelmGLESMakeFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name);

// The main context (TrelmMainEAGLContext), the main display's record made, its surface context
// current (the main context instead while the surface context is still its early thread's: see
// IPhoneAdoptSurfaceContext), the cameras told, the frame-timing record zeroed. True when a main
// context exists. The API is not used.
bool IPhoneRenderingSetupMain(GfxRenderingAPI api);
bool IPhoneIsRenderingSupported();
// The rendering API chosen at launch (TrelmSelectedRenderingAPI), as the device asks for it.
GfxRenderingAPI IPhoneGetRenderingAPI();
// The main context IPhoneRenderingSetupMain stored (null before).
EAGLContext* IPhoneGetMainContext();
// The surface context current (re-queried from the main display, at most twice), or the main
// context while the surface context is deferred; true.
bool IPhoneMakeMainContextCurrent();
// Whether the device started on the main context because the surface context was still in its
// early thread's use; the main display's framebuffers wait for IPhoneAdoptSurfaceContext then.
bool IPhoneSurfaceContextDeferred();
// Ends the deferral (else nothing): waits for the surface context and makes it current for the
// device, as IPhoneRenderingSetupMain would have. Device's thread, before the main display's
// framebuffers are made.
void IPhoneAdoptSurfaceContext();
void IPhoneClearCurrentContext();
EAGLContext* IPhoneGetCurrentContext();
// The present copy's blitter (keeping alpha), built on first use and again when the colour
// space asks for the other conversion.
TextureBlitterGLES& IPhoneGetPresentBlit(GfxDeviceGLES& device);
// Releases the blit (rebuilt on use) and zeroes the frame-timing record.
void IPhoneReleasePresentBlit();
// Writes 0 (the device state is usable) and returns true.
bool IPhoneGetGpuVendorStub(int* out);
// The engine's present: TrelmNotifyPresent with the frame's statistics.
void IPhonePresentFrame();
// The graphics device's platform calls: the selected API, IPhoneRenderingSetupMain, the
// current context, TrelmNotifyGfxInited, IPhonePresentFrame and the context ownership calls.
void TrelmInstallGfxDevicePlatformHooks();
// The main display for the engine: initRendering on it, its engine colour and depth surfaces,
// those bound as the render target, the displays' frame end.
void TrelmInitMainDisplayRendering();
RenderSurfaceBase* TrelmGetMainSurface();
RenderSurfaceBase* TrelmGetMainDepthSurface();
void TrelmBindMainDisplayRenderTarget();
void TrelmEndFrameRendering();
// Tests: the main context IPhoneRenderingSetupMain would store.
void IPhoneSetMainContextForTesting(EAGLContext* context);

// The application controller's callbackGfxInited and callbackPresent.
void TrelmNotifyGfxInited();
void TrelmNotifyPresent(const TrelmFrameStats& stats);
