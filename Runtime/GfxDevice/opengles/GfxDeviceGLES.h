#pragma once
// The OpenGL ES device as far as the display layer needs it before the rendering stage: the
// state cache of framebuffer, texture, program and buffer bindings (per current context), the framebuffer
// objects of render-surface pairs, render-target binding, the texture-identifier map, thread
// ownership through the platform's context calls and the present through the platform.
// Not yet: entry points and capabilities, shaders and programs, buffers, textures of the
// engine's own, draws, render states, frame statistics, threaded rendering. Until they come,
// the interface's operations for them keep plain state (viewport, scissor, flags) or do
// nothing and answer null.
// Thread of the device (the main thread here).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include <cstdint>
#include <vector>

// A surface wrapping GL objects: a texture (through its identifier) or a renderbuffer.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t buffer = 0; // GL renderbuffer (0: none)
    uint32_t format = 0; // GL internal format
};

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    // renderer 8 (ES 2), 11 (ES 3) or 17.
    explicit GfxDeviceGLES(int renderer);
    ~GfxDeviceGLES() override;

    // --- Interface operations without GL work yet ---
    void Clear(uint32_t, const ColorRGBAf&, float, int) override {}
    const DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
    const DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool) override {}
    void SetForceCullMode(int) override {}
    void SetWireframe(bool wireframe) override { m_Wireframe = wireframe; }
    bool GetWireframe() override { return m_Wireframe; }
    void SetInvertCulling(bool) override {}
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return GetCurrentRect(); }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }
    void SetTextures(ShaderType, int, const void*) override {}
    void SetTextureParams(TextureID, const void*) override {}
    void SetShaderProperties(const ShaderPropertySheet&) override {}
    void SetShadersMainThread(const void*, const ShaderPropertySheet*, const ShaderPropertySheet*) override {}
    bool IsShaderActive(ShaderType) override { return false; }
    void DestroySubProgram(void*) override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc&) override { return nullptr; }
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void UpdateBufferContents(GfxBuffer*, const void*, uint32_t) override {}
    void* BeginBufferWrite(GfxBuffer*, size_t, size_t) override { return nullptr; }
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void DeleteBuffer(GfxBuffer*) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) override { return index == 0 ? m_ActiveColor : nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() override { return m_ActiveColor != nullptr ? 1 : 0; }
    int GetRenderSurfaceRecordSize(bool) override { return static_cast<int>(sizeof(RenderSurfaceGLES)); }
    bool CreateColorSurface(RenderSurfaceBase*, int, uint32_t) override { return false; }
    bool CreateDepthSurface(RenderSurfaceBase*, int, uint32_t) override { return false; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override { ForgetSurface(surface); }
    void UploadTexture2D(TextureID, int, const void*, size_t, int, int, int, int, uint32_t, int) override {}
    void UploadTextureSubData2D(TextureID, const void*, size_t, int, int, int, int, int, int, uint32_t) override {}
    void UploadTextureCube(TextureID, const void*, size_t, size_t, int, int, int, uint32_t) override {}
    void UploadTexture3D(TextureID, const void*, size_t, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    bool IsRenderingSupported() override { return true; }
    void EndFrame() override { SetInsideFrame(false); }
    void FinishGPU() override {}
    void CaptureScreenshot(int, int, int, int, uint8_t*) override {}
    bool ReadPixels(ImageReference*, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, int, int, int, int) override {}
    void BeforeDrawCall() override {}

    // --- State cache ---
    // target GL_FRAMEBUFFER binds draw and read; a bind of the cached name is skipped.
    void BindFramebuffer(uint32_t target, uint32_t name);
    uint32_t GetBoundFramebuffer(uint32_t target) const;
    // A change of context forgets the cached bindings (they belong to the old one).
    void SetCurrentContext(void* context);
    void* GetCurrentContext() const { return m_Context; }
    void BindTexture2D(int unit, uint32_t name);
    // Unbinds name from every unit holding it; the active unit is restored.
    void UnbindTexture(uint32_t name);
    // The program in use; a use of the cached one is skipped.
    void UseProgram(uint32_t name);
    // target GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER (the latter is vertex-array state: a
    // vertex-array bind outside the cache needs InvalidateState); a bind of the cached name is skipped.
    void BindBuffer(uint32_t target, uint32_t name);
    // The cached program and buffer bindings. GL is asked only when the cache does not know
    // them (after InvalidateState or a change of context), and the answer is kept.
    uint32_t GetUsedProgram();
    uint32_t GetBoundBuffer(uint32_t target);
    // After GL use outside the cache: every cached binding counts as unknown.
    void InvalidateState();

    // --- Surfaces ---
    // The GL framebuffer that renders into the pair (replaces an earlier one of the pair).
    void MakeFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name);
    // 0 when the pair has none.
    uint32_t GetFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    TextureIdMapGLES& GetTextureIdMap() { return m_TextureIdMap; }
    // Forgets the surface's framebuffers and active or back-buffer use, frees it, nulls the handle.
    void DestroyRenderSurface(RenderSurfaceBase** surface) override;
    void UnregisterNativeTexture(TextureID textureID) override { m_TextureIdMap.RemoveResource(textureID); }
    // The display's own records are the back-buffer surfaces (framebuffers are found by them).
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;

    // The frame starts on the back buffer: its surfaces become the render target again.
    void BeginFrame() override;
    // The platform presents the main display.
    void PresentFrame() override;
    // The main context current on the acquiring thread, none on the releasing one.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // Binds the pair's framebuffer for drawing and the viewport to the colour (or depth) size.
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

private:
    struct FramebufferPair
    {
        const RenderSurfaceBase* color;
        const RenderSurfaceBase* depth;
        uint32_t name;
    };
    static constexpr int kTextureUnits = 8;
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

    // The cached name, first read from GL (query: a GL_*_BINDING) when unknown.
    static uint32_t KnownBinding(uint32_t& cached, uint32_t query);
    void ForgetSurface(const RenderSurfaceBase* surface);

    TextureIdMapGLES m_TextureIdMap;
    std::vector<FramebufferPair> m_Framebuffers;
    void* m_Context = nullptr;
    uint32_t m_DrawFramebuffer = kUnknown;
    uint32_t m_ReadFramebuffer = kUnknown;
    uint32_t m_Textures[kTextureUnits];
    int m_ActiveUnit = -1;
    uint32_t m_Program = kUnknown;
    uint32_t m_ArrayBuffer = kUnknown;
    uint32_t m_ElementArrayBuffer = kUnknown;
    RenderSurfaceBase* m_ActiveColor = nullptr;
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    RectInt m_Scissor = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
};

// The OpenGL ES device for renderer 8, 11 or 17: the main display's rendering set up first,
// the device made on the current context. Null when it cannot be made.
GfxDeviceGLES* GfxDeviceCreateGLES(int renderer);

// The current device when it is an OpenGL ES device (renderer 8, 11 or 17), else null.
GfxDeviceGLES* GetGfxDeviceGLES();

// Surfaces of the device (Runtime/GfxDevice/opengles): made when surface is null, else updated.
// textureID 0 and renderbuffer 0: no native storage of that kind.
RenderSurfaceBase* CreateRenderSurfaceGLES(GfxDeviceGLES& device, bool isColor, int dimension, uint32_t textureID,
    uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc);
RenderSurfaceBase* UpdateRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool isColor, int dimension,
    uint32_t textureID, uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc);
// A surface without native storage (flag 0x40).
RenderSurfaceBase* CreateNativelessRenderSurfaceGLES(bool isColor, const DisplayBufferDesc& desc);
// The surface's identifier (one allocated when it has none and name is not 0; 0 when neither),
// with the GL texture name recorded for it. Needs a current OpenGL ES device.
uint32_t RegisterTextureGLES(RenderSurfaceBase* surface, uint32_t name);
