#pragma once
// The Metal half of the display surfaces: the layer and its three proxy textures, the target,
// multisample and depth textures, the engine surfaces wrapping them, the drawable acquired at
// most once a frame and only when something asks for its texture, the copy into it and its
// present, and the Metal objects handed to the engine and to native plug-ins. Creation on the
// main thread; frame start, drawable, present and frame end where the device does its work.

#include "Platform/Metal/MTLPixelFormat.h"

#include <cstdint>

class CAMetalDrawable;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
struct DisplayBufferDesc;
struct RenderSurfaceBase;
struct TrelmDisplaySurfaceMTL;

// Multisampled rendering is supported from here on (graphics initialised on Metal).
void InitRenderingMTL();
bool TrelmMetalMultisampleSupported();

// 555/554 for wide colour on a wide-colour display, else 81/80 (sRGB or not).
MTLPixelFormat DisplayColorFormatMTL(const TrelmDisplaySurfaceMTL* surface);
// The four display formats' names ("BGR10_XR_sRGB"); "other" for the rest.
const char* DisplayColorFormatName(MTLPixelFormat format);
// Each system surface made prints "surface: <w> x <h> <name> (<code>)" (the host's --log-surface).
void SetLogMetalSurfaceFormats(bool on);

void CreateSystemRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(TrelmDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(TrelmDisplaySurfaceMTL* surface);
void CreateRenderBuffersMTL(TrelmDisplaySurfaceMTL* surface);
void DestroyRenderBuffersMTL(TrelmDisplaySurfaceMTL* surface);
// The present copy's built-in functions, buffers and pipeline (remade on use); before the device
// goes.
void ReleaseBlitToSystemBuffersMTL();
// Everything the record holds, then the record (a display connection's end).
void FreeSurfaceMTL(TrelmDisplaySurfaceMTL* surface);

void StartFrameRenderingMTL(TrelmDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(TrelmDisplaySurfaceMTL* surface);
// Main display: a target stretched into the drawable (the device's final blit), then the render
// delegate's onFrameResolved.
void PreparePresentMTL(TrelmDisplaySurfaceMTL* surface);
// Main display: the drawable presented on the device's current command buffer, no sooner than
// 1 / target frame rate after the last.
void PresentMTL(TrelmDisplaySurfaceMTL* surface);
// Other displays: the drawable presented through the record's own command buffer.
void PresentDrawableMTL(TrelmDisplaySurfaceMTL* surface);
// The drawable's texture, acquiring the drawable on first use in the frame; null for no record
// or when the layer has no drawable to give.
MTLTexture* TrelmMetalCurrentDrawableTexture(TrelmDisplaySurfaceMTL* surface);

// Engine surfaces over display textures (null surface: a new one). A colour surface waiting for
// a display record is served that record's drawable when its texture is first needed.
RenderSurfaceBase* WrapMetalRenderSurface(RenderSurfaceBase* surface, bool isColor, MTLTexture* texture, const DisplayBufferDesc& desc);
RenderSurfaceBase* WrapMetalColorSurface(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* resolveTexture, const DisplayBufferDesc& desc,
    TrelmDisplaySurfaceMTL* waitsFor);
RenderSurfaceBase* WrapMetalDepthSurface(RenderSurfaceBase* surface, MTLTexture* depthTexture, MTLTexture* stencilTexture, const DisplayBufferDesc& desc);
// A surface waiting for its display's drawable gets it: the drawable's texture replaces the
// resolve texture when there is one, else the colour texture. Nothing when it waits for none.
void ServeWaitingDrawable(RenderSurfaceBase* surface);

// Empty storageMode/size setters on heap descriptors of systems that lack them.
void TrelmMetalHeapDescriptorAddCompat();
// The two ten-entry tables of Metal objects for native plug-ins, in the interface registry.
void RegisterMetalPluginInterfaces();

// --- For the engine ---
// The main display surface's two queues (null without a Metal main display). The bundle and
// the device are the selection's (TrelmAppController.h).
MTLCommandQueue* TrelmGetMetalCommandQueue();
MTLCommandQueue* TrelmGetMetalDrawableCommandQueue();
// The Metal device's current command buffer, or null (none is made).
MTLCommandBuffer* TrelmCurrentMTLCommandBuffer();
// The Metal device's platform calls over this layer and the vertex-format tables, and the Metal
// device in the device table's renderer-16 row.
void TrelmInstallMetalPlatformHooks();
