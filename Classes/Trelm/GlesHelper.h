#pragma once
// The OpenGL ES half of the display surfaces: the system framebuffer over the layer's
// renderbuffer, the target texture and multisample framebuffers, the shared depth buffer, the
// engine surfaces wrapping them, and the resolve, copy, discard and present of a frame. All GL
// work runs with the record's context current (restored afterwards); framebuffer binds go
// through the device's state cache. Main thread, or where the device presents.

#include <cstdint>

struct DisplayBufferDesc;
struct GlesStorageAhead;
struct RenderSurfaceBase;
struct TrelmDisplaySurfaceGLES;
class EAGLContext;

// Sets the three extension flags once: on ES 2 from the extension list (with the entry points
// found), on ES 3 all true. The selected API must be 2 or 3 (fatal assertion otherwise).
void InitRenderingGLES();
bool TrelmGLESDiscardSupported();
bool TrelmGLESMultisampleSupported();
bool TrelmGLESPackedDepthStencilSupported();

// The ES 2 extension entry points the surfaces call (from EAGLContext::getProcAddress).
struct GlesExtensionEntryPoints
{
    void (*renderbufferStorageMultisampleAPPLE)(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height);
    void (*resolveMultisampleFramebufferAPPLE)();
    void (*discardFramebufferEXT)(uint32_t target, int32_t count, const uint32_t* attachments);
};
const GlesExtensionEntryPoints& GetGlesExtensionEntryPoints();
// Tests: the flags and entry points as given instead of InitRenderingGLES's.
void SetGlesExtensionsForTesting(bool discard, bool multisample, bool packedDepthStencil, const GlesExtensionEntryPoints& entryPoints);

void CreateSystemRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(TrelmDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(TrelmDisplaySurfaceGLES* surface);
// The multisampled colour and (unless without) depth renderbuffers a surface of width x height
// at samples makes, given their storage ahead on the current context, an OpenGL ES 3 one of the
// surface context's share group, while that context is busy elsewhere: the next
// CreateRenderingSurfaceGLES and CreateSharedDepthbufferGLES of a surface of that share group,
// size, count and formats attach them instead of making their own, and
// DropStorageMadeAheadGLES deletes what they left. An earlier set not taken is deleted first.
// The names made (none without ES 3 multisampling or for one sample).
GlesStorageAhead MakeMultisampleStorageAheadGLES(uint32_t width, uint32_t height, int samples, bool depth);
// With a context of the share group it was made in current (else it is only forgotten).
void DropStorageMadeAheadGLES();
void DestroySharedDepthbufferGLES(TrelmDisplaySurfaceGLES* surface);
void CreateRenderBuffersGLES(TrelmDisplaySurfaceGLES* surface);
void DestroyRenderBuffersGLES(TrelmDisplaySurfaceGLES* surface);
void PreparePresentGLES(TrelmDisplaySurfaceGLES* surface);
void PresentGLES(TrelmDisplaySurfaceGLES* surface);
void StartFrameRenderingGLES(TrelmDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(TrelmDisplaySurfaceGLES* surface);
void TrelmGLESNoOp();

// A new context with the given one's API and share group (none for none: API 0).
EAGLContext* TrelmCreateSharedEAGLContext(EAGLContext* context);
// The main display's context: the one made ahead in the given one's share group
// (EAGLEarlyContext) when its surface will resolve samples (the quality level's count), else a
// new one as above. Main thread.
EAGLContext* TrelmCreateMainDisplayEAGLContext(EAGLContext* context, int samples);
void TrelmSetCurrentEAGLContext(EAGLContext* context);
EAGLContext* TrelmGetCurrentEAGLContext();

// Engine surfaces over display buffers (null surface: a new one).
RenderSurfaceBase* WrapGLESRenderSurface(RenderSurfaceBase* surface, bool isColor, uint32_t texture, uint32_t renderbuffer,
    uint32_t format, const DisplayBufferDesc& desc);
RenderSurfaceBase* UpdateStoragelessRenderSurface(RenderSurfaceBase* surface, bool isColor, const DisplayBufferDesc& desc);
void ReleaseDisplayRenderSurface(RenderSurfaceBase* surface);
// Draws source over the system colour buffer (made the render target, old contents not loaded).
void BlitToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth);
// The copy's texture identifier and program, released with the device's surfaces (the main
// display's context made current for the program).
void ReleaseBlitToSystemBuffers();

// Makes the record's context current for the scope and tells the device; the previous one
// comes back at the end. A null record or context does nothing.
class EAGLContextSetCurrentAutoRestore
{
public:
    explicit EAGLContextSetCurrentAutoRestore(EAGLContext* context);
    explicit EAGLContextSetCurrentAutoRestore(const TrelmDisplaySurfaceGLES* surface);
    ~EAGLContextSetCurrentAutoRestore();
    EAGLContextSetCurrentAutoRestore(const EAGLContextSetCurrentAutoRestore&) = delete;
    EAGLContextSetCurrentAutoRestore& operator=(const EAGLContextSetCurrentAutoRestore&) = delete;

private:
    EAGLContext* m_Old;
    EAGLContext* m_New;
};
